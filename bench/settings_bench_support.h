#pragma once
// What the settings benchmarks share: the folders, language and user they
// open their dialogs with, and the open-show-paint loop the 150 ms budgets
// measure.
#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "platform/app_paths.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <functional>

namespace settings_bench {

// The data folder `data` (each benchmark file keeps one of its own: opening a
// dialog may rewrite its configuration), the built installation, language 0
// and the user "bench".
inline void UseFolders(const QTemporaryDir& data)
{
    platform::SetDataDirForTesting(data.path() + QLatin1Char('/'));
    platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
    GetLangPublic()->SetLanguage(0);
    GetConfig()->SetCurrentUser(QStringLiteral("bench"), QString(), 0);
}

// Each iteration makes a Dialog from `args`, gives it to `fill` when one is
// given, shows it offscreen and paints it once (budget_ms 150).
template <class Dialog, class... Args>
void OpenAndPaint(benchmark::State& state, const std::function<void(Dialog&)>& fill, const Args&... args)
{
    for (auto _ : state) {
        Dialog dialog(args...);
        if (fill)
            fill(dialog);
        dialog.show();
        benchmark::DoNotOptimize(dialog.grab());
    }
    state.counters["budget_ms"] = 150;
}

}  // namespace settings_bench
