// CTickWnd: the sub-pane formulas, the number of visible panes, the picked
// formula and its commands. The tick chart has no formulas on the price pane.
#include "chart/intraday/tick_wnd.h"

#include "app/config/user_usage_habit.h"
#include "chart/intraday/intraday_sub_formulas.h"
#include "chart/kline/kline_geometry.h"
#include "data/market_stores.h"
#include "formula/records/formular_content.h"

void CTickWnd::SetPaneCount(int n)
{
    bool fresh[kPaneCount] = {};
    if (!ApplyPaneCount(n, fresh))
        return;
    WriteGlobalSnapshot();
    // The layout comes before the ranges, because ComputeRange ends by converting the drawings to
    // pixels and needs the panes' new places.
    LayoutPanes();
    if (HasTicks())
        for (int pane = 1; pane < kPaneCount; ++pane)
            if (m_stack[pane].visible) {
                // The formula is computed before its range, so that the range is taken with the
                // lines of the present window.
                ComputeIndicator(m_subIndicators[pane - 1]);
                ComputeRange(pane);
            }
    LayoutSubPaneTitles(false);
    Redraw();
}

// An unknown formula, or one meant for the price chart, is refused before anything changes. With
// no sub-pane selected, the formula goes to pane 1, which is made visible.
void CTickWnd::SetIndicator(const QString& name)
{
    const CFormularContent* formula = GetData()->KLineData().FindFormular(name);
    if (!formula || IsPriceChartFormula(*formula))
        return;
    if (m_nSelectedSubPane < 1) {
        m_nSelectedSubPane = 1;
        SetPaneVisible(1, true);
    }
    const int pane = m_nSelectedSubPane;
    ChartIndicator& sub = m_subIndicators[pane - 1];
    sub.name = name;
    WriteGlobalSnapshot();
    GetUserUsageHabit()->SetSubChartIndicator(kChartTick, m_nSlot, pane, name);
    if (HasTicks()) {
        ComputeIndicator(sub);
        ComputeRange(pane);
        // The cursor is moved off the chart, so the rebuilt data box does not keep rows for the
        // old position.
        m_nCursorX = m_nCursorY = -1;
        m_dCursorX = m_dCursorY = -1.0;
        BuildCursorInfo();
    }
    LayoutSubPaneTitle(&sub, pane, false);
    Redraw();
}

// Deleting a sub-pane's formula hides its pane; without a pick in a sub-pane only the redraw
// happens.
void CTickWnd::DeleteSelectedIndicator()
{
    if (m_pPickedIndicator && m_nPickedPane >= 1 && m_nPickedPane < kPaneCount)
        SetPaneVisible(m_nPickedPane, false);
    Redraw();
}

// Works on the picked formula alone, in the order the results need: lines, then the range, then
// the title buttons that follow the lines.
void CTickWnd::RecalcIndicators()
{
    if (!m_pPickedIndicator)
        return;
    if (HasTicks()) {
        ComputeIndicator(*m_pPickedIndicator);
        if (m_nPickedPane >= 0)
            ComputeRange(m_nPickedPane);
        LayoutSubPaneTitle(m_pPickedIndicator, m_nPickedPane, false);
    }
    Redraw();
}

void CTickWnd::RecalcRanges()
{
    MeasureAxisText();
    BuildCursorInfo();
    AssignSubPaneColours();
    Redraw();
}

void CTickWnd::ReloadFormulas()
{
    if (HasTicks()) {
        ReloadSubPaneFormulas();
        for (int pane = 0; pane < kPaneCount; ++pane)
            ComputeRange(pane);
    }
    LayoutSubPaneTitles(false);
    Redraw();
}

bool CTickWnd::HitIndicator(const ChartIndicator& indicator, int pane, int x, int y) const
{
    if (!ChartPaneStack::IsPane(pane) || !HasTicks())
        return false;
    IndicatorPickGeometry g;
    g.xOf = [this](int i) { return int(IndexToX(i)); };
    g.yOf = [this, pane](double v) { return kline_geometry::RoundFloat(float(PriceToY(float(v), pane))); };
    g.volumeOf = [this](int i, bool amount) {
        const DetailItem& t = TickAt(i);
        return amount ? double(t.volume) * double(t.price) : double(t.volume);
    };
    return HitIndicatorLines(indicator, First(), First() + Count(), g, x, y);
}

void CTickWnd::PickIndicator(int x, int y)
{
    // The old pick is cleared first, so a press that hits nothing leaves nothing for
    // DeleteSelectedIndicator or RecalcIndicators to act on.
    m_nPickedPane = -1;
    m_pPickedIndicator = nullptr;
    int pane = -1;
    if (HasTicks() && HitTest(m_nCursorX, m_nCursorY, &pane, nullptr))
        PickSubPane(pane, x, y);
}
