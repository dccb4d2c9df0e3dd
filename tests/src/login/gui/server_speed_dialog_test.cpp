// The server speed-test dialog: results into rated rows, the row order, the
// row choice by real clicks and the use of a chosen pair, fed by a fake
// speed-test object.
#include "server_speed_dialog_fixture.h"

#include "app/lang/lang_public.h"
#include "ui/controls/png_button.h"

#include <QKeyEvent>

namespace speedtest_dialog {
namespace {

using logintest::Click;
using logintest::Pump;

// The tests write server lists and fill the fake library's results, then open the dialog, post a
// finished-test message for each kind they need and read back the grids. Group 0 holds the market
// servers and group 1 the trade servers, matching the kinds used as indexes into the fake's
// results. Row 0 of a grid is its header, and sorting moves the rows below it, so tests look up a
// server through the index stored in its check column. Expected captions come from the same text
// table as the dialog's, by id.
QString Text(int id) { return LoadLangString(id); }

// The two lists differ in length, so a mix-up of the groups would show in the row counts.
TEST_F(SpeedDialogFixture, OpeningListsBothGroupsAndStartsBothTests)
{
    PutServers(kSpeedTestMarketServers, 2);
    PutServers(kSpeedTestTradeServers, 3);
    CDlgTestServerSpeed& d = OpenDialog();
    EXPECT_EQ(m_library.started, (std::vector<int>{kSpeedTestMarketServers, kSpeedTestTradeServers}));
    // The fake starts demo and option at -1, so a 1 proves that the dialog passed a value. The
    // demo flag is the one the fixture sets in the config.
    EXPECT_EQ(m_library.demo, 1);
    EXPECT_EQ(m_library.option, 1);
    // The header counts as a row: 2 servers give 3 rows, 3 servers give 4.
    ASSERT_EQ(d.Grid(0)->GetRowCount(), 3);
    ASSERT_EQ(d.Grid(1)->GetRowCount(), 4);
    EXPECT_EQ(d.Grid(0)->GetItemText(0, 1), Text(50318));
    // Names are a text plus the server's number counted from 1, so row 2 before any sorting ends
    // in "2".
    EXPECT_EQ(d.Grid(1)->GetItemText(2, 1), Text(50326) + "2");
    EXPECT_EQ(d.Grid(0)->GetItemText(1, 1), Text(50325) + "1");
    EXPECT_EQ(d.Grid(1)->GetItemText(3, 4), "---");
    // The servers vector counts from 0 while names and rows count from 1: index 2 is the third
    // trade server, at 7001 + 2 = 7003.
    EXPECT_EQ(d.Group(1).servers[2].port, 7003);
    EXPECT_TRUE(d.Grid(0)->GetCell(1, 0)->IsCheckBox());

    // The start button comes back only when both groups have reported.
    EXPECT_FALSE(d.StartButton()->isEnabled());
    EXPECT_EQ(d.StartButton()->windowTitle(), Text(50323));
    // The trade group reports first although it was started second, so the button cannot depend on
    // the order of the reports. The fake has no results here, and an empty report still finishes
    // its group.
    Report(kSpeedTestTradeServers);
    EXPECT_FALSE(d.StartButton()->isEnabled());
    Report(kSpeedTestMarketServers);
    EXPECT_TRUE(d.StartButton()->isEnabled());
    EXPECT_EQ(d.StartButton()->windowTitle(), Text(50324));

    // Start tests only the idle groups; the library goes on closing.
    m_library.started.clear();
    // Both groups are idle now, so one click starts both again. The next click finds both running
    // and must add nothing to the two recorded starts.
    Click(&d, d.StartButton()->geometry().center());
    Pump();
    EXPECT_EQ(m_library.started, (std::vector<int>{kSpeedTestMarketServers, kSpeedTestTradeServers}));
    Click(&d, d.StartButton()->geometry().center());
    EXPECT_EQ(m_library.started.size(), 2u);
    // This destroys the dialog, so d must not be used below. The fake is a fixture member of its
    // own and outlives it, which keeps the recorded calls readable.
    m_speed.reset();
    EXPECT_STREQ(m_library.calls.back(), "Uninit");
}

// The delays sit on both sides of the rating limits: 49 and 50, 149 and 150, 9999 and 10000.
TEST_F(SpeedDialogFixture, ResultsBecomeDelayLossAndRating)
{
    PutServers(kSpeedTestTradeServers, 8);
    PutServers(kSpeedTestMarketServers, 2);
    auto port = [](int i) { return Port(kSpeedTestTradeServers, i); };
    // Results are matched to servers by the low 16 bits of the port: server 7 listens on 7008, and
    // its result arrives as 7008 + 65536 = 72544. The fifth argument marks server 1 as the one in
    // use.
    m_library.results[kSpeedTestTradeServers] = {
        Result(port(0), 49, 0, 3),      Result(port(1), 50, 1, 200, 1), Result(port(2), 149, 3, 200),
        Result(port(3), 150, 150, 200), Result(port(4), 9999, 0, 0),    Result(port(5), 10000, 4, 4),
        // index 6 is missing from the results; index 7 answers under its port with a 16-bit wrap
        Result(port(7) + 65536, 300, 0, 4),
    };
    m_library.results[kSpeedTestMarketServers] = {
        Result(Port(kSpeedTestMarketServers, 0), 20, 0, 3, 0, 0),
        Result(Port(kSpeedTestMarketServers, 1), 30, 0, 3, 1, 1),
    };
    CDlgTestServerSpeed& d = OpenDialog();
    Report(kSpeedTestTradeServers);
    Report(kSpeedTestMarketServers);

    struct Expected {
        int group, index;
        QString delay, loss, rating;
        int usable;
    };
    const QString inUse = "(" + Text(50335) + ")";
    const Expected table[] = {
        {1, 0, "49", "0", Text(50336), 1},
        {1, 1, "50", "1", Text(50337) + inUse, 1},
        {1, 2, "149", "1", Text(50337), 1},
        {1, 3, "150", "75", Text(50338), 1},
        {1, 4, "9999", "0", Text(50340), 1},
        {1, 5, "10000", "100", Text(50327), 0},
        {1, 6, "---", "---", Text(50327), 0},
        {1, 7, "300", "0", Text(50339), 1},
        {0, 0, "20", "0", Text(50350), 0},  // fast, but its data source is down
        {0, 1, "30", "0", Text(50336) + inUse, 1},
    };
    for (const Expected& e : table) {
        SCOPED_TRACE(testing::Message() << "group " << e.group << " server " << e.index);
        // RowOf gives -1 for a missing server and 0 would be the header, so the assertion stops
        // before a wrong row is read.
        const int row = RowOf(e.group, e.index);
        ASSERT_GT(row, 0);
        CGridCtrl* grid = d.Grid(e.group);
        EXPECT_EQ(grid->GetItemText(row, 2), e.delay);
        EXPECT_EQ(grid->GetItemText(row, 3), e.loss);
        EXPECT_EQ(grid->GetItemText(row, 4), e.rating);
        EXPECT_EQ(grid->GetItemData(row, 4), e.usable);
    }
    // A delay of -1 marks a server without a result. The one with 10000 ms is just as unusable but
    // keeps its figures.
    EXPECT_EQ(d.Group(1).servers[6].delayMs, -1);
    // Sorted by delay, the server without a result last.
    EXPECT_EQ(Order(1), (std::vector<int>{0, 1, 2, 3, 7, 4, 5, 6}));
    EXPECT_EQ(Order(0), (std::vector<int>{0, 1}));

    // A new test clears the results of its group only.
    d.StartTest(1);
    // The row is looked up again, because the restart may have moved it.
    EXPECT_EQ(d.Grid(1)->GetItemText(RowOf(1, 0), 4), "---");
    EXPECT_EQ(d.Grid(1)->GetItemData(RowOf(1, 0), 4), 0);
    EXPECT_EQ(d.Grid(0)->GetItemText(RowOf(0, 1), 2), "30");
}

TEST_F(SpeedDialogFixture, RowsSortByDelayThenLossWithUntestedLast)
{
    PutServers(kSpeedTestTradeServers, 5);
    PutServers(kSpeedTestMarketServers, 0);
    auto port = [](int i) { return Port(kSpeedTestTradeServers, i); };
    m_library.results[kSpeedTestTradeServers] = {
        Result(port(0), 100, 10, 100), Result(port(1), 100, 0, 100), Result(port(3), 20, 0, 4),
        // nothing sent: ordered as all lost, and never a division by zero
        Result(port(4), 100, 0, 0),
    };
    CDlgTestServerSpeed& d = OpenDialog();
    Report(kSpeedTestTradeServers);
    CGridCtrl* grid = d.Grid(1);
    // Server 3 leads with 20 ms. The three with 100 ms follow by loss: server 1 with 0, server 0
    // with 10 and server 4, which sent nothing, as 100 percent. Server 2 has no result.
    EXPECT_EQ(Order(1), (std::vector<int>{3, 1, 0, 4, 2}));
    // Descending order reverses the tested servers only; server 2 stays at the end.
    grid->SortItems(2, false);
    EXPECT_EQ(Order(1), (std::vector<int>{4, 0, 1, 3, 2}));

    // A double click on the header sorts again by the grid's column and direction.
    grid->SortItems(1, true);
    EXPECT_EQ(Order(1), (std::vector<int>{0, 1, 2, 3, 4}));
    // The rows are in name order at this point, so a sort by delay must still happen after this
    // for the last expectation to hold.
    grid->SetSortColumn(2, true);
    paint::Rect header;
    ASSERT_TRUE(grid->GetCellRect(0, 2, header));
    const QPoint at((header.left + header.right) / 2, (header.top + header.bottom) / 2);
    // The event goes straight to the grid and so uses the grid's coordinates, unlike Click, which
    // gets points in the dialog's.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, grid->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(grid, &dbl);
    Pump();
    EXPECT_EQ(Order(1), (std::vector<int>{3, 1, 0, 4, 2}));
}

TEST_F(SpeedDialogFixture, ClicksChooseRowsAndUseSelectedHandsThePairOver)
{
    PutServers(kSpeedTestMarketServers, 2);
    PutServers(kSpeedTestTradeServers, 2);
    const int m0 = Port(kSpeedTestMarketServers, 0), t1 = Port(kSpeedTestTradeServers, 1);
    m_library.results[kSpeedTestMarketServers] = {Result(m0, 30, 0, 3), Result(m0 + 1, 40, 0, 3)};
    m_library.results[kSpeedTestTradeServers] = {Result(t1, 30, 0, 3)};  // server 0 gave no answer
    CDlgTestServerSpeed& d = OpenDialog();
    std::vector<QString> handed;
    // The handlers prefix what they record, so the final comparison checks the order of the calls
    // as well as the pair.
    d.SetChosenServerHandlers([&](const QString& h, int p) { handed.push_back("market " + h + ":" + QString::number(p)); },
                              [&](const QString& h, int p) { handed.push_back("trade " + h + ":" + QString::number(p)); });
    Report(kSpeedTestMarketServers);
    Report(kSpeedTestTradeServers);

    // Enter and Escape leave the dialog open.
    for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
        // QDialog itself rejects on Escape and presses a default button on Return, so the dialog
        // has to treat these keys differently.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&d, &press);
    }
    Pump();
    EXPECT_TRUE(d.isVisible());

    // Nothing chosen.
    Click(&d, d.UseSelectedButton()->geometry().center());
    Pump();
    ASSERT_EQ(m_box.texts.size(), 1u);
    EXPECT_EQ(m_box.texts.back(), Text(50343));

    // A click chooses, another row takes the check, a second click unchecks.
    CGridCtrl* market = d.Grid(0);
    const int r0 = RowOf(0, 0), r1 = RowOf(0, 1);
    // The clicks land in different columns on purpose: the whole row chooses, not just the check
    // box.
    Click(&d, CellCentre(0, r0, 2));
    EXPECT_TRUE(market->IsItemChecked(r0, 0));
    Click(&d, CellCentre(0, r1, 1));
    EXPECT_FALSE(market->IsItemChecked(r0, 0));
    EXPECT_TRUE(market->IsItemChecked(r1, 0));
    Click(&d, CellCentre(0, r1, 3));
    EXPECT_FALSE(market->IsItemChecked(r1, 0));
    // Checks market server 0 again, so the refusal that follows can only come from the trade side.
    Click(&d, CellCentre(0, r0, 4));

    // The trade server without an answer cannot be used.
    Click(&d, CellCentre(1, RowOf(1, 0), 1));
    // An unanswered server can be checked; it is refused only here, and then the valid market
    // choice is not handed over either.
    Click(&d, d.UseSelectedButton()->geometry().center());
    Pump();
    EXPECT_EQ(m_box.texts.back(), Text(50345));
    EXPECT_TRUE(handed.empty());
    EXPECT_TRUE(d.isVisible());

    Click(&d, CellCentre(1, RowOf(1, 1), 1));
    Click(&d, d.UseSelectedButton()->geometry().center());
    Pump();
    EXPECT_EQ(handed, (std::vector<QString>{"market 127.0.0.1:" + QString::number(m0),
                                            "trade 127.0.0.1:" + QString::number(t1)}));
    // Accepting hides the dialog without destroying it, so its result can still be read.
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_FALSE(d.isVisible());
}

// No handlers are set, so the dialog's own trade handler runs and saves host and port in the
// config. With an empty market list, a trade choice alone is enough to accept.
TEST_F(SpeedDialogFixture, ReturnCancelsAndTheDefaultTradeHandlerKeepsTheChoice)
{
    PutServers(kSpeedTestMarketServers, 0);
    PutServers(kSpeedTestTradeServers, 1);
    m_library.results[kSpeedTestTradeServers] = {Result(Port(kSpeedTestTradeServers, 0), 30, 0, 3)};
    CDlgTestServerSpeed& d = OpenDialog();
    Report(kSpeedTestTradeServers);
    Click(&d, CellCentre(1, 1, 1));
    Click(&d, d.UseSelectedButton()->geometry().center());
    Pump();
    EXPECT_EQ(GetConfig()->GetSavedTradeHost(), "127.0.0.1");
    EXPECT_EQ(GetConfig()->m_nSavedTradePort, Port(kSpeedTestTradeServers, 0));
    EXPECT_EQ(d.result(), QDialog::Accepted);

    // Opening again replaces and destroys the first dialog, so d is no longer valid from here.
    CDlgTestServerSpeed& again = OpenDialog();
    Click(&again, again.ReturnButton()->geometry().center());
    Pump();
    EXPECT_EQ(again.result(), QDialog::Rejected);
    EXPECT_FALSE(again.isVisible());
}

TEST(ServerSpeedTexts, LossPercentAndRatingClasses)
{
    // The shown text and the whole-number percentage differ at the edges. A loss of 1 in 200 shows
    // "1" but counts as 0, and 3 in 200 is 1 in both. With nothing sent and nothing lost the text
    // is "0" while the percentage is 100, which puts such a server behind its equals.
    struct {
        uint32_t lost, sent;
        const char* text;
        int percent;
    } losses[] = {{0, 0, "0", 100}, {0, 7, "0", 0}, {1, 200, "1", 0}, {3, 200, "1", 1}, {150, 200, "75", 75},
                  {5, 0, "100", 100}};
    for (const auto& l : losses) {
        EXPECT_EQ(ServerSpeedLossText(l.lost, l.sent), QString::fromLatin1(l.text)) << l.lost << "/" << l.sent;
        EXPECT_EQ(ServerSpeedLossPercent(l.lost, l.sent), l.percent) << l.lost << "/" << l.sent;
    }
    // Each class includes its lower limit: 50, 150, 300, 500 and 10000. The last delay does not
    // fit a signed 32-bit integer, so the comparison has to be unsigned.
    struct {
        uint32_t delay;
        int text;
        bool usable;
    } ratings[] = {{0, 50336, true},    {49, 50336, true},    {50, 50337, true},  {149, 50337, true},
                   {150, 50338, true},  {299, 50338, true},   {300, 50339, true}, {499, 50339, true},
                   {500, 50340, true},  {9999, 50340, true},  {10000, 50327, false}, {4000000000u, 50327, false}};
    for (const auto& r : ratings) {
        // Starts as the opposite of the expected value, so a function that never writes it fails.
        bool usable = !r.usable;
        EXPECT_EQ(ServerSpeedRatingText(r.delay, &usable), r.text) << r.delay;
        EXPECT_EQ(usable, r.usable) << r.delay;
    }
}

}  // namespace
}  // namespace speedtest_dialog
