#pragma once
// CMainMenu: the main menu of the UI language that the main view keeps and
// the title bar's menu bar shows. It trims the menu to the installation's
// features, labels the items with the configured hot keys, follows the
// active pane (the chart analysis menu with its indicator and pane-count
// popups goes in while a chart is active) and keeps the recorded positions
// of its top-level popups. The indicator builders also serve the chart
// views' context menus. UI thread only.
#include "ui/controls/popup_menu.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class IBusinessWnd;
class QMenuBar;
class QWidget;
struct _LayoutInfo;

// What the installation and the account switch on or off in the menus.
struct MenuFeatures {
    int onlyChSimple = 0;    // [FUNCCTL] onlychsimple
    int audioMenuShow = 1;   // [FUNCCTL] audiomenu-show
    int living = 0;          // [FUNCCTL] mn_living
    int financeVideo = 1;    // [FUNCCTL] mn_financevideo
    int removeFirst = 0;     // [FUNCCTL] mn_rm0item
    bool demo = false;       // a demo account is logged in
    int depositButton = 0;   // tool-bar button n (1..30) holding 51056; 0 none
    QString depositCaption;  // that button's caption in the current language

    static MenuFeatures FromConfig();
};

class CMainMenu {
public:
    static constexpr int kMenuMain = 129, kMenuAnalysis = 178;
    static constexpr int kTextLoadFailed = 5008, kTextNoLabel = 104, kTextAnalysis = 4168,
                         kTextSubIndicators = 4169, kTextMainIndicators = 4170, kTextIndicatorCategories = 4171,
                         kTextIndicatorList = 4172, kTextEmptyCategory = 4660, kTextPrint = 4966,
                         kTextExit = 4153, kTextCloseWindow = 4967, kTextSystemPage = 4629, kTextLatestPage = 4630,
                         kTextPanes3 = 2037, kTextPanes4 = 2038, kTextPanes5 = 2039, kTextAxisReversed = 61182;
    static constexpr int kCmdLanguageFirst = 32860, kCmdTraditional = 32861, kCmdDeposit = 33712,
                         kCmdClientCentre = 33780, kCmdToolbarDeposit = 51056, kCmdLightScheme = 33212,
                         kCmdSchemeFirst = 33211, kCmdInfoPage3 = 33843, kCmdLiveRoom = 33778,
                         kCmdFinanceVideo = 33846, kCmdToolBar = 33221, kCmdStatusBar = 33222,
                         kCmdStyleFirst = 33447, kCmdStyleLast = 33453, kCmdPanesFirst = 33324,
                         kCmdPanes3 = 33326, kCmdPanes4 = 33327, kCmdPanes5 = 33328;
    static constexpr int kIdMainIndicator = 41000, kIdSubIndicator = 42000, kIdSubOverlay = 42500,
                         kIdCategoryIndicator = 43000, kIdListIndicator = 45000;
    // Positions of the analysis popup's items.
    static constexpr int kAnalysisSub = 3, kAnalysisMain = 4, kAnalysisCategories = 5, kAnalysisList = 6,
                         kAnalysisPanes = 9, kAnalysisDrawing = 12;

    struct Positions {
        int system = 0, layouts = 1, chart = -1, charts = 2, transaction = 3, account = 4, tools = 5, help = 6;
    };

    CMainMenu();
    ~CMainMenu();

    // --- loading ---
    // The menu of the current language, trimmed; false (text 5008 shown) when
    // the language has none. The saved layouts follow in the layouts popup.
    bool LoadLangMainMenu();
    // LoadLangMainMenu, then hot keys and the checks of language, colour
    // scheme and style.
    bool ReloadMainMenu();
    CPopupMenu* Menu() const { return m_menu.get(); }
    const Positions& Pos() const { return m_pos; }
    CPopupMenu* SystemMenu() const;
    // The system popup's view popup (submenu 1, or 0 without the language
    // popup); null when the menu has none.
    CPopupMenu* ViewMenu() const;
    CPopupMenu* ChartMenu() const;  // the inserted analysis popup, or null

    // Inserts the popup after the layouts position as the chart submenu;
    // positions after it move up.
    void InsertSubmenu(const QString& title, std::unique_ptr<CPopupMenu> popup);
    // Removes the chart submenu (the popup is given back); positions after it
    // move down.
    std::unique_ptr<CPopupMenu> ShiftMenuPositions();

    // --- hot keys ---
    void UpdateMenuHotKeys(CPopupMenu& menu) const;
    // The item text (before any tab) with "\t<key>" appended on a hit of the
    // configured hot keys or the fixed labels; false when none applies.
    static bool GetHotKeyLabel(QString& text);

    // --- the active pane ---
    void OnActiveWndChanged(IBusinessWnd* wnd);
    // The analysis menu in (show) or out; the indicator popups are filled
    // for an active chart in modes 1 and 2... see the cpp.
    void ShowAnalysisMenu(bool show);
    void InsertChartMenu(bool disable);
    // Trims a pane-count popup for the mode and pane count and checks the
    // current count.
    static void BuildPaneCountMenu(CPopupMenu& popup, int mode, int paneCount);
    // The indicator popups over the registered formula list.
    static void BuildIndicatorMenu(CPopupMenu& menu, int pos, int mainFlag, int subFlag, const QString& title,
                                   const std::optional<QStringList>& names);
    static void BuildIndicatorListMenu(CPopupMenu& menu, int pos, const std::optional<QStringList>& names);
    // The name lists of the time-sharing (mode 1) and tick (mode 2) charts;
    // nullopt offers every formula.
    using NameListSource = std::function<std::optional<QStringList>(int mode)>;
    void SetNameListSource(NameListSource source) { m_nameLists = std::move(source); }
    int m_nLastChartMode = -1;
    bool m_bPaletteShown = false;
    // Called when the palette must follow the menus (shown or hidden).
    std::function<void(bool show)> showPalette;

    // --- the frame ---
    // The frame whose bar shows the menu, and what the frame tells about
    // itself; the bar is refilled by UpdateFrameMenu.
    struct FrameLink {
        QPointer<QWidget> frame;
        QPointer<QMenuBar> bar;
        QPointer<QObject> owner;  // WM_COMMAND goes there
        std::function<bool()> fullScreen;
        std::function<int()> colorScheme;   // 0 dark, 1 light
        std::function<int()> styleCommand;  // 0 none
        CPopupMenu::StateQuery state;
        std::function<void()> relayout;  // after the bar took the menu
    };
    void AttachFrame(FrameLink link) { m_frame = std::move(link); }
    const FrameLink& Frame() const { return m_frame; }
    // The bar takes the menu when the frame is visible and not full screen.
    void UpdateFrameMenu();
    int FrameMenuUpdates() const { return m_nFrameUpdates; }

    // Tests replace the configuration's switches.
    void SetFeaturesForTesting(std::optional<MenuFeatures> features) { m_testFeatures = std::move(features); }
    MenuFeatures Features() const;
    // The saved layouts listed in the layouts popup (40000 + n).
    void SetLayoutNames(QStringList names) { m_layoutNames = std::move(names); }

private:
    void TrimForFeatures(const MenuFeatures& f);
    void TrimForActiveWnd();

    std::unique_ptr<CPopupMenu> m_menu;
    std::unique_ptr<CPopupMenu> m_analysis;  // the analysis menu while inserted (its second popup)
    Positions m_pos;
    FrameLink m_frame;
    NameListSource m_nameLists;
    std::optional<MenuFeatures> m_testFeatures;
    QStringList m_layoutNames;
    bool m_webCacheCleared = false;
    bool m_bFirstRemoved = false;
    int m_nFrameUpdates = 0;
};
