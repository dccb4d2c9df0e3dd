// The login window offscreen: created and painted for the first time with
// three remembered accounts (budget 100 ms), and one full repaint in the
// classic and the new style (budget 3 ms each). Pictures and texts come from
// the built installation; the accounts live in the benchmark's data folder.
#include "app/config/config.h"
#include "app/config/user_accounts.h"
#include "app/lang/lang_public.h"
#include "app/secrets/secret_store.h"
#include "login/login_dialog.h"
#include "platform/app_paths.h"
#include "platform/profile_ini.h"

#include "qt_widgets_benchmark_main.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void Prepare()
{
    // Both benchmarks call this, and the library may run each several times while it looks for an
    // iteration count; the accounts are written once for the process.
    static bool done = false;
    if (done)
        return;
    done = true;
    platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
    // In place before the passwords are remembered below, so they stay in memory.
    SetSecretStore(std::make_unique<InMemorySecretStore>());
    const QString path = UserIniPath();
    const char* names[] = {"80012345", "13800138000", "66001234"};
    platform::WriteProfileString("account", "count", "3", path);
    for (int i = 1; i <= 3; ++i) {
        // Keys count from 1 and the array from 0, so name2 takes names[1].
        platform::WriteProfileString("account", QStringLiteral("name%1").arg(i), names[i - 1], path);
        // The times fall from 999 to 997, which makes the first account the latest used.
        platform::WriteProfileString("account", QStringLiteral("lasttime%1").arg(i), QString::number(1000 - i), path);
        platform::WriteProfileString("account", QStringLiteral("check%1").arg(i), "1", path);
        RememberAccountPassword(names[i - 1], QStringLiteral("pw%1").arg(i), true);
    }
    GetLangPublic()->SetLanguage(0);
    // Removed only at the very end, since the guard above keeps a later call from installing the
    // store again.
    AtBenchmarkEnd([] { SetSecretStore(nullptr); });
}

void BM_CreateAndFirstPaint(benchmark::State& state)
{
    Prepare();
    const auto style = state.range(0) ? LoginDialogStyle::New : LoginDialogStyle::Classic;
    // Window and picture are made inside the loop, so construction, setup, first paint and
    // destruction all count.
    for (auto _ : state) {
        CDlgLogin dialog(style);
        dialog.OnInitDialog();
        QImage image(dialog.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, and the window need not cover all of them.
        image.fill(Qt::transparent);
        dialog.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["budget_ms"] = 100;
}
// Arg 0 is the classic style, 1 the new one.
BENCHMARK(BM_CreateAndFirstPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FullRepaint(benchmark::State& state)
{
    Prepare();
    CDlgLogin dialog(state.range(0) ? LoginDialogStyle::New : LoginDialogStyle::Classic);
    dialog.OnInitDialog();
    dialog.SetStatusText(QStringLiteral("正在连接交易服务器"));
    // One picture serves all passes, which keeps its allocation and the window's setup out of the
    // repaint figure.
    QImage image(dialog.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        dialog.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["budget_ms"] = 3;
}
BENCHMARK(BM_FullRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
