// A TLS listener's count of open connections: a connection that starts
// closing gives its place back at once, not when its object is gone, and a
// full listener's refusals write a line a second, not one each.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <QSslCertificate>

#include <sys/resource.h>
#include <unistd.h>

#include <functional>
#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "server/dealer_secrets.h"
#include "server/tls_listener.h"

namespace dealer::test {
namespace {

class TlsListenerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(EnsureSecrets(dir_.path(), &error)) << error.toStdString();
        const DealerSecrets secrets = SecretsIn(dir_.path());
        ASSERT_TRUE(TlsListener::MakeConfiguration(secrets.tlsKeyPath, secrets.tlsCertPath, &config_, &error));
    }

    // Connects a client (no handshake) and runs events until the listener handed its socket out.
    QSslSocket* Connect(TlsListener& listener, std::vector<QSslSocket*>& started)
    {
        const std::size_t before = started.size();
        auto client = std::make_unique<QTcpSocket>();
        client->connectToHost(QHostAddress::LocalHost, listener.serverPort());
        clients_.push_back(std::move(client));
        QElapsedTimer t;
        t.start();
        while (started.size() == before && t.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return started.size() > before ? started.back() : nullptr;
    }

    QTemporaryDir dir_;
    QSslConfiguration config_;
    std::vector<std::unique_ptr<QTcpSocket>> clients_;
};

TEST_F(TlsListenerTest, AConnectionThatStartsClosingFreesItsPlaceAtOnce)
{
    using Close = void (*)(QSslSocket*);
    const std::pair<const char*, Close> closes[] = {
        {"abort", [](QSslSocket* s) { s->abort(); }},
        {"disconnect", [](QSslSocket* s) { s->disconnectFromHost(); }},
    };
    for (const auto& [what, close] : closes) {
        TlsListener listener(config_, 2);
        std::vector<QSslSocket*> started;
        QObject::connect(&listener, &TlsListener::connectionStarted, [&](QSslSocket* s) { started.push_back(s); });
        ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
        QSslSocket* first = Connect(listener, started);
        ASSERT_TRUE(first && Connect(listener, started)) << what;
        EXPECT_EQ(listener.liveConnections(), 2) << what;
        // Before any event runs: its object is still there, but it is closing.
        close(first);
        EXPECT_EQ(listener.liveConnections(), 1) << what;
        EXPECT_TRUE(Connect(listener, started)) << what << ": the freed place was not given to a newcomer";
        EXPECT_EQ(listener.liveConnections(), 2) << what;
        delete first;
        EXPECT_EQ(listener.liveConnections(), 2) << what << ": a place was given back twice";
    }
}

TEST_F(TlsListenerTest, AFullListenerWritesARefusalLineASecond)
{
    TlsListener listener(config_, 1);
    std::vector<QSslSocket*> started;
    QObject::connect(&listener, &TlsListener::connectionStarted, [&](QSslSocket* s) { started.push_back(s); });
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    ASSERT_TRUE(Connect(listener, started));
    QElapsedTimer elapsed;
    elapsed.start();
    testing::internal::CaptureStderr();
    for (int i = 0; i < 30; ++i) {
        auto client = std::make_unique<QTcpSocket>();
        client->connectToHost(QHostAddress::LocalHost, listener.serverPort());
        client->waitForConnected(2000);
        // Its refusal closes it: runs events until then.
        QElapsedTimer t;
        t.start();
        while (client->state() == QAbstractSocket::ConnectedState && t.elapsed() < 2000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            client->waitForReadyRead(5);
        }
    }
    const std::string log = testing::internal::GetCapturedStderr();
    int lines = 0;
    for (auto at = log.find("refuses a connection"); at != std::string::npos; at = log.find("refuses a connection", at + 1))
        ++lines;
    EXPECT_GE(lines, 1);
    EXPECT_LE(lines, elapsed.elapsed() / 1000 + 2) << log;
    EXPECT_EQ(listener.liveConnections(), 1);
}

// Out of descriptors, an accept fails: the listener accepts again once
// there are some, rather than leave every later connect queued until it
// times out.
TEST_F(TlsListenerTest, AnAcceptThatFailsPausesTheListenerOnlyUntilItCanAccept)
{
    TlsListener listener(config_, 4);
    std::vector<QSslSocket*> started;
    QObject::connect(&listener, &TlsListener::connectionStarted, [&](QSslSocket* s) { started.push_back(s); });
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    QTcpSocket client;  // queued before the listener runs an event
    client.connectToHost(QHostAddress::LocalHost, listener.serverPort());
    ASSERT_TRUE(client.waitForConnected(2000));
    // No descriptor left below the limit, but poll's few: every number below
    // 256 taken, the limit at the next.
    std::vector<int> taken;
    for (int fd = ::dup(0); fd >= 0; fd = ::dup(0)) {
        taken.push_back(fd);
        if (fd >= 256) break;
    }
    ASSERT_FALSE(taken.empty());
    rlimit none = limit;
    none.rlim_cur = static_cast<rlim_t>(taken.back());
    ::close(taken.back());
    taken.pop_back();
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    for (int fd : taken) ::close(fd);
    EXPECT_TRUE(started.empty()) << "accepted without a descriptor";
    t.start();
    while (started.empty() && t.elapsed() < 3000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(started.size(), 1u) << "the listener stopped accepting for good";
    for (QSslSocket* s : started) delete s;
}

// Handshakes on their own thread: an encrypted socket is handed out; one
// that never starts its handshake is closed at the deadline, and a full
// listener drops it first for a newcomer.
TEST_F(TlsListenerTest, HandshakesOnTheirOwnThreadHandOutEncryptedSocketsAndEndInTime)
{
    TlsListener listener(config_, 2);
    listener.HandshakeOnOwnThread(1500);
    std::vector<QSslSocket*> started;
    QObject::connect(&listener, &TlsListener::connectionStarted, [&](QSslSocket* s) { started.push_back(s); });
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    auto run = [](int ms, const std::function<bool()>& until) {
        QElapsedTimer t;
        t.start();
        while (!until() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return until();
    };
    QTcpSocket silent;  // never says hello
    silent.connectToHost(QHostAddress::LocalHost, listener.serverPort());
    ASSERT_TRUE(silent.waitForConnected(2000));
    ASSERT_TRUE(run(2000, [&] { return listener.liveConnections() == 1; }));

    // TLS clients on threads of their own (this thread runs the listener),
    // connected until released.
    std::atomic<bool> release{false};
    auto handshake = [&] {
        return std::async(std::launch::async, [&, port = listener.serverPort(), cert = SecretsIn(dir_.path()).tlsCertPath] {
            QSslSocket client;
            QSslConfiguration c = client.sslConfiguration();
            c.setCaCertificates(QSslCertificate::fromPath(cert));
            client.setSslConfiguration(c);
            client.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
            const bool encrypted = client.waitForEncrypted(5000);
            while (!release) client.waitForReadyRead(10);
            return encrypted;
        });
    };
    auto first = handshake();
    ASSERT_TRUE(run(5000, [&] { return !started.empty(); }));
    EXPECT_TRUE(started.front()->isEncrypted());
    EXPECT_EQ(listener.liveConnections(), 2);

    // Full: the silent one is dropped for the newcomer.
    auto second = handshake();
    ASSERT_TRUE(run(5000, [&] { return started.size() == 2; }));
    EXPECT_EQ(listener.liveConnections(), 2);
    silent.waitForReadyRead(500);
    EXPECT_NE(silent.state(), QAbstractSocket::ConnectedState);
    release = true;
    EXPECT_TRUE(first.get());
    EXPECT_TRUE(second.get());
    delete started[0];
    delete started[1];

    // A silent one is closed at the deadline.
    QTcpSocket late;
    late.connectToHost(QHostAddress::LocalHost, listener.serverPort());
    ASSERT_TRUE(late.waitForConnected(2000));
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(run(5000, [&] {
        late.waitForReadyRead(1);
        return late.state() != QAbstractSocket::ConnectedState;
    }));
    EXPECT_GE(t.elapsed(), 1000);
}

}  // namespace
}  // namespace dealer::test
