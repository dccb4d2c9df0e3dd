// CKLineData::ComputeFormular as a chart calls it on every new quote:
// MA(5,10,20) over 3,000 bars into the chart's reused IndicatorLines.
// Budget: 300 us.

#include "data/market_stores.h"
#include "formula/chart_entry/indicator_lines.h"
#include "formula/store/bar_store_formulas.h"
#include "formula/store/formula_catalogue.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

std::vector<KLineItem> Bars(int count)
{
    std::mt19937 rng(42);
    std::normal_distribution<float> step(0.0f, 1.0f);
    std::vector<KLineItem> bars(static_cast<size_t>(count));
    float price = 100.0f;
    for (int i = 0; i < count; ++i) {
        KLineItem& b = bars[size_t(i)];
        b.time = uint32_t(1704067200 + 300 * i);
        b.open = price;
        price = std::max(1.0f, price + step(rng));
        b.close = price;
        b.high = std::max(b.open, b.close) + 0.5f;
        b.low = std::min(b.open, b.close) - 0.5f;
        b.volume = 1000.0f;
    }
    return bars;
}

void Prepare()
{
    formula::RegisterBarStoreFormulas();
    auto ma = CFormularContent::CreateObject();
    ma->name = QStringLiteral("MA");
    ma->source = QStringLiteral("MA1:MA(CLOSE,5);MA2:MA(CLOSE,10);MA3:MA(CLOSE,20);");
    GetData()->KLineData().AddFormular(std::move(ma));
}

// The newest bar moves between computations, as a pushed quote moves it.
void BM_ComputeMaOverBars(benchmark::State& state)
{
    Prepare();
    auto bars = Bars(3000);
    IndicatorLines lines;
    float tick = 0.0f;
    for (auto _ : state) {
        bars.back().close += (tick = -tick + 0.01f);
        const bool ok = GetData()->KLineData().ComputeFormular(QStringLiteral("MA"), bars.data(), 5, 0, 3000, 0,
                                                               lines);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(lines.lines[2].value.values[2999]);
    }
    state.counters["budget_us"] = 300;
}
BENCHMARK(BM_ComputeMaOverBars)->Unit(benchmark::kMicrosecond);

// After every computation a stored bar changed (a received block): the
// price columns are converted again.
void BM_ComputeMaAfterStoreChange(benchmark::State& state)
{
    Prepare();
    const auto bars = Bars(3000);
    IndicatorLines lines;
    for (auto _ : state) {
        GetData()->KLineData().NoteFormulaBarsChanged();
        const bool ok = GetData()->KLineData().ComputeFormular(QStringLiteral("MA"), bars.data(), 5, 0, 3000, 0,
                                                               lines);
        benchmark::DoNotOptimize(ok);
    }
    state.counters["budget_us"] = 300;
}
BENCHMARK(BM_ComputeMaAfterStoreChange)->Unit(benchmark::kMicrosecond);

}  // namespace
