// CKLineView: the context menus of its modes and the page-layout popup. The
// templates (res/lang/menus-chart.txt) hold each mode's items in order; a
// right click fills in what depends on state.
#include "chart/kline/chart_view.h"

#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/lang/lang_public.h"
#include "platform/command_ids.h"
#include "ui/controls/popup_menu.h"

#include <QCursor>

#include <array>

namespace {

namespace cmd = platform::cmd;

constexpr int kMenuKLine = 105, kMenuFormula = 157, kMenuTick = 183, kMenuTimeSharing = 184;
// Texts of the language library.
constexpr int kTextNewOrder = 63540, kTextTradeLines = 63532, kTextAddToWatchList = 33481;
constexpr int kTextOnePane = 7166, kTextPanes = 7168;

constexpr int kViewKLine = 33233, kViewTimeSharing = 33232, kViewTick = 33231;
constexpr int kReverseAxis = 33371, kAdjustForward = 33246;
constexpr std::array<int, 3> kAxisCommands = {cmd::AxisNumeric, cmd::AxisPercent, cmd::AxisLogarithmic};
// The time-sharing day counts 1 to 6; another count checks 33345.
constexpr std::array<int, 6> kDayRangeCommands = {33346, 33340, 33341, 33342, 33343, 33344};

// The first popup of a template of the language module; null when missing.
std::unique_ptr<CPopupMenu> TemplatePopup(int menuId)
{
    const LangMenu* source = LoadLangMenu(menuId);
    if (!source)
        return nullptr;
    std::unique_ptr<CPopupMenu> all = CPopupMenu::FromLangMenu(*source);
    return all ? all->DetachAt(0) : nullptr;
}

// What every chart menu sets alike: the library's texts (the pane counts
// "一图组合", then "图组合+1" ... "+4") and the pane count's check.
void SetSharedItems(CPopupMenu& menu, int paneCount)
{
    namespace c = chart_view_cmd;
    menu.SetCommandText(c::kNewOrder, LoadTextRes(kTextNewOrder));
    menu.SetCommandText(c::kAddToWatchList, LoadTextRes(kTextAddToWatchList));
    menu.SetCommandText(cmd::PanesOne, LoadTextRes(kTextOnePane));
    const QString panes = LoadTextRes(kTextPanes).trimmed();  // its blank leads in "+1 panes"
    for (int n = 1; n < 5; ++n)
        menu.SetCommandText(cmd::PanesOne + n, panes + QStringLiteral("+%1").arg(n));
    if (paneCount >= 1 && paneCount <= 5)
        menu.CheckCommand(cmd::PanesOne + paneCount - 1, true);
}

}  // namespace

std::unique_ptr<CPopupMenu> CKLineView::BuildContextMenu() const
{
    namespace c = chart_view_cmd;
    if (m_nMode < 0 || m_nMode > 2)
        return nullptr;
    std::unique_ptr<CPopupMenu> menu;
    if (!SelectedIndicator().isEmpty()) {
        menu = TemplatePopup(kMenuFormula);
    } else if ((menu = TemplatePopup(m_nMode == 0 ? kMenuKLine : m_nMode == 1 ? kMenuTimeSharing : kMenuTick))) {
        const int at = m_nMode == 0 ? CTitleWnd::kIndicatorPopupKLine : CTitleWnd::kIndicatorPopupIntraday;
        if (CPopupMenu* indicators = menu->SubMenu(at))
            m_title.FillIndicatorMenu(*indicators, m_nMode);
        if (m_nMode == 0)
            CheckKLineItems(*menu);
        else
            CheckIntradayItems(*menu);
        // The page layouts go before the indicator strip's item.
        const CPopupMenu::Found strip = menu->FindCommand(c::kToggleIndicatorStrip);
        InsertLayoutMenu(*menu, strip.menu == menu.get() ? strip.pos : menu->ItemCount());
    }
    if (!menu)
        return nullptr;
    // The common end: the view's strips and linkage.
    menu->CheckCommand(c::kToggleInfoBar, m_bInfoBar != 0);
    menu->CheckCommand(c::kToggleIndicatorStrip, m_bIndicatorStrip != 0);
    menu->CheckCommand(c::kToggleTitleStrip, m_bTitleStrip != 0);
    menu->CheckCommand(c::kToggleLinkage, m_bLinked != 0);
    return menu;
}

void CKLineView::CheckKLineItems(CPopupMenu& menu) const
{
    namespace c = chart_view_cmd;
    const CKLineWnd& k = m_kline;
    SetSharedItems(menu, k.GetPaneCount());
    menu.SetCommandText(c::kToggleTradeLines, LoadTextRes(kTextTradeLines));
    menu.CheckCommand(kReverseAxis, k.m_bReverseAxis != 0);
    menu.CheckCommand(c::kReverseSubPanes, k.m_bReverseSubPanes != 0);
    if (k.m_nCoordinateType >= 0 && k.m_nCoordinateType < int(kAxisCommands.size()))
        menu.CheckCommand(kAxisCommands[size_t(k.m_nCoordinateType)], true);
    menu.CheckCommand(c::CommandOfChartStyle(k.m_nChartStyle), true);
    menu.CheckCommand(kViewKLine, true);
    menu.CheckCommand(c::CommandOfPeriod(k.m_nPeriod), true);
    menu.CheckCommand(c::kIndicatorOverlay, k.m_bIndicatorOverlay != 0);
    menu.CheckCommand(k.m_overlays.empty() ? c::kRemoveOverlay : c::kOverlayProduct, true);
    const CConfig* config = GetConfig();
    const int adjust = config->m_nAdjustMode;
    if (adjust >= 0 && adjust <= 2)
        menu.CheckCommand(std::array{c::kNoAdjust, kAdjustForward, c::kBackwardAdjust}[size_t(adjust)], true);
    menu.CheckCommand(c::kToggleHollowFall, config->DisplayOption(295) != 0);
    menu.CheckCommand(c::kToggleCandleFill, config->DisplayOption(296) != 0);
    menu.CheckCommand(c::kToggleAntiAlias, config->DisplayOption(292) != 0);
    menu.CheckCommand(c::kToggleTradeLines, m_orderLines.ShowPositionLines());
}

void CKLineView::CheckIntradayItems(CPopupMenu& menu) const
{
    namespace c = chart_view_cmd;
    const IIntradayChartPane* chart = IntradayChart();
    SetSharedItems(menu, chart->GetPaneCount());
    menu.CheckCommand(c::kCrossCursor, chart->m_bCrossCursor);
    menu.CheckCommand(m_nMode == 1 ? kViewTimeSharing : kViewTick, true);
    if (m_nMode != 1)
        return;
    if (const int days = chart->LatestDayCount(); days > 0)
        menu.CheckCommand(days <= int(kDayRangeCommands.size()) ? kDayRangeCommands[size_t(days - 1)] : c::kSelectDay, true);
}

void CKLineView::ShowContextMenu(QPoint)
{
    const QPoint at = QCursor::pos();
    const std::unique_ptr<CPopupMenu> menu = BuildContextMenu();
    if (!menu)
        return;
    const int chosen = menu->Track(at, this, true);
    if (chosen <= 0)
        return;
    // The indicator commands read the names of the menu shown.
    std::map<int, QString> names;
    CollectIndicatorNames(*menu, names);
    SetShownIndicatorMenu(std::move(names));
    // The page's commands in the menu (the quote table) are the pane's, as from the main menu.
    if (!OnViewCommand(chosen))
        IBusinessWnd::OnCommand(chosen);
}

void CKLineView::AppendLayoutMenu(CPopupMenu& menu) { InsertLayoutMenu(menu, menu.ItemCount()); }

void CKLineView::InsertLayoutMenu(CPopupMenu& menu, int pos)
{
    namespace c = chart_view_cmd;
    constexpr int kTextLayouts = 63511;
    constexpr std::array<int, 3> kTexts = {33454, 33457, 33460};  // one, two, four charts
    auto layouts = std::make_unique<CPopupMenu>();
    const int checked = GetUserUsageHabit()->m_nChartMode;
    for (int i = 0; i < int(kTexts.size()); ++i) {
        layouts->AppendItem(c::kLayoutOneChart + i, LoadTextRes(kTexts[size_t(i)]));
        layouts->CheckAt(i, i == checked);
    }
    menu.InsertPopup(pos, LoadTextRes(kTextLayouts), std::move(layouts));
}
