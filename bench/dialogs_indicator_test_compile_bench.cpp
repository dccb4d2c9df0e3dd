// The formula editor's test of a MACD-sized formula with three parameters
// and two line levels, as after an edit: the compile cache of the thread is
// emptied before each run (budget 1 ms).
#include "dialogs/indicator/formula_test_compile.h"
#include "dialogs/indicator/tools/macd_fixture.h"
#include "formula/formular_compute.h"

#include <benchmark/benchmark.h>

namespace {

void BM_TestFormularMacd(benchmark::State& state)
{
    FormulaTestInput input;
    for (size_t n = 0; n < std::size(kMacdFixtureParams); ++n) {
        const MacdFixtureParam& param = kMacdFixtureParams[n];
        input.rows[n] = {QLatin1String(param.name), QString::number(param.maximum), QString::number(param.minimum),
                         QString::number(param.defaultValue)};
    }
    input.lineText = QStringLiteral("0.00;");
    input.source = QString::fromUtf16(kMacdFixtureSource);
    for (auto _ : state) {
        state.PauseTiming();
        ResetFormulaThreadState();
        state.ResumeTiming();
        const FormulaTestResult result = TestFormular(input);
        if (!result.Passed() || result.outputCount != 3)
            state.SkipWithError("the formula did not pass");
        benchmark::DoNotOptimize(result.outputCount);
    }
    state.counters["budget_ms"] = 1;
}
BENCHMARK(BM_TestFormularMacd)->Unit(benchmark::kMicrosecond);

}  // namespace
