// Opening the drawn-object properties dialog: building it, laying it out
// and painting it once offscreen.
#include "app/lang/lang_public.h"
#include "dialogs/indicator/drawline_property_dialog.h"
#include "platform/app_paths.h"

#include <benchmark/benchmark.h>

#include <QDateTime>

namespace {

void BM_OpenPropertiesDialog(benchmark::State& state)
{
    // Its own texts and language, whichever benchmark ran before.
    platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
    GetLangPublic()->SetLanguage(0);
    DrawPropertiesDialogValues values;
    values.tool = 0;
    values.beginTime = QDateTime(QDate(2024, 3, 15), QTime(9, 35)).toSecsSinceEpoch();
    values.endTime = values.beginTime + 4 * 3600;
    values.beginPrice = 1.123456789;
    values.endPrice = 1.1302;
    values.periodKind = 1;
    for (auto _ : state) {
        CDlgDrawlineProprety dialog(values);
        dialog.adjustSize();
        benchmark::DoNotOptimize(dialog.grab());
    }
    state.counters["budget_ms"] = 20;
}
BENCHMARK(BM_OpenPropertiesDialog)->Unit(benchmark::kMillisecond);

}  // namespace
