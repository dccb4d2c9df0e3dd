// Budget: 50 clients logging in at once all logged in within 2 s with the
// test hash cost and within 3 s with the shipped cost on 4 cores; a logged-in
// client's market order round trip at most 10 ms median while 8 connections
// send wrong logins (shipped cost); a good history request at most 100 ms
// while another connection floods the history server; a correct new login
// at most 3 s while 64 addresses send wrong logins (shipped cost); a good
// quote login and history answer at most 1 s while any listener is flooded;
// an owner's login at most 3 s while 64 connections, each attempt from a new
// network or from the owner's own, guess its account's password or others';
// a good web or admin request at most 1 s while 20 addresses hold 16
// connections each.
// The dealer is a separate trader-dealer pinned to 4 cores, the clients on
// the others where the machine has them, so the clients' own TLS work is not
// counted against the dealer's cores.
#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSslCertificate>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <openssl/evp.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "bench/dealer_on_thread.h"
#include "libs/protocol/frame_codec.h"
#include "libs/protocol/market_records.h"
#include "server/dealer_secrets.h"
#include "server/dealer_server.h"
#include "server/password_hash.h"
#include "server/web/web_limits.h"
#include "tests/support/front_holders.h"
#include "tools/trader-probe/probe_client.h"

namespace {

namespace wire = protocol::market;

// The cores the dealer runs on, and the rest for the clients.
constexpr int kDealerCores = 4;

// trader-dealer started as a program on a temporary folder with every port
// ephemeral and the given password cost and [limits], pinned to the first 4
// cores, so its memory, disk and cores are its own. One currency pair open
// every day (G000) for orders at any hour.
class SeparateDealer {
public:
    explicit SeparateDealer(const QByteArray& ini = {}, dealer::ScryptCost cost = dealer::kTestScryptCost)
    {
        QFile f(dir_.filePath(QStringLiteral("dealer.ini")));
        if (f.open(QIODevice::WriteOnly))
            f.write("[security]\nscrypt_n=" + QByteArray::number(static_cast<qulonglong>(cost.n)) + "\nscrypt_r=" +
                    QByteArray::number(cost.r) + "\nscrypt_p=" + QByteArray::number(cost.p) + "\n" + ini);
    }
    ~SeparateDealer()
    {
        process_.terminate();
        if (!process_.waitForFinished(10000)) process_.kill(), process_.waitForFinished(5000);
    }
    bool Start()
    {
        process_.setProgram(QStringLiteral(TRADER_DEALER_PROGRAM));
        process_.setArguments({QStringLiteral("--data"), dir_.path(), QStringLiteral("--ports"), QStringLiteral("0"),
                               QStringLiteral("--extra-products"), QStringLiteral("1")});
        process_.setStandardErrorFile(QProcess::nullDevice());
        process_.setChildProcessModifier([] {
            cpu_set_t cores;
            CPU_ZERO(&cores);
            for (int i = 0; i < kDealerCores; ++i) CPU_SET(i, &cores);
            sched_setaffinity(0, sizeof cores, &cores);
        });
        process_.start();
        QByteArray out;
        while (!out.contains("ready\n")) {
            if (!process_.waitForReadyRead(30000)) {
                error_ = QStringLiteral("trader-dealer did not start");
                return false;
            }
            out += process_.readAllStandardOutput();
        }
        if (!dealer::DealerServer::ReadPortsJson(dir_.path(), &ports_)) {
            error_ = QStringLiteral("no ports.json");
            return false;
        }
        return true;
    }
    const QString& error() const { return error_; }
    const dealer::DealerPorts& ports() const { return ports_; }
    QString certificate() const { return dir_.filePath(QStringLiteral("secrets/tls_cert.pem")); }
    QString adminToken() const { return QString::fromLatin1(dealer::ReadAdminToken(dir_.path())); }
    // A new funded demo account through the admin interface.
    bool CreateAccount(QString* account, QString* password) const
    {
        httplib::SSLClient c("127.0.0.1", ports_.admin);
        c.set_ca_cert_path(certificate().toLocal8Bit().constData());
        c.enable_server_certificate_verification(true);
        c.set_read_timeout(30, 0);
        const auto r = c.Post("/admin/account",
                              {{"Authorization", "Bearer " + dealer::ReadAdminToken(dir_.path()).toStdString()}},
                              R"({"balance":1000000000})", "application/json");
        if (!r || r->status != 200) return false;
        const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object();
        *account = QString::number(o.value(QStringLiteral("account")).toInteger());
        *password = o.value(QStringLiteral("password")).toString();
        return !password->isEmpty();
    }
    // VmRSS or VmHWM of the process, in MiB.
    double MemoryMiB(const char* field) const
    {
        QFile f(QStringLiteral("/proc/%1/status").arg(process_.processId()));
        if (!f.open(QIODevice::ReadOnly)) return -1;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith(field)) return line.mid(static_cast<qsizetype>(std::strlen(field))).trimmed().split(' ')[0].toDouble() / 1024;
        return -1;
    }
    // Every file under its data folder.
    double DiskMiB() const
    {
        qint64 bytes = 0;
        for (QDirIterator it(dir_.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
            it.next();
            bytes += it.fileInfo().size();
        }
        return static_cast<double>(bytes) / (1 << 20);
    }

private:
    QTemporaryDir dir_;
    QProcess process_;
    dealer::DealerPorts ports_;
    QString error_;
};

// A started dealer with one funded account.
struct DealerWithAccount {
    explicit DealerWithAccount(dealer::ScryptCost cost, const QByteArray& ini = LimitsIni()) : dealer(ini, cost)
    {
        started = dealer.Start() && dealer.CreateAccount(&account, &password);
    }
    // Every client here comes from the loopback range: the failure bounds
    // per peer and network would stop the wrong logins the benchmarks want
    // to keep coming.
    static QByteArray LimitsIni()
    {
        return "[limits]\nlogin_failures_per_peer=1000000\nlogin_failures_per_prefix=1000000\n"
               "login_failures_total=1000000\n";
    }
    SeparateDealer dealer;
    QString account, password;
    bool started = false;
};

// The market code of gold, as the history server knows it.
uint32_t Gold() { return protocol::market::CodeIdFromString("101"); }

dealer::ScryptCost CostOf(const benchmark::State& state)
{
    return state.range(0) ? dealer::ScryptCost{} : dealer::kTestScryptCost;
}

// 50 clients logging in at once: one account on 50 connections (a trader's
// windows, or terminals coming back after the dealer restarted), or 50
// accounts of their own, each check then paying the slow hash.
void BM_FiftyLoginsAtOnce(benchmark::State& state)
{
    const bool ownAccounts = state.range(1) != 0;
    SeparateDealer dealer(DealerWithAccount::LimitsIni(), CostOf(state));
    if (!dealer.Start()) return state.SkipWithError(qPrintable(dealer.error()));
    std::vector<std::pair<QString, QString>> accounts(ownAccounts ? 50 : 1);
    for (auto& [account, password] : accounts)
        if (!dealer.CreateAccount(&account, &password)) return state.SkipWithError("no account");
    for (auto _ : state) {
        std::atomic<int> ok{0};
        QElapsedTimer t;
        t.start();
        std::vector<std::thread> clients;
        for (int i = 0; i < 50; ++i)
            clients.emplace_back([&, i] {
                const auto& [account, password] = accounts[static_cast<std::size_t>(i) % accounts.size()];
                probe::ProbeClient c(30000);
                if (c.Connect(dealer.ports().trade, dealer.certificate()) && c.Login(account, password)) ++ok;
            });
        for (std::thread& c : clients) c.join();
        state.SetIterationTime(t.elapsed() / 1000.0);
        if (ok != 50) return state.SkipWithError("a login failed");
    }
    state.counters["dealer_cores"] = kDealerCores;
    state.counters["budget_ms"] = state.range(0) ? 3000 : 2000;
}
BENCHMARK(BM_FiftyLoginsAtOnce)->ArgNames({"shipped_cost", "own_accounts"})->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

// What the logins above wait for: one check of a password at the shipped
// cost, on 1, 2 and 4 threads at once (time per check over all threads).
// Arg 0: OpenSSL's scrypt, which the dealer used before; arg 1: the dealer's check.
void BM_PasswordCheckShippedCost(benchmark::State& state)
{
    const dealer::ScryptCost cost;
    static const QByteArray stored = dealer::HashPassword("demo-password", cost);
    const QByteArray salt = QByteArray::fromHex(stored.split('$')[4]);
    for (auto _ : state) {
        if (state.range(0) == 1) {
            if (!dealer::VerifyPassword("demo-password", stored)) state.SkipWithError("not verified");
            continue;
        }
        unsigned char out[32];
        const QByteArray password("demo-password");
        if (EVP_PBE_scrypt(password.constData(), static_cast<size_t>(password.size()),
                           reinterpret_cast<const unsigned char*>(salt.constData()), static_cast<size_t>(salt.size()),
                           cost.n, cost.r, cost.p, 128ull * cost.r * cost.n + (64ull << 20), out, sizeof out) != 1)
            state.SkipWithError("scrypt failed");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PasswordCheckShippedCost)->ArgName("dealer")->Arg(0)->Arg(1)->Threads(1)->Threads(2)->Threads(4)
    ->Iterations(8)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_MarketOrderWhileEightConnectionsSendWrongLogins(benchmark::State& state)
{
    DealerWithAccount d(dealer::ScryptCost{});
    const SeparateDealer& dealer = d.dealer;
    probe::ProbeClient client;
    if (!d.started || !client.Connect(dealer.ports().trade, dealer.certificate()) ||
        !client.Login(d.account, d.password))
        return state.SkipWithError("the dealer did not start");
    std::atomic<bool> stop{false};
    std::atomic<int> refused{0};
    std::vector<std::thread> wrong;
    for (int i = 0; i < 8; ++i)
        wrong.emplace_back([&, i] {
            for (int n = 0; !stop; ++n) {
                probe::ProbeClient c(30000);
                if (c.Connect(dealer.ports().trade, dealer.certificate()) &&
                    !c.Login(QString::number(90000000 + i * 100000 + n), QStringLiteral("guess")))
                    ++refused;
            }
        });
    while (refused < 8) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    bench::OrderRoundTrips(state, client, QStringLiteral("G000"));  // open every day
    state.counters["wrong_logins"] = refused.load();
    state.counters["budget_ms"] = 10;
    state.SetLabel("budget: median");
    stop = true;
    for (std::thread& w : wrong) w.join();
}
BENCHMARK(BM_MarketOrderWhileEightConnectionsSendWrongLogins)
    ->Iterations(40)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// A correct new login from its own network while 16 connections send wrong
// logins, each from the next of 64 addresses in 64 loopback networks
// (127.0.x.y), closing before the answer: the checks of closed connections
// are dropped, so the good one waits for few.
void BM_LoginWhileSixtyFourAddressesSendWrongLogins(benchmark::State& state)
{
    DealerWithAccount d(dealer::ScryptCost{});
    const SeparateDealer& dealer = d.dealer;
    if (!d.started) return state.SkipWithError("the dealer did not start");
    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};
    std::vector<std::thread> wrong;
    for (int i = 0; i < 16; ++i)
        wrong.emplace_back([&, i] {
            for (int n = 0; !stop; ++n) {
                const int k = i * 1000 + n;
                probe::ProbeClient c(5000);
                if (!c.socket().bind(QHostAddress(QStringLiteral("127.0.%1.%2").arg(k % 64).arg(2 + k / 64 % 250)), 0) ||
                    !c.Connect(dealer.ports().trade, dealer.certificate()))
                    continue;
                QMR7_USERLOGIN login;
                login.account = QString::number(90000000 + k);
                login.password = QStringLiteral("guess");
                c.Send(protocol::kCmdUserLogin, 1, protocol::EncodeRecord(login));
                c.socket().waitForBytesWritten(1000);
                ++sent;
            }
        });
    while (sent < 64) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    double handshakeMs = 0, loginMs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        probe::ProbeClient good(30000);
        if (!good.socket().bind(QHostAddress(QStringLiteral("127.1.0.1")), 0) ||
            !good.Connect(dealer.ports().trade, dealer.certificate())) {
            state.SkipWithError("the good client did not connect");
            break;
        }
        const qint64 connected = t.elapsed();
        if (!good.Login(d.account, d.password)) {
            state.SkipWithError("the good login failed");
            break;
        }
        state.SetIterationTime(t.elapsed() / 1000.0);
        // Where the time goes: the handshake (the dealer's event loop) or the check and its answer.
        handshakeMs += static_cast<double>(connected);
        loginMs += static_cast<double>(t.elapsed() - connected);
    }
    state.counters["handshake_ms"] = benchmark::Counter(handshakeMs, benchmark::Counter::kAvgIterations);
    state.counters["check_and_answer_ms"] = benchmark::Counter(loginMs, benchmark::Counter::kAvgIterations);
    state.counters["wrong_logins"] = sent.load();
    state.counters["budget_ms"] = 3000;
    stop = true;
    for (std::thread& w : wrong) w.join();
}
BENCHMARK(BM_LoginWhileSixtyFourAddressesSendWrongLogins)
    ->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// An account's owner logging in from 127.1.0.1, where it logged in before,
// while 64 connections send wrong logins under the shipped limits and
// lockout: /0 each attempt from a new loopback network, at other accounts;
// /1 the same at the owner's account; /2 from the owner's own network at the
// owner's account; /3 as /0, but each login comes from a network that never
// logged in (nothing proves it: its check takes its turn, but the guesses
// at accounts that do not exist wait for none).
void BM_OwnerLoginWhileManyNetworksGuess(benchmark::State& state)
{
    const int pattern = static_cast<int>(state.range(0));
    DealerWithAccount d(dealer::ScryptCost{}, QByteArray());
    const SeparateDealer& dealer = d.dealer;
    if (!d.started) return state.SkipWithError("the dealer did not start");
    int newNetworks = 0;
    const auto login = [&](int timeoutMs) {
        const QHostAddress owner(pattern == 3 ? QStringLiteral("127.2.%1.1").arg(newNetworks++)
                                              : QStringLiteral("127.1.0.1"));
        probe::ProbeClient good(timeoutMs);
        return good.socket().bind(owner, 0) && good.Connect(dealer.ports().trade, dealer.certificate()) &&
               good.Login(d.account, d.password);
    };
    if (pattern != 3 && !login(30000)) return state.SkipWithError("the owner's first login failed");
    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};
    std::vector<std::thread> wrong;
    for (int i = 0; i < 64; ++i)
        wrong.emplace_back([&, i] {
            for (int n = 0; !stop; ++n) {
                const int k = i * 10000 + n;
                const QString from = pattern == 2 ? QStringLiteral("127.1.0.%1").arg(2 + k % 250)
                                                  : QStringLiteral("127.%1.%2.1").arg(10 + k / 256 % 200).arg(k % 256);
                probe::ProbeClient c(10000);
                if (!c.socket().bind(QHostAddress(from), 0) || !c.Connect(dealer.ports().trade, dealer.certificate()))
                    continue;
                ++sent;
                c.Login(pattern == 0 || pattern == 3 ? QString::number(90000000 + k) : d.account,
                        QStringLiteral("guess"));
            }
        });
    while (sent < 128) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    int failed = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (!login(30000)) ++failed;
        state.SetIterationTime(t.elapsed() / 1000.0);
    }
    state.counters["owner_logins_failed"] = failed;
    state.counters["wrong_logins"] = sent.load();
    state.counters["budget_ms"] = 3000;
    stop = true;
    for (std::thread& w : wrong) w.join();
}
BENCHMARK(BM_OwnerLoginWhileManyNetworksGuess)
    ->ArgName("pattern")->DenseRange(0, 3)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// A market-data connection in the clear, logged in under `name`.
class MarketClient {
public:
    bool Open(quint16 port, const QString& name, const QHostAddress& from = QHostAddress::LocalHost)
    {
        if (from != QHostAddress::LocalHost && !socket_.bind(from, 0)) return false;
        socket_.connectToHost(QHostAddress::LocalHost, port);
        if (!socket_.waitForConnected(5000) || !Until(wire::kAnsHello, -1, timeoutMs_)) return false;
        Send(wire::kReqLogin, 0, wire::Encode(wire::LoginRequest{name}));
        return Until(wire::kAnsLoginState, -1, timeoutMs_);
    }
    void Send(uint16_t code, uint32_t seq, const QByteArray& body)
    {
        QByteArray frame;
        protocol::EncodeFrame(code, seq, body, frame);
        socket_.write(frame);
        socket_.flush();
    }
    // Reads frames until one of `code` (and `seq`, when given) came.
    bool Until(uint16_t code, int64_t seq = -1, int timeoutMs = 30000)
    {
        protocol::Frame f;
        for (;;) {
            const auto r = reader_.next(f);
            if (r == protocol::FrameReader::Result::kFrame) {
                if (f.code == code && (seq < 0 || f.seq == seq)) return true;
                continue;
            }
            if (r == protocol::FrameReader::Result::kError || !socket_.waitForReadyRead(timeoutMs)) return false;
            reader_.append(socket_.readAll());
        }
    }
    void Drain()
    {
        socket_.waitForReadyRead(0);
        socket_.readAll();
    }

    void SetTimeout(int ms) { timeoutMs_ = ms; }

private:
    QTcpSocket socket_;
    protocol::FrameReader reader_;
    int timeoutMs_ = 30000;
};

// One connection sending a request for `count` bars of `kindOf(i)` every
// 5 ms until `stop`, never reading the answers but to drop them.
std::thread HistoryFlood(quint16 port, uint32_t code, int16_t count, uint32_t (*kindOf)(uint32_t),
                         std::atomic<bool>& stop, std::atomic<int>* sent = nullptr)
{
    return std::thread([=, &stop] {
        MarketClient f;
        if (!f.Open(port, QStringLiteral("flood"))) return;
        for (uint32_t i = 0; !stop; ++i) {
            wire::KLineRequest r;
            r.requestId = 1000 + i;
            r.codeId = code;
            r.count = count;
            r.kind = kindOf(i);
            f.Send(wire::kReqKLine, r.requestId, wire::Encode(r));
            f.Drain();
            if (sent) ++*sent;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
}

void BM_HistoryRequestWhileAnotherConnectionFloods(benchmark::State& state)
{
    SeparateDealer dealer;
    if (!dealer.Start()) return state.SkipWithError(qPrintable(dealer.error()));
    const uint32_t code = Gold();
    MarketClient good;
    if (!good.Open(dealer.ports().history, QStringLiteral("good"))) return state.SkipWithError("no history server");
    std::atomic<bool> stop{false};
    // 190 requests a second for bars of odd periods far back, as the break-it run sent.
    std::thread flooder = HistoryFlood(dealer.ports().history, code, -2000,
                                       [](uint32_t i) { return 16 | ((20 + i % 40) << 16); }, stop);
    uint32_t id = 1;
    for (auto _ : state) {
        wire::KLineRequest days;
        days.requestId = ++id;
        days.codeId = code;
        days.count = -10;
        days.kind = 5;
        good.Send(wire::kReqKLine, days.requestId, wire::Encode(days));
        if (!good.Until(wire::kAnsKLine, days.requestId)) {
            state.SkipWithError("no answer");
            break;
        }
    }
    state.counters["budget_ms"] = 100;
    state.SetLabel("budget: median");
    stop = true;
    flooder.join();
}
BENCHMARK(BM_HistoryRequestWhileAnotherConnectionFloods)
    ->Iterations(20)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// Each listener flooded from 64 addresses in 64 loopback networks
// (127.0.x.y): 16 threads each keep 16 connections open and replace the
// oldest as fast as they can, the market ones logged in by name alone, the
// others never starting their TLS handshake. Meanwhile a good client, from
// its own network, logs in to the quote server and gets its answer from the
// history server; a client the dealer closes tries again, as the terminal does.
enum Listener { kQuote, kHistory, kMessage, kWeb, kAdmin };

void BM_GoodQuoteAndHistoryClientsDuringListenerFlood(benchmark::State& state)
{
    const auto listener = static_cast<Listener>(state.range(0));
    SeparateDealer dealer(DealerWithAccount::LimitsIni());
    if (!dealer.Start()) return state.SkipWithError(qPrintable(dealer.error()));
    const uint32_t code = Gold();
    const dealer::DealerPorts ports = dealer.ports();
    const quint16 port = listener == kQuote     ? ports.quote
                         : listener == kHistory ? ports.history
                         : listener == kMessage ? ports.message
                         : listener == kWeb     ? ports.web
                                                : ports.admin;
    std::atomic<bool> stop{false};
    std::atomic<int> opened{0};
    std::vector<std::thread> flood;
    for (int i = 0; i < 16; ++i)
        flood.emplace_back([&, i] {
            std::vector<std::unique_ptr<MarketClient>> market;
            std::vector<std::unique_ptr<QTcpSocket>> raw;
            for (int n = 0; !stop; ++n) {
                const int k = i * 100000 + n;
                const QHostAddress from(QStringLiteral("127.0.%1.%2").arg(k % 64).arg(2 + k / 64 % 250));
                if (listener == kQuote || listener == kHistory) {
                    auto m = std::make_unique<MarketClient>();
                    m->SetTimeout(2000);
                    if (!m->Open(port, QStringLiteral("q%1").arg(k), from)) continue;
                    market.push_back(std::move(m));
                    if (market.size() > 16) market.erase(market.begin());
                } else {
                    auto s = std::make_unique<QTcpSocket>();
                    if (!s->bind(from, 0)) continue;
                    s->connectToHost(QHostAddress::LocalHost, port);
                    if (!s->waitForConnected(2000)) continue;
                    raw.push_back(std::move(s));
                    if (raw.size() > 16) raw.erase(raw.begin());
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
                ++opened;
            }
        });
    while (opened < 256) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const QHostAddress good(QStringLiteral("127.1.0.1"));
    std::vector<double> quoteMs, historyMs;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        bool in = false;
        while (!in && t.elapsed() < 20000) {
            MarketClient q;
            q.SetTimeout(5000);
            in = q.Open(ports.quote, QStringLiteral("good"), good);
        }
        quoteMs.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        QElapsedTimer h;
        h.start();
        bool answered = false;
        while (!answered && h.elapsed() < 20000) {
            MarketClient c;
            c.SetTimeout(5000);
            if (!c.Open(ports.history, QStringLiteral("good"), good)) continue;
            wire::KLineRequest days;
            days.requestId = 7;
            days.codeId = code;
            days.count = -10;
            days.kind = 5;
            c.Send(wire::kReqKLine, days.requestId, wire::Encode(days));
            answered = c.Until(wire::kAnsKLine, days.requestId, 5000);
        }
        historyMs.push_back(static_cast<double>(h.nsecsElapsed()) / 1e6);
        if (!in || !answered) {
            state.SkipWithError("the good client was not served");
            break;
        }
        state.SetIterationTime(static_cast<double>(t.nsecsElapsed()) / 1e9);
    }
    stop = true;
    for (std::thread& f : flood) f.join();
    if (quoteMs.empty()) return;
    std::sort(quoteMs.begin(), quoteMs.end());
    std::sort(historyMs.begin(), historyMs.end());
    state.counters["flood_connections"] = opened.load();
    state.counters["quote_login_max_ms"] = quoteMs.back();
    state.counters["history_answer_max_ms"] = historyMs.back();
    state.counters["budget_quote_login_max_ms"] = 1000;
    state.counters["budget_history_answer_max_ms"] = 1000;
}
BENCHMARK(BM_GoodQuoteAndHistoryClientsDuringListenerFlood)
    ->ArgName("quote0_history1_message2_web3_admin4")->DenseRange(kQuote, kAdmin)->Iterations(5)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The web and admin fronts held by 20 addresses in 20 loopback networks, 16
// connections each (every address at its share, 320 for 256 places), each
// put back as soon as the dealer closes it: /0 web, /1 admin, idle after
// their handshake; /2 web, /3 admin, each looping kept-alive requests. A
// good request from 127.0.0.1 meanwhile, on a new connection each time.
void BM_GoodFrontRequestWhileManyAddressesHoldConnections(benchmark::State& state)
{
    const int pattern = static_cast<int>(state.range(0));
    const bool admin = pattern % 2 == 1, loops = pattern >= 2;
    SeparateDealer dealer(DealerWithAccount::LimitsIni());
    if (!dealer.Start()) return state.SkipWithError(qPrintable(dealer.error()));
    const quint16 port = admin ? dealer.ports().admin : dealer.ports().web;
    const QList<QSslCertificate> trusted = QSslCertificate::fromPath(dealer.certificate());
    std::atomic<bool> stop{false};
    front_holders::Counts counts;
    std::vector<std::thread> holders;
    for (int i = 0; i < 20 * 16; ++i)
        holders.emplace_back([&, i] {
            front_holders::Hold({port, QHostAddress(QStringLiteral("127.0.%1.2").arg(100 + i % 20)), trusted, loops},
                                stop, counts);
        });
    // Held once every place the others may take is theirs (the admin keeps its own host's).
    const dealer::web::WebLimits shipped;
    const int othersPlaces = shipped.maxConnections - (admin ? shipped.adminOwnHostSlots : 0);
    QElapsedTimer holding;
    holding.start();
    while (counts.held < othersPlaces && holding.elapsed() < 60000) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (counts.held < othersPlaces) {
        stop = true;
        for (std::thread& h : holders) h.join();
        return state.SkipWithError("the holders could not fill the front");
    }
    const QByteArray request =
        admin ? "POST /admin/trade-delay HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                    dealer.adminToken().toLatin1() +
                    "\r\nContent-Type: application/json\r\nContent-Length: 13\r\nConnection: close\r\n\r\n"
                    "{\"seconds\":0}"
              : QByteArray("GET /queryVersion HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    std::vector<double> ms;
    double connectMs = 0, handshakeMs = 0, answerMs = 0;
    int failed = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // Where the time goes: the TCP connect (the accept queue), the
        // handshake (the front's thread) or the answer (the server behind).
        QSslSocket c;
        QSslConfiguration config = c.sslConfiguration();
        config.setCaCertificates(trusted);
        c.setSslConfiguration(config);
        c.connectToHost(QStringLiteral("127.0.0.1"), port);
        const bool connected = c.waitForConnected(10000);
        const qint64 connectedAt = t.nsecsElapsed();
        c.startClientEncryption();
        const bool encrypted = connected && c.waitForEncrypted(10000);
        const qint64 encryptedAt = t.nsecsElapsed();
        QByteArray answer;
        if (encrypted) {
            c.write(request);
            while (c.state() == QAbstractSocket::ConnectedState && t.elapsed() < 20000)
                if (c.waitForReadyRead(100)) answer += c.readAll();
            answer += c.readAll();
        }
        if (!answer.startsWith("HTTP/1.1 200")) ++failed;
        connectMs += static_cast<double>(connectedAt) / 1e6;
        handshakeMs += static_cast<double>(encryptedAt - connectedAt) / 1e6;
        answerMs += static_cast<double>(t.nsecsElapsed() - encryptedAt) / 1e6;
        ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        state.SetIterationTime(static_cast<double>(t.nsecsElapsed()) / 1e9);
    }
    stop = true;
    for (std::thread& h : holders) h.join();
    std::sort(ms.begin(), ms.end());
    state.counters["held_connections_opened"] = counts.opened.load();
    state.counters["good_failed"] = failed;
    state.counters["good_max_ms"] = ms.empty() ? 0 : ms.back();
    state.counters["connect_ms"] = benchmark::Counter(connectMs, benchmark::Counter::kAvgIterations);
    state.counters["handshake_ms"] = benchmark::Counter(handshakeMs, benchmark::Counter::kAvgIterations);
    state.counters["answer_ms"] = benchmark::Counter(answerMs, benchmark::Counter::kAvgIterations);
    state.counters["budget_good_max_ms"] = 1000;
}
BENCHMARK(BM_GoodFrontRequestWhileManyAddressesHoldConnections)
    ->ArgName("web0_admin1_web_loops2_admin_loops3")->DenseRange(0, 3)->Iterations(7)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One unauthenticated market connection floods the history server with far
// reaching bars of odd periods, 190 requests a second, for 10 s; another
// client asks for 10 day bars meanwhile. The dealer's resident memory before,
// at its peak and 2 s after the flood.
void BM_SeparateDealerMemoryUnderHistoryFlood(benchmark::State& state)
{
    SeparateDealer dealer;
    if (!dealer.Start()) return state.SkipWithError(qPrintable(dealer.error()));
    const uint32_t gold = Gold();
    MarketClient good;
    if (!good.Open(dealer.ports().history, QStringLiteral("good"))) return state.SkipWithError("no history server");
    for (auto _ : state) {
        const double before = dealer.MemoryMiB("VmRSS:");
        std::atomic<bool> stop{false};
        std::atomic<int> sent{0};
        std::thread flooder = HistoryFlood(dealer.ports().history, gold, -30000,
                                           [](uint32_t i) { return (i % 2 ? 17u : 16u) | ((7 + i % 90) << 16); },
                                           stop, &sent);
        std::vector<double> answers;
        QElapsedTimer t;
        t.start();
        for (uint32_t id = 1; t.elapsed() < 10000; ++id) {
            wire::KLineRequest days;
            days.requestId = id;
            days.codeId = gold;
            days.count = -10;
            days.kind = 5;
            QElapsedTimer one;
            one.start();
            good.Send(wire::kReqKLine, days.requestId, wire::Encode(days));
            if (!good.Until(wire::kAnsKLine, days.requestId)) return state.SkipWithError("no answer");
            answers.push_back(static_cast<double>(one.nsecsElapsed()) / 1e6);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        stop = true;
        flooder.join();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        std::sort(answers.begin(), answers.end());
        state.counters["requests_flooded"] = sent.load();
        state.counters["rss_before_MiB"] = before;
        state.counters["rss_peak_MiB"] = dealer.MemoryMiB("VmHWM:");
        state.counters["rss_after_MiB"] = dealer.MemoryMiB("VmRSS:");
        state.counters["good_10_days_median_ms"] = answers[answers.size() / 2];
        state.counters["good_10_days_max_ms"] = answers.back();
        state.counters["growth_MiB"] = state.counters["rss_after_MiB"] - before;
        state.counters["budget_growth_MiB"] = 96;  // 64 MiB of kept minutes and room
        state.counters["budget_good_10_days_median_ms"] = 100;
    }
}
BENCHMARK(BM_SeparateDealerMemoryUnderHistoryFlood)->Iterations(1)->Unit(benchmark::kSecond);

// Clients without a web session send statistics records (four connections)
// and 1 MiB log uploads (one) as fast as the dealer answers, for 10 s: the
// data folder's growth (the database's write-ahead log included), and what
// it comes to in an hour (never past the records' quota: arg 0 the shipped
// 256 MiB, else that many MiB), uploads refused without a session.
void BM_SeparateDealerDiskUnderRecordsAndUploads(benchmark::State& state)
{
    const int64_t quotaMiB = state.range(0) ? state.range(0) : 256;
    SeparateDealer dealer(state.range(0) ? "[quotas]\nrecord_bytes=" + QByteArray::number(quotaMiB << 20) + "\n"
                                         : QByteArray());
    if (!dealer.Start()) return state.SkipWithError("trader-dealer did not start");
    for (auto _ : state) {
        const double before = dealer.DiskMiB();
        std::atomic<bool> stop{false};
        std::atomic<int> stored{0}, full{0}, uploadsRefused{0};
        std::vector<std::thread> clients;
        for (int k = 0; k < 5; ++k)
            clients.emplace_back([&, k] {
                httplib::SSLClient c("127.0.0.1", dealer.ports().web);
                c.set_ca_cert_path(dealer.certificate().toLocal8Bit().constData());
                c.enable_server_certificate_verification(true);
                const std::string text = "x=" + std::string(4000, 'a');
                const httplib::MultipartFormDataItems log{{"file", std::string(1 << 20, 'x'), "a.log", "text/plain"}};
                for (int i = 0; !stop; ++i) {
                    if (k == 0) {
                        const auto r = c.Post("/public/app/uploadLog", log);
                        if (r && r->status == 401) ++uploadsRefused;
                        continue;
                    }
                    const auto r = c.Post("/public/app/startLog", text, "application/x-www-form-urlencoded");
                    if (r && r->status == 200) ++stored;
                    if (r && r->status == 507) ++full;
                }
            });
        QElapsedTimer t;
        t.start();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        stop = true;
        for (std::thread& c : clients) c.join();
        const double seconds = static_cast<double>(t.elapsed()) / 1000;
        const double grown = dealer.DiskMiB() - before;
        state.counters["records_stored"] = stored.load();
        state.counters["records_refused_507"] = full.load();
        state.counters["uploads_refused_401"] = uploadsRefused.load();
        state.counters["grown_MiB"] = grown;
        state.counters["rate_MiB_per_h"] = grown / seconds * 3600;
        state.counters["quota_MiB"] = static_cast<double>(quotaMiB);
        // Never past the quota, in an hour or here, but for the write-ahead log's few MiB.
        state.counters["budget_grown_MiB"] = static_cast<double>(quotaMiB) + 8;
    }
}
BENCHMARK(BM_SeparateDealerDiskUnderRecordsAndUploads)->ArgName("quota_MiB")->Arg(0)->Arg(1)->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const dealer::ScryptCost shipped;
    // The clients keep off the dealer's cores where there are others.
    const int cores = QThread::idealThreadCount();
    if (cores > kDealerCores) {
        cpu_set_t clients;
        CPU_ZERO(&clients);
        for (int i = kDealerCores; i < cores; ++i) CPU_SET(i, &clients);
        sched_setaffinity(0, sizeof clients, &clients);
    }
    std::printf("scrypt cost: test N=%llu, shipped N=%llu r=%u p=%u; %d cores, the dealer on %d of them\n",
                static_cast<unsigned long long>(dealer::kTestScryptCost.n), static_cast<unsigned long long>(shipped.n),
                shipped.r, shipped.p, cores, std::min(cores, kDealerCores));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
