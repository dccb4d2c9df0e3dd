// The summary grids of pending orders, today's deals and today's profit and
// loss: rows keyed by product code and side, sums, rows leaving at a zero
// count, and exactly one totals row last.
#include "trade_panel_rows_fixture.h"

#include "tradepanel/summary_grids.h"

#include "app/config/config.h"
#include "shell/change_color.h"
#include "trade/store/trade_data.h"

namespace {

const PanelRowsTest::Product kGold{"XAUUSD", "XAU", 2, 10, 2000.00, 2000.50};
const PanelRowsTest::Product kEuro{"EURUSD", "EUR", 5, 10, 1.10000, 1.10050};

class SummaryTest : public DealRowsTest {
protected:
    static constexpr int SO = CDlgIndent::kGridSummaryOrders, SD = CDlgIndent::kGridSummaryDeals,
                         SP = CDlgIndent::kGridSummaryProfit;
};

TEST_F(SummaryTest, PendingOrdersAreCountedPerProductAndSideAndLeaveAtZero)
{
    AddProduct(kGold);
    const QMR7_DATA_ORDER a = AddOrder(1, "XAUUSD", 1, 2, 1990);
    const QMR7_DATA_ORDER b = AddOrder(2, "XAUUSD", 1, 2, 1980);
    const QMR7_DATA_ORDER c = AddOrder(3, "XAUUSD", 2, 2, 2010);
    ASSERT_EQ(Rows(SO), 2);
    EXPECT_EQ(Cell(SO, 1, 1), LoadTextRes(PanelSummaryGrids::kTextOrderBuy));
    EXPECT_EQ(Cell(SO, 1, 2), QStringLiteral("0.40"));
    EXPECT_EQ(Cell(SO, 1, 3), QStringLiteral("2"));
    EXPECT_EQ(Cell(SO, 2, 1), LoadTextRes(PanelSummaryGrids::kTextOrderSell));

    views_->UpdateOrderList(a);  // a change adds nothing
    EXPECT_EQ(Cell(SO, 1, 3), QStringLiteral("2"));
    views_->RemoveOrderList(a);
    EXPECT_EQ(Cell(SO, 1, 2), QStringLiteral("0.20"));
    EXPECT_EQ(Cell(SO, 1, 3), QStringLiteral("1"));
    views_->RemoveOrderList(b);
    ASSERT_EQ(Rows(SO), 1);
    EXPECT_EQ(Cell(SO, 1, 1), LoadTextRes(PanelSummaryGrids::kTextOrderSell));
    // A removal without a row changes nothing.
    views_->Summary().UpdateOrderSummary(0, b);
    EXPECT_EQ(Rows(SO), 1);
    EXPECT_EQ(Cell(SO, 1, 3), QStringLiteral("1"));
    (void)c;
}

TEST_F(SummaryTest, DealsAreSummedUnderThePositionsSideOneRowAcrossALanguageSwitch)
{
    AddProduct(kGold, QStringLiteral("黄金"), QStringLiteral("黃金"), QStringLiteral("Gold"));
    Route(Deal(1, 1, 1, 1990, 40));  // opens a buy
    GetConfig()->m_nNameDisplay = 2;
    Route(Deal(2, 16, 2, 1980, 40));  // its stop loss: a sell deal of the buy position
    ASSERT_EQ(Rows(SD), 1);
    EXPECT_EQ(Cell(SD, 1, 1), LoadTextRes(23558));
    EXPECT_EQ(Cell(SD, 1, 2), QStringLiteral("0.60"));
    EXPECT_EQ(views_->Summary().FindRow(SD, QStringLiteral("XAUUSD"), 1), 1);
}

TEST_F(SummaryTest, TodaysProfitEndsWithOneTotalsRowOfTheSums)
{
    AddProduct(kGold, QStringLiteral("黄金"), QStringLiteral("黃金"), QStringLiteral("Gold"));
    AddProduct(kEuro);
    struct Step {
        const char* code;
        int dr;
        double profit, swap, commission;
    };
    const Step steps[] = {
        {"XAUUSD", 2, 10.004, -0.5, -1},
        {"EURUSD", 1, -20.0, 0, -0.005},
        {"XAUUSD", 2, 5.0, -0.25, -1},  // same product and side after a name switch: summed
        {"XAUUSD", 1, -0.005, 0, 0},
    };
    uint32_t id = 10;
    for (const Step& s : steps) {
        QMR7_DATA_DEAL d = Deal(++id, 8, s.dr, 1);
        d.Symbol = QString::fromLatin1(s.code);
        d.Profit = s.profit;
        d.Swap = s.swap;
        d.Commission = s.commission;
        Route(d);
        GetConfig()->m_nNameDisplay = 2;
        // Exactly one totals row, and it is last.
        int totals = 0;
        for (int r = 1; r <= Rows(SP); ++r) {
            const PanelSummaryGrids::Record* rec = views_->Summary().RecordOf(SP, r);
            ASSERT_NE(rec, nullptr);
            totals += rec->total ? 1 : 0;
        }
        EXPECT_EQ(totals, 1);
        EXPECT_TRUE(views_->Summary().RecordOf(SP, Rows(SP))->total);
    }
    ASSERT_EQ(Rows(SP), 4);
    EXPECT_EQ(Cell(SP, 1, 2), QStringLiteral("0.60"));
    EXPECT_EQ(Cell(SP, 1, 3), QStringLiteral("-0.75"));
    EXPECT_EQ(Cell(SP, 1, 4), QStringLiteral("-2.00"));
    EXPECT_EQ(Cell(SP, 1, 5), QStringLiteral("15.00"));
    EXPECT_EQ(Cell(SP, 2, 4), QStringLiteral("-0.01"));
    EXPECT_EQ(Cell(SP, 3, 5), QStringLiteral("-0.01"));
    EXPECT_EQ(Colour(SP, 2, 5), Down());
    EXPECT_EQ(Cell(SP, 4, 0), LoadTextRes(PanelSummaryGrids::kTextTotal));
    EXPECT_EQ(Cell(SP, 4, 2), QStringLiteral("1.20"));
    EXPECT_EQ(Cell(SP, 4, 5), QStringLiteral("-5.00"));
    EXPECT_EQ(Colour(SP, 4, 5), Down());
    EXPECT_EQ(Grid(SP).GetRowHeight(1), PanelSummaryGrids::kProductRowHeight);

    // Emptied with the other lists: the records go too, and the next deal starts afresh.
    panel_->ClearAllGrids();
    QMR7_DATA_DEAL d = Deal(99, 8, 2, 1);
    d.Profit = 1;
    Route(d);
    ASSERT_EQ(Rows(SP), 2);
    EXPECT_EQ(Cell(SP, 2, 5), QStringLiteral("1.00"));
}

}  // namespace
