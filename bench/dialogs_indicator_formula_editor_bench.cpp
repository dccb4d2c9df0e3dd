// Opening the formula editor on MACD offscreen: finding the record, the
// help table's localisation, filling the form, colouring the source, laying
// out and painting once. Budget 40 ms.
#include "dialogs/indicator/formula_editor_dialog.h"

#include "app/lang/lang_public.h"
#include "formula/records/formular_content.h"
#include "formula/store/bar_store_formulas.h"
#include "platform/app_paths.h"

#include <benchmark/benchmark.h>

namespace {

void AddBenchMacd()
{
    auto record = CFormularContent::CreateObject();
    record->name = QStringLiteral("BENCHMACD");
    record->source = QStringLiteral("DIF:EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);\nDEA:EMA(DIF,MID);\n"
                                    "MACD:(DIF-DEA)*2,COLORSTICK;");
    const char* names[] = {"SHORT", "LONG", "MID"};
    const float limits[][3] = {{5, 40, 12}, {10, 100, 26}, {2, 40, 9}};
    record->fixed.paramCount = 3;
    for (int n = 0; n < 3; ++n) {
        record->paramNames[n] = QLatin1String(names[n]);
        record->fixed.paramMin[n] = limits[n][0];
        record->fixed.paramMax[n] = limits[n][1];
        record->fixed.paramDefault[n] = limits[n][2];
    }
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
    state.SetLabel("budget 40 ms");
}
BENCHMARK(BM_OpenFormulaEditor)->Unit(benchmark::kMillisecond);

}  // namespace
