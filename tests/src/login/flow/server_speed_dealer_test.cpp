// The speed-test dialog against the in-process dealer: both server groups
// measured by the real speed test, rated and sorted, and a chosen pair
// handed to the login.
#include "login_flow_fixture.h"
#include "login/server_speed_dialog.h"
#include "ui/grid/grid_ctrl.h"
#include "ui/grid/grid_skin_handlers.h"

namespace loginflow {
namespace {

TEST_F(LoginFlowFixture, SpeedDialogRatesTheDealersServersAndUsesTheChosenPair)
{
    RegisterGridDrawingHandlers();  // as the terminal's start-up does
    GetConfig()->m_bDemo = 1;
    CDlgTestServerSpeed dialog;
    dialog.OnInitDialog();
    dialog.show();
    ASSERT_GT(dialog.Grid(0)->GetRowCount(), 1);
    ASSERT_GT(dialog.Grid(1)->GetRowCount(), 1);
    EXPECT_FALSE(dialog.StartButton()->isEnabled());
    ASSERT_TRUE(WaitUntil([&] { return dialog.StartButton()->isEnabled(); }, 30000));
    for (int g = 0; g < CDlgTestServerSpeed::kGroups; ++g) {
        CGridCtrl* grid = dialog.Grid(g);
        SCOPED_TRACE(g);
        // The best server is on top, rated and usable; every delay is a number.
        EXPECT_EQ(grid->GetItemData(1, CDlgTestServerSpeed::kColRating), 1);
        int previous = -1;
        for (int r = 1; r < grid->GetRowCount(); ++r) {
            bool number = false;
            const int delay = grid->GetItemText(r, CDlgTestServerSpeed::kColDelay).toInt(&number);
            EXPECT_TRUE(number) << r;
            EXPECT_GE(delay, previous);
            previous = delay;
        }
    }

    std::vector<QString> handed;
    dialog.SetChosenServerHandlers(
        [&](const QString& host, int port) {
            handed.push_back(QStringLiteral("market"));
            m_dialog->UseChosenMarketServer(host, port);
        },
        [&](const QString& host, int port) {
            handed.push_back(QStringLiteral("trade"));
            UseChosenTradeServer(host, port);
        });
    for (CGridCtrl* grid : {dialog.Grid(0), dialog.Grid(1)}) {
        paint::Rect cell;
        ASSERT_TRUE(grid->GetCellRect(1, CDlgTestServerSpeed::kColServer, cell));
        logintest::Click(&dialog, grid->mapTo(&dialog, cell.ToQRect().center()));
    }
    const auto& trade = dialog.Group(1).servers[dialog.Grid(1)->GetItemData(1, 0)];
    logintest::Click(&dialog, dialog.UseSelectedButton()->geometry().center());
    EXPECT_EQ(handed, (std::vector<QString>{"market", "trade"}));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(GetConfig()->GetSavedTradeHost(), trade.host);
    EXPECT_EQ(GetConfig()->m_nSavedTradePort, trade.port);
    // The market data connects to the chosen server.
    EXPECT_TRUE(WaitUntil([] { return GetState()->m_nQuoteState == 1 || GetState()->m_nQuoteState == 3; }, 10000));
}

// Before the first login the frame has tested no server, and the chosen one
// serves quotes or history, never both: either choice leaves both kinds of
// market data a server.
TEST_F(LoginFlowFixture, EitherChosenMarketServerBeforeALoginLeavesQuotesAndHistoryTheirServers)
{
    GetConfig()->m_bDemo = 1;
    const auto up = [](int state) { return state == 1 || state == 3; };
    for (const quint16 chosen : {m_server->ports().history, m_server->ports().quote}) {
        SCOPED_TRACE(chosen == m_server->ports().history ? "history server chosen" : "quote server chosen");
        GetState()->m_nQuoteState = 0;
        GetState()->m_nHistoryState = 0;
        m_dialog->UseChosenMarketServer(QStringLiteral("127.0.0.1"), chosen);
        EXPECT_TRUE(WaitUntil([&] { return up(GetState()->m_nQuoteState) && up(GetState()->m_nHistoryState); }, 10000))
            << "quote state " << GetState()->m_nQuoteState << ", history state " << GetState()->m_nHistoryState;
    }
}

}  // namespace
}  // namespace loginflow
