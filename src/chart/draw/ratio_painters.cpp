// The ratio tools: golden section, percentage and complex percentage levels
// with their labels and prices, and the Gann fan and speed lines.
#include "chart/draw/line_pen_scope.h"
#include "chart/draw/ratio_levels.h"
#include "chart/draw/shape_renderer.h"
#include "platform/locale_numbers.h"
#include "platform/paint/dc.h"

#include <span>
#include <utility>
#include <vector>

namespace {

void RowGoldenSectionLevels(CShapeRenderer& r, paint::Dc& dc, QPoint p1, QPoint p2, const DrawShape& s)
{
    r.DrawGoldenSection(dc, p1, p2, s.colour);
}
void RowPercentageLevels(CShapeRenderer& r, paint::Dc& dc, QPoint p1, QPoint p2, const DrawShape& s)
{
    r.DrawPercentageLines(dc, p1, p2, s.colour);
}
void RowComplexPercentageLevels(CShapeRenderer& r, paint::Dc& dc, QPoint p1, QPoint p2, const DrawShape& s)
{
    r.DrawComplexPercentage(dc, p1, p2, s.colour);
}
void RowGannFanRays(CShapeRenderer& r, paint::Dc& dc, QPoint p1, QPoint p2, const DrawShape& s)
{
    r.DrawGannFan(dc, s.colour, p1.x(), p1.y(), p2.x(), p2.y());
}
void RowSpeedLineRays(CShapeRenderer& r, paint::Dc& dc, QPoint p1, QPoint p2, const DrawShape& s)
{
    r.DrawSpeedLines(dc, s.colour, p1.x(), p1.y(), p2.x(), p2.y());
}

}  // namespace

void CShapeRenderer::AddRatioPainterRows(PainterTable& table)
{
    table[ToolGoldenSection] = &RowGoldenSectionLevels;
    table[ToolPercentage] = &RowPercentageLevels;
    table[ToolComplexPercentage] = &RowComplexPercentageLevels;
    table[ToolGannFan] = &RowGannFanRays;
    table[ToolSpeedLines] = &RowSpeedLineRays;
}

void CShapeRenderer::DrawGoldenSection(paint::Dc& dc, QPoint p1, QPoint p2, COLORREF colour)
{
    DrawLevels(dc, p1, p2, colour, ToolGoldenSection);
}

void CShapeRenderer::DrawPercentageLines(paint::Dc& dc, QPoint p1, QPoint p2, COLORREF colour)
{
    DrawLevels(dc, p1, p2, colour, ToolPercentage);
}

void CShapeRenderer::DrawComplexPercentage(paint::Dc& dc, QPoint p1, QPoint p2, COLORREF colour)
{
    DrawLevels(dc, p1, p2, colour, ToolComplexPercentage);
}

float CShapeRenderer::LevelPrice(int y) const
{
    if (!m_pOwner)
        return 0.0f;
    // The K-line chart undoes its percent and logarithmic axes itself.
    if (m_rules->kind == kChartKLine)
        return m_pOwner->YToPrice(y, m_nPane);
    // The other charts' axes are linear: the pane's price range spread
    // over the plot rectangle.
    const double top = m_rcPlot.top, bottom = m_rcPlot.bottom;
    if (bottom == top)
        return 0.0f;
    const double min = m_pOwner->YToPrice(m_pOwner->GetPlotBottom(m_nPane), m_nPane);
    const double max = m_pOwner->YToPrice(m_pOwner->GetPlotTop(m_nPane), m_nPane);
    return float(min + (bottom - y) / (bottom - top) * (max - min));
}

void CShapeRenderer::DrawLevels(paint::Dc& dc, QPoint p1, QPoint p2, COLORREF colour, int tool)
{
    const int top = m_rcPlot.top, bottom = m_rcPlot.bottom;
    const auto strictlyInside = [top, bottom](int y) { return y > top && y < bottom; };
    for (int y : {p1.y(), p2.y()}) {
        if (strictlyInside(y))
            DrawHorizontalLine(dc, paint::PenStyle::Solid, colour, 0, y);
    }
    if (p1.y() == p2.y())
        return;
    const std::span<const LevelRatio> ratios = LevelRatiosOf(tool);
    std::vector<int> levels;
    for (const LevelRatio& level : ratios)
        levels.push_back(LevelY(p1.y(), p2.y(), level.ratio));
    // The K-line text painter combines the colour with the background
    // itself; the others write the ink they are given. Either way the
    // labels show in the object colour on the chart background.
    const COLORREF ink = m_rules->textPainterCombinesBackground ? colour : XorColor(colour, ChartBackground());
    for (size_t i = 0; i < levels.size(); ++i) {
        if (strictlyInside(levels[i]))
            DrawTextInFont(dc, QPoint(m_rcPlot.left, levels[i] + 1), QString::fromLatin1(ratios[i].label),
                           m_labelFont, ink);
    }
    if (m_pOwner) {
        for (int y : levels) {
            if (!strictlyInside(y))
                continue;
            // Three decimals whatever the product's digits, in any locale.
            const QString price = QString::fromStdString(platform::FormatFixed(LevelPrice(y), 3));
            DrawTextInFont(dc, QPoint(m_rcPlot.right - 100, y + 1), price, m_labelFont, ink);
        }
    }
    const int oldBkMode = dc.SetBkMode(paint::TRANSPARENT);
    for (int y : levels) {
        if (strictlyInside(y))
            DrawHorizontalLine(dc, paint::PenStyle::Dot, colour, 0, y);
    }
    dc.SetBkMode(oldBkMode);
}

void CShapeRenderer::DrawGannFan(paint::Dc& dc, COLORREF colour, int x1, int y1, int x2, int y2)
{
    DrawFan(dc, colour, QPoint(x1, y1), QPoint(x2, y2), ToolGannFan);
}

void CShapeRenderer::DrawSpeedLines(paint::Dc& dc, COLORREF colour, int x1, int y1, int x2, int y2)
{
    DrawFan(dc, colour, QPoint(x1, y1), QPoint(x2, y2), ToolSpeedLines);
}

void CShapeRenderer::DrawFan(paint::Dc& dc, COLORREF colour, QPoint p1, QPoint p2, int tool)
{
    // The K-line chart draws from the leftmost point; the others only a fan
    // placed left to right.
    if (m_rules->ordersPointsByX(tool) && p2.x() < p1.x())
        std::swap(p1, p2);
    if (p1.x() >= p2.x())
        return;
    QPoint a = p1, b = p2;
    const float k = ToLocalWithSlope(a, b);
    const bool inside = PtInPlotRect(p1.x(), p1.y());
    const int oldBkMode = dc.SetBkMode(paint::TRANSPARENT);
    for (float ratio : FanRatiosOf(tool)) {
        const float s = ratio * k;
        const int intercept = a.y() - Trunc(float(a.x()) * s);
        QPoint e1, e2;
        ExtendLineWithSlope(e1, e2, intercept, s);
        LinePenScope pen(dc, ratio == 1.0f ? paint::PenStyle::Solid : paint::PenStyle::Dot, colour);
        if (!inside) {
            StrokeLineBetween(dc, e1, e2);  // the whole line, both sides of the point
            continue;
        }
        // The ray runs to the crossing on the second point's side.
        QPoint end;
        if (p2.y() < p1.y())
            end = e1.y() >= p1.y() ? e2 : e1;
        else
            end = e1.y() > p1.y() || (e1.y() == p1.y() && e1.x() > p1.x()) ? e1 : e2;
        StrokeLineBetween(dc, p1, end);
    }
    dc.SetBkMode(oldBkMode);
}
