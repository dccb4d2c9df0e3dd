// Opening the proxy dialog (its record read from the server file and the
// secret store) and the trade disclaimer (its page control made and the page
// requested), shown offscreen and painted once. Budgets 150 ms each.
#include "dialogs/settings/proxy_dialog.h"
#include "dialogs/settings/trade_disclaimer_dlg.h"

#include "app/secrets/secret_store.h"
#include "login/explorer.h"
#include "settings_bench_support.h"

namespace {

// Before the application object: the disclaimer's page control is a web view.
const bool kWebEnginePrepared = PrepareWebEngineBeforeApplication();

void PrepareProxyAndDisclaimer()
{
    static QTemporaryDir data;
    settings_bench::UseFolders(data);
    GetConfig()->SetEnvironment(true);
    auto store = std::make_unique<InMemorySecretStore>();
    store->Store(QStringLiteral("proxy/demo"), QStringLiteral("bench-password"));
    SetSecretStore(std::move(store));
}

void BM_OpenProxyDialog(benchmark::State& state)
{
    PrepareProxyAndDisclaimer();
    settings_bench::OpenAndPaint<CDlgSetWeb>(state, {});
}
BENCHMARK(BM_OpenProxyDialog)->Unit(benchmark::kMillisecond);

void BM_OpenTradeDisclaimer(benchmark::State& state)
{
    PrepareProxyAndDisclaimer();
    settings_bench::OpenAndPaint<CDlgTradeMZSM>(state, {});
}
BENCHMARK(BM_OpenTradeDisclaimer)->Unit(benchmark::kMillisecond);

}  // namespace
