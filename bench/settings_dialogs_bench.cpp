// Opening the settings dialogs as the user meets them: constructed with
// their pictures (read from the installation), shown offscreen and painted
// once. Budgets 150 ms each.
#include "dialogs/settings/default_setting_page.h"
#include "dialogs/settings/system_settings_dialog.h"

#include "settings_bench_support.h"

namespace {

// A data folder of its own: opening the dialog may rewrite [system] autorun.
void Prepare()
{
    static QTemporaryDir data;
    settings_bench::UseFolders(data);
}

void BM_OpenSystemSettings(benchmark::State& state)
{
    Prepare();
    settings_bench::OpenAndPaint<CDlgSysSetting>(state, {});
}
BENCHMARK(BM_OpenSystemSettings)->Unit(benchmark::kMillisecond);

void BM_OpenFirstLoginSettings(benchmark::State& state)
{
    Prepare();
    settings_bench::OpenAndPaint<CDlgDefaultSettingFirst>(state, {});
}
BENCHMARK(BM_OpenFirstLoginSettings)->Unit(benchmark::kMillisecond);

}  // namespace
