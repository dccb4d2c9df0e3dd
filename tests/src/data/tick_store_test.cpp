#include "data/tick_store.h"

#include "data/data_settings.h"
#include "data/market_stores.h"
#include "data/server_clock.h"
#include "platform/notice_codes.h"
#include "platform/window_message.h"
#include "tests/support/kline_records.h"
#include "tests/support/notice_recorder.h"

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

using namespace kline_records;

namespace {

constexpr uint32_t kNoon = 1704110400;  // 2024-01-01 12:00 UTC
constexpr int32_t kGold = 1001;

struct SentTick {
    int32_t position, count;
    uint32_t previousId, newId, last, first;
    bool operator==(const SentTick&) const = default;
};

class RecordingTickRequests : public ITickRequests {
public:
    void RequestTick(uint32_t, int32_t, int32_t position, int32_t count, uint32_t previousId, uint32_t newId,
                     uint32_t last, uint32_t first) override
    {
        sent.push_back({position, count, previousId, newId, last, first});
    }
    std::vector<SentTick> sent;
};

class TickStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDataSettingsForTesting({});
        SetMarketServerTime(kNoon);
        std::vector<SymbolInfo> symbols;
        for (int32_t id = kGold; id < kGold + 110; ++id) {
            SymbolInfo s;
            s.codeId = id;
            s.code = QStringLiteral("T%1").arg(id);
            symbols.push_back(s);
        }
        GetData()->Dict().SetSymbols(symbols);
        Ticks().SetRequests(&requests);
    }
    void TearDown() override
    {
        Ticks().SetRequests(nullptr);
        DestroyData();
        ResetServerClocksForTesting();
    }
    static CDetailData& Ticks() { return GetData()->DetailData(); }
    // Ticks first..last, one second apart, volume index % 10.
    static void Receive(int32_t code, uint32_t first, uint32_t last, uint32_t time0 = kNoon - 3600)
    {
        std::vector<TickRecord> records;
        for (uint32_t i = first; i <= last; ++i)
            records.push_back({time0 + i, 10.0f + static_cast<float>(i % 3), static_cast<float>(i % 10), i});
        const auto block = TickBlock(code, records);
        ASSERT_TRUE(Ticks().ReceiveTickBlock(code, block.data(), block.size()));
    }
    static std::vector<uint32_t> WindowIndexes(const DetailBuffer& b)
    {
        std::vector<uint32_t> out;
        for (int i = b.windowStart; i < b.windowStart + b.count; ++i)
            out.push_back(static_cast<uint32_t>(b.items[i].fromQuote));
        return out;
    }
    RecordingTickRequests requests;
};

TEST_F(TickStoreTest, BackwardAndForwardWindows)
{
    Receive(kGold, 1, 200);
    DetailBuffer buffer;
    RequestIds ids{3, 0, 4};

    EXPECT_FALSE(Ticks().GetOneDetail(kGold, -1, 0, buffer, &ids, 1));  // wrong parameters
    EXPECT_TRUE(requests.sent.empty());

    ASSERT_TRUE(Ticks().GetOneDetail(kGold, -1, -50, buffer, &ids, 1));
    EXPECT_EQ(buffer.capacity, 150);
    EXPECT_EQ(buffer.count, 50);
    EXPECT_EQ(buffer.copied, 100);
    EXPECT_EQ(buffer.windowStart, 100);
    EXPECT_EQ(buffer.oldestIndex, 50);
    EXPECT_EQ(buffer.items[149].fromQuote, 200);
    EXPECT_EQ(buffer.newestIndex, 200u);
    EXPECT_EQ(buffer.codeText, QStringLiteral("T1001"));
    // The newest window refreshes with the server run it holds.
    ASSERT_EQ(requests.sent.size(), 1u);
    EXPECT_EQ(requests.sent[0], (SentTick{-1, -50, 3, 4, 200, 1}));

    // Forward: the anchor in slots 49 and 50.
    requests.sent.clear();
    ASSERT_TRUE(Ticks().GetOneDetail(kGold, 100, 20, buffer, nullptr, 1));
    EXPECT_EQ(buffer.windowStart, 50);
    EXPECT_EQ(buffer.items[49].fromQuote, 100);
    EXPECT_EQ(buffer.items[50].fromQuote, 100);
    EXPECT_EQ(buffer.count, 20);
    EXPECT_EQ(buffer.copied, 70);
    EXPECT_EQ(buffer.oldestIndex, 0);
    EXPECT_TRUE(requests.sent.empty());  // all twenty are server ticks

    // Forward past the newest asks for the rest.
    ASSERT_TRUE(Ticks().GetOneDetail(kGold, 195, 20, buffer, nullptr, 1));
    EXPECT_EQ(buffer.count, 6);
    ASSERT_EQ(requests.sent.size(), 1u);
    EXPECT_EQ(requests.sent[0].position, 199);
    EXPECT_EQ(requests.sent[0].count, 14);

    // Unknown code or index: false, with a request when allowed.
    requests.sent.clear();
    EXPECT_FALSE(Ticks().GetOneDetail(kGold, 500, -10, buffer, nullptr, 1));
    EXPECT_FALSE(Ticks().GetOneDetail(kGold + 1, -1, -10, buffer, nullptr, 0));
    EXPECT_EQ(requests.sent.size(), 1u);
}

TEST_F(TickStoreTest, VolumeBoundsGapsAndBackgroundRequest)
{
    Receive(kGold, 1, 50);
    Receive(kGold, 60, 100);
    DetailBuffer buffer;

    // Volume 5..7 only; a bound near 0 is none.
    ASSERT_TRUE(Ticks().GetOneDetail(kGold, 100, -6, buffer, nullptr, 0, 5.0f, 7.0f));
    EXPECT_EQ(WindowIndexes(buffer), (std::vector<uint32_t>{85, 86, 87, 95, 96, 97}));
    ASSERT_TRUE(Ticks().GetOneDetail(kGold, 100, -3, buffer, nullptr, 0, 1e-9f, 0.0f));
    EXPECT_EQ(WindowIndexes(buffer), (std::vector<uint32_t>{98, 99, 100}));

    EXPECT_TRUE(requests.sent.empty());  // enough ticks in range

    // A bounded read without ask that finds too few asks once in the
    // background for what is below the oldest stored tick.
    ASSERT_TRUE(Ticks().GetOneDetail(kGold, 100, -300, buffer, nullptr, 0, 5.0f, 7.0f));
    EXPECT_EQ(buffer.count, 27);
    ASSERT_EQ(requests.sent.size(), 1u);
    EXPECT_EQ(requests.sent[0].position, 1);
    EXPECT_EQ(requests.sent[0].count, -273);
    EXPECT_EQ(requests.sent[0].previousId, 0u);
    EXPECT_NE(requests.sent[0].newId, 0u);
    ASSERT_TRUE(Ticks().GetOneDetail(kGold, 100, -300, buffer, nullptr, 0, 5.0f, 7.0f));
    EXPECT_EQ(requests.sent.size(), 1u);  // the same oldest tick: not again

    // Missing ticks 51..59: a read with ask stops at the gap and asks from there.
    requests.sent.clear();
    ASSERT_TRUE(Ticks().GetOneDetail(kGold, 100, -60, buffer, nullptr, 1));
    EXPECT_EQ(buffer.copied, 41);
    ASSERT_EQ(requests.sent.size(), 1u);
    EXPECT_EQ(requests.sent[0].position, 60);
    EXPECT_EQ(requests.sent[0].count, -19);
}

TEST_F(TickStoreTest, QuoteTicksAndOutdatedBlocks)
{
    NoticeRecorder ticks, data;
    Ticks().AddObserver(&ticks);
    GetData()->AddObserver(&data);
    Receive(kGold, 1, 10);
    for (int i = 0; i < 3; ++i) {
        auto q = Quote(kNoon + static_cast<uint32_t>(i), 11.5f, 2.0f);
        q[76] = 0x11;
        q[77] = 0x22;
        q[78] = 0x33;
        q[79] = 0x44;
        Ticks().AddQuoteTick(kGold, q.data(), q.size());
    }
    auto stored = Ticks().StoredTicks(kGold);
    ASSERT_EQ(stored.size(), 13u);
    EXPECT_EQ(stored.back().first, 13u);
    EXPECT_EQ(stored.back().second.fromQuote, 1);
    EXPECT_EQ(stored.back().second.volume, 2.0f);
    EXPECT_EQ(stored.back().second.word, 0x332211u);

    // A block that ends at the newest server tick replaces the quote ticks above it.
    Receive(kGold, 8, 11);
    stored = Ticks().StoredTicks(kGold);
    ASSERT_EQ(stored.size(), 11u);
    EXPECT_EQ(stored.back().first, 11u);
    EXPECT_EQ(stored.back().second.fromQuote, 0);

    // Higher index, earlier time: the server restarted its numbering.
    Receive(kGold, 20, 22, kNoon - 7200);
    stored = Ticks().StoredTicks(kGold);
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored.front().first, 20u);

    // A quote for an unknown product only makes it known.
    const auto q = Quote(kNoon, 1.0f, 1.0f);
    Ticks().AddQuoteTick(kGold + 5, q.data(), q.size());
    EXPECT_TRUE(Ticks().StoredTicks(kGold + 5).empty());
    EXPECT_EQ(Ticks().CodeCount(), 2u);

    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(ticks.Count(platform::notice::TicksReceived), 3);
    EXPECT_EQ(ticks.Count(platform::notice::TickAppended), 3);
    EXPECT_EQ(data.Count(platform::notice::TimesRedraw), 1);
    Ticks().RemoveObserver(&ticks);
    GetData()->RemoveObserver(&data);
}

TEST_F(TickStoreTest, BadBlocksAndCodeLimit)
{
    auto block = TickBlock(kGold, {{kNoon, 1.0f, 1.0f, 1}});
    EXPECT_FALSE(Ticks().OnRecvTick(kGold, block.data(), block.size() - 1));  // count past the block
    EXPECT_FALSE(Ticks().OnRecvTick(kGold + 1, block.data(), block.size()));  // another product
    EXPECT_FALSE(Ticks().OnRecvTick(kGold, block.data(), 11));
    for (int32_t id = kGold; id < kGold + 102; ++id)
        Receive(id, 1, 2);
    EXPECT_EQ(Ticks().CodeCount(), 101u);
    EXPECT_TRUE(Ticks().StoredTicks(kGold).empty());  // the least recent (lowest id among equals) went
}

}  // namespace
