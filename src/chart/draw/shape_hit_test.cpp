// The hit rule of every tool, HitTest over the pane's shapes, and the
// selection handles. Coordinates are pane DC pixels; "local" ones are
// relative to the plot rectangle with y growing upward. Products of a
// coordinate and a slope are truncated before they are added, as the
// painters do, so a rule finds the pixels that were painted.
#include "chart/draw/draw_kind_state.h"
#include "chart/draw/ratio_levels.h"
#include "chart/draw/shape_hit_test.h"
#include "chart/draw/shape_renderer.h"
#include "platform/paint/dc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {

bool WithinTolerance(int64_t a, int64_t b, int tolerance = kLineHitTolerance)
{
    return a - b <= tolerance && b - a <= tolerance;
}

bool Between(int64_t v, int64_t a, int64_t b)
{
    return v >= std::min(a, b) && v <= std::max(a, b);
}

// The shape's two points in plot-local coordinates and their slope.
struct LocalLine {
    QPoint a, b;  // first, second
    float k = 0.0f;
    QPoint t;     // the tested point
};

LocalLine ToLocal(const CShapeRenderer& r, QPoint p1, QPoint p2, int tx, int ty)
{
    LocalLine l{p1, p2, 0.0f, QPoint()};
    l.k = r.ToLocalWithSlope(l.a, l.b);
    const paint::Rect& plot = r.PlotRect();
    l.t = QPoint(tx - plot.left, plot.bottom - ty);
    return l;
}

// The line y' = trunc(x' * k) + b near the tested point: measured
// vertically where the line is flat, horizontally where it is steep.
bool NearSlopedLine(QPoint t, float k, int b)
{
    if (std::fabs(k) <= 1.0f)
        return WithinTolerance(t.y(), int64_t(CShapeRenderer::Trunc(float(t.x()) * k)) + b);
    return WithinTolerance(t.x(), CShapeRenderer::Trunc(float(int64_t(t.y()) - b) / k));
}

// Segment (bounded) and straight line (unbounded).
bool HitLineThroughPoints(const CShapeRenderer& r, QPoint p1, QPoint p2, int tx, int ty, bool bounded)
{
    if (p1 == p2)
        return false;  // nothing is painted
    if (p1.x() == p2.x())
        return WithinTolerance(tx, p1.x()) && (!bounded || Between(ty, p1.y(), p2.y()));
    const LocalLine l = ToLocal(r, p1, p2, tx, ty);
    const int b = l.a.y() - CShapeRenderer::Trunc(float(l.a.x()) * l.k);
    return NearSlopedLine(l.t, l.k, b) && (!bounded || Between(l.t.x(), l.a.x(), l.b.x()));
}

bool Hit45Line(const CShapeRenderer& r, QPoint p1, int tx, int ty, int direction)
{
    const LocalLine l = ToLocal(r, p1, p1, tx, ty);
    const int64_t run = int64_t(l.t.x()) - l.a.x();
    return run > 0 && WithinTolerance(l.t.y(), l.a.y() + direction * run);
}

bool HitParallels(const CShapeRenderer& r, QPoint p1, QPoint p2, int tx, int ty)
{
    if (p1.x() == p2.x())
        return false;  // nothing is painted
    const LocalLine l = ToLocal(r, p1, p2, tx, ty);
    const int atX1 = CShapeRenderer::Trunc(float(l.a.x()) * l.k);
    const int atX2 = CShapeRenderer::Trunc(float(l.b.x()) * l.k);
    const int64_t onLine = CShapeRenderer::Trunc(float(l.t.x()) * l.k);
    for (int64_t b : {int64_t(l.a.y()) - atX1, int64_t(l.b.y()) - atX1, int64_t(l.a.y()) - atX2}) {
        if (WithinTolerance(l.t.y(), onLine + b))
            return true;
    }
    return false;
}

bool HitFan(const CShapeRenderer& r, int tool, QPoint p1, QPoint p2, int tx, int ty)
{
    if (p1.x() == p2.x())
        return false;  // no slope: nothing is painted
    const LocalLine l = ToLocal(r, p1, p2, tx, ty);
    if (l.t.x() <= std::min(l.a.x(), l.b.x()))
        return false;
    for (float ratio : FanRatiosOf(tool)) {
        const float s = ratio * l.k;
        const int b = l.a.y() - CShapeRenderer::Trunc(float(l.a.x()) * s);
        if (NearSlopedLine(l.t, s, b))
            return true;
    }
    return false;
}

bool HitLevels(int tool, const DrawShape& s, int ty)
{
    if (WithinTolerance(ty, s.y1) || WithinTolerance(ty, s.y2))
        return true;
    for (const LevelRatio& level : LevelRatiosOf(tool)) {
        if (WithinTolerance(ty, LevelY(s.y1, s.y2, level.ratio)))
            return true;
    }
    return false;
}

bool HitCycleLines(const CShapeRenderer& r, QPoint p1, QPoint p2, int tx)
{
    if (p1 == p2)
        return false;
    const int64_t x1 = p1.x();
    const int64_t d = std::abs(int64_t(p1.x()) - p2.x());
    if (d == 0)
        return WithinTolerance(tx, x1);
    // The first position not left of tx - 3; later ones only break the
    // limits further.
    const int64_t from = int64_t(tx) - kLineHitTolerance - x1;
    const int64_t n = from <= 0 ? 0 : (from + d - 1) / d;
    const int64_t x = x1 + n * d;
    const paint::Rect& plot = r.PlotRect();
    return x <= int64_t(tx) + kLineHitTolerance && x <= plot.right && n <= (int64_t(plot.right) - plot.left) / d;
}

bool HitFibCycle(const CShapeRenderer& r, int x1, int tx)
{
    if (WithinTolerance(tx, x1))
        return true;
    const auto& fib = CShapeRenderer::FibonacciTable();
    const bool intPitch = r.Rules().intPitch;
    const double pitch = r.Pitch();
    for (size_t i = 1; i < fib.size(); ++i) {
        const int64_t x = intPitch ? int64_t(fib[i]) * int64_t(pitch) + x1 : CShapeRenderer::Trunc(fib[i] * pitch + x1);
        if (WithinTolerance(tx, x))
            return true;
    }
    return false;
}

bool HitRectangleEdges(const DrawShape& s, int tx, int ty)
{
    if (s.x1 == s.x2 && s.y1 == s.y2)
        return false;
    const int l = std::min(s.x1, s.x2), r = std::max(s.x1, s.x2);
    const int t = std::min(s.y1, s.y2), b = std::max(s.y1, s.y2);
    const auto near = [](int v, int edge) { return WithinTolerance(v, edge, kEdgeHitTolerance); };
    return (tx >= l && tx <= r && (near(ty, t) || near(ty, b))) || (ty >= t && ty <= b && (near(tx, l) || near(tx, r)));
}

bool HitText(const CShapeRenderer& r, const DrawShape& s, int tx, int ty)
{
    if (s.text.isEmpty() || tx <= s.x1 || ty <= s.y1)
        return false;  // before the font is looked up: most points end here
    // The extent the text painter measures, in the font it writes with.
    const QSize extent = r.TextExtent(s.text, r.TextObjectFont(&s.font));
    const int64_t cx = extent.width(), cy = extent.height();
    return tx > s.x1 && tx < s.x1 + cx && ty > s.y1 && ty < s.y1 + cy;
}

bool HitSine(const DrawShape& s, int tx, int ty)
{
    const float t = s.x1 == s.x2 ? 0.0f : float(double(int64_t(tx) - s.x1) / double(int64_t(s.x2) - s.x1));
    const double y = std::sin(double(t * 3.14159f * 0.5f)) * double(int64_t(s.y2) - s.y1) + s.y1;
    return WithinTolerance(ty, CShapeRenderer::Trunc(y));
}

bool HitArc(const DrawShape& s, int tx, int ty)
{
    const double x1 = s.x1, y1 = s.y1, x2 = s.x2, y2 = s.y2;
    const double dx = std::fabs(x1 - x2), dy = std::fabs(y1 - y2);
    if (dx == 0.0)
        return false;  // no ellipse to measure against
    double cx = 0, cy = 0, from = 0, to = 0;
    if (y1 < y2 && x1 < x2) {
        cx = x2, cy = y1, from = x1, to = std::trunc(x1 + 2 * dx);
    } else if (y1 < y2) {
        cx = x1, cy = y2, from = x2, to = x1;
    } else if (x2 < x1) {
        cx = x2, cy = y1, from = std::trunc(x1 - 2 * dx), to = x1;
    } else {
        cx = x1, cy = y2, from = x1, to = x2;
    }
    if (tx < from || tx > to)
        return false;
    // The half of the ellipse on the point's side; on the centre row both
    // halves are equally far, so the row is hit only near the ends.
    const double u = tx - cx;
    const double root = std::sqrt(std::max(0.0, dy * dy - dy * dy * u * u / (dx * dx)));
    const double sign = ty >= cy ? 1.0 : -1.0;
    return WithinTolerance(ty, CShapeRenderer::Trunc(cy + sign * root));
}

}  // namespace

bool ToolHasHandles(int code)
{
    return !IsArrowTool(code) && code != ToolText;
}

bool ShowsFirstHandleOnly(int code)
{
    return code == ToolHorizontal || code == ToolVertical || code == ToolUp45 || code == ToolFibCycle
        || code == ToolDown45;
}

bool CShapeRenderer::HitTest(int x, int y)
{
    if (!PtInPlotRect(x, y))
        return false;
    for (const DrawShape& shape : m_shapes) {
        if (HitTestShape(shape, x, y)) {
            m_hitShape = shape;
            GetDrawKindState(m_rules->kind).selectedShape = shape;
            return true;
        }
    }
    return false;
}

bool CShapeRenderer::HitTestShape(const DrawShape& shape, int x, int y) const
{
    QPoint p1(shape.x1, shape.y1), p2(shape.x2, shape.y2);
    // The K-line chart paints these from the leftmost point: hit them so.
    if (m_rules->ordersPointsByX(shape.type) && p2.x() < p1.x())
        std::swap(p1, p2);
    switch (shape.type) {
    case ToolSegment:
        return HitLineThroughPoints(*this, p1, p2, x, y, true);
    case ToolStraightLine:
        return HitLineThroughPoints(*this, p1, p2, x, y, false);
    case ToolHorizontal:
        return y == p1.y();
    case ToolVertical:
        return x == p1.x();
    case ToolUp45:
        return Hit45Line(*this, p1, x, y, 1);
    case ToolDown45:
        return Hit45Line(*this, p1, x, y, -1);
    case ToolParallel:
        return HitParallels(*this, p1, p2, x, y);
    case ToolSpeedLines:
    case ToolGannFan:
        return HitFan(*this, shape.type, p1, p2, x, y);
    case ToolGoldenSection:
    case ToolPercentage:
    case ToolComplexPercentage:
        return HitLevels(shape.type, shape, y);
    case ToolRegressionBand:
    case ToolRegressionChannel: {
        if (x <= p1.x() || (shape.type == ToolRegressionBand && x >= p2.x()))
            return false;
        float slope = 0.0f;
        int intercepts[3] = {};
        if (!ComputeRegression(p1.x(), p2.x(), slope, intercepts[0], intercepts[1], intercepts[2]))
            return false;
        const int64_t onLine = Trunc(float(x) * slope);
        return std::any_of(std::begin(intercepts), std::end(intercepts),
                           [&](int b) { return WithinTolerance(y, onLine + b); });
    }
    case ToolCycleLines:
        return HitCycleLines(*this, p1, p2, x);
    case ToolFibCycle:
        return HitFibCycle(*this, p1.x(), x);
    case ToolUpArrow:
    case ToolDownArrow:
    case ToolUpRightArrow:
    case ToolUpLeftArrow:
    case ToolDownRightArrow:
    case ToolDownLeftArrow:
        return x > p1.x() && int64_t(x) < int64_t(p1.x()) + 16 && y > p1.y() && int64_t(y) < int64_t(p1.y()) + 16;
    case ToolRectangle:
        return HitRectangleEdges(shape, x, y);
    case ToolText:
        return HitText(*this, shape, x, y);
    case ToolSineCurve:
        return HitSine(shape, x, y);
    case ToolArc:
        return HitArc(shape, x, y);
    default:
        return false;  // 6, 9, 13, 16, 17, 18, 23 and unknown codes have no shape
    }
}

void CShapeRenderer::DrawHandles(paint::Dc* dc, const DrawShape& shape)
{
    if (!ToolHasHandles(shape.type))
        return;
    QPoint h1(shape.x1, shape.y1), h2(shape.x2, shape.y2);
    if (shape.type == ToolRegressionBand || shape.type == ToolRegressionChannel) {
        // On the middle line, over the range the chart paints; without a
        // line the handles stay on the object's own points.
        const bool ordered = m_rules->ordersPointsByX(shape.type) && h2.x() < h1.x();
        float slope = 0.0f;
        int upper = 0, middle = 0, lower = 0;
        if (ComputeRegression(ordered ? h2.x() : h1.x(), ordered ? h1.x() : h2.x(), slope, upper, middle, lower)) {
            h1.setY(Trunc(float(h1.x()) * slope) + middle);
            h2.setY(Trunc(float(h2.x()) * slope) + middle);
        }
    }
    m_rcHandle[0] = HandleSquareAt(h1.x(), h1.y());
    m_rcHandle[1] = HandleSquareAt(h2.x(), h2.y());
    if (!dc || !dc->IsValid())
        return;
    const auto paintSquare = [this, dc](const paint::Rect& r) {
        DrawRectangle(*dc, QPoint(r.left, r.top), QPoint(r.right, r.bottom), kHandleColour);
    };
    paintSquare(m_rcHandle[0]);
    if (!ShowsFirstHandleOnly(shape.type) && (shape.x1 != shape.x2 || shape.y1 != shape.y2))
        paintSquare(m_rcHandle[1]);
}

void CShapeRenderer::DrawHandlesXor(paint::Dc* dc, const DrawShape& shape)
{
    if (dc && dc->IsValid())
        dc->SetROP2(paint::R2_NOTXORPEN);
    DrawHandles(dc, shape);
    if (dc && dc->IsValid())
        dc->SetROP2(paint::R2_COPYPEN);
}

bool CShapeRenderer::HitHandle(int& which, const DrawShape& shape, int x, int y) const
{
    if (!ToolHasHandles(shape.type))
        return false;
    for (int i = 0; i < 2; ++i) {
        if (m_rcHandle[i].Contains(x, y)) {
            which = i;
            return true;
        }
    }
    return false;
}
