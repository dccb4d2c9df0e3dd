// The tick chart's model work, no painting: a load of a 1,300-slot window
// (no right space) with MACD in one sub-pane from 100,000 stored ticks, and
// a zoom in with its reload. And its painting in a 1332 x 700 host:
//  - BM_TickChartNewTick: following the newest of 100,000 stored ticks, a
//    pushed quote appends a tick to the store, notice 10 goes to the chart,
//    which reloads with MACD, and the host composes the frame. Budget 3 ms.
//  - BM_TickChartMouseMove: the cross cursor on, the pointer moves and the
//    host repaints what the move invalidated. Budget 0.3 ms.
#include "chart/intraday/tick_wnd.h"
#include "chart/intraday/tools/tick_list_fixture.h"
#include "chart/intraday/tools/time_sharing_fixture.h"
#include "data/server_clock.h"
#include "data/market_stores.h"
#include "data/quote_store.h"
#include "qt_widgets_benchmark_main.h"
#include "ui/virtual/virtual_screen.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kStoredTicks = 100000;
constexpr int kSlots = 1300;

struct TickChartBench {
    std::unique_ptr<CTickWnd> chart = std::make_unique<CTickWnd>();
    std::unique_ptr<CVirtualScreen> host = std::make_unique<CVirtualScreen>();

    TickChartBench()
    {
        using namespace tick_list_fixture;
        time_sharing_fixture::InstallFormulas();
        tick_list_fixture::InstallProducts();
        const auto ticks = Walk(kStoredTicks);
        SetMarketServerTime(ticks.back().time + 1);
        Receive(kKindOne, ticks);
        PutQuote(kKindOne, ticks.back().time, ticks.back().price);
        CTickWnd::ResetGlobalSnapshot();  // the default panes: MACD in sub-pane 1
        const int width = CTickWnd::kMargin + kSlots;
        host->resize(width, 600);
        for (int layer = 0; layer < 3; ++layer)
            host->CreateLayer(layer);
        host->AddVirtualWnd(chart.get(), nullptr, true, paint::Rect(0, 0, width, 600));
        chart->m_nRightSpace = 0;
        chart->SetActive(true);
        chart->SetProduct(kKindOne, true);
    }
    ~TickChartBench()
    {
        host.reset();  // the chart outlives its host
        chart.reset();
    }
    bool Ready() const
    {
        return chart->Count() == kSlots && chart->m_subIndicators[0].name == QStringLiteral("MACD") &&
               chart->m_subIndicators[0].LineCount() == 3;
    }
};

void BM_TickChartLoadTicks(benchmark::State& state)
{
    TickChartBench& b = KeptUntilBenchmarkEnd<TickChartBench>();
    if (!b.Ready()) {
        state.SkipWithError("the chart does not show 1,300 ticks with MACD");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(b.chart->LoadTicks(0, false));
    state.counters["ticks"] = b.chart->Count();
    state.counters["budget_us"] = 150;
}
BENCHMARK(BM_TickChartLoadTicks)->Unit(benchmark::kMicrosecond);

void BM_TickChartZoomIn(benchmark::State& state)
{
    TickChartBench& b = KeptUntilBenchmarkEnd<TickChartBench>();
    if (!b.Ready()) {
        state.SkipWithError("the chart does not show 1,300 ticks with MACD");
        return;
    }
    for (auto _ : state) {
        b.chart->m_dPixelsPerTick = 1.0;  // back to the full window without a load
        b.chart->ZoomIn();
    }
    state.counters["ticks"] = b.chart->Count();
    state.counters["budget_us"] = 300;
    b.chart->m_dPixelsPerTick = 1.0;
    b.chart->LoadTicks(0, false);
}
BENCHMARK(BM_TickChartZoomIn)->Unit(benchmark::kMicrosecond);

constexpr int kPaintWidth = 1332;
constexpr int kPaintHeight = 700;

struct TickChartPaintBench {
    std::unique_ptr<CTickWnd> chart = std::make_unique<CTickWnd>();
    std::unique_ptr<CVirtualScreen> host = std::make_unique<CVirtualScreen>();
    std::vector<uint8_t> quote = std::vector<uint8_t>(quote_record::kSize, 0);
    uint32_t time = 0;
    uint32_t newest = 0;

    TickChartPaintBench()
    {
        using namespace tick_list_fixture;
        time_sharing_fixture::InstallFormulas();
        tick_list_fixture::InstallProducts();
        const auto ticks = Walk(kStoredTicks);
        time = ticks.back().time;
        SetMarketServerTime(time + 1);
        Receive(kKindOne, ticks);
        PutQuote(kKindOne, time, ticks.back().price, 0.05f);
        CTickWnd::ResetGlobalSnapshot();  // the default panes: MACD in sub-pane 1
        host->resize(kPaintWidth, kPaintHeight);
        for (int layer = 0; layer < 3; ++layer)
            host->CreateLayer(layer);
        host->AddVirtualWnd(chart.get(), nullptr, true, paint::Rect(0, 0, kPaintWidth, kPaintHeight));
        chart->SetActive(true);
        chart->SetProduct(kKindOne, true);
        host->setAttribute(Qt::WA_DontShowOnScreen);
        host->show();
        Flush();
        quote_record::PutU32(quote.data(), quote_record::kCodeId, uint32_t(kKindOne));
        quote_record::PutU32(quote.data(), quote_record::kMarketKey, 0x010001u);
    }
    ~TickChartPaintBench()
    {
        host.reset();  // the chart outlives its host
        chart.reset();
    }
    void Flush() { QCoreApplication::sendPostedEvents(host.get(), QEvent::UpdateRequest); }
    bool Ready() const
    {
        return chart->Count() > 1000 && chart->m_nAnchorId == -1 && chart->m_subIndicators[0].LineCount() == 3;
    }
    // A pushed quote a second after the last, a cent away from it: the
    // store appends its tick.
    void Push()
    {
        time += 1;
        const float last = 2034.5f + float(time % 7) * 0.01f;
        quote_record::PutF(quote.data(), quote_record::kLast, last);
        quote_record::PutF(quote.data(), quote_record::kBuy, last - 0.05f);
        quote_record::PutF(quote.data(), quote_record::kSell, last + 0.05f);
        quote_record::PutF(quote.data(), quote_record::kCurrentVolume, float(1 + time % 50));
        quote_record::PutU32(quote.data(), quote_record::kTime, time);
        SetMarketServerTime(time);
        GetData()->MarketData().SaveOneMarket(tick_list_fixture::kKindOne, quote.data(), quote.size(), 2);
    }
};

void BM_TickChartNewTick(benchmark::State& state)
{
    TickChartPaintBench& b = KeptUntilBenchmarkEnd<TickChartPaintBench>();
    if (!b.Ready()) {
        state.SkipWithError("the chart does not follow the newest ticks with MACD");
        return;
    }
    const int before = b.chart->TickId(b.chart->First() + b.chart->Count() - 1);
    for (auto _ : state) {
        b.Push();
        b.chart->UpdateData(tick_list_fixture::kKindOne, false);  // notice 10
        b.Flush();
    }
    const int after = b.chart->TickId(b.chart->First() + b.chart->Count() - 1);
    if (after <= before)
        state.SkipWithError("the chart did not show the appended ticks");
    state.counters["ticks"] = b.chart->Count();
    state.counters["budget_ms"] = 3;
}
BENCHMARK(BM_TickChartNewTick)->Unit(benchmark::kMillisecond);

void BM_TickChartMouseMove(benchmark::State& state)
{
    TickChartPaintBench& b = KeptUntilBenchmarkEnd<TickChartPaintBench>();
    if (!b.Ready()) {
        state.SkipWithError("the chart does not follow the newest ticks with MACD");
        return;
    }
    if (!b.chart->m_bCrossCursor)
        b.chart->OnChartCommand(CTickWnd::kCommandCrossCursor);
    b.chart->OnMouseEnter();
    b.Flush();
    int step = 0;
    for (auto _ : state) {
        ++step;
        b.chart->OnMouseMove(400 + step % 200, 150 + step % 3);
        b.Flush();
    }
    if (b.chart->m_cursorInfo.empty())
        state.SkipWithError("the cursor shows no data box");
    state.counters["budget_ms"] = 0.3;
}
BENCHMARK(BM_TickChartMouseMove)->Unit(benchmark::kMicrosecond);

}  // namespace
