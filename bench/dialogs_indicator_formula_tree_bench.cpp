// Filling the formula tree's category view with every node expanded:
// 1,000 formulas in 30 categories. Budget 30 ms.
#include "dialogs/indicator/formula_tree.h"

#include "app/lang/lang_public.h"
#include "formula/records/formular_content.h"
#include "formula/store/bar_store_formulas.h"
#include "formula/store/formula_categories.h"
#include "platform/app_paths.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kFormulas = 1000, kCategories = 30;

void AddTreeFormulas()
{
    for (int i = 0; i < kFormulas; ++i) {
        auto record = CFormularContent::CreateObject();
        record->name = QStringLiteral("F%1").arg((i * 7919) % kFormulas, 4, 10, QLatin1Char('0'));
        record->description = QStringLiteral("指标 %1").arg(i);
        record->category = QStringLiteral("分类%1").arg(i % kCategories, 2, 10, QLatin1Char('0'));
        record->fixed.showInKLineStrip = i % 10 == 0 ? 1 : 0;
        formula::AddFormularCategory(record->category, 0);
        formula::RegisterBarStoreFormulas().AddFormular(record);
    }
}

void BM_FillTree1000(benchmark::State& state)
{
    platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
    GetLangPublic()->SetLanguage(0);
    AddTreeFormulas();
    CKlineTreeCtl tree;
    for (auto _ : state) {
        tree.clear();
        tree.FillFormulars(0, true, CKlineTreeCtl::kByCategory);
        benchmark::DoNotOptimize(tree.topLevelItemCount());
    }
    state.counters["items"] = static_cast<double>(tree.topLevelItemCount() + kFormulas);
    state.SetLabel("budget 30 ms");
    formula::RegisterBarStoreFormulas().ClearFormulars();
}
BENCHMARK(BM_FillTree1000)->Unit(benchmark::kMillisecond);

}  // namespace
