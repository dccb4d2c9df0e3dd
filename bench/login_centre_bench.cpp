// The real/demo account service. Budgets: one invoke parameter of 300 bytes
// (RSA with the dealer's 2048-bit key file, Base64, URL encoding) 1 ms; a
// phone query to the in-process dealer on loopback, from the request to the
// delivered record, 50 ms median (scrypt at the dealer's test cost).
#include "login/config_centre_request.h"
#include "login/real_demo_logic.h"

#include "app/http/http_client.h"
#include "platform/app_paths.h"
#include "server/dealer_secrets.h"
#include "server/dealer_server.h"
#include "server/dealing_core.h"
#include "server/password_hash.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// Takes the answer of a phone query out of the event loop; a status of 0 means that none has come
// yet.
struct PhoneLoginWindow : platform::MessageWindow<QObject> {
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        // A message with another payload, or none, gives a null cast and leaves the status alone.
        if (auto* r = dynamic_cast<const PhoneLoginResult*>(m.payload))
            status = r->status;
        return 0;
    }
    int status = 0;
};

// A dealer on ephemeral ports with an account of phone 13800000000, and an
// installation that talks to it.
struct CentreDealer {
    // The order of these members matters: the server is built on a reference to the core, so it
    // has to be destroyed first, and both go before the folders are removed.
    QTemporaryDir dir, install;
    std::unique_ptr<dealer::DealerCore> core;
    std::unique_ptr<dealer::DealerServer> server;
    uint32_t account = 0;
    QByteArray password;
    QString error;

    // Brings the parts up in the order they depend on each other and stops at the first that
    // fails; the client's settings are touched only once the dealer runs.
    bool Start()
    {
        dealer::DealerCore::Options o;
        o.dataDir = dir.path();
        o.productsPath = QStringLiteral(TRADER_DEALER_PRODUCTS);
        o.scryptCost = dealer::kTestScryptCost;
        core = std::make_unique<dealer::DealerCore>(o);
        // The account is created only if the core opened; its number and password come back
        // through the pointers and are what the benchmark logs in with.
        if (!core->Open(&error) || !core->CreateAccount("13800000000", 1000, &account, &password, &error))
            return false;
        server = std::make_unique<dealer::DealerServer>(*core);
        // With ephemeral ports the system picks free ones, so the port for the address below is
        // known only after this start.
        if (!server->Start(dir.path(), dealer::DealerPorts::Ephemeral(), &error) ||
            !dealer::PublishClientFiles(dir.path(), install.path(), &error))
            return false;
        QDir(install.path()).mkpath(QStringLiteral("config"));
        QFile ini(install.filePath(QStringLiteral("config/ziver.ini")));
        if (!ini.open(QIODevice::WriteOnly))
            return false;
        ini.write(QStringLiteral("[PhoneAccount]\nCenterUrl=https://127.0.0.1:%1/center\n")
                      .arg(server->ports().web)
                      .toUtf8());
        // Closed before the folder becomes the installation, so the whole text is on disk when the
        // client reads it.
        ini.close();
        platform::SetInstallDirForTesting(install.path());
        // The dealer's own certificate serves as the trusted authority, so the HTTPS connection to
        // loopback can be verified.
        GetHttpClient()->SetTrustedCaFile(dealer::SecretsIn(dir.path()).tlsCertPath);
        GetHttpClient()->SetCookieFileForTesting(dir.filePath(QStringLiteral("cookie.txt")));
        return true;
    }
    // These settings are global and point into the temporary folders, so they are put back here,
    // before the members delete those folders.
    ~CentreDealer()
    {
        platform::SetInstallDirForTesting({});
        GetHttpClient()->SetTrustedCaFile({});
        GetHttpClient()->SetCookieFileForTesting({});
    }
};

void BM_InvokeParam300Bytes(benchmark::State& state)
{
    QTemporaryDir dir, install;
    QString error;
    // Only the key files are needed here, so no dealer is started.
    if (!dealer::EnsureSecrets(dir.path(), &error) || !dealer::PublishClientFiles(dir.path(), install.path(), &error))
        return state.SkipWithError(qPrintable(error));
    platform::SetInstallDirForTesting(install.path());
    // The password of 180 letters fills the text up, and the cut keeps it from exceeding the 300
    // bytes the budget is stated for. It is built outside the loop, so only the encryption is
    // timed.
    const std::string text = BuildInvokeParamText({{"mobileNo", "13800000000"},
                                                   {"mobilePrefix", "86"},
                                                   {"password", std::string(180, 'p')}},
                                                  "/related_account/getCustomerByMobileNoAndPassword", 1765000000)
                                 .substr(0, 300);
    for (auto _ : state) {
        const auto param = EncryptCenterParam(text, QString());
        if (!param)
            return state.SkipWithError("the key file was not usable");
        benchmark::DoNotOptimize(param->data());
    }
    platform::SetInstallDirForTesting({});
    state.counters["budget_us"] = 1000;
}
BENCHMARK(BM_InvokeParam300Bytes)->Unit(benchmark::kMicrosecond);

void BM_PhoneQueryToTheDealer(benchmark::State& state)
{
    CentreDealer d;
    if (!d.Start())
        return state.SkipWithError(qPrintable(d.error));
    CRealDemoLogic logic;
    // The result is posted to the window, so it arrives only while the loop below handles events.
    logic.SetPhoneLoginDelivery(&PostPhoneLoginResult);
    PhoneLoginWindow window;
    for (auto _ : state) {
        // Back to 0 before each query; otherwise the status of the last one would end the wait at
        // once.
        window.status = 0;
        logic.LoginByPhone(QStringLiteral("13800000000"), QString::fromLatin1(d.password), &window);
        while (window.status == 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        // Any other status ends the run, so a query that was quickly refused can't pass for a fast
        // one.
        if (window.status != 4098)
            return state.SkipWithError("the query did not find the demo account");
    }
    state.counters["budget_ms"] = 50;
}
// Real time, because much of the wait is spent outside this thread's own work. Five repetitions of
// 20 queries make 100 in all, and the median among the aggregates is the figure to hold against
// the budget. Each repetition starts its own dealer before the timing begins.
BENCHMARK(BM_PhoneQueryToTheDealer)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
