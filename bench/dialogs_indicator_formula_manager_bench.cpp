// Opening the full formula manager offscreen on 1,000 formulas in 30
// categories: controls, the category view filled, laid out and painted
// once. Budget 50 ms.
#include "dialogs/indicator/formula_manager.h"

#include "app/lang/lang_public.h"
#include "bench/bench_formula_tree_list.h"
#include "platform/app_paths.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

void BM_OpenManager1000(benchmark::State& state)
{
    platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
    GetLangPublic()->SetLanguage(0);
    AddTreeBenchFormulas();
    formula::RefreshFormularCategories();
    for (auto _ : state) {
        CKlineIndicatorsManage dialog;
        dialog.setAttribute(Qt::WA_DontShowOnScreen);
        dialog.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(dialog.grab());
    }
    state.counters["budget_ms"] = 50;
    formula::RegisterBarStoreFormulas().ClearFormulars();
    formula::RefreshFormularCategories();
}
BENCHMARK(BM_OpenManager1000)->Unit(benchmark::kMillisecond);

}  // namespace
