// The tick chart in an offscreen host against the in-process demo dealer:
// the ticks of BTCUSD arrive (notice 10), the chart follows the newest tick,
// and the dealer's next tick shows at the right end after the next
// UpdateData without user action. BTCUSD trades every day.
#include "chart/intraday/tick_wnd.h"
#include "platform/notice_codes.h"
#include "tests/server/in_process_market_data.h"
#include "tests/src/chart/intraday/dealer/offscreen_chart_host.h"

#include <functional>
#include <memory>

namespace {

using dealer::test::ProductNotices;

// The store session's loop, with room for a loaded machine.
constexpr int kTickWaitMs = 30000;

class TickChartFromDealer : public dealer::test::InProcessBtcusdData {
protected:
    void SetUp() override
    {
        InProcessBtcusdData::SetUp();
        if (HasFatalFailure())
            return;
        intraday_dealer::HostChart(host_, chart_.get());
    }
    int32_t NewestShownId() const { return chart_->TickId(chart_->First() + chart_->Count() - 1); }

    ProductNotices& ticks_ = watched_;
    std::unique_ptr<CTickWnd> chart_ = std::make_unique<CTickWnd>();  // outlives the host
    CVirtualScreen host_;
};

TEST_F(TickChartFromDealer, TicksArriveAndTheChartFollowsTheNextOne)
{
    CTickWnd& chart = *chart_;
    // The view subscribes the product; its quotes bring new ticks.
    GetDataInterface()->SubscribeCode(code_);
    GetDataInterface()->SendPushCodes(false);
    chart.SetActive(true);
    chart.SetProduct(code_, true);
    ASSERT_TRUE(headless::StoreSession::RunUntil(
        [&] {
            if (ticks_.Count(platform::notice::TicksReceived) > 0)
                chart.UpdateData(code_, false);
            return chart.Count() > 0;
        },
        kTickWaitMs));
    EXPECT_EQ(chart.m_nAnchorId, -1);
    EXPECT_EQ(uint32_t(NewestShownId()), chart.m_ticks.newestIndex);
    EXPECT_TRUE(chart.m_bFormulasPrimed);

    GetDataInterface()->SendPushCodes(false);
    const int32_t before = NewestShownId();
    const auto reread = [&](int) { chart.UpdateData(code_, false); };
    ticks_.onNotice = reread;
    quotes_.onNotice = reread;
    EXPECT_TRUE(headless::StoreSession::RunUntil(
        [&] { return chart.Count() > 0 && NewestShownId() > before; }, kTickWaitMs))
        << "no tick after " << before;
    ticks_.onNotice = {};
    quotes_.onNotice = {};
    EXPECT_EQ(chart.m_nAnchorId, -1);
    EXPECT_LE(chart.m_fMinPrice, chart.TickAt(chart.First() + chart.Count() - 1).price);
}

}  // namespace
