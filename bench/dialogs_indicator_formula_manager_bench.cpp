// Opening the full formula manager offscreen on 1,000 formulas in 30
// categories: controls, the category view filled, laid out and painted
// once. Budget 50 ms.
#include "dialogs/indicator/formula_manager.h"

#include "app/lang/lang_public.h"
#include "formula/records/formular_content.h"
#include "formula/store/bar_store_formulas.h"
#include "formula/store/formula_categories.h"
#include "platform/app_paths.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int kFormulas = 1000, kCategories = 30;

void BM_OpenManager1000(benchmark::State& state)
{
    platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
    GetLangPublic()->SetLanguage(0);
    for (int i = 0; i < kFormulas; ++i) {
        auto record = CFormularContent::CreateObject();
        record->name = QStringLiteral("M%1").arg((i * 7919) % kFormulas, 4, 10, QLatin1Char('0'));
        record->description = QStringLiteral("指标 %1").arg(i);
        record->category = QStringLiteral("分类%1").arg(i % kCategories, 2, 10, QLatin1Char('0'));
        record->fixed.showInKLineStrip = i % 10 == 0 ? 1 : 0;
        formula::RegisterBarStoreFormulas().AddFormular(record);
    }
    formula::RefreshFormularCategories();
    for (auto _ : state) {
        CKlineIndicatorsManage dialog;
        dialog.setAttribute(Qt::WA_DontShowOnScreen);
        dialog.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(dialog.grab());
    }
    state.SetLabel("budget 50 ms");
    formula::RegisterBarStoreFormulas().ClearFormulars();
    formula::RefreshFormularCategories();
}
BENCHMARK(BM_OpenManager1000)->Unit(benchmark::kMillisecond);

}  // namespace
