// The straight-line family, the rectangle and the regression tools: their
// painters and their rows in the renderer's dispatch table.
#include "chart/draw/line_pen_scope.h"
#include "chart/draw/shape_regression.h"
#include "chart/draw/shape_renderer.h"
#include "platform/paint/dc.h"

#include <algorithm>

namespace {

// True when p lies in the box spanned by a and b, edges included and corners in either order. It
// does not test that p is on the line; ClipSegmentToPlot passes points that already are.
bool InBoundsOf(QPoint p, QPoint a, QPoint b)
{
    return p.x() >= std::min(a.x(), b.x()) && p.x() <= std::max(a.x(), b.x()) && p.y() >= std::min(a.y(), b.y())
        && p.y() <= std::max(a.y(), b.y());
}

// The Row functions give painters with differing parameter lists the one signature the table
// stores. The points come from p1 and p2, and only the colour is read from the shape.
void RowSegment(CShapeRenderer& r, paint::Dc& dc, QPoint p1, QPoint p2, const DrawShape& s)
{
    r.DrawSegment(dc, s.colour, p1.x(), p1.y(), p2.x(), p2.y());
}
void RowHorizontal(CShapeRenderer& r, paint::Dc& dc, QPoint p1, QPoint, const DrawShape& s)
{
    r.DrawHorizontalLine(dc, paint::PenStyle::Solid, s.colour, p1.x(), p1.y());
}
void RowVertical(CShapeRenderer& r, paint::Dc& dc, QPoint p1, QPoint, const DrawShape& s)
{
    r.DrawVerticalLine(dc, paint::PenStyle::Solid, s.colour, p1.x(), p1.y());
}
void RowUp45(CShapeRenderer& r, paint::Dc& dc, QPoint p1, QPoint p2, const DrawShape& s)
{
    r.DrawUp45Line(dc, s.colour, p1.x(), p1.y(), p2.x(), p2.y());
}
void RowDown45(CShapeRenderer& r, paint::Dc& dc, QPoint p1, QPoint p2, const DrawShape& s)
{
    r.DrawDown45Line(dc, p1, p2, s.colour);
}
void RowParallel(CShapeRenderer& r, paint::Dc& dc, QPoint p1, QPoint p2, const DrawShape& s)
{
    r.DrawParallelLines(dc, p1, p2, s.colour);
}
void RowRegressionBand(CShapeRenderer& r, paint::Dc& dc, QPoint p1, QPoint p2, const DrawShape& s)
{
    r.DrawRegressionBand(dc, p1, p2, s.colour);
}
void RowRegressionChannel(CShapeRenderer& r, paint::Dc& dc, QPoint p1, QPoint p2, const DrawShape& s)
{
    r.DrawRegressionChannel(dc, p1, p2, s.colour);
}
void RowRectangle(CShapeRenderer& r, paint::Dc& dc, QPoint p1, QPoint p2, const DrawShape& s)
{
    r.DrawRectangle(dc, p1, p2, s.colour);
}
void RowStraightLine(CShapeRenderer& r, paint::Dc& dc, QPoint p1, QPoint p2, const DrawShape& s)
{
    r.DrawStraightLine(dc, p1, p2, s.colour);
}

}  // namespace

// Writes only the entries of the tools painted here, indexed by tool code, and leaves the rest of
// the table as it was.
void CShapeRenderer::AddLinePainterRows(PainterTable& table)
{
    table[ToolSegment] = &RowSegment;
    table[ToolHorizontal] = &RowHorizontal;
    table[ToolVertical] = &RowVertical;
    table[ToolUp45] = &RowUp45;
    table[ToolParallel] = &RowParallel;
    table[ToolRegressionBand] = &RowRegressionBand;
    table[ToolRegressionChannel] = &RowRegressionChannel;
    table[ToolRectangle] = &RowRectangle;
    table[ToolStraightLine] = &RowStraightLine;
    table[ToolDown45] = &RowDown45;
}

// Cuts the segment to the plot rectangle in place; false means no part shows, and then both points
// are unchanged. Example: in a plot of 0..100 on both axes, (50, 50) to (150, 50) has the
// crossings (0, 50) and (100, 50); only the second lies between the ends, so it replaces the outer
// point.
bool CShapeRenderer::ClipSegmentToPlot(QPoint& p1, QPoint& p2)
{
    const bool in1 = PtInPlotRect(p1.x(), p1.y());
    const bool in2 = PtInPlotRect(p2.x(), p2.y());
    if (in1 && in2)
        return true;
    // Extended on copies, because the bounds tests below still need the original ends.
    QPoint e1 = p1, e2 = p2;
    ExtendLine(e1, e2, 0);
    if (!in1 && !in2) {
        // Only the part between the two border crossings shows; a segment
        // that ends before the rectangle has none.
        if (e1 == e2 || !InBoundsOf(e1, p1, p2) || !InBoundsOf(e2, p1, p2))
            return false;
        // The crossings are not matched to the ends they replace, so a caller should not rely on
        // p1 still being on the begin side.
        p1 = e1;
        p2 = e2;
        return true;
    }
    // The crossing between the two ends, the one inside their bounds on
    // both axes: an axis-parallel line has its far crossing level with them.
    const QPoint border = InBoundsOf(e1, p1, p2) ? e1 : e2;
    (in1 ? p2 : p1) = border;
    return true;
}

void CShapeRenderer::DrawSegment(paint::Dc& dc, COLORREF colour, int x1, int y1, int x2, int y2)
{
    QPoint p1(x1, y1), p2(x2, y2);
    if (p1 == p2 || (!PtInPlotRect(x1, y1) && !PtInPlotRect(x2, y2)))
        return;
    // The result needs no test: with at least one end inside, the clip always returns true.
    ClipSegmentToPlot(p1, p2);
    LinePenScope pen(dc, paint::PenStyle::Solid, colour);
    StrokeLineBetween(dc, p1, p2);
}

void CShapeRenderer::DrawStraightLine(paint::Dc& dc, QPoint p1, QPoint p2, COLORREF colour)
{
    // Two equal points give no direction to extend.
    if (p1 == p2)
        return;
    ExtendLine(p1, p2, 0);
    LinePenScope pen(dc, paint::PenStyle::Solid, colour);
    StrokeLineBetween(dc, p1, p2);
}

void CShapeRenderer::DrawHorizontalLine(paint::Dc& dc, paint::PenStyle style, COLORREF colour, int, int y) const
{
    // The borders themselves count as inside. The line spans the full width, so the x of the
    // object plays no part.
    if (y < m_rcPlot.top || y > m_rcPlot.bottom)
        return;
    LinePenScope pen(dc, style, colour);
    StrokeLineBetween(dc, QPoint(m_rcPlot.left, y), QPoint(m_rcPlot.right, y));
}

void CShapeRenderer::DrawVerticalLine(paint::Dc& dc, paint::PenStyle style, COLORREF colour, int x, int) const
{
    if (x < m_rcPlot.left || x > m_rcPlot.right)
        return;
    LinePenScope pen(dc, style, colour);
    StrokeLineBetween(dc, QPoint(x, m_rcPlot.top), QPoint(x, m_rcPlot.bottom));
}

namespace {

// A 45-degree ray from the point, up (rising) or down (falling) to the
// right; the whole line when the point is outside.
void Draw45Line(CShapeRenderer& r, paint::Dc& dc, QPoint p, COLORREF colour, int mode)
{
    // Both ends start at the same point, so the direction comes from the mode alone: 1 rising, -1
    // falling.
    QPoint e1 = p, e2 = p;
    r.ExtendLine(e1, e2, mode);
    LinePenScope pen(dc, paint::PenStyle::Solid, colour);
    if (!r.PtInPlotRect(p.x(), p.y())) {
        StrokeLineBetween(dc, e1, e2);
        return;
    }
    const bool firstIsAbove = e1.y() < e2.y();
    // Pixel y grows downwards, so the rising ray needs the crossing with the smaller y and the
    // falling ray the other. Example: mode 1 with e1 = (20, 90) and e2 = (80, 30) makes
    // firstIsAbove false, and e2, the upper right one, is taken.
    const QPoint end = (mode == 1) == firstIsAbove ? e1 : e2;
    StrokeLineBetween(dc, p, end);
}

}  // namespace

void CShapeRenderer::DrawUp45Line(paint::Dc& dc, COLORREF colour, int x1, int y1, int, int)
{
    Draw45Line(*this, dc, QPoint(x1, y1), colour, 1);
}

void CShapeRenderer::DrawDown45Line(paint::Dc& dc, QPoint p1, QPoint, COLORREF colour)
{
    Draw45Line(*this, dc, p1, colour, -1);
}

void CShapeRenderer::DrawParallelLines(paint::Dc& dc, QPoint p1, QPoint p2, COLORREF colour)
{
    // A vertical pair has no finite slope; this also covers equal points.
    if (p1.x() == p2.x())
        return;
    QPoint a = p1, b = p2;
    const float k = ToLocalWithSlope(a, b);
    const int atX1 = Trunc(float(a.x()) * k);
    const int atX2 = Trunc(float(b.x()) * k);
    // The first line runs through both points, the others through the two remaining corners of
    // their box. With a = (10, 20), b = (30, 60) and k = 2 the intercepts are 0, 40 and -40: the
    // second line meets (10, 60), the third (30, 20).
    const int intercepts[3] = {a.y() - atX1, b.y() - atX1, a.y() - atX2};
    LinePenScope pen(dc, paint::PenStyle::Solid, colour);
    for (int intercept : intercepts) {
        QPoint e1, e2;
        ExtendLineWithSlope(e1, e2, intercept, k);
        StrokeLineBetween(dc, e1, e2);
    }
}

void CShapeRenderer::DrawRectangle(paint::Dc& dc, QPoint p1, QPoint p2, COLORREF colour) const
{
    if (p1 == p2)
        return;
    // Sorted corners let the object be drawn from any corner to the opposite one.
    paint::Rect r(std::min(p1.x(), p2.x()), std::min(p1.y(), p2.y()), std::max(p1.x(), p2.x()),
                  std::max(p1.y(), p2.y()));
    // A rectangle reaching out of the plot is closed along the border instead of being left open
    // there.
    if (!PtInPlotRect(p1.x(), p1.y()) || !PtInPlotRect(p2.x(), p2.y()))
        r = r.Intersected(m_rcPlot);
    if (r.IsEmpty())
        return;
    LinePenScope pen(dc, paint::PenStyle::Solid, colour);
    // Without a brush only the outline is painted and the chart inside stays visible.
    dc.SelectNullBrush();
    dc.Rectangle(r);
}

// The three whole numbers are intercepts at x = 0, not heights at x1. On failure the outputs are
// left alone.
bool CShapeRenderer::ComputeRegression(int x1, int x2, float& slope, int& upper, int& middle, int& lower) const
{
    RegressionFit fit;
    if (!FitRegressionOf(x1, x2, fit))
        return false;
    slope = float(fit.slope);
    upper = Trunc(fit.upper);
    middle = Trunc(fit.middle);
    lower = Trunc(fit.lower);
    return true;
}

// Fits are kept by the x pair alone, so the list has to be emptied when anything else the fit
// depends on changes. Without an owner nothing is kept, and a later call can still succeed.
bool CShapeRenderer::FitRegressionOf(int x1, int x2, RegressionFit& fit) const
{
    if (!m_pOwner)
        return false;
    for (const KeptRegression& kept : m_regressions) {
        if (kept.x1 == x1 && kept.x2 == x2) {
            if (kept.fitted)
                fit = kept.fit;
            // Failed fits are kept too, so an impossible range is not tried again on each paint;
            // fit is written only on success.
            return kept.fitted;
        }
    }
    // A drag fits a new range at every step: keep the list short.
    if (m_regressions.size() >= 64)
        m_regressions.clear();
    KeptRegression kept{x1, x2, false, {}};
    kept.fitted = FitRegression(*m_pOwner, x1, x2, kept.fit);
    m_regressions.push_back(kept);
    if (kept.fitted)
        fit = kept.fit;
    return kept.fitted;
}

void CShapeRenderer::DrawRegressionBand(paint::Dc& dc, QPoint p1, QPoint p2, COLORREF colour)
{
    DrawRegressionLines(dc, p1, p2, colour, false);
}

void CShapeRenderer::DrawRegressionChannel(paint::Dc& dc, QPoint p1, QPoint p2, COLORREF colour)
{
    DrawRegressionLines(dc, p1, p2, colour, true);
}

void CShapeRenderer::DrawRegressionLines(paint::Dc& dc, QPoint p1, QPoint p2, COLORREF colour, bool channel)
{
    // The K-line chart hands the points over in x order; the others paint
    // nothing for a tool placed right to left.
    if (p1 == p2 || p1.x() > p2.x())
        return;
    RegressionFit fit;
    if (!FitRegressionOf(p1.x(), p2.x(), fit))
        return;
    // The channel truncates the product before adding the intercept, the band only the sum. With x
    // = 3, slope 0.5 and intercept 10.6 the band gives 12 and the channel 11, so merging the two
    // forms would shift lines by a pixel.
    const auto yAt = [&fit, channel](int x, double intercept) {
        return channel ? Trunc(Trunc(x * fit.slope) + intercept) : Trunc(x * fit.slope + intercept);
    };
    // Keeps the gaps of the dotted pen from being filled with the background colour. No return
    // follows before the old mode is put back.
    const int oldBkMode = dc.SetBkMode(paint::TRANSPARENT);
    for (double intercept : {fit.upper, fit.middle, fit.lower}) {
        const QPoint start(p1.x(), yAt(p1.x(), intercept));
        const QPoint end(p2.x(), yAt(p2.x(), intercept));
        // Clipped on copies, since the dotted part must continue from the unclipped ends.
        QPoint a = start, b = end;
        if (ClipSegmentToPlot(a, b)) {
            LinePenScope pen(dc, paint::PenStyle::Solid, colour);
            StrokeLineBetween(dc, a, b);
        }
        // Points with the same x but different y pass the first check, yet give start == end,
        // which has no direction. An end outside the plot has nothing left to continue inside it.
        if (!channel || start == end || !PtInPlotRect(end.x(), end.y()))
            continue;
        // The channel goes on, dotted, from its second end to the border on
        // the right: the crossing with the larger x.
        QPoint e1 = start, e2 = end;
        ExtendLine(e1, e2, 0);
        const QPoint border = e1.x() > e2.x() ? e1 : e2;
        // Nothing is added when the second end already lies on the right-hand crossing.
        if (border.x() > end.x()) {
            LinePenScope pen(dc, paint::PenStyle::Dot, colour);
            StrokeLineBetween(dc, end, border);
        }
    }
    dc.SetBkMode(oldBkMode);
}
