// Today's deals and today's P/L rows: which deal lands in which grid with
// which kind, open/close mark and side, the opening price a closing row
// finds, empty id cells, amounts that are not numbers, newest first.
#include "trade_panel_rows_fixture.h"

#include "app/color/trade_panel_roles.h"
#include "data/server_clock.h"
#include "shell/change_color.h"
#include "trade/store/trade_data.h"

#include <limits>

namespace {

TEST_F(DealRowsTest, KindMarkAndSideByReason)
{
    AddProduct(kGold);
    struct Case {
        int reason, dr;
        int kind;  // 0: empty
        bool opening;
        int side;  // shown in the deals grid
        bool stopOut;
    };
    const Case cases[] = {
        {1, 1, 15093, true, 23558, false},   // market open: its own side
        {2, 2, 8821, true, 23561, false},    // limit order filled
        {4, 1, 8818, true, 23558, false},    // stop order filled
        {8, 2, 15093, false, 23558, false},  // a sell deal closes a buy position
        {16, 2, 29279, false, 23558, false}, // a buy closed by its stop loss
        {32, 1, 29282, false, 23561, false}, // a sell closed by its take profit
        {64, 1, 15093, false, 23561, true},  // stop out
        {128, 2, 15093, false, 23558, false},
        {160, 1, 15093, false, 23561, false},
    };
    uint32_t id = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const int winRows = Rows(W);
        Route(Deal(++id, c.reason, c.dr, 2001.5, 9, 0));
        EXPECT_EQ(Cell(D, 1, 0), QString::number(id));
        EXPECT_EQ(Cell(D, 1, 3), LoadTextRes(c.kind));
        EXPECT_EQ(Cell(D, 1, 4), LoadTextRes(c.opening ? 7600 : 95001));
        EXPECT_EQ(Cell(D, 1, 5), LoadTextRes(c.side));
        EXPECT_EQ(Cell(D, 1, 10), c.stopOut ? LoadTextRes(15087) : QString());
        EXPECT_EQ(Rows(W), winRows + (c.opening ? 0 : 1));
        if (!c.opening) {
            // The P/L row shows the deal's own side.
            EXPECT_EQ(Cell(W, 1, 1), LoadTextRes(c.dr == 1 ? 23558 : 23561));
            EXPECT_EQ(Cell(W, 1, 8), QString::number(id));
        }
    }
    // The texts the hub's summary lines read stay where they are.
    EXPECT_EQ(Cell(D, 1, 6), QStringLiteral("0.30"));
    EXPECT_EQ(Cell(D, 1, 8), QStringLiteral("2001.50"));
    EXPECT_EQ(Cell(D, 1, 9), FormatDisplayTime(1'700'000'000 + id));
    EXPECT_EQ(views_->TradePanelCell(TradePanelGrid::TodayDeals, 0), QString::number(id));
    EXPECT_EQ(views_->TradePanelCell(TradePanelGrid::TodayProfit, 4), QStringLiteral("2001.50"));
    // An unknown reason fills no kind text.
    EXPECT_TRUE(TradePanelViews::DealKindText(3).isEmpty());
}

TEST_F(DealRowsTest, ClosingRowCarriesTheOpeningAndTheMoneyNewestFirst)
{
    AddProduct(kGold);
    Route(Deal(1, 1, 1, 1990.25, 40, 70));
    QMR7_DATA_DEAL close = Deal(2, 8, 2, 2000.00, 40, 0);
    close.Profit = -12.345;
    close.Swap = 0.004;
    close.Commission = -0.005;
    Route(close);
    // A position opened on an earlier day, never seen opening, closed without a position id.
    QMR7_DATA_DEAL orphan = Deal(3, 16, 1, 1980.00, 0, 0);
    orphan.Profit = 0.0005;
    orphan.Commission = std::numeric_limits<double>::quiet_NaN();
    Route(orphan);

    ASSERT_EQ(Rows(D), 3);
    EXPECT_EQ(Cell(D, 3, 1), QStringLiteral("70"));
    EXPECT_TRUE(Cell(D, 2, 1).isEmpty());  // order id 0
    EXPECT_EQ(Cell(D, 2, 7), QStringLiteral("-0.01"));
    EXPECT_EQ(Cell(D, 1, 7), QStringLiteral("---"));

    ASSERT_EQ(Rows(W), 2);
    // Newest first: the orphan on top.
    EXPECT_EQ(Cell(W, 1, 8), QStringLiteral("3"));
    EXPECT_TRUE(Cell(W, 1, 9).isEmpty());
    EXPECT_TRUE(Cell(W, 1, 3).isEmpty());
    EXPECT_TRUE(Cell(W, 1, 10).isEmpty());
    EXPECT_EQ(Cell(W, 1, 7), QStringLiteral("0.00"));
    EXPECT_EQ(Colour(W, 1, 7), GetChangeColor(0));

    EXPECT_EQ(Cell(W, 2, 3), QStringLiteral("1990.25"));
    EXPECT_EQ(Cell(W, 2, 10), FormatDisplayTime(1'700'000'001));
    EXPECT_EQ(Cell(W, 2, 4), QStringLiteral("2000.00"));
    EXPECT_EQ(Cell(W, 2, 5), QStringLiteral("0.00"));
    EXPECT_EQ(Cell(W, 2, 6), QStringLiteral("-0.01"));
    EXPECT_EQ(Cell(W, 2, 7), QStringLiteral("-12.35"));
    EXPECT_EQ(Colour(W, 2, 7), Down());
    EXPECT_EQ(Cell(W, 2, 9), QStringLiteral("40"));
    EXPECT_EQ(Grid(W).GetRowHeight(1), 30);

    // The settlement starts a new day: both lists empty.
    views_->ClearDayLists();
    EXPECT_EQ(Rows(D), 0);
    EXPECT_EQ(Rows(W), 0);
    EXPECT_EQ(Rows(CDlgIndent::kGridSummaryProfit), 0);
}

TEST_F(DealRowsTest, ASymbolWithoutAProductTakesTheDefaultDigits)
{
    QMR7_DATA_DEAL d = Deal(1, 1, 1, 1.234561);
    d.Symbol = QStringLiteral("NOSUCH");
    Route(d);
    ASSERT_EQ(Rows(D), 1);
    EXPECT_EQ(Cell(D, 1, 8), QStringLiteral("1.23456"));
}

}  // namespace
