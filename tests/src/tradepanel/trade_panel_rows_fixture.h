/*
 * Builds a panel and its views over the global trade store, with symbol and quote lookups answered
 * from maps that the tests fill. A product has to be added before its positions, because a
 * position takes its product pointer from the store when it is made. Positions, orders and routed
 * deals are written to the store first and then handed to the views. The store, the name setting
 * and the market side outlive a test, so set-up and teardown clear or restore them.
 */
#pragma once
// The trade panel's row writers over the trade store singleton: products
// with symbol records, dictionary names and quotes the test sets, and the
// positions and orders it adds and hands to the views as the hub does.
#include "trade_panel_test_environment.h"

#include "tradepanel/tools/panel_fixture.h"
#include "tradepanel/trade_panel_views.h"

#include "data/market_data_interface.h"
#include "data/price_format.h"
#include "tests/support/offline_market_side.h"
#include "trade/store/trade_side_records.h"

#include <map>
#include <memory>
#include <vector>

class PanelRowsTest : public TradePanelTest {
public:
    struct Product {
        const char* code;
        const char* source;  // up to 4 letters: the quote code id
        int digits;
        // Points in one pip: at two digits a point is 0.01, so ratio 10 gives 0.10; at five digits
        // 0.00001 gives 0.0001.
        int pipsRatio;
        double buy, sale;
    };
    // Gold at two digits, pips ratio 10 (one pip 0.10): buy 2000.00, sale 2000.50.
    static inline const Product kGold{"XAUUSD", "XAU", 2, 10, 2000.00, 2000.50};
    // Euro at five digits, pips ratio 10 (one pip 0.0001): buy 1.10000, sale 1.10050.
    static inline const Product kEuro{"EURUSD", "EUR", 5, 10, 1.10000, 1.10050};

protected:
    void SetUp() override
    {
        TradePanelTest::SetUp();
        GetConfig()->m_nNameDisplay = 0;
        store().ClearTradeLists();
        // Saved before the replacement below, so that teardown can put the same market side back.
        savedSide_ = store().MarketSide();
        TradeMarketSide side = OfflineMarketSide();
        // Three lookups are replaced and the rest keep their offline answers. The replacements
        // capture this fixture, so they must not stay in the store after it is gone.
        side.findSymbolByName = [this](const QString& name, SymbolInfo& out) {
            const auto it = dictByName_.find(name);
            if (it == dictByName_.end())
                return false;
            out = it->second;
            return true;
        };
        // The map is keyed by name, so an id is found by walking it; if two entries share an id,
        // the first by name wins.
        side.getSymbolInfo = [this](int32_t id, SymbolInfo& out) {
            for (const auto& [name, entry] : dictByName_)
                if (entry.codeId == id) {
                    out = entry;
                    return true;
                }
            return false;
        };
        // AddProduct does not fill snapshots_, so this answers false until a test puts a quote
        // there.
        side.getQuote = [this](int32_t id, QuotePrices& out) {
            const auto it = snapshots_.find(id);
            if (it == snapshots_.end())
                return false;
            out = it->second;
            return true;
        };
        // Set before the panel and the views are built, so that any lookup they make already goes
        // to the maps.
        store().SetMarketSideForTesting(side);
        Panel();
        views_ = std::make_unique<TradePanelViews>(panel_.get(), &store());
    }

    void TearDown() override
    {
        // The views were given plain pointers to the panel and the store, so they go before either
        // is torn down or emptied.
        views_.reset();
        store().ClearTradeLists();
        store().SetMarketSideForTesting(savedSide_);
        DeleteDataInterface();
        GetConfig()->m_nNameDisplay = 0;
        TradePanelTest::TearDown();
    }

    static CTradeData& store() { return *GetTradeData(); }
    static int32_t CodeId(const char* source) { return CodeIdFromString(QString::fromLatin1(source)); }

    TradeProduct* AddProduct(const Product& d, const QString& nameZh = {}, const QString& nameTw = {},
                             const QString& nameEn = {})
    {
        SymbolInfo entry;
        // Fills entry as well as making the product, which is why the names are written to entry
        // only afterwards. The symbol records stay in symbols_ for the whole test.
        std::unique_ptr<TradeProduct> p =
            panel_fixture::NewStoreProduct(d.code, d.source, d.digits, d.pipsRatio, d.buy, d.sale, symbols_, entry);
        // Taken before the move, since the store owns the product from the next line on.
        TradeProduct* raw = p.get();
        store().AddProduct(std::move(p));
        entry.names[0] = nameZh;
        entry.names[1] = nameTw;
        entry.names[2] = nameEn;
        // Adding the same code again replaces its dictionary entry, names included.
        dictByName_[entry.code] = entry;
        return raw;
    }

    // A position in the store, then the hub's insert call.
    QMR7_CHICANG_INDENT* AddPosition(int id, const char* code, int dir, double open, double profit = 0,
                                     double sl = 0, double tp = 0, uint32_t conversionId = 0)
    {
        auto row = std::make_unique<QMR7_CHICANG_INDENT>();
        row->idText = QString::number(id);
        row->code = code;
        row->lots = 0.1;
        row->direction = static_cast<uint8_t>(dir);
        row->openPrice = open;
        row->floatingProfit = profit;
        row->stoploss = sl;
        row->takeprofit = tp;
        row->quoteCodeId = conversionId;
        // Looked up once, here, so AddProduct for this code must have run before.
        row->product = store().GetProductOfSymbol(QString::fromLatin1(code));
        store().AddPositionRow(std::move(row));
        // The row was moved into the store, so it is fetched again by its id. Callers get the
        // stored record itself, and a change to it is a change to the store.
        QMR7_CHICANG_INDENT* stored = store().FindPositionRow(QString::number(id));
        views_->InsertChiCangList(*stored);
        return stored;
    }

    // Returns a copy, unlike AddPosition: changing the result does not change the order in the
    // store.
    QMR7_DATA_ORDER AddOrder(uint32_t id, const char* code, int dir, int type, double price)
    {
        QMR7_DATA_ORDER order;
        order.id = id;
        order.symbol = QString::fromLatin1(code);
        order.dir = static_cast<uint8_t>(dir);
        order.type = static_cast<uint8_t>(type);
        order.price = price;
        order.volume = 0.2;
        order.status = 1;
        store().SetOrder(&order);
        views_->InsertOrderList(order);
        return order;
    }

    ProductQuote QuoteOf(const TradeProduct& p) const
    {
        ProductQuote q;
        q.bid = p.bid;
        q.ask = p.ask;
        return q;
    }

    // Row 0 is the header, so the first data row is 1.
    QString Cell(int grid, int row, int col) { return Grid(grid).GetItemText(row, col); }
    COLORREF Colour(int grid, int row, int col) { return Grid(grid).GetCell(row, col)->GetTextClr(); }
    static COLORREF Up() { return GetColorManager()->GetUpColor(0); }
    static COLORREF Down() { return GetColorManager()->GetDownColor(0); }

    static constexpr int P = CDlgIndent::kGridPositions, O = CDlgIndent::kGridOrders;

    TradeMarketSide savedSide_;
    std::unique_ptr<TradePanelViews> views_;
    std::vector<std::unique_ptr<QMR7_DATA_SYMBOL>> symbols_;
    std::map<QString, SymbolInfo> dictByName_;
    std::map<int32_t, QuotePrices> snapshots_;
};

// Deals as the hub stores and routes them: reasons 1, 2, 4 to the deals
// grid only, the closing reasons to both grids.
class DealRowsTest : public PanelRowsTest {
protected:
    // A deal stored as the hub stores it, then routed as the hub routes it.
    QMR7_DATA_DEAL Deal(uint32_t id, int reason, int dr, double price, uint32_t posid = 0, uint32_t orderId = 0)
    {
        QMR7_DATA_DEAL d;
        d.id = id;
        d.posid = posid;
        d.orderId = orderId;
        d.Reason = static_cast<uint8_t>(reason);
        d.dr = static_cast<uint8_t>(dr);
        d.Symbol = QStringLiteral("XAUUSD");
        d.volume = 0.3;
        d.price = price;
        // The id is added as seconds, so a higher id is also a later deal: 11 comes one second
        // after 10.
        d.time = 1'700'000'000 + id;
        return d;
    }
    void Route(const QMR7_DATA_DEAL& d)
    {
        store().AddDeal(&d);
        // The flag says whether the deal also goes to today's profit: false for reason 1, true for
        // 64.
        views_->InsertDealList(d, !TradePanelViews::IsOpeningReason(d.Reason));
    }
    // Leaves out the header, so an emptied list counts 0.
    int Rows(int grid) { return Grid(grid).GetRowCount() - 1; }

    static constexpr int D = CDlgIndent::kGridDeals, W = CDlgIndent::kGridTodayProfit;
};
