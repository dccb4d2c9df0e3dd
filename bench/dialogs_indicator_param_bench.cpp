// Opening the indicator parameter dialog on an eight-parameter formula of
// a K-line chart: finding the record, building the rows, laying out and
// painting once offscreen. Budget 20 ms.
#include "dialogs/indicator/indicator_param_dialog.h"

#include "app/lang/lang_public.h"
#include "formula/records/formular_content.h"
#include "formula/store/bar_store_formulas.h"
#include "platform/app_paths.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void AddEightParameterFormula()
{
    auto record = std::make_unique<CFormularContent>();
    record->name = QStringLiteral("BENCH8");
    record->fixed.paramCount = 8;
    for (int n = 0; n < 8; ++n) {
        record->paramNames[n] = QStringLiteral("N%1").arg(n + 1);
        record->fixed.paramMin[n] = 1;
        record->fixed.paramMax[n] = 250;
        record->fixed.paramDefault[n] = static_cast<float>(5 * (n + 1));
    }
    record->InitPeriodParams();
    formula::RegisterBarStoreFormulas().AddFormular(record);
}

void BM_OpenParamDialog(benchmark::State& state)
{
    platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
    GetLangPublic()->SetLanguage(0);
    AddEightParameterFormula();
    for (auto _ : state) {
        CKlineDlgChangeIndexParam dialog(QStringLiteral("BENCH8"), 0, 2);
        benchmark::DoNotOptimize(dialog.grab());
    }
    state.counters["budget_ms"] = 20;
}
BENCHMARK(BM_OpenParamDialog)->Unit(benchmark::kMillisecond);

}  // namespace
