/*
 * Keeps the drawn objects of one chart pane and paints them through a table of painter functions,
 * one table per chart kind, indexed by tool code. DrawAll and DrawObject clip to the plot
 * rectangle and pass shapes to PaintObject, which orders the two points where the kind asks for it
 * and calls the painter. The line helpers work in plot coordinates with y upward and hand back
 * pane pixels. Painting and hit testing share these helpers, so a change here moves both.
 */
#include "chart/draw/shape_renderer.h"

#include "chart/kline/kline_paint_style.h"
#include "platform/paint/dc.h"
#include "platform/paint/fonts.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace {

// Plot-rectangle insets per kind (title offset + top inset, pane height -
// bottom inset); the horizontal rule is in PlotRect.
const DrawKindRules kRules[3] = {
    // K-line
    {kChartKLine, 13, 18, 22, 31, true, true},
    // time-sharing
    {kChartTimeSharing, 13, 19, 13, 19, false, false},
    // tick
    {kChartTick, 13, 19, 13, 19, false, false},
};

using PainterTable = CShapeRenderer::PainterTable;
// The tables are built on the first call and shared by all renderers. The row functions must fill
// the table they are handed; calling RegisterPainter from them would re-enter this initialisation.
// The kind is not checked here, so callers must pass 0 to 2.
PainterTable& PaintersOf(ChartKind kind)
{
    static std::array<PainterTable, 3> tables = [] {
        std::array<PainterTable, 3> t{};
        for (PainterTable& table : t)
        {
            CShapeRenderer::AddLinePainterRows(table);
            CShapeRenderer::AddRatioPainterRows(table);
            CShapeRenderer::AddMarkPainterRows(table);
            CShapeRenderer::AddCyclePainterRows(table);
        }
        return t;
    }();
    return tables[size_t(kind)];
}

}  // namespace

// Painting, hit testing and handle placement all ask this, so a tool added here changes its point
// order in all three.
bool DrawKindRules::ordersPointsByX(int tool) const
{
    if (kind != kChartKLine)
        return false;
    return tool == ToolSpeedLines || tool == ToolGannFan || tool == ToolRegressionBand
        || tool == ToolRegressionChannel || tool == ToolCycleLines;
}

paint::Rect DrawKindRules::PlotRect(const IChartDrawHost& host, int pane) const
{
    const int paneTop = host.GetPaneTop(pane);
    const int h = host.GetPaneBottom(pane) - paneTop;
    const int hdr = host.GetPaneTitleOffset(pane);
    const int w = host.GetChartWidth();
    const int margin = host.GetLeftMargin();
    const bool price = kind == kChartKLine && pane == 0;
    const int top = paneTop + hdr + (price ? topInsetPriceKline : topInset);
    const int bottom = paneTop + h - (price ? bottomInsetPriceKline : bottomInset);
    // Horizontal extent: with margin 61 and width 800 the K-line plot runs from x 61 to 800, the
    // time-sharing plot from 66 to 734 whatever the margin.
    switch (kind) {
    case kChartTimeSharing:
        return paint::Rect(66, top, w - 66, bottom);
    case kChartTick:
        return paint::Rect(margin, top, margin + w - 66, bottom);
    case kChartKLine:
        break;
    }
    return paint::Rect(margin, top, margin + w - 61, bottom);
}

// Index n is one past the last element, so this is the x just after the data. PaintObject leaves
// out fans that start beyond it.
int DrawKindRules::DataEndX(const IChartDrawHost& host) const
{
    const int n = host.GetDataCount();
    switch (kind) {
    case kChartTimeSharing:
        return 66 + CShapeRenderer::Trunc(n * host.GetElementPitch());
    case kChartTick:
        return host.BarToX(n);
    case kChartKLine:
        break;
    }
    return host.BarToX(n) - host.GetBarWidth();
}

const DrawKindRules& RulesOfKind(ChartKind kind)
{
    // A kind out of range gets the K-line rules. The rows are static, so the constructor can keep
    // a pointer to one.
    return kRules[int(kind) >= 0 && int(kind) < 3 ? int(kind) : 0];
}

// Returns the painter that was there, so a caller can put it back; null means either an empty row
// or a refused kind or code. Registering null empties the row, and PaintObject then paints nothing
// for that tool.
CShapeRenderer::Painter CShapeRenderer::RegisterPainter(ChartKind kind, int code, Painter painter)
{
    if (code < 0 || code >= kToolCodes || int(kind) < 0 || int(kind) > 2)
        return nullptr;
    return std::exchange(PaintersOf(kind)[size_t(code)], painter);
}

void CShapeRenderer::RegisterPainterAllKinds(int code, Painter painter)
{
    for (ChartKind k : {kChartKLine, kChartTimeSharing, kChartTick})
        RegisterPainter(k, code, painter);
}

// Runs 1, 1, 2, 3, 5 up to 6765. The leading 1 is there twice, so the cycle hit rule starts at
// index 1.
const std::array<int, 20>& CShapeRenderer::FibonacciTable()
{
    static const std::array<int, 20> table = [] {
        std::array<int, 20> t{};
        t[0] = t[1] = 1;
        for (size_t i = 2; i < t.size(); ++i)
            t[i] = t[i - 1] + t[i - 2];
        return t;
    }();
    return table;
}

CShapeRenderer::CShapeRenderer(ChartKind kind)
    // The label record asks for weight 300, which the face it names does not
    // have and so writes in its regular weight; the substituted family here
    // has an extra-light face that would be taken instead, faint at 12 px.
    : m_labelFont(paint::MakeFont(QStringLiteral("Arial"), 12, 400)), m_rules(&RulesOfKind(kind))
{
    // Smoothed edges of such small text, combined by exclusive or, wash out
    // to a fringe of other colours: whole pixels show the ink itself.
    m_labelFont.setStyleStrategy(QFont::NoAntialias);
}

// The host is kept as a plain pointer and must outlive its use here; null is allowed.
void CShapeRenderer::SetOwner(const IChartDrawHost* host, int pane)
{
    m_pOwner = host;
    m_nPane = pane;
    InvalidateRegressions();
}

// Asks the host anew for the clip, while the line helpers and hit tests read the stored m_rcPlot.
// The two must agree, or lines end short of the clip or are cut by it.
paint::Rect CShapeRenderer::ComputePlotRect() const
{
    return m_pOwner ? m_rules->PlotRect(*m_pOwner, m_nPane) : paint::Rect();
}

void CShapeRenderer::DrawObject(paint::Dc* dc, const DrawShape& shape)
{
    if (!dc || !dc->IsValid())
        return;
    dc->SaveClip();
    dc->IntersectClipRect(ComputePlotRect());
    PaintObject(*dc, shape);
    dc->RestoreClip();
}

// Expects a valid DC with the clip already set by the caller.
void CShapeRenderer::PaintObject(paint::Dc& dc, const DrawShape& shape)
{
    // Tests the first point as stored, before any ordering by x.
    if ((shape.type == ToolGannFan || shape.type == ToolSpeedLines) && m_pOwner
        && shape.x1 > m_rules->DataEndX(*m_pOwner))
        return;
    const Painter painter =
        shape.type >= 0 && shape.type < kToolCodes ? PaintersOf(m_rules->kind)[size_t(shape.type)] : nullptr;
    if (painter) {
        QPoint p1(shape.x1, shape.y1), p2(shape.x2, shape.y2);
        if (m_rules->ordersPointsByX(shape.type) && p2.x() < p1.x())
            std::swap(p1, p2);
        // The painter gets the ordered points, but the shape still holds them as stored.
        painter(*this, dc, p1, p2, shape);
    }
}

void CShapeRenderer::DrawAll(paint::Dc* dc)
{
    const ChartDrawState& state = GetChartDrawState();
    // Comes before the early return, since the marks must show in a pane without shapes too; they
    // are drawn outside the layer's clip.
    if (m_rules->kind == kChartKLine && m_nPane == 0 && state.astroMarksShown)
        DrawAstroCycles(dc, state.astroReferenceTime, kline_paint::AxisTextColour());
    if (!dc || !dc->IsValid() || m_shapes.empty())
        return;
    // One clip for the whole layer: no painter changes it, and saving the
    // painter's clip region per object cost more than most objects' paint.
    dc->SaveClip();
    dc->IntersectClipRect(ComputePlotRect());
    for (const DrawShape& shape : m_shapes)
        PaintObject(*dc, shape);
    dc->RestoreClip();
}

// The optional shape supplies text and font alone; points, type and colour come from the
// arguments.
void CShapeRenderer::AddShape(QPoint p1, QPoint p2, int type, COLORREF colour, uint8_t hasText,
                              const DrawShape* textAndFont)
{
    DrawShape s;
    s.type = type;
    s.x1 = p1.x();
    s.y1 = p1.y();
    s.x2 = p2.x();
    s.y2 = p2.y();
    s.colour = colour;
    s.hasText = hasText;
    if (textAndFont) {
        s.text = textAndFont->text;
        s.font = textAndFont->font;
    }
    m_shapes.push_back(std::move(s));
}

void CShapeRenderer::RemoveShape(const DrawShape& shape)
{
    for (auto it = m_shapes.begin(); it != m_shapes.end(); ++it) {
        if (it->SameObject(shape)) {
            m_shapes.erase(it);
            // Removes one match and stops, as erasing invalidates the iterator.
            return;
        }
    }
}

// All four edges count as inside, unlike the usual rectangle test that leaves out right and
// bottom.
bool CShapeRenderer::PtInPlotRect(int x, int y) const
{
    return x >= m_rcPlot.left && x <= m_rcPlot.right && y >= m_rcPlot.top && y <= m_rcPlot.bottom;
}

// Mode 0 extends the line through both points; 1 and -1 run at 45 degrees up or down to the right
// through the first point, so the second does not matter.
void CShapeRenderer::ExtendLine(QPoint& p1, QPoint& p2, int mode)
{
    // A vertical line has to be answered here: ToLocalWithSlope gives it slope 0, which would draw
    // it flat.
    if (mode == 0 && p1.x() == p2.x()) {
        p1 = QPoint(p1.x(), m_rcPlot.top);
        p2 = QPoint(p1.x(), m_rcPlot.bottom);
        return;
    }
    if (mode == 0 && p1.y() == p2.y()) {
        p1 = QPoint(m_rcPlot.left, p1.y());
        p2 = QPoint(m_rcPlot.right, p1.y());
        return;
    }
    QPoint a = p1, b2 = p2;
    float k = ToLocalWithSlope(a, b2);
    if (mode == 1)
        k = 1.0f;
    else if (mode == -1)
        k = -1.0f;
    // Single precision as the slope is: the crossings land on the same pixels.
    const int b = a.y() - Trunc(float(a.x()) * k);
    ExtendLineWithSlope(p1, p2, b, k);
}

// Both points are results; b is the line's height at the plot's left edge. Crossings are collected
// in the order left, top, right, bottom, and the choice at the end relies on that order.
void CShapeRenderer::ExtendLineWithSlope(QPoint& p1, QPoint& p2, int b, float k)
{
    const int w = m_rcPlot.Width();
    const int h = m_rcPlot.Height();
    const auto toDc = [this](int x, int y) { return QPoint(m_rcPlot.left + x, m_rcPlot.bottom - y); };
    int n = 0;
    bool bottomIsCorner = false;
    const auto take = [&](int x, int y) { m_ptCross[n++] = toDc(x, y); };
    if (b >= 0 && b <= h)
        take(0, b);
    if (k != 0.0f) {
        const int topX = Trunc((float(h) - float(b)) / k);
        if (topX >= 0 && topX <= w)
            take(topX, h);
    }
    // Added in 64 bits, as a steep slope and a large intercept could overflow an int.
    const int64_t rightY = int64_t(Trunc(float(w) * k)) + b;
    if (rightY >= 0 && rightY <= h)
        take(w, int(rightY));
    if (k != 0.0f) {
        const int bottomX = Trunc(-float(b) / k);
        if (bottomX >= 0 && bottomX <= w) {
            bottomIsCorner = bottomX == 0;
            take(bottomX, 0);
        }
    }
    if (n == 0) {
        p2 = p1;  // misses the rectangle: nothing to draw
        return;
    }
    // A line through a corner is collected twice there. In a 100 x 100 plot, b = 0 and k = 2 give
    // (0,0), (50,100), (0,0): the bottom corner repeats the start, so the second crossing is the
    // far end. With b = 100 and k = -2 they are (0,100), (0,100), (50,0), and the third is.
    p1 = m_ptCross[0];
    if (n == 1)
        p2 = p1;
    else if (n == 2 || bottomIsCorner)
        p2 = m_ptCross[1];
    else
        p2 = m_ptCross[2];
}

// Converts both points in place. With plot left 61 and bottom 300, (61,300) and (161,250) become
// (0,0) and (100,50), slope 0.5. Equal x also return 0, so callers must tell vertical from flat
// themselves.
float CShapeRenderer::ToLocalWithSlope(QPoint& p1, QPoint& p2) const
{
    p1 = QPoint(p1.x() - m_rcPlot.left, m_rcPlot.bottom - p1.y());
    p2 = QPoint(p2.x() - m_rcPlot.left, m_rcPlot.bottom - p2.y());
    if (p1.x() == p2.x())
        return 0.0f;
    return float(double(p2.y() - p1.y()) / double(p2.x() - p1.x()));
}

void CShapeRenderer::MoveShape(QPoint& p1, QPoint& p2, int oldX, int oldY, int newX, int newY) const
{
    const QPoint delta(newX - oldX, newY - oldY);
    p1 += delta;
    p2 += delta;
    const int lo = m_rcPlot.top + 1;
    const int hi = m_rcPlot.bottom - 1;
    // Limits y alone, to one pixel inside the top and bottom edges, and shifts both points by the
    // same amount so the shape keeps its form. With top 100, a point at y 90 moves both down by
    // 11.
    const auto clamp = [lo, hi](QPoint& limited, QPoint& other) {
        int fix = 0;
        if (limited.y() < lo)
            fix = lo - limited.y();
        else if (limited.y() > hi)
            fix = hi - limited.y();
        limited.ry() += fix;
        other.ry() += fix;
    };
    clamp(p1, p2);
    // The tool type comes from the last hit, so HitTest must have picked the shape being moved.
    // For shapes taller than the plot, the second point's limit wins.
    if (!IsOnePointTool(m_hitShape.type))
        clamp(p2, p1);
}
