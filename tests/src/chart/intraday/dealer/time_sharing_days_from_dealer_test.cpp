// The time-sharing chart of products of every kind against the in-process
// demo dealer, as the default page shows it after a login: the dealer starts
// at 02:00 UTC, eight hours into a trading date that began at 18:00 UTC, so
// every minute of the day so far comes from the history answer, none was
// pushed. Each minute the chart holds is the dealer's minute bar of that
// minute (its close, its volume, the average price of the day so far), a
// minute without trades repeats the price before it, and the same holds for
// the whole day before.
#include "chart/intraday/time_sharing_wnd.h"
#include "data/server_clock.h"
#include "platform/notice_codes.h"
#include "server/market/market_feeds.h"
#include "tests/server/in_process_market_data.h"
#include "tests/src/chart/intraday/dealer/offscreen_chart_host.h"

#include <algorithm>
#include <memory>
#include <string>

namespace {

using dealer::market::MarketFeeds;
using dealer::market::OhlcBar;
using dealer::test::ProductNotices;
using dealer::test::WaitFor;

class TimeSharingDaysFromDealer : public dealer::test::InProcessMarketData {
protected:
    void SetUp() override
    {
        InProcessMarketData::SetUp();
        if (HasFatalFailure())
            return;
        intraday_dealer::HostChart(host_, chart_.get());
        chart_->m_subIndicators[0].name = QStringLiteral("VOL");
        chart_->SetPaneVisible(1, 1);
        GetData()->UptrendData().AddObserver(&trend_);
    }
    void TearDown() override
    {
        GetData()->UptrendData().RemoveObserver(&trend_);
        InProcessMarketData::TearDown();
    }

    // Shows `day` (0: the latest) of the product and waits for its answer.
    void Show(int32_t code, uint32_t day)
    {
        trend_.code = code;
        const int before = trend_.Count(platform::notice::TrendReceived);
        if (day == 0) {
            chart_->m_nShownDate = 0;  // as a new page's chart
            chart_->SetActive(true);
            chart_->SetProduct(code, true);
        } else {
            chart_->ShowDay(day);
        }
        ASSERT_TRUE(WaitFor([&] { return trend_.Count(platform::notice::TrendReceived) > before; }));
        chart_->UpdateData(code, false);
        ASSERT_EQ(chart_->m_nDaysLoaded, 1);
    }

    // The first minute of a trading date at the dealer.
    static int64_t DateBegin(uint32_t day) { return int64_t{day} - 86400 + dealer::market::kTradingDateOpenMinute * 60; }

    // Each held minute of the day against the dealer's minute bar of it,
    // up to the minute in progress at `now`; the number of traded minutes.
    int ExpectMinuteBars(const dealer::Product& p, const TrendDay& day, int64_t now)
    {
        const MarketFeeds feeds(core_->products(), core_->prices());
        const int64_t begin = DateBegin(day.day);
        EXPECT_EQ(day.points[0].price, day.prevClose) << p.code;
        double volume = 0, amount = 0;
        float price = day.prevClose, average = day.prevClose;
        int traded = 0;
        for (int slot = 1; slot < day.filled; ++slot) {
            const UptrendItem& point = day.points[size_t(slot)];
            const int64_t minute = begin + int64_t{slot - 1} * 60;
            const std::string where = p.code + " day " + std::to_string(day.day) + " slot " + std::to_string(slot);
            EXPECT_EQ(point.time, minute + 60) << where;
            if (minute + 60 > now)
                break;  // in progress: its ticks so far
            const OhlcBar bar = feeds.MinuteBar(p, minute);
            if (!bar.empty()) {
                ++traded;
                volume += bar.volume;
                amount += bar.amount;
                price = float(bar.close);
                average = float(amount / volume);
            }
            EXPECT_EQ(point.price, price) << where;
            EXPECT_EQ(point.volume, float(bar.volume)) << where;
            EXPECT_EQ(point.avgPrice, average) << where;
            if (HasFailure())
                break;  // one minute tells
        }
        return traded;
    }

    ProductNotices trend_;
    std::unique_ptr<CFenShiWnd> chart_ = std::make_unique<CFenShiWnd>();  // outlives the host
    CVirtualScreen host_;
};

TEST_F(TimeSharingDaysFromDealer, EveryMinuteOfTheDayIsTheDealersMinuteBar)
{
    struct Case {
        const char* code;
        const char* kind;
    };
    const Case cases[] = {
        {"BTCUSD", "24 hours"},
        {"XAUUSD", "sessions from 23:00 UTC, the last hours past the date's start"},
        {"USOIL", "sessions from 23:00 UTC"},
        {"EURUSD", "sessions from 22:05 UTC"},
        {"USDCNY", "sessions from 22:05 UTC, another market"},
        {"HSI", "an index, sessions from 01:15 UTC"},
    };
    const int64_t now = now_.load();
    const auto today = uint32_t(GetTradingDate(now));
    ASSERT_EQ(today, uint32_t(dealer::market::TradingDate(now)));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + ": " + c.kind);
        const dealer::Product* product = core_->products().Find(c.code);
        ASSERT_NE(product, nullptr);
        SymbolInfo symbol;
        ASSERT_TRUE(GetData()->Dict().FindSymbolByName(QString::fromLatin1(c.code), symbol));
        CFenShiWnd& chart = *chart_;

        // Today as the default page asks for it, then the whole day before.
        ASSERT_NO_FATAL_FAILURE(Show(symbol.codeId, 0));
        ASSERT_EQ(chart.m_days.days[0].day, today);
        const uint32_t dayBefore = chart.m_days.days[0].dayWord2;
        for (const uint32_t day : {today, dayBefore}) {
            if (day != today) {
                ASSERT_NO_FATAL_FAILURE(Show(symbol.codeId, day));
            }
            SCOPED_TRACE("day " + std::to_string(day));
            TrendDays stored;
            ASSERT_TRUE(GetData()->UptrendData().GetUptrend(symbol.codeId, day, -1, stored, nullptr, 0, 1));
            ASSERT_EQ(stored.dayCount, 1);
            const TrendDay& held = stored.days[0];
            ASSERT_EQ(held.day, day);
            // Today up to the minute in progress; the day before whole.
            EXPECT_EQ(held.filled, day == today ? int(now - DateBegin(day)) / 60 + 2 : 1441);
            EXPECT_GT(ExpectMinuteBars(*product, held, now), 60);

            // The chart moves: a price range, volume in its pane.
            float low = chart.m_shownPoints.front()->price, high = low;
            for (const UptrendItem* point : chart.m_shownPoints) {
                low = std::min(low, point->price);
                high = std::max(high, point->price);
            }
            EXPECT_EQ(chart.m_shownPoints.size(), size_t(held.filled));
            EXPECT_LT(low, high);
            EXPECT_GT(chart.m_fMaxVolume, 0.0f);
            EXPECT_GT(chart.m_stack[1].maxValue, 0.0);
        }
    }
}

}  // namespace
