#pragma once
// Drawing helpers of the owner-drawn windows: the double-buffer surface they
// paint through, nine-grid drawing of skin bitmaps, and the process-wide
// scroll-bar skin context.

#include "platform/colorref.h"
#include "platform/paint/dc.h"
#include "platform/paint/gdi_rect.h"
#include "platform/paint/memory_dc.h"

#include <QImage>
#include <QRect>

#include <array>

// Created on the paint surface with the client rectangle; the window draws
// into it in client coordinates and the picture goes to the target in one
// copy when it leaves scope. The copy reads the surface from (0, 0), or from
// the rectangle's own top-left when the source-offset flag is set.
class CMemDCLy : public paint::MemoryDc {
public:
    CMemDCLy(paint::Dc* target, const paint::Rect& rect) : paint::MemoryDc(target, rect) {}
};

// Draws srcRect of the bitmap into dst, keeping corners of cx by cy pixels
// unscaled, stretching the edges along their edge and the centre both ways.
// With transparent, pixels of the transparent colour are left out; else with
// alpha, the picture is blended with its own per-pixel alpha; else copied.
// Nothing without a surface or a bitmap.
void DrawNineGridBitmap(paint::Dc* dc, const QImage* bitmap, const paint::Rect& dst, const QRect& srcRect,
                        bool alpha, int cx, int cy, bool transparent, COLORREF transparentColor);

struct ScrollBarSkin {
    QImage bitmap;
    bool set = false;
    std::array<COLORREF, 4> colors{};
};

// Replaces the process-wide scroll-bar skin: the bitmap and four colours
// (grey: D2D2D2 three times and 737373; else the lilac set).
void SetScrollBarSkin(const QImage* bitmap, bool grey);
// FALSE when there was no skin to release.
bool ReleaseScrollBarSkin();
const ScrollBarSkin& GetScrollBarSkin();
