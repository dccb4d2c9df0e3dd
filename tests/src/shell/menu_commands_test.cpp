// The frame's and the main view's menu commands on a frame offscreen, against
// recording dialogs, trade-module calls and message box: the command table,
// the refusals, favourites, colour schemes, bars and styles, the analysis
// menu following the active pane, the screen image and printing.
#include "app/color/color_manager.h"
#include "app/config/client_config.h"
#include "app/config/config.h"
#include "app/config/user_accounts.h"
#include "app/config/user_usage_habit.h"
#include "app/gui/app_services.h"
#include "app/gui/morante_app.h"
#include "app/lang/lang_public.h"
#include "data/market_stores.h"
#include "formula/records/formular_content.h"
#include "formula/store/bar_store_formulas.h"
#include "platform/app_paths.h"
#include "platform/notice_codes.h"
#include "platform/profile_ini.h"
#include "shell/business_views.h"
#include "shell/frame_commands.h"
#include "shell/main_frame.h"
#include "shell/main_view.h"
#include "shell/main_view_commands.h"
#include "shell/placeholder_views.h"
#include "shell/shell_command_calls.h"
#include "shell/shell_dialogs.h"
#include "shell/skin_manager.h"
#include "shell/title_bar.h"
#include "tests/support/notice_recorder.h"
#include "tests/support/wait_for.h"

#include <sys/stat.h>

#include <QDir>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// The base class keeps the record of opened dialogs that the tests read; this one only adds a
// scripted answer to the block name dialog.
class AnsweringDialogs : public PlaceholderShellDialogs {
public:
    // The base runs first so the dialog is still recorded. Its result is dropped and the name is
    // then overwritten, so the caller sees an accepted dialog with blockName in it, even when that
    // is blank.
    int RunBlockName(QWidget* owner, QString* name) override
    {
        PlaceholderShellDialogs::RunBlockName(owner, name);
        *name = blockName;
        return 1;
    }
    // Set it before sending the command. It answers every later name dialog until it is changed.
    QString blockName;
};

// Actions append one text line each to the log, so a test can compare the whole list and catch
// extra calls and wrong order as well as missing ones. The two queries leave no line and answer
// from hub.
class RecordingCalls : public IShellCommandCalls {
public:
    bool HubExists() override { return hub; }
    void OpenAccountMenuLink(const QString& caption) override { log << QStringLiteral("page ") + caption; }
    void ShowInfoPage(int page) override { log << QStringLiteral("info %1").arg(page); }
    void DockTradePanel() override { log << QStringLiteral("dock"); }
    void ShowAccountDialog() override { log << QStringLiteral("account"); }
    void ShowSwapReport() override { log << QStringLiteral("swap report"); }
    void RegisterRealAccount() override { log << QStringLiteral("register"); }
    void OpenOrderDialog(int32_t codeId) override { log << QStringLiteral("order %1").arg(codeId); }
    void RefreshTradeDialogsSkin() override { log << QStringLiteral("trade skin"); }
    bool MessageCenterEnabled() override { return hub; }
    // True tells the caller that the link was opened, while no browser starts.
    bool OpenLink(const QString& link) override
    {
        log << QStringLiteral("link ") + link;
        return true;
    }
    // The four values go in with a single arg call, so a percent sign inside one value is not
    // taken for a place marker. An empty label leaves a trailing slash, as in "event
    // Advisory/Begin/Live800/".
    void ReportEvent(const QString& category, const QString& action, const QString& value,
                     const QString& label) override
    {
        log << QStringLiteral("event %1/%2/%3/%4").arg(category, action, value, label);
    }
    bool OpenFolder(const QString& folder) override
    {
        log << QStringLiteral("folder ") + folder;
        return true;
    }
    // Answers both HubExists and MessageCenterEnabled. It starts false, which the command table
    // relies on for 51060.
    bool hub = false;
    QStringList log;
};

// Stands in for the modal box and returns at once, so a command that explains itself cannot block
// the test run.
class TextBox : public IMessageBoxService {
public:
    int DoModal(const QString& text, const QString& caption, uint32_t, QWidget*, const QString&,
                const QString&) override
    {
        texts << text;
        captions << caption;
        return 1;
    }
    QStringList texts, captions;
};

// Each test gets its own frame, but the language, configuration, colour manager and data stores
// are shared by the whole process. A test that changes one of those beyond what SetUp and TearDown
// reset has to put it back itself.
class MenuCommandsTest : public testing::Test {
protected:
    // The folders, language, skin and test doubles are all in place before the frame is created,
    // so whatever OnCreate reads or calls already meets the test's versions.
    void SetUp() override
    {
        // A failed assertion here leaves SetUp early, but TearDown still runs, so TearDown has to
        // cope with a null m_frame.
        ASSERT_TRUE(m_data.isValid());
        platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
        platform::SetDataDirForTesting(m_data.path() + QLatin1Char('/'));
        // 2 is English, 1 the other language that the switch test uses.
        GetLangPublic()->SetLanguage(2);
        GetColorManager()->m_nSkin = 0;
        GetConfig()->m_nSkin = 0;
        GetConfig()->m_bDemo = 0;
        RegisterPlaceholderViews();
        SetShellDialogs(&m_dialogs);
        SetShellCommandCalls(&m_calls);
        GetAppServices().messageBox = &m_box;
        m_frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(m_frame->OnCreate());
        // Must be set before show(): the frame is then laid out and counts as visible without
        // appearing on a display.
        m_frame->setAttribute(Qt::WA_DontShowOnScreen);
        m_frame->resize(1280, 800);
        m_frame->show();
        PumpEvents();
    }

    // The active window is cleared while its pane still exists, then the frame goes, and only then
    // are the services unhooked, so the frame's destruction can still call them. The doubles are
    // members and die after this.
    void TearDown() override
    {
        IBusinessWnd::Activate(nullptr);
        m_frame.reset();
        SetShellDialogs(nullptr);
        SetShellCommandCalls(nullptr);
        GetAppServices().messageBox = nullptr;
        GetConfig()->m_bDemo = 0;
        GetLangPublic()->SetLanguage(2);
    }

    // Drops Route's result. A test that must know whether the command was handled calls Route
    // itself, as the command table does.
    void Run(int id)
    {
        m_frame->Commands().Route(id);
        PumpEvents();
    }

    CMainView& View() { return *m_frame->MainView(); }

    // The members are declared in order of lifetime: the frame is last, so it is destroyed before
    // the doubles and the data folder it uses.
    QTemporaryDir m_data;
    AnsweringDialogs m_dialogs;
    RecordingCalls m_calls;
    TextBox m_box;
    std::unique_ptr<CMainFrame> m_frame;
};

// One row per menu command, each run on the same frame. A row names the dialog or the calls that
// its command must produce, and anything beyond them fails too.
TEST_F(MenuCommandsTest, EachCommandReachesItsHandler)
{
    const CClientConfig* cc = GetClientConfig();
    struct Case {
        int id;
        QString dialog;  // what the dialogs recorded, or empty
        // Compared with the dialogs' own ownership record, and only for rows that name a dialog.
        bool owned;
        QStringList calls;  // what the trade-module calls recorded
    };
    // Shared by the two commands that open web address 12. The last slash stands before an empty
    // label.
    const QString live = QString::fromLatin1("event Advisory/Begin/Live800/");
    // Web addresses and the help path are read from the same client configuration the commands
    // use, so the table checks which entry a command picks, not the address text. The page
    // captions stay Chinese although the language is English: they are passed on untranslated.
    const std::vector<Case> cases = {
        {32932, "disclaimer", true, {}},
        {32933, "settings", true, {}},
        {33773, "settings", false, {}},
        {51062, "settings", false, {}},
        {32936, "hotkeys", true, {}},
        {32967, "products -1", true, {}},
        {33265, "formulas " + LoadLangString(4151), true, {}},
        {33266, "formulas " + LoadLangString(4154), true, {}},
        {33333, "formulas ", true, {}},
        {33738, "speedtest", true, {}},
        {33334, "blockeditor", true, {}},
        {33364, "periodorder", true, {}},
        {33723, "report 0", false, {}},
        {33429, {}, false, {"info 4"}},
        {33842, {}, false, {"info -1"}},
        {33846, {}, false, {"info 6"}},
        {33712, {}, false, {QStringLiteral("page 存款")}},
        {51056, {}, false, {QStringLiteral("page 存款")}},
        {33780, {}, false, {QStringLiteral("page 客户中心")}},
        {51066, {}, false, {QStringLiteral("page 推荐好友")}},
        {33713, {}, false, {QStringLiteral("page 取款")}},
        {33719, {}, false, {QStringLiteral("page 在线客服")}},
        {51053, {}, false, {QStringLiteral("page 首页")}},
        {51054, {}, false, {"dock"}},
        {33721, {}, false, {"account"}},
        {FrameCommands::kCmdSwapReport, {}, false, {"swap report"}},
        {51064, {}, false, {"register"}},
        {33424, {}, false, {"link " + cc->GetWebUrl(8)}},
        {33752, {}, false, {"link " + cc->GetWebUrl(10)}},
        {33428, {}, false, {"link " + cc->GetWebUrl(12), live}},
        {33753, {}, false, {"link " + cc->GetWebUrl(12), live}},
        {33765, {}, false, {"link " + cc->GetWebUrl(13), QString::fromLatin1("event Advisory/Begin/QQ/")}},
        {32965, {}, false, {"link " + platform::InstallPath(cc->ReadString("CONFIGVALUE", "help-pdf", "QMR7-help.pdf"))}},
        {51060, {}, false, {}},  // no hub: no message centre
    };
    // The three records are emptied for every row, so each comparison covers that row's command
    // alone.
    for (const Case& c : cases) {
        m_dialogs.opened.clear();
        m_dialogs.owned.clear();
        m_calls.log.clear();
        // An id that nobody handles ends the test here with its number, instead of failing later
        // on empty records.
        ASSERT_TRUE(m_frame->Commands().Route(c.id)) << c.id;
        PumpEvents();
        if (c.dialog.isEmpty()) {
            EXPECT_TRUE(m_dialogs.opened.isEmpty()) << c.id;
        } else {
            EXPECT_EQ(m_dialogs.opened, QStringList{c.dialog}) << c.id;
            // Asserted before owned[0] is read, so a missing entry cannot index past the end.
            ASSERT_EQ(m_dialogs.owned.size(), 1u);
            EXPECT_EQ(m_dialogs.owned[0], c.owned) << c.id;
        }
        // Checked for dialog rows as well: their call list is empty, so opening a dialog must not
        // also reach the trade module.
        EXPECT_EQ(m_calls.log, c.calls) << c.id;
    }
    // The same command that did nothing in the table opens the message centre once the hub is
    // there.
    m_calls.hub = true;
    Run(51060);
    EXPECT_EQ(m_dialogs.opened.last(), QStringLiteral("messagecenter"));
}

TEST_F(MenuCommandsTest, TradeReportOnlyForARealAccountAndNotTheGuest)
{
    // The fixture creates no application object, and the guest flag lives in one, so the test
    // makes its own.
    CMoranteApp app;
    struct Case {
        int demo, guest;
        bool shown;
    };
    // Either flag alone hides the report: 0/0 shows it, 1/0 and 0/1 do not. Registration depends
    // on the guest flag only, so the demo row 1/0 still expects "register".
    for (const Case c : {Case{0, 0, true}, Case{1, 0, false}, Case{0, 1, false}}) {
        GetConfig()->m_bDemo = uint8_t(c.demo);
        app.m_bGuestLogin = c.guest;
        m_dialogs.opened.clear();
        m_calls.log.clear();
        Run(51055);
        EXPECT_EQ(m_dialogs.opened.contains(QStringLiteral("report 0")), c.shown) << c.demo << c.guest;
        // The guest registers through the web link, the demo account sees its home page there too.
        Run(51064);
        EXPECT_EQ(m_calls.log.contains(QStringLiteral("register")), c.guest == 0) << c.demo << c.guest;
    }
}

TEST_F(MenuCommandsTest, LanguageSwitchOnlyForAnotherLanguage)
{
    NoticeRecorder receiver;
    GetLangPublic()->AddObserver(&receiver);
    // The data folder is a fresh temporary one, so the subfolder is made before the switch has to
    // store the language.
    ASSERT_TRUE(QDir(m_data.path()).mkpath(QStringLiteral("UserData")));
    Run(32862);  // English is shown
    EXPECT_EQ(GetLangPublic()->GetLanguage(), 2);
    // Choosing the language already shown must not notify, or every observer would reload its
    // texts for nothing.
    EXPECT_TRUE(receiver.codes.empty());
    Run(32861);
    EXPECT_EQ(GetLangPublic()->GetLanguage(), 1);
    EXPECT_FALSE(receiver.codes.empty());
    EXPECT_EQ(platform::ReadProfileInt("INFO", "nLang", -1, UserIniPath()), 1) << "the next start reads it";
    // The main menu follows in the new language.
    EXPECT_TRUE(View().Menu().SystemMenu()->SubMenu(0)->IsCommandChecked(32861));
    // The receiver is on the stack and the language object outlives it. It has to leave before
    // TearDown sets the language again and sends notices.
    GetLangPublic()->RemoveObserver(&receiver);
}

TEST_F(MenuCommandsTest, PageCommandsWithoutAnActiveWindowExplain)
{
    // The page is built first and the active window cleared after it, so panes exist but none is
    // active.
    View().InitDefaultPage();
    IBusinessWnd::Activate(nullptr);
    const size_t panes = View().Layout().RegisteredPanes().size();
    Run(33208);
    Run(33210);
    // The exact list shows that each command gave its own explanation, once and in the order they
    // were run.
    EXPECT_EQ(m_box.texts, QStringList({LoadLangString(4736), LoadLangString(4737)}));
    EXPECT_EQ(View().Layout().RegisteredPanes().size(), panes);
    // The close command stays enabled with nothing active; a disabled item could not give its
    // explanation.
    EXPECT_TRUE(m_frame->Commands().State(33210).enabled);

    // The root pane cannot be closed; a pane below it can.
    IBusinessWnd::Activate(View().Layout().m_pRootChart);
    EXPECT_TRUE(m_frame->Commands().State(33210).enabled);
    Run(33210);
    EXPECT_EQ(View().Layout().RegisteredPanes().size(), panes - 1);
}

TEST_F(MenuCommandsTest, TheAnalysisMenuFollowsTheActivePane)
{
    View().InitDefaultPage();
    IChartViewWnd* chart = View().Layout().m_pRootChart;
    ASSERT_NE(chart, nullptr);
    IBusinessWnd::Activate(chart);
    // The position in the menu bar where the analysis menu sits, matched below by the title at
    // index 2.
    EXPECT_EQ(View().Menu().Pos().chart, 2);
    ASSERT_NE(View().Menu().ChartMenu(), nullptr);
    EXPECT_EQ(View().Menu().ChartMenu()->SubMenu(CMainMenu::kAnalysisPanes)->ItemCount(), 5) << "K-line";
    // Called on the spot, so the titles are a copy taken while the chart is active and do not
    // change with the menu bar afterwards.
    const QStringList titles = [this] {
        QStringList t;
        for (QAction* a : m_frame->MenuBar()->actions())
            t << a->text();
        return t;
    }();
    EXPECT_EQ(titles.size(), 8);
    // value() gives an empty string when the list is too short, so a missing menu fails the
    // comparison instead of stopping the program.
    EXPECT_EQ(titles.value(2), LoadLangString(4168));

    // Leaving the chart takes the analysis menu away: its position becomes -1 and the bar drops
    // from 8 menus to 7.
    IBusinessWnd::Activate(View().Layout().m_pQuoteList);
    EXPECT_EQ(View().Menu().Pos().chart, -1);
    EXPECT_EQ(m_frame->MenuBar()->actions().size(), 7);
}

// A chart view that keeps the indicator items it gets.
class IndicatorItemChart : public PlaceholderChartView {
public:
    using PlaceholderChartView::PlaceholderChartView;
    // Keeps the id and the first word of the name found for it, so an item text starting "MACD "
    // under id 41005 becomes "41005 MACD". An id absent from the map leaves the name empty, which
    // fails the tests' comparison.
    void OnIndicatorMenu(int command, const std::map<int, QString>& names) override
    {
        const auto it = names.find(command);
        chosen << QStringLiteral("%1 %2").arg(command).arg(it == names.end() ? QString() : it->second.section(' ', 0, 0));
    }
    bool IndicatorOverlay() const override { return overlay; }
    // Static because the factory creates the charts and the test holds no pointer to them at that
    // point. It outlives each chart, so a test clears it before use.
    static inline QStringList chosen;
    bool overlay = false;
};

TEST_F(MenuCommandsTest, IndicatorItemsReachTheActiveChartWithTheMenuShown)
{
    // The formula store is shared by the process, so it is emptied before filling and again at the
    // end.
    formula::BarStoreFormulas& formulas = formula::RegisterBarStoreFormulas();
    formulas.ClearFormulars();
    for (const char* name : {"MA", "MACD"}) {
        auto f = CFormularContent::CreateObject();
        f->name = QString::fromLatin1(name);
        f->fixed.drawOnMainChart = f->name == QLatin1String("MA") ? 1 : 0;
        f->fixed.showInKLineStrip = 1;
        f->fixed.isSystem = 1;
        formulas.AddFormular(f);
    }
    // Registered before InitDefaultPage, since that call creates the page's charts through the
    // factory.
    RegisterBusinessWindowFactory(BusinessWindowType::ChartView,
                                  {[](CSeparateBar* node) { return new IndicatorItemChart(node); }, {}, {}});
    IndicatorItemChart::chosen.clear();
    View().InitDefaultPage();
    IBusinessWnd::Activate(View().Layout().m_pRootChart);
    CPopupMenu* menu = View().Menu().ChartMenu();
    ASSERT_NE(menu, nullptr);
    // 0 means not found. The space after MACD in the search keeps a longer name with the same
    // beginning from matching.
    int macd = 0;
    menu->ForEachItem([&](CPopupMenu::Item& item) {
        if (item.id >= 41000 && item.id <= 50000 && item.text.startsWith(QStringLiteral("MACD ")))
            macd = item.id;
    });
    ASSERT_NE(macd, 0);
    Run(macd);
    EXPECT_EQ(IndicatorItemChart::chosen, QStringList{QStringLiteral("%1 MACD").arg(macd)});
    // Puts the plain placeholder factories back in place of the recording chart.
    RegisterPlaceholderViews();
    formulas.ClearFormulars();
}

// Each chart kind's analysis menu offers the system formulas of its list
// and the user's own (a K-line chart every formula); the overlay item is
// checked as the active chart lays its formula over the prices.
TEST_F(MenuCommandsTest, AChartsMenuOffersTheFormulasOfItsListAndChecksTheOverlay)
{
    formula::BarStoreFormulas& formulas = formula::RegisterBarStoreFormulas();
    formulas.ClearFormulars();
    // MINE is the only formula that is not a system one, so it shows whether a user's own formula
    // is offered whatever the chart's list says. BOLL and MA are the ones drawn over the prices.
    const struct {
        const char* name;
        int main, system;
    } catalogue[] = {{"BOLL", 1, 1}, {"CCI", 0, 1}, {"DMI", 0, 1}, {"KDJ", 0, 1},
                     {"MA", 1, 1},   {"MACD", 0, 1}, {"MINE", 0, 0}, {"VOL", 0, 1}};
    for (const auto& c : catalogue) {
        auto f = CFormularContent::CreateObject();
        f->name = QString::fromLatin1(c.name);
        f->fixed.drawOnMainChart = uint8_t(c.main);
        f->fixed.showInKLineStrip = uint8_t(c.main ? 0 : 1);
        f->fixed.isSystem = uint8_t(c.system);
        formulas.AddFormular(f);
    }
    // Both lists are globals, so they are saved here and put back at the end.
    const std::pair<QStringList, QStringList> saved{g_lstFenShiIndicators, g_lstTickIndicators};
    g_lstFenShiIndicators = DefaultChartIndicators();  // as the start-up sets them
    // With VOL alone in the list, mode 2 must offer just VOL and the user's MINE.
    g_lstTickIndicators = {QStringLiteral("VOL")};
    RegisterBusinessWindowFactory(BusinessWindowType::ChartView,
                                  {[](CSeparateBar* node) { return new IndicatorItemChart(node); }, {}, {}});
    View().InitDefaultPage();
    // The cast also proves that the page used the factory registered above; a plain placeholder
    // chart would give null.
    auto* chart = dynamic_cast<IndicatorItemChart*>(View().Layout().m_pRootChart.data());
    ASSERT_NE(chart, nullptr);

    // The names each indicator popup offers, and the count of the list's items.
    struct Shown {
        QStringList sub, main, list;
    };
    // Sets the mode first and then activates the chart, so the menu is read for that mode. Without
    // an analysis menu the three lists come back empty.
    auto shown = [&](int mode) {
        chart->m_nMode = mode;
        IBusinessWnd::Activate(chart);
        Shown out;
        CPopupMenu* menu = View().Menu().ChartMenu();
        if (!menu)
            return out;
        const std::pair<int, QStringList*> popups[] = {
            {CMainMenu::kAnalysisSub, &out.sub}, {CMainMenu::kAnalysisMain, &out.main}, {CMainMenu::kAnalysisList, &out.list}};
        // The names pointer is copied by an explicit capture because it comes from a structured
        // binding, which a lambda could not capture directly before C++20. A popup that is absent
        // leaves its list empty.
        for (const auto& [pos, names] : popups)
            if (CPopupMenu* popup = menu->SubMenu(pos))
                popup->ForEachItem([names = names](CPopupMenu::Item& item) {
                    // Separators and submenus are passed over, so only items that can be chosen
                    // count.
                    if (item.kind == CPopupMenu::Item::Command)
                        *names << item.text.section(QLatin1Char(' '), 0, 0);
                });
        return out;
    };
    const QStringList all{"CCI", "DMI", "KDJ", "MACD", "MINE", "VOL"};
    // Mode 0 comes again at the end to show that the full menu returns after the shorter ones. In
    // modes 1 and 2 no formula is offered for the main chart, although BOLL and MA are in the
    // store.
    const struct {
        int mode;
        QStringList sub, main;
    } rows[] = {
        {0, all, {"BOLL", "MA"}},
        {1, {"KDJ", "MACD", "MINE", "VOL"}, {}},  // time-sharing: its list of 13 holds neither CCI nor DMI
        {2, {"MINE", "VOL"}, {}},
        {0, all, {"BOLL", "MA"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mode);
        const Shown menu = shown(row.mode);
        // Joined into one string, so a failure prints both menus in full.
        EXPECT_EQ(menu.sub.join(' '), row.sub.join(' '));
        // The list popup must offer the same names as the popup for the lower panes, in the same
        // order.
        EXPECT_EQ(menu.list.join(' '), row.sub.join(' '));
        EXPECT_EQ(menu.main.join(' '), row.main.join(' '));
    }

    // A time-sharing item reaches the chart with the formula it names.
    shown(1);
    int macd = 0;
    View().Menu().ChartMenu()->ForEachItem([&](CPopupMenu::Item& item) {
        // The lower limit on the id keeps to the list's own items, since the same formula name
        // appears in another popup too.
        if (item.id >= CMainMenu::kIdListIndicator && item.text.startsWith(QStringLiteral("MACD ")))
            macd = item.id;
    });
    ASSERT_NE(macd, 0);
    IndicatorItemChart::chosen.clear();
    Run(macd);
    EXPECT_EQ(IndicatorItemChart::chosen, QStringList{QStringLiteral("%1 MACD").arg(macd)});

    // The flag is changed without activating the chart again, so the checked state has to be read
    // from the chart at the time of asking.
    for (const bool overlay : {true, false}) {
        chart->overlay = overlay;
        EXPECT_EQ(m_frame->Commands().State(MainViewCommands::kCmdIndicatorOverlay).checked, overlay);
    }
    // The overlay is left on, so the unchecked item below can only come from the quote list being
    // active.
    chart->overlay = true;
    IBusinessWnd::Activate(View().Layout().m_pQuoteList);
    EXPECT_FALSE(m_frame->Commands().State(MainViewCommands::kCmdIndicatorOverlay).checked) << "no chart active";

    g_lstFenShiIndicators = saved.first;
    g_lstTickIndicators = saved.second;
    RegisterPlaceholderViews();
    formulas.ClearFormulars();
}

TEST_F(MenuCommandsTest, FavouritesBlocks)
{
    // The block store belongs to the process-wide data, so the test starts it empty and empties it
    // again at the end.
    CZiXuan& blocks = GetData()->ZiXuan();
    blocks.RemoveAll();
    for (const char* name : {"b1", "b2"})
        blocks.AddBlock(QString::fromLatin1(name));
    // Goes through the view's window message, with the command in the first parameter and the
    // product code in the second.
    const auto send = [this](int command, int32_t code) {
        return platform::SendWindowMessage(&View(), CMainView::kFavouritesMessage, platform::WPARAM(command),
                                           platform::LPARAM(code));
    };
    // A typed name is trimmed; an empty one is refused.
    m_dialogs.blockName = QStringLiteral("  mine  ");
    EXPECT_EQ(send(32766, 0), 1);
    m_dialogs.blockName = QStringLiteral("   ");
    send(32766, 0);
    // Only one block was added by the two requests: "mine" without its spaces, and nothing for the
    // blank name.
    EXPECT_EQ(blocks.GetBlockNames(), (std::vector<QString>{"b1", "b2", "mine"}));
    // Brings the three blocks to six, so the next name is refused for the number of blocks and not
    // for its text.
    for (const char* name : {"b4", "b5", "b6"})
        blocks.AddBlock(QString::fromLatin1(name));
    m_dialogs.blockName = QStringLiteral("seventh");
    send(32766, 0);
    EXPECT_EQ(blocks.GetBlockNames().size(), 6u);
    EXPECT_EQ(m_box.texts, QStringList{LoadLangString(50031)});

    // Block 1 in store order takes the product; a full block refuses with the limit in the text.
    send(32761, 7001);
    EXPECT_TRUE(blocks.HasCode(QStringLiteral("b2"), 7001));
    // b2 already holds 7001, so with the limit of 50 this adds codes 1 to 49. None of them equals
    // 7001, so each pass adds one and the loop ends.
    for (int32_t code = 1; blocks.GetCount(QStringLiteral("b2")) < CZiXuan::kMaxUserCodes; ++code)
        blocks.AddCode(QStringLiteral("b2"), code);
    // The refusal of the seventh block is still recorded and would spoil the comparison below.
    m_box.texts.clear();
    send(32761, 9999);
    EXPECT_FALSE(blocks.HasCode(QStringLiteral("b2"), 9999));
    EXPECT_EQ(m_box.texts, QStringList{FormatLangText(LoadLangString(50204), {50})});
    blocks.RemoveAll();
}

TEST_F(MenuCommandsTest, ColourSchemes)
{
    CConfig* config = GetConfig();
    // With no user schemes, the colours can only come from the default records filled below.
    config->m_userSchemes.clear();
    config->m_defaultSchemes.assign(3, ColorScheme());
    // Gives the records 0x101010, 0x202020 and 0x303030, so a single colour tells which record was
    // applied.
    for (size_t i = 0; i < 3; ++i)
        config->m_defaultSchemes[i].colors.fill(COLORREF(0x101010 * (i + 1)));
    NoticeRecorder receiver;
    config->AddObserver(&receiver);

    Run(33211);
    const QImage dark = m_frame->TitleBar()->grab().toImage();
    EXPECT_EQ(config->m_colors[0], COLORREF(0x101010));
    EXPECT_EQ(GetColorManager()->m_nSkin, 0);
    Run(33212);
    // The second scheme takes record 2, hence 0x303030; taking record 1 would show 0x202020. Its
    // scheme number is still 1.
    EXPECT_EQ(config->m_colors[0], COLORREF(0x303030)) << "record 2";
    EXPECT_EQ(GetColorManager()->m_nSkin, 1);
    EXPECT_EQ(config->m_nSkin, 1);
    EXPECT_EQ(m_frame->m_nColorScheme, 1);
    EXPECT_EQ(GetUserUsageHabit()->m_nTheme, 1) << "the next login applies it";
    // Two switches, two notices: the observer is told once for each change of scheme.
    EXPECT_EQ(std::count(receiver.codes.begin(), receiver.codes.end(), int(platform::notice::ConfigChanged)), 2);
    // The title bar must have been repainted in the new colours, not just the stored settings
    // changed.
    EXPECT_NE(m_frame->TitleBar()->grab().toImage(), dark);
    EXPECT_TRUE(GetSkinManager()->SheetPath().endsWith(QStringLiteral("light.qss")));

    // The rest of the range names no scheme.
    Run(33215);
    EXPECT_EQ(m_frame->m_nColorScheme, 1);
    // The receiver is on the stack while the configuration lives on, so it leaves before the last
    // switch sends another notice.
    config->RemoveObserver(&receiver);
    // Returns to the first scheme while the records are still there to read, and only then clears
    // them.
    Run(33211);
    config->m_defaultSchemes.clear();
}

TEST_F(MenuCommandsTest, BarsAndStylesCheckTheirItems)
{
    QToolBar* bar = m_frame->ToolBarPlaceholder();
    ASSERT_FALSE(bar->isHidden());
    EXPECT_TRUE(m_frame->Commands().State(33221).checked);
    Run(33221);
    EXPECT_TRUE(bar->isHidden());
    CPopupMenu* view = View().Menu().ViewMenu();
    ASSERT_NE(view, nullptr);
    // The tick in the menu and the command state are checked separately, as both must follow the
    // bar's real visibility.
    EXPECT_FALSE(view->IsCheckedAt(1));
    EXPECT_FALSE(m_frame->Commands().State(33221).checked);
    Run(33221);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_TRUE(View().Menu().ViewMenu()->IsCheckedAt(1));

    // The two styles exclude each other: after running both, only the later one may be ticked.
    Run(33448);
    Run(33449);
    EXPECT_FALSE(View().Menu().Menu()->IsCommandChecked(33448));
    EXPECT_TRUE(View().Menu().Menu()->IsCommandChecked(33449));
    EXPECT_TRUE(GetSkinManager()->SheetPath().endsWith(QStringLiteral("DzVista.qss")));
    // Colour names in the sheet start with @, so one left over would mean a colour that was not
    // replaced.
    EXPECT_FALSE(m_frame->styleSheet().contains(QLatin1Char('@'))) << "every colour put in";
}

TEST_F(MenuCommandsTest, ScreenImageIsSavedUnderTheDataFolder)
{
    // Called directly rather than through its menu id because the returned path is needed for the
    // checks.
    const QString path = View().ViewCommands().OnSaveScreenImage();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(path.startsWith(platform::DataPath(QStringLiteral("screen"))));
    EXPECT_EQ(m_box.captions, QStringList{LoadLangString(61180)});
    ASSERT_EQ(m_box.texts.size(), 1);
    EXPECT_TRUE(m_box.texts[0].contains(QDir::toNativeSeparators(path)));
    // The folder is handed to the recorder, so no file manager opens. It is the whole log, so
    // nothing else was called.
    EXPECT_EQ(m_calls.log, QStringList{"folder " + platform::DataPath(QStringLiteral("screen"))});
}

// Works on a bare image and needs no frame. The colours are written as 0xRRGGBB, so 0x336699
// matches qRgb(0x33, 0x66, 0x99).
TEST(PrintPixelRule, BackgroundsWhiteLightAndLinesBlackTheRestGrey)
{
    struct Case {
        QRgb in;
        int grey;
    };
    const std::array<uint32_t, 4> backgrounds = {0x1A1A1A, 0x000000, 0x000000, 0x000000};
    const std::array<uint32_t, 4> lines = {0x336699, 0xD6D6D6, 0xD6D6D6, 0xD6D6D6};
    // A listed background or line colour wins over the average: 0x336699 would average 102 but
    // turns black. The two middle rows mark the edge of light: with 128 as its lowest channel a
    // pixel turns black, with 127 it becomes the average, 457 / 3 = 152. Pure red gives 255 / 3 =
    // 85.
    const std::vector<Case> cases = {
        {qRgb(0x1A, 0x1A, 0x1A), 255},  // background
        {qRgb(0x33, 0x66, 0x99), 0},    // a line colour
        {qRgb(200, 130, 128), 0},       // light
        {qRgb(200, 130, 127), (200 + 130 + 127) / 3},
        {qRgb(255, 0, 0), 85},
    };
    // One pixel per case in a single row, so the x position is the index of the case. This format
    // is opaque, which qRgb values are too.
    QImage image(int(cases.size()), 1, QImage::Format_RGB32);
    for (size_t i = 0; i < cases.size(); ++i)
        image.setPixel(int(i), 0, cases[i].in);
    ApplyPrintPixelRule(image, backgrounds, lines);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(image.pixel(int(i), 0), qRgb(cases[i].grey, cases[i].grey, cases[i].grey)) << i;
}

TEST(SkinSheet, ColoursComeOnlyFromARegularIniFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // One name is the beginning of the other: replacing @text inside @textHover would leave
    // "#112233Hover" behind.
    const QString sheet = QStringLiteral("QWidget { color: @text; background: @textHover; }");
    const QString ini = dir.filePath(QStringLiteral("colours.ini"));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[colors]\ntext=#112233\ntextHover=#445566\nbad=red;}\n");
    f.close();
    EXPECT_EQ(CSkinManager::ExpandSheet(sheet, ini), QStringLiteral("QWidget { color: #112233; background: #445566; }"));

    // A pipe or device named as the colour file leaves the sheet as it is, at once.
    const QString fifo = dir.filePath(QStringLiteral("fifo.ini"));
    // Opening a pipe for reading normally waits for a writer, and none comes here, so reading it
    // would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = dir.filePath(QStringLiteral("zero.ini"));
    // A link to a device that never ends: the file type has to be judged by the link's target, and
    // reading to the end would not finish.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    for (const QString& path : {fifo, zero})
        EXPECT_EQ(CSkinManager::ExpandSheet(sheet, path), sheet) << path.toStdString();
}

TEST_F(MenuCommandsTest, WithoutADefaultPrinterPrintingExplainsAndStops)
{
    // With a default printer the command would go past the refusal, so the test has nothing to
    // check there.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this machine has a default printer";
    for (int id : {57607, 57609}) {
        m_box.texts.clear();
        EXPECT_FALSE(View().ViewCommands().OnPrint(id));
        EXPECT_EQ(m_box.texts, QStringList{LoadLangString(4753)});
        // No page image was made: the printer is looked for before the page is drawn.
        EXPECT_TRUE(View().ViewCommands().PageImage().isNull());
    }
}

}  // namespace
