/*
 * Exercises the shared data object that GetData() returns, together with the stores reached
 * through it, the quote request counter and the trade queries that fall back on the dictionary.
 * Raw byte blocks go in through the save methods and are read back through the getters, while
 * NoticeWindow records what the stores post. Posted notices arrive when the test thread runs its
 * event loop, so a test must pump before it looks at them. The data object outlives a test body,
 * so it has to be destroyed before the next test relies on a fresh one.
 */
#include "data/market_stores.h"

#include "data/data_settings.h"
#include "data/trade_side_link.h"

#include "platform/notice_codes.h"
#include "platform/window_message.h"
#include "tests/support/wait_for.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstring>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace {

struct Notice {
    uint32_t code;
    platform::LPARAM lParam;
};

class NoticeWindow : public platform::MessageWindow<QObject> {
public:
    // Narrows wParam to the 32-bit notice code and keeps lParam as the payload. Messages other
    // than Notify are dropped, so the vector holds notices in the order they were delivered.
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        if (m.message == platform::msg::Notify)
            notices.push_back({static_cast<uint32_t>(m.wParam), m.lParam});
        return 0;
    }
    std::vector<Notice> notices;
};

// Returns when done() holds or after five seconds, without saying which. Callers must therefore
// assert the condition again afterwards, or a timeout would pass unseen.
void PumpUntil(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    EventWaiter waiter;
    while (!done() && timer.elapsed() < 5000)
        waiter.Once();
}

// Builds a report with the code id in bytes 0 to 3, the flags in byte 4, the buy block in bytes 8
// to 47 and the sell block in bytes 48 to 87. The remaining bytes stay zero.
std::vector<uint8_t> BuySellReport(uint32_t codeId, uint8_t flags, uint8_t buyFill, uint8_t sellFill)
{
    std::vector<uint8_t> r(CBuySellData::kReportSize, 0);
    std::memcpy(r.data(), &codeId, 4);
    r[4] = flags;
    std::memset(r.data() + 8, buyFill, 40);
    std::memset(r.data() + 48, sellFill, 40);
    return r;
}

class MarketDataSingletonTest : public ::testing::Test {
protected:
    // Runs after the locals of the test body are gone, so the windows a test registered are
    // destroyed before the data object is.
    void TearDown() override { DestroyData(); }
};

// Four threads post at once while one observer is destroyed. Notices from a single thread must
// keep their order; between threads no order is promised, so that is not checked.
TEST_F(MarketDataSingletonTest, NoticesFromFourThreadsReachWindowsInOrderPerThread)
{
    CData* data = GetData();
    NoticeWindow quotes, traffic, buySell;
    // Watches the same store as buySell and lives on the heap so that it can be destroyed in
    // mid-run. Losing it must not cost buySell a notice.
    auto gone = std::make_unique<NoticeWindow>();
    data->MarketData().AddObserver(&quotes);
    data->AddObserver(&traffic);
    data->BuySellData().AddObserver(&buySell);
    data->BuySellData().AddObserver(gone.get());

    constexpr int kRounds = 300;
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        for (int i = 1; i <= kRounds; ++i)
            data->SetNetFlow(i, i);
    });
    threads.emplace_back([&] {
        for (int i = 1; i <= kRounds; ++i)
            data->SetPackageCount(i);
    });
    threads.emplace_back([&] {
        for (int i = 1; i <= kRounds; ++i) {
            const auto r = BuySellReport(static_cast<uint32_t>(i), 1, 0, 0);
            data->BuySellData().SaveBuySell(static_cast<uint32_t>(i), r.data(), r.size());
        }
    });
    threads.emplace_back([&] {
        // Odd rounds post DataReplaced with lParam -1 and even rounds DayDataCleared with lParam
        // 0, giving 150 of each in strict alternation.
        for (int i = 1; i <= kRounds; ++i)
            i % 2 ? data->NotifyReloadAll() : data->ClearDetailByKind(4);
    });
    gone.reset();  // destroyed while notices are in flight
    // After the joins no thread can post any more, so the pump below waits for a fixed number of
    // notices.
    for (auto& t : threads)
        t.join();
    // Two threads feed the traffic window, hence 600 notices there against 300 in each of the
    // other two.
    PumpUntil([&] {
        return quotes.notices.size() == kRounds && traffic.notices.size() == 2 * kRounds &&
               buySell.notices.size() == kRounds;
    });

    ASSERT_EQ(buySell.notices.size(), size_t{kRounds});
    for (int i = 0; i < kRounds; ++i) {
        EXPECT_EQ(buySell.notices[i].code, platform::notice::BuySellStored);
        EXPECT_EQ(buySell.notices[i].lParam, i + 1);  // lParam is the code id, in posting order
    }
    ASSERT_EQ(quotes.notices.size(), size_t{kRounds});
    for (int i = 0; i < kRounds; ++i) {
        // Index 0 belongs to round 1, so i + 1 restores the round number: index 0 is odd and
        // expects DataReplaced, index 1 is round 2 and expects DayDataCleared.
        const bool odd = (i + 1) % 2;
        EXPECT_EQ(quotes.notices[i].code, odd ? platform::notice::DataReplaced : platform::notice::DayDataCleared);
        EXPECT_EQ(quotes.notices[i].lParam, odd ? -1 : 0);
    }
    ASSERT_EQ(traffic.notices.size(), size_t{2 * kRounds});
    int flows = 0, packages = 0;
    // Flow and package notices come from different threads and may interleave in any way, so they
    // are counted by code instead of compared by position.
    for (const Notice& n : traffic.notices) {
        ASSERT_TRUE(n.code == platform::notice::TrafficUpdated || n.code == platform::notice::PackageCountUpdated);
        ++(n.code == platform::notice::TrafficUpdated ? flows : packages);
    }
    EXPECT_EQ(flows, kRounds);
    EXPECT_EQ(packages, kRounds);
    // The setters replace the stored value and do not add to it: the last call passes 300, whereas
    // a running sum of 1 to 300 would give 45150.
    EXPECT_EQ(data->GetNetFlowTotal(), kRounds);
    EXPECT_EQ(data->GetPackageCount(), kRounds);
}

// Flag 0x10 marks the sell block as valid and 0x01 the buy block. Flags of successive reports are
// combined, 0x10 | 0x01 = 0x11, and a block whose flag is absent leaves the stored one alone.
TEST_F(MarketDataSingletonTest, BuySellBlocksMerge)
{
    CBuySellData& store = GetData()->BuySellData();
    BuySellRecord r;
    // Both blocks are filled although one is flagged, so a zero in buy[0] proves that the
    // unflagged 0xAA bytes were ignored.
    auto sell = BuySellReport(7, 0x10, 0xAA, 0xBB);
    ASSERT_TRUE(store.SaveBuySell(7, sell.data(), sell.size()));
    ASSERT_TRUE(store.GetBuySell(7, r));
    EXPECT_EQ(r.flags, 0x10u);
    EXPECT_EQ(r.buy[0], 0);
    EXPECT_EQ(r.sell[39], 0xBB);

    auto buy = BuySellReport(7, 0x01, 0xCC, 0xDD);
    ASSERT_TRUE(store.SaveBuySell(7, buy.data(), buy.size()));
    ASSERT_TRUE(store.GetBuySell(7, r));
    EXPECT_EQ(r.flags, 0x11u);
    EXPECT_EQ(r.buy[0], 0xCC);
    EXPECT_EQ(r.sell[0], 0xBB);  // kept

    // Added after the two saves of code 7, so the notice expected below can come from code 9
    // alone.
    NoticeWindow window;
    store.AddObserver(&window);
    // With no flag set neither block is taken, yet the save succeeds, creates the record and posts
    // its notice.
    auto none = BuySellReport(9, 0, 0xEE, 0xEE);
    ASSERT_TRUE(store.SaveBuySell(9, none.data(), none.size()));
    ASSERT_TRUE(store.GetBuySell(9, r));
    EXPECT_EQ(r.flags, 0u);
    EXPECT_EQ(r.buy[0], 0);
    EXPECT_FALSE(store.SaveBuySell(10, none.data(), none.size() - 1));  // short report
    EXPECT_FALSE(store.SaveBuySell(10, nullptr, 88));
    PumpUntil([&] { return !window.notices.empty(); });
    // One notice means that the two rejected saves of code 10 posted none.
    ASSERT_EQ(window.notices.size(), 1u);
    EXPECT_EQ(window.notices[0].lParam, 9);

    GetData()->Clear();
    EXPECT_FALSE(store.GetBuySell(7, r));
}

TEST_F(MarketDataSingletonTest, CodeSetsExchangesAndSessionRecords)
{
    CData* data = GetData();
    // Lookups return a reference even on a miss. A miss must not create a market, which is why the
    // count is still 0 after two of them.
    MarketCodeSet& missing = data->FindMarketCodeSet(0x80301);
    EXPECT_TRUE(missing.empty());
    EXPECT_EQ(&missing, &data->FindMarketCodeSet(0x12345));  // one shared empty set
    EXPECT_EQ(data->GetMarketCount(), 0);

    // Init sets up eight markets in a fixed order that GetMarketKey follows by index; index 8 is
    // one past the end and gives 0.
    ASSERT_TRUE(data->Init());
    EXPECT_EQ(data->Markets(),
              (std::vector<int32_t>{0xFF, 0x80306, 0x80302, 0x80304, 0x80305, 0x80307, 0x80301, 0x80303}));
    EXPECT_EQ(data->GetMarketKey(0), 0xFF);
    EXPECT_EQ(data->GetMarketKey(8), 0);
    {
        // The set is changed through a bare reference, so the data lock is held around the write;
        // the enclosing braces release it before the second Init.
        CMySingleLock lock(&data->Lock());
        data->FindMarketCodeSet(0x80301)[0x414141] = 3;
    }
    ASSERT_TRUE(data->Init());  // a second Init keeps what the first made and the quote store filled
    EXPECT_EQ(data->GetMarketCount(), 8);
    EXPECT_EQ(data->FindMarketCodeSet(0x80301).at(0x414141), 3);
    EXPECT_TRUE(data->FindMarketCodeSet(0x999).empty());

    // Exchange block: count 0 changes nothing; a count beyond the bytes reads what is there.
    const uint8_t empty[4] = {0, 0, 0, 0};
    data->SaveBourseInfo(empty, sizeof empty);
    CData::ExchangeRecord record;
    EXPECT_FALSE(data->GetBourseInfo(0, record));
    // A four-byte count is followed by 24-byte entries. The 16-bit or wider id sits at offset 20
    // of an entry, and it is this value, 77, and not the position that GetBourseInfo looks up.
    std::vector<uint8_t> block(4 + 24, 0);
    block[0] = 5;  // claims five entries, holds one
    block[4] = 0x42;
    block[4 + 20] = 77;
    data->SaveBourseInfo(block.data(), block.size());
    ASSERT_TRUE(data->GetBourseInfo(77, record));
    EXPECT_EQ(record[0], 0x42);
    data->SaveBourseInfo(block.data(), 3);  // shorter than the count itself

    // Session records: the second of a code replaces the first; Clear keeps them.
    auto session = [](int32_t code, uint16_t minutes) {
        // The code takes bytes 0 to 3 and the opening time bytes 20 and 21, in minutes after
        // midnight: 21 * 60 + 30 = 1290 reads back as hour 21, minute 30.
        std::vector<uint8_t> r(SessionOpenRecord::kSize, 0);
        std::memcpy(r.data(), &code, 4);
        std::memcpy(r.data() + 20, &minutes, 2);
        return r;
    };
    int hour = -1, minute = -1;
    EXPECT_FALSE(data->GetSessionOpenTime(0x414141, hour, minute));
    auto first = session(0x414141, 6 * 60);
    auto second = session(0x414141, 21 * 60 + 30);
    data->SaveSessionInfo(first.data(), first.size());
    data->SaveSessionInfo(second.data(), second.size());
    data->SaveSessionInfo(nullptr, 40);
    // Carries the 06:00 record, so if it were accepted the check below would find hour 6 instead
    // of 21.
    data->SaveSessionInfo(first.data(), 39);  // too short: ignored
    data->Clear();
    ASSERT_TRUE(data->GetSessionOpenTime(0x414141, hour, minute));
    EXPECT_EQ(hour, 21);
    EXPECT_EQ(minute, 30);
    EXPECT_FALSE(data->GetBourseInfo(77, record));  // exchanges go with Clear
    EXPECT_EQ(data->FindMarketCodeSet(0x80301).size(), 1u);  // code sets stay
}

TEST(QuoteRequestCounter, CountsFromOneAcrossThreads)
{
    // The counter is shared by the whole process and other tests may have drawn from it, so the
    // later checks are relative to this value.
    const uint32_t first = QuoteRequestCounter::Next();
    EXPECT_GE(first, 1u);
    std::vector<std::thread> threads;
    // Each thread appends to its own vector, which leaves the counter as the one thing they
    // contend for.
    std::vector<std::vector<uint32_t>> seen(4);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 1000; ++i)
                seen[t].push_back(QuoteRequestCounter::Next());
        });
    for (auto& t : threads)
        t.join();
    std::map<uint32_t, int> all;
    for (const auto& s : seen)
        for (uint32_t id : s)
            ++all[id];
    EXPECT_EQ(all.size(), 4000u);  // no id handed out twice
    EXPECT_EQ(all.begin()->first, first + 1);
    // 4000 distinct ids between first + 1 and first + 4000 also rule out gaps: if first is 1, the
    // threads share out 2 to 4001.
    EXPECT_EQ(all.rbegin()->first, first + 4000);
}

}  // namespace

namespace {

TEST(TradeSideLinkDefaults, DictionaryAnswersWithoutTradeSide)
{
    SetDataSettingsForTesting({});  // company mode 1
    SymbolInfo offered;
    offered.codeId = 0x414141;
    offered.code = QStringLiteral("XAUUSD");
    offered.digits = 2;
    // A product is offered when its mask shares a bit with the company mode: 0x3 & 1 is nonzero,
    // while 0x4 & 1 is 0 and refuses the other product.
    offered.companyMask = 0x3;
    SymbolInfo other = offered;
    other.codeId = 0x424242;
    other.code = QStringLiteral("OTHER");
    other.companyMask = 0x4;
    GetData()->Dict().SetSymbols({offered, other});

    const TradeCodeStatus a = QueryCodeTradeStatus(offered.codeId);
    EXPECT_TRUE(a.allowed);
    EXPECT_EQ(a.digits, 2);
    EXPECT_EQ(a.tradeName, QStringLiteral("XAUUSD"));
    EXPECT_FALSE(QueryCodeTradeStatus(other.codeId).allowed);
    EXPECT_FALSE(QueryCodeTradeStatus(0x999).allowed);
    // With no trade side in place, product and contract lookups fail, the quote code id is 0 and
    // an alias query hands back the text it was given.
    TradeProductInfo product;
    EXPECT_FALSE(QueryProductOfSource(QStringLiteral("XAUUSD"), product));
    EXPECT_EQ(QueryQuoteCodeId(QStringLiteral("XAUUSD")), 0);
    EXPECT_EQ(QueryCodeAlias(QStringLiteral("GOLD")), QStringLiteral("GOLD"));
    EXPECT_EQ(QueryQuoteDisplayDigits(offered.codeId), 2);
    QString contract;
    EXPECT_FALSE(QueryContractCode(QStringLiteral("CLZ8"), contract));
    // This test has no fixture to clean up after it, so it drops the data object itself; otherwise
    // its two symbols would still be in the dictionary for a later test.
    DestroyData();
}

}  // namespace
