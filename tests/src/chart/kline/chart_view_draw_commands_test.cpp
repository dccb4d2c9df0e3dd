// The chart view's drawing commands, palette, reference lines, price-line
// switches and context menus, on recording drawing managers, dialogs and
// shell calls.
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/lang/lang_public.h"
#include "chart/kline/chart_dialogs.h"
#include "chart/kline/chart_view.h"
#include "chart/kline/kline_reference_lines.h"
#include "chart_view_fixture.h"
#include "shell/chart_line_flags.h"
#include "shell/tools_view.h"
#include "ui/controls/popup_menu.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <limits>

namespace {

using namespace kline_chart_test;
using namespace chart_view_test;

// Each manager logs "<kind>.<pane> <call>" into one shared list.
class LoggingDrawManager : public IChartDrawManager {
public:
    // The log is held by reference, so its owner has to outlive the managers. Kind 1 and pane 4
    // give the prefix "1.4".
    LoggingDrawManager(QStringList& log, int kind, int pane) : m_log(log), m_name(QStringLiteral("%1.%2").arg(kind).arg(pane)) {}
    void DeleteAll() override { Log("delete all"); }
    void RemoveSelected() override { Log("remove selected"); }
    void EditProperties() override { Log("properties"); }
    void InputText() override { Log("text"); }
    void ToggleAstroCycles() override { Log("astro"); }

private:
    void Log(const char* what) { m_log << m_name + QLatin1Char(' ') + QLatin1String(what); }
    QStringList& m_log;
    QString m_name;
};

class LoggingDrawFactory : public IChartDrawManagerFactory {
public:
    // Each manager writes into this factory's own list, which therefore shows the calls of all
    // kinds and panes in the order they came. The host is ignored.
    std::unique_ptr<IChartDrawManager> Create(int kind, IChartDrawHost*, int pane) override
    {
        return std::make_unique<LoggingDrawManager>(log, kind, pane);
    }
    QStringList log;
};

// Stands in for the dialogs: calls are logged as text, and the public fields script the answers. A
// test sets exists, ok and edited before the command that reads them.
class PaletteDialogs : public IChartDialogs {
public:
    // The flag is printed as a number, so showing reads "show 1" and hiding "show 0"; Asked
    // filters on that exact text.
    void ShowDrawingPalette(QWidget*, bool show) override { calls << QStringLiteral("show %1").arg(show); }
    bool HasDrawingPalette(const QWidget*) const override { return exists; }
    void MoveDrawingPalette(QWidget*, QPoint at) override { calls << QStringLiteral("move %1 %2").arg(at.x()).arg(at.y()); }
    void ResetDrawingPaletteHotItem(QWidget*) override { calls << QStringLiteral("release"); }
    // Answers as a cancelled dialog does, so a test sees which formula was asked for without any
    // parameter being changed.
    bool EditIndicatorParameters(QWidget*, const QString& formula, int, int) override
    {
        calls << QStringLiteral("parameters ") + formula;
        return false;
    }
    bool EditReferenceLines(QWidget*, int32_t code, std::vector<float>* prices) override
    {
        shownCode = code;
        // Copied before the prices are overwritten, since the same vector carries the current
        // lines in and the edited ones out.
        shown = *prices;
        if (ok)
            *prices = edited;
        return ok;
    }
    // What was asked beside hiding the palette (the view hides it as it goes).
    QStringList Asked() const
    {
        // Works on a copy, so calls keeps the hides for a test that wants them.
        QStringList asked = calls;
        asked.removeAll(QStringLiteral("show 0"));
        return asked;
    }
    QStringList calls;
    bool exists = true;
    bool ok = true;
    int32_t shownCode = 0;
    std::vector<float> shown, edited;
};

class ToolsWindowCalls : public IChartViewShellCalls {
public:
    bool PostToToolsWindow(uint32_t message, platform::WPARAM w) override
    {
        // With no tools window nothing is logged, and false tells the view that the post failed.
        if (!exists)
            return false;
        posted << QStringLiteral("%1 %2").arg(message).arg(w);
        return true;
    }
    bool exists = true;
    QStringList posted;
};

class ChartViewDrawCommandsTest : public ChartViewTestOn<KLineChartTest> {
protected:
    void SetUp() override
    {
        // The base comes first; the factory and dialogs are registered before Open creates a view,
        // so that the view finds them.
        ChartViewTestOn<KLineChartTest>::SetUp();
        RegisterChartDrawManagerFactory(&m_draw);
        RegisterChartDialogs(&m_dialogs);
        // The drawing state is shared by the whole process. It is reset here and again in
        // TearDown, so a tool or selected pane neither arrives from another test nor leaks into
        // the next.
        GetChartDrawState() = ChartDrawState();
        GetLangPublic()->SetLanguage(0);  // the menus of the language module
    }
    void TearDown() override
    {
        // The base is torn down while the factory and dialogs are still registered, so whatever it
        // closes can still reach them.
        ChartViewTestOn<KLineChartTest>::TearDown();
        RegisterChartDialogs(nullptr);
        RegisterChartDrawManagerFactory(nullptr);
        GetChartDrawState() = ChartDrawState();
    }
    CKLineView& Open(int mode)
    {
        CKLineView& v = OpenView(kGold, mode);
        v.SetShellCalls(&m_shell);
        // Calls made while opening do not count; tests compare the whole log from here on.
        m_draw.log.clear();
        return v;
    }

    LoggingDrawFactory m_draw;
    PaletteDialogs m_dialogs;
    ToolsWindowCalls m_shell;
};

TEST_F(ChartViewDrawCommandsTest, ToolCommandsSetTheToolOfTheModesChartKind)
{
    struct Case {
        int mode, id, tool;
    };
    // The tools follow no formula on the ids: 699 gives 24, 700 gives 0, and 725 and 726 give 32
    // and 33. Each case therefore pins one pair.
    const Case cases[] = {{0, 699, 24}, {0, 700, 0}, {1, 704, 21}, {2, 718, 22}, {0, 726, 33},
                          {1, 698, ChartDrawState::kCancelTool}, {2, 713, 28}, {0, 725, 32}};
    for (const Case& c : cases) {
        // Every case gets a new view and a blank state, because a tool left by the case before
        // would show up in the slot of another kind.
        delete m_view;
        GetChartDrawState() = ChartDrawState();
        CKLineView& v = Open(c.mode);
        EXPECT_TRUE(v.OnViewCommand(c.id));
        // Modes 0 to 2 double as the chart kind. For {1, 704, 21} slot 1 must hold 21 while slots
        // 0 and 2 stay at kNoTool.
        for (int kind = 0; kind < 3; ++kind)
            EXPECT_EQ(GetChartDrawState().currentTool[kind], kind == c.mode ? c.tool : ChartDrawState::kNoTool)
                << c.id << " kind " << kind;
    }

    // 697 returns to no tool; the palette's button stays pressed until a
    // manager says the placement ended.
    CKLineView& v = *m_view;
    // The last case ran in mode 0 and left tool 32 in slot 0, so there is something to clear.
    v.OnViewCommand(697);
    EXPECT_EQ(GetChartDrawState().currentTool[0], ChartDrawState::kNoTool);
    EXPECT_FALSE(m_dialogs.calls.contains(QStringLiteral("release")));
    platform::SendWindowMessage(&v, platform::msg::DrawToolReleased);
    EXPECT_EQ(m_dialogs.Asked(), QStringList{QStringLiteral("release")});

    // The full tick list draws nothing.
    v.SwitchMode(4);
    // Mode 4 has no slot of its own. Were it taken for kind 0, this command would put 24 there and
    // the next would log five deletions.
    v.OnViewCommand(699);
    v.OnViewCommand(729);
    EXPECT_EQ(GetChartDrawState().currentTool[0], ChartDrawState::kNoTool);
    EXPECT_TRUE(m_draw.log.isEmpty());
}

TEST_F(ChartViewDrawCommandsTest, ManagerCommandsReachTheManagersOfTheModesKind)
{
    CKLineView& v = Open(1);
    v.OnViewCommand(729);
    // Mode 1 addresses kind 1 only, its five panes in ascending order.
    EXPECT_EQ(m_draw.log, (QStringList{"1.0 delete all", "1.1 delete all", "1.2 delete all", "1.3 delete all",
                                       "1.4 delete all"}));
    m_draw.log.clear();
    v.OnViewCommand(727);
    EXPECT_EQ(m_draw.log.size(), 5);
    EXPECT_TRUE(m_draw.log.contains(QStringLiteral("1.4 remove selected")));
    m_draw.log.clear();
    // The selected pane is kept per kind, hence index 1 in mode 1. Unlike deletion, 728 goes to
    // that single manager.
    GetChartDrawState().selectedPane[1] = 3;  // the pane of the hovered object
    v.OnViewCommand(728);
    EXPECT_EQ(m_draw.log, QStringList{QStringLiteral("1.3 properties")});

    // The astronomical cycles belong to the K-line chart's first pane.
    m_draw.log.clear();
    // Kind 1 has a pane 0 as well, so an empty log shows that the mode decides and not the pane.
    v.OnViewCommand(719);
    EXPECT_TRUE(m_draw.log.isEmpty());
    v.SwitchMode(0);
    v.OnViewCommand(719);
    EXPECT_EQ(m_draw.log, QStringList{QStringLiteral("0.0 astro")});

    // The text tool's input: the pane's manager of the current kind; other panes ignored.
    m_draw.log.clear();
    // Pane 2 is valid; -1 and 5 lie just outside the range 0 to 4 on either side. The pane travels
    // as a WPARAM, so the view has to check the range before using it as an index.
    for (int pane : {2, -1, 5})
        platform::SendWindowMessage(&v, platform::msg::DrawToolTextInput, platform::WPARAM(pane));
    // The mode has been 0 since the switch above, so the prefix is kind 0.
    EXPECT_EQ(m_draw.log, QStringList{QStringLiteral("0.2 text")});

    // The palette's colour goes to all fifteen managers.
    platform::SendWindowMessage(&v, platform::msg::DrawToolColour, 0, platform::LPARAM(0x00A0B0C0));
    // The view is in mode 0, yet kinds 1 and 2 are checked too: the colour, passed in the second
    // message parameter, does not depend on the mode.
    for (int kind = 0; kind < 3; ++kind)
        for (int pane = 0; pane < CKLineView::kDrawManagerPanes; ++pane)
            EXPECT_EQ(v.DrawManager(kind, pane)->m_crColor, COLORREF(0x00A0B0C0)) << kind << pane;
}

TEST_F(ChartViewDrawCommandsTest, PaletteIsPlacedBesideTheLinkButtonOnlyTheFirstTime)
{
    CKLineView& v = Open(0);
    const QRect link = v.TitleStrip().GetLinkButtonRect();
    // A null rectangle would make the expected position below meaningless.
    ASSERT_FALSE(link.isNull());
    // The palette's corner goes just past the button's right edge: a button at x 100 that is 20
    // wide gives 120. QRect::right() would be one less, 119.
    const QString first = QStringLiteral("move %1 %2").arg(link.x() + link.width()).arg(link.y());
    v.OnViewCommand(33442);
    v.OnViewCommand(33442);
    // The second command shows the palette without moving it, so a place the user has dragged it
    // to is kept.
    EXPECT_EQ(m_dialogs.Asked(), (QStringList{first, "show 1", "show 1"}));

    // No palette window, or the full tick list: nothing.
    m_dialogs.calls.clear();
    v.SwitchMode(4);
    v.OnViewCommand(33442);
    delete m_view;
    // Set before the new view gets the command, which then must neither move nor show anything.
    m_dialogs.exists = false;
    Open(0).OnViewCommand(33442);
    EXPECT_TRUE(m_dialogs.Asked().isEmpty());
}

TEST_F(ChartViewDrawCommandsTest, ReferenceLinesRoundTripThroughDialogFileAndChart)
{
    CKLineView& v = Open(0);
    const QString path = ReferenceLinesPath(kGold);
    ASSERT_FALSE(path.isEmpty());
    // Both prices are exact in binary, so they survive the trip through the file's text and can be
    // compared with plain equality.
    m_dialogs.edited = {1.25f, 1850.5f};
    v.OnViewCommand(32919);
    EXPECT_TRUE(m_dialogs.shown.empty());  // no file yet
    EXPECT_EQ(m_dialogs.shownCode, kGold);
    EXPECT_EQ(v.KLine().m_referencePrices, m_dialogs.edited);
    // The next command does two jobs: the dialog must be handed the two saved prices, and its
    // accepted empty answer must then be stored.
    m_dialogs.edited.clear();
    v.OnViewCommand(32919);
    EXPECT_EQ(m_dialogs.shown, (std::vector<float>{1.25f, 1850.5f}));

    // Edited to empty: the declaration only; the chart has no lines.
    QFile file(path);
    // Opened without text mode, so the carriage return and line feed reach the byte comparison
    // unchanged.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    file.close();
    EXPECT_TRUE(v.KLine().m_referencePrices.empty());

    // Cancel touches nothing; prices that are not finite are not written.
    m_dialogs.edited = {2.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    v.OnViewCommand(32919);
    // Three prices were accepted, but the infinity and the NaN are dropped one by one; the finite
    // 2.0 beside them is still saved.
    EXPECT_EQ(ReadReferenceLinesFile(path), std::vector<float>{2.0f});
    // The fake now returns false and leaves the prices it was given alone, so the file must keep
    // the 2.0 of the last save.
    m_dialogs.ok = false;
    m_dialogs.edited = {9.0f};
    v.OnViewCommand(32919);
    EXPECT_EQ(ReadReferenceLinesFile(path), std::vector<float>{2.0f});
}

TEST_F(ChartViewDrawCommandsTest, ReferenceLinesWriteFailuresKeepWhatIsOnDisk)
{
    CKLineView& v = Open(0);
    const QString path = ReferenceLinesPath(kGold);
    m_dialogs.edited = {3.5f};
    // A first successful save creates the folder and the 3.5 that the failures below must leave in
    // place.
    v.OnViewCommand(32919);
    const QString dir = QFileInfo(path).absolutePath();
    if (geteuid() != 0) {  // root writes into read-only folders anyway
        // Without write permission no file can be created or replaced in the folder; the execute
        // bit stays so that the existing file can still be reached.
        ASSERT_TRUE(QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        m_dialogs.edited = {4.5f, 5.5f};
        v.OnViewCommand(32919);
        // Restored before the checks, because the removal and the folder creation further down
        // need to write here again.
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_EQ(ReadReferenceLinesFile(path), std::vector<float>{3.5f});
        // The chart keeps 3.5 as well: its lines follow what was really saved, not what the dialog
        // returned.
        EXPECT_EQ(v.KLine().m_referencePrices, std::vector<float>{3.5f});
    }
    // A folder where the file belongs is moved aside whole with the date,
    // and the new lines are saved in its place.
    ASSERT_TRUE(QFile::remove(path));
    // Creates a folder bearing the file's own name with another inside it, so it is not empty and
    // cannot simply be removed as an empty folder could.
    ASSERT_TRUE(QDir(dir).mkpath(QStringLiteral("%1.xml/kept").arg(kGold)));
    m_dialogs.edited = {6.5f};
    v.OnViewCommand(32919);
    // The name looked for is the file's path, a dot and the ISO date; finding the inner folder
    // under it shows that the contents moved along.
    EXPECT_TRUE(QFileInfo(path + QLatin1Char('.') + QDate::currentDate().toString(Qt::ISODate) +
                          QStringLiteral("/kept"))
                    .isDir());
    EXPECT_EQ(ReadReferenceLinesFile(path), std::vector<float>{6.5f});
    EXPECT_EQ(v.KLine().m_referencePrices, std::vector<float>{6.5f});

    // A user name that cannot name a folder: nothing asked, read or written.
    GetConfig()->m_strUserName = QStringLiteral("../escape");
    // Earlier commands left kGold here. Cleared, it shows whether the dialog is opened again.
    m_dialogs.shownCode = 0;
    v.OnViewCommand(32919);
    EXPECT_EQ(m_dialogs.shownCode, 0);
    // Checks the place where "../escape" would lead if it were joined to a folder directly below
    // the data folder.
    EXPECT_FALSE(QFileInfo::exists(QDir(m_dataDir.path()).filePath(QStringLiteral("escape"))));
}

TEST_F(ChartViewDrawCommandsTest, PriceLineCommandsPostTheirCodesToTheToolsWindow)
{
    CKLineView& v = Open(0);
    const uint32_t m = CToolsWnd::kCommandMessage;
    // Twelve ids are all accepted but leave only seven messages, with code 104 twice. True
    // therefore means that the command is known, not that something was posted.
    for (int id = 40012; id <= 40023; ++id)
        EXPECT_TRUE(v.OnViewCommand(id));
    EXPECT_EQ(m_shell.posted, (QStringList{QStringLiteral("%1 109").arg(m), QStringLiteral("%1 110").arg(m),
                                           QStringLiteral("%1 104").arg(m), QStringLiteral("%1 111").arg(m),
                                           QStringLiteral("%1 112").arg(m), QStringLiteral("%1 113").arg(m),
                                           QStringLiteral("%1 104").arg(m)}));
    m_shell.posted.clear();
    m_shell.exists = false;
    // Runs the path where the post fails: the fake refuses, and the command has to cope with that.
    v.OnViewCommand(40012);
    EXPECT_TRUE(m_shell.posted.isEmpty());
}

TEST_F(ChartViewDrawCommandsTest, TradeLinesToggleAndRightSpaceFollowTheMode)
{
    CKLineView& v = Open(0);
    // Read rather than assumed, so the test holds whichever way the lines start.
    const bool before = v.OrderLines().ShowPositionLines();
    v.OnViewCommand(8004);
    EXPECT_NE(v.OrderLines().ShowPositionLines(), before);
    // The old value goes in as the last argument, so an answer that merely echoed it would fail;
    // the toggle has to be stored.
    EXPECT_EQ(GetUserUsageHabit()->GetChartFlag(v.m_nChartIndex, QStringLiteral("JYX"), before), !before);
    v.OnViewCommand(8004);
    EXPECT_EQ(v.OrderLines().ShowPositionLines(), before);

    // The time-sharing chart has no right space.
    const int space = v.KLine().m_nRightSpace;
    v.SwitchMode(1);
    m_panes.calls.clear();
    // Asks for the opposite of the current state: with a space of 20 it asks for none, with 0 it
    // asks for some. A request that was not ignored would therefore change the value.
    v.SetRightSpace(space == 0);
    EXPECT_EQ(v.KLine().m_nRightSpace, space);
    EXPECT_TRUE(m_panes.calls.isEmpty());
    v.SwitchMode(2);
    // Clears what the mode switch itself logged, so that the one call expected below stands alone.
    m_panes.calls.clear();
    v.SetRightSpace(true);
    EXPECT_EQ(m_panes.calls, QStringList{QStringLiteral("tick right space 20")});
}

TEST_F(ChartViewDrawCommandsTest, AverageAndPendingLinesFollowTheFlagsWhileThePricePaneShows)
{
    CKLineView& v = Open(0);
    ChartLineFlags& flags = GetChartLineFlags();
    // A copy, while flags is a reference to the shared object; the last line writes the copy back
    // for the tests that follow.
    const ChartLineFlags saved = flags;
    flags.DealAverageLine = 1;
    flags.ConsignLine = 1;
    // Both flags are on, so a hidden price pane is the one thing left that can keep the lines off.
    v.KLine().m_panes[0].visible = 0;
    v.SetAveragePriceLine();
    v.SetPendingOrderLines();
    EXPECT_FALSE(v.OrderLines().ShowAverageLines());
    EXPECT_FALSE(v.OrderLines().ShowPendingLines());
    v.KLine().m_panes[0].visible = 1;
    // Writing the visible field runs no code, so both setters are called again to weigh flag and
    // pane anew.
    v.SetAveragePriceLine();
    v.SetPendingOrderLines();
    EXPECT_TRUE(v.OrderLines().ShowAverageLines());
    EXPECT_TRUE(v.OrderLines().ShowPendingLines());
    flags = saved;
}

TEST_F(ChartViewDrawCommandsTest, PickedFormulaShowsOnlyTheFormulaMenuAndItsChoiceIsRun)
{
    CKLineView& v = Open(1);
    // The formula menu depends on what the current chart reports as selected, here the
    // time-sharing fake of mode 1.
    m_panes.fenShi->selected = QStringLiteral("MACD");
    QList<int> shownIds;
    CPopupMenu::SetTrackHookForTesting([&](const CPopupMenu& menu) {
        for (int i = 0; i < menu.ItemCount(); ++i)
            shownIds << menu.CommandAt(i);
        // The same hook both records the ids and picks 33416, so a single right click covers the
        // menu and the command it runs.
        return 33416;
    });
    v.ShowContextMenu(QPoint(5, 5));
    EXPECT_EQ(shownIds, (QList<int>{33415, 33416, 33417}));
    // The name comes from the chart's selection, as the menu only hands back an id.
    EXPECT_TRUE(m_dialogs.Asked().contains(QStringLiteral("parameters MACD")));

    // The full tick list shows no menu.
    shownIds.clear();
    v.SwitchMode(4);
    v.ShowContextMenu(QPoint(5, 5));
    // The hook is still installed and would have added ids, so an empty list means that no menu
    // was tracked.
    EXPECT_TRUE(shownIds.isEmpty());
    // The hook refers to shownIds and has to go before that list does.
    CPopupMenu::SetTrackHookForTesting({});
}

TEST_F(ChartViewDrawCommandsTest, LayoutPopupChecksTheHabitsChartMode)
{
    const int saved = GetUserUsageHabit()->m_nChartMode;
    const struct {
        int habit;
        std::vector<bool> checks;
    } cases[] = {{0, {true, false, false}}, {2, {false, false, true}}, {7, {false, false, false}}};
    for (const auto& c : cases) {
        CPopupMenu menu;
        // An item already present puts the new popup at index 1 and shows that appending leaves
        // the menu's content in place.
        menu.AppendItem(1, QStringLiteral("kept"));
        GetUserUsageHabit()->m_nChartMode = c.habit;
        // Needs no view, only the habit, which has to be set before the call because the check
        // marks are fixed as the items are appended.
        CKLineView::AppendLayoutMenu(menu);
        ASSERT_EQ(menu.ItemCount(), 2);
        EXPECT_EQ(menu.TextAt(1), LoadTextRes(63511));
        const CPopupMenu* layouts = menu.SubMenu(1);
        ASSERT_TRUE(layouts);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(layouts->CommandAt(i), 8006 + i);
            // Command ids rise by one but the text ids by three, so item 2 is command 8008 with
            // text 33460.
            EXPECT_EQ(layouts->TextAt(i), LoadTextRes(std::array{33454, 33457, 33460}[size_t(i)]));
            // The mode is the index of the checked item: 0 checks the first, 2 the third, and 7
            // matches none of the three.
            EXPECT_EQ(layouts->IsCheckedAt(i), c.checks[size_t(i)]) << c.habit << " item " << i;
        }
    }
    GetUserUsageHabit()->m_nChartMode = saved;
}

}  // namespace
