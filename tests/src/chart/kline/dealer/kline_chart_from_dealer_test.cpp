// The K-line chart in an offscreen host against the in-process demo dealer:
// every period starts without bars and the loading animation, shows bars
// after notice 6, and a pushed quote moves the last bar with a partial
// repaint. BTCUSD trades every day, so the checks hold at any hour.
#include "app/config/config.h"
#include "chart/kline/kline_wnd.h"
#include "platform/notice_codes.h"
#include "platform/window_message.h"
#include "tests/server/in_process_market_data.h"
#include "ui/virtual/virtual_screen.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

using dealer::test::ProductNotices;

using dealer::test::WaitFor;

class KLineChartFromDealer : public dealer::test::InProcessMarketData {
protected:
    void SetUp() override
    {
        InProcessMarketData::SetUp();
        platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE));  // load.gif
        SymbolInfo s;
        ASSERT_TRUE(GetData()->Dict().FindSymbolByName(QStringLiteral("BTCUSD"), s));
        code_ = s.codeId;
        bars_.code = code_;
        GetData()->KLineData().AddObserver(&bars_);
        host_.resize(900, 500);
        for (int layer = 0; layer < 3; ++layer)
            host_.CreateLayer(layer);
    }
    void TearDown() override
    {
        GetData()->KLineData().RemoveObserver(&bars_);
        platform::SetInstallDirForTesting({});
        InProcessMarketData::TearDown();
    }

    // A chart for the rest of the test: the host keeps calling its panes.
    CKLineWnd& AddChart()
    {
        charts_.push_back(std::make_unique<CKLineWnd>());
        host_.AddVirtualWnd(charts_.back().get(), nullptr, true, paint::Rect(0, 0, 900, 500));
        return *charts_.back();
    }

    int32_t code_ = 0;
    ProductNotices bars_;
    std::vector<std::unique_ptr<CKLineWnd>> charts_;  // outlive the host
    CVirtualScreen host_;
};

TEST_F(KLineChartFromDealer, EveryPeriodStartsEmptyAndShowsBarsAfterNotice6)
{
    struct Period {
        int code;
        int multiple;
    } periods[] = {{35, 0}, {36, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0},
                   {7, 0},  {8, 0},  {37, 0}, {38, 0}, {16, 7}, {17, 3}, {15, 2}};
    // One product per period, so that each starts from an empty store.
    std::vector<int32_t> products;
    for (const SymbolInfo& s : GetData()->Dict().SymbolsInCodeOrder())
        products.push_back(s.codeId);
    ASSERT_GE(products.size(), std::size(periods));
    size_t next = 0;
    for (const Period& p : periods) {
        SCOPED_TRACE(p.code);
        const int32_t code = products[next++];
        bars_.code = code;
        CConfig* config = GetConfig();
        if (p.code == 16)
            config->m_nCustomMinutes = p.multiple;
        if (p.code == 17)
            config->m_nCustomHours = p.multiple;
        if (p.code == 15)
            config->m_nCustomDays = p.multiple;

        CKLineWnd& chart = AddChart();
        chart.SetPeriod(p.code, 1);
        chart.SetProduct(code, 1);
        chart.SetActive(1);
        EXPECT_EQ(chart.m_buffer.count, -1);
        EXPECT_TRUE(chart.m_loading.IsPlaying());
        bars_.onNotice = [&](int notice) {
            if (notice == platform::notice::BarsReceived)
                chart.UpdateData(code, 1);  // as the chart view does
        };
        EXPECT_TRUE(WaitFor([&] { return chart.m_buffer.count > 0; }));
        bars_.onNotice = {};
        ASSERT_GT(chart.m_buffer.count, 0);
        EXPECT_FALSE(chart.m_loading.IsPlaying());
        EXPECT_TRUE(chart.m_buffer.reachesNewest);
        EXPECT_LE(chart.m_buffer.count, chart.GetCapacity() - chart.m_nRightSpace);
        EXPECT_LT(chart.m_panes[0].minValue, chart.m_panes[0].maxValue);
        EXPECT_GT(chart.m_panes[0].gridCount, 1);
        if (p.code == 16) {
            EXPECT_EQ(chart.m_nCustomMinutes, 7);
            const KLineBuffer& b = chart.m_buffer;
            if (b.count > 1) {
                EXPECT_EQ(b.bars[b.windowStart + 1].time - b.bars[b.windowStart].time, 420u);
            }
        }
        host_.ShowVirtualWnd(&chart, false);
        chart.SetActive(0);
    }
}

TEST_F(KLineChartFromDealer, APushedQuoteMovesTheLastBarWithAPartialRepaint)
{
    CKLineWnd& chart = AddChart();
    chart.SetPeriod(35, 0);
    chart.SetProduct(code_, 1);
    chart.SetActive(1);
    bars_.onNotice = [&](int notice) {
        if (notice == platform::notice::BarsReceived)
            chart.UpdateData(code_, 1);
    };
    ASSERT_TRUE(WaitFor([&] { return chart.m_buffer.count > 1; }));
    chart.UpdateData(code_, 1);

    const KLineItem before = chart.m_buffer.bars[chart.m_buffer.windowStart + chart.m_buffer.count - 1];
    for (KLinePane& pane : chart.m_panes)
        pane.repaintFrom = -2;  // painted
    int pushes = 0;
    bars_.onNotice = [&](int notice) {
        if (notice != platform::notice::LatestBarUpdated)
            return;
        ++pushes;
        chart.UpdateData(code_, 1);
    };
    GetDataInterface()->SubscribeCode(code_);
    GetDataInterface()->SendPushCodes(false);
    ASSERT_TRUE(WaitFor([&] { return pushes > 0; }, 30000));
    bars_.onNotice = {};
    const KLineBuffer& b = chart.m_buffer;
    const KLineItem after = b.bars[b.windowStart + b.count - 1];
    EXPECT_TRUE(after.time != before.time || after.close != before.close || after.volume != before.volume);
    const int marker = chart.m_panes[0].repaintFrom;
    // The last two slots, or the whole pane when the push moved its range or
    // began a new bar.
    EXPECT_TRUE(marker == b.count - 2 || marker == -1) << marker;
    EXPECT_FALSE(chart.m_changeRects[0].empty());
}

}  // namespace
