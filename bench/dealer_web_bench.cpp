// Budget: a web login answer at most 5 ms median (scrypt at its test minimum)
// and an account page at most 1 ms, each on a kept-alive HTTPS connection;
// the statistics sink at least 2,000 requests/s from 8 kept-alive clients.
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "server/dealer_secrets.h"
#include "server/dealing_core.h"
#include "server/web/web_services.h"
#include "src/app/crypto/rsa.h"

namespace {

// A core and its web services on ephemeral ports, with one account.
struct WebDealer {
    QTemporaryDir dir;
    std::unique_ptr<dealer::DealerCore> core;
    std::unique_ptr<dealer::web::WebServices> web;
    uint32_t account = 0;
    QByteArray password;
    QString error;

    bool Start()
    {
        dealer::DealerCore::Options o;
        o.dataDir = dir.path();
        o.productsPath = QStringLiteral(TRADER_DEALER_PRODUCTS_FILE);
        o.scryptCost = dealer::kTestScryptCost;
        core = std::make_unique<dealer::DealerCore>(o);
        if (!core->Open(&error) || !core->CreateAccount({}, 1e6, &account, &password, &error)) return false;
        web = std::make_unique<dealer::web::WebServices>(*core);
        return web->Start(dir.path(), 0, 0, &error);
    }

    std::unique_ptr<httplib::SSLClient> Client() const
    {
        auto c = std::make_unique<httplib::SSLClient>("127.0.0.1", web->webPort());
        c->set_ca_cert_path(dir.filePath(QStringLiteral("secrets/tls_cert.pem")).toLocal8Bit().constData());
        c->enable_server_certificate_verification(true);
        c->set_keep_alive(true);
        c->set_tcp_nodelay(true);
        return c;
    }
};

void BM_WebLoginAnswer(benchmark::State& state)
{
    WebDealer d;
    if (!d.Start()) return state.SkipWithError(qPrintable(d.error));
    QFile pem(dealer::SecretsIn(d.dir.path()).rsaPublicPath);
    pem.open(QIODevice::ReadOnly);
    const std::string key = pem.readAll().toStdString();
    auto client = d.Client();
    int64_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each param is accepted once: a fresh time stamp and nonce every round.
        const std::string text = "userId=" + std::to_string(d.account) + "&password=" + d.password.toStdString() +
                                 "&lang=zh_CN&userType=DEMO&companyId=1&platTypeKey=zeva&n=" + std::to_string(++n) +
                                 "&timeStamp=" + std::to_string(QDateTime::currentMSecsSinceEpoch());
        const std::string param =
            QUrl::toPercentEncoding(QString::fromLatin1(QByteArray::fromStdString(RsaEncryptChunks(key, text)).toBase64()))
                .toStdString();
        state.ResumeTiming();
        const auto r = client->Get(("/loginApi?apiUser=&param=" + param).c_str());
        if (!r || r->body.rfind(R"({"code":"success")", 0) != 0) return state.SkipWithError("the web login failed");
    }
}
BENCHMARK(BM_WebLoginAnswer)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_AccountPage(benchmark::State& state)
{
    WebDealer d;
    if (!d.Start()) return state.SkipWithError(qPrintable(d.error));
    const std::string session = d.web->store().IssueSecret("page", d.account, d.core->Now() + 3600);
    auto client = d.Client();
    const httplib::Headers cookie{{"Cookie", "acct_session=" + session}};
    for (auto _ : state) {
        const auto r = client->Get("/reports/index.do", cookie);
        if (!r || r->status != 200) return state.SkipWithError("the page was refused");
    }
}
BENCHMARK(BM_AccountPage)->Unit(benchmark::kMicrosecond);

void BM_StatisticsSinkEightClients(benchmark::State& state)
{
    WebDealer d;
    if (!d.Start()) return state.SkipWithError(qPrintable(d.error));
    constexpr int kClients = 8, kEach = 50;
    std::vector<std::unique_ptr<httplib::SSLClient>> clients;
    for (int i = 0; i < kClients; ++i) clients.push_back(d.Client());
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (auto& c : clients)
            threads.emplace_back([&c] {
                for (int i = 0; i < kEach; ++i) c->Get("/stats?category=Main&action=Start&value=1");
            });
        for (auto& t : threads) t.join();
    }
    state.SetItemsProcessed(state.iterations() * kClients * kEach);
}
BENCHMARK(BM_StatisticsSinkEightClients)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::printf("budget: web login <= 5 ms median; account page <= 1 ms; statistics sink >= 2,000 requests/s\n");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
