#pragma once
// Time-sharing charts in an offscreen host over a real trend store fed with
// day blocks; the store's requests and the quote library's cancels are
// recorded. The products trade the whole day from 00:00.
#include "chart/intraday/time_sharing_wnd.h"
#include "data/data_settings.h"
#include "data/market_data_interface.h"
#include "data/market_stores.h"
#include "data/server_clock.h"
#include "platform/app_paths.h"
#include "tests/src/chart/kline/kline_chart_fixture.h"
#include "tests/support/kline_records.h"
#include "ui/virtual/virtual_screen.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace time_sharing_test {

constexpr uint32_t kToday = 1704153600;  // Tuesday 2024-01-02 00:00 UTC
constexpr uint32_t kDaySeconds = 86400;
using kline_chart_test::kGold;
using kline_chart_test::kSilver;
constexpr int kWidth = 1332;
using kline_chart_test::kHeight;

struct SentRequest {
    uint32_t id;
    uint32_t day;
    int16_t count;
};

class RecordingTrendRequests : public ITrendRequests {
public:
    void CancelRequest(uint32_t, int32_t, uint32_t previousId) override { cancels.push_back(previousId); }
    void RequestUptrend(uint32_t, int32_t, uint32_t id, uint32_t day, int16_t count) override
    {
        requests.push_back({id, day, count});
    }
    void ClearTrend(int32_t) override {}
    std::vector<uint32_t> cancels;
    std::vector<SentRequest> requests;
};

// Over the K-line charts' fixture (data folder, dictionary, quote library
// and host), with the products' sessions and the trend store's requests.
class TimeSharingChartTest : public kline_chart_test::KLineChartTest {
protected:
    void SetUp() override
    {
        KLineChartTest::SetUp();
        DataSettings settings;
        settings.uptrendOneDay = false;
        SetDataSettingsForTesting(settings);
        ResetServerClocksForTesting();
        SetMarketServerTime(kToday + 10 * 3600 + 30 * 60);
        std::vector<SymbolInfo> symbols = kline_records::Symbols(kGold, 2);
        for (SymbolInfo& s : symbols)
            s.SetMarketKey(0x010000);
        GetData()->Dict().SetSymbols(symbols);
        for (int32_t code : {kGold, kSilver}) {
            uint8_t opening[SessionOpenRecord::kSize] = {};
            std::memcpy(opening, &code, 4);
            GetData()->SaveSessionInfo(opening, sizeof opening);
        }
        Trend().SetRequests(&m_sent);
        CFenShiWnd::ResetGlobalSnapshot();
    }
    void TearDown() override
    {
        m_host.reset();  // panes outlive their host
        m_intradayCharts.clear();
        Trend().SetRequests(nullptr);
        SetDataSettingsForTesting({});
        KLineChartTest::TearDown();
    }

    static CUptrendData& Trend() { return GetData()->UptrendData(); }

    // One day of `minutes` points from 00:01 at `price` (+ i * step), its
    // previous and next trading date in the head.
    static void ReceiveDay(int32_t code, uint32_t day, float prevClose, int minutes, float price, float step = 0.0f,
                           uint32_t previousDay = 0, uint32_t nextDay = 0)
    {
        std::vector<kline_records::TrendPoint> points;
        for (int i = 0; i < minutes; ++i)
            points.push_back({day + uint32_t(i + 1) * 60, price + step * float(i), price, 1.0f + float(i % 3)});
        auto block = kline_records::TrendBlock(code, day, prevClose, points);
        std::memcpy(block.data() + 16, &previousDay, 4);
        std::memcpy(block.data() + 20, &nextDay, 4);
        ASSERT_TRUE(Trend().OnRecvUptrend(code, int(day), block.data(), block.size()));
    }
    // Days from `count` - 1 days back up to today, each linked to its neighbours.
    static void ReceiveDays(int32_t code, int count, int minutes = 30)
    {
        for (int back = count - 1; back >= 0; --back) {
            const uint32_t day = kToday - uint32_t(back) * kDaySeconds;
            ReceiveDay(code, day, 100.0f, minutes, 100.0f + float(back), 0.01f, day - kDaySeconds,
                       back == 0 ? 0 : day + kDaySeconds);
        }
    }

    // A created chart in the host, without a product.
    CFenShiWnd& AddChart(int width = kWidth, int height = kHeight)
    {
        m_intradayCharts.push_back(std::make_unique<CFenShiWnd>());
        CFenShiWnd& chart = *m_intradayCharts.back();
        m_host->AddVirtualWnd(&chart, nullptr, true, paint::Rect(0, 0, width, height));
        return chart;
    }
    // A chart showing `code`, active.
    CFenShiWnd& AddActiveChart(int32_t code = kGold)
    {
        CFenShiWnd& chart = AddChart();
        chart.SetProduct(code, true);
        chart.SetActive(true);
        return chart;
    }

    RecordingTrendRequests m_sent;
    std::vector<std::unique_ptr<CFenShiWnd>> m_intradayCharts;
};

}  // namespace time_sharing_test
