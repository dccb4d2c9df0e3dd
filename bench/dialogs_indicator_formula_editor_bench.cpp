// Opening the formula editor on MACD offscreen: finding the record, the
// help table's localisation, filling the form, colouring the source, laying
// out and painting once. Budget 40 ms.
#include "dialogs/indicator/formula_editor_dialog.h"
#include "dialogs/indicator/tools/macd_fixture.h"

#include "app/lang/lang_public.h"
#include "formula/records/formular_content.h"
#include "formula/store/bar_store_formulas.h"
#include "platform/app_paths.h"

#include <benchmark/benchmark.h>

namespace {

void AddBenchMacd()
{
    auto record = NewMacdFixtureRecord(QStringLiteral("BENCHMACD"));
    record->InitPeriodParams();
    formula::RegisterBarStoreFormulas().AddFormular(record);
}

void BM_OpenFormulaEditor(benchmark::State& state)
{
    platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
    GetLangPublic()->SetLanguage(0);
    AddBenchMacd();
    for (auto _ : state) {
        CKlineDlgEditIndecator editor;
        editor.m_strNameAtOpening = QStringLiteral("BENCHMACD");
        editor.setAttribute(Qt::WA_DontShowOnScreen);
        editor.show();
        benchmark::DoNotOptimize(editor.grab());
    }
    state.counters["budget_ms"] = 40;
}
BENCHMARK(BM_OpenFormulaEditor)->Unit(benchmark::kMillisecond);

}  // namespace
