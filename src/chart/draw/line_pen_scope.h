#pragma once
// What the tool painters share to stroke their 1-pixel lines.

#include "platform/paint/dc.h"

#include <QPoint>

// Selects a 1-pixel pen for the painter's life and puts the old one back.
class LinePenScope {
public:
    LinePenScope(paint::Dc& dc, paint::PenStyle style, COLORREF colour)
        : m_dc(dc), m_old(dc.SelectPen({style, 1, colour}))
    {
    }
    ~LinePenScope() { m_dc.SelectPen(m_old); }
    LinePenScope(const LinePenScope&) = delete;
    LinePenScope& operator=(const LinePenScope&) = delete;

private:
    paint::Dc& m_dc;
    paint::Pen m_old;
};

// From one point to the other, the end pixel excluded.
inline void StrokeLineBetween(paint::Dc& dc, QPoint from, QPoint to)
{
    dc.MoveTo(from.x(), from.y());
    dc.LineTo(to.x(), to.y());
}
