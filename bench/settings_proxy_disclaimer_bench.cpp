// Opening the proxy dialog (its record read from the server file and the
// secret store) and the trade disclaimer (its page control made and the page
// requested), shown offscreen and painted once. Budgets 150 ms each.
#include "dialogs/settings/proxy_dialog.h"
#include "dialogs/settings/trade_disclaimer_dlg.h"

#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "app/secrets/secret_store.h"
#include "login/explorer.h"
#include "platform/app_paths.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

namespace {

// Before the application object: the disclaimer's page control is a web view.
const bool kWebEnginePrepared = PrepareWebEngineBeforeApplication();

void PrepareProxyAndDisclaimer()
{
    static QTemporaryDir data;
    platform::SetDataDirForTesting(data.path() + QLatin1Char('/'));
    platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
    GetLangPublic()->SetLanguage(0);
    GetConfig()->SetCurrentUser(QStringLiteral("bench"), QString(), 0);
    GetConfig()->SetEnvironment(true);
    auto store = std::make_unique<InMemorySecretStore>();
    store->Store(QStringLiteral("proxy/demo"), QStringLiteral("bench-password"));
    SetSecretStore(std::move(store));
}

template <class Dialog>
void OpenAndPaintDialog(benchmark::State& state)
{
    PrepareProxyAndDisclaimer();
    for (auto _ : state) {
        Dialog dialog;
        dialog.show();
        benchmark::DoNotOptimize(dialog.grab());
    }
    state.SetLabel("budget 150 ms");
}

void BM_OpenProxyDialog(benchmark::State& state) { OpenAndPaintDialog<CDlgSetWeb>(state); }
BENCHMARK(BM_OpenProxyDialog)->Unit(benchmark::kMillisecond);

void BM_OpenTradeDisclaimer(benchmark::State& state) { OpenAndPaintDialog<CDlgTradeMZSM>(state); }
BENCHMARK(BM_OpenTradeDisclaimer)->Unit(benchmark::kMillisecond);

}  // namespace
