// One refill of both lists of the indicator strip's settings with 500
// formulas, every fifth a favourite: emptying the lists, the rows of both
// sides and the sort of the side not shown. Budget 10 ms.
#include "dialogs/indicator/indicator_strip_settings.h"

#include "app/lang/lang_public.h"
#include "formula/records/formular_content.h"
#include "formula/store/bar_store_formulas.h"
#include "platform/app_paths.h"

#include <QListWidget>

#include <benchmark/benchmark.h>

namespace {

void AddStripBenchFormulas(int count)
{
    for (int i = 0; i < count; ++i) {
        auto record = CFormularContent::CreateObject();
        // Not in name order, so the sort has work to do.
        record->name = QStringLiteral("F%1").arg((i * 7919) % count, 4, 10, QLatin1Char('0'));
        record->category = QStringLiteral("类别%1").arg(i % 30);
        record->description = QStringLiteral("指标说明文字 %1").arg(i);
        record->fixed.showInKLineStrip = i % 5 == 0 ? 1 : 0;
        formula::RegisterBarStoreFormulas().AddFormular(record);
    }
}

void BM_StripRefill500(benchmark::State& state)
{
    platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
    GetLangPublic()->SetLanguage(0);
    // Only these formulas: the other benchmarks of the program add their own.
    formula::RegisterBarStoreFormulas().ClearFormulars();
    AddStripBenchFormulas(500);
    CDlgZhibiaoSetting dialog(CDlgZhibiaoSetting::kFavouritesMode);
    for (auto _ : state) {
        dialog.FillLists();
        benchmark::DoNotOptimize(dialog.m_pNotShown->count() + dialog.m_pShown->count());
    }
    state.counters["rows"] = dialog.m_pNotShown->count() + dialog.m_pShown->count();
    state.counters["budget_ms"] = 10;
    formula::RegisterBarStoreFormulas().ClearFormulars();
}
BENCHMARK(BM_StripRefill500)->Unit(benchmark::kMillisecond);

}  // namespace
