/*
 * Keeps the geometry of a chart's five stacked panes: their heights, splitter bars, value scales
 * and hit zones. Create makes the bars, SetSize stores the size, and LayoutPanes turns weights
 * into heights and bar rows. For layout, limits and drags the panes are copied into slots,
 * kline_geometry works on the copy, and the results are written back. A drag updates weights as
 * well as heights, so the next layout starts from them. Origin and PlotBottom are the base of the
 * value mapping, clamping and hit test, so these follow the latest layout.
 */
#include "chart/intraday/chart_pane_stack.h"

#include "chart/kline/kline_geometry.h"
#include "ui/virtual/virtual_screen.h"

#include <algorithm>
#include <cmath>

namespace {

using PaneSlots = kline_geometry::PaneSlot[ChartPaneStack::kPaneCount];

void SlotsOfStack(const ChartPaneStack& stack, PaneSlots& layout)
{
    for (int i = 0; i < ChartPaneStack::kPaneCount; ++i) {
        const ChartPane& p = stack[i];
        layout[i].visible = p.visible != 0;
        layout[i].hasSplitter = p.hasBar != 0;
        layout[i].weight = p.weight;
        layout[i].height = p.height;
        layout[i].splitterY = p.barY;
    }
}

}  // namespace

int PaneTitleButtonAt(const std::vector<PaneTitleButton>& buttons, int x, int y)
{
    // The scan goes on after a hit, so a later button wins: with [10, 100) and [50, 100), x = 60
    // gives index 1. A button of zero size holds no point.
    int owner = -1;
    for (size_t i = 0; i < buttons.size(); ++i) {
        const PaneTitleButton& b = buttons[i];
        if (x >= b.left && x < b.right && y >= b.top && y < b.bottom)
            owner = int(i);
    }
    return owner;
}

ChartPaneStack::ChartPaneStack(const ChartPaneStackStyle& style) : m_style(style)
{
    for (int i = 0; i < kPaneCount; ++i) {
        ChartPane& p = m_panes[i];
        p.hasBar = i == 0 ? 0 : 1;
        p.visible = i == 0 ? 1 : 0;
        p.weight = i == 0 ? 3.0 : 0.8;
        p.gridRows = i == 0 ? style.mainGridRows : style.subGridRows;
    }
}

ChartPaneStack::~ChartPaneStack() = default;

void ChartPaneStack::Create(CVirtualScreen* host, CVirtualWnd* chart, CVirtualSplitterWndEventHandler* handler)
{
    m_pHost = host;
    for (int i = 0; i < kPaneCount; ++i) {
        ChartPane& p = m_panes[i];
        // The stack owns the bars and the host gets a plain pointer. Without a host the bars still
        // exist but are not registered, and the methods that move or show them skip that step.
        p.splitter = std::make_unique<CVirtualSplitterWnd>();
        p.splitter->m_nOrientation = 0;
        p.splitter->m_nId = i;
        p.splitter->m_pHandler = handler;
        p.splitter->m_crDrag = 0xFFFFFF;
        if (host)
            host->AddVirtualWnd(p.splitter.get(), chart, p.visible != 0 && p.hasBar != 0, paint::Rect(0, 0, 0, 0));
    }
    m_bCreated = true;
}

void ChartPaneStack::SetSize(int width, int height)
{
    // Stores the size only; heights and bars change with the next LayoutPanes.
    m_nWidth = width;
    m_nHeight = height;
}

void ChartPaneStack::LayoutPanes()
{
    PaneSlots layout;
    SlotsOfStack(*this, layout);
    // The reserve is added back to the height, so a rowsUnderStack equal to kLayoutReserve passes
    // m_nHeight unchanged.
    kline_geometry::SharePaneHeights(m_nHeight - (m_style.rowsUnderStack - kline_geometry::kLayoutReserve), layout,
                                     m_style.rowsUnderMain);
    for (int i = 0; i < kPaneCount; ++i) {
        ChartPane& p = m_panes[i];
        // A hidden pane keeps its last height and bar row.
        if (!p.visible)
            continue;
        p.height = layout[i].height;
        p.barY = layout[i].splitterY;
        if (m_style.gridRowsByHeight)
            p.gridRows = (p.height - 19) / 30;
        if (p.hasBar && p.splitter && m_pHost)
            m_pHost->MoveVirtualWnd(p.splitter.get(), paint::Rect(0, p.barY, m_nWidth, p.barY + 1));
    }
    const int last = LastVisible();
    // With the last bar at row 300 and a height of 100, the origin is 301 and the result 402. With
    // no visible pane it is 0.
    m_nTimeAxisTop = last >= 0 ? Origin(last) + m_panes[last].height + 1 : 0;
    UpdateSplitterLimits();
}

void ChartPaneStack::UpdateSplitterLimits()
{
    PaneSlots layout;
    SlotsOfStack(*this, layout);
    for (int k = 1; k < kPaneCount; ++k) {
        int lower = 0;
        int upper = 0;
        // Pane 0 has no bar, so the loop starts at 1. When no limits can be given, the bar keeps
        // its former ones.
        if (m_panes[k].splitter && kline_geometry::SplitterLimits(layout, k, lower, upper)) {
            m_panes[k].splitter->m_nLowerLimit = lower;
            m_panes[k].splitter->m_nUpperLimit = upper;
        }
    }
}

int ChartPaneStack::OnSplitterMoved(int k)
{
    if (k <= 0 || k >= kPaneCount || !m_panes[k].visible || !m_panes[k].splitter || !m_pHost)
        return -1;
    // The host has already moved the bar, so its rectangle holds the dropped row, while barY still
    // holds the old one.
    const int newY = m_pHost->GetVirtualWndRect(m_panes[k].splitter.get()).top;
    PaneSlots layout;
    SlotsOfStack(*this, layout);
    if (!kline_geometry::ApplySplitterDrop(layout, k, newY))
        return -1;
    const int above = VisibleAbove(k);
    // Just the two panes beside the bar are written back; the others keep height, weight and bar
    // row.
    for (int i : {above, k}) {
        m_panes[i].height = layout[i].height;
        m_panes[i].weight = layout[i].weight;
        m_panes[i].barY = layout[i].splitterY;
        if (m_style.gridRowsByHeight)
            m_panes[i].gridRows = (m_panes[i].height - 19) / 30;
    }
    UpdateSplitterLimits();
    return above;
}

bool ChartPaneStack::SetPaneVisible(int pane, bool visible)
{
    if (!IsPane(pane) || (m_panes[pane].visible != 0) == visible)
        return false;
    ChartPane& p = m_panes[pane];
    p.visible = visible ? 1 : 0;
    if (p.hasBar && p.splitter && m_pHost)
        m_pHost->ShowVirtualWnd(p.splitter.get(), visible);
    return true;
}

int ChartPaneStack::VisibleCount() const
{
    int n = 0;
    for (const ChartPane& p : m_panes)
        n += p.visible ? 1 : 0;
    return n;
}

int ChartPaneStack::VisibleAbove(int k) const
{
    for (int i = k - 1; i >= 0; --i)
        if (m_panes[i].visible)
            return i;
    // Pane 0 is also the fallback when nothing above is visible, so the result alone does not
    // prove that the pane is shown.
    return 0;
}

int ChartPaneStack::LastVisible() const
{
    for (int i = kPaneCount - 1; i >= 0; --i)
        if (m_panes[i].visible)
            return i;
    return -1;
}

void ChartPaneStack::SetBarColour(COLORREF colour)
{
    for (ChartPane& p : m_panes)
        if (p.visible && p.splitter)
            p.splitter->m_crDrag = colour;
}

int ChartPaneStack::Origin(int pane) const
{
    if (!IsPane(pane))
        return 0;
    // The bar takes one row and the pane starts below it; without a bar the pane starts at row 0.
    return m_panes[pane].hasBar ? m_panes[pane].barY + 1 : 0;
}

int ChartPaneStack::PlotBottom(int pane) const
{
    if (!IsPane(pane))
        return 0;
    return Origin(pane) + m_panes[pane].height - 6;
}

double ChartPaneStack::PriceToY(float value, int pane) const
{
    if (!IsPane(pane))
        return 0.0;
    const ChartPane& p = m_panes[pane];
    const double bottom = PlotBottom(pane);
    const double range = p.maxValue - p.minValue;
    // The negated comparison also catches NaN, which fails >= and would otherwise reach the
    // division.
    if (!(std::fabs(range) >= 1e-8))  // flat, or not a number
        return bottom;
    // The minimum lands on PlotBottom and the maximum on PlotTop. With origin 0, height 219 and a
    // scale from 100 to 200, the bottom is 213 and 150 lands on 213 - 50 * 200 / 100 = 113.
    return bottom - (double(value) - p.minValue) * (p.height - 19) / range;
}

float ChartPaneStack::YToPrice(double y, int pane) const
{
    if (!IsPane(pane))
        return 0.0f;
    const ChartPane& p = m_panes[pane];
    // Inverse of PriceToY: in the same pane row 113 gives 150 again. Rows outside the plot are
    // extrapolated, not clamped; a height of 19 would divide by zero and gives the minimum.
    const int span = p.height - 19;
    if (span == 0)
        return float(p.minValue);
    return float((PlotBottom(pane) - y) / span * (p.maxValue - p.minValue) + p.minValue);
}

QPoint ChartPaneStack::ClampToPlot(int pane, int left, int right, QPoint point) const
{
    if (!IsPane(pane))
        return point;
    const int top = Origin(pane) + kTitleRows;
    // std::clamp needs its lower bound not above the upper one. The inner max ensures that: in a
    // pane too low for a plot the point goes to the top row, and with right < left to the left
    // column.
    return QPoint(std::clamp(point.x(), left, std::max(left, right)),
                  std::clamp(point.y(), top, std::max(top, PlotBottom(pane))));
}

bool ChartPaneStack::HitTest(int x, int y, const ChartPaneColumns& columns, int& pane, int& zone) const
{
    if (x < 0 || x >= m_nWidth)
        return false;
    int hit = -1;
    // A bar's own row lies above its pane's origin and so belongs to no pane through that pane.
    for (int i = 0; i < kPaneCount && hit < 0; ++i) {
        const int origin = Origin(i);
        if (m_panes[i].visible && origin <= y && y < origin + m_panes[i].height)
            hit = i;
    }
    if (hit < 0)
        return false;
    // Axis columns are tested before the rows, so they count as axis over the pane's full height.
    // An unused axis with both edges 0 matches nothing. On false, pane and zone are left
    // untouched.
    for (int a = 0; a < 2; ++a)
        if (x >= columns.axisLeft[a] && x < columns.axisRight[a]) {
            pane = hit;
            zone = kZoneAxis;
            return true;
        }
    if (x < columns.plotLeft || x >= columns.plotRight)
        return false;
    if (y < Origin(hit) + kTitleRows)
        zone = kZoneTitle;
    else if (y > PlotBottom(hit))
        return false;
    else
        zone = kZonePlot;
    pane = hit;
    return true;
}
