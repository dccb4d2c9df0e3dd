// The summary grids of pending orders, today's deals and today's profit and
// loss: rows keyed by product code and side, sums, rows leaving at a zero
// count, and exactly one totals row last.
#include "trade_panel_rows_fixture.h"

#include "tradepanel/summary_grids.h"

#include "app/config/config.h"
#include "shell/change_color.h"
#include "trade/store/trade_data.h"

namespace {

class SummaryTest : public DealRowsTest {
protected:
    void SetUp() override
    {
        DealRowsTest::SetUp();
        // The store's per-product totals outlive its lists (a log-out clears them): start from none.
        for (const char* code : {"XAUUSD", "EURUSD"})
            store().ClearOneProductInfo(code);
    }
    // A position opened and its product's totals kept as the hub keeps them.
    void Open(int id, TradeProduct* product, int dir, double lots, double open, double profit)
    {
        QMR7_CHICANG_INDENT* row = AddPosition(id, product->code.toLatin1().constData(), dir, open, profit);
        row->lots = lots;
        product->positionRows.push_back(row);
        store().AddProductInfo(Totals(*row, lots, open, profit));
        store().m_openProfitTotal += profit;
        views_->UpdateSummaryRows(0, product->source);
    }
    void Close(int id, TradeProduct* product, double open, double profit)
    {
        QMR7_CHICANG_INDENT* row = store().FindPositionRow(QString::number(id));
        const ProductInfo totals = Totals(*row, row->lots, open, profit);
        std::erase(product->positionRows, row);
        views_->RemoveChiCangList(QString::number(id));
        store().RemovePositionRow(QString::number(id));
        store().DeleteProductInfo(totals);
        store().m_openProfitTotal -= profit;
        views_->UpdateSummaryRows(0, product->source);
    }
    static ProductInfo Totals(const QMR7_CHICANG_INDENT& row, double lots, double open, double profit)
    {
        ProductInfo info;
        info.code = row.code;
        info.direction = row.direction;
        info.buy = {lots, lots * open, profit};
        return info;
    }

    static constexpr int SPos = CDlgIndent::kGridSummaryPositions;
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
    // The rows are renamed with the other grids.
    EXPECT_EQ(Cell(SD, 1, 0), QStringLiteral("黄金"));
    views_->RefreshProductNames();
    EXPECT_EQ(Cell(SD, 1, 0), QStringLiteral("Gold"));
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

TEST_F(SummaryTest, PositionsNewProductOnTopTotalsLastRowLeavesWithItsLastPosition)
{
    TradeProduct* gold = AddProduct(kGold);
    TradeProduct* euro = AddProduct(kEuro);
    Open(1, gold, 1, 0.1, 2000.0, 0);
    // The first call appends the totals row with only its label.
    ASSERT_EQ(Rows(SPos), 2);
    EXPECT_EQ(Cell(SPos, 2, 0), LoadTextRes(PanelSummaryGrids::kTextTotal));
    EXPECT_TRUE(Cell(SPos, 2, 2).isEmpty());
    Open(2, gold, 1, 0.3, 2004.0, -0.005);
    ASSERT_EQ(Rows(SPos), 2);
    EXPECT_EQ(Cell(SPos, 1, 2), QStringLiteral("0.40"));
    EXPECT_EQ(Cell(SPos, 1, 3), QStringLiteral("2003.00"));  // (200 + 601.2) / 0.4
    EXPECT_EQ(Cell(SPos, 1, 4), QStringLiteral("-0.01"));    // -0.005 away from zero
    EXPECT_EQ(Cell(SPos, 2, 2), QStringLiteral("0.40"));
    EXPECT_EQ(Cell(SPos, 2, 4), QStringLiteral("-0.01"));
    EXPECT_EQ(Colour(SPos, 2, 4), Down());

    Open(3, euro, 2, 0.2, 1.1, 0.009);
    ASSERT_EQ(Rows(SPos), 3);
    EXPECT_EQ(Cell(SPos, 1, 1), LoadTextRes(23561));  // the new product on top
    EXPECT_EQ(Cell(SPos, 1, 3), QStringLiteral("1.10000"));
    EXPECT_EQ(Cell(SPos, 3, 2), QStringLiteral("0.60"));
    EXPECT_EQ(Cell(SPos, 3, 4), QStringLiteral("0.00"));  // +0.004

    // A quote of gold, now below the new row, writes gold's row and only it.
    ProductInfo* goldTotals = store().FindProductInfoByName("XAUUSD");
    goldTotals->buy[2] += 7;
    store().m_openProfitTotal += 7;
    views_->UpdateSummaryRows(0, gold->source);
    EXPECT_EQ(Cell(SPos, 2, 4), QStringLiteral("7.00"));  // 6.995
    EXPECT_EQ(Colour(SPos, 2, 4), Up());
    EXPECT_EQ(Cell(SPos, 1, 4), QStringLiteral("0.01"));
    EXPECT_EQ(Cell(SPos, 3, 4), QStringLiteral("7.00"));
    // A position the store gained before its product's next quote counts in
    // the total lots at any product's quote.
    QMR7_CHICANG_INDENT* late = AddPosition(4, "EURUSD", 2, 1.1);
    late->lots = 0.5;
    euro->positionRows.push_back(late);
    store().AddProductInfo(Totals(*late, 0.5, 1.1, 0));
    views_->UpdateSummaryRows(0, gold->source);
    EXPECT_EQ(Cell(SPos, 1, 2), QStringLiteral("0.20"));
    EXPECT_EQ(Cell(SPos, 3, 2), QStringLiteral("1.10"));
    Close(4, euro, 1.1, 0);
    EXPECT_EQ(Cell(SPos, 3, 2), QStringLiteral("0.60"));

    Close(3, euro, 1.1, 0.009);
    ASSERT_EQ(Rows(SPos), 2);
    EXPECT_EQ(Cell(SPos, 1, 2), QStringLiteral("0.40"));
    Close(1, gold, 2000.0, 0);
    Close(2, gold, 2004.0, -0.005);
    EXPECT_EQ(Rows(SPos), 0);
}

TEST_F(SummaryTest, TheNameColumnNarrowsWhenTheWidestProductLeaves)
{
    const QString wide = QStringLiteral("现货黄金（伦敦金）连续合约");
    TradeProduct* gold = AddProduct(kGold, wide, wide, wide);
    TradeProduct* euro = AddProduct(kEuro, QStringLiteral("欧元"), QStringLiteral("歐元"), QStringLiteral("Euro"));
    Open(1, gold, 1, 0.1, 2000.0, 0);
    Open(2, euro, 1, 0.1, 1.1, 0);
    ASSERT_EQ(Cell(SPos, 2, 0), wide);
    const int before = Grid(SPos).GetColumnWidth(0);
    Close(1, gold, 2000.0, 0);
    ASSERT_EQ(Rows(SPos), 2);
    EXPECT_LT(Grid(SPos).GetColumnWidth(0), before);
}

TEST_F(SummaryTest, TheSummaryClosesWhenTheLastPositionGoes)
{
    TradeProduct* gold = AddProduct(kGold);
    Open(1, gold, 1, 0.1, 2000.0, 0);
    if (!panel_->IsSummaryShown())
        panel_->OnToggleSummary(0, 0);
    ASSERT_TRUE(panel_->IsSummaryShown());
    Close(1, gold, 2000.0, 0);
    EXPECT_FALSE(panel_->IsSummaryShown());
    EXPECT_EQ(GetConfig()->m_nTradePanelExpanded, 0);
}

}  // namespace
