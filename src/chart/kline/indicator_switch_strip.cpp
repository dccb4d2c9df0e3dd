/*
 * Turns the formula store into a row of clickable tabs for whichever chart the view's mode
 * selects, and passes clicks on to that chart. UpdateIndicatorList filters the store into m_items,
 * Layout derives the rectangles from it, OnDraw paints those rectangles and OnLButtonDown
 * hit-tests them, so a change to the items or the size must be followed by Layout. The highlight
 * is not kept here: a tab click changes the chart, then the list is rebuilt and the state read
 * back from the chart's link. The chart links are raw pointers and may be null, in which case that
 * chart's tabs show no selection and clicks on them change nothing.
 */
#include "chart/kline/indicator_switch_strip.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/gui/morante_app.h"
#include "app/lang/lang_public.h"
#include "chart/kline/chart_dialogs.h"
#include "chart/kline/chart_page_views.h"
#include "chart/kline/chart_view_panes.h"
#include "chart/kline/kline_wnd.h"
#include "data/market_stores.h"
#include "formula/records/formular_content.h"
#include "platform/notice_codes.h"
#include "platform/paint/dc.h"
#include "shell/business_views.h"
#include "ui/controls/log_font.h"
#include "ui/controls/popup_menu.h"
#include "ui/virtual/virtual_screen.h"

#include <QCursor>
#include <QFontMetrics>
#include <QPointer>

#include <algorithm>
#include <map>

namespace {

// The K-line chart itself.
class KLineChartStripLink : public IIndicatorStripKLine {
public:
    explicit KLineChartStripLink(CKLineWnd* chart) : m_chart(chart) {}
    QStringList GetMainIndicators() const override { return m_chart->GetMainIndicators(); }
    QString GetActiveSubIndicator() const override { return m_chart->GetActiveSubIndicator(); }
    void SetIndicator(const QString& name) override { m_chart->SetIndicator(name); }
    void RemoveMainIndicator(const QString& name) override { m_chart->RemoveMainIndicator(name); }
    int GetPaneCount() const override { return m_chart->GetPaneCount(); }
    void SetStripState(int value) override { m_chart->SetStripState(value); }

private:
    CKLineWnd* m_chart;
};

constexpr uint32_t kStripTextFormat = paint::DT_CENTER | paint::DT_VCENTER | paint::DT_SINGLELINE | paint::DT_NOPREFIX;

COLORREF StripColour(int entry) { return GetColorManager()->GetColor(entry); }

}  // namespace

// ---- the record fields

bool CZhiBiaoSwitchWnd::InFirstSet(const CFormularContent& f) { return f.fixed.showInKLineStrip != 0; }

bool CZhiBiaoSwitchWnd::InSecondSet(const CFormularContent& f) { return f.IntradayStripFlag() != 0; }

// The exact value matters, not only zero or non-zero: the list tests it against 0 for modes 1 and
// 2, and against 1 for the second set.
int CZhiBiaoSwitchWnd::ChartRestriction(const CFormularContent& f) { return f.fixed.isSystem; }

bool CZhiBiaoSwitchWnd::IsMainChartFormula(const CFormularContent& f) { return f.fixed.drawOnMainChart != 0; }

// ---- the strip

CZhiBiaoSwitchWnd::CZhiBiaoSwitchWnd()
{
    m_font = FontFromLogFont(MakeLogFont(QStringLiteral("微软雅黑"), 18, 400, 136));
}

CZhiBiaoSwitchWnd::~CZhiBiaoSwitchWnd() = default;

void CZhiBiaoSwitchWnd::Create(CVirtualScreen* host, int width, int height)
{
    m_pHost = host;
    OnSize(width, height);
}

void CZhiBiaoSwitchWnd::OnSize(int width, int height)
{
    m_nWidth = width;
    m_nHeight = height;
    Layout();
}

// Wraps the chart in an adapter that the strip owns; the chart itself is not owned and must
// outlive the link. Null drops both the adapter and the link.
void CZhiBiaoSwitchWnd::SetKLineChart(CKLineWnd* chart)
{
    m_ownKLine = chart ? std::make_unique<KLineChartStripLink>(chart) : nullptr;
    m_pKLine = m_ownKLine.get();
}

void CZhiBiaoSwitchWnd::SetKLineChart(IIndicatorStripKLine* chart)
{
    // An adapter made by the other overload is freed here, so m_pKLine dangles until the next
    // statement replaces it.
    m_ownKLine.reset();
    m_pKLine = chart;
}

void CZhiBiaoSwitchWnd::SetIntradayPanes(IIntradayChartPane* fenShi, IIntradayChartPane* tick)
{
    m_pFenShi = fenShi;
    m_pTick = tick;
}

IChartPageViews& CZhiBiaoSwitchWnd::PageViews() const
{
    return m_pPageViews ? *m_pPageViews : DefaultChartPageViews();
}

// Without a view the mode is -1, which matches no chart: no tab is marked selected and ClickItem
// does nothing.
int CZhiBiaoSwitchWnd::Mode() const { return m_pView ? m_pView->Mode() : -1; }

void CZhiBiaoSwitchWnd::Invalidate()
{
    if (m_pHost)
        m_pHost->InvalidateVirtualWnd(0, this);
}

int CZhiBiaoSwitchWnd::ShownCount(int width, int count, bool* overflow)
{
    // A negative count becomes 0 here; cast straight to size_t it would ask for a huge vector.
    return ShownCount(width, std::vector<int>(size_t(std::max(0, count)), kTabWidth), overflow);
}

int CZhiBiaoSwitchWnd::ShownCount(int width, const std::vector<int>& tabWidths, bool* overflow)
{
    // Every tab and the settings button, or as many tabs as leave room for
    // ">>" and the settings button; each a one-pixel gap after it.
    const int room = width - kTabsLeft;
    // The sum starts with the settings button's own step. For width 400 the room is 262: four
    // 50-pixel tabs need 5 * 51 = 255 and fit, five need 306 and overflow.
    int all = kTabStep;
    for (int w : tabWidths)
        all += w + 1;
    const bool over = all > room;
    int shown = int(tabWidths.size());
    if (over) {
        // Two steps are reserved, for ">>" and the settings button. With room 262 and 50-pixel
        // tabs, used goes 102, 153, 204, 255, so three tabs are shown. The result can be 0 when
        // even the first tab is too wide.
        int used = 2 * kTabStep;
        shown = 0;
        while (shown < int(tabWidths.size()) && used + tabWidths[size_t(shown)] + 1 <= room)
            used += tabWidths[size_t(shown++)] + 1;
    }
    if (overflow)
        *overflow = over;
    return shown;
}

// The rectangles a paint leaves behind, so that a click before the first
// paint finds them too.
void CZhiBiaoSwitchWnd::Layout()
{
    // Names are measured only until the tabs outrun the strip: the tabs
    // shown and ">>" follow from those alone, and measuring a list of
    // hundreds of names cost most of a list update.
    const QFontMetrics metrics(FontFromLogFont(GetConfig()->m_fonts[0]));
    const int room = m_nWidth - kTabsLeft;
    std::vector<int> widths;
    int all = kTabStep;
    // The stop condition is the test ShownCount uses for overflow, so a list cut short here is
    // still reported as overflowing. The width that broke the limit is never among the shown tabs,
    // because ShownCount then reserves a further step.
    for (size_t i = 0; i < m_items.size() && all <= room; ++i) {
        // DrawText centres the name, so the extra 8 pixels leave 4 on each side. The metrics must
        // come from the font OnDraw selects for the tabs, or the names would not match their
        // rectangles.
        widths.push_back(std::max(kTabWidth, metrics.horizontalAdvance(m_items[i].name) + 8));
        all += widths.back() + 1;
    }
    bool overflow = false;
    m_nShown = ShownCount(m_nWidth, widths, &overflow);
    m_tabRects.clear();
    int x = kTabsLeft;
    for (int i = 0; i < m_nShown; ++i) {
        m_tabRects.emplace_back(x, 0, x + widths[size_t(i)], m_nHeight);
        x += widths[size_t(i)] + 1;
    }
    // Without a tab painted, the slots after it start at x 1 with no height.
    const paint::Rect last = m_tabRects.empty() ? paint::Rect(0, 0, 0, 0) : m_tabRects.back();
    // Rectangles follow each other with a one-pixel gap: a last tab of 138 to 188 puts ">>" at 189
    // to 239 and the settings button at 240 to 290. Without overflow the rectangle stays empty,
    // which is how OnDraw knows to leave ">>" out.
    m_moreRect = overflow ? paint::Rect(last.right + 1, last.top, last.right + kTabStep, last.bottom) : paint::Rect();
    const paint::Rect& before = overflow ? m_moreRect : last;
    m_settingsRect = paint::Rect(before.right + 1, before.top, before.right + kTabStep, before.bottom);
    // With no formula the button takes the place of the first tab, 139 to 189, at the strip's full
    // height.
    if (m_items.empty())
        m_settingsRect = paint::Rect(kTabsLeft + 1, 0, kTabsLeft + 1 + kTabWidth, m_nHeight);
}

// ---- the list

void CZhiBiaoSwitchWnd::UpdateIndicatorList()
{
    const int mode = Mode();
    QStringList main;
    QString active;
    // Only the link of the current mode is asked; an unlinked chart leaves both main and active
    // empty, so nothing is selected.
    switch (mode) {
    case 0:
        if (m_pKLine) {
            main = m_pKLine->GetMainIndicators();
            active = m_pKLine->GetActiveSubIndicator();
        }
        break;
    case 1:
        if (m_pFenShi)
            active = m_pFenShi->GetActiveSubIndicator();
        break;
    case 2:
        if (m_pTick)
            active = m_pTick->GetActiveSubIndicator();
        break;
    default: break;
    }

    // By name, ordinal and case-sensitive; a name twice counts once.
    std::map<QString, const CFormularContent*> byName;
    // emplace keeps the first record of a repeated name, and the map's order becomes the tab
    // order. The pointers lead into the formula store and are used only during this call; m_items
    // copies the name and flags.
    GetData()->KLineData().ForEachFormular([&byName](CFormularContent& f) { byName.emplace(f.name, &f); });

    m_items.clear();
    m_items.reserve(byName.size());
    for (const auto& [name, f] : byName) {
        // A restricted formula is listed for this chart only if its name is on the chart's own
        // list. Mode 0 has no such test.
        if (mode == 1 && ChartRestriction(*f) != 0 && !g_lstFenShiIndicators.contains(name))
            continue;
        if (mode == 2 && ChartRestriction(*f) != 0 && !g_lstTickIndicators.contains(name))
            continue;
        // The second set also drops formulas whose restriction is exactly 1, whatever the mode;
        // the first set looks at its flag alone.
        if (m_bFirstSetActive ? !InFirstSet(*f) : (!InSecondSet(*f) || ChartRestriction(*f) == 1))
            continue;
        StripItem item;
        item.name = name;
        item.mainChart = IsMainChartFormula(*f);
        // Several price formulas can be on at once, so they are looked up in a list, while a
        // sub-pane formula is compared with the one active name. The empty test keeps a nameless
        // formula from matching when nothing is active.
        item.selected = item.mainChart ? main.contains(name) : (!active.isEmpty() && name == active);
        m_items.push_back(std::move(item));
    }
    Layout();
    Invalidate();
}

// ---- painting

void CZhiBiaoSwitchWnd::DrawTab(paint::Dc* dc, const paint::Rect& rect, const QString& text, bool active)
{
    if (active)
        dc->FillSolidRect(rect, StripColour(kColourActiveBack));
    dc->SetTextColor(StripColour(active ? kColourActiveText : kColourText));
    dc->DrawText(text, rect, kStripTextFormat);
}

paint::Rect CZhiBiaoSwitchWnd::DrawSetTabs(paint::Dc* dc)
{
    const QFont old = dc->SelectFont(m_font);
    dc->SetBkMode(paint::TRANSPARENT);
    const struct {
        paint::Rect rect;
        int text;
        bool active;
    } tabs[] = {{paint::Rect(0, 0, 60, m_nHeight), kTextFirstSet, m_bFirstSetActive},
                {paint::Rect(61, 0, kTabsLeft - 1, m_nHeight), kTextSecondSet, !m_bFirstSetActive}};
    for (const auto& tab : tabs) {
        // DrawTab fills the background of an active tab only. The inactive one needs its fill here
        // because OnDraw clears the strip on layer 0 alone.
        if (!tab.active)
            dc->FillSolidRect(tab.rect, StripColour(kColourBack));
        DrawTab(dc, tab.rect, LoadTextRes(tab.text), tab.active);
    }
    dc->SelectFont(old);
    return paint::Rect(0, 0, kTabsLeft, m_nHeight);
}

void CZhiBiaoSwitchWnd::DrawSettingsButton(paint::Dc* dc, const paint::Rect& rect)
{
    if (rect.IsEmpty())
        return;
    const QFont old = dc->SelectFont(m_font);
    dc->FillSolidRect(rect, StripColour(kColourBack));
    dc->SetTextColor(StripColour(kColourText));
    dc->DrawText(LoadTextRes(kTextSettings), rect, kStripTextFormat);
    dc->SelectFont(old);
}

void CZhiBiaoSwitchWnd::OnDraw(int layer, paint::Dc* dc)
{
    if (!dc)
        return;
    if (layer != 0) {
        // The set tabs stand on every layer; with no formula the settings
        // button is placed here.
        DrawSetTabs(dc);
        if (m_items.empty())
            DrawSettingsButton(dc, m_settingsRect);
        return;
    }
    dc->SetBkMode(paint::TRANSPARENT);
    dc->FillSolidRect(paint::Rect(0, 0, m_nWidth, m_nHeight), StripColour(kColourBack));
    DrawSetTabs(dc);
    if (m_items.empty())
        return;
    const QFont old = dc->SelectFont(FontFromLogFont(GetConfig()->m_fonts[0]));
    // On overflow there are fewer rectangles than items; the remaining items are reached through
    // the ">>" menu.
    for (size_t i = 0; i < m_tabRects.size() && i < m_items.size(); ++i)
        DrawTab(dc, m_tabRects[i], m_items[i].name, m_items[i].selected);
    if (!m_moreRect.IsEmpty()) {
        dc->SetTextColor(StripColour(kColourText));
        dc->DrawText(QStringLiteral(">>"), m_moreRect, kStripTextFormat);
    }
    dc->SelectFont(old);
    DrawSettingsButton(dc, m_settingsRect);
}

// ---- clicks

void CZhiBiaoSwitchWnd::SetKLineStripState()
{
    if (m_pKLine)
        m_pKLine->SetStripState(m_bFirstSetActive ? 0 : 1);
}

void CZhiBiaoSwitchWnd::OpenSettings()
{
    if (!GetChartDialogs().EditStripSettings(m_pHost, m_bFirstSetActive ? 0 : 1))
        return;
    UpdateIndicatorList();
    // The other chart views reload their formulas and strips.
    const QObject* own = m_pView ? m_pView->ViewWindow() : nullptr;
    for (IChartViewWnd* view : PageViews().ChartViews())
        if (static_cast<const QObject*>(view) != own)
            platform::PostWindowMessage(view, platform::msg::Notify, platform::notice::FormulasChanged, 0);
}

int CZhiBiaoSwitchWnd::TrackMoreMenu()
{
    CPopupMenu menu;
    for (int i = m_nShown; i < static_cast<int>(m_items.size()); ++i) {
        // Ids are the item index plus one, so that a result of 0 or less can mean no choice. With
        // five items and three shown, the menu holds ids 4 and 5, and choosing 5 returns index 4.
        // CheckAt takes the position in the menu instead.
        menu.AppendItem(i + 1, CPopupMenu::Name{m_items[static_cast<size_t>(i)].name});
        if (m_items[static_cast<size_t>(i)].selected)
            menu.CheckAt(menu.ItemCount() - 1, true);
    }
    const int chosen = menu.Track(QCursor::pos(), m_pHost, true);
    return chosen > 0 && chosen <= static_cast<int>(m_items.size()) ? chosen - 1 : -1;
}

// A selected sub-pane formula is left as it is, a selected price formula is passed on to be
// removed or toggled, and an unselected formula is set on the current chart.
void CZhiBiaoSwitchWnd::ClickItem(const StripItem& item)
{
    const int mode = Mode();
    // The fallback slot is never stored, since without a view the mode is -1 and none of the
    // branches below runs.
    const int slot = m_pView ? m_pView->ChartSlot() : 1;
    CUserUsageHabit* habits = GetUserUsageHabit();
    if (item.selected) {
        if (!item.mainChart)
            return;
        if (mode == 0 && m_pKLine) {
            SetKLineStripState();
            m_pKLine->RemoveMainIndicator(item.name);
        } else if (mode == 1 && m_pFenShi) {
            m_pFenShi->ToggleMainIndicator(item.name);
        }
        return;
    }
    if (mode == 0 && m_pKLine) {
        SetKLineStripState();
        m_pKLine->SetIndicator(item.name);
        // Read after SetIndicator, so a pane added by that call is counted. The count spreads one
        // way: a K-line change stores it for all three charts, a time-sharing change for itself
        // and tick, a tick change for tick alone.
        const int n = m_pKLine->GetPaneCount();
        habits->SetKLineViewCount(slot, n);
        habits->SetFenShiViewCount(slot, n);
        habits->SetTickViewCount(slot, n);
    } else if (mode == 1 && m_pFenShi) {
        m_pFenShi->SetIndicator(item.name);
        const int n = m_pFenShi->GetPaneCount();
        habits->SetFenShiViewCount(slot, n);
        habits->SetTickViewCount(slot, n);
    } else if (mode == 2 && m_pTick) {
        m_pTick->SetIndicator(item.name);
        habits->SetTickViewCount(slot, m_pTick->GetPaneCount());
    }
}

void CZhiBiaoSwitchWnd::OnLButtonDown(int x, int y)
{
    if (m_settingsRect.Contains(x, y)) {
        OpenSettings();
        return;
    }
    // The tabs and ">>" lie left of the settings button, so nothing beyond it can be hit.
    if (x > m_settingsRect.right)
        return;
    if (x <= kTabsLeft) {
        // An x up to 62 picks the first set, 63 to 138 the second. The flag must change before the
        // calls below, which read it to report the state and filter the list.
        m_bFirstSetActive = x <= kFirstSetRight;
        if (Mode() == 0)
            SetKLineStripState();
        Invalidate();
        UpdateIndicatorList();
        return;
    }
    int slot = -1;
    if (m_moreRect.Contains(x, y)) {
        slot = TrackMoreMenu();
    } else {
        // A tab and the gap after it.
        for (size_t i = 0; i < m_tabRects.size() && slot < 0; ++i)
            if (x >= m_tabRects[i].left && x <= m_tabRects[i].right)
                slot = int(i);
    }
    // Also ends a click that hit no tab and a menu closed without a choice, both of which leave
    // slot at -1.
    if (slot < 0 || slot >= static_cast<int>(m_items.size()))
        return;
    // A copy: the chart's calls may come back to rebuild the list.
    const StripItem item = m_items[static_cast<size_t>(slot)];
    ClickItem(item);
    UpdateIndicatorList();
}
