// Opening the settings dialogs as the user meets them: constructed with
// their pictures (read from the installation), shown offscreen and painted
// once. Budgets 150 ms each.
#include "dialogs/settings/default_setting_page.h"
#include "dialogs/settings/system_settings_dialog.h"

#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "platform/app_paths.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

namespace {

// A data folder of its own: opening the dialog may rewrite [system] autorun.
void Prepare()
{
    static QTemporaryDir data;
    platform::SetDataDirForTesting(data.path() + QLatin1Char('/'));
    platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
    GetLangPublic()->SetLanguage(0);
    GetConfig()->SetCurrentUser(QStringLiteral("bench"), QString(), 0);
}

template <class Dialog>
void OpenAndPaint(benchmark::State& state)
{
    Prepare();
    for (auto _ : state) {
        Dialog dialog;
        dialog.show();
        benchmark::DoNotOptimize(dialog.grab());
    }
    state.SetLabel("budget 150 ms");
}

void BM_OpenSystemSettings(benchmark::State& state) { OpenAndPaint<CDlgSysSetting>(state); }
BENCHMARK(BM_OpenSystemSettings)->Unit(benchmark::kMillisecond);

void BM_OpenFirstLoginSettings(benchmark::State& state) { OpenAndPaint<CDlgDefaultSettingFirst>(state); }
BENCHMARK(BM_OpenFirstLoginSettings)->Unit(benchmark::kMillisecond);

}  // namespace
