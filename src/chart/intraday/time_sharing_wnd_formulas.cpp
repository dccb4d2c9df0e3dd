// CFenShiWnd: formulas on the price pane and in the sub-panes, the number of
// visible panes, and the picked formula's commands.
#include "chart/intraday/time_sharing_wnd.h"

#include "app/config/user_usage_habit.h"
#include "chart/intraday/intraday_sub_formulas.h"
#include "chart/kline/chart_draw_managers.h"
#include "data/market_stores.h"
#include "formula/records/formular_content.h"

// Changes which formulas the chart holds and brings lines, ranges, titles and the saved snapshot
// into step. The price pane owns a list of formulas in m_mainIndicators, while each sub-pane has
// one fixed entry in m_subIndicators, at pane minus 1. m_pPickedIndicator is a bare pointer to one
// of these, so removals from the list go through RemoveMainAt, which drops the pick before the
// object is destroyed. While days are shown, lines are computed before the range that depends on
// them; without days only the choice is kept, for RequestData to compute later.
void CFenShiWnd::RemoveMainAt(size_t index)
{
    if (m_pPickedIndicator == m_mainIndicators[index].get()) {
        m_nPickedPane = -1;
        m_pPickedIndicator = nullptr;
    }
    m_mainIndicators.erase(m_mainIndicators.begin() + std::ptrdiff_t(index));
}

void CFenShiWnd::ClearMainIndicators()
{
    while (!m_mainIndicators.empty())
        RemoveMainAt(m_mainIndicators.size() - 1);
}

void CFenShiWnd::SetIndicator(const QString& name)
{
    const CFormularContent* formula = GetData()->KLineData().FindFormular(name);
    if (!formula)
        return;
    // The formula itself decides where it goes: one for the price chart joins pane 0, any other
    // replaces the formula of the selected sub-pane.
    if (IsPriceChartFormula(*formula)) {
        // A formula already on the price pane is left alone, with no snapshot or redraw.
        for (const auto& main : m_mainIndicators)
            if (main->name == name)
                return;
        // Without overlay the price pane holds one formula, so the new one replaces what is there.
        if (!m_bOverlay)
            ClearMainIndicators();
        auto indicator = std::make_unique<ChartIndicator>();
        indicator->name = name;
        indicator->ClearLines();
        m_mainIndicators.push_back(std::move(indicator));
        WriteGlobalSnapshot();
        if (HasShownDays()) {
            ComputeIndicator(*m_mainIndicators.back());
            ComputeRange(0);
        }
    } else {
        // With no sub-pane selected, the first is selected and opened so that the formula has
        // somewhere to go.
        if (m_nSelectedSubPane < 1) {
            m_nSelectedSubPane = 1;
            SetPaneVisible(1, 1);
        }
        const int pane = m_nSelectedSubPane;
        ChartIndicator& sub = m_subIndicators[pane - 1];
        sub.name = name;
        WriteGlobalSnapshot();
        GetUserUsageHabit()->SetSubChartIndicator(kChartTimeSharing, m_nSlot, pane, name);
        if (HasShownDays()) {
            ComputeIndicator(sub);
            ComputeRange(pane);
        }
        LayoutSubPaneTitle(&sub, pane, false);
    }
    if (HasShownDays()) {
        // Forgets the pointer position before the cursor info is rebuilt.
        m_nCursorX = m_nCursorY = -1;
        m_dCursorX = m_dCursorY = -1.0;
        BuildCursorInfo();
    }
    Redraw();
}

// Only takes a formula off; a name that is not on the price pane changes nothing.
void CFenShiWnd::ToggleMainIndicator(const QString& name)
{
    for (size_t i = 0; i < m_mainIndicators.size(); ++i) {
        if (m_mainIndicators[i]->name != name)
            continue;
        RemoveMainAt(i);
        WriteGlobalSnapshot();
        if (HasShownDays())
            ComputeRange(0);
        Redraw();
        // Leaves at once, as the erase has shifted the entries the loop would visit next.
        return;
    }
}

void CFenShiWnd::SetIndicatorOverlay(int on)
{
    const bool overlay = on != 0;
    if (overlay == m_bOverlay)
        return;
    m_bOverlay = overlay;
    // Turning overlay off keeps the formula at the front, the earliest added: three become one.
    if (!overlay)
        while (m_mainIndicators.size() > 1)
            RemoveMainAt(m_mainIndicators.size() - 1);
    WriteGlobalSnapshot();
    if (HasShownDays())
        ComputeRange(0);
    Redraw();
}

void CFenShiWnd::SetPaneCount(int n)
{
    bool freshTitles[kPaneCount] = {};
    // ApplyPaneCount also marks in freshTitles the panes whose titles need a new layout below.
    if (!ApplyPaneCount(n, freshTitles))
        return;
    WriteGlobalSnapshot();
    LayoutPanes();
    if (HasShownDays())
        for (int pane = 1; pane < kPaneCount; ++pane)
            if (m_stack[pane].visible) {
                ComputeIndicator(m_subIndicators[pane - 1]);
                ComputeRange(pane);
            }
    // A pane with a new formula shows all its lines.
    for (int pane = 1; pane < kPaneCount; ++pane)
        if (freshTitles[pane])
            LayoutSubPaneTitle(&m_subIndicators[pane - 1], pane, false);
    Redraw();
}

void CFenShiWnd::DeleteSelectedIndicator()
{
    if (!m_pPickedIndicator)
        return;
    if (m_nPickedPane == 0) {
        for (size_t i = 0; i < m_mainIndicators.size(); ++i)
            if (m_mainIndicators[i].get() == m_pPickedIndicator) {
                RemoveMainAt(i);
                break;
            }
        m_nPickedPane = -1;
        m_pPickedIndicator = nullptr;
        WriteGlobalSnapshot();
        if (HasShownDays())
            ComputeRange(0);
    } else if (m_nPickedPane >= 1 && m_nPickedPane < kPaneCount) {
        // A sub-pane is closed rather than erased, since its entry in m_subIndicators is fixed.
        SetPaneVisible(m_nPickedPane, 0);
    }
    Redraw();
}

// Recomputes the picked formula alone, then the range of the pane it is on; with nothing picked it
// does nothing.
void CFenShiWnd::RecalcIndicators()
{
    if (!m_pPickedIndicator)
        return;
    if (HasShownDays()) {
        ComputeIndicator(*m_pPickedIndicator);
        if (m_nPickedPane >= 0)
            ComputeRange(m_nPickedPane);
    }
    if (m_nPickedPane >= 1)
        LayoutSubPaneTitle(m_pPickedIndicator, m_nPickedPane, false);
    Redraw();
}

// Computes no lines or ranges: it rebuilds the cursor info and assigns the line colours again.
void CFenShiWnd::RecalcRanges()
{
    BuildCursorInfo();
    AssignSubPaneColours();
    for (const auto& main : m_mainIndicators)
        AssignDefaultLineColors(*main);
    Redraw();
}

void CFenShiWnd::ReloadFormulas()
{
    if (HasShownDays()) {
        ReloadSubPaneFormulas();
        const auto& formulas = GetData()->KLineData();
        // Walks from the back so that removing entry i moves only entries already visited. The
        // test comes before the decrement, so the unsigned index ends the loop at 0 without
        // wrapping into the body.
        for (size_t i = m_mainIndicators.size(); i-- > 0;) {
            if (formulas.FindFormular(m_mainIndicators[i]->name)) {
                ComputeIndicator(*m_mainIndicators[i]);
            } else {
                RemoveMainAt(i);
                WriteGlobalSnapshot();
            }
        }
        // Waits until all lines are recomputed or removed, so that no range keeps the extremes of
        // a formula that is gone. Hidden panes are skipped inside ComputeRange.
        for (int pane = 0; pane < kPaneCount; ++pane)
            ComputeRange(pane);
    }
    LayoutSubPaneTitles(false);
    Redraw();
}
