// The time-cycle tools (cycle lines, Fibonacci cycle) and the curves (sine,
// arc): their painters and their rows in the renderer's dispatch table.
#include "chart/draw/line_pen_scope.h"
#include "chart/draw/shape_renderer.h"
#include "platform/paint/dc.h"
#include "platform/paint/dc_shapes.h"
#include "ui/controls/log_font.h"

#include <QFont>

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace {

void RowCycleLinesTool(CShapeRenderer& r, paint::Dc& dc, QPoint p1, QPoint p2, const DrawShape& s)
{
    r.DrawCycleLines(dc, p1, p2, s.colour);
}
void RowFibCycleTool(CShapeRenderer& r, paint::Dc& dc, QPoint p1, QPoint, const DrawShape& s)
{
    r.DrawFibCycle(dc, s.colour, p1.x(), p1.y());
}
void RowSineCurveTool(CShapeRenderer& r, paint::Dc& dc, QPoint p1, QPoint p2, const DrawShape& s)
{
    r.DrawSineCurve(dc, p1, p2, s.colour);
}
void RowArcTool(CShapeRenderer& r, paint::Dc& dc, QPoint p1, QPoint p2, const DrawShape& s)
{
    r.DrawArc(dc, p1, p2, s.colour);
}

// The Fibonacci labels' own font: height -12, weight 400, character set
// 134, no face. Whole pixels, as the other labels: smoothed edges combined
// by exclusive or would fringe in other colours.
const QFont& FibCycleLabelFont()
{
    static const QFont font = [] {
        LogFontRecord record = AllZeroLogFont();
        record.lfHeight = -12;
        record.lfWeight = 400;
        record.lfCharSet = 134;
        QFont f = FontFromLogFont(record);
        f.setStyleStrategy(QFont::NoAntialias);
        return f;
    }();
    return font;
}

}  // namespace

void CShapeRenderer::AddCyclePainterRows(PainterTable& table)
{
    table[ToolCycleLines] = &RowCycleLinesTool;
    table[ToolFibCycle] = &RowFibCycleTool;
    table[ToolSineCurve] = &RowSineCurveTool;
    table[ToolArc] = &RowArcTool;
}

void CShapeRenderer::DrawCycleLines(paint::Dc& dc, QPoint p1, QPoint p2, COLORREF colour)
{
    if (p1 == p2)
        return;
    // The K-line chart draws from the leftmost point; the others only a
    // tool placed left to right.
    if (m_rules->ordersPointsByX(ToolCycleLines) && p2.x() < p1.x())
        std::swap(p1, p2);
    if (p1.x() > p2.x())
        return;
    const int64_t left = m_rcPlot.left, right = m_rcPlot.right;
    const int64_t x1 = p1.x();
    const int64_t d = int64_t(p2.x()) - x1;
    if (d == 0) {
        if (left < x1 && x1 < right)
            DrawVerticalLine(dc, paint::PenStyle::Solid, colour, int(x1), p1.y());
        return;
    }
    // Positions at or left of the border show nothing: start at the first
    // one right of it, so a point far to the left costs no empty steps.
    int64_t x = x1;
    if (x <= left)
        x += ((left + 1 - x) + d - 1) / d * d;
    for (; x < right; x += d)
        DrawVerticalLine(dc, paint::PenStyle::Solid, colour, int(x), p1.y());
}

void CShapeRenderer::DrawFibCycle(paint::Dc& dc, COLORREF colour, int x, int)
{
    // The hit rule measures with the pitch of the last paint.
    if (m_pOwner)
        SetPitch(m_pOwner->GetElementPitch());
    const double pitch = Pitch();
    const COLORREF ink = m_rules->textPainterCombinesBackground ? colour : XorColor(colour, ChartBackground());
    const int left = m_rcPlot.left, right = m_rcPlot.right, top = m_rcPlot.top;
    const QFont& font = FibCycleLabelFont();
    if (left < x && x < right) {
        DrawVerticalLine(dc, paint::PenStyle::Solid, colour, x, 0);
        DrawTextInFont(dc, QPoint(x, top + 1), QStringLiteral("0"), font, ink);
    }
    // Without a pitch every position is x itself: the "0" line alone.
    if (x > right || !(pitch > 0.0))
        return;
    const int oldBkMode = dc.SetBkMode(paint::TRANSPARENT);
    const auto& fib = FibonacciTable();
    for (size_t i = 1; i < fib.size(); ++i) {
        // Tested in double before it becomes a pixel: 6765 wide steps leave
        // the int range. The K-line pitch is already whole.
        const double position = fib[i] * pitch + x;
        if (position >= right)
            break;  // the table grows: later entries lie further right
        if (!(position > left))
            continue;
        const int px = int(position);
        DrawVerticalLine(dc, paint::PenStyle::Dot, colour, px, 0);
        DrawTextInFont(dc, QPoint(px, top + 1), QString::number(fib[i]), font, ink);
    }
    dc.SetBkMode(oldBkMode);
}

void CShapeRenderer::DrawSineCurve(paint::Dc& dc, QPoint p1, QPoint p2, COLORREF colour)
{
    const int left = m_rcPlot.left, right = m_rcPlot.right;
    if (right <= left)
        return;
    const int64_t x1 = p1.x(), y1 = p1.y();
    const double rise = double(int64_t(p2.y()) - y1);
    const double span = double(int64_t(p2.x()) - x1);
    static thread_local std::vector<QPoint> points;
    points.clear();
    points.reserve(size_t(right - left));
    if (span == 0.0) {
        for (int x = left; x < right; ++x)
            points.emplace_back(x, Trunc(double(y1)));  // the sine of 0
    } else {
        // The sine and cosine of the exact angle step by a rotation from
        // the first pixel; the angle the rule asks for differs from it by
        // its single-precision rounding, which the cosine's term corrects.
        // A pixel whose y the remaining error could move across a whole
        // number asks the library's sine, which the hit rule computes.
        const double step = double(3.14159f) * 0.5 / span;
        const double stepSin = std::sin(step), stepCos = std::cos(step);
        double sine = std::sin(double(left - x1) * step), cosine = std::cos(double(left - x1) * step);
        for (int x = left; x < right; ++x) {
            // t is rounded to single precision, the angle's factors are
            // single precision, the sine itself double.
            const float t = float(double(x - x1) / span);
            const double angle = double(t * 3.14159f * 0.5f);
            const double exact = double(x - x1) * step;
            const double off = angle - exact;
            const double y = rise * (sine + cosine * off) + double(y1);
            const double margin = std::fabs(rise) * (0.5 * off * off + 1e-11 + (std::fabs(exact) + double(x - left)) * 1e-15) +
                                  std::fabs(y) * 1e-14 + 1e-9;
            int py = Trunc(y - margin);
            if (py != Trunc(y + margin) || !(margin < 0.25))
                py = Trunc(rise * std::sin(angle) + double(y1));
            points.emplace_back(x, py);
            const double nextSine = sine * stepCos + cosine * stepSin;
            cosine = cosine * stepCos - sine * stepSin;
            sine = nextSine;
        }
    }
    LinePenScope pen(dc, paint::PenStyle::Solid, colour);
    paint::Polyline(dc, points.data(), int(points.size()));
}

void CShapeRenderer::DrawArc(paint::Dc& dc, QPoint p1, QPoint p2, COLORREF colour)
{
    const int64_t x1 = p1.x(), y1 = p1.y(), x2 = p2.x(), y2 = p2.y();
    const int64_t dx = x1 > x2 ? x1 - x2 : x2 - x1;
    const int64_t dy = y1 > y2 ? y1 - y2 : y2 - y1;
    if (dx == 0 && dy == 0)
        return;
    // Bounding box, start and end by the quadrant of the second point; the
    // arc runs counter-clockwise on screen from the start to the end.
    int64_t l = 0, t = 0, r = 0, b = 0, ex = x1, ey = y1;
    if (y1 < y2 && x1 < x2) {
        l = x1, t = y1 - dy, r = x1 + 2 * dx, b = y1 + dy;  // lower half
        ex = x1 + 2 * dx;
    } else if (y1 < y2) {
        l = x1 - dx, t = y1, r = x1 + dx, b = y1 + 2 * dy;  // left half
        ey = y1 + 2 * dy;
    } else if (x2 < x1) {
        l = x1 - 2 * dx, t = y1 - dy, r = x1, b = y1 + dy;  // upper half
        ex = x1 - 2 * dx;
    } else {
        l = x1 - dx, t = y1 - 2 * dy, r = x1 + dx, b = y1;  // right half
        ey = y1 - 2 * dy;
    }
    constexpr int64_t lim = std::numeric_limits<int>::max() - 1;
    for (int64_t v : {l, t, r, b})
        if (v < -lim || v > lim)
            return;  // farther than any pane; the clip would cut it all
    LinePenScope pen(dc, paint::PenStyle::Solid, colour);
    if (dx == 0 || dy == 0) {
        // A flat ellipse is the line between its ends, both included.
        const int stepX = ex > x1 ? 1 : ex < x1 ? -1 : 0;
        const int stepY = ey > y1 ? 1 : ey < y1 ? -1 : 0;
        StrokeLineBetween(dc, QPoint(int(x1), int(y1)), QPoint(int(ex) + stepX, int(ey) + stepY));
        return;
    }
    // The box with its right and bottom edges included, so the ellipse's
    // extreme pixels are the box's edges and the second point is on it.
    const QPoint start{int(x1), int(y1)}, end{int(ex), int(ey)};
    paint::Arc(dc, paint::Rect(int(l), int(t), int(r) + 1, int(b) + 1), start, end);
    // The rasteriser may end a quarter a pixel short of the ellipse's
    // extremes: the arc runs from its start to its end pixel.
    for (const QPoint& p : {start, end})
        StrokeLineBetween(dc, p, p + QPoint(1, 0));
}
