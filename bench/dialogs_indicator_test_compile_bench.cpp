// The formula editor's test of a MACD-sized formula with three parameters
// and two line levels, as after an edit: the compile cache of the thread is
// emptied before each run (budget 1 ms).
#include "dialogs/indicator/formula_test_compile.h"
#include "formula/formular_compute.h"

#include <benchmark/benchmark.h>

namespace {

void BM_TestFormularMacd(benchmark::State& state)
{
    FormulaTestInput input;
    input.rows[0] = {QStringLiteral("SHORT"), QStringLiteral("40"), QStringLiteral("5"), QStringLiteral("12")};
    input.rows[1] = {QStringLiteral("LONG"), QStringLiteral("100"), QStringLiteral("10"), QStringLiteral("26")};
    input.rows[2] = {QStringLiteral("MID"), QStringLiteral("40"), QStringLiteral("2"), QStringLiteral("9")};
    input.lineText = QStringLiteral("0.00;");
    input.source = QStringLiteral(
        "DIF:EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);\n"
        "DEA:EMA(DIF,MID);\n"
        "MACD:(DIF-DEA)*2,COLORSTICK;");
    for (auto _ : state) {
        state.PauseTiming();
        ResetFormulaThreadState();
        state.ResumeTiming();
        const FormulaTestResult result = TestFormular(input);
        if (!result.Passed() || result.outputCount != 3)
            state.SkipWithError("the formula did not pass");
        benchmark::DoNotOptimize(result.outputCount);
    }
    state.SetLabel("budget 1 ms");
}
BENCHMARK(BM_TestFormularMacd)->Unit(benchmark::kMicrosecond);

}  // namespace
