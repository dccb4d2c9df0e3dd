/*
 * Checks how the quote store cuts display pages out of favourites blocks and classifications, and
 * which requests it sends to the server on the way. A test fills the dictionary, the
 * classification and the filed quote pages, calls a page getter, then compares the items in the
 * page buffer and the requests the recording library kept. Favourites are sorted here, while a
 * classification follows the positions filed from server pages, except for the spread column and
 * two groups with an order of their own. The long-list tests do the same with a list of which just
 * a few ranges are filed.
 */
#include "quote_store_fixture.h"

#include "libs/protocol/market_records.h"

#include <algorithm>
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
            // The price falls as the id rises, from 999 for id 1 to 880 for id 120, so a sort by
            // ascending price gives the ids in reverse. That tells a price sort from the filing
            // order.
            records.push_back(Quote(id, key, 1000.0f - static_cast<float>(id)));
        }
        GetData()->Dict().SetSymbols(symbols);
        FilePage(key, records);
    }
    // One buffer serves successive calls within a test, so its items have to be checked before the
    // next call fills it again.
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
    // Column 1 is the last price and order 1 is ascending. Starting at index 30 of 120 sorted
    // codes leaves 120 - 30 = 90 items, fewer than a full page.
    EXPECT_EQ(Store().GetZiXuanMarkets(CZiXuan::HeldBlockName(), 0xFF, 1, 1, 30, *page, &ids, true), 90);
    // List positions count from 1 over the whole sorted block, so index 30 shows as 31 even though
    // it is item 0 of the page.
    EXPECT_EQ(page->items[0].listPosition, 31);
    EXPECT_EQ(page->items[89].listPosition, 120);
    // Ascending last price: product 120 has the lowest; index 30 on is 90..1.
    EXPECT_EQ(page->items[0].codeId, 90);
    EXPECT_EQ(page->items[89].codeId, 1);
    ASSERT_EQ(library.cancels.size(), 1u);
    // The ids hold the earlier request, its market key and the new request. The earlier id 5 is
    // cancelled under the key given with it, here 0.
    EXPECT_EQ(library.cancels[0], (protocol::market::CancelRequest{0, 0, 5}));
    ASSERT_EQ(library.zixuans.size(), 1u);
    // The request names the whole block of 120 codes, though the page shows 90 of them.
    EXPECT_EQ(library.zixuans[0].pairs.size(), 120u);

    // Not a favourites key: empty; a code the dictionary lacks is left out.
    EXPECT_EQ(Store().GetZiXuanMarkets(CZiXuan::HeldBlockName(), kForexKey, 0, 1, 0, *page, nullptr, false), 0);
    zixuan.SetBlockCodes(CZiXuan::DefaultBlockName(), {3, 999, 2});
    EXPECT_EQ(Store().GetZiXuanMarkets(CZiXuan::DefaultBlockName(), 0xFF, 0, 1, 0, *page, nullptr, false), 2);
    // Column 0 sorts by code text, so C002 comes before C003 although the block lists 3 first. By
    // ascending price product 3 would lead, with 997 before 998.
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
    // Product 3 is known but has no quote and 999 is unknown, so code 1 is the one item of the
    // page.
    EXPECT_EQ(Store().GetZiXuanMarkets(CZiXuan::DefaultBlockName(), 0xFF, 0, 1, 0, *page, &ids, true), 1);
    ASSERT_EQ(library.zixuans.size(), 1u);
    // The pairs keep the order of the block, and code 1 goes along although its quote is already
    // stored.
    const std::vector<protocol::market::CodeTypePair> expected{{3, kStockKey}, {999, 0}, {1, kForexKey}};
    EXPECT_EQ(library.zixuans[0].pairs, expected);
}

TEST_F(QuotePagesTest, ClassificationPageFollowsTheServersOrder)
{
    MakeProducts(kForexKey, 600);  // filed in sequence 0 at positions 0..599
    RequestIds ids{0, 0, 9};
    // The call asks for 800 items, but a page is cut to 500, and the request to the server carries
    // the cut count as well.
    EXPECT_EQ(Store().GetFenLeiMarkets(kForexKey, 0, 1, 0, 800, *page, &ids, true), 500);
    EXPECT_EQ(page->items[0].codeId, 1);
    EXPECT_EQ(page->items[499].codeId, 500);
    EXPECT_EQ(page->items[499].listPosition, 500);
    ASSERT_EQ(library.markets.size(), 1u);
    EXPECT_EQ(library.markets[0], (protocol::market::MarketRequest{9, kForexKey, 0, 1, 0, 500}));

    // Order 2: the first item is the product the server placed last.
    EXPECT_EQ(Store().GetFenLeiMarkets(kForexKey, 0, 2, 0, 3, *page, nullptr, false), 3);
    EXPECT_EQ(page->items[0].codeId, 600);

    // No page of that column yet: empty, and the request goes out.
    ids = {9, kForexKey, 10};
    // Column 7 has no positions filed, and those of column 0 are not shown in their place.
    EXPECT_EQ(Store().GetFenLeiMarkets(kForexKey, 7, 1, 0, 20, *page, &ids, true), 0);
    EXPECT_EQ(page->count, 0);
    // The cancel takes its key from the ids, so it names the list that the earlier request 9 was
    // for.
    EXPECT_EQ(library.cancels.back(), (protocol::market::CancelRequest{kForexKey, 0, 9}));
    EXPECT_EQ(library.markets.back().sequence, 7);
}

// A 2,000-product list of which the server has sent a few pages: code i
// sits at position i - 1.
class LongListPagesTest : public QuotePagesTest {
protected:
    static constexpr int kTotal = 2000;
    void SetUp() override
    {
        QuotePagesTest::SetUp();
        std::vector<SymbolInfo> symbols;
        for (int id = 1; id <= kTotal; ++id) {
            symbols.push_back(Symbol(id, kForexKey, QStringLiteral("G%1").arg(id)));
            // The classification has to hold its 2,000 codes before a page is filed, because the
            // position of a descending entry is counted back from that size.
            GetData()->FenLei().SaveOneStock(kForexKey, QString::number(id), id);
        }
        GetData()->Dict().SetSymbols(symbols);
        // The ascending pages bring codes 1 to 40 and 1001 to 1040, the descending ones 2000 down
        // to 1961 and 1000 down to 961. Other rows have no quote.
        FileServerPage(1, 0, 40);
        FileServerPage(1, 1000, 40);
        FileServerPage(2, 0, 40);
        FileServerPage(2, 1000, 40);
    }
    // The server's answer to {order, start, count}: order 2 counts from the end.
    void FileServerPage(int order, int start, int count)
    {
        std::vector<Record> records;
        for (int at = start; at < start + count; ++at) {
            // For order 2, entry 0 is position 2000 - 0 - 1 = 1999, which is code 2000, and entry
            // 1000 is position 999, which is code 1000.
            const int position = order == 2 ? kTotal - at - 1 : at;
            records.push_back(Quote(position + 1, kForexKey, 1.0f + static_cast<float>(position) / 1000.0f));
        }
        const auto bytes = Page(kForexKey, 0, order, start, records);
        Store().OnRecvMarketPage(bytes.data(), bytes.size(), false);
    }
};

TEST_F(LongListPagesTest, PagesStartAtAnyPositionAndAskTheServerForThatRange)
{
    // The count covers rows that have no quote yet, as long as the start lies inside the list. A
    // start at 1020 finds codes 1021 to 1040 and then twenty gaps. A start at 1999 finds code
    // 2000, which a descending page filed, so both orders read one set of positions.
    const struct {
        const char* what;
        int order, start, count;
        int expectedCount;
        int firstCode;      // of item 0; 0: invalid
        int firstPosition;  // list position of item 0
        int valid;          // valid items
    } cases[] = {
        {"first page", 1, 0, 40, 40, 1, 1, 40},
        {"rows 1,001 to 1,040", 1, 1000, 40, 40, 1001, 1001, 40},
        {"half of it filed: the rest stays in place", 1, 1020, 40, 40, 1021, 1021, 20},
        {"descending first page", 2, 0, 40, 40, 2000, 1, 40},
        {"descending from 1,000", 2, 1000, 40, 40, 1000, 1001, 40},
        {"a negative start is the first page", 1, -5, 3, 3, 1, 1, 3},
        {"last row", 1, 1999, 40, 40, 2000, 2000, 1},
        {"past the end", 1, 2000, 40, 0, 0, 0, 0},
        {"far past the end, descending", 2, 70000, 40, 0, 0, 0, 0},
    };
    uint32_t requestId = 100;
    for (const auto& c : cases) {
        // Requests pile up over the cases, so the size before the call shows whether this case
        // added one.
        const size_t before = library.markets.size();
        RequestIds ids{0, 0, ++requestId};
        EXPECT_EQ(Store().GetFenLeiMarkets(kForexKey, 0, c.order, c.start, c.count, *page, &ids, true),
                  c.expectedCount) << c.what;
        EXPECT_EQ(page->count, c.expectedCount) << c.what;
        // Cases that start at or past the end stop here, since an empty page has no item 0 to
        // check.
        if (c.expectedCount == 0) {
            EXPECT_EQ(library.markets.size(), before) << c.what << ": nothing to ask for";
            continue;
        }
        const MarketInfo& first = page->items[0];
        EXPECT_EQ(first.valid ? first.codeId : 0, c.firstCode) << c.what;
        EXPECT_EQ(first.listPosition, c.firstPosition) << c.what;
        int valid = 0;
        for (int i = 0; i < page->count; ++i) {
            const MarketInfo& item = page->items[static_cast<size_t>(i)];
            // Gaps are checked as well: an invalid item still carries the list position of its
            // row.
            EXPECT_EQ(item.listPosition, c.firstPosition + i) << c.what;
            valid += item.valid;
        }
        EXPECT_EQ(valid, c.valid) << c.what;
        ASSERT_EQ(library.markets.size(), before + 1) << c.what;
        // A start of -5 is asked for as 0. Cast to 16 bits without the clamp it would become
        // 65531.
        const protocol::market::MarketRequest asked{requestId, kForexKey, 0, static_cast<uint16_t>(c.order),
                                                    static_cast<uint16_t>(std::max(c.start, 0)),
                                                    static_cast<uint16_t>(c.count)};
        EXPECT_EQ(library.markets.back(), asked) << c.what;
    }

    // The code set: every code at its position, the codes shown at their
    // list positions, also when a page follows another of the same entry.
    Store().GetFenLeiMarkets(kForexKey, 0, 1, 1000, 10, *page, nullptr, false);
    Store().GetFenLeiMarkets(kForexKey, 0, 1, 1005, 10, *page, nullptr, false);
    // The code set is a reference into the shared data, so the lock is held for as long as it is
    // read.
    CMySingleLock lock(&GetData()->Lock());
    MarketCodeSet& codes = GetData()->FindMarketCodeSet(kForexKey);
    // Code 1001 was shown by the first call alone and reads 1000, its position counted from 0.
    // Code 1006 is shown by the second call and reads 1006, its list position counted from 1. A
    // page therefore has to undo the entries of the page before it.
    EXPECT_EQ(codes[1001], 1000);  // shown before, not now
    EXPECT_EQ(codes[1006], 1006);  // shown now
    EXPECT_EQ(codes[1], 0);
}

TEST_F(QuotePagesTest, ShownListsAreKeptInTabOrder)
{
    EXPECT_TRUE(GetData()->ShownLists().empty());
    std::vector<int32_t> keys{0xFF, 0x80301, 0x80302};
    // 0x80303 to 0x80330 are 46 keys, which makes 49 with the three above.
    for (int32_t k = 0x80303; k <= 0x80330; ++k)
        keys.push_back(k);  // more than any fixed table would take
    GetData()->SetShownLists(keys);
    EXPECT_EQ(GetData()->ShownLists(), keys);
    // A new list replaces the old one as a whole; none of the 49 keys is carried over.
    GetData()->SetShownLists({0x80305});
    EXPECT_EQ(GetData()->ShownLists(), (std::vector<int32_t>{0x80305}));
}

TEST_F(QuotePagesTest, SpreadColumnAsksColumnZeroAndSortsHere)
{
    // Index 0 is a filler, as code ids start at 1. The values differ by one unit in the fourth
    // decimal, which the four digits of these products keep.
    const float spreads[] = {0, 0.0003f, 0.0001f, 0.0004f, 0.0002f};  // by code id
    std::vector<SymbolInfo> symbols;
    std::vector<Record> all;
    for (int id = 1; id <= 4; ++id) {
        symbols.push_back(Symbol(id, kForexKey, QStringLiteral("C%1").arg(id)));
        Record r = Quote(id, kForexKey, 1.0f);
        // Sell stays at 1.0, so raising buy alone makes the spread the value from the table.
        PutF(r.data(), kBuy, 1.0f + spreads[id]);
        all.push_back(r);
    }
    GetData()->Dict().SetSymbols(symbols);
    FilePage(kForexKey, all);
    RequestIds ids{0, 0, 1};
    EXPECT_EQ(Store().GetFenLeiMarkets(kForexKey, 21, 2, 0, 4, *page, &ids, true), 4);
    // The request names column 0 and not 21; the order by spread is made here from the stored
    // quotes.
    EXPECT_EQ(library.markets.back().sequence, 0);
    std::vector<int32_t> order;
    for (int i = 0; i < 4; ++i)
        order.push_back(page->items[static_cast<size_t>(i)].codeId);
    EXPECT_EQ(order, (std::vector<int32_t>{3, 1, 4, 2}));  // widest spread first
}

TEST_F(QuotePagesTest, ColumnComparisons)
{
    // The comparison gives -1 when the first argument goes first, 1 when it goes after and 0 for a
    // tie. The mode has the order in its upper 16 bits, 1 ascending and 2 descending, and the
    // column in the lower 16.
    MarketInfo stock, forex, lead;
    // Byte 2 of the market key is the category: 1 in 0x010101 and 8 in 0x080301.
    stock.market[2] = 1;
    forex.market[2] = 8;
    // By value alone 5 would go before 50 in ascending order, so the -1 for forex against stock
    // shows that the category decides before the amount does.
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
    // As plain text "10" would go before "9". Comparing the lengths first keeps numeric codes in
    // number order.
    EXPECT_EQ(CompareMarketInfo(1 << 16 | 0, stock, forex), -1);
    stock.SetF(kLast, EmptyValue());
    EXPECT_EQ(CompareMarketInfo(1 << 16 | 1, stock, forex), 0);
    stock.listPosition = 2;
    forex.listPosition = 5;
    // Ascending on column 26 puts list position 5 before position 2.
    EXPECT_EQ(CompareMarketInfo(1 << 16 | 26, stock, forex), 1);
}

TEST_F(QuotePagesTest, RollingGroupsAndRegionRanks)
{
    const std::pair<const char*, int> ranks[] = {
        {"hk50", 6}, {"China A50", 5}, {"JPN225", 4}, {"DJ30", 3}, {"SPX500", 2}, {"TECH100", 1},
        {"UK100", 10}, {"HK50(mini)", 106}, {"(x", 10},
    };
    // Case does not matter, as hk50 gives 6 as well. A bracket after the name adds 100, so
    // HK50(mini) is 100 + 6, but a bracket at the very start adds nothing and "(x" gets the same
    // 10 as UK100.
    for (const auto& [name, rank] : ranks)
        EXPECT_EQ(GetIndexRegionRank(QString::fromUtf8(name)), rank) << name;

    constexpr uint32_t kIndices = 0x80305;
    std::vector<SymbolInfo> symbols = {Symbol(1, kIndices, "UK100"), Symbol(2, kIndices, "HK50(mini)"),
                                       Symbol(3, kIndices, "DJ30"), Symbol(4, kIndices, "HK50")};
    GetData()->Dict().SetSymbols(symbols);
    FilePage(kIndices, {Quote(1, kIndices, 1), Quote(2, kIndices, 1), Quote(3, kIndices, 1), Quote(4, kIndices, 1)});
    // The result is the ten rows asked for, although just four products are filed.
    EXPECT_EQ(Store().GetFenLeiMarkets(kIndices, 0, 1, 0, 10, *page, nullptr, false), 10);
    std::vector<int32_t> order;
    for (int i = 0; i < 4; ++i)
        order.push_back(page->items[static_cast<size_t>(i)].codeId);
    EXPECT_EQ(order, (std::vector<int32_t>{1, 4, 3, 2}));  // 10, 6, 3, then the bracketed 106
    EXPECT_EQ(page->items[4].valid, 0);                    // past the classification: kept empty
    // Code 77 is not in the dictionary, so the text passed in comes back.
    EXPECT_EQ(GetEnglishNameOrCode(QStringLiteral("XX"), 77), QStringLiteral("XX"));

    constexpr uint32_t kRolling = 0x80304;
    GetData()->Dict().SetSymbols({Symbol(5, kRolling, "CLA"), Symbol(6, kRolling, "CLB")});
    link.contracts[QStringLiteral("CLA")] = QStringLiteral("CL1712X");
    link.contracts[QStringLiteral("CLB")] = QStringLiteral("CL171");
    // CLA is filed first, so the filed position alone would put product 5 on top. The contract
    // codes decide instead: CL171 has five characters and CL1712X has seven.
    FilePage(kRolling, {Quote(5, kRolling, 1), Quote(6, kRolling, 1)});
    Store().GetFenLeiMarkets(kRolling, 0, 1, 0, 2, *page, nullptr, false);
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

    // The default quotes go out as one request per code, each under its own id. The third product,
    // which has another key, gets none.
    ASSERT_EQ(library.zixuans.size(), 2u);
    EXPECT_EQ(library.zixuans[0].pairs.at(0).codeId, 0x313031u);
    EXPECT_EQ(library.zixuans[1].pairs.at(0).codeId, 0x313032u);
    EXPECT_NE(library.zixuans[0].requestId, library.zixuans[1].requestId);
    struct Asked {
        uint32_t key;
        int sequence, order, count;
    };
    // The count is the number of products under the key: two, one, and 0 for keys without a
    // product, which are asked for all the same. Requests are compared by index, so their order is
    // part of the expectation.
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

// The hub's first quotes for a dealer's whole product list: one request per
// 2,000 products, never one per product (the server drops a client that
// floods it); unknown codes are left out.
TEST_F(QuotePagesTest, WholeQuotesAreAskedInRequestsOfAtMostTheServersPairs)
{
    MakeProducts(kForexKey, 2001);
    std::vector<int32_t> codes;
    for (int id = 1; id <= 2001; ++id)
        codes.push_back(id);
    codes.push_back(5000);
    // Requests recorded while the products were filed are dropped, so that what follows counts
    // those of the call below.
    library.zixuans.clear();
    Store().RequestWholeQuotes(codes);
    ASSERT_EQ(library.zixuans.size(), 2u);
    EXPECT_EQ(library.zixuans[0].pairs.size(), protocol::market::kMaxZiXuanPairs);
    // The 2,001 known codes split into 2,000 and 1. The unknown 5000 would make this 2 if it were
    // not left out.
    ASSERT_EQ(library.zixuans[1].pairs.size(), 1u);
    EXPECT_EQ(library.zixuans[1].pairs[0].codeId, 2001u);
    EXPECT_EQ(library.zixuans[1].pairs[0].typeId, kForexKey);
    library.zixuans.clear();
    // An empty list sends nothing, rather than a request without pairs.
    Store().RequestWholeQuotes({});
    EXPECT_TRUE(library.zixuans.empty());
}
