// The time-sharing chart in an offscreen host against the in-process demo
// dealer: a day of minutes arrives after notice 8, and a price set through
// the dealer moves the newest minute. BTCUSD trades every day, so the
// checks hold at any hour.
#include "chart/intraday/time_sharing_wnd.h"
#include "platform/notice_codes.h"
#include "tests/server/in_process_market_data.h"
#include "tests/src/chart/intraday/dealer/offscreen_chart_host.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

using dealer::test::ProductNotices;

using dealer::test::WaitFor;

class TimeSharingFromDealer : public dealer::test::InProcessBtcusdData {
protected:
    void SetUp() override
    {
        InProcessBtcusdData::SetUp();
        if (HasFatalFailure())
            return;
        intraday_dealer::HostChart(host_, chart_.get());
    }
    CDataBase& WatchedStore() override { return GetData()->UptrendData(); }

    ProductNotices& trend_ = watched_;
    std::unique_ptr<CFenShiWnd> chart_ = std::make_unique<CFenShiWnd>();  // outlives the host
    CVirtualScreen host_;
};

TEST_F(TimeSharingFromDealer, ADayOfMinutesArrivesAndAPriceMovesTheNewestMinute)
{
    CFenShiWnd& chart = *chart_;
    chart.SetActive(true);
    chart.SetProduct(code_, true);
    ASSERT_TRUE(WaitFor([&] { return trend_.Count(platform::notice::TrendReceived) > 0; }));
    chart.UpdateData(code_, false);
    ASSERT_EQ(chart.m_nDaysLoaded, 1);

    TrendDays stored;
    ASSERT_TRUE(GetData()->UptrendData().GetUptrend(code_, 0, -1, stored, nullptr, 0, 1));
    ASSERT_EQ(stored.dayCount, 1);
    EXPECT_EQ(chart.m_shownPoints.size(), size_t(stored.days[0].filled));
    EXPECT_GT(chart.m_shownPoints.size(), 0u);
    EXPECT_EQ(chart.m_days.days[0].dayWord3, 0u);  // the latest day has no next one
    EXPECT_NE(chart.m_days.days[0].dayWord2, 0u);  // but a previous one
    EXPECT_LT(chart.m_days.days[0].dayWord2, chart.m_days.days[0].day);
    const ChartPane& price = chart.m_stack[0];
    EXPECT_LT(price.minValue, price.maxValue);
    // Symmetric within one last digit: each end is rounded outwards from a
    // float, and at tens of thousands a float's step nears the last digit.
    const float top = float(price.maxValue);
    const double floatStep = double(std::nextafter(top, INFINITY) - top);
    EXPECT_NEAR(price.maxValue - chart.m_fPrevClose, chart.m_fPrevClose - price.minValue,
                std::pow(10.0, -chart.GetPaneDigits(0)) + floatStep);
    EXPECT_GT(chart.m_dPixelsPerMinute, 0.0);

    // A price far from the walk, pushed to the subscribed chart.
    const float before = chart.m_shownPoints.back()->price;
    const double target = std::round(double(before) * 1.2);
    const auto reread = [&](int) { chart.UpdateData(code_, false); };
    trend_.onNotice = reread;
    quotes_.onNotice = reread;
    // The price first: the dealer's clock stands still here, and a quote of
    // the same second is pushed once, so a push that went out before the new
    // price would be the last one.
    SetPrice("BTCUSD", target);
    GetDataInterface()->SubscribeCode(code_);
    GetDataInterface()->SendPushCodes(false);
    ASSERT_TRUE(WaitFor([&] { return std::fabs(chart.m_shownPoints.back()->price - target) < 1.0; }, 30000))
        << chart.m_shownPoints.back()->price << " " << target;
    trend_.onNotice = {};
    quotes_.onNotice = {};
    EXPECT_GE(chart.m_stack[0].maxValue, target);
}

}  // namespace
