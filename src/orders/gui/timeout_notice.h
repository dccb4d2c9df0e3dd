#pragma once
// The time-out notice of the order windows' failure pages: a red first line
// and cyan lines below it, each piece its own language text, wrapped at the
// given width. The order, one-click, close and stop-level windows share it.
#include "platform/paint/dc.h"

#include <QFont>
#include <QPoint>

struct TimeoutNoticeWidths {
    int line = 290;   // wrap width of every piece
    int height = 20;  // height of the first measuring rectangle
};

// Draws the notice with its first line's top-left at origin, in font; the
// bottom of the last line drawn.
int DrawTimeoutNotice(paint::Dc& dc, QPoint origin, TimeoutNoticeWidths widths, const QFont& font);

// The colours of the first line and of the rest in the current skin.
COLORREF TimeoutFirstLineColor();
COLORREF TimeoutNoticeColor();
