// Filling the formula tree's category view with every node expanded:
// 1,000 formulas in 30 categories. Budget 30 ms.
#include "dialogs/indicator/formula_tree.h"

#include "app/lang/lang_public.h"
#include "bench/bench_formula_tree_list.h"
#include "platform/app_paths.h"

#include <benchmark/benchmark.h>

namespace {

void BM_FillTree1000(benchmark::State& state)
{
    platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
    GetLangPublic()->SetLanguage(0);
    AddTreeBenchFormulas();
    CKlineTreeCtl tree;
    for (auto _ : state) {
        // Emptying is timed together with the fill: from the second pass on, it removes the rows
        // that the pass before left.
        tree.clear();
        tree.FillFormulars(0, true, CKlineTreeCtl::kByCategory);
        benchmark::DoNotOptimize(tree.topLevelItemCount());
    }
    // Read after the loop, while the tree still holds the rows of the last fill.
    state.counters["items"] = static_cast<double>(tree.topLevelItemCount() + kTreeBenchFormulas);
    state.counters["budget_ms"] = 30;
    // The formula store is shared with the program's other benchmarks, so the formulas added here
    // must not stay in it.
    formula::RegisterBarStoreFormulas().ClearFormulars();
}
BENCHMARK(BM_FillTree1000)->Unit(benchmark::kMillisecond);

}  // namespace
