// CKLineView: the context menus of its modes and the page-layout popup.
#include "chart/kline/chart_view.h"

#include "app/config/user_usage_habit.h"
#include "app/lang/lang_public.h"
#include "ui/controls/popup_menu.h"

#include <QCursor>

#include <array>

namespace {

constexpr int kMenuFormula = 157;

// The first popup of a template of the language module; null when missing.
std::unique_ptr<CPopupMenu> TemplatePopup(int menuId)
{
    const LangMenu* source = LoadLangMenu(menuId);
    if (!source)
        return nullptr;
    std::unique_ptr<CPopupMenu> all = CPopupMenu::FromLangMenu(*source);
    return all ? all->DetachAt(0) : nullptr;
}

}  // namespace

std::unique_ptr<CPopupMenu> CKLineView::BuildContextMenu() const
{
    namespace c = chart_view_cmd;
    if (m_nMode < 0 || m_nMode > 2)
        return nullptr;
    std::unique_ptr<CPopupMenu> menu;
    if (!SelectedIndicator().isEmpty())
        menu = TemplatePopup(kMenuFormula);
    // The chart menus of modes 0 to 2 are not built yet: none is shown.
    if (!menu)
        return nullptr;
    // The common end: the view's strips and linkage.
    menu->CheckCommand(c::kToggleInfoBar, m_bInfoBar != 0);
    menu->CheckCommand(c::kToggleIndicatorStrip, m_bIndicatorStrip != 0);
    menu->CheckCommand(c::kToggleTitleStrip, m_bTitleStrip != 0);
    menu->CheckCommand(c::kToggleLinkage, m_bLinked != 0);
    return menu;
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
    OnViewCommand(chosen);
}

void CKLineView::AppendLayoutMenu(CPopupMenu& menu)
{
    namespace c = chart_view_cmd;
    constexpr int kTextLayouts = 63511;
    constexpr std::array<int, 3> kTexts = {33454, 33457, 33460};  // one, two, four charts
    CPopupMenu* layouts = menu.AppendPopup(LoadTextRes(kTextLayouts));
    const int checked = GetUserUsageHabit()->m_nChartMode;
    for (int i = 0; i < int(kTexts.size()); ++i) {
        layouts->AppendItem(c::kLayoutOneChart + i, LoadTextRes(kTexts[size_t(i)]));
        layouts->CheckAt(i, i == checked);
    }
}
