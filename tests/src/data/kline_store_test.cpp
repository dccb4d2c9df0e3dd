/*
 * Tests the bar store from three sides: blocks from the server through OnRecvKLine(), pushed
 * quotes through UpdateCurrentBarFromRecord(), and windows read with GetOneKLine(). Base bars are
 * stored per product and period, and longer periods are built from them when read; the tests
 * compare those with a simple grouping written here. The fixture replaces the request channel with
 * a recorder and freezes the clock, so requests, start times and last-use times can be checked
 * exactly. Notices are posted, so they are delivered by hand before being checked.
 */
#include "data/kline_store.h"

#include "data/data_settings.h"
#include "data/market_stores.h"
#include "data/server_clock.h"
#include "platform/notice_codes.h"
#include "platform/window_message.h"
#include "tests/support/kline_records.h"

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

#include <cstring>
#include <map>

using namespace kline;
using namespace kline_records;

namespace {

constexpr uint32_t kMonday = 1704067200;  // 2024-01-01 00:00 UTC
constexpr int32_t kGold = 1001;

// Never changed, so the market time stands still between two calls and GetMarketTimeNow() can be
// compared for equality.
uint32_t g_tick = 0;
uint32_t FixedTick() { return g_tick; }

// Stands in for the connection: nothing is sent or answered, so bars reach the store only when a
// test delivers them.
class RecordingRequests : public IKLineRequests {
public:
    void RequestKLine(const protocol::market::KLineRequest& r) override { klines.push_back(r); }
    void CancelRequest(const protocol::market::CancelRequest& r) override { cancels.push_back(r); }
    void ClearData(const marketdata::ClearDataRequest& r) override { clears.push_back(r); }
    std::vector<protocol::market::KLineRequest> klines;
    std::vector<protocol::market::CancelRequest> cancels;
    std::vector<marketdata::ClearDataRequest> clears;
};

class NoticeWindow : public platform::MessageWindow<QObject> {
public:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        if (m.message != platform::msg::Notify)
            return 0;
        codes.push_back(static_cast<int>(m.wParam));
        // Other notices carry a different payload or none; the cast then gives null and only the
        // code is kept.
        if (auto* p = dynamic_cast<platform::ValuePayload<BarsFetchingRecord>*>(m.payload))
            fetching.push_back(p->value);
        return 0;
    }
    std::vector<int> codes;
    std::vector<BarsFetchingRecord> fetching;
};

class KLineStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDataSettingsForTesting({});
        SetClockTickSourceForTesting(&FixedTick);
        SetNow(kMonday + 200 * 86400);
        // The test of the least recent code needs 102 known products, which these 110 cover.
        GetData()->Dict().SetSymbols(Symbols(kGold, 110));
        Store().SetRequests(&requests);
    }
    void TearDown() override
    {
        // The recorder belongs to the fixture, so the store lets go of it before anything is
        // destroyed.
        Store().SetRequests(nullptr);
        DestroyData();
        ResetServerClocksForTesting();
        SetClockTickSourceForTesting(nullptr);
    }
    static void SetNow(uint32_t t)
    {
        // Dropping the old clock state first lets a test turn the time back as well as forward.
        ResetServerClocksForTesting();
        SetMarketServerTime(t);
    }
    static CKLineData& Store() { return GetData()->KLineData(); }
    // Order 0 delivers the bars oldest first, order 1 newest first. A failed ASSERT in here ends
    // this helper only, not the test that called it.
    static void Receive(int32_t code, uint32_t kind, const std::vector<KLineItem>& bars, uint32_t order = 0)
    {
        const auto block = Block(code, kind, order, bars);
        ASSERT_TRUE(Store().OnRecvKLine(code, static_cast<int>(kind), block.data(), block.size()));
    }
    RecordingRequests requests;
};

// Minute bars are stamped with their end: 1000 lies in the five-minute bar from 900 to 1200, while
// 1200 is itself an end and stays put. Hour and day kinds without such an end, like kMinute60 at
// 4000, give the time back as the end, and a count of 0 leaves both times unchanged.
TEST(KLinePeriods, TimeFunctions)
{
    struct Case {
        uint32_t kind, n, t, start, end;
    } cases[] = {
        {kMinute5, 0, 1000, 900, 1200},   {kMinute5, 0, 1200, 1200, 1200}, {kMinute15, 0, 1000, 900, 1800},
        {kMinute30, 0, 1000, 0, 1800},    {kMinute60, 0, 4000, 3600, 4000}, {kDaysN, 2, 200000, 172800, 200000},
        {kMinutesN, 3, 200, 180, 360},    {kHoursN, 2, 7300, 7200, 14400}, {kWeek, 0, 1234, 1234, 1234},
        {kDaysN, 0, 1234, 1234, 1234},    {kMinute1, 0, 61, 61, 61},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BarStartTime(c.t, c.n, c.kind), c.start) << c.kind;
        EXPECT_EQ(BarEndTime(c.t, c.n, c.kind), c.end) << c.kind;
    }
    uint32_t kind = kHour2, n = 7;
    // MapKind replaces the 7 as well as the kind: two hours become the N-hour kind with n = 2. The
    // key holds the kind in the low 16 bits and n above them, so 2 * 65536 + 17.
    MapKind(kind, n);
    EXPECT_EQ(PeriodKey(kind, n), 17u | 2u << 16);
    EXPECT_EQ(BaseKindOf(kWeek), kDay);
    EXPECT_EQ(BaseBarsPerBar(4, kHoursN), 4u);
    EXPECT_EQ(PeriodSeconds(3, kMinutesN), 180u);
    // Time 0 has no month and gives -1.
    EXPECT_EQ(GetDataMonth(0), -1);
    EXPECT_EQ(GetDataMonth(kMonday), 1);
    // One second before Monday's midnight is still 2023, so the calendar is read in UTC.
    EXPECT_EQ(GetDataYear(kMonday - 1), 2023);
}

TEST_F(KLineStoreTest, BackwardAndForwardWindows)
{
    const uint32_t end = kMonday + 10 * 86400;
    Receive(kGold, kMinute5, FiveMinuteBars(end, 1500));
    KLineBuffer buffer;

    // Backward from the newest: the window ends with the newest bar.
    ASSERT_TRUE(Store().GetOneKLine(kGold, kMinute5, 0, -100, buffer, nullptr, 0));
    // The buffer has room for the 1500 stored bars plus 1000 and is filled from its right end. The
    // window takes slots 2400 to 2499, and the 1000 older bars copied for history start at 1400.
    const int total = 1500 + 1000;
    EXPECT_EQ(buffer.capacity, total);
    EXPECT_EQ(buffer.count, 100);
    EXPECT_EQ(buffer.copied, 1100);
    EXPECT_EQ(buffer.windowStart, total - 100);
    EXPECT_EQ(buffer.oldestIndex, total - 1100);
    EXPECT_EQ(buffer.bars[total - 1].time, end);
    // 100 bars span 99 steps of 300 seconds.
    EXPECT_EQ(buffer.firstTime, end - 99 * 300);
    EXPECT_EQ(buffer.reachesNewest, 1);
    EXPECT_EQ(buffer.codeText, QStringLiteral("C1001"));
    EXPECT_EQ(buffer.name, QStringLiteral("N1001"));
    EXPECT_GT(buffer.maxPrice, buffer.minPrice);

    // num 0 copies history only.
    ASSERT_TRUE(Store().GetOneKLine(kGold, kMinute5, 0, 0, buffer, nullptr, 0));
    EXPECT_EQ(buffer.count, 0);
    EXPECT_EQ(buffer.copied, 1000);

    // Forward: the anchor at 999 and 1000.
    const uint32_t anchor = end - 1000 * 300;
    ASSERT_TRUE(Store().GetOneKLine(kGold, kMinute5, anchor, 50, buffer, nullptr, 0));
    EXPECT_EQ(buffer.windowStart, 1000);
    EXPECT_EQ(buffer.bars[999].time, anchor);
    EXPECT_EQ(buffer.bars[1000].time, anchor);
    EXPECT_EQ(buffer.count, 50);
    EXPECT_EQ(buffer.oldestIndex, 1000 - 500);  // 499 older bars exist before the anchor
    EXPECT_EQ(buffer.reachesNewest, 0);

    // Forward from "now" copies nothing.
    EXPECT_FALSE(Store().GetOneKLine(kGold, kMinute5, 0, 50, buffer, nullptr, 0));
    // Unknown product and unknown anchor.
    EXPECT_FALSE(Store().GetOneKLine(9999, kMinute5, 0, -10, buffer, nullptr, 0));
    // One second past a bar is no bar time, and without alignment the read fails instead of taking
    // the nearest.
    EXPECT_FALSE(Store().GetOneKLine(kGold, kMinute5, anchor + 1, -10, buffer, nullptr, 0));
    // Aligned: the anchor is rounded to its bar and found.
    ASSERT_TRUE(Store().GetOneKLine(kGold, kMinute5, anchor + 1, -10, buffer, nullptr, 0, 0, 0, 1));
    EXPECT_EQ(buffer.bars[buffer.windowStart + buffer.count - 1].time, anchor);
    EXPECT_TRUE(requests.klines.empty());  // nothing asked without ask
}

TEST_F(KLineStoreTest, RequestsCancelsAndFetchingNotice)
{
    NoticeWindow window;
    Store().AddObserver(&window);
    KLineBuffer buffer;
    // The first id names the request to cancel, the last one the request about to be sent.
    RequestIds ids{7, 0, 8};

    // Nothing stored: cancel the old request, ask for the base kind of a composite.
    EXPECT_FALSE(Store().GetOneKLine(kGold, kWeek, 0, -200, buffer, &ids, 1));
    ASSERT_EQ(requests.cancels.size(), 1u);
    EXPECT_EQ(requests.cancels[0].requestId, 7u);
    ASSERT_EQ(requests.klines.size(), 1u);
    const auto& r = requests.klines[0];
    EXPECT_EQ(r.requestId, 8u);
    EXPECT_EQ(r.codeId, static_cast<uint32_t>(kGold));
    EXPECT_EQ(r.kind, kDay);
    // The 200 weeks asked for are widened to 230, and each needs five day bars: 1150, negative
    // because the window runs backward.
    EXPECT_EQ(r.count, -(230 * 5));
    // Position 0 means the newest bar, so the request starts a little after the present.
    EXPECT_EQ(r.startTime, GetMarketTimeNow() + 500);
    EXPECT_EQ(r.marketKey, 0x010203u);

    // Years of month bars: the count is clamped before its sign, not wrapped.
    EXPECT_FALSE(Store().GetOneKLine(kGold, kMonth, 0, -5000, buffer, nullptr, 1));
    EXPECT_EQ(requests.klines.back().count, -32767);
    EXPECT_FALSE(Store().GetOneKLine(kGold, kMinute5, kMonday, 3000, buffer, nullptr, 1));
    // A forward read also asks for 100 bars before its anchor, so the start moves back by 100 *
    // 300 seconds and the count grows from 3000 to 3100.
    EXPECT_EQ(requests.klines.back().count, 3100);
    EXPECT_EQ(requests.klines.back().startTime, kMonday - 100 * 300);

    // Posted notices arrive only now. There is one for each of the three reads that had to ask.
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(window.fetching.size(), 3u);
    EXPECT_EQ(window.fetching[0].codeId, kGold);
    EXPECT_EQ(window.fetching[0].direction, -1);
    EXPECT_EQ(window.fetching[2].direction, 1);
    EXPECT_EQ(window.fetching[2].pos, kMonday);

    // A short window asks for the rest from its oldest bar.
    Receive(kGold, kMinute5, FiveMinuteBars(kMonday + 86400, 20));
    requests.klines.clear();
    ASSERT_TRUE(Store().GetOneKLine(kGold, kMinute5, kMonday + 86400, -50, buffer, nullptr, 1));
    ASSERT_EQ(requests.klines.size(), 1u);
    // 20 bars are stored, so the oldest lies 19 steps back, and the missing part is asked for from
    // there.
    EXPECT_EQ(requests.klines[0].startTime, kMonday + 86400 - 19 * 300);
    // The window is local and would be gone before TearDown destroys the store.
    Store().RemoveObserver(&window);
}

TEST_F(KLineStoreTest, ReceiptMergesLiveBarAndRefusesBadBlocks)
{
    const uint32_t t = kMonday + 3600;
    // Ten seconds before t belongs to the five-minute bar that ends at t, so the live bar and the
    // server's record share one time.
    const auto quote = Quote(t - 10, 105.0f, 3.0f);
    ASSERT_TRUE(Store().UpdateCurrentBarFromRecord(kGold, quote.data(), quote.size()));
    const KLineItem live = Store().StoredBars(kGold, kMinute5).back();
    ASSERT_EQ(live.time, t);
    ASSERT_EQ(live.live, 1);

    // The newest record of a newest-first batch meets the live bar.
    Receive(kGold, kMinute5, {Bar(t, 101.0f, 50.0f), Bar(t - 300, 100.0f)}, 1);
    // The block came newest first but is stored in ascending time. The merged bar takes open and
    // volume from the server and the close from the quote, its high covers that close, and it no
    // longer counts as live.
    const auto bars = Store().StoredBars(kGold, kMinute5);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[1].time, t);
    EXPECT_EQ(bars[1].close, 105.0f);  // kept
    EXPECT_EQ(bars[1].open, 100.5f);   // the server's
    EXPECT_EQ(bars[1].high, 105.0f);
    EXPECT_EQ(bars[1].volume, 50.0f);
    EXPECT_EQ(bars[1].live, 0);
    EXPECT_EQ(bars[1].extra, 50);

    // Bad blocks: wrong order, a count past the block, a short header, another code.
    auto bad = Block(kGold, kMinute5, 2, {Bar(t, 1.0f)});
    EXPECT_FALSE(Store().OnRecvKLine(kGold, kMinute5, bad.data(), bad.size()));
    // The block is now well formed, so each refusal below has one cause: a missing byte, a cut
    // header, or a code that differs from the block's own.
    bad = Block(kGold, kMinute5, 0, {Bar(t, 1.0f)});
    EXPECT_FALSE(Store().OnRecvKLine(kGold, kMinute5, bad.data(), bad.size() - 1));
    EXPECT_FALSE(Store().OnRecvKLine(kGold, kMinute5, bad.data(), 15));
    EXPECT_FALSE(Store().OnRecvKLine(kGold + 1, kMinute5, bad.data(), bad.size()));
    // A time-0 record is skipped.
    Receive(kGold, kMinute5, {Bar(0, 1.0f)});
    // Still two bars, so the refused blocks left nothing behind either.
    EXPECT_EQ(Store().StoredBars(kGold, kMinute5).size(), 2u);
    // A volume the bar's whole count cannot hold is held at its range.
    Receive(kGold, kMinute5, {Bar(t + 300, 1.0f, 3e9f)});
    EXPECT_EQ(Store().StoredBars(kGold, kMinute5).back().extra, INT32_MAX);
}

TEST_F(KLineStoreTest, LeastRecentCodeIsDroppedAndEightHourRule)
{
    // A chart read a code seven hours ago; bars of 100 other codes just arrived
    // (their last use eight hours back): the 102nd code drops one of those first.
    Receive(kGold, kDay, {Bar(kMonday, 1.0f)});
    // The clock goes back for one read, which marks kGold as used at that time.
    SetNow(kMonday + 200 * 86400 - 7 * 3600);
    KLineBuffer buffer;
    ASSERT_TRUE(Store().GetOneKLine(kGold, kDay, 0, -1, buffer, nullptr, 0));
    SetNow(kMonday + 200 * 86400);
    // Arriving bars count as last used eight hours ago, not now. Otherwise kGold, read seven hours
    // ago, would be the oldest and a code nobody looks at would push it out.
    for (int32_t id = kGold + 1; id <= kGold + 100; ++id)
        Receive(id, kDay, {Bar(kMonday, 1.0f)});
    EXPECT_EQ(Store().CodeCount(), 101u);
    Receive(kGold + 101, kDay, {Bar(kMonday, 1.0f)});
    // The new code came in and one went out, so the count stays at 101. A last use of 0 below
    // means the code is no longer stored.
    EXPECT_EQ(Store().CodeCount(), 101u);
    EXPECT_NE(Store().LastUseOf(kGold), 0u);      // read seven hours ago: kept
    EXPECT_EQ(Store().LastUseOf(kGold + 1), 0u);  // lowest id among the equal oldest
    EXPECT_EQ(Store().LastUseOf(kGold + 2), GetMarketTimeNow() - 8 * 3600);
}

// A naive grouping of base bars into composite bars by a bucket key.
template <class KeyOf, class TimeOf>
std::vector<KLineItem> Naive(const std::vector<KLineItem>& base, KeyOf key, TimeOf stamp)
{
    std::vector<KLineItem> out;
    // The starting value is not relied on, because an empty result opens the first group whatever
    // its key is.
    int64_t current = -1;
    for (const KLineItem& b : base) {
        const int64_t k = key(b.time);
        if (out.empty() || k != current) {
            out.push_back(b);
            // The store marks the bars it builds as live, and the comparison checks for that.
            out.back().live = 1;
            current = k;
        } else {
            KLineItem& c = out.back();
            c.high = std::max(c.high, b.high);
            c.low = std::min(c.low, b.low);
            c.close = b.close;
            // The group carries the time of its last base bar until the stamp is applied: day
            // groups keep it, minute groups move to the end of their period.
            c.time = b.time;
            c.volume += b.volume;
            c.amount += b.amount;
        }
    }
    for (KLineItem& c : out)
        c.time = stamp(c.time);
    return out;
}

void ExpectSameBars(const std::vector<KLineItem>& a, const std::vector<KLineItem>& b, const char* what)
{
    // A fatal check, because the loop indexes both lists by the length of the first.
    ASSERT_EQ(a.size(), b.size()) << what;
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].time, b[i].time) << what << " bar " << i;
        EXPECT_EQ(a[i].open, b[i].open) << what << " bar " << i;
        EXPECT_EQ(a[i].high, b[i].high) << what << " bar " << i;
        EXPECT_EQ(a[i].low, b[i].low) << what << " bar " << i;
        EXPECT_EQ(a[i].close, b[i].close) << what << " bar " << i;
        // Volumes are sums of floats, and adding in another order can change the last digits;
        // prices are copied and must match exactly.
        EXPECT_FLOAT_EQ(a[i].volume, b[i].volume) << what << " bar " << i;
        EXPECT_EQ(a[i].live, 1) << what;
    }
}

std::vector<KLineItem> ReadComposite(int32_t code, uint32_t kind, uint32_t n)
{
    KLineBuffer buffer;
    // The read is made for its effect, bringing the longer period up to date. Its window is
    // ignored, and the whole stored series is returned instead.
    GetData()->KLineData().GetOneKLine(code, kind, 0, -100000, buffer, nullptr, 0, n);
    return GetData()->KLineData().StoredBars(code, kind, n);
}

TEST_F(KLineStoreTest, CompositesEqualNaiveAggregation)
{
    // A year of day bars, Monday to Friday plus a Saturday session every fourth week
    // and one whole week without bars.
    std::vector<KLineItem> days;
    // 2024 is a leap year, so 366 days end on 31 December and the year grouping yields a single
    // bar.
    for (int d = 0; d < 366; ++d) {
        const uint32_t t = kMonday + static_cast<uint32_t>(d) * 86400;
        const int weekday = GetDataWeekday(t);
        const bool saturday = weekday == 6 && (d / 7) % 4 == 0;
        if ((weekday == 0 || weekday == 6) && !saturday)
            continue;
        // The gap begins and ends in midweek, so the weeks on both sides are only partly filled.
        if (d >= 142 && d < 149)  // Wednesday to the next Tuesday
            continue;
        days.push_back(Bar(t, 50.0f + static_cast<float>((d * 37) % 23), 1.0f + static_cast<float>(d % 5)));
    }
    Receive(kGold, kDay, days);
    const auto dayIndex = [](uint32_t t) { return static_cast<int64_t>(t) / 86400; };
    // Day 0 of the epoch was a Thursday. Saturday is day 2 and gives 6 / 7 = 0, Sunday is day 3
    // and gives 7 / 7 = 1, so a Saturday session belongs to the week before it.
    const auto weekKey = [&](uint32_t t) { return (dayIndex(t) + 4) / 7; };  // weeks from Sunday
    const auto same = [](uint32_t t) { return t; };
    ExpectSameBars(ReadComposite(kGold, kWeek, 0), Naive(days, weekKey, same), "week");
    // December 2024 gives 24300 and January 2025 would give 24301, so neighbouring months never
    // share a key.
    const auto monthKey = [](uint32_t t) { return GetDataYear(t) * 12 + GetDataMonth(t); };
    ExpectSameBars(ReadComposite(kGold, kMonth, 0), Naive(days, monthKey, same), "month");
    const auto yearKey = [](uint32_t t) { return GetDataYear(t); };
    ExpectSameBars(ReadComposite(kGold, kYear, 0), Naive(days, yearKey, same), "year");
    // Groups are counted from the epoch, not from the first bar stored.
    const auto threeDays = [&](uint32_t t) { return dayIndex(t) / 3; };
    ExpectSameBars(ReadComposite(kGold, kDaysN, 3), Naive(days, threeDays, same), "3 days");

    // Two days of five-minute bars with a gap, and of one-minute bars.
    std::vector<KLineItem> fives = FiveMinuteBars(kMonday + 86400, 288);
    // Takes out the bars ending at steps 101 to 107 of the day. The quarter of steps 103 to 105
    // disappears entirely, while those on either side keep one bar each.
    fives.erase(fives.begin() + 100, fives.begin() + 107);
    Receive(kGold, kMinute5, fives);
    // One function serves as key and stamp, since bars that share an end time form one group.
    const auto quarter = [](uint32_t t) { return BarEndTime(t, 0, kMinute15); };
    ExpectSameBars(ReadComposite(kGold, kMinute15, 0), Naive(fives, quarter, quarter), "15 minutes");
    std::vector<KLineItem> ones;
    // Starts at 00:01 because a minute bar carries the time at which it ends.
    for (uint32_t t = kMonday + 60; t <= kMonday + 86400; t += 60)
        ones.push_back(Bar(t, 10.0f + static_cast<float>(t % 13)));
    Receive(kGold, kMinute1, ones);
    const auto three = [](uint32_t t) { return BarEndTime(t, 3, kMinutesN); };
    ExpectSameBars(ReadComposite(kGold, kMinute3, 0), Naive(ones, three, three), "3 minutes");
    // 10:01, 10:02, 10:03 close after 10:03, stamped 10:03.
    const auto threeMinute = Store().StoredBars(kGold, kMinutesN, 3);
    EXPECT_EQ(threeMinute.front().time, kMonday + 180);
}

TEST_F(KLineStoreTest, IncrementalCompositeEqualsFullRebuild)
{
    std::vector<KLineItem> fives = FiveMinuteBars(kMonday + 2 * 86400, 500);
    Receive(kGold, kMinute5, fives);
    // Both periods are built before any quote arrives, so the later reads have a series to extend.
    ReadComposite(kGold, kMinute15, 0);
    ReadComposite(kGold, kMinute30, 0);
    // Pushed quotes append live bars; the reads fold only the tail again.
    for (int i = 1; i <= 40; ++i) {
        // Steps of 97 seconds do not divide the bar length, so reads happen at uneven places
        // within a bar. The 40 quotes cover 3880 seconds and touch 13 five-minute bars.
        const auto q = Quote(kMonday + 2 * 86400 + static_cast<uint32_t>(i) * 97, 120.0f + static_cast<float>(i % 9),
                             1.0f);
        Store().UpdateCurrentBarFromRecord(kGold, q.data(), q.size());
        // Reads follow quotes 7, 14, 21, 28 and 35, which leaves the last five quotes for the
        // final read to fold in.
        if (i % 7 == 0) {
            ReadComposite(kGold, kMinute15, 0);
            ReadComposite(kGold, kMinute30, 0);
        }
    }
    // The reference is grouped from the finished base bars, so a tail folded twice or left out
    // would show as a difference.
    const auto base = Store().StoredBars(kGold, kMinute5);
    for (uint32_t kind : {kMinute15, kMinute30}) {
        const auto incremental = ReadComposite(kGold, kind, 0);
        const auto key = [kind](uint32_t t) { return BarEndTime(t, 0, kind); };
        ExpectSameBars(incremental, Naive(base, key, key), kind == kMinute15 ? "15" : "30");
    }
}

TEST_F(KLineStoreTest, LiveBarsFromQuotes)
{
    NoticeWindow window;
    Store().AddObserver(&window);
    // The product's trading day opens at 22:00: a quote after the opening
    // belongs to the next day's bar.
    uint8_t opening[SessionOpenRecord::kSize] = {};
    // The record holds the product code at byte 0 and the opening time, in minutes after midnight,
    // at byte 20; 22:00 is 1320.
    std::memcpy(opening, &kGold, 4);
    const uint16_t minutes = 22 * 60;
    std::memcpy(opening + 20, &minutes, 2);
    GetData()->SaveSessionInfo(opening, sizeof opening);

    // At 10:00:30 the minute, five-minute and hour bars are stamped with their ends, 10:01, 10:05
    // and 11:00, while the day bar carries the midnight it starts from.
    const uint32_t t = kMonday + 10 * 3600 + 30;
    auto q = Quote(t, 10.0f, 2.0f);
    ASSERT_TRUE(Store().UpdateCurrentBarFromRecord(kGold, q.data(), q.size()));
    EXPECT_EQ(Store().StoredBars(kGold, kMinute1).back().time, kMonday + 10 * 3600 + 60);
    EXPECT_EQ(Store().StoredBars(kGold, kMinute5).back().time, kMonday + 10 * 3600 + 300);
    EXPECT_EQ(Store().StoredBars(kGold, kDay).back().time, kMonday);
    EXPECT_EQ(Store().StoredBars(kGold, kMinute60).back().time, kMonday + 11 * 3600);

    // The same minute folds into the bar.
    q = Quote(t + 20, 12.0f, 3.0f);
    ASSERT_TRUE(Store().UpdateCurrentBarFromRecord(kGold, q.data(), q.size()));
    const KLineItem minute = Store().StoredBars(kGold, kMinute1).back();
    EXPECT_EQ(minute.high, 12.0f);
    EXPECT_EQ(minute.low, 10.0f);
    EXPECT_EQ(minute.close, 12.0f);
    EXPECT_EQ(minute.volume, 5.0f);
    EXPECT_EQ(minute.live, 1);
    EXPECT_EQ(Store().StoredBars(kGold, kMinute1).size(), 1u);
    EXPECT_EQ(Store().StoredBars(kGold, kDay).back().volume, 5.0f);

    // The next minute inside the session starts a bar at the following full minute.
    q = Quote(t + 60, 11.0f, 1.0f);
    ASSERT_TRUE(Store().UpdateCurrentBarFromRecord(kGold, q.data(), q.size()));
    EXPECT_EQ(Store().StoredBars(kGold, kMinute1).back().time, kMonday + 10 * 3600 + 120);
    EXPECT_EQ(Store().StoredBars(kGold, kMinute1).back().open, 11.0f);

    // After the 22:00 opening the day bar is Tuesday's.
    q = Quote(kMonday + 23 * 3600, 13.0f, 1.0f);
    ASSERT_TRUE(Store().UpdateCurrentBarFromRecord(kGold, q.data(), q.size()));
    EXPECT_EQ(Store().StoredBars(kGold, kDay).back().time, kMonday + 86400);
    EXPECT_EQ(Store().StoredBars(kGold, kDay).size(), 2u);

    // Time 0, all ones and a null quote move nothing.
    for (uint32_t bad : {0u, UINT32_MAX}) {
        q = Quote(bad, 99.0f, 1.0f);
        Store().UpdateCurrentBarFromRecord(kGold, q.data(), q.size());
    }
    // The close is still that of the 23:00 quote; had either bad time been accepted it would be
    // 99.
    EXPECT_EQ(Store().StoredBars(kGold, kMinute1).back().close, 13.0f);
    EXPECT_FALSE(Store().UpdateCurrentBarFromRecord(kGold, nullptr, 0));
    QCoreApplication::sendPostedEvents();
    // Four quotes were accepted and each sent one notice, so the refused ones sent none.
    EXPECT_EQ(std::count(window.codes.begin(), window.codes.end(), platform::notice::LatestBarUpdated), 4);
    Store().RemoveObserver(&window);
}

TEST_F(KLineStoreTest, CountsOffsetsAndClear)
{
    Receive(kGold, kMinute5, FiveMinuteBars(kMonday + 86400, 100));
    const uint32_t newest = kMonday + 86400;
    // Steps are counted, not bars: the eleven bars from first to last time give 10. A time that is
    // not a bar's gives -1.
    EXPECT_EQ(Store().GetBarCountBetween(kGold, kMinute5, newest - 10 * 300, newest, 0), 10);
    EXPECT_EQ(Store().GetBarCountBetween(kGold, kMinute5, newest - 1, newest, 0), -1);
    EXPECT_EQ(Store().GetBarTimeByOffset(kGold, kMinute5, newest, -3, 0), newest - 900);
    // An offset past either end stops at the newest or the oldest bar, and a time that is not
    // stored comes back unchanged.
    EXPECT_EQ(Store().GetBarTimeByOffset(kGold, kMinute5, newest, 5, 0), newest);
    EXPECT_EQ(Store().GetBarTimeByOffset(kGold, kMinute5, newest - 99 * 300, -5, 0), newest - 99 * 300);
    EXPECT_EQ(Store().GetBarTimeByOffset(kGold, kMinute5, 12345, 1, 0), 12345u);
    ReadComposite(kGold, kMinute15, 0);
    // Clearing a built period clears the five-minute bars it was made from, and the request names
    // that base kind. Otherwise the next read would rebuild it from the same old bars.
    Store().ClearData(kGold, kMinute15, 0);
    EXPECT_TRUE(Store().StoredBars(kGold, kMinute5).empty());
    EXPECT_EQ(Store().CodeCount(), 0u);
    ASSERT_EQ(requests.clears.size(), 1u);
    EXPECT_EQ(requests.clears[0].kind, kMinute5);
    EXPECT_EQ(requests.clears[0].dataType, 0);
}

}  // namespace
