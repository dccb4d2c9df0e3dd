// The time-sharing chart's minute data: its requests and cancels, the
// sessions, the scale, the running average, the value ranges and the day
// steps.
#include "tests/src/chart/intraday/time_sharing_fixture.h"

#include "data/day_sessions.h"
#include "data/quote_request_counter.h"
#include "formula/chart_entry/indicator_lines.h"

#include <cmath>

using namespace time_sharing_test;
using namespace intraday_minutes;

TEST_F(TimeSharingChartTest, RequestsTakeSharedIdsCancelTheirPredecessorAndKeepTheDateOnlyWhenAsked)
{
    ReceiveDays(kGold, 2);
    CFenShiWnd& chart = AddChart();
    chart.SetProduct(kGold, true);  // inactive: nothing asked
    EXPECT_TRUE(m_sent.requests.empty());
    EXPECT_EQ(chart.m_nDaysLoaded, -1);

    const uint32_t before = QuoteRequestCounter::Next();
    chart.SetActive(true);
    ASSERT_EQ(m_sent.requests.size(), 1u);
    EXPECT_EQ(m_sent.requests[0].id, before + 1);  // the program-wide counter
    EXPECT_EQ(chart.m_nRequestId, before + 1);
    EXPECT_EQ(m_sent.requests[0].day, kToday);  // keep-date 1 from activation
    EXPECT_EQ(m_sent.requests[0].count, -1);
    EXPECT_TRUE(m_sent.cancels.empty());
    EXPECT_EQ(chart.m_nDaysLoaded, 1);

    chart.SetDayCount(2);
    ASSERT_EQ(m_sent.requests.size(), 2u);
    EXPECT_EQ(m_sent.cancels, std::vector<uint32_t>{before + 1});
    EXPECT_EQ(m_sent.requests[1].day, kToday - kDaySeconds);  // keep-date 0
    EXPECT_EQ(m_sent.requests[1].count, -2);

    chart.SetProduct(kSilver, true);  // product change: keep-date 1 again
    ASSERT_EQ(m_sent.requests.size(), 3u);
    EXPECT_EQ(m_sent.requests[2].day, kToday);
    EXPECT_EQ(m_sent.cancels.back(), m_sent.requests[1].id);

    // Re-reads ask nothing.
    chart.UpdateData(kSilver, false);
    chart.OnTimer(CFenShiWnd::kRefreshTimer);
    EXPECT_EQ(m_sent.requests.size(), 3u);

    const uint32_t last = chart.m_nRequestId;
    chart.SetActive(false);
    EXPECT_EQ(m_cancels, std::vector<uint32_t>{last});
    EXPECT_EQ(chart.RequestData(true, 0), false);  // inactive
    EXPECT_EQ(chart.m_nDaysLoaded, -1);
    EXPECT_EQ(m_sent.requests.size(), 3u);
}

TEST_F(TimeSharingChartTest, DestroyingTheChartCancelsItsRequest)
{
    ReceiveDays(kGold, 1);
    CFenShiWnd& chart = AddActiveChart();
    const uint32_t id = chart.m_nRequestId;
    m_intradayCharts.clear();
    EXPECT_EQ(m_cancels, std::vector<uint32_t>{id});
}

TEST_F(TimeSharingChartTest, UpdateDataReadsOnlyItsProductOrAll)
{
    ReceiveDay(kGold, kToday, 100.0f, 30, 100.0f);
    CFenShiWnd& chart = AddActiveChart();
    ASSERT_EQ(chart.m_nDaysLoaded, 1);
    const size_t shown = chart.m_shownPoints.size();
    EXPECT_EQ(shown, size_t(PointsHeld(chart.m_days.days[0])));

    ReceiveDay(kGold, kToday, 100.0f, 30, 104.0f);  // a higher day
    chart.UpdateData(kSilver, false);
    EXPECT_FLOAT_EQ(chart.m_fHighest, 100.0f);
    chart.UpdateData(-1, false);
    EXPECT_FLOAT_EQ(chart.m_fHighest, 104.0f);
    EXPECT_EQ(m_sent.requests.size(), 1u);
    EXPECT_GE(chart.m_stack[0].maxValue, 104.0);
}

TEST_F(TimeSharingChartTest, SessionsAndScale)
{
    struct SessionCase {
        DaySession session;
        int minutes;  // of the day, plus one
    } sessions[] = {
        {{0, 22, 0, 5}, 7 * 60 + 1},   // over midnight
        {{0, 9, 0, 9}, 24 * 60 + 1},   // the whole day
        {{30, 9, 15, 11}, 105 + 1},
        {{0, 25, 0, 5}, 24 * 60 + 1},  // outside the clock: 03:00 to 27:00
    };
    TrendDays none;
    for (const SessionCase& c : sessions) {
        DaySessions looked;
        looked.count = 1;
        looked.sessions[0] = c.session;
        EXPECT_EQ(ScaleMinutes(SessionsOfDay(&looked), none), c.minutes) << int(c.session.beginHour);
    }
    const std::vector<TradingSession> fallback = SessionsOfDay(nullptr);
    ASSERT_EQ(fallback.size(), 1u);
    EXPECT_EQ(fallback[0].openHour, 3);
    EXPECT_EQ(fallback[0].closeHour, 27);

    // Two days at 1,332 pixels over 1,200 minutes: one pixel a minute, the
    // newest day starting after the older day's points.
    DaySessions looked;
    looked.count = 1;
    looked.sessions[0] = {0, 0, 39, 16};  // 999 minutes
    TrendDays days;
    days.dayCount = 2;
    for (TrendDay& d : days.days)
        d.points.resize(TrendDay::kSlots);
    days.days[0].filled = 10;
    days.days[1].filled = 200;
    days.days[1].points[0].price = 4.0f;
    days.days[1].points[1].price = 2.0f;
    days.days[0].points[0].price = 6.0f;
    const int minutes = ScaleMinutes(SessionsOfDay(&looked), days);
    EXPECT_EQ(minutes, 1200);
    EXPECT_DOUBLE_EQ(PixelsPerMinute(kWidth, minutes), 1.0);
    EXPECT_EQ(PixelsPerMinute(131, minutes), 0.0);
    std::vector<UptrendItem*> shown;
    RunningAverage(days, shown);
    ASSERT_EQ(shown.size(), 210u);
    EXPECT_EQ(shown[200], &days.days[0].points[0]);
    EXPECT_FLOAT_EQ(shown[1]->avgPrice, 3.0f);  // the mean runs across days
    EXPECT_FLOAT_EQ(shown[200]->avgPrice, 12.0f / 201.0f);

    days.days[0].filled = 5000;  // never past the day's slots
    RunningAverage(days, shown);
    EXPECT_EQ(shown.size(), size_t(200 + TrendDay::kSlots));
}

TEST_F(TimeSharingChartTest, PricePaneRangeIsSymmetricAroundThePreviousClose)
{
    CFenShiWnd& chart = AddChart();
    chart.m_nDigits = 2;
    auto stick = std::make_unique<ChartIndicator>();
    stick->lines->lineCount = 1;
    stick->lines->hasRange = 1;
    stick->lines->minValue = 99.5;
    stick->lines->maxValue = 100.5;
    stick->lines->lines[0].drawWord = 1;  // sticks from the zero line
    auto nan = std::make_unique<ChartIndicator>();
    nan->lines->lineCount = 1;
    nan->lines->hasRange = 1;
    nan->lines->minValue = std::nan("");
    nan->lines->maxValue = 1e300 * 1e300;

    struct Case {
        float prevClose, high, low;
        ChartIndicator* main;
        double min, max;
    } cases[] = {
        {100.0f, 100.23f, 99.90f, nullptr, 99.75, 100.25},  // 23 units raised to 25
        {100.0f, 100.0f, 100.0f, nullptr, 100.0, 100.0},    // a flat day
        {100.0f, 100.05f, 99.0f, nullptr, 99.0, 101.0},     // the low decides
        {100.0f, 100.1f, 99.9f, stick.get(), 0.0, 200.0},   // a stick formula pulls 0 in
        {100.0f, 100.1f, 99.9f, nan.get(), 99.9, 100.1},    // non-finite extremes are ignored
    };
    for (const Case& c : cases) {
        chart.m_fPrevClose = c.prevClose;
        chart.m_fHighest = c.high;
        chart.m_fLowest = c.low;
        chart.m_mainIndicators.clear();
        if (c.main) {
            chart.m_mainIndicators.push_back(std::make_unique<ChartIndicator>());
            std::swap(chart.m_mainIndicators.back()->lines, c.main->lines);
        }
        chart.ComputeRange(0);
        if (c.min == c.max)
            EXPECT_DOUBLE_EQ(chart.PriceToY(c.prevClose, 0), chart.GetPlotBottom(0));
        EXPECT_NEAR(chart.m_stack[0].minValue, c.min, 1e-9) << c.high << " " << c.low;
        EXPECT_NEAR(chart.m_stack[0].maxValue, c.max, 1e-9) << c.high << " " << c.low;
        if (c.main)
            std::swap(chart.m_mainIndicators.back()->lines, c.main->lines);
    }
}

TEST_F(TimeSharingChartTest, TheLiveLastPriceWidensOnlyTheCurrentDay)
{
    ReceiveDays(kGold, 2);
    const auto quote = kline_records::Quote(kToday + 3600, 150.0f, 1.0f, 1);
    ASSERT_TRUE(GetData()->MarketData().SaveOneMarket(kGold, quote.data(), quote.size(), 0));
    CFenShiWnd& chart = AddActiveChart();
    ASSERT_TRUE(chart.m_bQuoteValid);
    EXPECT_FLOAT_EQ(chart.m_fHighest, 150.0f);
    EXPECT_GE(chart.m_stack[0].maxValue, 150.0);

    chart.m_nShownDate = kToday - kDaySeconds;  // a past day
    ASSERT_TRUE(chart.RequestData(true, 0));
    EXPECT_LT(chart.m_fHighest, 150.0f);
}

TEST_F(TimeSharingChartTest, MoreAndFewerDaysStepPastDaysOneByOneAndLatestDaysBetweenOneAndSix)
{
    ReceiveDays(kGold, 8);
    CFenShiWnd& chart = AddActiveChart();
    ASSERT_EQ(chart.m_nDaysLoaded, 1);
    chart.ShowFewerDays();  // one latest day: nothing
    EXPECT_EQ(m_sent.requests.size(), 1u);
    chart.ShowMoreDays();
    ASSERT_EQ(m_sent.requests.size(), 2u);
    EXPECT_EQ(m_sent.requests.back().count, -2);
    EXPECT_EQ(chart.m_nDayCount, 2);
    // Today stays on the chart with the older day the store holds.
    ASSERT_EQ(chart.m_nDaysLoaded, 2);
    EXPECT_EQ(chart.m_days.days[0].day, kToday);

    chart.m_nDayCount = 6;  // six latest days from today
    chart.SetActive(true);
    ASSERT_EQ(chart.m_nDaysLoaded, 6);
    EXPECT_EQ(chart.m_days.days[0].day, kToday);
    EXPECT_EQ(chart.LatestDayCount(), 6);  // the context menu's day range
    const size_t sent = m_sent.requests.size();
    chart.ShowMoreDays();  // six latest days: nothing
    EXPECT_EQ(m_sent.requests.size(), sent);
    chart.ShowFewerDays();
    EXPECT_EQ(chart.m_nDayCount, 5);
    EXPECT_EQ(m_sent.requests.back().count, -5);

    // A past day steps to its next and previous trading day, one day shown.
    chart.m_nShownDate = kToday - 3 * kDaySeconds;
    chart.m_nDayCount = 1;
    ASSERT_TRUE(chart.RequestData(true, 0));
    chart.ShowMoreDays();
    EXPECT_EQ(chart.m_nShownDate, kToday - 2 * kDaySeconds);
    EXPECT_EQ(chart.m_nDayCount, 1);
    EXPECT_EQ(chart.LatestDayCount(), 0);  // a past day has no day range
    EXPECT_EQ(chart.m_days.days[0].day, kToday - 2 * kDaySeconds);
    chart.ShowFewerDays();
    chart.ShowFewerDays();
    EXPECT_EQ(chart.m_nShownDate, kToday - 4 * kDaySeconds);
    EXPECT_EQ(chart.m_days.days[0].day, kToday - 4 * kDaySeconds);

    chart.m_nDaysLoaded = -1;  // nothing shown: the keys do nothing
    const uint32_t date = chart.m_nShownDate;
    chart.ShowMoreDays();
    EXPECT_EQ(chart.m_nShownDate, date);

    // The view's day commands: the latest days, held to one to six.
    EXPECT_TRUE(chart.ShowDays(0, 9));
    EXPECT_EQ(chart.m_nDayCount, 6);
    EXPECT_EQ(m_sent.requests.back().count, -6);
    EXPECT_TRUE(chart.ShowDays(kToday - kDaySeconds, 0));
    EXPECT_EQ(chart.m_nDayCount, 1);
    EXPECT_EQ(chart.m_days.days[0].day, kToday - kDaySeconds);
}
