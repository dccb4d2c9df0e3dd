// The positions and pending-order rows: cells, colours and near-price marks
// as the hub adds, changes and removes records, the quote path touching only
// its product's rows, names in the chosen language and the quote references
// the rows hold.
#include "trade_panel_rows_fixture.h"

#include "app/color/trade_panel_roles.h"
#include "data/trade_side_link.h"
#include "trade/store/trade_data.h"

namespace {

constexpr COLORREF kNear = TradePanelViews::kNearPriceColour;

TEST_F(PanelRowsTest, PositionCellsCloseAtTheOtherSidesPriceColouredByTheDifference)
{
    AddProduct(kGold);
    struct Case {
        int dir;
        double open;
        const char* close;
        COLORREF colour;
    };
    const COLORREF neutral = TradePanelColour(CLR_TRADE_PANEL_NEUTRAL);
    const Case cases[] = {
        {1, 1999.00, "2000.50", Up()},       // buy: the sale price, above the open
        {1, 2001.00, "2000.50", Down()},     // buy below
        {1, 2000.5004, "2000.50", neutral},  // within 0.001 of the open
        {2, 2001.00, "2000.00", Up()},       // sell: the buy price, below the open
        {2, 1999.00, "2000.00", Down()},
    };
    int id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(id);
        AddPosition(++id, "XAUUSD", c.dir, c.open, -12.345);
        EXPECT_EQ(Cell(P, 1, 4), QString::fromLatin1(c.close));
        EXPECT_EQ(Colour(P, 1, 4), c.colour);
        EXPECT_EQ(Cell(P, 1, 11), QString::number(id));
        EXPECT_EQ(Grid(P).GetItemData(1, 11), id);
        EXPECT_EQ(Cell(P, 1, 9), QStringLiteral("-12.35"));
        EXPECT_EQ(Colour(P, 1, 9), Down());
    }
    // Newest first.
    EXPECT_EQ(Grid(P).GetRowCount(), 1 + 5);
    EXPECT_EQ(Cell(P, 5, 11), QStringLiteral("101"));
    EXPECT_EQ(Cell(P, 1, 1), LoadTextRes(23561));
    EXPECT_EQ(Cell(P, 5, 1), LoadTextRes(23558));
    EXPECT_EQ(Cell(P, 5, 2), QStringLiteral("0.10"));
    EXPECT_EQ(Cell(P, 5, 3), QStringLiteral("1999.00"));
}

TEST_F(PanelRowsTest, WithoutAProductQuoteTheCloseCellComesFromTheSnapshotOrStaysEmpty)
{
    AddProduct({"XAUUSD", "XAU", 2, 10, 0, 0});
    AddPosition(1, "XAUUSD", 1, 1990);
    EXPECT_TRUE(Cell(P, 1, 4).isEmpty());
    snapshots_[CodeId("XAU")] = {1995.25, 1995.75, 0};
    AddPosition(2, "XAUUSD", 1, 1990);
    EXPECT_EQ(Cell(P, 1, 4), QStringLiteral("1995.75"));
    EXPECT_EQ(Colour(P, 1, 4), Up());
    // A symbol without a product gets no row.
    AddPosition(3, "NOSUCH", 1, 1);
    EXPECT_EQ(Grid(P).GetRowCount(), 3);
}

TEST_F(PanelRowsTest, MoneyIsRoundedOneWayEverywhere)
{
    struct Case {
        double value;
        const char* text;
    };
    for (const Case& c : {Case{1.23499, "1.23"}, Case{-0.005, "-0.01"}, Case{0.004, "0.00"}, Case{-0.004, "0.00"},
                          Case{2.675, "2.68"}})
        EXPECT_EQ(TradePanelViews::MoneyText(c.value), QString::fromLatin1(c.text)) << c.value;
    // Insert and update agree.
    AddProduct(kGold);
    QMR7_CHICANG_INDENT* rec = AddPosition(1, "XAUUSD", 1, 1999, 1.23499);
    EXPECT_EQ(Cell(P, 1, 9), QStringLiteral("1.23"));
    rec->swap = -0.005;
    views_->UpdateChiCangList(*rec);
    EXPECT_EQ(Cell(P, 1, 9), QStringLiteral("1.23"));
    EXPECT_EQ(Cell(P, 1, 8), QStringLiteral("-0.01"));
}

TEST_F(PanelRowsTest, NearPriceIsWithinTwentyPipsInclusive)
{
    struct Case {
        double reference, level;
        int digits, ratio;
        bool near;
    };
    const Case cases[] = {
        {1.10000, 1.10200, 5, 10, true},    // exactly 20 pips
        {1.10000, 1.10201, 5, 10, false},   // 20.1
        {1.10000, 1.09800, 5, 10, true},    // below
        {2000.00, 2002.00, 2, 10, true},    // 20 pips of 0.10
        {2000.00, 2002.01, 2, 10, false},
        {1.10000, 1.10000, 5, 0, false},    // no pips ratio: never
    };
    for (const Case& c : cases)
        EXPECT_EQ(TradePanelViews::IsNearPrice(c.reference, c.level, c.digits, c.ratio), c.near)
            << c.reference << " " << c.level;

    // A buy position's stops against the sale price; zero levels stay empty.
    AddProduct(kEuro);
    AddPosition(1, "EURUSD", 1, 1.1, 0, 1.09850, 1.10251);
    EXPECT_EQ(Colour(P, 1, 5), kNear);
    EXPECT_EQ(Colour(P, 1, 6), TradePanelColour(CLR_TRADE_PANEL_STOPS_TEXT));
    EXPECT_EQ(Cell(P, 1, 6), QStringLiteral("1.10251"));
    AddPosition(2, "EURUSD", 1, 1.1);
    EXPECT_TRUE(Cell(P, 1, 5).isEmpty());
    EXPECT_TRUE(Cell(P, 1, 6).isEmpty());
}

TEST_F(PanelRowsTest, StopsTakeTheSkinsColourAtInsertAndUpdate)
{
    AddProduct(kEuro);
    for (int skin : {0, 1}) {
        GetColorManager()->m_nSkin = skin;
        QMR7_CHICANG_INDENT* rec = AddPosition(10 + skin, "EURUSD", 1, 1.1, 0, 1.05, 1.15);
        const COLORREF expected = skin == 0 ? 0xFFFFFF : 0x333333;
        EXPECT_EQ(Colour(P, 1, 5), expected);
        rec->stoploss = 1.06;
        views_->UpdateChiCangList(*rec);
        EXPECT_EQ(Cell(P, 1, 5), QStringLiteral("1.06000"));
        EXPECT_EQ(Colour(P, 1, 5), expected);
    }
    GetColorManager()->m_nSkin = 0;
}

TEST_F(PanelRowsTest, AQuoteTouchesOnlyItsProductsRowsAndTheRowsConvertingThroughIt)
{
    TradeProduct* gold = AddProduct(kGold);
    TradeProduct* euro = AddProduct(kEuro);
    QMR7_CHICANG_INDENT* g = AddPosition(1, "XAUUSD", 1, 1999, 5);
    QMR7_CHICANG_INDENT* e = AddPosition(2, "EURUSD", 1, 1.1, 5);
    // A euro position whose profit converts through the gold quote.
    QMR7_CHICANG_INDENT* x = AddPosition(3, "EURUSD", 2, 1.1, 5, 0, 0, static_cast<uint32_t>(CodeId("XAU")));
    const COLORREF xColour = Colour(P, 1, 9);
    QMR7_CHICANG_INDENT* gone = AddPosition(4, "XAUUSD", 1, 1999, 5);

    gold->bid = 2001.00;
    gold->ask = 2001.50;
    g->floatingProfit = 25;
    e->floatingProfit = -7;  // not quoted: its row keeps 5.00
    x->floatingProfit = -3;  // conversion only: text follows, colour stays
    store().RemovePositionRow(gone->idText);  // closed, its removal not yet here
    views_->PanelMarketData(QuoteOf(*gold), CodeId("XAU"), "XAU");

    const int gRow = views_->PositionRow(QStringLiteral("1"));
    EXPECT_EQ(Cell(P, gRow, 4), QStringLiteral("2001.50"));
    EXPECT_EQ(Cell(P, gRow, 9), QStringLiteral("25.00"));
    EXPECT_EQ(Cell(P, views_->PositionRow(QStringLiteral("2")), 9), QStringLiteral("5.00"));
    const int xRow = views_->PositionRow(QStringLiteral("3"));
    EXPECT_EQ(Cell(P, xRow, 9), QStringLiteral("-3.00"));
    EXPECT_EQ(Colour(P, xRow, 9), xColour);
    EXPECT_EQ(Cell(P, views_->PositionRow(QStringLiteral("4")), 4), QStringLiteral("2000.50"));
    (void)euro;
}

TEST_F(PanelRowsTest, RemovingFindsTheRowByIdAndKeepsTheOthersInPlace)
{
    AddProduct(kGold);
    for (int id = 1; id <= 4; ++id)
        AddPosition(id, "XAUUSD", 1, 1999);
    EXPECT_TRUE(views_->RemoveChiCangList(QStringLiteral("3")));
    EXPECT_FALSE(views_->RemoveChiCangList(QStringLiteral("3")));
    EXPECT_FALSE(views_->RemoveChiCangList(QStringLiteral("not-a-number")));
    EXPECT_EQ(Grid(P).GetRowCount(), 4);
    for (int id : {4, 2, 1})
        EXPECT_EQ(Cell(P, views_->PositionRow(QString::number(id)), 11), QString::number(id));
    // The grid emptied behind the views' back (a reset): rows found again.
    panel_->ClearAllGrids();
    AddPosition(9, "XAUUSD", 1, 1999);
    EXPECT_EQ(views_->PositionRow(QStringLiteral("9")), 1);
    EXPECT_EQ(Grid(P).GetRowCount(), 2);
}

TEST_F(PanelRowsTest, PendingOrderCells)
{
    AddProduct(kEuro);
    struct Case {
        int dir, type;
        const char* kind;  // text id, 0 empty
        int kindText;
        int arrow;
    };
    const Case cases[] = {
        {1, 2, "buy limit", 12042, 0}, {2, 2, "sell limit", 12042, 1}, {1, 4, "buy stop", 8818, 1},
        {2, 4, "sell stop", 8818, 0},  {1, 1, "market", 0, 1},
    };
    uint32_t id = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        AddOrder(++id, "EURUSD", c.dir, c.type, 1.2);
        EXPECT_EQ(Cell(O, 1, 3), c.kindText ? LoadTextRes(c.kindText) : QString());
        EXPECT_EQ(Grid(O).GetCell(1, 4)->GetArrowFlag(), c.arrow);
        EXPECT_EQ(Cell(O, 1, 9), QString::number(id));
        EXPECT_EQ(Cell(O, 1, 4), QStringLiteral("1.20000"));
        EXPECT_EQ(Cell(O, 1, 2), QStringLiteral("0.20"));
    }
    EXPECT_EQ(Cell(O, 5, 9), QStringLiteral("501"));  // newest first

    // Stops in points: a point stop of 0 beside a price stop shows 1.
    QMR7_DATA_ORDER order = *store().FindOrder(501);
    order.usedip = 1;
    order.stoploss = 1.1;
    order.losspoint = 0;
    order.winpoint = 35;
    store().SetOrder(&order);
    views_->UpdateOrderList(order);
    const int row = views_->OrderRow(501);
    EXPECT_EQ(Cell(O, row, 5), QStringLiteral("1"));
    EXPECT_EQ(Cell(O, row, 6), QStringLiteral("35"));
    order.usedip = 0;
    order.stoploss = 0;
    order.takeprofit = 1.3;
    views_->UpdateOrderList(order);
    EXPECT_TRUE(Cell(O, row, 5).isEmpty());
    EXPECT_EQ(Cell(O, row, 6), QStringLiteral("1.30000"));

    views_->RemoveOrderList(order);
    EXPECT_EQ(views_->OrderRow(501), -1);
    EXPECT_EQ(Grid(O).GetRowCount(), 5);
    EXPECT_EQ(views_->TradePanelCell(TradePanelGrid::PendingOrders, 9), QStringLiteral("505"));
}

TEST_F(PanelRowsTest, OrdersAreMarkedNearTheBuyPriceOrTheSalePriceByDirection)
{
    TradeProduct* euro = AddProduct(kEuro);
    // 15 pips below the buy price 1.10000: near; 25 pips: not.
    AddOrder(1, "EURUSD", 1, 2, 1.09850);
    EXPECT_EQ(Colour(O, 1, 4), kNear);
    AddOrder(2, "EURUSD", 1, 2, 1.09750);
    EXPECT_NE(Colour(O, 1, 4), kNear);
    // A sell order 1.10250 is 20 pips above the sale price 1.10050.
    AddOrder(3, "EURUSD", 2, 2, 1.10250);
    EXPECT_EQ(Colour(O, 1, 4), kNear);
    EXPECT_EQ(Colour(O, views_->OrderRow(1), 4), kNear);  // an insert keeps the others' marks

    // The market moves away from order 1 and towards order 2.
    euro->bid = 1.09600;
    euro->ask = 1.09650;
    views_->PanelMarketData(QuoteOf(*euro), CodeId("EUR"), "EUR");
    EXPECT_NE(Colour(O, views_->OrderRow(1), 4), kNear);
    EXPECT_EQ(Colour(O, views_->OrderRow(2), 4), kNear);

    // No pips ratio: never near.
    AddProduct({"GBPUSD", "GBP", 5, 0, 1.3, 1.3});
    AddOrder(4, "GBPUSD", 1, 2, 1.3);
    EXPECT_NE(Colour(O, 1, 4), kNear);
}

TEST_F(PanelRowsTest, HeaderClicksCycleTheNameLanguageAndEveryGridFollows)
{
    AddProduct(kGold, QStringLiteral("黄金"), QStringLiteral("黃金"), QStringLiteral("Gold"));
    AddPosition(1, "XAUUSD", 1, 1999);
    AddOrder(2, "XAUUSD", 1, 2, 1990);
    QMR7_DATA_DEAL deal;
    deal.id = 77;
    deal.Symbol = QStringLiteral("XAUUSD");
    store().AddDeal(&deal);
    CtrlDll::CGridCtrl2& deals = Grid(CDlgIndent::kGridDeals);
    const int row = deals.InsertRow(QString(), 1);
    deals.SetItemText(row, 0, QStringLiteral("77"));
    EXPECT_EQ(Cell(P, 1, 0), QStringLiteral("黄金"));

    for (int lang : {0, 1}) {
        SCOPED_TRACE(lang);
        GetLangPublic()->SetLanguage(lang);
        GetConfig()->m_nNameDisplay = 0;
        const int expected[] = {2, lang == 1 ? 1 : 0, 2};
        const QString names[] = {QStringLiteral("Gold"), lang == 1 ? QStringLiteral("黃金") : QStringLiteral("黄金"),
                                 QStringLiteral("Gold")};
        for (int i = 0; i < 3; ++i) {
            views_->OnTodayDealGridClick(0, 2);
            EXPECT_EQ(GetConfig()->m_nNameDisplay, expected[i]);
            EXPECT_EQ(Cell(P, 1, 0), names[i]);
            EXPECT_EQ(Cell(O, 1, 0), names[i]);
            EXPECT_EQ(deals.GetItemText(1, 2), names[i]);
        }
    }
    // A data cell of the product column changes nothing.
    views_->OnTodayDealGridClick(1, 2);
    views_->OnTodayWinGridClick(0, 1);
    EXPECT_EQ(GetConfig()->m_nNameDisplay, 2);
}

// The trade side as the subscriptions ask it for conversion quotes: the
// cross product "EJ" converts through the quote "UJ".
class CrossLink : public ITradeSideLink {
public:
    bool GetCodeTradeStatus(int32_t, TradeCodeStatus&) const override { return false; }
    QString MapCodeAlias(const QString& code) const override { return code; }
    bool GetProductOfSource(const QString& source, TradeProductInfo& out) const override
    {
        if (source != QLatin1String("EJ"))
            return false;
        out.symbolPresent = true;
        out.currencyKind = 3;
        out.displayName = QStringLiteral("EURJPY");
        return true;
    }
    int32_t GetQuoteCodeId(const QString& code) const override
    {
        return code == QLatin1String("USDJPY") ? CodeIdFromString(QStringLiteral("UJ")) : 0;
    }
    QString GetAccountCurrency() const override { return QStringLiteral("USD"); }
    int GetQuoteDisplayDigits(int32_t) const override { return 3; }
    bool MakeContractCode(const QString&, QString&) const override { return false; }
    void OnMarketServerTime(int64_t) override {}
};

TEST_F(PanelRowsTest, RowsHoldOneQuoteReferenceEachPositionsAlsoTheirConversion)
{
    CrossLink link;
    RegisterTradeSideLink(&link);
    CSubscribeManager& subs = GetDataInterface()->Subscriptions();
    AddProduct({"EURJPY", "EJ", 3, 10, 160.0, 160.1});
    const int32_t ej = CodeId("EJ"), uj = CodeId("UJ");

    AddPosition(1, "EURJPY", 1, 159);
    AddPosition(2, "EURJPY", 1, 159);
    EXPECT_EQ(subs.RefCount(ej), 2);
    EXPECT_EQ(subs.RefCount(uj), 2);
    views_->RemoveChiCangList(QStringLiteral("1"));
    EXPECT_EQ(subs.RefCount(ej), 1);
    EXPECT_EQ(subs.RefCount(uj), 1);
    // An order of the same product does not take the conversion quote.
    const QMR7_DATA_ORDER order = AddOrder(3, "EURJPY", 1, 2, 159);
    EXPECT_EQ(subs.RefCount(ej), 2);
    EXPECT_EQ(subs.RefCount(uj), 1);
    views_->RemoveOrderList(order);
    EXPECT_EQ(subs.RefCount(ej), 1);

    // A reset empties the grids but keeps the references until the next
    // change of the list, which releases them and takes the rows then shown.
    const QMR7_DATA_ORDER stale = AddOrder(4, "EURJPY", 1, 2, 159);
    panel_->ClearAllGrids();
    EXPECT_EQ(subs.RefCount(ej), 2);
    AddPosition(5, "EURJPY", 1, 159);  // only the position list is rebuilt
    EXPECT_EQ(subs.RefCount(ej), 2);
    EXPECT_EQ(subs.RefCount(uj), 1);
    EXPECT_EQ(views_->PositionWatchList(), std::vector<int32_t>{ej});
    views_->RemoveOrderList(stale);  // no row, but the order list is rebuilt
    EXPECT_EQ(subs.RefCount(ej), 1);
    EXPECT_TRUE(views_->OrderWatchList().empty());
    RegisterTradeSideLink(nullptr);
}

TEST_F(PanelRowsTest, WithAnotherTabShownAnOrderChangeLeavesTheStalePositionListAlone)
{
    AddProduct(kGold);
    CSubscribeManager& subs = GetDataInterface()->Subscriptions();
    AddPosition(1, "XAUUSD", 1, 1999);
    panel_->ClearAllGrids();
    panel_->ShowTodayProfitTab();
    AddOrder(2, "XAUUSD", 1, 2, 1990);
    EXPECT_EQ(subs.RefCount(CodeId("XAU")), 2);  // the old position's reference is still held
    panel_->ShowPositionsTab();
    AddOrder(3, "XAUUSD", 1, 2, 1991);
    EXPECT_EQ(subs.RefCount(CodeId("XAU")), 2);  // released: two orders remain
}

}  // namespace
