// The hub's quote hook and the first prices after a login, against the real
// quote store and dictionary with recording trade windows.
#include "trade/hub/session_hub.h"
#include "trade/store/trade_data.h"

#include "data/market_stores.h"
#include "data/price_format.h"
#include "platform/notice_codes.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <array>
#include <string>
#include <vector>

namespace {

// DictEntry and StoreQuote both write this key, so a stored quote and the dictionary entry of the
// same code carry the same market.
constexpr uint32_t kForexKey = 0x080301;

struct QuietLoginView : IHubLoginView {
    void SetLoginStep(int, int, int) override {}
    void SetLoginUiState(int) override {}
    QString AccountText() const override { return {}; }
    QString PasswordText() const override { return {}; }
};

// Every quote call in the order it came, with the quote's product text.
struct QuoteViews : IHubTradeViews {
    void OrderDialogMarketData(const ProductQuote& q) override { Add("order", q); }
    void CloseDialogMarketData(const ProductQuote& q) override { Add("close", q); }
    void StopsDialogMarketData(const ProductQuote& q) override { Add("stops", q); }
    void PanelMarketData(const ProductQuote& q, int32_t, const std::string&) override { Add("panel", q); }
    void UpdateSummaryRows(int, const std::string& product) override { calls.push_back("summary " + product); }
    void UpdateAccountInfo() override { calls.push_back("strip"); }
    void UpdateAccountDialog() override { calls.push_back("account"); }
    void RepaintPanel() override { calls.push_back("repaint"); }
    void RefreshProductNames() override { calls.push_back("names"); }
    // The four calls that carry a quote come through here; the others push to calls alone. The two
    // vectors run out of step once such a call is recorded, so an index into one does not fit the
    // other.
    void Add(const char* what, const ProductQuote& q)
    {
        calls.push_back(what);
        quotes.push_back(q);
    }
    std::vector<std::string> calls;
    std::vector<ProductQuote> quotes;
};

int32_t Id(const char* code) { return CodeIdFromString(QString::fromLatin1(code)); }

// The id is derived from the code's text through Id, as in StoreQuote, so the same text leads to
// both the entry and its quote.
SymbolInfo DictEntry(const char* code)
{
    SymbolInfo s;
    s.codeId = Id(code);
    s.SetMarketKey(kForexKey);
    s.code = QString::fromLatin1(code);
    s.name = s.names[0] = s.names[1] = s.names[2] = s.code;
    s.digits = 5;
    s.companyMask = ~0ull;
    return s;
}

// Builds a raw quote record and stores it under the id of the code. Previous close, open, high and
// low take the last price too, as the tests look at bid, ask and last. ASSERT_TRUE leaves this
// helper and not its caller, so after a refused record the test is marked as failed but runs on.
void StoreQuote(const char* code, float bid, float ask, float last)
{
    std::array<uint8_t, quote_record::kSize> r{};
    using namespace quote_record;
    for (size_t off : {kPrevClose, kOpen, kHigh, kLow, kLast})
        PutF(r.data(), off, last);
    PutF(r.data(), kBuy, bid);
    PutF(r.data(), kSell, ask);
    PutU32(r.data(), kTime, 1700000000);
    PutU32(r.data(), kMarketKey, kForexKey);
    PutU32(r.data(), kCodeId, static_cast<uint32_t>(Id(code)));
    ASSERT_TRUE(GetData()->MarketData().SaveOneMarket(Id(code), r.data(), r.size(), 1));
}

class QuoteHook : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The stores behind GetData() are shared by the tests, so they are emptied here and again
        // in TearDown.
        GetData()->MarketData().Clear();
        // The dictionary knows just these four codes. Tests use ZZZ, S1 and S2 as source codes
        // because they are absent here.
        GetData()->Dict().SetSymbols({DictEntry("AAA"), DictEntry("BBB"), DictEntry("SRC1"), DictEntry("SRC2")});
        // A group of the precious-metals kind maps a code to its quote id by its text.
        QMR7_GROUP_INFO group;
        group.Name = QStringLiteral("pm-test");
        GetTradeData()->SetCurrentGroup(group);
        MakeGroupType();
        SetGroupKnown(true);
        // The hub is given this address once, so tests reset views_ by assigning to it and the hub
        // goes on recording into the same object.
        hub_.SetTradeViews(&views_);
    }
    void TearDown() override
    {
        SetGroupKnown(false);
        GetData()->MarketData().Clear();
        GetData()->Dict().SetSymbols({});
    }

    // A product with its own symbol record (margin 1000 per lot, contract 100000).
    TradeProduct* AddProduct(const char* source, const char* code, bool withSymbol = true)
    {
        auto p = std::make_unique<TradeProduct>();
        p->name = p->source = source;
        p->code = QString::fromLatin1(code);
        if (withSymbol) {
            auto s = std::make_unique<QMR7_DATA_SYMBOL>();
            s->Name = QStringLiteral("T-") + QString::fromLatin1(source);
            s->Source = QString::fromLatin1(source);
            s->Digits = 5;
            s->ContractSize = 100000;
            s->marginInitial = 1000;
            // The product points to the record without owning it; symbols_ keeps it alive.
            p->symbol = s.get();
            symbols_.push_back(std::move(s));
        }
        TradeProduct* raw = p.get();
        store_.AddProduct(std::move(p));
        return raw;
    }
    // The store takes the row over, so it is looked up again by its id text, which has to be
    // unique within a test. A null product leaves the row unlinked.
    QMR7_CHICANG_INDENT* AddRow(int id, const char* code, double lots, TradeProduct* product)
    {
        auto row = std::make_unique<QMR7_CHICANG_INDENT>();
        row->idText = QString::number(id);
        row->code = code;
        row->lots = lots;
        row->direction = 1;
        row->openPrice = 1.1;
        row->product = product;
        store_.AddPositionRow(std::move(row));
        return store_.FindPositionRow(QString::number(id));
    }

    CTradeData store_;
    QuietLoginView view_;
    CPelmoraDlg hub_{&store_, &view_};
    QuoteViews views_;
    std::vector<std::unique_ptr<QMR7_DATA_SYMBOL>> symbols_;
};

TEST_F(QuoteHook, OneProductsQuoteReachesTheWindowsInOrder)
{
    TradeProduct* p = AddProduct("SRC1", "AAA");
    TradeProduct* bare = AddProduct("SRC2", "BBB", false);
    StoreQuote("SRC1", 1.1f, 1.2f, 1.15f);
    StoreQuote("SRC2", 2.1f, 2.2f, 2.15f);

    // The notice carries the quote's code id, here that of the source code SRC1. No quote is
    // stored for the display code AAA, so the prices can have come from the source alone.
    hub_.OnWindowMessage({platform::msg::Notify, platform::notice::QuoteChanged, Id("SRC1"), nullptr});
    EXPECT_FLOAT_EQ(static_cast<float>(p->bid), 1.1f);
    EXPECT_FLOAT_EQ(static_cast<float>(p->ask), 1.2f);
    EXPECT_FLOAT_EQ(static_cast<float>(p->last), 1.15f);
    EXPECT_TRUE(p->quoteReceived);
    // This path stores the id on the product; the pass after a stored quote page leaves it at 0.
    EXPECT_EQ(p->quoteCodeId, static_cast<uint32_t>(Id("SRC1")));
    // The whole sequence is compared, so an added, missing or moved window call fails the test.
    const std::vector<std::string> order = {"order", "close",   "panel", "summary SRC1", "stops",
                                            "account", "strip", "repaint"};
    EXPECT_EQ(views_.calls, order);
    ASSERT_FALSE(views_.quotes.empty());
    EXPECT_EQ(views_.quotes[0].product, "T-SRC1");
    EXPECT_EQ(views_.quotes[0].time, 1700000000);

    // Without its symbol record a product still gets prices, with an empty text.
    views_ = {};
    hub_.UpdateProductQuotes(Id("SRC2"));
    EXPECT_FLOAT_EQ(static_cast<float>(bare->bid), 2.1f);
    ASSERT_FALSE(views_.quotes.empty());
    EXPECT_EQ(views_.quotes[0].product, "");
}

TEST_F(QuoteHook, MissingProductOrQuote)
{
    TradeProduct* p = AddProduct("SRC1", "AAA");
    // A product the server does not offer: nothing changes, the account refreshes.
    StoreQuote("BBB", 1, 1, 1);
    // BBB is in the dictionary and has a quote, yet no product has it as its source, so no quote
    // call is made.
    hub_.UpdateProductQuotes(Id("BBB"));
    EXPECT_EQ(views_.calls, (std::vector<std::string>{"account", "strip", "repaint"}));
    // An offered product without a quote: nothing at all.
    views_ = {};
    hub_.UpdateProductQuotes(Id("SRC1"));
    EXPECT_TRUE(views_.calls.empty());
    EXPECT_FALSE(p->quoteReceived);
    EXPECT_EQ(p->bid, 0);
}

TEST_F(QuoteHook, FirstQuotesRequestAMissingQuoteOnce)
{
    TradeProduct* quoted = AddProduct("SRC1", "AAA");
    TradeProduct* missing = AddProduct("SRC2", "BBB");
    TradeProduct* unknown = AddProduct("ZZZ", "ZZZ");
    StoreQuote("SRC1", 1.1f, 1.2f, 1.15f);
    // This notice names no single code, so the hub goes through its products: SRC1 has a quote and
    // is filled, SRC2 is known but has none and is requested, ZZZ has no dictionary entry and is
    // passed over.
    hub_.OnDataUpdate(platform::notice::QuotePageStored, 0);
    EXPECT_TRUE(quoted->quoteReceived);
    EXPECT_FLOAT_EQ(static_cast<float>(quoted->bid), 1.1f);
    EXPECT_EQ(quoted->quoteCodeId, 0u);  // the stored id is not changed here
    EXPECT_TRUE(missing->quoteRequested);
    EXPECT_FALSE(missing->quoteReceived);
    EXPECT_FALSE(unknown->quoteRequested);  // not in the dictionary
    EXPECT_EQ(std::count(views_.calls.begin(), views_.calls.end(), "account"), 0);

    // A product that has its quote is left to the single-product notice.
    views_ = {};
    hub_.OnDataUpdate(platform::notice::QuotePageStored, 0);
    // SRC2 still has no quote at this point, and that makes no window call either.
    EXPECT_TRUE(views_.calls.empty());
}

TEST_F(QuoteHook, FirstReqTickFillsPricesOnlyWhereNoneAndByTheDisplayCode)
{
    // Pass 1 looks up the display code, pass 3 the source code.
    TradeProduct* noPrice = AddProduct("S1", "AAA");
    TradeProduct* hasPrice = AddProduct("S2", "BBB");
    noPrice->bid = noPrice->ask = 0.0009;    // no price yet
    hasPrice->bid = hasPrice->ask = 0.001;   // counts as a price
    StoreQuote("AAA", 1.1f, 1.2f, 1.15f);
    StoreQuote("BBB", 2.1f, 2.2f, 2.15f);
    // No quote is stored under S1 or S2, so the source pass has nothing to find and the new price
    // can come from the display code alone.
    hub_.FirstReqTick();
    EXPECT_FLOAT_EQ(static_cast<float>(noPrice->bid), 1.1f);
    EXPECT_EQ(noPrice->quoteCodeId, static_cast<uint32_t>(Id("AAA")));
    EXPECT_DOUBLE_EQ(hasPrice->bid, 0.001);
    EXPECT_EQ(hasPrice->quoteCodeId, 0u);

    // Pass 3: a source code with a quote overwrites whatever was there.
    GetData()->Dict().SetSymbols({DictEntry("AAA"), DictEntry("BBB"), DictEntry("S2")});
    StoreQuote("S2", 3.1f, 3.2f, 3.15f);
    // The display pass would leave the price of 0.001 alone, so a bid of 3.1 and the id of S2 show
    // that the source pass wrote them.
    hub_.FirstReqTick();
    EXPECT_FLOAT_EQ(static_cast<float>(hasPrice->bid), 3.1f);
    EXPECT_EQ(hasPrice->quoteCodeId, static_cast<uint32_t>(Id("S2")));
}

TEST_F(QuoteHook, FirstReqTickRecomputesMarginsAndTotalsFromScratch)
{
    TradeProduct* p = AddProduct("S1", "AAA");
    struct Case {
        int id;
        double lots;
        double margin;
    };
    // Lots to hundredths half away from zero; 1000 per lot.
    const Case cases[] = {{1, 0.005, 10}, {2, -0.005, -10}, {3, 0.014, 10}, {4, 1.0, 1000}};
    for (const Case& c : cases)
        AddRow(c.id, "AAA", c.lots, p);
    QMR7_CHICANG_INDENT* orphan = AddRow(9, "NONE", 1, nullptr);
    orphan->margin = 77;
    orphan->netProfit = 5;
    // Wrong totals to begin with: a pass that added to the old margin total would end at 13355
    // instead of 1010.
    store_.m_openMarginTotal = 12345;
    store_.m_openProfitTotal = 12345;

    hub_.FirstReqTick();
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(store_.FindPositionRow(QString::number(c.id))->margin, c.margin) << c.lots;
    EXPECT_DOUBLE_EQ(orphan->margin, 77);  // kept, not counted
    // 10 - 10 + 10 + 1000 = 1010: the lots round to 0.01, -0.01, 0.01 and 1 before they are
    // multiplied by 1000.
    EXPECT_DOUBLE_EQ(store_.m_openMarginTotal, 1010);
    EXPECT_DOUBLE_EQ(store_.m_openProfitTotal, 5);  // no prices: only the orphan's own profit

    // Without rows both totals become 0.
    for (int id : {1, 2, 3, 4, 9})
        store_.RemovePositionRow(QString::number(id));
    hub_.FirstReqTick();
    EXPECT_EQ(store_.m_openMarginTotal, 0);
    EXPECT_EQ(store_.m_openProfitTotal, 0);
}

TEST_F(QuoteHook, RowsUnderAnAliasAreLinkedOnce)
{
    TradeProduct* p = AddProduct("S1", "GOLD");
    store_.AddCodeAlias("XAU", "GOLD");
    QMR7_CHICANG_INDENT* row = AddRow(1, "XAU", 1, nullptr);
    ASSERT_EQ(store_.MapCodeAlias("XAU"), "GOLD");
    // The row's code XAU maps to GOLD, the product's display code. The second call must find the
    // row already linked, or positionRows would hold it twice.
    hub_.LinkPositionRowsToProducts();
    hub_.LinkPositionRowsToProducts();
    EXPECT_EQ(row->product, p);
    EXPECT_EQ(p->positionRows, std::vector<QMR7_CHICANG_INDENT*>{row});
}

TEST_F(QuoteHook, DictionaryRebuiltRunsTheFirstPricesAndSetsTheFlag)
{
    TradeProduct* p = AddProduct("S1", "AAA");
    StoreQuote("AAA", 1.1f, 1.2f, 1.15f);
    ASSERT_FALSE(store_.IsDictionaryReceived());
    // The hub hears of this as an observer of the dictionary. Pending events are run before the
    // checks, so that a posted notice has reached it.
    GetData()->Dict().NotifyObservers(platform::notice::DictionaryRebuilt, 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(store_.IsDictionaryReceived());
    EXPECT_FLOAT_EQ(static_cast<float>(p->bid), 1.1f);
    EXPECT_EQ(views_.calls.back(), "names");
}

}  // namespace
