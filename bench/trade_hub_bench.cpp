// Time from StartLogin to the accepted login information, dealer in-process
// with its lowest password-hash cost.
#include "trade/hub/session_hub.h"
#include "trade/store/trade_data.h"

#include "server/dealer_secrets.h"
#include "server/dealer_server.h"
#include "server/dealing_core.h"
#include "server/password_hash.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {

struct FixedLoginView : IHubLoginView {
    void SetLoginStep(int, int, int) override {}
    void SetLoginUiState(int) override {}
    QString AccountText() const override { return account; }
    QString PasswordText() const override { return password; }
    QString account, password;
};

void BM_LoginThroughTheHub(benchmark::State& state)
{
    QTemporaryDir dir;
    dealer::DealerCore::Options o;
    o.dataDir = dir.path();
    o.productsPath = QStringLiteral(TRADER_DEALER_PRODUCTS);
    o.scryptCost = dealer::kTestScryptCost;
    dealer::DealerCore core(o);
    QString error;
    uint32_t account = 0;
    QByteArray password;
    dealer::DealerServer server(core);
    if (!core.Open(&error) || !core.CreateAccount("13800000000", 10000, &account, &password, &error) ||
        !server.Start(dir.path(), dealer::DealerPorts::Ephemeral(), &error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    QFile cert(dealer::SecretsIn(dir.path()).tlsCertPath);
    cert.open(QIODevice::ReadOnly);
    const QByteArray pem = cert.readAll();
    FixedLoginView view;
    view.account = QString::number(account);
    view.password = QString::fromUtf8(password);
    CTradeData tradeData;
    CPelmoraDlg hub(&tradeData, &view);
    hub.SetTrustedCertificates(pem);
    hub.SetTradeHosts({{QStringLiteral("127.0.0.1"), server.ports().trade}});
    for (auto _ : state) {
        hub.StartLogin(false);
        while (!hub.autoRelogin())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.PauseTiming();
        hub.StartLogin(true);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoginThroughTheHub)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
