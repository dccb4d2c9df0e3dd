#pragma once
// What the hit rules and the selection handles of the drawing tools share:
// the pixel tolerances and the handle squares. The rules themselves are
// CShapeRenderer::HitTestShape (shape_hit_test.cpp).

#include "platform/colorref.h"
#include "platform/paint/gdi_rect.h"

// A line is hit within this many pixels of it; a rectangle's edges within 1.
constexpr int kLineHitTolerance = 3;
constexpr int kEdgeHitTolerance = 1;
constexpr COLORREF kHandleColour = 0xFF00FF;

// The 6 x 6 handle square of a point: (x - 3, y - 3, x + 3, y + 3).
inline paint::Rect HandleSquareAt(int x, int y)
{
    return paint::Rect(x - 3, y - 3, x + 3, y + 3);
}

// Arrows and texts are picked up as a whole: no handles.
bool ToolHasHandles(int code);
// The one-point line tools, whose second point is never shown as a handle.
bool ShowsFirstHandleOnly(int code);
