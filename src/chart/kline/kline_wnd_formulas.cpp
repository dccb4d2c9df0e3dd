// CKLineWnd: the formulas of the price pane and the sub-panes, their
// commands and the names kept per chart slot.
#include "chart/kline/kline_wnd.h"

#include "app/config/user_usage_habit.h"
#include "data/market_stores.h"
#include "formula/records/formular_content.h"
#include "ui/virtual/virtual_screen.h"

#include <algorithm>

namespace {

// Null counts as no, here and in IsSubChartFormula, so a failed lookup can be passed straight in.
// The two flags are independent, and a formula may carry both; SetIndicator then puts it on the
// price pane.
bool IsMainChartFormula(const CFormularContent* f) { return f && f->fixed.drawOnMainChart != 0; }

}  // namespace

bool CKLineWnd::IsSubChartFormula(const CFormularContent* f)
{
    // The flag the formula list's first-usable search reads.
    return f && f->fixed.showInKLineStrip != 0;
}

// MACD is preferred if it exists and is meant for sub-panes; otherwise the first usable formula is
// taken. With no formulas the name is empty.
QString CKLineWnd::DefaultSubFormula()
{
    const auto& formulas = GetData()->KLineData();
    if (IsSubChartFormula(formulas.FindFormular(QStringLiteral("MACD"))))
        return QStringLiteral("MACD");
    const CFormularContent* first = formulas.GetFirstUsableFormular();
    return first ? first->name : QString();
}

void CKLineWnd::ClearMainIndicators()
{
    m_mainIndicators.clear();
    m_mainTitleItems.clear();
    // The list owns the indicators and the picked pointer is a plain one into it, so a pick on
    // pane 0 must go with them. A pick on a sub-pane points into m_subIndicators and stays valid.
    if (m_nPickedPane == 0) {
        m_nPickedPane = -1;
        m_pPickedIndicator = nullptr;
    }
}

void CKLineWnd::RemoveMainAt(size_t index)
{
    // The pick is compared before the erase destroys the indicator; otherwise it would be left
    // dangling. index must be below the size of the list.
    if (m_pPickedIndicator == m_mainIndicators[index].get()) {
        m_nPickedPane = -1;
        m_pPickedIndicator = nullptr;
    }
    m_mainIndicators.erase(m_mainIndicators.begin() + std::ptrdiff_t(index));
    // The titles run parallel to the indicators but can be fewer, as a new indicator gets its
    // title only at the next layout. Hence their own bound check.
    if (index < m_mainTitleItems.size())
        m_mainTitleItems.erase(m_mainTitleItems.begin() + std::ptrdiff_t(index));
}

void CKLineWnd::LoadMainIndicators()
{
    CUserUsageHabit* habits = GetUserUsageHabit();
    // Without a stored entry the current formulas stay. With one they are replaced, even if none
    // of the stored names exists any more.
    if (!habits->HasMainChartIndicator(m_nSlot))
        return;
    ClearMainIndicators();
    const auto& formulas = GetData()->KLineData();
    const QStringList names = habits->GetMainChartIndicator(m_nSlot).split(QStringLiteral(":::"));
    for (const QString& name : names) {
        if (name.isEmpty() || !formulas.FindFormular(name))
            continue;
        auto indicator = std::make_unique<ChartIndicator>();
        // Just the name is set here; the values are left for a later ComputeIndicator.
        indicator->name = name;
        m_mainIndicators.push_back(std::move(indicator));
    }
}

void CKLineWnd::SaveMainIndicators()
{
    if (m_nSlot < 1 || m_nSlot > 4)
        return;
    QStringList names;
    for (const auto& main : m_mainIndicators)
        names << main->name;
    // The key ends in the slot number, such as ZhuTuZhiBiao2. The names are joined with the
    // separator that LoadMainIndicators splits on, so a name containing it would come back in
    // pieces.
    GetUserUsageHabit()->WriteString(QStringLiteral("klineChart"), QStringLiteral("ZhuTuZhiBiao%1").arg(m_nSlot),
                                     names.join(QStringLiteral(":::")));
}

void CKLineWnd::LoadSubPaneIndicators()
{
    CUserUsageHabit* habits = GetUserUsageHabit();
    const auto& formulas = GetData()->KLineData();
    for (int pane = 1; pane < kPaneCount; ++pane) {
        // Sub-panes count from 1 and m_subIndicators from 0, because pane 0 is the price pane; the
        // same offset recurs throughout. A name that is empty or unknown leaves the pane's current
        // formula alone.
        const QString name = habits->GetSubChartIndicator(kChartKLine, m_nSlot, pane);
        if (!name.isEmpty() && formulas.FindFormular(name))
            m_subIndicators[size_t(pane - 1)].name = name;
    }
}

int CKLineWnd::GetPaneCount() const
{
    int n = 0;
    // The flags are summed, so visible has to be exactly 0 or 1. The price pane is included.
    for (const KLinePane& pane : m_panes)
        n += pane.visible;
    return n;
}

QStringList CKLineWnd::GetMainIndicators() const
{
    QStringList names;
    for (const auto& main : m_mainIndicators)
        names << main->name;
    return names;
}

QString CKLineWnd::GetActiveSubIndicator() const
{
    if (m_nSelectedSubPane < 1 || m_nSelectedSubPane >= kPaneCount)
        return {};
    return m_subIndicators[size_t(m_nSelectedSubPane - 1)].name;
}

QString CKLineWnd::GetSelectedIndicator() const { return m_pPickedIndicator ? m_pPickedIndicator->name : QString(); }

bool CKLineWnd::HasProductBars() const { return m_bHasProduct && HasBars(); }

// The formula's own flag decides where it goes: onto the price pane, or into the selected
// sub-pane. The name is stored and saved even without bars; the calculation, range and title need
// them and come in that order. An unknown name changes nothing.
void CKLineWnd::SetIndicator(const QString& name)
{
    const CFormularContent* formula = GetData()->KLineData().FindFormular(name);
    if (!formula)
        return;
    if (IsMainChartFormula(formula)) {
        for (const auto& main : m_mainIndicators)
            if (main->name == name)
                return;
        // Without overlay the new formula replaces the others; with it, it joins them. The check
        // for duplicates comes first, so choosing a formula already shown does not drop the rest.
        if (!m_bIndicatorOverlay)
            ClearMainIndicators();
        auto indicator = std::make_unique<ChartIndicator>();
        indicator->name = name;
        m_mainIndicators.push_back(std::move(indicator));
        SaveMainIndicators();
        SaveGlobalState();
        if (HasProductBars()) {
            ComputeIndicator(*m_mainIndicators.back());
            ComputePaneRange(0);
            LayoutMainTitle(false);
        }
    } else {
        // With no sub-pane selected, the first one is selected and shown to receive the formula.
        if (m_nSelectedSubPane < 1) {
            m_nSelectedSubPane = 1;
            SetPaneVisible(1, 1);
        }
        const int pane = m_nSelectedSubPane;
        ChartIndicator& sub = m_subIndicators[size_t(pane - 1)];
        sub.name = name;
        SaveGlobalState();
        GetUserUsageHabit()->SetSubChartIndicator(kChartKLine, m_nSlot, pane, name);
        if (HasProductBars()) {
            ComputeIndicator(sub);
            ComputePaneRange(pane);
            LayoutPaneTitle(false, pane);
        }
    }
    if (HasProductBars()) {
        // The cursor position is reset before the box is rebuilt, so the box is not filled from
        // the old position.
        m_nCursorX = m_nCursorY = -1;
        m_dCursorY = -1.0;
        BuildCursorInfo();
    }
    Redraw();
}

void CKLineWnd::RemoveMainIndicator(const QString& name)
{
    for (size_t i = 0; i < m_mainIndicators.size(); ++i) {
        if (m_mainIndicators[i]->name != name)
            continue;
        RemoveMainAt(i);
        SaveGlobalState();
        if (HasProductBars()) {
            ComputePaneRange(0);
            LayoutMainTitle(true);
        }
        Redraw();
        SaveMainIndicators();
        // Leaves at once, as the removal has shifted the entries behind i. An unknown name ends
        // the loop without saving or redrawing.
        return;
    }
}

void CKLineWnd::DeleteSelectedIndicator()
{
    if (!m_pPickedIndicator)
        return;
    if (m_nPickedPane >= 1 && m_nPickedPane < kPaneCount) {
        // A picked sub-pane is hidden as a whole; a formula on the price pane is taken out of the
        // list.
        SetPaneVisible(m_nPickedPane, 0);
    } else if (m_nPickedPane == 0) {
        for (size_t i = 0; i < m_mainIndicators.size(); ++i)
            if (m_mainIndicators[i].get() == m_pPickedIndicator) {
                RemoveMainAt(i);
                break;
            }
        m_nPickedPane = -1;
        m_pPickedIndicator = nullptr;
        SaveGlobalState();
        if (HasProductBars())
            ComputePaneRange(0);
        SaveMainIndicators();
    }
    Redraw();
}

void CKLineWnd::RecalcIndicators()
{
    // Recalculates the picked indicator alone; without a pick there is not even a redraw.
    if (!m_pPickedIndicator)
        return;
    if (HasProductBars()) {
        ComputeIndicator(*m_pPickedIndicator);
        if (m_nPickedPane == 0)
            LayoutMainTitle(true);
        else if (m_nPickedPane > 0)
            LayoutPaneTitle(true, m_nPickedPane);
        if (m_nPickedPane >= 0)
            ComputePaneRange(m_nPickedPane);
    }
    Redraw();
}

void CKLineWnd::SetIndicatorOverlay(int on)
{
    // Brought to 0 or 1 first, so that 2 after 1 counts as no change.
    on = on ? 1 : 0;
    if (on == m_bIndicatorOverlay)
        return;
    m_bIndicatorOverlay = on;
    if (!on && m_mainIndicators.size() >= 2) {
        // Removing from the back leaves the first formula: of MA, BOLL and SAR, MA stays.
        // Switching overlay on leaves the list as it is.
        while (m_mainIndicators.size() > 1)
            RemoveMainAt(m_mainIndicators.size() - 1);
        SaveMainIndicators();
    }
    SaveGlobalState();
    if (HasProductBars())
        ComputePaneRange(0);
    Redraw();
    GetUserUsageHabit()->SetChartFlag(m_nSlot, QStringLiteral("ZhiBiaoOverlay"), on != 0);
}

// n counts the price pane too. Panes are hidden from the bottom up and shown from the top down:
// with panes 0, 1 and 2 visible, n = 2 hides pane 2. The pick and the selection are then repaired
// before anything is laid out.
void CKLineWnd::SetPaneCount(int n)
{
    int visible = GetPaneCount();
    if (visible == n)
        return;
    if (visible > n) {
        for (int pane = kPaneCount - 1; pane >= 0 && visible > n; --pane)
            if (m_panes[size_t(pane)].visible) {
                m_panes[size_t(pane)].visible = 0;
                --visible;
            }
    } else {
        // Formulas already on show are noted so that a new pane does not repeat one. With MACD
        // shown and KDJ, MACD and RSI in the list, the next pane gets KDJ.
        QStringList shown;
        for (int pane = 1; pane < kPaneCount; ++pane)
            if (m_panes[size_t(pane)].visible)
                shown << m_subIndicators[size_t(pane - 1)].name;
        // The sub-chart formulas in list order; each newly shown pane takes the next.
        QStringList candidates;
        GetData()->KLineData().ForEachFormular([&](CFormularContent& f) {
            if (IsSubChartFormula(&f) && !IsMainChartFormula(&f) && !shown.contains(f.name))
                candidates << f.name;
        });
        int next = 0;
        for (int pane = 0; pane < kPaneCount && visible < n; ++pane) {
            if (m_panes[size_t(pane)].visible)
                continue;
            m_panes[size_t(pane)].visible = 1;
            ++visible;
            // When the candidates run out, the pane keeps the formula name it had.
            if (pane > 0 && next < candidates.size())
                m_subIndicators[size_t(pane - 1)].name = candidates[next++];
        }
    }
    // -1 means no pick and must not index the panes, so the sign is tested first.
    if (m_nPickedPane >= 0 && !m_panes[size_t(m_nPickedPane)].visible) {
        m_nPickedPane = -1;
        m_pPickedIndicator = nullptr;
    }
    if (m_nSelectedSubPane >= 1 && !m_panes[size_t(m_nSelectedSubPane)].visible)
        m_nSelectedSubPane = -1;
    if (m_nSelectedSubPane < 1) {
        m_nSelectedSubPane = -1;
        // Falls back to the topmost visible sub-pane; with none visible the selection stays -1.
        for (int pane = 1; pane < kPaneCount && m_nSelectedSubPane < 0; ++pane)
            if (m_panes[size_t(pane)].visible)
                m_nSelectedSubPane = pane;
    }
    m_nRequestedPaneCount = n;
    SaveGlobalState();
    if (m_pHost)
        for (int pane = 1; pane < kPaneCount; ++pane)
            m_pHost->ShowVirtualWnd(m_panes[size_t(pane)].splitter.get(), m_panes[size_t(pane)].visible != 0);
    // The panes are placed again before the loop below, so titles and ranges are worked out for
    // the new layout.
    LayoutPanes();
    if (HasProductBars())
        for (int pane = 1; pane < kPaneCount; ++pane)
            if (m_panes[size_t(pane)].visible) {
                ComputeIndicator(m_subIndicators[size_t(pane - 1)]);
                LayoutPaneTitle(false, pane);
                ComputePaneRange(pane);
            }
    Redraw();
}

// Brings the chart in line with a changed formula list. A visible sub-pane whose formula is gone
// is hidden, a missing price pane formula is removed, and the remaining ones are recalculated if
// there are bars. Hidden sub-panes are not recalculated.
void CKLineWnd::ReloadFormulas()
{
    const auto& formulas = GetData()->KLineData();
    const bool bars = HasProductBars();
    for (int pane = 1; pane < kPaneCount; ++pane) {
        if (!m_panes[size_t(pane)].visible)
            continue;
        ChartIndicator& sub = m_subIndicators[size_t(pane - 1)];
        if (!formulas.FindFormular(sub.name))
            SetPaneVisible(pane, 0);
        else if (bars)
            ComputeIndicator(sub);
    }
    bool removed = false;
    // Runs backwards so that a removal does not shift the entries still to be visited. The test
    // comes before the decrement takes effect in the body: 3 entries give 2, 1, 0, and an empty
    // list skips the loop.
    for (size_t i = m_mainIndicators.size(); i-- > 0;) {
        if (!formulas.FindFormular(m_mainIndicators[i]->name)) {
            RemoveMainAt(i);
            removed = true;
        } else if (bars) {
            ComputeIndicator(*m_mainIndicators[i]);
        }
    }
    // Saved once after the loop, and not at all if no main formula was removed.
    if (removed) {
        SaveGlobalState();
        SaveMainIndicators();
    }
    LayoutTitles(true);
    if (bars)
        for (int pane = 0; pane < kPaneCount; ++pane)
            ComputePaneRange(pane);
    Redraw();
}
