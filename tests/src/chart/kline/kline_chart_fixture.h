/*
 * Sets up the program-wide bar store, clocks and market data link for each test, and takes them
 * down again. Bars go in through the store's own receive function as encoded blocks, and charts
 * made by AddChart then take their data from that store. The static helpers read the times at the
 * two ends of a chart's visible window, which tests can compare with BarTime. What the store asks
 * for and what the quote libraries are told to cancel ends up in members of the fixture.
 */
#pragma once
// K-line charts in an offscreen host over a real bar store fed with bar
// blocks; the store's requests and the quote library's cancels are recorded.
#include "chart/kline/kline_wnd.h"
#include "data/data_settings.h"
#include "data/market_data_interface.h"
#include "data/market_stores.h"
#include "data/server_clock.h"
#include "platform/app_paths.h"
#include "tests/support/kline_records.h"
#include "ui/virtual/virtual_screen.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kline_chart_test {

constexpr uint32_t kMonday = 1704067200;  // 2024-01-01 00:00 UTC
constexpr uint32_t kNewest = kMonday + 20 * 86400;
constexpr int32_t kGold = 1001;
constexpr int32_t kSilver = 1002;
constexpr int32_t kCopper = 1003;  // known, without bars
constexpr int kBars = 400;
// 80 bars fit, 60 with the default right space.
constexpr int kWidth = 619;
constexpr int kHeight = 500;

// The quote library: only its cancels are kept.
class RecordingQuoteLibrary : public marketdata::IKDataInterface {
public:
    // The vector is only referred to, so it has to outlive the library. The fixture makes two
    // libraries with a vector each, which keeps history cancels apart from the others.
    explicit RecordingQuoteLibrary(std::vector<uint32_t>& cancels) : m_cancels(cancels) {}
    int Init(marketdata::IKDataCallBack*, const QByteArray&) override { return 0; }
    int ReqMarket(const protocol::market::MarketRequest&) override { return 0; }
    int ReqZiXuan(const protocol::market::ZiXuanRequest&) override { return 0; }
    int ReqUptrend(const protocol::market::UptrendRequest&) override { return 0; }
    int ReqKLine(const protocol::market::KLineRequest&) override { return 0; }
    int ReqTick(const protocol::market::TickRequest&) override { return 0; }
    int ReqCancel(const protocol::market::CancelRequest& r) override
    {
        m_cancels.push_back(r.requestId);
        return 0;
    }
    int Login(const QString&) override { return 0; }
    int Exit() override { return 0; }
    int ClearData(const marketdata::ClearDataRequest&) override { return 0; }
    int SetPushCodes(const protocol::market::PushSetRequest&) override { return 0; }

private:
    std::vector<uint32_t>& m_cancels;
};

class KLineChartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dataDir.isValid());
        CKLineWnd::ResetProgramState();
        platform::SetDataDirForTesting(m_dataDir.path());
        platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE));  // load.gif
        SetDataSettingsForTesting({});
        ResetServerClocksForTesting();
        // The server clock stands one minute after the newest bar's time, so the charts do not
        // depend on the real date.
        SetMarketServerTime(kNewest + 60);
        GetData()->Dict().SetSymbols(kline_records::Symbols(kGold, 3));
        Store().SetRequests(&m_requests);
        // The factories must be in place before Initialize, so that the link works with the
        // recording libraries and no real connection is made.
        market_data_link::SetInterfaceFactories(
            [this] { return std::make_unique<RecordingQuoteLibrary>(m_historyCancels); },
            [this] { return std::make_unique<RecordingQuoteLibrary>(m_cancels); });
        GetDataInterface()->Initialize(QByteArray(12, '\0'));
        Receive(kGold, kline_records::FiveMinuteBars(kNewest, kBars));
        Receive(kSilver, SilverBars());
        m_host = std::make_unique<CVirtualScreen>();
        m_host->resize(2 * kWidth + 2000, kHeight);
        for (int layer = 0; layer < 3; ++layer)
            m_host->CreateLayer(layer);
    }
    // Charts go while the store still exists, and the data link is deleted before its factories
    // are cleared. The store lets go of m_requests before it is destroyed itself.
    void TearDown() override
    {
        m_host.reset();  // panes outlive their host
        m_charts.clear();
        DeleteDataInterface();
        market_data_link::SetInterfaceFactories({}, {});
        Store().SetRequests(nullptr);
        DestroyData();
        ResetServerClocksForTesting();
        platform::SetDataDirForTesting({});
        platform::SetInstallDirForTesting({});
    }

    static CKLineData& Store() { return GetData()->KLineData(); }
    static void Receive(int32_t code, const std::vector<KLineItem>& bars)
    {
        const auto block = kline_records::Block(code, 1, 0, bars);
        ASSERT_TRUE(Store().OnRecvKLine(code, 1, block.data(), block.size()));
    }
    // Same times and volumes as gold at a quarter of the prices, so a chart that still shows the
    // other product's bars can be told by its prices.
    static std::vector<KLineItem> SilverBars()
    {
        auto bars = kline_records::FiveMinuteBars(kNewest, kBars);
        for (KLineItem& b : bars) {
            b.open /= 4;
            b.high /= 4;
            b.low /= 4;
            b.close /= 4;
        }
        return bars;
    }
    // Counts back in steps of 300 seconds: 0 is the newest bar, 2 is ten minutes before it.
    static uint32_t BarTime(int backFromNewest) { return kNewest - uint32_t(backFromNewest) * 300; }

    // A chart showing the product at five minutes, active.
    CKLineWnd& AddChart(int32_t code = kGold, int width = kWidth, int x = 0)
    {
        // Each chart is held by its own pointer, so the returned reference stays valid when the
        // vector grows with further charts.
        m_charts.push_back(std::make_unique<CKLineWnd>());
        CKLineWnd& chart = *m_charts.back();
        m_host->AddVirtualWnd(&chart, nullptr, true, paint::Rect(x, 0, x + width, kHeight));
        chart.SetPeriod(1, 0);
        chart.SetProduct(code, 1);
        chart.SetActive(1);
        return chart;
    }
    static uint32_t FirstTime(const CKLineWnd& c) { return c.m_buffer.bars[c.m_buffer.windowStart].time; }
    static uint32_t LastTime(const CKLineWnd& c)
    {
        // The window covers count bars from windowStart, so with a start of 340 and 60 bars the
        // last index is 399. The window must not be empty, or the index falls before its start.
        return c.m_buffer.bars[c.m_buffer.windowStart + c.m_buffer.count - 1].time;
    }

    QTemporaryDir m_dataDir;
    kline_records::RecordingKLineRequests m_requests;
    std::vector<uint32_t> m_cancels;
    std::vector<uint32_t> m_historyCancels;
    std::unique_ptr<CVirtualScreen> m_host;
    std::vector<std::unique_ptr<CKLineWnd>> m_charts;
};

}  // namespace kline_chart_test
