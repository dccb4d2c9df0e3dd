#include "quote_store_fixture.h"

#include "libs/protocol/market_records.h"

#include <memory>

using namespace quote_record;
using namespace quote_test;

namespace {

constexpr uint32_t kForexKey = 0x080301;
constexpr uint32_t kStockKey = 0x010101;

class QuotePagesTest : public QuoteStoreFixture {
protected:
    // Products 1..n of the key; the last price of product i is 100 - i.
    void MakeProducts(uint32_t key, int n)
    {
        std::vector<SymbolInfo> symbols;
        std::vector<Record> records;
        for (int id = 1; id <= n; ++id) {
            symbols.push_back(Symbol(id, key, QStringLiteral("C%1").arg(id, 3, 10, QLatin1Char('0'))));
            records.push_back(Quote(id, key, 1000.0f - static_cast<float>(id)));
        }
        GetData()->Dict().SetSymbols(symbols);
        FilePage(key, records);
    }
    std::unique_ptr<MarketInfoPage> page = std::make_unique<MarketInfoPage>();
};

TEST_F(QuotePagesTest, FavouritesPageTakesAHundredFromTheStartIndexSortedHere)
{
    MakeProducts(kForexKey, 120);
    std::vector<int32_t> codes;
    for (int id = 1; id <= 120; ++id)
        codes.push_back(id);
    CZiXuan& zixuan = GetData()->ZiXuan();
    ASSERT_EQ(zixuan.SetBlockCodes(CZiXuan::HeldBlockName(), codes), 0);  // the held block has no limit

    EXPECT_EQ(Store().GetZiXuanMarkets(CZiXuan::HeldBlockName(), 0xFF, 0, 1, 0, *page, nullptr, false), 100);
    RequestIds ids{5, 0, 6};
    EXPECT_EQ(Store().GetZiXuanMarkets(CZiXuan::HeldBlockName(), 0xFF, 1, 1, 30, *page, &ids, true), 90);
    EXPECT_EQ(page->items[0].listPosition, 31);
    EXPECT_EQ(page->items[89].listPosition, 120);
    // Ascending last price: product 120 has the lowest; index 30 on is 90..1.
    EXPECT_EQ(page->items[0].codeId, 90);
    EXPECT_EQ(page->items[89].codeId, 1);
    ASSERT_EQ(library.cancels.size(), 1u);
    EXPECT_EQ(library.cancels[0], (protocol::market::CancelRequest{0, 0, 5}));
    ASSERT_EQ(library.zixuans.size(), 1u);
    EXPECT_EQ(library.zixuans[0].pairs.size(), 120u);

    // Not a favourites key: empty; a code the dictionary lacks is left out.
    EXPECT_EQ(Store().GetZiXuanMarkets(CZiXuan::HeldBlockName(), kForexKey, 0, 1, 0, *page, nullptr, false), 0);
    zixuan.SetBlockCodes(CZiXuan::DefaultBlockName(), {3, 999, 2});
    EXPECT_EQ(Store().GetZiXuanMarkets(CZiXuan::DefaultBlockName(), 0xFF, 0, 1, 0, *page, nullptr, false), 2);
    EXPECT_EQ(page->items[0].codeId, 2);
    EXPECT_EQ(page->items[1].codeId, 3);
}

// The request is for the codes without a quote: each carries its
// dictionary market key, only a code the dictionary lacks goes with 0.
TEST_F(QuotePagesTest, FavouritesRequestCarriesTheMarketKeyOfCodesWithoutAQuote)
{
    MakeProducts(kForexKey, 1);
    GetData()->Dict().SetSymbols({Symbol(1, kForexKey, QStringLiteral("C001")),
                                  Symbol(3, kStockKey, QStringLiteral("C003"))});  // 3: no quote yet
    GetData()->ZiXuan().SetBlockCodes(CZiXuan::DefaultBlockName(), {3, 999, 1});
    RequestIds ids{0, 0, 7};
    EXPECT_EQ(Store().GetZiXuanMarkets(CZiXuan::DefaultBlockName(), 0xFF, 0, 1, 0, *page, &ids, true), 1);
    ASSERT_EQ(library.zixuans.size(), 1u);
    const std::vector<protocol::market::CodeTypePair> expected{{3, kStockKey}, {999, 0}, {1, kForexKey}};
    EXPECT_EQ(library.zixuans[0].pairs, expected);
}

TEST_F(QuotePagesTest, ClassificationPageFollowsTheServersOrder)
{
    MakeProducts(kForexKey, 600);  // filed in sequence 0 at positions 0..599
    RequestIds ids{0, 0, 9};
    EXPECT_EQ(Store().GetFenLeiMarkets(kForexKey, 0, 1, 800, *page, &ids, true), 500);
    EXPECT_EQ(page->items[0].codeId, 1);
    EXPECT_EQ(page->items[499].codeId, 500);
    EXPECT_EQ(page->items[499].listPosition, 500);
    ASSERT_EQ(library.markets.size(), 1u);
    EXPECT_EQ(library.markets[0], (protocol::market::MarketRequest{9, kForexKey, 0, 1, 0, 500}));

    // Order 2: the first item is the product the server placed last.
    EXPECT_EQ(Store().GetFenLeiMarkets(kForexKey, 0, 2, 3, *page, nullptr, false), 3);
    EXPECT_EQ(page->items[0].codeId, 600);

    // No page of that column yet: empty, and the request goes out.
    ids = {9, kForexKey, 10};
    EXPECT_EQ(Store().GetFenLeiMarkets(kForexKey, 7, 1, 20, *page, &ids, true), 0);
    EXPECT_EQ(page->count, 0);
    EXPECT_EQ(library.cancels.back(), (protocol::market::CancelRequest{kForexKey, 0, 9}));
    EXPECT_EQ(library.markets.back().sequence, 7);
}

TEST_F(QuotePagesTest, SpreadColumnAsksColumnZeroAndSortsHere)
{
    const float spreads[] = {0, 0.0003f, 0.0001f, 0.0004f, 0.0002f};  // by code id
    std::vector<SymbolInfo> symbols;
    std::vector<Record> all;
    for (int id = 1; id <= 4; ++id) {
        symbols.push_back(Symbol(id, kForexKey, QStringLiteral("C%1").arg(id)));
        Record r = Quote(id, kForexKey, 1.0f);
        PutF(r.data(), kBuy, 1.0f + spreads[id]);
        all.push_back(r);
    }
    GetData()->Dict().SetSymbols(symbols);
    FilePage(kForexKey, all);
    RequestIds ids{0, 0, 1};
    EXPECT_EQ(Store().GetFenLeiMarkets(kForexKey, 21, 2, 4, *page, &ids, true), 4);
    EXPECT_EQ(library.markets.back().sequence, 0);
    std::vector<int32_t> order;
    for (int i = 0; i < 4; ++i)
        order.push_back(page->items[static_cast<size_t>(i)].codeId);
    EXPECT_EQ(order, (std::vector<int32_t>{3, 1, 4, 2}));  // widest spread first
}

TEST_F(QuotePagesTest, ColumnComparisons)
{
    MarketInfo stock, forex, lead;
    stock.market[2] = 1;
    forex.market[2] = 8;
    stock.SetF(kAmount, 5);
    forex.SetF(kAmount, 50);
    // Amount is a category 1 column: the other categories rank below.
    EXPECT_EQ(CompareMarketInfo(1 << 16 | 13, forex, stock), -1);
    EXPECT_EQ(CompareMarketInfo(2 << 16 | 13, forex, stock), 1);
    EXPECT_EQ(CompareMarketInfo(1 << 16 | 13, forex, forex), 0);
    // A leading flag comes first whatever the order.
    lead = forex;
    quote_record::PutU32(lead.numeric.data(), kLeading, 1);
    EXPECT_EQ(CompareMarketInfo(2 << 16 | 1, lead, stock), -1);
    EXPECT_EQ(CompareMarketInfo(1 << 16 | 1, stock, lead), 1);
    // Codes: the shorter first; empty values equal to anything; position reversed.
    stock.code = QStringLiteral("9");
    forex.code = QStringLiteral("10");
    EXPECT_EQ(CompareMarketInfo(1 << 16 | 0, stock, forex), -1);
    stock.SetF(kLast, EmptyValue());
    EXPECT_EQ(CompareMarketInfo(1 << 16 | 1, stock, forex), 0);
    stock.listPosition = 2;
    forex.listPosition = 5;
    EXPECT_EQ(CompareMarketInfo(1 << 16 | 26, stock, forex), 1);
}

TEST_F(QuotePagesTest, RollingGroupsAndRegionRanks)
{
    const std::pair<const char*, int> ranks[] = {
        {"hk50", 6}, {"China A50", 5}, {"JPN225", 4}, {"DJ30", 3}, {"SPX500", 2}, {"TECH100", 1},
        {"UK100", 10}, {"HK50(mini)", 106}, {"(x", 10},
    };
    for (const auto& [name, rank] : ranks)
        EXPECT_EQ(GetIndexRegionRank(QString::fromUtf8(name)), rank) << name;

    constexpr uint32_t kIndices = 0x80305;
    std::vector<SymbolInfo> symbols = {Symbol(1, kIndices, "UK100"), Symbol(2, kIndices, "HK50(mini)"),
                                       Symbol(3, kIndices, "DJ30"), Symbol(4, kIndices, "HK50")};
    GetData()->Dict().SetSymbols(symbols);
    FilePage(kIndices, {Quote(1, kIndices, 1), Quote(2, kIndices, 1), Quote(3, kIndices, 1), Quote(4, kIndices, 1)});
    EXPECT_EQ(Store().GetFenLeiMarkets(kIndices, 0, 1, 10, *page, nullptr, false), 10);
    std::vector<int32_t> order;
    for (int i = 0; i < 4; ++i)
        order.push_back(page->items[static_cast<size_t>(i)].codeId);
    EXPECT_EQ(order, (std::vector<int32_t>{1, 4, 3, 2}));  // 10, 6, 3, then the bracketed 106
    EXPECT_EQ(page->items[4].valid, 0);                    // past the classification: kept empty
    EXPECT_EQ(GetEnglishNameOrCode(QStringLiteral("XX"), 77), QStringLiteral("XX"));

    constexpr uint32_t kRolling = 0x80304;
    GetData()->Dict().SetSymbols({Symbol(5, kRolling, "CLA"), Symbol(6, kRolling, "CLB")});
    link.contracts[QStringLiteral("CLA")] = QStringLiteral("CL1712X");
    link.contracts[QStringLiteral("CLB")] = QStringLiteral("CL171");
    FilePage(kRolling, {Quote(5, kRolling, 1), Quote(6, kRolling, 1)});
    Store().GetFenLeiMarkets(kRolling, 0, 1, 2, *page, nullptr, false);
    EXPECT_EQ(page->items[0].codeId, 6);  // the five-letter contract first
}

}  // namespace

TEST_F(QuotePagesTest, FirstDictionaryAsksTheDefaultQuotesAndEveryClassificationOnce)
{
    const auto product = [](uint32_t id, uint32_t key) {
        protocol::market::DictRecord d;
        d.codeId = id;
        d.code = QString::number(id);
        d.marketKey = key;
        d.digits = 2;
        d.simplifiedName = d.englishName = QStringLiteral("N");
        d.companyMask = ~0ull;
        return d;
    };
    const QByteArray block = protocol::market::EncodeDict(
        {product(0x313031, 0x080301), product(0x313032, 0x080301), product(0x313033, 0x080302)});
    const auto receive = [&] {
        GetData()->Dict().OnRecvDict(reinterpret_cast<const uint8_t*>(block.constData()),
                                     static_cast<size_t>(block.size()));
    };
    receive();

    ASSERT_EQ(library.zixuans.size(), 2u);
    EXPECT_EQ(library.zixuans[0].pairs.at(0).codeId, 0x313031u);
    EXPECT_EQ(library.zixuans[1].pairs.at(0).codeId, 0x313032u);
    EXPECT_NE(library.zixuans[0].requestId, library.zixuans[1].requestId);
    struct Asked {
        uint32_t key;
        int sequence, order, count;
    };
    const Asked expected[] = {{0x080301, 0, 0, 2}, {0x080302, 0, 0, 1}, {0x080304, 0, 0, 0},
                              {0x080306, 0, 0, 0}, {0x080303, 0, 0, 0}, {0x080307, 8, 2, 0}};
    ASSERT_EQ(library.markets.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const auto& m = library.markets[i];
        EXPECT_EQ(m.marketKey, expected[i].key) << i;
        EXPECT_EQ(m.sequence, expected[i].sequence) << i;
        EXPECT_EQ(m.order, expected[i].order) << i;
        EXPECT_EQ(m.count, expected[i].count) << i;
        EXPECT_NE(m.requestId, 0u) << i;
    }
    EXPECT_TRUE(library.cancels.empty());  // nothing earlier to cancel

    receive();  // a later dictionary asks nothing
    EXPECT_EQ(library.markets.size(), std::size(expected));
}
