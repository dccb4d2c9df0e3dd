// The tick chart's model work, no painting: a load of a 1,300-slot window
// (no right space) with MACD in one sub-pane from 100,000 stored ticks, and
// a zoom in with its reload.
#include "chart/intraday/tick_wnd.h"
#include "chart/intraday/tools/tick_list_fixture.h"
#include "chart/intraday/tools/time_sharing_fixture.h"
#include "data/server_clock.h"
#include "qt_widgets_benchmark_main.h"
#include "ui/virtual/virtual_screen.h"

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
    state.SetLabel("budget 150 us");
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
    state.SetLabel("budget 300 us");
    b.chart->m_dPixelsPerTick = 1.0;
    b.chart->LoadTicks(0, false);
}
BENCHMARK(BM_TickChartZoomIn)->Unit(benchmark::kMicrosecond);

}  // namespace
