/*
 * Builds the main menu from the language resource and keeps it matched to the configuration, the
 * hot keys and the active window. ReloadMainMenu loads, labels, checks and trims m_menu;
 * OnActiveWndChanged adds the analysis popup while a chart is active and takes it out otherwise.
 * Top-level popups are found by position through m_pos, so InsertSubmenu and ShiftMenuPositions
 * must move those positions together with the menu. m_nLastChartMode spares a rebuild of the
 * indicator popups while the mode is unchanged, and -1 forces one. Changes to m_menu are handed to
 * the menu bar by UpdateFrameMenu.
 */
#include "shell/main_menu.h"

#include "app/config/client_config.h"
#include "app/config/config.h"
#include "app/gui/morante_app.h"
#include "app/lang/lang_public.h"
#include "data/kline_formulas.h"
#include "formula/records/formular_content.h"
#include "formula/store/formula_categories.h"
#include "libs/langtext/text_res.h"
#include "shell/business_views.h"
#include "shell/business_wnd.h"
#include "trade/hub/account_web_pages.h"
#include "trade/hub/trading_module.h"

#include <QHash>
#include <QMenuBar>
#include <QWidget>

#include <map>

namespace {

const QChar kTab = QLatin1Char('\t');

// Labelling starts from the bare caption, so a second pass replaces an old key instead of adding
// another after it.
QString TextBeforeTab(const QString& text)
{
    const int tab = text.indexOf(kTab);
    return tab < 0 ? text : text.left(tab);
}

// The configured hot keys by the name their menu item shows, and the fixed
// labels; built once per labelling pass.
struct MenuHotKeyTable {
    QHash<QString, QString> keys;
    QString print, exit, close;

    MenuHotKeyTable()
    {
        for (const HotKeyItem& item : GetConfig()->m_hotKeys) {
            QString name = QString::fromUtf16(item.name, int(std::char_traits<char16_t>::length(item.name)));
            // Two spellings the old key tables stored for the axis reversal.
            name.replace(QStringLiteral("/T(u"), QStringLiteral("坐标反转"));
            name.replace(QStringLiteral("_U(u"), QStringLiteral("座標反轉"));
            const QString key = QString::fromUtf16(item.key, int(std::char_traits<char16_t>::length(item.key)));
            // The first two units are not part of the caption: a stored "01Quotes" is found under
            // "Quotes". Shorter names are skipped, and of two entries with the same caption the
            // first wins.
            if (name.size() > 2 && !keys.contains(name.mid(2)))
                keys.insert(name.mid(2), key);
        }
        print = LoadLangString(CMainMenu::kTextPrint);
        exit = LoadLangString(CMainMenu::kTextExit);
        close = LoadLangString(CMainMenu::kTextCloseWindow);
    }

    // The text must match a caption whole, so it may not carry a key yet. Configured keys come
    // before the fixed ones, and the empty checks keep a caption that failed to load from matching
    // an empty item. On false the text is unchanged.
    bool Label(QString& text) const
    {
        auto it = keys.constFind(text);
        if (it != keys.constEnd()) {
            text += kTab + *it;
            return true;
        }
        if (!print.isEmpty() && text == print)
            text += QStringLiteral("\tCtrl+P");
        else if (!exit.isEmpty() && text == exit)
            text += QStringLiteral("\tCtrl+Alt+X");
        else if (!close.isEmpty() && text == close)
            text += QStringLiteral("\tCtrl+F4");
        else
            return false;
        return true;
    }
};

// Can run again on the same menu: an item that no longer has a key loses its old one. An item
// whose caption equals noLabel is left exactly as it is.
void LabelMenuItems(CPopupMenu& menu, const MenuHotKeyTable& table, const QString& noLabel)
{
    for (int i = 0; i < menu.ItemCount(); ++i) {
        CPopupMenu::Item& item = *menu.ItemAt(i);
        if (item.kind == CPopupMenu::Item::Separator)
            continue;
        // A popup's title names no command: a key named like it ("切换视图"
        // and the "视图" popup) is not its key.
        if (item.sub) {
            item.text = TextBeforeTab(item.text);
            LabelMenuItems(*item.sub, table, noLabel);
            continue;
        }
        QString text = TextBeforeTab(item.text);
        if (noLabel.isEmpty() || text != noLabel) {
            table.Label(text);
            item.text = text;
        }
    }
}

// The n-th popup of the menu (n from 0, counting popups only).
CPopupMenu* NthPopup(const CPopupMenu* menu, int n)
{
    if (!menu)
        return nullptr;
    // n drops only at a popup: in the order item, popup A, separator, popup B, n = 1 returns B.
    for (int i = 0; i < menu->ItemCount(); ++i)
        if (CPopupMenu* sub = menu->SubMenu(i))
            if (n-- == 0)
                return sub;
    return nullptr;
}

// The registered formulas in name order.
std::map<QString, const CFormularContent*> IndicatorFormulaMap()
{
    // Holds pointers into the registered formulas, so it is made anew for each popup and not kept.
    // It is empty while none are registered, and of two formulas with one name the first stays.
    std::map<QString, const CFormularContent*> map;
    if (IKLineFormulas* formulas = RegisteredKLineFormulas())
        formulas->ForEachFormular([&map](CFormularContent& f) { map.emplace(f.name, &f); });
    return map;
}

// Without a list every formula passes. With one, formulas whose isSystem is 0 still pass and the
// others must be named, so an empty list hides all the others.
bool PassesNameFilter(const CFormularContent& f, const std::optional<QStringList>& names)
{
    return !names || f.fixed.isSystem == 0 || names->contains(f.name);
}

CPopupMenu::Name IndicatorLabel(const CFormularContent& f) { return {f.name + QStringLiteral("    ") + f.description}; }

}  // namespace

MenuFeatures MenuFeatures::FromConfig()
{
    MenuFeatures f;
    const CClientConfig* cc = GetClientConfig();
    const QString section = QStringLiteral("FUNCCTL");
    f.onlyChSimple = cc->ReadInt(section, QStringLiteral("onlychsimple"), 0);
    f.audioMenuShow = cc->ReadInt(section, QStringLiteral("audiomenu-show"), 1);
    f.living = cc->ReadInt(section, QStringLiteral("mn_living"), 0);
    f.financeVideo = cc->ReadInt(section, QStringLiteral("mn_financevideo"), 1);
    f.removeFirst = cc->ReadInt(section, QStringLiteral("mn_rm0item"), 0);
    f.demo = GetConfig()->m_bDemo != 0;
    const int button = cc->FindDepositButton();
    if (button > 0) {
        f.depositButton = button;
        f.depositCaption = CTextRes::GetInstance()->GetLangType() == 0 ? cc->GetToolButtonName(button)
                                                                       : cc->GetToolButtonNameW(button);
    }
    return f;
}

CMainMenu::CMainMenu() : m_menu(std::make_unique<CPopupMenu>()) {}

CMainMenu::~CMainMenu() = default;

MenuFeatures CMainMenu::Features() const { return m_testFeatures ? *m_testFeatures : MenuFeatures::FromConfig(); }

CPopupMenu* CMainMenu::SystemMenu() const { return m_menu->SubMenu(m_pos.system); }

CPopupMenu* CMainMenu::ViewMenu() const { return NthPopup(SystemMenu(), Features().audioMenuShow != 0 ? 1 : 0); }

CPopupMenu* CMainMenu::ChartMenu() const { return m_pos.chart >= 0 ? m_menu->SubMenu(m_pos.chart) : nullptr; }

// The new menu has no analysis popup, so the positions and the chart state start over with it. Hot
// keys and check marks are left to ReloadMainMenu.
bool CMainMenu::LoadLangMainMenu()
{
    m_pos = Positions();
    m_bFirstRemoved = false;
    m_analysis.reset();
    m_nLastChartMode = -1;
    const LangMenu* source = LoadLangMenu(kMenuMain);
    if (!source) {
        ShowMessageBox(LoadLangString(kTextLoadFailed));
        return false;
    }
    m_menu = CPopupMenu::FromLangMenu(*source);
    TrimForFeatures(Features());
    if (CPopupMenu* layouts = m_menu->SubMenu(m_pos.layouts); layouts && !m_layoutNames.isEmpty()) {
        layouts->AppendSeparator();
        // The ids run from 40000 to 40999, so a layout past the thousandth gets no entry.
        for (int i = 0; i < m_layoutNames.size() && i < 1000; ++i)
            layouts->AppendItem(40000 + i, CPopupMenu::Name{m_layoutNames[i]});
    }
    return true;
}

void CMainMenu::TrimForFeatures(const MenuFeatures& f)
{
    if (f.onlyChSimple != 0)
        m_menu->RemoveCommand(kCmdTraditional);
    if (f.demo) {
        m_menu->RemoveCommand(kCmdDeposit);
        m_menu->RemoveCommand(kCmdClientCentre);
    }
    if (f.depositButton > 0)
        if (CPopupMenu* charts = m_menu->SubMenu(m_pos.charts)) {
            charts->SetCommandAt(2, kCmdToolbarDeposit);
            charts->SetTextAt(2, f.depositCaption);
        }
}

// The check marks come before TrimForActiveWnd, because that may remove the system popup's first
// entry and the languages are looked up at position 0. The analysis popup is not put back here;
// the next chart activation does that. The bar is not refilled here either.
bool CMainMenu::ReloadMainMenu()
{
    if (!LoadLangMainMenu())
        return false;
    UpdateMenuHotKeys(*m_menu);
    if (CPopupMenu* system = SystemMenu()) {
        const CLangPublic* lang = PeekLangPublic();
        if (CPopupMenu* languages = system->SubMenu(0); languages && lang)
            languages->CheckCommand(kCmdLanguageFirst + lang->GetLanguage(), true);
        if (m_frame.colorScheme)
            system->CheckCommand(kCmdSchemeFirst + m_frame.colorScheme(), true);
        if (m_frame.styleCommand && m_frame.styleCommand() != 0)
            system->CheckCommand(m_frame.styleCommand(), true);
    }
    TrimForActiveWnd();
    return true;
}

// Puts the popup right after the layouts and moves each later position up by one. With layouts at
// 2, charts at 3 and help at 7, the new popup takes 3, charts become 4 and help 8. Does nothing if
// the popup is already in.
void CMainMenu::InsertSubmenu(const QString& title, std::unique_ptr<CPopupMenu> popup)
{
    if (m_pos.chart >= 0)
        return;
    const int p = m_pos.layouts;
    for (int* pos : {&m_pos.system, &m_pos.layouts, &m_pos.charts, &m_pos.transaction, &m_pos.account,
                     &m_pos.tools, &m_pos.help})
        if (*pos > p)
            ++*pos;
    m_pos.chart = p + 1;
    m_menu->InsertPopup(m_pos.chart, title, std::move(popup));
}

// Undoes InsertSubmenu: positions above the removed popup drop by one, so charts at 4 go back to
// 3. The caller owns the returned popup, and ignoring the result destroys it.
std::unique_ptr<CPopupMenu> CMainMenu::ShiftMenuPositions()
{
    if (m_pos.chart < 0)
        return nullptr;
    const int c = m_pos.chart;
    std::unique_ptr<CPopupMenu> popup = m_menu->DetachAt(c);
    for (int* pos : {&m_pos.system, &m_pos.layouts, &m_pos.charts, &m_pos.transaction, &m_pos.account,
                     &m_pos.tools, &m_pos.help})
        if (*pos > c)
            --*pos;
    m_pos.chart = -1;
    return popup;
}

void CMainMenu::UpdateMenuHotKeys(CPopupMenu& menu) const
{
    const MenuHotKeyTable table;
    LabelMenuItems(menu, table, LoadLangString(kTextNoLabel));
}

bool CMainMenu::GetHotKeyLabel(QString& text)
{
    const MenuHotKeyTable table;
    return table.Label(text);
}

// InsertChartMenu asks ActiveBusinessWnd for the chart instead of taking wnd, so the new window
// must already be the active one when this is called. A null wnd is handled like a window that is
// no chart.
void CMainMenu::OnActiveWndChanged(IBusinessWnd* wnd)
{
    if (auto* chart = dynamic_cast<IChartViewWnd*>(wnd)) {
        ShowAnalysisMenu(true);
        const int mode = chart->Mode();
        InsertChartMenu(mode != 0);
        UpdateFrameMenu();
    } else if (m_pos.chart >= 0) {
        ShiftMenuPositions();
        m_analysis.reset();
        UpdateFrameMenu();
        m_nLastChartMode = -1;
        if (showPalette)
            showPalette(false);
    }
    TrimForActiveWnd();
}

void CMainMenu::TrimForActiveWnd()
{
    const MenuFeatures f = Features();
    if (f.demo)
        if (CPopupMenu* transaction = m_menu->SubMenu(m_pos.transaction)) {
            transaction->RemoveCommand(kCmdDeposit);
            transaction->RemoveCommand(kCmdClientCentre);
        }
    if (CPopupMenu* system = SystemMenu()) {
        system->RemoveCommand(kCmdLightScheme);
        // Once per loaded menu: every activation trims again.
        if (f.removeFirst != 0 && !m_bFirstRemoved && system->ItemCount() >= 5) {
            // Removal goes by position, so without the flag each activation would take one more
            // entry: 8 entries would shrink to 4 before the count check stopped it.
            system->RemoveAt(0);
            m_bFirstRemoved = true;
        }
    }
    if (CPopupMenu* charts = m_menu->SubMenu(m_pos.charts))
        charts->RemoveCommand(kCmdInfoPage3);
    if (f.living == 0)
        m_menu->RemoveCommand(kCmdLiveRoom);
    if (f.financeVideo == 0)
        m_menu->RemoveCommand(kCmdFinanceVideo);
}

void CMainMenu::ShowAnalysisMenu(bool show)
{
    if (show && m_pos.chart < 0) {
        const LangMenu* source = LoadLangMenu(kMenuAnalysis);
        if (!source)
            return;
        m_analysis = CPopupMenu::FromLangMenu(*source);
        // Done before the detach, which moves this entry from position 1 to 0.
        m_analysis->EnableAt(1, false);
        std::unique_ptr<CPopupMenu> popup = m_analysis->DetachAt(0);
        if (!popup)
            return;
        InsertSubmenu(LoadLangString(kTextAnalysis), std::move(popup));
        // The indicator popups are filled for the chart by InsertChartMenu.
        m_nLastChartMode = -1;
        UpdateFrameMenu();
    } else if (!show && m_pos.chart >= 0) {
        ShiftMenuPositions();
        m_analysis.reset();
        UpdateFrameMenu();
        // The next analysis popup is loaded fresh; without this reset InsertChartMenu would leave
        // it unfilled for a chart of the same mode.
        m_nLastChartMode = -1;
        if (showPalette)
            showPalette(false);
    }
}

// Fills the analysis popup for the active chart and returns early if the mode has not changed.
// Mode 0 lists the formulas without a name filter, modes 1 and 2 use m_nameLists if it is set, and
// other modes refresh only the pane entries and leave the indicator popups alone.
void CMainMenu::InsertChartMenu(bool disable)
{
    auto* chart = dynamic_cast<IChartViewWnd*>(ActiveBusinessWnd());
    CPopupMenu* popup = ChartMenu();
    if (!chart || !popup || chart->Mode() == m_nLastChartMode)
        return;
    const int mode = chart->Mode();
    if (CPopupMenu* panes = popup->SubMenu(kAnalysisPanes))
        BuildPaneCountMenu(*panes, mode, chart->GetPaneCount());
    // Runs after the pane entries are built, so they get their keys, and before the indicator
    // popups, so the formula entries added below are not labelled in this pass.
    UpdateMenuHotKeys(*m_menu);
    if (showPalette)
        showPalette(m_bPaletteShown);
    std::optional<QStringList> names;
    if (mode == 1 || mode == 2) {
        if (m_nameLists)
            names = m_nameLists(mode);
    } else if (mode != 0) {
        UpdateFrameMenu();
        m_nLastChartMode = mode;
        return;
    }
    // The formulas' texts in the current language.
    formula::RefreshFormularCategories();
    // These calls replace the entries at their positions, so the main entry is enabled or disabled
    // only after them.
    BuildIndicatorMenu(*popup, kAnalysisSub, 0, 1, LoadLangString(kTextSubIndicators), names);
    BuildIndicatorMenu(*popup, kAnalysisMain, 1, 0, LoadLangString(kTextMainIndicators), names);
    BuildIndicatorMenu(*popup, kAnalysisCategories, 0, 0, LoadLangString(kTextIndicatorCategories), names);
    BuildIndicatorListMenu(*popup, kAnalysisList, names);
    // Main-chart indicators have no place in the time-sharing and tick charts.
    popup->EnableAt(kAnalysisMain, !disable);
    UpdateFrameMenu();
    m_nLastChartMode = mode;
}

// Keeps the two loaded entries and drops what an earlier call added, so repeated calls do not grow
// the popup. Mode 0 offers up to five panes whatever paneCount is; paneCount then picks the mark,
// so 3 panes check position 2.
void CMainMenu::BuildPaneCountMenu(CPopupMenu& popup, int mode, int paneCount)
{
    const int n = mode == 0 ? 5 : paneCount;
    while (popup.ItemCount() > 2)
        popup.RemoveAt(2);
    if (n == 2)
        return;
    if (n == 3) {
        popup.AppendItem(kCmdPanes3, LoadLangString(kTextPanes3));
        return;
    }
    if (n == 5) {
        popup.AppendItem(kCmdPanes3, LoadLangString(kTextPanes3));
        popup.AppendItem(kCmdPanes4, LoadLangString(kTextPanes4));
        popup.AppendItem(kCmdPanes5, LoadLangString(kTextPanes5));
    }
    for (int i = 0; i < popup.ItemCount(); ++i)
        popup.CheckAt(i, i == paneCount - 1);
}

// The flags choose the content: both 0 gives one popup per category, mainFlag 1 the main-chart
// formulas, anything else the strip formulas in two groups. The entry at pos is replaced even if
// nothing is found to fill it.
void CMainMenu::BuildIndicatorMenu(CPopupMenu& menu, int pos, int mainFlag, int subFlag, const QString& title,
                                   const std::optional<QStringList>& names)
{
    const std::map<QString, const CFormularContent*> formulas = IndicatorFormulaMap();
    CPopupMenu* sub = menu.ReplaceWithPopup(pos, title);
    if (!sub)
        return;
    int n = 0;
    if (mainFlag == 0 && subFlag == 0) {
        formula::RefreshFormularCategories();
        const QStringList categories = formula::FormularCategories(0);
        // Without a category last would stay null, and the loop below relies on it as the fallback
        // popup.
        if (categories.isEmpty())
            return;
        const QString emptyCategory = LoadLangString(kTextEmptyCategory);
        QHash<QString, CPopupMenu*> byName;
        CPopupMenu* last = nullptr;
        for (const QString& category : categories) {
            last = sub->AppendPopup(CPopupMenu::Name{category});
            byName.insert(category, last);
            if (category == QStringLiteral("压力支撑指标") || category == QStringLiteral("壓力支撐指標"))
                sub->EnableAt(sub->ItemCount() - 1, false);
        }
        for (const auto& [name, f] : formulas) {
            if (f->fixed.drawOnMainChart != 0 || !PassesNameFilter(*f, names))
                continue;
            const QString category = f->category.isEmpty() ? emptyCategory : f->category;
            CPopupMenu* target = byName.value(category, last);
            // A formula of an unknown category lands in the last popup. The ids count across
            // categories in name order: with A and C in one category and B in another, the first
            // holds numbers 0 and 2, the second 1.
            target->AppendItem(kIdCategoryIndicator + n++, IndicatorLabel(*f));
        }
        return;
    }
    if (mainFlag == 1) {
        // Exactly 1 is asked for here, while the categories leave out any non-zero value: a
        // formula with 2 appears in neither.
        for (const auto& [name, f] : formulas)
            if (f->fixed.drawOnMainChart == 1 && PassesNameFilter(*f, names))
                sub->AppendItem(kIdMainIndicator + n++, IndicatorLabel(*f));
        return;
    }
    for (const auto& [name, f] : formulas)
        if (f->fixed.showInKLineStrip != 0 && f->fixed.drawOnMainChart != 0 && PassesNameFilter(*f, names))
            sub->AppendItem(kIdSubIndicator + n++, IndicatorLabel(*f));
    sub->AppendSeparator();
    // n runs on from the first group: after three entries there, the first one here gets
    // kIdSubOverlay + 3, not + 0.
    for (const auto& [name, f] : formulas)
        if (f->fixed.showInKLineStrip != 0 && f->fixed.drawOnMainChart == 0 && PassesNameFilter(*f, names))
            sub->AppendItem(kIdSubOverlay + n++, IndicatorLabel(*f));
}

void CMainMenu::BuildIndicatorListMenu(CPopupMenu& menu, int pos, const std::optional<QStringList>& names)
{
    const std::map<QString, const CFormularContent*> formulas = IndicatorFormulaMap();
    CPopupMenu* sub = menu.ReplaceWithPopup(pos, LoadLangString(kTextIndicatorList));
    if (!sub)
        return;
    int n = 0;
    for (const auto& [name, f] : formulas)
        if (f->fixed.drawOnMainChart == 0 && PassesNameFilter(*f, names))
            sub->AppendItem(kIdListIndicator + n++, IndicatorLabel(*f));
    // An empty list stays visible but greyed.
    menu.EnableAt(pos, n > 0);
}

// Does nothing while the frame is missing, hidden or full screen, and remembers no pending
// refresh, so it must be called again once the frame shows. The web message cache is cleared once,
// at the first refresh that finds the account pages.
void CMainMenu::UpdateFrameMenu()
{
    QWidget* frame = m_frame.frame;
    if (!frame || !frame->isVisible() || (m_frame.fullScreen && m_frame.fullScreen()))
        return;
    if (!m_webCacheCleared)
        if (AccountWebPages* pages = AccountPages()) {
            m_webCacheCleared = true;
            pages->ClearWebMessageCache();
        }
    ++m_nFrameUpdates;
    if (QMenuBar* bar = m_frame.bar) {
        // Painting is held back until the bar is filled and laid out, so no half-built menu shows.
        frame->setUpdatesEnabled(false);
        m_menu->FillMenuBar(bar, m_frame.owner, m_frame.state);
        if (m_frame.relayout)
            m_frame.relayout();
        frame->setUpdatesEnabled(true);
    }
}
