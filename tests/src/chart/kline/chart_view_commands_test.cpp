// The chart view's command table: commands sent to a view over a real bar
// store and a small formula list, with recording intraday panes, dialogs,
// shell calls and page views.
#include "app/config/user_usage_habit.h"
#include "app/gui/keyboard_dispatch.h"
#include "app/gui/morante_app.h"
#include "app/lang/lang_public.h"
#include "chart/kline/chart_dialogs.h"
#include "chart/kline/chart_view.h"
#include "chart_page_views_fake.h"
#include "chart_view_fixture.h"
#include "kline_formula_list_fixture.h"
#include "platform/command_ids.h"
#include "platform/notice_codes.h"
#include "shell/business_wnd.h"
#include "shell/main_view.h"
#include "ui/controls/popup_menu.h"
#include "tests/support/stub_main_frame.h"

#include <QDateTime>
#include <QTimeZone>

#include <functional>

namespace {

using namespace kline_chart_test;
using namespace chart_view_test;
namespace cmd = platform::cmd;

// Drives a CKLineView through its numeric commands and checks where each one ends up. The fakes
// for shell calls, dialogs and intraday panes log each call they record as a short string, so a
// test can compare what was called, with which values and in which order. The fixture opens a view
// wired to these fakes, and the tests then compare the logs with the view's mode, the K-line
// chart's fields, the configuration and the stored habits. Much of that state is global, so the
// fixture saves and restores what the tests change, and table tests open a new view for each case.
class RecordingShellCalls : public IChartViewShellCalls {
public:
    void HighlightToolBarCommand(int id) override { calls << QStringLiteral("highlight %1").arg(id); }
    void RestoreToolBarCommand() override { calls << QStringLiteral("restore"); }
    void ApplyDefaultPageLayout() override { calls << QStringLiteral("layout"); }
    void PostToMainView(uint32_t message, platform::WPARAM w, platform::LPARAM l) override
    {
        calls << QStringLiteral("post %1 %2 %3").arg(message).arg(w).arg(l);
    }
    void OpenOrderDialog(int32_t code) override { calls << QStringLiteral("order %1").arg(code); }
    void FormulaSaved() override { calls << QStringLiteral("formula saved"); }
    bool AskYesNo(QWidget*, int textId) override
    {
        calls << QStringLiteral("ask %1").arg(textId);
        return yes;
    }
    QStringList calls;
    // The answer given to every question until a test changes it; false plays the user who
    // declines.
    bool yes = true;
};

// Plays the user in the chart dialogs: a test sets the fields below beforehand, and the calls hand
// them out as the choice made. Out-parameters are written even when the answer is false, so the
// view has to go by the returned value.
class ScriptedDialogs : public IChartDialogs {
public:
    bool ChooseCustomPeriod(QWidget*, int* code) override
    {
        calls << QStringLiteral("custom");
        *code = customCode;
        return customCode != 0;
    }
    bool ChooseProduct(QWidget*, int kind, ChartProductChoice* choice) override
    {
        calls << QStringLiteral("product %1").arg(kind);
        *choice = product;
        // Answers true even when the product's code is -1, which obliges the view to check the
        // code itself before it uses the choice.
        return true;
    }
    bool ChooseDay(QWidget*, QDate* chosen) override
    {
        *chosen = day;
        // An invalid date stands for a cancelled dialog. This call leaves no entry in the log.
        return day.isValid();
    }
    bool EditIndicatorParameters(QWidget*, const QString& formula, int mode, int periodKind) override
    {
        calls << QStringLiteral("parameters %1 %2 %3").arg(formula).arg(mode).arg(periodKind);
        return ok;
    }
    bool EditFormula(QWidget*, const QString& formula) override
    {
        calls << QStringLiteral("edit ") + formula;
        return ok;
    }
    void ShowAnnotation(QWidget*, const QString& formula) override { calls << QStringLiteral("note ") + formula; }
    QStringList calls;
    // Zero means that the dialog is cancelled; another value is handed out as the chosen period
    // code.
    int customCode = 0;
    ChartProductChoice product;
    QDate day;
    bool ok = true;
};

// Adds scripted dialogs, recorded shell calls and known formula lists to the chart view fixture.
// Tests call Open before they use the panes, since that is where the view is made.
class ChartViewCommandsTest : public ChartViewTestOn<KLineFormulaListTest> {
protected:
    void SetUp() override
    {
        ChartViewTestOn<KLineFormulaListTest>::SetUp();
        // A user formula (system flag 0) that neither intraday list names.
        auto user = std::make_unique<CFormularContent>();
        // MYF is the one formula here that counts as the user's own. It tells apart the rules for
        // user formulas and for system formulas that a chart's list does not name.
        user->name = QStringLiteral("MYF");
        user->fixed.isSystem = 0;
        user->fixed.showInKLineStrip = 1;
        formula::RegisterBarStoreFormulas().AddFormular(user);
        // Marks these five as system formulas, so whether an intraday chart accepts them depends
        // on its list.
        for (const QString& name : {QStringLiteral("MA"), QStringLiteral("KDJ"), QStringLiteral("BOLL"),
                                    QStringLiteral("MACD"), QStringLiteral("RSI")})
            Store().FindFormular(name)->fixed.isSystem = 1;
        // Both lists are globals. They are saved before being replaced by the defaults, so that
        // the tests know which names are in them.
        m_savedLists = {g_lstFenShiIndicators, g_lstTickIndicators};
        g_lstFenShiIndicators = g_lstTickIndicators = DefaultChartIndicators();
        m_savedOrder = GetConfig()->m_periodOrder;
        RegisterChartDialogs(&m_dialogs);
        GetLangPublic()->SetLanguage(0);  // the menus of the language module
    }
    void TearDown() override
    {
        // The registered dialogs are a member of this fixture, so they are withdrawn before it is
        // destroyed.
        RegisterChartDialogs(nullptr);
        GetConfig()->m_periodOrder = m_savedOrder;
        // The command table switches the adjust mode on in the global configuration, so it is put
        // back to 0 for whatever runs next.
        GetConfig()->m_nAdjustMode = 0;
        g_lstFenShiIndicators = m_savedLists.first;
        g_lstTickIndicators = m_savedLists.second;
        ChartViewTestOn<KLineFormulaListTest>::TearDown();
    }
    CKLineView& Open(int mode = 0)
    {
        CKLineView& v = OpenView(kGold, mode);
        v.SetShellCalls(&m_shell);
        // Opening the view may already have called the panes. Clearing the log here leaves only
        // what the test's own commands cause.
        m_panes.calls.clear();
        return v;
    }
    RecordingIntradayPane& FenShi() { return *m_panes.fenShi; }
    RecordingIntradayPane& Tick() { return *m_panes.tick; }

    RecordingShellCalls m_shell;
    ScriptedDialogs m_dialogs;
    std::pair<QStringList, QStringList> m_savedLists;
    std::vector<PeriodOrderItem> m_savedOrder;
};

PeriodOrderItem Entry(int code, bool enabled = true) { return {code, enabled ? 1 : 0, QString()}; }

TEST_F(ChartViewCommandsTest, PeriodCycleFollowsTheConfiguredOrder)
{
    struct Case {
        const char* what;
        std::vector<PeriodOrderItem> order;
        int mode, period, command;
        int wantMode, wantPeriod;
    };
    // Code 0 in the order means the tick chart, mode 2. In the first row the position is therefore
    // that of entry 0, whatever period the K-line chart holds, and the next entry is 35. In the
    // second row the step from 1 wraps round to entry 0, so the mode changes and the K-line period
    // stays 1. Period 6 is not in its order and is treated like the first entry, which makes 1 the
    // next.
    const std::vector<Case> cases = {
        {"tick to the next entry", {Entry(0), Entry(35), Entry(1)}, 2, 5, cmd::PeriodNext, 0, 35},
        {"K-line to the tick chart", {Entry(0), Entry(35), Entry(1)}, 0, 1, cmd::PeriodNext, 2, 1},
        {"previous from the first wraps", {Entry(35), Entry(1), Entry(5)}, 0, 35, cmd::PeriodPrevious, 0, 5},
        {"disabled entries are skipped", {Entry(35), Entry(1, false), Entry(2)}, 0, 35, cmd::PeriodNext, 0, 2},
        {"only the current one enabled", {Entry(35, false), Entry(1), Entry(2, false)}, 0, 1, cmd::PeriodNext, 0, 1},
        {"a period not in the order", {Entry(35), Entry(1)}, 0, 6, cmd::PeriodNext, 0, 1},
        {"empty order", {}, 0, 1, cmd::PeriodNext, 0, 1},
        {"time-sharing mode", {Entry(35), Entry(1)}, 1, 1, cmd::PeriodNext, 1, 1},
        {"unknown codes only", {Entry(999), Entry(-3), Entry(35, false)}, 0, 1, cmd::PeriodNext, 0, 1},
    };
    for (const Case& c : cases) {
        // A new view for each case keeps the mode and period of the previous one from leaking in.
        delete m_view;
        CKLineView& v = Open(0);
        v.KLine().SetPeriod(c.period, 0);
        v.SwitchMode(c.mode);
        GetConfig()->m_periodOrder = c.order;
        // The command counts as handled even in the rows where nothing moves.
        EXPECT_TRUE(v.OnViewCommand(c.command)) << c.what;
        EXPECT_EQ(v.Mode(), c.wantMode) << c.what;
        EXPECT_EQ(v.KLine().m_nPeriod, c.wantPeriod) << c.what;
    }
}

TEST_F(ChartViewCommandsTest, PeriodCommandsShowTheKLineAndMarkTheToolBar)
{
    CKLineView& v = Open(1);
    // Sent from the time-sharing chart, so the command has to change the mode as well as the
    // period. Fifteen minutes is period code 2.
    EXPECT_TRUE(v.OnViewCommand(cmd::PeriodMinute15));
    EXPECT_EQ(v.Mode(), 0);
    EXPECT_EQ(v.KLine().m_nPeriod, 2);
    EXPECT_EQ(m_shell.calls, QStringList{QStringLiteral("highlight 32889")});

    // The custom period: cancelled restores the strip and the tool bar, OK shows it.
    m_shell.calls.clear();
    EXPECT_TRUE(v.OnViewCommand(cmd::PeriodCustom));
    EXPECT_EQ(v.KLine().m_nPeriod, 2);
    EXPECT_EQ(m_shell.calls, QStringList{QStringLiteral("restore")});
    m_dialogs.customCode = 16;
    m_shell.calls.clear();
    v.OnViewCommand(cmd::PeriodCustom);
    EXPECT_EQ(v.KLine().m_nPeriod, 16);
    EXPECT_EQ(m_shell.calls, QStringList{QStringLiteral("highlight 32899")});
}

TEST_F(ChartViewCommandsTest, PaneCountsAreSetAndStoredForTheModesBelow)
{
    CKLineView& v = Open(1);
    CUserUsageHabit* habits = GetUserUsageHabit();
    const int slot = v.m_nChartIndex;
    // From the time-sharing chart the count is stored for that chart and the tick chart, while the
    // K-line chart keeps having no stored count.
    v.OnViewCommand(cmd::PanesOne);
    EXPECT_TRUE(m_panes.calls.contains(QStringLiteral("fs panes 1")));
    EXPECT_EQ(habits->LoadFenShiViewCount(slot), 1);
    EXPECT_EQ(habits->LoadTickViewCount(slot), 1);
    EXPECT_FALSE(habits->HasViewCount(kChartKLine, slot));

    v.SwitchMode(0);
    // The pane commands are consecutive ids, so adding 2 asks for three panes. From the K-line
    // chart the count is stored for all three kinds.
    v.OnViewCommand(cmd::PanesOne + 2);
    EXPECT_EQ(v.KLine().GetPaneCount(), 3);
    EXPECT_EQ(habits->LoadKLineViewCount(slot), 3);
    EXPECT_EQ(habits->LoadFenShiViewCount(slot), 3);
    EXPECT_EQ(habits->LoadTickViewCount(slot), 3);
}

TEST_F(ChartViewCommandsTest, SubPaneReversalAsksBeforeTurningTheAxisToo)
{
    CKLineView& v = Open(0);
    // Declining leaves both flags as they were: the sub-panes are not reversed on their own.
    m_shell.yes = false;
    v.OnViewCommand(33373);
    EXPECT_EQ(m_shell.calls, QStringList{QStringLiteral("ask 6076")});
    EXPECT_EQ(v.KLine().m_bReverseAxis, 0);
    EXPECT_EQ(v.KLine().m_bReverseSubPanes, 0);

    m_shell.yes = true;
    v.OnViewCommand(33373);
    EXPECT_EQ(v.KLine().m_bReverseAxis, 1);
    EXPECT_EQ(v.KLine().m_bReverseSubPanes, 1);
    // Reversed already: back without a question.
    m_shell.calls.clear();
    v.OnViewCommand(33373);
    EXPECT_TRUE(m_shell.calls.isEmpty());
    // Only the sub-panes turn back. The main axis, reversed together with them after the yes,
    // stays reversed.
    EXPECT_EQ(v.KLine().m_bReverseSubPanes, 0);
    EXPECT_EQ(v.KLine().m_bReverseAxis, 1);
}

TEST_F(ChartViewCommandsTest, IndicatorsGoWhereTheChartKindAllowsThem)
{
    CKLineView& v = Open(1);
    // A fixed indicator command names the K-line chart's formula in every mode.
    v.OnViewCommand(33255);
    EXPECT_EQ(v.KLine().GetActiveSubIndicator(), QStringLiteral("MACD"));
    EXPECT_TRUE(m_panes.calls.filter(QStringLiteral("indicator")).isEmpty());

    v.SwitchMode(2);
    m_panes.calls.clear();
    // The keyboard wizard's way: the shell's active business window.
    auto* active = dynamic_cast<IChartViewWnd*>(ActiveBusinessWnd());
    ASSERT_EQ(active, static_cast<IChartViewWnd*>(&v));
    active->ApplyIndicator(QStringLiteral("MYF"));  // the user's own: allowed although the tick list lacks it
    v.ApplyIndicator(QStringLiteral("BOLL"));  // a system formula the list lacks: not
    v.ApplyIndicator(QStringLiteral("KDJ"));   // in the list
    v.ApplyIndicator(QStringLiteral("NONE"));  // unknown
    // BOLL was marked as a system formula in SetUp and is missing from the tick list, so it leaves
    // no call, and neither does the unknown name. The two accepted names arrive in the order in
    // which they were sent.
    EXPECT_EQ(m_panes.calls.filter(QStringLiteral("indicator")),
              (QStringList{QStringLiteral("tick indicator MYF"), QStringLiteral("tick indicator KDJ")}));
}

TEST_F(ChartViewCommandsTest, DynamicMenuAppliesTheFormulaItShowed)
{
    CKLineView& v = Open(1);
    // The title strip's time-sharing menu as shown: its item for RSI is chosen.
    int chosen = 0;
    // The hook takes the place of the interactive menu: it sees the menu that would be shown, and
    // the id it returns counts as the user's choice.
    CPopupMenu::SetTrackHookForTesting([&](const CPopupMenu& menu) {
        // Declared as a std::function so that it can call itself for submenus. Formula items have
        // ids from 41000 up, and the blank after RSI keeps longer names that start the same way
        // from matching.
        std::function<void(const CPopupMenu&)> find = [&](const CPopupMenu& m) {
            for (int i = 0; i < m.ItemCount(); ++i) {
                const CPopupMenu::Item* item = m.ItemAt(i);
                if (item->sub)
                    find(*item->sub);
                else if (item->id >= 41000 && item->text.startsWith(QStringLiteral("RSI ")))
                    chosen = item->id;
            }
        };
        find(menu);
        return chosen;
    });
    v.TitleStrip().ShowIndicatorMenu();
    // The hook refers to local variables of this test, so it is removed before they go out of
    // scope.
    CPopupMenu::SetTrackHookForTesting({});
    // Zero would mean that RSI was not in the menu, and the checks that follow would then prove
    // nothing.
    ASSERT_NE(chosen, 0);
    EXPECT_EQ(m_panes.calls.filter(QStringLiteral("indicator")), QStringList{QStringLiteral("fs indicator RSI")});

    // The same id as a command reads the menu that was shown; an id it lacks does nothing.
    m_panes.calls.clear();
    EXPECT_TRUE(v.OnViewCommand(chosen));
    EXPECT_TRUE(v.OnViewCommand(49999));
    EXPECT_EQ(m_panes.calls.filter(QStringLiteral("indicator")), QStringList{QStringLiteral("fs indicator RSI")});
}

TEST_F(ChartViewCommandsTest, SubPaneFormulaCyclesByNameWithinTheChartsList)
{
    // The K-line chart takes every formula without the main-chart flag: KDJ, MACD, MYF, RSI.
    CKLineView& v = Open(0);
    // Starts at the last of the four names so that both directions have to wrap: next goes from
    // RSI to KDJ, previous from KDJ back to RSI, and one more previous reaches MYF.
    v.KLine().SetIndicator(QStringLiteral("RSI"));
    ASSERT_EQ(v.KLine().GetActiveSubIndicator(), QStringLiteral("RSI"));
    v.OnViewCommand(cmd::SubIndicatorNext);
    EXPECT_EQ(v.KLine().GetActiveSubIndicator(), QStringLiteral("KDJ"));
    v.OnViewCommand(cmd::SubIndicatorPrevious);
    EXPECT_EQ(v.KLine().GetActiveSubIndicator(), QStringLiteral("RSI"));
    v.OnViewCommand(cmd::SubIndicatorPrevious);
    EXPECT_EQ(v.KLine().GetActiveSubIndicator(), QStringLiteral("MYF"));

    // The time-sharing chart skips what its list lacks (MYF), and nothing without a formula.
    v.SwitchMode(1);
    m_panes.calls.clear();
    // The fake pane has no formulas of its own, so the test states which one is active. From MACD
    // the next name would be MYF, which is skipped in favour of RSI. From KDJ the previous one
    // wraps round to RSI. With no active formula the command makes no call, which leaves two
    // entries.
    FenShi().activeSub = QStringLiteral("MACD");
    v.OnViewCommand(cmd::SubIndicatorNext);
    FenShi().activeSub = QStringLiteral("KDJ");
    v.OnViewCommand(cmd::SubIndicatorPrevious);
    FenShi().activeSub.clear();
    v.OnViewCommand(cmd::SubIndicatorNext);
    EXPECT_EQ(m_panes.calls.filter(QStringLiteral("indicator")),
              (QStringList{QStringLiteral("fs indicator RSI"), QStringLiteral("fs indicator RSI")}));
}

TEST_F(ChartViewCommandsTest, DeletingThePickedFormulaAsksAndHidesTheStrip)
{
    CKLineView& v = Open(1);
    FenShi().selected = QStringLiteral("KDJ");
    m_shell.yes = false;
    v.OnViewCommand(33415);
    // After a no, nothing has changed: the option behind the strip is still on, no delete call was
    // made and the strip is visible.
    EXPECT_EQ(GetConfig()->DisplayOption(298), 1);
    EXPECT_TRUE(m_panes.calls.filter(QStringLiteral("delete")).isEmpty());
    EXPECT_TRUE(v.Host()->IsVirtualWndVisible(&v.IndicatorStrip()));

    m_shell.yes = true;
    v.OnViewCommand(33415);
    EXPECT_EQ(m_shell.calls, (QStringList{QStringLiteral("ask 6075"), QStringLiteral("ask 6075")}));
    // After a yes, the deletion and the hiding go together. The option is cleared as well, so the
    // hidden state is also held in the configuration.
    EXPECT_EQ(GetConfig()->DisplayOption(298), 0);
    EXPECT_EQ(m_panes.calls.filter(QStringLiteral("delete")), QStringList{QStringLiteral("fs delete KDJ")});
    EXPECT_FALSE(v.Host()->IsVirtualWndVisible(&v.IndicatorStrip()));
}

TEST_F(ChartViewCommandsTest, PickedFormulaDialogs)
{
    CKLineView& v = Open(1);
    // Nothing picked: no dialog.
    for (int id : {33416, 33417, 33414})
        v.OnViewCommand(id);
    EXPECT_TRUE(m_dialogs.calls.isEmpty());

    FenShi().selected = QStringLiteral("KDJ");
    for (int id : {33416, 33417, 33414})
        v.OnViewCommand(id);
    // The parameters dialog learns the view's mode and its K-line period.
    EXPECT_EQ(m_dialogs.calls, (QStringList{QStringLiteral("parameters KDJ 1 %1").arg(v.Period()),
                                            QStringLiteral("edit KDJ"), QStringLiteral("note KDJ")}));
    // The parameters dialog and the editor each cause one recalculation when confirmed. The note
    // only shows text and causes none.
    EXPECT_EQ(m_panes.calls.filter(QStringLiteral("recalc")).size(), 2);
    EXPECT_EQ(m_shell.calls, QStringList{QStringLiteral("formula saved")});

    // A name the formula list no longer holds: neither the editor nor the note.
    m_dialogs.calls.clear();
    FenShi().selected = QStringLiteral("GONE");
    v.OnViewCommand(33417);
    v.OnViewCommand(33414);
    EXPECT_TRUE(m_dialogs.calls.isEmpty());
}

TEST_F(ChartViewCommandsTest, ChangedProductGoesToEveryLinkedView)
{
    CKLineView& v = Open(0);
    // Two further views, of which only the first takes part in linkage. The second shows whether a
    // change spreads too far.
    chart_page_test::RecordingChartView linked, alone;
    linked.m_bLinked = 1;
    chart_page_test::RecordingPageViews page;
    page.views = {&v, &linked, &alone};
    v.SetPageViews(&page);
    // Starts on another list kind so that the move to the market list, kind 0, can be seen after
    // the product changes.
    v.m_nListKind = 1;

    // The dialog still answers true here, so it is the code -1 that must keep the view on its old
    // product.
    m_dialogs.product.codeId = -1;  // none chosen
    v.OnViewCommand(33244);
    EXPECT_EQ(v.ShownCode(), kGold);

    // Not linked: this view alone, on the market list.
    m_dialogs.product = {kSilver, {0x01, 0x03, 0x02}};
    v.OnViewCommand(33244);
    EXPECT_EQ(v.ShownCode(), kSilver);
    // The key is put together with the first market byte lowest: 01, 03, 02 becomes 0x020301.
    EXPECT_EQ(v.ShownMarketKey(), 0x020301u);
    EXPECT_EQ(v.m_nListKind, 0);
    EXPECT_NE(linked.ShownCode(), kSilver);
    EXPECT_TRUE(page.synced.empty());

    // Linked: every linked view, and the product passed on once.
    v.ToggleLinkage();
    m_dialogs.product = {kGold, {0x01, 0x03, 0x02}};
    v.OnViewCommand(33244);
    EXPECT_EQ(v.ShownCode(), kGold);
    EXPECT_EQ(linked.ShownCode(), kGold);
    EXPECT_NE(alone.ShownCode(), kGold);
    // One entry although two views changed: the page is told once per command, not once per view.
    EXPECT_EQ(page.synced, std::vector<int32_t>{kGold});
    // The chooser was opened all three times with kind 2, including the time when nothing was
    // chosen.
    EXPECT_EQ(m_dialogs.calls, (QStringList(3, QStringLiteral("product 2"))));
    v.ToggleLinkage();
}

TEST_F(ChartViewCommandsTest, TimeSharingDaysKeepTheModeUnlessAsked)
{
    struct Case {
        int command;
        QDate day;
        QString call;  // empty: none
        int wantMode;
    };
    // Days are handed to the pane as seconds since 1970 at midnight UTC; this date gives
    // 1709251200.
    const uint32_t march1 = uint32_t(QDateTime(QDate(2024, 3, 1), QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch());
    // Commands 33340 and 33344 ask for 2 and 6 days, and 33345 asks the user for a single day. The
    // seconds must fit an unsigned 32-bit number, which ends on 7 February 2106, so the last day
    // of 1969 and 8 February 2106 are both turned down without a call. Of the commands listed,
    // only 33380 and 33232 also switch to the time-sharing chart.
    const std::vector<Case> cases = {
        {33340, {}, QStringLiteral("fs days 0 2"), 0},
        {33344, {}, QStringLiteral("fs days 0 6"), 0},
        {33346, {}, QStringLiteral("fs days 0 1"), 0},
        {33345, QDate(2024, 3, 1), QStringLiteral("fs days %1 1").arg(march1), 0},
        {33345, QDate(1969, 12, 31), {}, 0},
        {33345, QDate(2106, 2, 8), {}, 0},
        {33345, {}, {}, 0},  // cancelled
        {33380, {}, QStringLiteral("fs days 0 1"), 1},
        {33232, {}, QStringLiteral("fs days 0 1"), 1},
    };
    for (const Case& c : cases) {
        delete m_view;
        CKLineView& v = Open(0);
        m_dialogs.day = c.day;
        v.OnViewCommand(c.command);
        const QStringList days = m_panes.calls.filter(QStringLiteral("fs days"));
        // An empty text in the case means that no call is expected, so it is compared with an
        // empty list and not with a list holding one empty string.
        EXPECT_EQ(days, c.call.isEmpty() ? QStringList() : QStringList{c.call}) << c.command;
        EXPECT_EQ(v.Mode(), c.wantMode) << c.command;
    }
}

TEST_F(ChartViewCommandsTest, DisplayOptionsToggleAndReachOtherObservers)
{
    CKLineView& v = Open(0);
    chart_page_test::RecordingChartView other;
    GetConfig()->AddObserver(&other);
    for (auto [command, option] : {std::pair{8001, 295}, {8002, 296}, {8003, 292}}) {
        const int before = GetConfig()->DisplayOption(option);
        // Cleared for each command, so the comparison below demands exactly one notice from the
        // first toggle.
        other.notices.clear();
        v.OnViewCommand(command);
        // The notices are checked only after pending events have been delivered.
        Flush();
        EXPECT_EQ(GetConfig()->DisplayOption(option), before ? 0 : 1) << command;
        EXPECT_EQ(other.notices, std::vector<int>{platform::notice::ConfigChanged}) << command;
        // The second toggle returns the option to its earlier value, so the global configuration
        // is unchanged for the next pair.
        v.OnViewCommand(command);
        Flush();
        EXPECT_EQ(GetConfig()->DisplayOption(option), before) << command;
    }
    // The observer is a local object, so the configuration must let go of it before the test ends.
    GetConfig()->RemoveObserver(&other);
    Flush();
}

TEST_F(ChartViewCommandsTest, ViewCommandsTable)
{
    // The command that adds to the favourites, 33688, puts the product into this block, so the
    // block is set up first.
    GetData()->ZiXuan().AddBlock(CZiXuan::DefaultBlockName());
    struct Case {
        int command;
        int mode;
        std::function<bool(CKLineView&)> done;
        QString shellCall;  // expected, or empty
    };
    // Each row names a command, the mode it is sent in and a check on the result. Command 33351
    // hides the title strip of this view while option 284 stays 1, unlike the info bar and the
    // indicator strip, whose options are cleared as well. A chart style such as 33480 reaches the
    // K-line chart even from mode 1, but the axis command 33370 has no effect there.
    const std::vector<Case> cases = {
        {33233, 2, [](CKLineView& v) { return v.Mode() == 0; }, {}},
        {33231, 0, [](CKLineView& v) { return v.Mode() == 2; }, {}},
        {33350, 0, [](CKLineView& v) { return v.m_bInfoBar == 0 && GetConfig()->DisplayOption(279) == 0; }, {}},
        {50232, 0, [](CKLineView& v) { return v.m_bIndicatorStrip == 0 && GetConfig()->DisplayOption(298) == 0; }, {}},
        {33351, 0, [](CKLineView& v) { return v.m_bTitleStrip == 0 && GetConfig()->DisplayOption(284) == 1; }, {}},
        {33349, 0, [](CKLineView& v) { return v.IsLinked(); }, {}},
        {33347, 0, [](CKLineView& v) { return v.KLine().m_bLinkage == 1; }, {}},
        {33688, 0, [](CKLineView&) { return GetData()->ZiXuan().HasCode(CZiXuan::DefaultBlockName(), kGold); }, {}},
        {32761, 0, [](CKLineView&) { return true; },
         QStringLiteral("post %1 32761 %2").arg(CMainView::kFavouritesMessage).arg(kGold)},
        {8000, 0, [](CKLineView&) { return true; }, QStringLiteral("order %1").arg(kGold)},
        {8007, 0, [](CKLineView&) { return GetUserUsageHabit()->m_nChartMode == 1; }, QStringLiteral("layout")},
        {33480, 1, [](CKLineView& v) { return v.KLine().m_nChartStyle == 3; }, {}},
        {33477, 0, [](CKLineView& v) { return v.KLine().m_nChartStyle == 6; }, {}},
        {33369, 0, [](CKLineView& v) { return v.KLine().m_nCoordinateType == 2; }, {}},
        {33370, 1, [](CKLineView& v) { return v.KLine().m_nCoordinateType != 1; }, {}},  // outside mode 0
        {33371, 0, [](CKLineView& v) { return v.KLine().m_bReverseAxis == 1; }, {}},
        {33246, 0, [](CKLineView&) { return GetConfig()->m_nAdjustMode == 1; }, {}},
        {33267, 0, [](CKLineView& v) { return v.KLine().m_bIndicatorOverlay == 1; }, {}},
        {33443, 0, [](CKLineView& v) { return v.KLine().m_bCrossCursor == 1; }, {}},
    };
    for (const Case& c : cases) {
        delete m_view;
        CKLineView& v = Open(c.mode);
        m_shell.calls.clear();
        // These options are global and earlier rows switch some of them off. Setting all three to
        // 1 gives every toggle a known starting point.
        for (int option : {279, 284, 298})
            GetConfig()->SetDisplayOption(option, 1);
        EXPECT_TRUE(v.OnViewCommand(c.command)) << c.command;
        EXPECT_TRUE(c.done(v)) << c.command;
        // Rows without an expected shell call also prove that the command made none.
        EXPECT_EQ(m_shell.calls, c.shellCall.isEmpty() ? QStringList() : QStringList{c.shellCall}) << c.command;
        // Linkage is switched off again before the next round deletes this view.
        if (v.IsLinked())
            v.ToggleLinkage();
    }
    // Intraday modes: the chart of the mode takes the cross cursor and the overlay mode.
    delete m_view;
    CKLineView& v = Open(1);
    v.OnViewCommand(33443);
    v.OnViewCommand(33267);
    // The whole log is compared: both commands go to the time-sharing pane and nothing else is
    // called.
    EXPECT_EQ(m_panes.calls, (QStringList{QStringLiteral("fs command 33443"), QStringLiteral("fs overlay 1")}));
    // Ids outside the table are the business window's.
    EXPECT_FALSE(v.OnViewCommand(12345));
    EXPECT_FALSE(v.OnViewCommand(50001));
}

// What the main menu's overlay check reads: the K-line chart's flag, the
// time-sharing chart's own, never the tick chart.
TEST_F(ChartViewCommandsTest, TheOverlayFlagIsTheShownChartsOwn)
{
    CKLineView& v = Open(0);
    EXPECT_FALSE(v.IndicatorOverlay());
    v.OnViewCommand(33267);
    EXPECT_TRUE(v.IndicatorOverlay());
    v.SwitchMode(1);
    // Changing the chart does not carry the flag over: the time-sharing chart is still off
    // although the K-line chart was just switched on.
    EXPECT_FALSE(v.IndicatorOverlay());
    v.OnViewCommand(33267);
    EXPECT_TRUE(v.IndicatorOverlay());
    v.SwitchMode(2);
    EXPECT_FALSE(v.IndicatorOverlay());
    v.SwitchMode(0);
    // The K-line chart has kept its own flag through the switches and the toggle made in the
    // time-sharing chart.
    EXPECT_TRUE(v.IndicatorOverlay());
}

// The main frame as the hot keys see it: the view is its active business window.
class ViewFrame : public StubMainFrame {
public:
    explicit ViewFrame(QObject* view) : m_view(view) {}
    // The hot key code asks the frame for the active window and its type. Answering with the view
    // and the chart type is what leads a key to it.
    QObject* ActiveBusinessWindow() override { return m_view; }
    int ActiveBusinessType() override { return BusinessWindowType::ChartView; }
    bool IsGridControl(QObject*) override { return false; }
    void OnNewOrder() override {}

private:
    QObject* m_view;
};

TEST_F(ChartViewCommandsTest, HotKeysReachTheSameHandlers)
{
    CKLineView& v = Open(0);
    ViewFrame frame(&v);
    GetAppServices().mainFrame = &frame;
    // With 35, 1, 2 as the order and period 1 showing, the next period is 2. The next sub-pane
    // formula after MACD is MYF.
    GetConfig()->m_periodOrder = {Entry(35), Entry(1), Entry(2)};
    v.KLine().SetPeriod(1, 0);
    v.KLine().SetIndicator(QStringLiteral("MACD"));
    RunHotKeyCommand(34);  // the next period of the order
    RunHotKeyCommand(55);  // the next sub-pane formula
    // Pending events are run before the frame is withdrawn, so the results are read only after the
    // key commands have had their effect.
    Flush();
    // The frame is a local object, and the global services must not keep pointing to it after the
    // test.
    GetAppServices().mainFrame = nullptr;
    EXPECT_EQ(v.KLine().m_nPeriod, 2);
    EXPECT_EQ(v.KLine().GetActiveSubIndicator(), QStringLiteral("MYF"));
}

TEST_F(ChartViewCommandsTest, ChartCommandsDoNothingOnTheFullTickList)
{
    CKLineView& v = Open(0);
    v.SwitchMode(4);
    // The order holds two usable entries, so the period command would have somewhere to go if it
    // were not ignored in this mode.
    GetConfig()->m_periodOrder = {Entry(0), Entry(35)};
    const int panes = v.KLine().GetPaneCount();
    m_panes.calls.clear();
    // Mode 4 is the full tick list. The commands are still reported as handled, but the checks
    // below show that no pane, strip, dialog or shell call follows, not even the question that
    // 33373 asks in the K-line chart.
    for (int id : {33350, 50232, cmd::PanesOne, 33443, 33267, cmd::SubIndicatorNext, cmd::PeriodNext, cmd::AxisPercent,
                   33373, 33416})
        EXPECT_TRUE(v.OnViewCommand(id)) << id;
    v.ApplyIndicator(QStringLiteral("KDJ"));
    EXPECT_EQ(v.Mode(), 4);
    EXPECT_TRUE(m_panes.calls.isEmpty()) << m_panes.calls.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(v.m_bInfoBar, 1);
    EXPECT_EQ(v.m_bIndicatorStrip, 1);
    EXPECT_EQ(v.KLine().GetPaneCount(), panes);
    EXPECT_EQ(v.KLine().m_nCoordinateType, 0);
    EXPECT_TRUE(m_shell.calls.isEmpty());
    EXPECT_TRUE(m_dialogs.calls.isEmpty());
}

TEST_F(ChartViewCommandsTest, OverlayCommandsUseTheChooserAndDropEveryOverlay)
{
    CKLineView& v = Open(0);
    // The chooser returns true with no product, and no overlay may come of it.
    m_dialogs.product.codeId = -1;
    v.OnViewCommand(33362);
    EXPECT_TRUE(v.KLine().m_overlays.empty());
    m_dialogs.product.codeId = kSilver;
    v.OnViewCommand(33362);
    ASSERT_EQ(v.KLine().m_overlays.size(), 1u);
    EXPECT_EQ(m_dialogs.calls.last(), QStringLiteral("product 3"));
    // Adding an overlay moves the chart to coordinate type 1, and removing the overlays further
    // down brings it back to 0.
    EXPECT_EQ(v.KLine().m_nCoordinateType, 1);
    v.OnViewCommand(33363);
    EXPECT_TRUE(v.KLine().m_overlays.empty());
    EXPECT_EQ(v.KLine().m_nCoordinateType, 0);
    // The fallback is -1, so reading 0 shows that a value was really stored when the overlays were
    // dropped.
    EXPECT_EQ(GetUserUsageHabit()->GetChartValue(v.m_nChartIndex, QStringLiteral("OverlayID"), -1), 0);
}

}  // namespace
