#pragma once
// What the K-line chart calls on its neighbours in the chart view: the title
// strip and the order lines, built with the view. The view sets them before
// Create; either may be absent (tools and tests).

#include "platform/paint/gdi_rect.h"

#include <cstdint>
#include <vector>

namespace paint {
class Dc;
}

class IKLineTitleStrip {
public:
    virtual ~IKLineTitleStrip() = default;
    virtual void UpdateButtons() = 0;
    // multiple 0 when the period's multiple was not taken.
    virtual void UpdatePeriodText(int periodCode, int multiple) = 0;
    virtual void SetChartStyleText(int style) = 0;
};

// The order lines see the price pane's pointer events after the drawing
// tools; a press or right release they take goes no further.
class IKLineOrderLines {
public:
    virtual ~IKLineOrderLines() = default;
    virtual void Rebuild(int32_t codeId) = 0;
    virtual bool OnSetCursor(int /*x*/, int /*y*/) { return false; }
    virtual void OnMouseEnter() {}
    virtual void OnMouseLeave() {}
    virtual void OnMouseMove(int /*x*/, int /*y*/) {}
    virtual bool OnLButtonDown(int /*x*/, int /*y*/) { return false; }
    virtual void OnLButtonUp(int /*x*/, int /*y*/) {}
    // Cancels a drag in progress; true when taken.
    virtual bool OnRButtonUp(int /*x*/, int /*y*/) { return false; }
    // Painting on the price pane: the lines (layer 1), their price tags
    // (layer 2) and the feedback of a drag (the overlay pass).
    virtual void Draw(paint::Dc* /*dc*/) {}
    virtual void DrawPriceTags(paint::Dc* /*dc*/) {}
    // Where DrawPriceTags puts its tags (the value axis leaves those rows free).
    virtual void CollectPriceTagRects(std::vector<paint::Rect>& /*rects*/) const {}
    virtual void DrawDragFeedback(paint::Dc* /*dc*/) {}
    virtual bool IsDragging() const { return false; }
};
