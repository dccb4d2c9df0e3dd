/*
 * Checks how the store keeps one quote per product: which fields a pushed record may change, what
 * a snapshot derives from them, and which notices and requests follow. A page has to report a
 * product before pushes for it are accepted, so the tests file a page first and push afterwards.
 * Merging and derived values depend on the category in the market key, which is why those tests
 * run through tables with a product per category. Changes are only marked while records arrive and
 * are posted together by PostChangedMarkets.
 */
#include "quote_store_fixture.h"

#include "data/price_format.h"
#include "data/server_clock.h"
#include "platform/notice_codes.h"

#include <atomic>
#include <thread>

using namespace quote_record;
using namespace quote_test;

namespace {

constexpr uint32_t kStockKey = 0x010101;   // category 1
constexpr uint32_t kFutureKey = 0x020101;  // category 2
constexpr uint32_t kFundKey = 0x030101;    // category 3
constexpr uint32_t kForexKey = 0x080301;   // category 8

class QuoteStoreTest : public QuoteStoreFixture {
protected:
    void SetUp() override
    {
        // The base class creates the data, so it has to run before the dictionary is filled.
        QuoteStoreFixture::SetUp();
        // Ids 1 to 4 stand for the categories 1, 2, 3 and 8 in that order, each with its own
        // number of digits. Product 5 is a second forex product.
        GetData()->Dict().SetSymbols({Symbol(1, kStockKey, "600001", 2), Symbol(2, kFutureKey, "IF01", 1),
                                      Symbol(3, kFundKey, "510001", 3), Symbol(4, kForexKey, "EURUSD", 5),
                                      Symbol(5, kForexKey, "GBPUSD", 5)});
    }
};

// A case files one page record, applies its pushes in order and checks the snapshot. As the check
// sees a snapshot and not the stored bytes, derived fields have already replaced some of the raw
// ones.
struct MergeCase {
    const char* name;
    int32_t codeId;
    uint32_t key;
    std::function<void(Record&)> page;                // the stored quote as a page filed it
    std::vector<std::function<void(Record&)>> pushes;  // each from a fresh record of last 1.0
    std::function<void(const MarketInfo&)> check;
};

TEST_F(QuoteStoreTest, PushesMergeByCategory)
{
    const MergeCase cases[] = {
        {"open and low come from the first push",
         4, kForexKey,
         [](Record& r) { PutF(r.data(), kOpen, 0); PutF(r.data(), kLow, 0); },
         {[](Record& r) { PutF(r.data(), kLast, 1.5f); }, [](Record& r) { PutF(r.data(), kLast, 1.4f); }},
         [](const MarketInfo& m) {
             // The stored open is 0, so the first push sets it to its last price, 1.5. The open of
             // 1.0 inside the pushed record is not used, and the second push leaves the open
             // alone.
             EXPECT_FLOAT_EQ(m.F(kOpen), 1.5f);
             // A stored low of 0 counts as not set and not as the lowest price. It becomes 1.5
             // with the first push and 1.4 with the second.
             EXPECT_FLOAT_EQ(m.F(kLow), 1.4f);
             EXPECT_FLOAT_EQ(m.F(kHigh), 1.5f);
             EXPECT_FLOAT_EQ(m.F(kLast), 1.4f);
         }},
        {"category 1 letter M leaves the quote",
         1, kStockKey, [](Record&) {},
         {[](Record& r) { r[kCategory76] = 'M'; PutF(r.data(), kLast, 11); PutF(r.data(), kVolume, 500); }},
         [](const MarketInfo& m) {
             // The push is accepted, as Push returns true, yet neither its volume of 500 nor its
             // price of 11 goes into the quote.
             EXPECT_FLOAT_EQ(m.F(kVolume), 100);
             EXPECT_FLOAT_EQ(m.F(kHigh), 1);
         }},
        {"category 1 takes volumes and extremes but not the last price",
         1, kStockKey, [](Record&) {},
         {[](Record& r) { PutF(r.data(), kLast, 1.2f); PutF(r.data(), kVolume, 500); }},
         [](const MarketInfo& m) {
             EXPECT_FLOAT_EQ(m.F(kVolume), 500);
             // The price of 1.2 raises the high but is not kept as the last price. For this
             // category the last price comes by way of SetNominalPrice.
             EXPECT_FLOAT_EQ(m.F(kHigh), 1.2f);
             EXPECT_FLOAT_EQ(m.F(kLast), 1.0f);
         }},
        {"forex extremes, change and direction hints; unknown spread keeps buy and sell",
         4, kForexKey,
         [](Record& r) { for (size_t o : {kCategory64, kCategory68, kCategory72, kCategory76}) PutF(r.data(), o, 0); },
         {[](Record& r) {
              PutF(r.data(), kLast, 1.15f); PutF(r.data(), kBuy, 1.1f); PutF(r.data(), kSell, 1.2f);
          },
          [](Record& r) {
              PutF(r.data(), kLast, 1.12f); PutF(r.data(), kBuy, 1.05f); PutF(r.data(), kSell, 1.3f);
              r[76] = 'B'; r[77] = 'S'; r[78] = 1; r[79] = 0x7E;
          }},
         [](const MarketInfo& m) {
             // 64 and 68 show ratio and amplitude in a snapshot.
             EXPECT_NEAR(m.F(kCategory64), 0.12f, 1e-6);
             // Amplitude is high minus low over the previous close: (1.15 - 1.0) / 1.0. The high
             // comes from the first push, so extremes outlast the push that set them.
             EXPECT_NEAR(m.F(kCategory68), 0.15f, 1e-6);
             EXPECT_FLOAT_EQ(m.F(kCategory72), 1.3f);  // highest sell
             EXPECT_EQ(m.numeric[76], 'B');
             EXPECT_EQ(m.numeric[77], 'S');
             EXPECT_EQ(m.numeric[78], 1);
             // The link has no trade product in this test, so the pushed 1.05 and 1.3 are not
             // taken and the prices of the page stay. The highest sell above is still followed.
             EXPECT_FLOAT_EQ(m.F(kBuy), 1.0f);
             EXPECT_FLOAT_EQ(m.F(kSell), 1.0f);
             // The change is 1.12 - 1.0, from the last price of the second push and the previous
             // close.
             EXPECT_NEAR(m.F(kChange), 0.12f, 1e-6);
         }},
        {"category 2 settlement price stays",
         2, kFutureKey, [](Record& r) { PutF(r.data(), kCategory64, 9.5f); },
         {[](Record& r) { PutF(r.data(), kBuy, 20); PutF(r.data(), kLast, 10); }},
         [](const MarketInfo& m) { EXPECT_FLOAT_EQ(m.F(kCategory64), 9.5f); }},
        {"a quote without time is stored with the marker",
         3, kFundKey, [](Record&) {}, {[](Record& r) { PutU32(r.data(), kTime, 0); }},
         [](const MarketInfo& m) { EXPECT_EQ(m.U32(kTime), 0xFFFFFFFFu); }},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Several cases use the same product. Without the clearing, the page would meet the quote
        // of the case before and keep parts of it.
        Store().Clear();
        Record page = Quote(c.codeId, c.key, 1.0f);
        c.page(page);
        FilePage(c.key, {page});
        for (const auto& change : c.pushes) {
            // Each push starts from a plain record again, so a field changed by an earlier push is
            // back at its default in this one.
            Record push = Quote(c.codeId, c.key, 1.0f);
            change(push);
            EXPECT_TRUE(Push(push));
        }
        MarketInfo m;
        ASSERT_TRUE(Store().GetOneMarket(c.codeId, m));
        c.check(m);
    }
}

TEST_F(QuoteStoreTest, PushForUnreportedOrUnknownProductIsDropped)
{
    EXPECT_FALSE(Push(Quote(4, kForexKey, 1.0f)));  // no page named it
    EXPECT_FALSE(Push(Quote(99, kForexKey, 1.0f)));  // not in the dictionary
    // A refused push leaves no entry behind, not even an empty one.
    EXPECT_EQ(Store().QuoteCount(), 0u);
    const Record shortRecord = Quote(4, kForexKey, 1.0f);
    EXPECT_FALSE(Store().SaveOneMarket(4, shortRecord.data(), 50, 1));
}

TEST_F(QuoteStoreTest, TradeSpreadAppliesOnlyWhenTheTradeSideKnowsTheProduct)
{
    TradeProductInfo eur;
    eur.symbolPresent = true;
    eur.digits = 4;
    // With four digits a point is 0.0001, so buy goes from 1.0 to 1.0002 and sell to 0.9999.
    eur.bidSpread = 3;  // buy rises by 3 - 1 points, sell falls by 1
    eur.askSpread = 1;
    // The trade side names the product by the text its code id packs, not by
    // the dictionary's code text "EURUSD" (as the dealer's "1001" and "EURUSD").
    link.products[CodeIdToString(4)] = eur;
    // Product 5 is filed beside product 4 but has no entry in the link, which gives the second
    // half of the test its stored prices of 2.0.
    FilePage(kForexKey, {Quote(4, kForexKey, 1.0f), Quote(5, kForexKey, 2.0f)});
    Push(Quote(4, kForexKey, 1.0f));
    MarketInfo m = Get(4);
    EXPECT_NEAR(m.F(kBuy), 1.0002f, 1e-6);
    EXPECT_NEAR(m.F(kSell), 0.9999f, 1e-6);

    // GBPUSD has no trade product: a new page entry keeps the stored prices.
    Record later = Quote(5, kForexKey, 2.0f);
    PutF(later.data(), kBuy, 3.0f);
    PutF(later.data(), kSell, 3.5f);
    FilePage(kForexKey, {later});
    m = Get(5);
    // The later page brought 3.0 and 3.5. Without a trade product to supply the spread, the first
    // stored buy and sell remain.
    EXPECT_FLOAT_EQ(m.F(kBuy), 2.0f);
    EXPECT_FLOAT_EQ(m.F(kSell), 2.0f);
}

TEST_F(QuoteStoreTest, NewForexTradingDayClearsTicksWithNotice29)
{
    NoticeWindow window;
    Store().AddObserver(&window);
    const uint32_t monday = 1700000000;
    FilePage(kForexKey, {Quote(4, kForexKey, 1.0f, monday)});
    // One minute later is still the same trading day, so this push must not clear anything.
    Push(Quote(4, kForexKey, 1.1f, monday + 60));
    Push(Quote(4, kForexKey, 1.1f, 0));  // no time: says nothing about the day
    // Notices are posted and not sent directly, so the queue is emptied before the absence of one
    // can be shown.
    Drain();
    EXPECT_TRUE(std::none_of(window.notices.begin(), window.notices.end(),
                             [](const Notice& n) { return n.code == platform::notice::DayDataCleared; }));
    // Follows the push without a time. Had the store kept that 0 as the latest day, this push
    // would look like a new day and the count below would be 2.
    Push(Quote(4, kForexKey, 1.1f, monday + 60));
    // 86,400 seconds are one full day, which moves the quote into the next trading day.
    Push(Quote(4, kForexKey, 1.2f, monday + 86400));
    Drain();
    EXPECT_EQ(std::count(window.notices.begin(), window.notices.end(), Notice{platform::notice::DayDataCleared, 0}),
              1);
}

TEST_F(QuoteStoreTest, ChangedProductsPostOnePairPerFlushInCodeOrder)
{
    // Four library threads push while the UI thread flushes like timer 208.
    std::vector<Record> page;
    std::vector<SymbolInfo> symbols;
    for (int id = 1; id <= 40; ++id) {
        symbols.push_back(Symbol(id, kForexKey, QStringLiteral("P%1").arg(id)));
        page.push_back(Quote(id, kForexKey, 1.0f));
    }
    GetData()->Dict().SetSymbols(symbols);
    FilePage(kForexKey, page);
    NoticeWindow window;
    Store().AddObserver(&window);
    // Filing the page marked all 40 products. They are flushed and dropped here, so that the loop
    // below sees the marks of the pushes alone.
    Store().PostChangedMarkets();  // the page's mark
    Drain();
    window.notices.clear();

    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 2000; ++round) {
                // Thread 0 pushes ids 1, 5, 9 up to 37 and thread 3 pushes 4, 8, 12 up to 40. Each
                // thread keeps to its own ten products, and together they cover all 40.
                const int id = 1 + (round * 4 + t) % 40;
                // The price moves from 1.0 to 1.1999 over the 2,000 rounds, so a product has a new
                // price each time its turn comes.
                Record q = Quote(id, kForexKey, 1.0f + static_cast<float>(round) * 1e-4f);
                Store().SaveOneMarket(id, q.data(), q.size(), 2);
            }
        });
    std::atomic<int> finished{0};
    // A thread of its own waits for the pushers, because the test thread has to go on flushing
    // while they run.
    std::thread joiner([&] {
        for (auto& t : threads)
            t.join();
        finished = 1;
    });
    int flushes = 0;
    bool done = false;
    while (!done) {
        // The flag is read before the flush and not after it. Read afterwards, a push that fell
        // between the two would leave a mark unposted when the loop ends, and the last check of
        // the test would find it.
        done = finished.load() == 1;  // one more flush after the last push
        Store().PostChangedMarkets();
        Drain();
        ++flushes;
        // One flush: pairs (1, id) (11, id), ids strictly ascending.
        ASSERT_EQ(window.notices.size() % 2, 0u);
        for (size_t i = 0; i < window.notices.size(); i += 2) {
            EXPECT_EQ(window.notices[i].code, static_cast<uint32_t>(platform::notice::QuoteChanged));
            // Each changed product posts two notices with the same code id, one for the quote and
            // one for its tick.
            EXPECT_EQ(window.notices[i + 1], (Notice{platform::notice::TickAppended, window.notices[i].lParam}));
            if (i > 0) {
                // Strictly ascending ids also mean that a product appears once per flush, however
                // many pushes it got since the last one.
                EXPECT_LT(window.notices[i - 2].lParam, window.notices[i].lParam);
            }
        }
        window.notices.clear();
    }
    joiner.join();
    EXPECT_GE(flushes, 1);
    // The flush has to use up the marks. If it left them set, this call would post the same
    // products again.
    Store().PostChangedMarkets();  // nothing changed since
    Drain();
    EXPECT_TRUE(window.notices.empty());
}

// The setup changes a record whose prices are all 1.0. The check then reads fields by byte offset
// where the category decides what is stored there.
struct DerivedCase {
    const char* name;
    int32_t codeId;
    uint32_t key;
    std::function<void(Record&)> setup;
    std::function<void(const MarketInfo&)> check;
};

TEST_F(QuoteStoreTest, SnapshotDerivedValuesPerCategory)
{
    // These numbers give the values checked below: change 11 - 10 = 1, ratio 1 / 10 = 0.1,
    // amplitude (12 - 9) / 10 = 0.3 and average 2100 / 200 = 10.5.
    const auto base = [](Record& r) {
        PutF(r.data(), kPrevClose, 10);
        PutF(r.data(), kLast, 11);
        PutF(r.data(), kHigh, 12);
        PutF(r.data(), kLow, 9);
        PutF(r.data(), kVolume, 200);
        PutF(r.data(), kAmount, 2100);
    };
    const DerivedCase cases[] = {
        {"category 1", 1, kStockKey, base,
         [](const MarketInfo& m) {
             EXPECT_FLOAT_EQ(m.F(kChange), 1);
             EXPECT_FLOAT_EQ(m.F(76), 0.1f);   // ratio
             EXPECT_FLOAT_EQ(m.F(80), 0.3f);   // amplitude
             EXPECT_FLOAT_EQ(m.F(84), 10.5f);  // average
             EXPECT_FLOAT_EQ(m.F(72), 0);      // no share capital: no turnover
         }},
        {"category 2", 2, kFutureKey, base,
         [](const MarketInfo& m) {
             // Ratio, amplitude and average are the same figures as for category 1, but sit eight
             // bytes further on. An offset can be read only together with the category.
             EXPECT_FLOAT_EQ(m.F(84), 0.1f);
             EXPECT_FLOAT_EQ(m.F(88), 0.3f);
             EXPECT_FLOAT_EQ(m.F(92), 10.5f);
         }},
        {"category 3", 3, kFundKey, base,
         [](const MarketInfo& m) {
             EXPECT_FLOAT_EQ(m.F(76), 0.1f);
             EXPECT_FLOAT_EQ(m.F(80), 0.3f);
             EXPECT_FLOAT_EQ(m.F(84), 10.5f);
         }},
        {"category 8", 4, kForexKey, base,
         [](const MarketInfo& m) {
             // Category 8 keeps the ratio at 64 and the amplitude at 68.
             EXPECT_FLOAT_EQ(m.F(64), 0.1f);
             EXPECT_FLOAT_EQ(m.F(68), 0.3f);
         }},
        {"no previous close: the open is the reference", 4, kForexKey,
         [&](Record& r) { base(r); PutF(r.data(), kPrevClose, 0); PutF(r.data(), kOpen, 5.5f); },
         [](const MarketInfo& m) { EXPECT_FLOAT_EQ(m.F(kChange), 5.5f); }},
        {"previous close and open 0 give change 0", 4, kForexKey,
         [&](Record& r) { base(r); PutF(r.data(), kPrevClose, 0); PutF(r.data(), kOpen, 0); },
         [](const MarketInfo& m) {
             // Without a reference price the change is 0 and not the full last price of 11, and
             // the ratio avoids a division by zero.
             EXPECT_FLOAT_EQ(m.F(kChange), 0);
             EXPECT_FLOAT_EQ(m.F(64), 0);
         }},
    };
    for (const DerivedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Product 4 serves three cases, and a page for a stored product keeps some of the old
        // values, so the store starts empty each time.
        Store().Clear();
        Record r = Quote(c.codeId, c.key, 1.0f);
        c.setup(r);
        FilePage(c.key, {r});
        MarketInfo m;
        ASSERT_TRUE(Store().GetOneMarket(c.codeId, m));
        EXPECT_EQ(m.valid, 1);
        EXPECT_EQ(m.MarketKey(), c.key);
        c.check(m);
    }
}

TEST_F(QuoteStoreTest, SnapshotRoundsAtTradeDigitsAndFailsEmptyForUnknownCodes)
{
    TradeProductInfo eur;
    eur.symbolPresent = true;
    // The dictionary gives this product five digits. The two of the trade side win, so 1.23456 is
    // shown as 1.23.
    eur.digits = 2;
    link.products[CodeIdToString(4)] = eur;
    Record r = Quote(4, kForexKey, 1.23456f);
    FilePage(kForexKey, {r});
    MarketInfo m = Get(4);
    EXPECT_FLOAT_EQ(m.F(kLast), 1.23f);
    EXPECT_EQ(m.code, QStringLiteral("EURUSD"));

    MarketInfo unknown;
    EXPECT_FALSE(Store().GetOneMarket(77, unknown));
    // A failed snapshot is filled with 0xFF bytes and not with zeros, so it cannot be taken for a
    // quote whose prices are 0.
    EXPECT_TRUE(std::all_of(unknown.numeric.begin(), unknown.numeric.end(), [](uint8_t b) { return b == 0xFF; }));
    MarketInfo unstored;
    EXPECT_FALSE(Store().GetOneMarket(5, unstored));  // known, never reported
}

TEST_F(QuoteStoreTest, RequestsOfSnapshotsAndFirstPrices)
{
    // The page reports the product with a price of 0. It is stored, but does not count as having
    // had a real price yet.
    FilePage(kForexKey, {Quote(4, kForexKey, 0.0f)});
    RequestIds ids{11, 0, 12};
    MarketInfo m;
    Store().GetOneMarket(4, m, &ids, true);
    ASSERT_EQ(library.cancels.size(), 1u);
    // The ids carry no market key here, so the key in the cancel belongs to the product itself,
    // and the cancel names code 4 as well.
    EXPECT_EQ(library.cancels[0], (protocol::market::CancelRequest{kForexKey, 4, 11}));
    ASSERT_EQ(library.zixuans.size(), 1u);
    EXPECT_EQ(library.zixuans[0].requestId, 12u);
    EXPECT_EQ(library.zixuans[0].pairs, (std::vector<protocol::market::CodeTypePair>{{4, kForexKey}}));

    // The first real price of a product asks for its whole quote once.
    library.cancels.clear();
    library.zixuans.clear();
    Push(Quote(4, kForexKey, 1.5f));
    ASSERT_EQ(library.zixuans.size(), 1u);
    ASSERT_EQ(library.cancels.size(), 1u);
    // The cancel and the new request share one id, so an earlier request under that id is
    // withdrawn before it is used again.
    EXPECT_EQ(library.cancels[0].requestId, library.zixuans[0].requestId);
    // The stored price is no longer 0, so this push asks for nothing more.
    Push(Quote(4, kForexKey, 1.6f));
    EXPECT_EQ(library.zixuans.size(), 1u);

    CancelQuoteOfCode(4);
    // The request id of this cancel is the code id itself.
    EXPECT_EQ(library.cancels.back(), (protocol::market::CancelRequest{kForexKey, 4, 4}));
    quote_requests::Bind(nullptr);
    CancelQuoteOfCode(4);  // unbound: nothing sent
    // One cancel came from the first real price and one from the bound call above; the unbound
    // call adds none.
    EXPECT_EQ(library.cancels.size(), 2u);
}

TEST_F(QuoteStoreTest, FinanceSnapshotAndPriceRecords)
{
    NoticeWindow window;
    Store().AddObserver(&window);
    // Finance before any page creates the product; a later page keeps it.
    std::vector<uint8_t> finance(8 + kFinanceSize, 0);
    finance[0] = 1;
    double capital = 400.0;
    std::memcpy(finance.data() + 8 + 24, &capital, 8);
    PutF(finance.data() + 8, 32, 2.0f);  // per-share earnings
    // The code id at 44 ties the record to product 1.
    PutU32(finance.data() + 8, 44, 1);
    Store().OnRecvFinance(finance.data(), finance.size());
    finance[0] = 9;  // claims more than it holds: only what is there is read
    Store().OnRecvFinance(finance.data(), finance.size());
    FilePage(kStockKey, {Quote(1, kStockKey, 8.0f)});
    MarketInfo m = Get(1);
    // The volume is the 100 every test quote has, so the turnover is 100 / 400 * 100 = 25.
    EXPECT_FLOAT_EQ(m.F(72), 100.0f / 400.0f * 100.0f);  // turnover
    // The price of 8 over earnings of 2 gives 4. The finance values came in before the page and
    // are still there after it.
    EXPECT_FLOAT_EQ(m.F(116), 4.0f);                     // price / earnings

    uint8_t price[12] = {};
    // A price record has the code id at 0 and the price at 4.
    PutU32(price, 0, 1);
    PutF(price, 4, 9.0f);
    Store().SetNominalPrice(1, price, sizeof price);
    m = Get(1);
    EXPECT_FLOAT_EQ(m.F(kLast), 9.0f);
    // The previous close stays at the 8.0 of the page, so the new price of 9.0 gives a change of
    // 1.
    EXPECT_FLOAT_EQ(m.F(kChange), 1.0f);

    const Record snap = Quote(1, kStockKey, 7.0f);
    EXPECT_TRUE(Store().OnSnapShotMarket(1, snap.data(), snap.size()));
    int32_t slotCode = 0;
    StoredQuote slot;
    // The snapshot goes to a slot that remembers the code id and the record together.
    ASSERT_TRUE(Store().GetSnapshotSlot(slotCode, slot));
    EXPECT_EQ(slotCode, 1);
    EXPECT_FLOAT_EQ(GetF(slot.data(), kLast), 7.0f);
    Store().PostChangedMarkets();
    Drain();
    // The snapshot notice is there before the flush. The changed pair comes once, although several
    // of the calls above touched the product.
    EXPECT_EQ(window.notices, (std::vector<Notice>{{platform::notice::SnapshotStored, 1},
                                                   {platform::notice::QuoteChanged, 1},
                                                   {platform::notice::TickAppended, 1}}));
}

TEST_F(QuoteStoreTest, PagePositionsAndNotices)
{
    NoticeWindow window;
    Store().AddObserver(&window);
    for (int id : {4, 5})
        GetData()->FenLei().SaveOneStock(kForexKey, QString::number(id), id);
    // Order 2 counts from the end; an entry past the classification is skipped.
    const auto page = Page(kForexKey, 3, 2, 1, {Quote(4, kForexKey, 1.0f), Quote(5, kForexKey, 2.0f)});
    // The classification holds two codes and the page starts at 1 in descending order. The first
    // record gets position 2 - 1 - 1 = 0, the second would get -1 and is left without a position.
    Store().OnRecvMarketPage(page.data(), page.size(), true);
    Drain();
    // These two notices are posted by the page itself; no PostChangedMarkets is needed for them.
    EXPECT_EQ(window.notices, (std::vector<Notice>{{platform::notice::QuotePageStored, kForexKey},
                                                   {platform::notice::DataReplaced, -1}}));
    EXPECT_EQ(Store().QuoteCount(), 2u);  // both stored all the same
    {
        // The block ends the lock before the next page is handed to the store.
        CMySingleLock lock(&GetData()->Lock());
        EXPECT_EQ(GetData()->FindMarketCodeSet(kForexKey), (MarketCodeSet{{4, 0}}));
    }

    // A page that claims more records than it holds stores what is there.
    auto cut = Page(kForexKey, 0, 0, 0, {Quote(5, kForexKey, 3.0f)});
    // Byte 10 is the low byte of the record count, so the header now claims 200 records while the
    // page holds one.
    cut[10] = 200;
    Store().OnRecvMarketPage(cut.data(), cut.size(), false);
    // Product 5 was stored with 2.0 by the first page, so 3.0 shows that the one complete record
    // of the cut page was taken.
    EXPECT_FLOAT_EQ(Get(5).F(kLast), 3.0f);
}

}  // namespace
