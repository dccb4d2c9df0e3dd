// Budget: a web login answer at most 5 ms median (scrypt at its test minimum)
// and an account page at most 1 ms, the swap report's page of a 366-day range
// at most 5 ms, each on a kept-alive HTTPS connection;
// the statistics sink at least 2,000 requests/s from 8 kept-alive clients;
// an admin notice from its call to a logged-in message client at most 10 ms
// median; the dealer's memory over the web soak (100,000 mixed web and admin
// calls from 4 clients) at most 32 MiB above what it held after the first
// 10,000.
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

#include "bench/served_dealer.h"
#include "libs/protocol/command_bodies.h"
#include "server/dealer_secrets.h"
#include "server/web/web_services.h"
#include "src/app/crypto/rsa.h"
#include "tests/support/web_soak.h"
#include "tools/trader-probe/probe_client.h"

#include <unistd.h>

namespace {

// A core and its web services on ephemeral ports, with one account.
struct WebDealer {
    // Declared first so that it is destroyed last: members go in reverse order, so the web
    // services go first, then the core they refer to, then the directory with the files.
    QTemporaryDir dir;
    std::unique_ptr<dealer::DealerCore> core;
    std::unique_ptr<dealer::web::WebServices> web;
    uint32_t account = 0;
    QByteArray password;
    QString error;

    // The steps run in a fixed order: the core is opened, the funded account is created in it, and
    // only then are the web services built on that core. The first step that fails ends the start
    // with false, and every step is handed the same error string, which the benchmarks print when
    // they skip.
    bool Start()
    {
        core = std::make_unique<dealer::DealerCore>(bench::DealerOptions(dir));
        if (!core->Open(&error) || !core->CreateAccount({}, 1e6, &account, &password, &error)) return false;
        web = std::make_unique<dealer::web::WebServices>(*core);
        return web->Start(dir.path(), 0, 0, &error);
    }

    // Call this only after Start() has succeeded, since the port is read from the running web
    // services. The certificate in the dealer's own directory serves as the CA, so verification
    // stays on against a loopback server. Keep-alive leaves the TCP and TLS handshake to the first
    // request alone, and no-delay stops small requests from waiting to be merged.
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

// Times one login request per iteration. The parameter is built and encrypted with the clock
// paused, so the client's RSA work stays out of the result.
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
        // Base64 can contain '+', '/' and '=', and a bare '+' in a query may be read as a space,
        // so the ciphertext is percent-encoded before it goes into the URL.
        const std::string param =
            QUrl::toPercentEncoding(QString::fromLatin1(QByteArray::fromStdString(RsaEncryptChunks(key, text)).toBase64()))
                .toStdString();
        state.ResumeTiming();
        const auto r = client->Get(("/loginApi?apiUser=&param=" + param).c_str());
        // The result is tested before its body is touched, because it holds no response when the
        // request fails. rfind with position 0 is a prefix test: the body must begin with the
        // success code, not merely contain it.
        if (!r || r->body.rfind(R"({"code":"success")", 0) != 0) return state.SkipWithError("the web login failed");
    }
}
// Three repetitions are needed for the aggregates, and the median among them is the figure the
// budget speaks of.
BENCHMARK(BM_WebLoginAnswer)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// The session is put straight into the store, so no login is timed, and its expiry is counted from
// the core's own clock. Times are shown in microseconds, so the 1 ms budget reads as 1000.
void BM_AccountPage(benchmark::State& state)
{
    state.counters["budget_ms"] = 1;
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

// The swap report's first page of a 366-day range on a kept-alive connection.
void BM_SwapReportPage(benchmark::State& state)
{
    WebDealer d;
    if (!d.Start()) return state.SkipWithError(qPrintable(d.error));
    auto client = d.Client();
    // From 2025-12-10 to 2026-12-10 is 365 days, and one day more gives the 366.
    const std::string path = "/report/rpt_swap.ucs?Login=" + std::to_string(d.account) +
                             "&page_no=1&page_count=10&BeginTime=2025-12-10&EndTime=2026-12-11&by=desc";
    for (auto _ : state) {
        const auto r = client->Get(path.c_str());
        // Status 200 is not enough here: a reply without the OK marker in its body also counts as
        // a refusal.
        if (!r || r->status != 200 || r->body.find("QM_RET_OK") == std::string::npos)
            return state.SkipWithError("the report was refused");
    }
    state.counters["budget_ms"] = 5;
}
BENCHMARK(BM_SwapReportPage)->Unit(benchmark::kMicrosecond);

// One iteration is 8 clients times 50 requests, 400 in all, so 2,000 requests/s means at most 200
// ms per iteration. The clients are made before the loop and keep their connections between
// iterations, while the threads are started anew each time and count towards the result.
void BM_StatisticsSinkEightClients(benchmark::State& state)
{
    state.counters["budget_per_s"] = 2000;
    WebDealer d;
    if (!d.Start()) return state.SkipWithError(qPrintable(d.error));
    constexpr int kClients = 8, kEach = 50;
    std::vector<std::unique_ptr<httplib::SSLClient>> clients;
    for (int i = 0; i < kClients; ++i) clients.push_back(d.Client());
    for (auto _ : state) {
        std::vector<std::thread> threads;
        // Each thread works on its own client, so no connection is shared. The captured reference
        // names the vector's element, which stays in place because the vector no longer grows and
        // all threads are joined within the iteration.
        for (auto& c : clients)
            threads.emplace_back([&c] {
                for (int i = 0; i < kEach; ++i) c->Get("/stats?category=Main&action=Start&value=1");
            });
        for (auto& t : threads) t.join();
    }
    state.SetItemsProcessed(state.iterations() * kClients * kEach);
}
// The main thread mostly waits in join, so its CPU time would say little; wall time gives the true
// request rate.
BENCHMARK(BM_StatisticsSinkEightClients)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the admin call to the push in a logged-in message client's hands.
void BM_AdminNoticeToClientHandler(benchmark::State& state)
{
    state.counters["budget_ms"] = 10;
    bench::ServedDealer d;
    if (!d.Start(1e6)) return state.SkipWithError(qPrintable(d.error));
    probe::ProbeClient messages(3000);
    protocol::MessageLoginRequestBody login;
    login.token = QString::fromLatin1(d.core->IssueWebToken(d.account));
    login.account = QString::number(d.account);
    if (!messages.Connect(d.server->ports().message, d.certificate()) ||
        !messages.Send(protocol::kCmdMessageLogin, 1, protocol::EncodeRecord(login)))
        return state.SkipWithError("no message connection");
    // The login answer is awaited before the first notice is sent, so every timed push goes to a
    // client that is already logged in.
    std::optional<protocol::Frame> f = messages.Next();
    protocol::MessageLoginAnswerBody answer;
    if (!f || !protocol::DecodeRecord(f->body, answer) || answer.result != protocol::kResultOk)
        return state.SkipWithError("the message login failed");
    web_soak::Target target;
    target.adminPort = d.server->ports().admin;
    target.caPath = d.certificate().toStdString();
    const auto admin = web_soak::Client(target, target.adminPort);
    const httplib::Headers token{{"Authorization", "Bearer " + dealer::ReadAdminToken(d.dir.path()).toStdString()}};
    const std::string notice = R"({"lang":"en","title":"Early close","description":"Gold closes at 14:00","column":3})";
    for (auto _ : state) {
        const auto r = admin->Post("/admin/notice", token, notice, "application/json");
        if (!r || r->status != 200) return state.SkipWithError("the notice was refused");
        // Frames of other kinds are passed over until the push arrives. An empty frame ends the
        // loop too, and the check below tells the two apart. Waiting starts only after the admin
        // call has returned, so the measured time includes that whole HTTP exchange.
        do f = messages.Next();
        while (f && f->code != protocol::kCmdMessagePush);
        if (!f) return state.SkipWithError("no push arrived");
    }
}
BENCHMARK(BM_AdminNoticeToClientHandler)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// The second field of statm is the resident size in pages: 1200 pages of 4096 bytes give 4,915,200
// bytes. Returns 0 when the file can't be read or has too few fields.
int64_t ResidentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> pages = statm.readAll().split(' ');
    return pages.size() > 1 ? pages[1].toLongLong() * ::sysconf(_SC_PAGESIZE) : 0;
}

// The web soak of the tests, with the process's resident memory after its
// first 10,000 calls and after all 100,000.
void BM_DealerMemoryUnderWebSoak(benchmark::State& state)
{
    state.counters["budget_growth_MiB"] = 32;
    bench::ServedDealer d;
    if (!d.Start(1e6)) return state.SkipWithError(qPrintable(d.error));
    web_soak::Target target;
    target.webPort = d.server->ports().web;
    target.adminPort = d.server->ports().admin;
    target.caPath = d.certificate().toStdString();
    target.adminToken = dealer::ReadAdminToken(d.dir.path()).toStdString();
    target.account = d.account;
    constexpr int64_t kWarmUp = 10000, kCalls = 100000;
    for (auto _ : state) {
        const web_soak::Result first = web_soak::Run(target, kWarmUp, 4);
        const int64_t warm = ResidentBytes();
        // The warm-up counts towards the total, so this run makes the remaining 90,000 calls.
        const web_soak::Result rest = web_soak::Run(target, kCalls - kWarmUp, 4);
        const int64_t after = ResidentBytes();
        if (first.wrong + rest.wrong != 0) return state.SkipWithError(("a call went wrong: " + first.firstWrong + rest.firstWrong).c_str());
        state.counters["rss_warm_MiB"] = warm / 1048576.0;
        state.counters["rss_after_MiB"] = after / 1048576.0;
        // Signed, so it goes negative if memory shrank. With 100 MiB warm and 120 MiB after,
        // growth is 20, within the 32 allowed.
        state.counters["growth_MiB"] = (after - warm) / 1048576.0;
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
// Fixed at one iteration: another would take its warm reading from a process that had already been
// through the full soak.
BENCHMARK(BM_DealerMemoryUnderWebSoak)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    // Created before any benchmark runs and alive until main returns, so the Qt code in the
    // dealers has its application object.
    QCoreApplication app(argc, argv);
    std::printf("budget: web login <= 5 ms median; account page <= 1 ms; swap report page <= 5 ms; "
                "statistics sink >= 2,000 requests/s; admin notice to a client <= 10 ms median; "
                "memory growth over the web soak <= 32 MiB\n");
    // Takes the benchmark flags out of argv, and must come before the run for filters and formats
    // to apply.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
