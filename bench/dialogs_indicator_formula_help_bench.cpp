// The formula editor localises the function help table at every opening
// (442 texts, budget 2 ms); the insert-function dialog fills its tree of
// 230 records and lays it out (budget 30 ms).
#include "app/lang/lang_public.h"
#include "dialogs/indicator/function_help_table.h"
#include "dialogs/indicator/insert_function_dialog.h"
#include "platform/app_paths.h"

#include <QTreeWidget>

#include <benchmark/benchmark.h>

namespace {

void UseEnglishTexts()
{
    platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
    GetLangPublic()->SetLanguage(2);
}

void BM_LocalizeFunctionHelp(benchmark::State& state)
{
    UseEnglishTexts();
    for (auto _ : state) {
        LocalizeFunctionHelp();
        benchmark::DoNotOptimize(FunctionHelpTable()[229].help.size());
    }
    state.counters["budget_ms"] = 2;
}
BENCHMARK(BM_LocalizeFunctionHelp)->Unit(benchmark::kMicrosecond);

void BM_OpenInsertFunction(benchmark::State& state)
{
    UseEnglishTexts();
    for (auto _ : state) {
        CDialogEDITZBGSHS dialog;
        dialog.setAttribute(Qt::WA_DontShowOnScreen);
        dialog.show();
        benchmark::DoNotOptimize(dialog.grab());
    }
    state.counters["budget_ms"] = 30;
}
BENCHMARK(BM_OpenInsertFunction)->Unit(benchmark::kMillisecond);

}  // namespace
