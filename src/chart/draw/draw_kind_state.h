#pragma once
// The drawing tools' state shared by the five managers of one chart kind:
// the hovered or selected object, the last hover tip and the cursors. The
// current tool, the last active pane and the selected pane live in the
// charts' ChartDrawState. UI thread only.

#include "chart/draw/draw_model.h"
#include "chart/kline/chart_draw_managers.h"

#include <QCursor>
#include <QString>

#include <array>

enum DrawCursor : int { kCursorHover = 0, kCursorMove = 1, kCursorSelect = 2, kCursorErase = 3, kCursorDraw = 4 };

struct DrawKindState {
    DrawShape selectedShape;  // all zero before anything was hovered
    QString lastTip;
    std::array<QCursor, 5> cursors;
    bool cursorsLoaded = false;
};

DrawKindState& GetDrawKindState(ChartKind kind);

// Loads the kind's five cursors from the installation's cursor folder once;
// later calls do nothing. A missing or unreadable picture gives the arrow,
// so the pointer never disappears over a chart.
void LoadDrawCursors(ChartKind kind);
const QCursor& DrawCursorOf(ChartKind kind, DrawCursor which);
