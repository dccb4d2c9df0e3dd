// The in-process dealer under hostile clients, with its limits and time-outs
// scaled down: a good client stays served while each pattern runs, and the
// pattern gets its refusal.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QThread>

#include <httplib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <iostream>
#include <optional>
#include <thread>
#include <vector>

#include "libs/protocol/command_bodies.h"
#include "libs/protocol/frame_codec.h"
#include "libs/protocol/market_records.h"
#include "server/dealer_secrets.h"
#include "server/market/market_feeds.h"
#include "tests/server/in_process_dealer.h"
#include "tests/support/front_holders.h"
#include "tools/trader-probe/probe_client.h"

namespace dealer::test {
namespace {

using probe::ProbeClient;
namespace wire = protocol::market;

DealerLimits Scaled()
{
    DealerLimits l;
    l.connectionsPerListener = 8;
    l.loginDeadlineMs = 400;
    l.marketConnectionsPerName = 3;
    l.historyInFlight = 4;
    l.historyInFlightPerPrefix = 6;
    l.historyQueued = 10;
    l.logins.failuresPerPeer = 1000000;
    l.logins.failuresPerPrefix = 1000000;
    l.logins.failuresGlobal = 1000000;
    l.web.headDeadlineMs = 1000;
    l.web.maxHeadBytes = 4096;
    l.web.maxHeaderCount = 20;
    l.web.keepAliveRequests = 100;
    l.web.connectionsPerPeer = 64;
    l.web.uploadQuotaBytes = 4096;
    l.web.recordQuotaBytes = 2048;
    return l;
}

// Sanitized code runs a few times slower: round-trip bounds that hold the
// dealer's own work to native speed are that much wider there.
constexpr int kSlowBuildFactor =
#if defined(__SANITIZE_ADDRESS__)
    3;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    3;
#else
    1;
#endif
#else
    1;
#endif

double Median(std::vector<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : static_cast<double>(v[v.size() / 2]);
}

// Runs `body` on `n` threads until stopped.
class Hostiles {
public:
    Hostiles(int n, std::function<void(const std::atomic<bool>& stop)> body)
    {
        for (int i = 0; i < n; ++i) threads_.emplace_back([this, body] { body(stop_); });
    }
    ~Hostiles() { Stop(); }
    void Stop()
    {
        stop_ = true;
        for (std::thread& t : threads_)
            if (t.joinable()) t.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

// A market-data connection in the clear, driven frame by frame.
class MarketClient {
public:
    // From `from` (any loopback address: 127.0.0.0/8 is all this host's).
    bool Open(quint16 port, const QHostAddress& from = QHostAddress::LocalHost)
    {
        if (from != QHostAddress::LocalHost && !socket_.bind(from, 0)) return false;
        socket_.connectToHost(QHostAddress::LocalHost, port);
        const auto hello = socket_.waitForConnected(5000) ? Next(5000) : std::nullopt;
        return hello && hello->code == wire::kAnsHello;
    }
    bool Send(uint16_t code, uint32_t seq, const QByteArray& body)
    {
        QByteArray frame;
        if (!protocol::EncodeFrame(code, seq, body, frame)) return false;
        socket_.write(frame);
        return socket_.waitForBytesWritten(5000);
    }
    // The login state's result, or nullopt when nothing came.
    std::optional<int32_t> Login(const QString& name)
    {
        Send(wire::kReqLogin, 0, wire::Encode(wire::LoginRequest{name}));
        return AwaitLogin();
    }
    std::optional<int32_t> AwaitLogin()
    {
        for (auto f = Next(5000); f; f = Next(5000)) {
            wire::LoginStateRecord state;
            if (f->code == wire::kAnsLoginState && wire::Decode(f->body, state)) return state.result;
        }
        return std::nullopt;
    }
    std::optional<protocol::Frame> Next(int ms)
    {
        QElapsedTimer t;
        t.start();
        protocol::Frame f;
        for (;;) {
            const auto r = reader_.next(f);
            if (r == protocol::FrameReader::Result::kFrame) return f;
            if (r == protocol::FrameReader::Result::kError) return std::nullopt;
            const int left = ms - static_cast<int>(t.elapsed());
            if (left <= 0 || !socket_.waitForReadyRead(left)) return std::nullopt;
            reader_.append(socket_.readAll());
        }
    }
    // Whether the dealer closed the connection within `ms`.
    bool ClosedWithin(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (socket_.state() == QAbstractSocket::ConnectedState && t.elapsed() < ms) {
            socket_.waitForReadyRead(50);
            socket_.readAll();
        }
        return socket_.state() != QAbstractSocket::ConnectedState;
    }
    QTcpSocket& socket() { return socket_; }

private:
    QTcpSocket socket_;
    protocol::FrameReader reader_;
};

class LoadedDealer : public InProcessDealer {
protected:
    DealerLimits Limits() override { return Scaled(); }
    LoginLockout Lockout() override { return LoginLockout{5, 300'000, 40, 200}; }

    std::unique_ptr<httplib::SSLClient> Https(quint16 port)
    {
        auto c = std::make_unique<httplib::SSLClient>("127.0.0.1", port);
        c->set_ca_cert_path(certificate().toLocal8Bit().constData());
        c->enable_server_certificate_verification(true);
        c->set_read_timeout(10, 0);
        c->set_keep_alive(true);
        return c;
    }
    httplib::Headers AdminHeaders()
    {
        return {{"Authorization", "Bearer " + ReadAdminToken(dir_.path()).toStdString()}};
    }
    httplib::Result Admin(const std::string& action, const QJsonObject& body)
    {
        return Https(ports_.admin)
            ->Post(("/admin/" + action).c_str(), AdminHeaders(),
                   QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), "application/json");
    }
    // A TLS connection that trusts this dealer, for raw HTTP.
    std::unique_ptr<QSslSocket> Tls(quint16 port)
    {
        auto s = std::make_unique<QSslSocket>();
        QSslConfiguration config = s->sslConfiguration();
        config.setCaCertificates(QSslCertificate::fromPath(certificate()));
        s->setSslConfiguration(config);
        s->connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
        return s->waitForEncrypted(5000) ? std::move(s) : nullptr;
    }
    uint32_t CodeId(const char* code)
    {
        for (const Product& p : core_->products().products())
            if (p.code == code) return market::CodeIdOf(p);
        return 0;
    }
};

// Password checks that cost something (half the shipped cost, to keep the
// run short): the event loop must not pay them.
class SlowHashDealer : public LoadedDealer {
protected:
    ScryptCost Cost() override { return ScryptCost{1u << 14, 8, 1}; }
    // The shipped limits, but for the failures of one peer: every client here is 127.0.0.1.
    DealerLimits Limits() override
    {
        DealerLimits l;
        l.logins.failuresPerPeer = l.logins.failuresPerPrefix = l.logins.failuresGlobal = 1000000;
        return l;
    }
};

TEST_F(SlowHashDealer, WrongLoginsFromEightConnectionsLeaveALoggedInClientsOrdersFast)
{
    ProbeClient good;
    ASSERT_TRUE(good.Connect(ports_.trade, certificate()));
    ASSERT_TRUE(good.Login(account(), password())) << good.error().toStdString();
    std::atomic<int> refused{0};
    Hostiles wrong(8, [&](const std::atomic<bool>& stop) {
        for (int i = 0; !stop; ++i) {
            ProbeClient c(5000);
            if (c.Connect(ports_.trade, certificate()) && !c.Login(QString::number(90000000 + i), "guess")) ++refused;
        }
    });
    while (refused < 8) QThread::msleep(5);
    std::vector<qint64> ms;
    for (int i = 0; i < 9; ++i) {
        QElapsedTimer t;
        t.start();
        const auto bought = good.Buy(QStringLiteral("BTCUSD"), 0.1);
        ASSERT_TRUE(bought && bought->result == 0) << good.error().toStdString();
        ms.push_back(t.elapsed());
    }
    wrong.Stop();
    EXPECT_LT(Median(ms), 100) << "a market order's round trip, ms";
}

TEST_F(SlowHashDealer, FiftyClientsLogInAtOnceWhileAKeepAliveStaysFast)
{
    ProbeClient good;
    ASSERT_TRUE(good.Connect(ports_.trade, certificate()));
    ASSERT_TRUE(good.Login(account(), password())) << good.error().toStdString();
    std::atomic<int> handshaken{0}, loggedIn{0}, done{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < 50; ++i)
        clients.emplace_back([&] {
            ProbeClient c(20000);
            if (c.Connect(ports_.trade, certificate())) {
                ++handshaken;
                if (c.Login(account(), password())) ++loggedIn;
            }
            ++done;
        });
    // Round trips while handshakes are still under way, and after.
    std::vector<qint64> duringHandshakes, duringLogins;
    QElapsedTimer overall;
    overall.start();
    while (done < 50 && overall.elapsed() < 30000) {
        const bool handshaking = handshaken < 50;
        QElapsedTimer t;
        t.start();
        ASSERT_TRUE(good.Send(protocol::kCmdKeepAlive, 7, protocol::EncodeRecord(protocol::IdBody{})));
        const auto echo = good.Next();
        ASSERT_TRUE(echo && echo->code == protocol::kCmdKeepAlive);
        (handshaking ? duringHandshakes : duringLogins).push_back(t.elapsed());
        QThread::msleep(20);
    }
    for (std::thread& t : clients) t.join();
    EXPECT_EQ(loggedIn, 50);
    // Neither the handshakes' key work nor the password checks run on the
    // served clients' thread.
    EXPECT_LT(Median(duringHandshakes), 100 * kSlowBuildFactor) << "a keep-alive's round trip while the handshakes ran, ms";
    EXPECT_LT(Median(duringLogins), 100 * kSlowBuildFactor) << "a keep-alive's round trip while the logins ran, ms";
}

// The good client's own network.
const QHostAddress kGoodAddress(QStringLiteral("127.1.0.1"));
// A hostile address count: one address of the good client's own network.
constexpr int kOneAddressOfTheGoodNetwork = 0;

// The n-th of `count` hostile addresses: one address, or one in each of
// `count` /24 networks of the loopback range (127.0.x.y), the worst case for
// limits per network.
QHostAddress HostileAddress(int count, int n)
{
    if (count == kOneAddressOfTheGoodNetwork) return QHostAddress(QStringLiteral("127.1.0.2"));
    if (count == 1) return QHostAddress(QStringLiteral("127.0.0.1"));
    return QHostAddress(QStringLiteral("127.0.%1.%2").arg(n % count).arg(2 + n / count % 250));
}

// Each hostile pattern from one address and from 64, the good client's
// latency beside it: a correct new login, an order of a logged-in client,
// and a new quote login.
TEST_F(SlowHashDealer, EveryHostilePatternFromOneOrManyAddressesLeavesAGoodClientServed)
{
    enum Pattern { kWrongLogins, kWrongLoginsLeftAtOnce, kQuietQuoteLogins };
    const struct {
        const char* what;
        Pattern pattern;
        int addresses;
    } cases[] = {
        {"wrong logins, one address", kWrongLogins, 1},
        {"wrong logins, 64 addresses", kWrongLogins, 64},
        {"wrong logins left before the answer, one address", kWrongLoginsLeftAtOnce, 1},
        {"wrong logins left before the answer, 64 addresses", kWrongLoginsLeftAtOnce, 64},
        {"name-only quote logins kept open, one address", kQuietQuoteLogins, 1},
        {"name-only quote logins kept open, one address of the good client's network", kQuietQuoteLogins,
         kOneAddressOfTheGoodNetwork},
        {"name-only quote logins kept open, 64 addresses", kQuietQuoteLogins, 64},
    };
    ProbeClient trader;
    ASSERT_TRUE(trader.Connect(ports_.trade, certificate()));
    ASSERT_TRUE(trader.Login(account(), password())) << trader.error().toStdString();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<int> next{0}, attempts{0};
        Hostiles hostiles(16, [&](const std::atomic<bool>& stop) {
            std::vector<std::unique_ptr<MarketClient>> held;
            while (!stop) {
                const int n = next++;
                const QHostAddress from = HostileAddress(c.addresses, n);
                ++attempts;
                if (c.pattern == kQuietQuoteLogins) {
                    auto m = std::make_unique<MarketClient>();
                    if (m->Open(ports_.quote, from) && m->Login(QStringLiteral("q%1").arg(n)) == 0 && held.size() < 16)
                        held.push_back(std::move(m));
                    continue;
                }
                ProbeClient p(5000);
                if (!p.socket().bind(from, 0) || !p.Connect(ports_.trade, certificate())) continue;
                if (c.pattern == kWrongLogins) {
                    p.Login(QString::number(90000000 + n), QStringLiteral("guess"));
                } else {
                    QMR7_USERLOGIN login;
                    login.account = QString::number(90000000 + n);
                    login.password = QStringLiteral("guess");
                    p.Send(protocol::kCmdUserLogin, 1, protocol::EncodeRecord(login));
                    p.socket().waitForBytesWritten(1000);
                }
            }
        });
        while (attempts < 64) QThread::msleep(5);
        QThread::msleep(300);

        QElapsedTimer t;
        t.start();
        qint64 good = 0;
        if (c.pattern == kQuietQuoteLogins) {
            // A client whose connection is refused tries again, as the terminal does.
            bool in = false;
            // A bound a loaded machine keeps; how fast is the benchmark's to say.
            while (!in && t.elapsed() < 20000) {
                MarketClient m;
                in = m.Open(ports_.quote, kGoodAddress) && m.Login(QStringLiteral("good")) == 0;
            }
            EXPECT_TRUE(in) << "a new quote login while the flood runs";
            good = t.elapsed();
        } else {
            ProbeClient fresh(20000);
            ASSERT_TRUE(fresh.socket().bind(kGoodAddress, 0));
            EXPECT_TRUE(fresh.Connect(ports_.trade, certificate()) && fresh.Login(account(), password()))
                << fresh.error().toStdString();
            good = t.elapsed();
        }
        t.start();
        const auto bought = trader.Buy(QStringLiteral("BTCUSD"), 0.1);
        EXPECT_TRUE(bought && bought->result == 0) << trader.error().toStdString();
        const qint64 order = t.elapsed();
        hostiles.Stop();
        // Latencies are the benchmark's to judge; here the good client is served at all.
        std::cout << "[ pattern  ] " << c.what << ": " << attempts << " hostile attempts; the good client's "
                  << (c.pattern == kQuietQuoteLogins ? "quote login " : "new login ") << good << " ms, an order "
                  << order << " ms\n";
        QThread::msleep(200);  // the dealer closes what the pattern left
    }
}

// The shipped limits and lockout, with a password check that costs something.
class ManyNetworksDealer : public SlowHashDealer {
protected:
    DealerLimits Limits() override { return {}; }
    LoginLockout Lockout() override { return {}; }
};

// Wrong logins on 64 connections, each attempt from a network of its own (so
// no limit per network ever holds them), or from the owner's own network, at
// other accounts or at the owner's: the owner, whose address proved its
// password before, still logs in under each, and so does a right password
// from networks the dealer has never seen while the guesses name no account.
TEST_F(ManyNetworksDealer, AnOwnerLogsInThroughWrongLoginsOfManyNetworksAndOfItsOwn)
{
    const struct {
        const char* what;
        bool ownersNetwork;  // else each attempt from a new /24
        bool ownersAccount;  // else other accounts
        bool fromNewNetworks = false;  // else the owner's proved address
    } cases[] = {
        {"new network each attempt, other accounts", false, false},
        {"new network each attempt, other accounts; logins from networks never seen", false, false, true},
        {"new network each attempt, the owner's account", false, true},
        {"the owner's own network, the owner's account", true, true},
    };
    int newNetworks = 0;
    const auto ownerLogin = [&](bool fromNewNetwork = false) -> ::testing::AssertionResult {
        // A full listener may close a connection of a network never seen
        // before it logs in, as it closes the flood's: one closed before any
        // answer tries again from the next network; an answer is final.
        ::testing::AssertionResult failed = ::testing::AssertionFailure();
        for (int attempt = 0; attempt < (fromNewNetwork ? 5 : 1); ++attempt) {
            ProbeClient owner(20000);
            const QHostAddress from =
                fromNewNetwork ? QHostAddress(QStringLiteral("127.2.%1.1").arg(newNetworks++)) : kGoodAddress;
            if (owner.socket().bind(from, 0) && owner.Connect(ports_.trade, certificate()) &&
                owner.Login(account(), password()))
                return ::testing::AssertionSuccess();
            failed = ::testing::AssertionFailure() << owner.error().toStdString() << " (result "
                                                   << int(owner.loginAnswer().result) << ")";
            if (owner.loginAnswer().result != 0) break;
        }
        return failed;
    };
    ASSERT_TRUE(ownerLogin()) << "the owner's address proves the password";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<int> next{0}, attempts{0};
        Hostiles hostiles(64, [&](const std::atomic<bool>& stop) {
            while (!stop) {
                const int n = next++;
                const QHostAddress from(c.ownersNetwork ? QStringLiteral("127.1.0.%1").arg(2 + n % 250)
                                                        : QStringLiteral("127.%1.%2.1").arg(10 + n / 256 % 200).arg(n % 256));
                ProbeClient p(5000);
                if (!p.socket().bind(from, 0) || !p.Connect(ports_.trade, certificate())) continue;
                ++attempts;
                p.Login(c.ownersAccount ? account() : QString::number(90000000 + n), QStringLiteral("guess"));
            }
        });
        while (attempts < 128) QThread::msleep(5);
        QElapsedTimer t;
        t.start();
        // Served at all, each time: how fast is the benchmark's to say.
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(ownerLogin(c.fromNewNetworks)) << "the owner's login " << i;
        const qint64 owner = t.elapsed();
        hostiles.Stop();
        std::cout << "[ networks ] " << c.what << ": " << attempts << " hostile attempts; three owner's logins "
                  << owner << " ms\n";
        QThread::msleep(200);
    }
}

// A lockout that refuses every guess past the third until its window is over.
class StrictLockoutDealer : public InProcessDealer {
protected:
    LoginLockout Lockout() override { return {3, 300'000, 600'000, 0}; }
};

// Strangers' guesses lock the account; the owner, whose address proved the
// password, logs in past them, and its success leaves their count: guessing
// does not start again at full speed after each of the owner's logins, and a
// right password from an address that proved nothing waits as theirs do.
TEST_F(StrictLockoutDealer, AnOwnersLoginLeavesTheLockoutOthersGuessesBuilt)
{
    const auto attempt = [&](const QString& from, const QString& pw) {
        ProbeClient c(20000);
        if (!c.socket().bind(QHostAddress(from), 0) || !c.Connect(ports_.trade, certificate())) return -1;
        c.Login(account(), pw);
        return int(c.loginAnswer().result);
    };
    const QString owner = kGoodAddress.toString();
    ASSERT_EQ(attempt(owner, password()), protocol::kResultOk) << "the owner's address proves the password";
    for (int i = 0; i < 3; ++i) EXPECT_EQ(attempt(QStringLiteral("127.0.%1.1").arg(i), "guess"), protocol::kResultBadLogin);
    EXPECT_EQ(attempt(QStringLiteral("127.0.9.1"), "guess"), protocol::kResultTooManyLogins);
    const struct {
        const char* what;
        QString from, password;
        int result;
    } after[] = {
        {"the owner", owner, password(), protocol::kResultOk},
        {"a stranger's guess after the owner's login", QStringLiteral("127.0.10.1"), QStringLiteral("guess"),
         protocol::kResultTooManyLogins},
        {"the right password from an address that proved nothing", QStringLiteral("127.3.0.1"), password(),
         protocol::kResultTooManyLogins},
    };
    for (const auto& c : after) EXPECT_EQ(attempt(c.from, c.password), c.result) << c.what;
}

// A small listener, and a lockout whose spaced turns keep guesses waiting.
class WaitingTurnsDealer : public InProcessDealer {
protected:
    DealerLimits Limits() override
    {
        DealerLimits l;
        l.connectionsPerListener = 8;
        return l;
    }
    LoginLockout Lockout() override { return {1, 300'000, 2'000, 30'000}; }
};

// A listener full of logins that wait (their turn, or the answer for a name
// no account has) closes the longest waiting for a newcomer rather than turn
// it away.
TEST_F(WaitingTurnsDealer, AListenerFullOfWaitingLoginsLetsANewcomerIn)
{
    const auto guesser = [&](int n) {
        auto c = std::make_unique<ProbeClient>(30000);
        EXPECT_TRUE(c->socket().bind(QHostAddress(QStringLiteral("127.0.%1.1").arg(n)), 0) &&
                    c->Connect(ports_.trade, certificate()));
        return c;
    };
    ASSERT_FALSE(guesser(0)->Login(QStringLiteral("90000001"), QStringLiteral("guess")));
    std::vector<std::unique_ptr<ProbeClient>> waiting;
    QMR7_USERLOGIN login;
    login.account = QStringLiteral("90000001");
    login.password = QStringLiteral("guess");
    for (int i = 1; i <= 8; ++i) {
        waiting.push_back(guesser(i));
        waiting.back()->Send(protocol::kCmdUserLogin, 1, protocol::EncodeRecord(login));
    }
    QThread::msleep(300);  // the eight wait their turns, every place taken
    ProbeClient fresh(20000);
    ASSERT_TRUE(fresh.socket().bind(QHostAddress(QStringLiteral("127.3.0.1")), 0));
    EXPECT_TRUE(fresh.Connect(ports_.trade, certificate()) && fresh.Login(account(), password()))
        << fresh.error().toStdString();
}

TEST_F(LoadedDealer, LoginsPastTheirLimitsAreRefusedWithTheirCodes)
{
    // Every login in progress holds a slot; a guessing peer is shut out.
    DealerLimits l = Scaled();
    l.logins.inProgress = 1;
    l.logins.failuresPerPeer = 3;
    // A loaded machine's handshake and check may pass the scaled 400 ms:
    // a guess dropped at the deadline would count no failure.
    l.loginDeadlineMs = 30000;
    StartServer(l);
    core_->faults().holdLoginsMs = 0;
    for (int i = 0; i < 3; ++i) {
        ProbeClient c;
        ASSERT_TRUE(c.Connect(ports_.trade, certificate()));
        EXPECT_FALSE(c.Login(QString::number(90000000 + i), "guess"));
        EXPECT_EQ(c.loginAnswer().result, protocol::kResultBadLogin);
    }
    ProbeClient shut;
    ASSERT_TRUE(shut.Connect(ports_.trade, certificate()));
    EXPECT_FALSE(shut.Login(account(), password()));
    EXPECT_EQ(shut.loginAnswer().result, protocol::kResultTooManyLogins);

    // One slot: of logins sent together, the ones past it are answered "server busy".
    StartServer([] {
        DealerLimits l = Scaled();
        l.logins.inProgress = 1;
        l.loginDeadlineMs = 30000;  // the six connect one after another first
        return l;
    }());
    std::vector<std::unique_ptr<ProbeClient>> many;
    for (int i = 0; i < 6; ++i) {
        many.push_back(std::make_unique<ProbeClient>());
        ASSERT_TRUE(many.back()->Connect(ports_.trade, certificate()));
    }
    QMR7_USERLOGIN login;
    login.account = account();
    login.password = password();
    for (auto& c : many) c->Send(protocol::kCmdUserLogin, 1, protocol::EncodeRecord(login));
    int busy = 0, ok = 0;
    for (auto& c : many) {
        const auto answer = c->Next();
        ASSERT_TRUE(answer && answer->code == protocol::kCmdLoginAnswer);
        LoginAnswerBlock block;
        ASSERT_TRUE(protocol::DecodeRecord(answer->body, block));
        (block.result == protocol::kResultServerBusy ? busy : ok) += 1;
    }
    EXPECT_GE(ok, 1);
    EXPECT_GE(busy, 1);
}

TEST_F(LoadedDealer, GuessingUnderEverySpellingOfAnAccountIsSlowedAndItsOwnerStillLogsIn)
{
    const QString id = account();
    const QString spellings[] = {QStringLiteral("0") + id, QStringLiteral("00") + id, id,
                                 QStringLiteral("8613800000000")};
    QElapsedTimer t;
    t.start();
    int checked = 0;
    for (int i = 0; i < 20; ++i) {
        ProbeClient c;
        ASSERT_TRUE(c.Connect(ports_.trade, certificate()));
        EXPECT_FALSE(c.Login(spellings[i % 4], "guess"));
        checked += c.loginAnswer().result == protocol::kResultBadLogin ? 1 : 0;
    }
    // Five free guesses, then one a spacing (40 ms here, 12 s shipped).
    EXPECT_GE(t.elapsed(), (checked - 5) * 40 - 5);
    EXPECT_GE(checked, 1);
    // The owner is delayed, not refused, under the spelling guessed at most.
    ProbeClient owner;
    ASSERT_TRUE(owner.Connect(ports_.trade, certificate()));
    EXPECT_TRUE(owner.Login(QStringLiteral("8613800000000"), password())) << owner.error().toStdString();
}

TEST_F(LoadedDealer, IdleConnectionsWithoutALoginMakeRoomForClientsThatLogIn)
{
    // The idle ones must make room for the newcomers, not go at their login
    // deadline: and at load 30 a newcomer's own handshake, login check and
    // answer took longer than the scaled 400 ms, so it was dropped itself.
    DealerLimits l = Scaled();
    l.loginDeadlineMs = 5000;
    StartServer(l);
    // Every listener full of connections that never log in; the message and
    // market ones keep echoing, which keeps nothing alive.
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (quint16 port : {ports_.trade, ports_.message, ports_.quote, ports_.history})
        for (int i = 0; i < 8; ++i) {
            idle.push_back(std::make_unique<QTcpSocket>());
            idle.back()->connectToHost(QHostAddress::LocalHost, port);
            ASSERT_TRUE(idle.back()->waitForConnected(5000));
        }
    QThread::msleep(50);
    ProbeClient trader;
    ASSERT_TRUE(trader.Connect(ports_.trade, certificate())) << trader.error().toStdString();
    ASSERT_TRUE(trader.Login(account(), password())) << trader.error().toStdString();
    for (quint16 port : {ports_.quote, ports_.history}) {
        MarketClient m;
        ASSERT_TRUE(m.Open(port)) << port;
        EXPECT_EQ(m.Login(QStringLiteral("good")), 0) << port;
    }
    const QByteArray token = core_->IssueWebToken(account_);
    auto message = Tls(ports_.message);
    ASSERT_TRUE(message);
    protocol::MessageLoginRequestBody login;
    login.token = QString::fromLatin1(token);
    login.account = account();
    QByteArray frame;
    ASSERT_TRUE(protocol::EncodeFrame(protocol::kCmdMessageLogin, 1, protocol::EncodeRecord(login), frame));
    message->write(frame);
    ASSERT_TRUE(message->waitForReadyRead(5000));

    // Echoes before a login: closed at the login deadline all the same. Only
    // that deadline closes it within the wait (idle connections go after 180 s).
    auto echoing = Tls(ports_.message);
    ASSERT_TRUE(echoing);
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(protocol::EncodeFrame(protocol::kCmdEcho, 1, {}, frame));
    int echoes = 0;
    while (echoing->state() == QAbstractSocket::ConnectedState && t.elapsed() < l.loginDeadlineMs + 30'000) {
        echoing->write(frame);
        echoing->waitForReadyRead(100);
        echoes += echoing->readAll().isEmpty() ? 0 : 1;
    }
    EXPECT_GT(echoes, 0) << "the echoes were answered";
    EXPECT_NE(echoing->state(), QAbstractSocket::ConnectedState);
}

// A market listener full of one network's fresh logins: a newcomer of
// another network takes the place of one of them rather than be refused,
// and the full network's next newcomer cannot take the newcomer's place
// back, even before its login.
TEST_F(LoadedDealer, AFullMarketListenerLetsANewNetworkInAndKeepsItFromTheFullOne)
{
    for (quint16 port : {ports_.quote, ports_.history}) {
        SCOPED_TRACE(port == ports_.quote ? "quote" : "history");
        std::vector<std::unique_ptr<MarketClient>> full;
        for (int i = 0; i < 8; ++i) {
            full.push_back(std::make_unique<MarketClient>());
            ASSERT_TRUE(full.back()->Open(port));
            ASSERT_EQ(full.back()->Login(QStringLiteral("full%1").arg(i)), 0);
        }
        MarketClient newcomer;
        ASSERT_TRUE(newcomer.Open(port, kGoodAddress)) << "refused";
        MarketClient next;
        EXPECT_FALSE(next.Open(port)) << "a ninth of the full network, while its own are all fresh";
        EXPECT_EQ(newcomer.Login(QStringLiteral("newcomer")), 0);
        // The close reaches its client some time after the newcomer's
        // answer: on a loaded machine more than the 100 ms once waited here.
        int closed = 0;
        QElapsedTimer t;
        t.start();
        while (closed == 0 && t.elapsed() < 20'000) {
            closed = 0;
            for (auto& f : full) closed += f->ClosedWithin(10);
        }
        EXPECT_EQ(closed, 1);
    }
}

// A speed test's probes (read the hello, reset the connection), then clients
// that send their login with the connect while the listener's thread is
// busy: the logins wait in the listen queue with their connects, and each is
// read once its connection is let in.
TEST_F(LoadedDealer, LoginsQueuedWithTheirConnectsAfterSpeedProbesAreAllAnswered)
{
    for (quint16 port : {ports_.quote, ports_.history}) {
        SCOPED_TRACE(port == ports_.quote ? "quote" : "history");
        std::vector<std::unique_ptr<MarketClient>> probes(6);
        for (auto& p : probes) {
            p = std::make_unique<MarketClient>();
            ASSERT_TRUE(p->Open(port));
        }
        for (auto& p : probes) p->socket().abort();
        if (port == ports_.history) QMetaObject::invokeMethod(server_->history(), [] { QThread::msleep(300); });
        std::vector<std::unique_ptr<MarketClient>> clients(6);
        for (std::size_t i = 0; i < clients.size(); ++i) {
            clients[i] = std::make_unique<MarketClient>();
            clients[i]->socket().connectToHost(QHostAddress::LocalHost, port);
            clients[i]->Send(wire::kReqLogin, 0, wire::Encode(wire::LoginRequest{QStringLiteral("early%1").arg(i)}));
        }
        for (std::size_t i = 0; i < clients.size(); ++i) EXPECT_EQ(clients[i]->AwaitLogin(), 0) << "client " << i;
    }
}

TEST_F(LoadedDealer, MarketConnectionsAreCountedPerLoginName)
{
    std::vector<std::unique_ptr<MarketClient>> same;
    for (int i = 0; i < 3; ++i) {
        same.push_back(std::make_unique<MarketClient>());
        ASSERT_TRUE(same.back()->Open(ports_.history));
        ASSERT_EQ(same.back()->Login(QStringLiteral("trader")), 0);
    }
    MarketClient fourth;
    ASSERT_TRUE(fourth.Open(ports_.history));
    EXPECT_LT(fourth.Login(QStringLiteral("trader")).value_or(0), 0);
    EXPECT_TRUE(fourth.ClosedWithin(2000));
    MarketClient other;
    ASSERT_TRUE(other.Open(ports_.history));
    EXPECT_EQ(other.Login(QStringLiteral("another")), 0);
}

TEST_F(LoadedDealer, AHistoryFloodIsRefusedPastItsRequestsInFlightAndAnotherClientIsServed)
{
    const uint32_t code = CodeId("XAUUSD");
    ASSERT_NE(code, 0u);
    MarketClient flood, good;
    ASSERT_TRUE(flood.Open(ports_.history) && good.Open(ports_.history));
    ASSERT_EQ(flood.Login(QStringLiteral("flood")), 0);
    ASSERT_EQ(good.Login(QStringLiteral("good")), 0);
    // Each asks for bars of an odd period far back, so no cache helps.
    for (uint32_t i = 0; i < 190; ++i) {
        wire::KLineRequest r;
        r.requestId = 1000 + i;
        r.codeId = code;
        r.count = -2000;
        r.kind = 16 | ((20 + i % 40) << 16);
        flood.socket().write([&] {
            QByteArray frame;
            protocol::EncodeFrame(wire::kReqKLine, r.requestId, wire::Encode(r), frame);
            return frame;
        }());
    }
    ASSERT_TRUE(flood.socket().waitForBytesWritten(5000));
    int refused = 0;
    for (auto f = flood.Next(3000); f && refused < 186; f = flood.Next(3000))
        if (f->code == protocol::kCmdError) ++refused;
    EXPECT_EQ(refused, 186) << "all but the 4 in flight";
    int waiting = 0;
    OnServerThread([&] { waiting = server_->history()->waitingRequests(); });
    EXPECT_LE(waiting, 4);

    wire::KLineRequest days;
    days.requestId = 7;
    days.codeId = code;
    days.count = -10;
    days.kind = 5;
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(good.Send(wire::kReqKLine, days.requestId, wire::Encode(days)));
    std::optional<protocol::Frame> answer;
    for (answer = good.Next(10000); answer && answer->code != wire::kAnsKLine; answer = good.Next(10000)) {
    }
    ASSERT_TRUE(answer);
    EXPECT_LT(t.elapsed(), 1000) << "10 day bars while the flood runs, ms";

    // A closed connection's waiting requests go with it.
    flood.socket().abort();
    ASSERT_TRUE([&] {
        for (int i = 0; i < 500; ++i) {
            OnServerThread([&] { waiting = server_->history()->waitingRequests(); });
            if (waiting <= 1) return true;
            QThread::msleep(10);
        }
        return false;
    }());
}

// History requests of many connections: one network's, and everyone's
// together, stay within their bounds; past them they are refused at once.
TEST_F(LoadedDealer, HistoryFloodsOfManyConnectionsStayWithinTheNetworksAndTheTotalBound)
{
    const uint32_t code = CodeId("XAUUSD");
    ASSERT_NE(code, 0u);
    const char* from[] = {"127.0.9.2", "127.0.9.3", "127.0.10.2", "127.0.11.2"};
    std::vector<std::unique_ptr<MarketClient>> flood;
    for (const char* a : from) {
        flood.push_back(std::make_unique<MarketClient>());
        ASSERT_TRUE(flood.back()->Open(ports_.history, QHostAddress(QString::fromLatin1(a)))) << a;
        ASSERT_EQ(flood.back()->Login(QStringLiteral("flood%1").arg(flood.size())), 0);
    }
    for (auto& f : flood) {
        for (uint32_t i = 0; i < 40; ++i) {
            wire::KLineRequest r;
            r.requestId = 1000 + i;
            r.codeId = code;
            r.count = -2000;
            r.kind = 16 | ((20 + i % 40) << 16);
            QByteArray frame;
            protocol::EncodeFrame(wire::kReqKLine, r.requestId, wire::Encode(r), frame);
            f->socket().write(frame);
        }
        ASSERT_TRUE(f->socket().waitForBytesWritten(5000));
    }
    // Sampled while the answers come: never past the total of 10.
    int most = 0;
    std::vector<int> refused(flood.size(), 0);
    for (int round = 0; round < 20; ++round) {
        int waiting = 0;
        OnServerThread([&] { waiting = server_->history()->waitingRequests(); });
        most = std::max(most, waiting);
        for (size_t i = 0; i < flood.size(); ++i)
            for (auto f = flood[i]->Next(10); f; f = flood[i]->Next(10))
                if (f->code == protocol::kCmdError) ++refused[i];
    }
    EXPECT_LE(most, 10);
    // The first network's two connections share 6 in flight: at least 2 of
    // their 8 first requests were refused, besides those past 4 each. The
    // refusals are counted to the end, not within the rounds' time: a loaded
    // machine's dealer may have read the requests later.
    QElapsedTimer t;
    t.start();
    while (refused[0] + refused[1] < 2 * 36 + 2 && t.elapsed() < 20'000)
        for (size_t i = 0; i < 2; ++i)
            for (auto f = flood[i]->Next(100); f; f = flood[i]->Next(100))
                if (f->code == protocol::kCmdError) ++refused[i];
    EXPECT_GE(refused[0] + refused[1], 2 * 36 + 2);
}

// A full web or admin front closes the connection that got least far (a
// handshake never finished) for a newcomer; the admin keeps slots for this
// host that other addresses cannot take.
TEST_F(LoadedDealer, FullWebFrontsCloseTheConnectionThatGotLeastFar)
{
    DealerLimits l = Scaled();
    l.web.maxConnections = 8;
    l.web.adminOwnHostSlots = 2;
    l.web.headDeadlineMs = 20'000;  // only making room closes them here
    StartServer(l);
    for (const auto& [port, othersHeld] : {std::pair{ports_.web, 8}, std::pair{ports_.admin, 6}}) {
        SCOPED_TRACE(port);
        std::vector<std::unique_ptr<QTcpSocket>> stalled;
        for (int i = 0; i < 12; ++i) {
            stalled.push_back(std::make_unique<QTcpSocket>());
            ASSERT_TRUE(stalled.back()->bind(QHostAddress(QStringLiteral("127.0.%1.2").arg(20 + i)), 0));
            stalled.back()->connectToHost(QHostAddress::LocalHost, port);
            ASSERT_TRUE(stalled.back()->waitForConnected(5000));
            QThread::msleep(20);  // so each is older than the next
        }
        // The front closes them as it takes the newcomers in, which a loaded
        // machine's front may do later than the 200 ms once waited here.
        int open = 0;
        QElapsedTimer t;
        t.start();
        do {
            QThread::msleep(open ? 50 : 200);
            open = 0;
            for (auto& s : stalled) {
                s->waitForReadyRead(1);
                if (s->state() == QAbstractSocket::ConnectedState) ++open;
            }
        } while (open > othersHeld && t.elapsed() < 20'000);
        EXPECT_EQ(open, othersHeld);
        EXPECT_NE(stalled.front()->state(), QAbstractSocket::ConnectedState) << "the oldest made room";
        EXPECT_EQ(stalled.back()->state(), QAbstractSocket::ConnectedState);
        const auto answer = port == ports_.web ? Https(port)->Get("/queryVersion")
                                               : Admin("trade-delay", {{QStringLiteral("seconds"), 0}});
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
    }
}

// Fronts kept full by 5 addresses of 5 networks, 4 connections each (the
// shape of 20 addresses of 16 on 256 places: more than the room, which does
// not divide evenly), that hold their places idle after the handshake or
// loop kept-alive requests, and come straight back when closed or refused.
// Once their shares are even no place moves between them, each newcomer of
// theirs being refused before its handshake; a good request from a network
// holding none is answered each time.
TEST_F(LoadedDealer, FrontsHeldByConnectionsOfManyAddressesAnswerAGoodRequest)
{
    DealerLimits l = Scaled();
    l.web.maxConnections = 16;
    l.web.connectionsPerPeer = 4;
    l.web.adminOwnHostSlots = 2;
    // Only making room closes them here.
    l.web.headDeadlineMs = 60'000;
    l.web.keepAliveRequests = 1'000'000;
    StartServer(l);
    const QList<QSslCertificate> trusted = QSslCertificate::fromPath(certificate());
    constexpr int kAddresses = 5;
    for (const bool loops : {false, true}) {
        for (const quint16 port : {ports_.web, ports_.admin}) {
            SCOPED_TRACE(std::string(loops ? "kept-alive loops" : "idle") + (port == ports_.web ? ", web" : ", admin"));
            std::array<front_holders::Counts, kAddresses> counts;
            std::atomic<int> next{0};
            Hostiles holders(kAddresses * l.web.connectionsPerPeer, [&](const std::atomic<bool>& stop) {
                const int n = next++ % kAddresses;
                front_holders::Hold({port, QHostAddress(QStringLiteral("127.0.%1.2").arg(40 + n)), trusted, loops,
                                     2000 * kSlowBuildFactor, 50},
                                    stop, counts[n]);
            });
            const auto sum = [&](std::atomic<int> front_holders::Counts::*of) {
                int n = 0;
                for (const auto& c : counts) n += (c.*of).load();
                return n;
            };
            const auto even = [&] {
                const auto [fewest, most] = std::minmax_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                    return a.held.load() < b.held.load();
                });
                return most->held - fewest->held <= 1;
            };
            // Held once every place the others may take is theirs (the admin
            // keeps its own host's), shared evenly. Bounded: a build too slow
            // to open them fails here, never hangs.
            const int othersPlaces = l.web.maxConnections - (port == ports_.admin ? l.web.adminOwnHostSlots : 0);
            QElapsedTimer holding;
            holding.start();
            while (!(sum(&front_holders::Counts::held) == othersPlaces && even()) &&
                   holding.elapsed() < 30'000 * kSlowBuildFactor)
                QThread::msleep(5);
            ASSERT_EQ(sum(&front_holders::Counts::held), othersPlaces) << "the holders could not fill the front";
            ASSERT_TRUE(even()) << "the shares did not even out";
            // They keep knocking: refused, each time, before their handshake.
            const int lost = sum(&front_holders::Counts::lost);
            QThread::msleep(500);
            EXPECT_EQ(sum(&front_holders::Counts::lost), lost) << "places moved between addresses holding even shares";
            for (int i = 0; i < 3; ++i) {
                const auto answer = port == ports_.web ? Https(port)->Get("/queryVersion")
                                                       : Admin("trade-delay", {{QStringLiteral("seconds"), 0}});
                EXPECT_TRUE(answer && answer->status == 200)
                    << "good request " << i << ": " << (answer ? std::to_string(answer->status) : httplib::to_string(answer.error()));
            }
        }
    }
}

// Past what the server behind serves at once, requests wait at the front,
// and a freed turn goes to the network with fewest there, of those the one
// served longest ago: a good request waits for the requests under way when
// it came and one of each other network at most, never for every request
// the others queued. Here 3 networks queue 3 requests each whose bodies
// never come, so the server behind (one thread) gives up on each after a
// second.
TEST_F(LoadedDealer, AWaitingRequestOfAnotherNetworkGoesBeforeTheRequestsOthersQueued)
{
    DealerLimits l = Scaled();
    l.web.threads = 1;  // two turns at the server behind
    l.web.readTimeoutSeconds = 1;
    l.web.headDeadlineMs = 60'000;
    StartServer(l);
    const QList<QSslCertificate> trusted = QSslCertificate::fromPath(certificate());
    const auto open = [&](const QHostAddress& from) {
        auto s = std::make_unique<QSslSocket>();
        QSslConfiguration config = s->sslConfiguration();
        config.setCaCertificates(trusted);
        s->setSslConfiguration(config);
        if (!s->bind(from, 0)) return std::unique_ptr<QSslSocket>();
        s->connectToHostEncrypted(QStringLiteral("127.0.0.1"), ports_.web);
        return s->waitForEncrypted(5000 * kSlowBuildFactor) ? std::move(s) : nullptr;
    };
    constexpr int kNetworks = 3, kEach = 3;
    std::vector<std::unique_ptr<QSslSocket>> stalled;
    for (int i = 0; i < kNetworks * kEach; ++i) {
        auto s = open(QHostAddress(QStringLiteral("127.0.%1.2").arg(60 + i % kNetworks)));
        ASSERT_TRUE(s);
        s->write("POST /public/app/startLog HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                 "Content-Length: 100\r\n\r\n");
        ASSERT_TRUE(s->waitForBytesWritten(5000));
        stalled.push_back(std::move(s));
    }
    QThread::msleep(200);  // their heads in before the good one's
    auto good = open(kGoodAddress);
    ASSERT_TRUE(good);
    good->write("GET /queryVersion HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    QByteArray answer;
    QElapsedTimer t;
    t.start();
    while (!answer.contains("\r\n\r\n") && t.elapsed() < 20'000 * kSlowBuildFactor) {
        good->waitForReadyRead(20);
        answer += good->readAll();
    }
    // The stalled ones answered by then (a second apart: the one being read is not missed).
    int before = 0;
    for (auto& s : stalled) {
        s->waitForReadyRead(1);
        if (s->readAll().startsWith("HTTP/1.1 408")) ++before;
    }
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200")) << answer.left(40).constData();
    const int turns = 2 * l.web.threads;
    EXPECT_LE(before, turns + kNetworks) << "the good request waited for the others' queues";
}

TEST_F(LoadedDealer, TricklingClientsHoldNoWorkerAndAreClosedAtTheHeadDeadline)
{
    // Sixteen sockets on each listener, a byte every 100 ms: a TLS hello, or a
    // request head, that never ends.
    Hostiles trickle(2, [&](const std::atomic<bool>& stop) {
        std::vector<std::pair<quint16, std::unique_ptr<QTcpSocket>>> sockets;
        for (quint16 port : {ports_.web, ports_.admin})
            for (int i = 0; i < 8; ++i) sockets.emplace_back(port, std::make_unique<QTcpSocket>());
        while (!stop) {
            for (auto& [port, s] : sockets) {
                if (s->state() == QAbstractSocket::UnconnectedState) {
                    s->connectToHost(QHostAddress::LocalHost, port);  // closed at the deadline: again
                    s->waitForConnected(1000);
                    continue;
                }
                s->write("\x16", 1);
                s->waitForBytesWritten(100);
            }
            QThread::msleep(100);
        }
    });
    QThread::msleep(150);
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        const auto version = Https(ports_.web)->Get("/queryVersion");
        ASSERT_TRUE(version);
        EXPECT_EQ(version->status, 200);
        const auto delay = Admin("trade-delay", {{QStringLiteral("seconds"), 0}});
        ASSERT_TRUE(delay);
        EXPECT_EQ(delay->status, 200);
        EXPECT_LT(t.elapsed(), 1000);
    }
    trickle.Stop();

    // A trickled head is closed at the deadline, however steadily it comes.
    auto s = Tls(ports_.web);
    ASSERT_TRUE(s);
    s->write("GET /queryVersion HTTP/1.1\r\n");
    QElapsedTimer t;
    t.start();
    while (s->state() == QAbstractSocket::ConnectedState && t.elapsed() < 5000) {
        s->write("X");
        s->waitForReadyRead(100);
    }
    EXPECT_LT(t.elapsed(), 2500);
    EXPECT_TRUE(s->readAll().startsWith("HTTP/1.1 408"));
}

TEST_F(LoadedDealer, OverLongRequestHeadsAreRefusedWith431BeforeTheyEnd)
{
    // Only the caps answer here: with the scaled head deadline a slow build
    // (handshake and write under a sanitizer, beside other work) met the
    // deadline's 408 first.
    DealerLimits l = Scaled();
    l.web.headDeadlineMs = 20'000;
    StartServer(l);
    struct Case {
        const char* what;
        QByteArray head;
    } cases[] = {
        {"many header lines", "GET /queryVersion HTTP/1.1\r\n" + QByteArray("X-A: b\r\n").repeated(2000)},
        {"one long line", "GET /queryVersion HTTP/1.1\r\nX-A: " + QByteArray(1 << 20, 'a')},
    };
    for (quint16 port : {ports_.web, ports_.admin})
        for (const Case& c : cases) {
            auto s = Tls(port);
            ASSERT_TRUE(s);
            s->write(c.head);  // never ends: the refusal comes before
            QByteArray answer;
            for (int i = 0; i < 50 && !answer.contains("\r\n\r\n"); ++i) {
                s->waitForReadyRead(100);
                answer += s->readAll();
            }
            EXPECT_TRUE(answer.startsWith("HTTP/1.1 431")) << c.what << " on " << port << ": " << answer.left(40).constData();
        }
    // Within the caps the same request is served, and a body that waits for
    // its "100 Continue" gets it through the front.
    EXPECT_EQ(Https(ports_.web)->Get("/queryVersion")->status, 200);
    auto s = Tls(ports_.web);
    ASSERT_TRUE(s);
    s->write("POST /public/app/startLog HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\n"
             "Content-Type: application/json\r\nContent-Length: 2\r\n\r\n");
    ASSERT_TRUE(s->waitForReadyRead(5000));
    EXPECT_TRUE(s->readAll().startsWith("HTTP/1.1 100"));
    s->write("{}");  // a start report is a JSON object
    QByteArray answer;
    for (int i = 0; i < 50 && !answer.contains("\r\n\r\n"); ++i) {
        s->waitForReadyRead(100);
        answer += s->readAll();
    }
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200")) << answer.constData();
}

// A body that stops coming is the client's time-out (408), whichever side
// gives up first: the server behind, here, before the front's deadline.
TEST_F(LoadedDealer, ABodyThatNeverArrivesIsARequestTimeout)
{
    DealerLimits l = Scaled();
    l.web.headDeadlineMs = 60'000;
    l.web.readTimeoutSeconds = 1;
    StartServer(l);
    for (const QByteArray& body : {QByteArray(), QByteArray("{\"a\":")}) {
        auto s = Tls(ports_.web);
        ASSERT_TRUE(s);
        s->write("POST /public/app/startLog HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                 "Content-Length: 100\r\n\r\n" + body);
        QByteArray answer;
        while (!answer.contains("\r\n\r\n") && s->state() == QAbstractSocket::ConnectedState)
            if (s->waitForReadyRead(30'000)) answer += s->readAll();
            else break;
        answer += s->readAll();
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 408")) << body.size() << " bytes: " << answer.left(40).constData();
    }
}

TEST_F(LoadedDealer, UploadsAndRecordsStayWithinTheirQuotasAndAges)
{
    auto c = Https(ports_.web);
    httplib::MultipartFormDataItems log{{"file", std::string(1500, 'x'), "a.log", "text/plain"}};
    EXPECT_EQ(c->Post("/public/app/uploadLog", log)->status, 401) << "no web session";
    log.push_back({"token", core_->IssueWebToken(account_).toStdString(), "", ""});
    EXPECT_EQ(c->Post("/public/app/uploadLog", log)->status, 200);
    EXPECT_EQ(c->Post("/public/app/uploadLog", log)->status, 200);
    EXPECT_EQ(c->Post("/public/app/uploadLog", log)->status, 507) << "past 4,096 bytes";
    // Past the age limit an upload goes to make room.
    const QDir uploads(dir_.filePath(QStringLiteral("uploads")));
    for (const QFileInfo& f : uploads.entryInfoList(QDir::Files)) {
        QFile file(f.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addDays(-31), QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(c->Post("/public/app/uploadLog", log)->status, 200);
    EXPECT_EQ(uploads.entryList(QDir::Files).size(), 1);

    const std::string record = "/stats?x=" + std::string(900, 'a');
    EXPECT_EQ(c->Get(record.c_str())->status, 200);
    EXPECT_EQ(c->Get(record.c_str())->status, 200);
    EXPECT_EQ(c->Get(record.c_str())->status, 507) << "past 2,048 bytes";
    EXPECT_LE(server_->web()->store().RecordBytes(), 2048);
    now_ += 31 * 24 * 3600;
    EXPECT_EQ(c->Get(record.c_str())->status, 200);
    EXPECT_EQ(server_->web()->store().RecordCount("statistics"), 1);
}

TEST_F(LoadedDealer, AdminInputOutOfRangeIsRefusedWithAReason)
{
    const QJsonArray hugeTime{QJsonObject{{QStringLiteral("time"), 1e300}, {QStringLiteral("price"), 2000.0}}};
    const QJsonArray negativeTime{QJsonObject{{QStringLiteral("time"), -1.0}, {QStringLiteral("price"), 2000.0}}};
    const QString longText(61000, QLatin1Char('n'));
    // A path point now, at a price.
    auto at = [&](double price) {
        return QJsonArray{QJsonObject{{QStringLiteral("time"), static_cast<double>(now_)}, {QStringLiteral("price"), price}}};
    };
    const double gold = core_->QuoteOf(*core_->products().Find("XAUUSD")).bid;
    struct Case {
        const char* action;
        QJsonObject body;
        const char* reason;
    } cases[] = {
        {"price-path", {{QStringLiteral("product"), QStringLiteral("XAUUSD")}, {QStringLiteral("points"), hugeTime}}, "time"},
        {"price-path", {{QStringLiteral("product"), QStringLiteral("XAUUSD")}, {QStringLiteral("points"), negativeTime}}, "time"},
        {"notice", {{QStringLiteral("title"), QStringLiteral("t")}, {QStringLiteral("description"), longText}}, "frame"},
        {"message", {{QStringLiteral("account"), static_cast<qint64>(account_)}, {QStringLiteral("text"), longText}}, "frame"},
        {"price-path", {{QStringLiteral("product"), QStringLiteral("XAUUSD")}, {QStringLiteral("points"), at(1e308)}}, "ten times"},
        {"price-path", {{QStringLiteral("product"), QStringLiteral("XAUUSD")}, {QStringLiteral("points"), at(gold * 11)}}, "ten times"},
        {"price-path", {{QStringLiteral("product"), QStringLiteral("XAUUSD")}, {QStringLiteral("points"), at(gold / 11)}}, "ten times"},
        {"notice", {{QStringLiteral("title"), QStringLiteral("t")}, {QStringLiteral("companyId"), 1e83}}, "companyId"},
        {"notice", {{QStringLiteral("title"), QStringLiteral("t")}, {QStringLiteral("companyId"), -1}}, "companyId"},
        {"notice", {{QStringLiteral("title"), QStringLiteral("t")}, {QStringLiteral("column"), 1e10}}, "column"},
        {"notice", {{QStringLiteral("title"), QStringLiteral("t")}, {QStringLiteral("subcolumn"), -3}}, "column"},
        {"notice", {{QStringLiteral("title"), QStringLiteral("t")}, {QStringLiteral("column"), 1.5}}, "column"},
        {"notice", {{QStringLiteral("title"), QStringLiteral("t")}, {QStringLiteral("lang"), 7}}, "lang"},
        {"account", {{QStringLiteral("phone"), QString(400, QLatin1Char('1'))}}, "phone"},
        {"account", {{QStringLiteral("kind"), QStringLiteral("real")}, {QStringLiteral("phone"), QStringLiteral("12a45678")}}, "phone"},
    };
    for (const Case& c : cases) {
        const auto r = Admin(c.action, c.body);
        ASSERT_TRUE(r) << c.action;
        EXPECT_EQ(r->status, 400) << c.action;
        EXPECT_NE(r->body.find(c.reason), std::string::npos) << c.action << ": " << r->body;
    }
    EXPECT_DOUBLE_EQ(core_->QuoteOf(*core_->products().Find("XAUUSD")).bid, gold) << "no path was taken";
    const auto inBand = Admin("price-path", {{QStringLiteral("product"), QStringLiteral("XAUUSD")}, {QStringLiteral("points"), at(gold * 9)}});
    ASSERT_TRUE(inBand);
    EXPECT_EQ(inBand->status, 200);
}

TEST_F(LoadedDealer, OneConnectionRepeatingAFaultWritesALineASecond)
{
    auto c = Https(ports_.web);
    QElapsedTimer t;
    t.start();
    testing::internal::CaptureStderr();
    for (int i = 0; i < 50; ++i) ASSERT_EQ(c->Get("/no-such-page")->status, 404);
    const std::string log = testing::internal::GetCapturedStderr();
    int lines = 0;
    for (std::size_t at = log.find(": 404 GET"); at != std::string::npos; at = log.find(": 404 GET", at + 1)) ++lines;
    EXPECT_GE(lines, 1);
    // The first line, then one a second at most: a loaded machine's 50
    // requests may take more than a second or two.
    EXPECT_LE(lines, t.elapsed() / 1000 + 1) << log;
}

// Refused logins of many connections, each from its own address (a flood
// from a network), write a line a second with the count left out, not one each.
TEST_F(LoadedDealer, RefusedLoginsOfManyConnectionsWriteALineASecond)
{
    QElapsedTimer t;
    t.start();
    testing::internal::CaptureStderr();
    // The limiter is the process's, so an earlier case's refusal may hold
    // this second's line back: the guesses go on past a second.
    for (int i = 0; i < 30 || t.elapsed() < 1200; ++i) {
        ProbeClient c(5000);
        ASSERT_TRUE(c.socket().bind(QHostAddress(QStringLiteral("127.0.%1.2").arg(i % 250)), 0));
        ASSERT_TRUE(c.Connect(ports_.trade, certificate()));
        EXPECT_FALSE(c.Login(QString::number(90000000 + i), QStringLiteral("guess")));
    }
    const std::string log = testing::internal::GetCapturedStderr();
    int lines = 0;
    for (std::size_t at = log.find("login refused"); at != std::string::npos; at = log.find("login refused", at + 1))
        ++lines;
    EXPECT_GE(lines, 1);
    EXPECT_LE(lines, t.elapsed() / 1000 + 2) << log;
}

}  // namespace
}  // namespace dealer::test
