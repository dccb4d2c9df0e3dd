/*
 * Tests the store of minute prices, which keeps a product's day as slots: slot 0 holds the
 * previous close, and slot n the minute that ends n minutes after the day's start. OnRecvUptrend
 * fills the slots from a block, UpdateFromQuote extends them from pushed quotes, and CopyDay and
 * GetUptrend read them, with gaps repeating the price before. How far a day is filled depends on
 * the market clock, so the time has to be set before a block arrives or a day is copied. Requests,
 * cancels and clears end in a recorder.
 */
#include "data/trend_store.h"

#include "app/log/log_writer.h"
#include "data/data_settings.h"
#include "data/market_stores.h"
#include "data/server_clock.h"
#include "platform/app_paths.h"
#include "platform/notice_codes.h"
#include "platform/window_message.h"
#include "tests/support/kline_records.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>

using namespace kline_records;

namespace {

constexpr uint32_t kDay = 1704153600;  // Tuesday 2024-01-02 00:00 UTC
constexpr int32_t kGold = 1001;

// Keeps just the arguments the tests compare: the id to cancel, the day asked for with its signed
// count, and the code cleared.
class RecordingTrendRequests : public ITrendRequests {
public:
    void CancelRequest(uint32_t, int32_t, uint32_t previousId) override { cancels.push_back(previousId); }
    void RequestUptrend(uint32_t, int32_t, uint32_t, uint32_t day, int16_t count) override
    {
        requests.emplace_back(day, count);
    }
    void ClearTrend(int32_t codeId) override { clears.push_back(codeId); }
    std::vector<uint32_t> cancels;
    std::vector<std::pair<uint32_t, int16_t>> requests;
    std::vector<int32_t> clears;
};

class TrendStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DataSettings settings;
        settings.uptrendOneDay = false;
        SetDataSettingsForTesting(settings);
        SetNow(kDay + 10 * 3600 + 30 * 60);
        SymbolInfo s;
        s.codeId = kGold;
        s.code = QStringLiteral("XAUUSD");
        s.SetMarketKey(0x010000);  // category 1
        GetData()->Dict().SetSymbols({s});
        // The product trades the whole day from 00:00.
        uint8_t opening[SessionOpenRecord::kSize] = {};
        // Apart from the code id in its first four bytes the record stays zero.
        std::memcpy(opening, &kGold, 4);
        GetData()->SaveSessionInfo(opening, sizeof opening);
        Trend().SetRequests(&sent);
    }
    void TearDown() override
    {
        // The recorder is a member of the fixture and dies with it, so the store has to let go of
        // its pointer first.
        Trend().SetRequests(nullptr);
        DestroyData();
        ResetServerClocksForTesting();
    }
    static void SetNow(uint32_t t)
    {
        // Tests also move the time backward, as from three days later to 10:30 in the last test,
        // so the clock is started anew each time.
        ResetServerClocksForTesting();
        SetMarketServerTime(t);
    }
    static CUptrendData& Trend() { return GetData()->UptrendData(); }
    static void Receive(uint32_t day, float prevClose, const std::vector<TrendPoint>& points)
    {
        const auto block = TrendBlock(kGold, day, prevClose, points);
        ASSERT_TRUE(Trend().OnRecvUptrend(kGold, static_cast<int>(day), block.data(), block.size()));
    }
    RecordingTrendRequests sent;
};

TEST_F(TrendStoreTest, DayBlockFillsToNowOrToTheDaysEnd)
{
    // Points at 10:01 and 10:03 (ends of minutes), received at 10:30.
    Receive(kDay, 10.0f, {{kDay + 601 * 60, 10.5f, 10.2f, 3.0f}, {kDay + 603 * 60, 9.5f, 10.1f, 4.0f}});
    TrendDay day;
    ASSERT_TRUE(Trend().CopyDay(kGold, kDay, day));
    // 10:30 is minute 630 of the day, so slots 0 to 630 are filled, 631 in all.
    EXPECT_EQ(day.filled, 631);
    EXPECT_EQ(day.points[0].price, 10.0f);  // the previous close
    EXPECT_EQ(day.points[601].price, 10.5f);
    EXPECT_EQ(day.points[601].extra, 3);
    EXPECT_EQ(day.points[602].price, 10.5f);  // a minute without trades repeats the price
    EXPECT_EQ(day.points[602].volume, 0.0f);
    EXPECT_EQ(day.points[602].time, kDay + 602 * 60);
    // The last trade is in slot 603; its price carries on through slot 630.
    EXPECT_EQ(day.points[630].price, 9.5f);
    EXPECT_EQ(day.maxPrice, 10.5f);
    EXPECT_EQ(day.minPrice, 9.5f);
    EXPECT_EQ(day.maxVolume, 4.0f);

    // Later the copy fills the minutes up to the one in progress.
    SetNow(kDay + 11 * 3600);
    ASSERT_TRUE(Trend().CopyDay(kGold, kDay, day));
    // At 11:00 minute 660 is in progress. A slot bears the end of its minute, so that one is slot
    // 661, and slots 0 to 661 make 662.
    EXPECT_EQ(day.filled, 662);
    EXPECT_EQ(day.points[661].price, 9.5f);
    EXPECT_EQ(day.points[661].time, kDay + 661 * 60);

    // A day that is over is filled to its last minute.
    SetNow(kDay + 3 * 86400);
    Receive(kDay - 86400, 10.0f, {{kDay - 86400 + 60, 10.0f, 10.0f, 1.0f}});
    ASSERT_TRUE(Trend().CopyDay(kGold, kDay - 86400, day));
    EXPECT_EQ(day.filled, GetData()->GetDayMinuteCount(kGold, kDay - 86400));
    // Flat with a previous close of 10: the range widens to 99 % of the top.
    EXPECT_FLOAT_EQ(day.minPrice, day.maxPrice * 0.99f);
}

TEST_F(TrendStoreTest, GetUptrendDaysAndRequests)
{
    for (uint32_t d : {kDay - 2 * 86400, kDay - 86400, kDay})
        Receive(d, 10.0f + static_cast<float>((d - kDay) / 86400 + 3), {{d + 60, 11.0f, 11.0f, 1.0f}});
    TrendDays days;
    RequestIds ids{5, 0, 6};

    // num 0 with ask: the old request is cancelled, nothing asked, nothing copied.
    ASSERT_TRUE(Trend().GetUptrend(kGold, 0, 0, days, &ids, 1));
    EXPECT_EQ(days.dayCount, 0);
    EXPECT_EQ(sent.cancels, std::vector<uint32_t>{5});
    EXPECT_TRUE(sent.requests.empty());

    // Today and the day before, newest first; the request asks from yesterday.
    ASSERT_TRUE(Trend().GetUptrend(kGold, 0, -2, days, &ids, 1));
    ASSERT_EQ(days.dayCount, 2);
    // With ask and day 0 the read starts from yesterday, so today's stored day is not in the
    // result. Without ask, below, day 0 starts from today.
    EXPECT_EQ(days.days[0].day, kDay - 86400);
    EXPECT_EQ(days.days[1].day, kDay - 2 * 86400);
    EXPECT_EQ(days.prevClose, days.days[0].prevClose);
    ASSERT_EQ(sent.requests.size(), 1u);
    // The count goes out with its sign, which gives the direction: -2 means two days going back.
    EXPECT_EQ(sent.requests[0], std::make_pair(kDay - 86400, int16_t{-2}));

    // Without ask the current day itself; forward reads go newer; at most ten days.
    ASSERT_TRUE(Trend().GetUptrend(kGold, 0, -1, days, nullptr, 0));
    EXPECT_EQ(days.days[0].day, kDay);
    ASSERT_TRUE(Trend().GetUptrend(kGold, kDay - 2 * 86400, 50, days, nullptr, 0));
    // Fifty days are wanted but three are stored from that day on, so three come back, oldest
    // first.
    EXPECT_EQ(days.dayCount, 3);
    EXPECT_EQ(days.days[2].day, kDay);
    // In both directions prevClose belongs to the newest day of the result: the last entry when
    // reading forward, the first when reading backward.
    EXPECT_EQ(days.prevClose, days.days[2].prevClose);
    EXPECT_FALSE(Trend().GetUptrend(kGold, kDay + 86400, -1, days, nullptr, 0));

    // Clearing drops the stored days and also informs the request side, so the next read without
    // ask finds nothing.
    Trend().ClearData(kGold);
    EXPECT_EQ(sent.clears, std::vector<int32_t>{kGold});
    EXPECT_FALSE(Trend().GetUptrend(kGold, 0, -1, days, nullptr, 0));
}

TEST_F(TrendStoreTest, PushedQuotesExtendTheMinute)
{
    class Counter : public platform::MessageWindow<QObject> {
    public:
        platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
        {
            updated += m.message == platform::msg::Notify && m.wParam == platform::notice::TrendUpdated;
            return 0;
        }
        int updated = 0;
    } window;
    Trend().AddObserver(&window);
    Receive(kDay, 10.0f, {{kDay + 601 * 60, 10.5f, 10.2f, 3.0f}});
    const uint32_t t = kDay + 630 * 60 + 10;  // in minute 630, slot 631
    auto q = Quote(t, 12.0f, 2.0f, 1);
    const float volume = 100.0f, amount = 1150.0f;
    // Offsets 24 and 28 hold the day's total volume and amount, separate from the quote's own
    // volume of 2. The average price comes from these totals: 1150 / 100 = 11.5.
    std::memcpy(q.data() + 24, &volume, 4);
    std::memcpy(q.data() + 28, &amount, 4);
    Trend().UpdateFromQuote(kGold, q.data(), q.size());
    q = Quote(t + 20, 12.5f, 1.0f, 1);
    // q now holds a new record, so both totals have to be written again.
    std::memcpy(q.data() + 24, &volume, 4);
    std::memcpy(q.data() + 28, &amount, 4);
    Trend().UpdateFromQuote(kGold, q.data(), q.size());

    TrendDay day;
    // This is 35 s into minute 630, the minute of both quotes, so the copy has no later slot to
    // fill. The 25 s left before the next minute leave room for the clock to run on.
    SetNow(t + 25);
    ASSERT_TRUE(Trend().CopyDay(kGold, kDay, day));
    EXPECT_EQ(day.filled, 632);
    EXPECT_EQ(day.points[631].time, kDay + 631 * 60);
    EXPECT_EQ(day.points[631].price, 12.5f);
    // Both quotes fall into one minute: their volumes 2 and 1 add up, while the price is the
    // latest one.
    EXPECT_EQ(day.points[631].volume, 3.0f);
    EXPECT_FLOAT_EQ(day.points[631].avgPrice, 11.5f);  // amount / volume of the day
    EXPECT_EQ(day.points[630].price, 10.5f);             // the gap before repeats the price
    EXPECT_EQ(day.maxPrice, 12.5f);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(window.updated, 2);
    // The window is a local object, so it has to leave the observer list before it is destroyed.
    Trend().RemoveObserver(&window);

    // A quote of an unknown day or product changes nothing.
    q = Quote(kDay + 5 * 86400, 1.0f, 1.0f);
    Trend().UpdateFromQuote(kGold, q.data(), q.size());
    Trend().UpdateFromQuote(kGold + 1, q.data(), q.size());
    ASSERT_TRUE(Trend().CopyDay(kGold, kDay, day));
    EXPECT_EQ(day.points[631].price, 12.5f);
}

TEST_F(TrendStoreTest, BadBlocks)
{
    auto block = TrendBlock(kGold, kDay, 10.0f, {{kDay + 60, 1.0f, 1.0f, 1.0f}});
    // Three grounds for refusal: a block cut short by one byte, a day other than the block's, and
    // a code other than the block's.
    EXPECT_FALSE(Trend().OnRecvUptrend(kGold, static_cast<int>(kDay), block.data(), block.size() - 1));
    EXPECT_FALSE(Trend().OnRecvUptrend(kGold, static_cast<int>(kDay + 86400), block.data(), block.size()));
    EXPECT_FALSE(Trend().OnRecvUptrend(kGold + 7, static_cast<int>(kDay), block.data(), block.size()));
    // Points past the day and out of order are skipped, never written past the day.
    SetNow(kDay + 3 * 86400);
    // Slot 700 is filled first, so the point for slot 100 comes too late and that slot keeps the
    // previous close of 10.
    Receive(kDay, 10.0f, {{kDay + 700 * 60, 2.0f, 2.0f, 1.0f}, {kDay + 100 * 60, 3.0f, 3.0f, 1.0f},
                          {kDay + 5 * 86400, 4.0f, 4.0f, 1.0f}});
    TrendDay day;
    ASSERT_TRUE(Trend().CopyDay(kGold, kDay, day));
    EXPECT_LE(day.filled, TrendDay::kSlots);
    EXPECT_EQ(day.points[700].price, 2.0f);
    EXPECT_EQ(day.points[100].price, 10.0f);
    // A day without previous close keeps no points.
    Receive(kDay + 86400, 0.0f, {{kDay + 86400 + 60, 1.0f, 1.0f, 1.0f}});
    // The block is accepted and the day can be copied, yet it is empty. A reader recognises such a
    // day by filled being 0, not by a false return.
    ASSERT_TRUE(Trend().CopyDay(kGold, kDay + 86400, day));
    EXPECT_EQ(day.filled, 0);
    EXPECT_EQ(day.prevClose, 0.0f);
}

// A block's points that cannot be the day's are left out with one log line
// for the block; the valid ones keep their minutes and the minutes around
// them repeat the price before.
TEST_F(TrendStoreTest, InvalidPointsAreLeftOutAndLoggedOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The data directory is redirected before the log file is named, so that the lines counted
    // below land in the temporary folder.
    platform::SetDataDirForTesting(dir.path());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("log")));
    ASSERT_TRUE(SetLogFileName(QStringLiteral("trend-test.txt")));
    // The level is shared by the whole process, so it is kept here and put back at the end.
    const int savedLevel = GetLogLevel();
    SetLogLevel(1);
    // Counts over the whole file, which grows from case to case, so each case compares the number
    // before and after its block. A file that cannot be opened counts as 0.
    const auto logLines = [] {
        QFile f(GetLogFilePath());
        return f.open(QIODevice::ReadOnly) ? int(QString::fromUtf8(f.readAll()).count(QStringLiteral("trend block")))
                                           : 0;
    };

    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr uint32_t kOver = kDay + 3 * 86400;        // the day is over: every slot filled
    constexpr uint32_t kMorning = kDay + 10 * 3600 + 30 * 60;  // slot 630 in progress
    const auto at = [](int slot) { return kDay + uint32_t(slot) * 60; };
    struct Case {
        const char* what;
        uint32_t now;
        float prevClose;
        std::vector<TrendPoint> points;
        int filled;
        std::map<int, float> prices;  // slot: price; unnamed slots repeat the one before (slot 0: 10)
        int logLines;
    };
    // A full day has 1441 slots: the opening one and 1440 minutes. A point is taken or left out as
    // a whole, so in slot 103 a bad average is enough to drop a valid price, and slots 103 to 106
    // repeat the 2.0 of slot 102. Of two points in one minute the first stays. A late point does
    // not stop the ones after it: slot 701 is still taken.
    const Case cases[] = {
        {"in order", kOver, 10.0f, {{at(100), 2.0f, 2.0f, 1.0f}, {at(101), 3.0f, 2.5f, 1.0f}}, 1441,
         {{100, 2.0f}, {101, 3.0f}}, 0},
        {"out of order", kOver, 10.0f,
         {{at(700), 2.0f, 2.0f, 1.0f}, {at(100), 3.0f, 3.0f, 1.0f}, {at(701), 4.0f, 3.0f, 1.0f}}, 1441,
         {{700, 2.0f}, {701, 4.0f}}, 1},
        {"a minute twice", kOver, 10.0f,
         {{at(100), 2.0f, 2.0f, 1.0f}, {at(100) + 30, 3.0f, 3.0f, 1.0f}, {at(101), 4.0f, 3.0f, 1.0f}}, 1441,
         {{100, 2.0f}, {101, 4.0f}}, 1},
        {"no points", kOver, 10.0f, {}, 1441, {}, 0},
        {"no points yet", kMorning, 10.0f, {}, 632, {}, 0},  // the copy fills up to the minute in progress
        // The same clock minutes a day before or after: not this day's.
        {"points of other days", kOver, 10.0f,
         {{at(50) - 86400, 5.0f, 5.0f, 1.0f}, {at(1) + 86400, 6.0f, 6.0f, 1.0f}, {at(100), 2.0f, 2.0f, 1.0f},
          {at(200) + 5 * 86400, 7.0f, 7.0f, 1.0f}},
         1441, {{100, 2.0f}}, 1},
        {"a point past the day while it runs", kMorning, 10.0f,
         {{at(100), 2.0f, 2.0f, 1.0f}, {at(700) + 86400, 7.0f, 7.0f, 1.0f}}, 631, {{100, 2.0f}}, 1},
        {"prices of 0 and not numbers", kOver, 10.0f,
         {{at(100), 0.0f, 2.0f, 1.0f}, {at(101), kNaN, 2.0f, 1.0f}, {at(102), 2.0f, 2.0f, 1.0f},
          {at(103), 3.0f, kNaN, 1.0f}, {at(104), 4.0f, 4.0f, kNaN}, {at(105), -1.0f, 4.0f, 1.0f},
          {at(106), std::numeric_limits<float>::infinity(), 4.0f, 1.0f}, {at(107), 5.0f, 4.0f, 2.0f}},
         1441, {{102, 2.0f}, {107, 5.0f}}, 1},
        {"a previous close not a number", kOver, kNaN, {{at(100), 2.0f, 2.0f, 1.0f}}, 0, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetNow(c.now);
        const int linesBefore = logLines();
        // The block replaces what the case before left for the same day; otherwise the rows
        // without points would still show old prices.
        Receive(kDay, c.prevClose, c.points);
        EXPECT_EQ(logLines() - linesBefore, c.logLines);
        TrendDay day;
        ASSERT_TRUE(Trend().CopyDay(kGold, kDay, day));
        EXPECT_EQ(day.filled, c.filled);
        if (c.filled == 0) {
            EXPECT_EQ(day.prevClose, 0.0f);  // kept without points
            continue;
        }
        // The expected price starts at the previous close and changes only at a named slot. With
        // 2.0 named at slot 100 and nothing after it, slot 101 and all later ones expect 2.0 too.
        float price = 10.0f;
        float low = price, high = price;
        for (int s = 0; s < day.filled; ++s) {
            const auto named = c.prices.find(s);
            if (named != c.prices.end())
                price = named->second;
            const UptrendItem& point = day.points[size_t(s)];
            ASSERT_EQ(point.price, price) << "slot " << s;
            ASSERT_EQ(point.time, at(s)) << "slot " << s;
            ASSERT_TRUE(std::isfinite(point.avgPrice) && std::isfinite(point.volume)) << "slot " << s;
            // The valid points in the table have volumes above 0, so a volume of 0 marks a slot
            // that only repeats a price.
            ASSERT_EQ(point.volume == 0.0f, named == c.prices.end() || s == 0) << "slot " << s;
            low = std::min(low, price);
            high = std::max(high, price);
        }
        // Holds exactly when maxPrice is at least the highest price walked. Equality with high is
        // not required, and minPrice may likewise lie below low, because a flat day gets a widened
        // range.
        EXPECT_EQ(day.maxPrice, std::max(high, day.maxPrice));
        EXPECT_TRUE(std::isfinite(day.minPrice) && day.minPrice > 0.0f && day.minPrice <= low);
    }
    SetLogLevel(savedLevel);
    // Restored before dir goes out of scope and deletes the folder.
    platform::SetDataDirForTesting({});
}

}  // namespace
