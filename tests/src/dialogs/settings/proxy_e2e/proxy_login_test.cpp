// End to end: the proxy saved in [SetWeb] is what the hub's next connect
// goes through. A small HTTP CONNECT proxy in the test relays to the
// in-process dealer and records the targets it was asked for.
#include "tests/src/trade/hub/hub_dealer_fixture.h"

#include "app/config/config.h"
#include "app/secrets/secret_store.h"
#include "dialogs/settings/proxy_setting.h"
#include "platform/profile_ini.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// Accepts clients on a loopback port and reads each one's request head. It notes the CONNECT
// target, opens a socket to it and, once connected, passes bytes both ways unchanged. All of it
// runs on Qt signals, so it makes progress only while the event loop runs.
class ConnectProxy : public QObject {
public:
    ConnectProxy()
    {
        // Port 0 lets the system pick a free port, which Port() then reports.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so the queue is emptied.
            while (QTcpSocket* client = m_server.nextPendingConnection())
                Serve(client);
        });
    }
    int Port() const { return m_server.serverPort(); }
    QStringList targets;  // "host:port" of each CONNECT

private:
    void Serve(QTcpSocket* client)
    {
        auto* buffer = new QByteArray;
        // The readyRead lambda copies this empty pointer and, being mutable, keeps its own copy
        // between calls; that copy decides between request head and tunnel.
        QPointer<QTcpSocket> upstream;
        QObject::connect(client, &QTcpSocket::disconnected, client, [client, buffer] {
            delete buffer;
            client->deleteLater();
        });
        QObject::connect(client, &QTcpSocket::readyRead, client, [this, client, buffer, upstream]() mutable {
            if (upstream) {
                upstream->write(client->readAll());
                return;
            }
            buffer->append(client->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            // The head may arrive in pieces; without the blank line yet, wait for more.
            if (end < 0)
                return;
            const QList<QByteArray> request = buffer->left(end).split('\n').first().trimmed().split(' ');
            // Bytes after the blank line already belong to the tunnel, so they are held until the
            // upstream socket is connected.
            const QByteArray rest = buffer->mid(end + 4);
            if (request.size() < 2 || request[0] != "CONNECT") {
                client->write("HTTP/1.1 405 Method Not Allowed\r\n\r\n");
                client->disconnectFromHost();
                return;
            }
            targets << QString::fromLatin1(request[1]);
            const qsizetype colon = request[1].lastIndexOf(':');
            // As a child of the client, the upstream socket is deleted with it.
            upstream = new QTcpSocket(client);
            QTcpSocket* up = upstream;
            QObject::connect(up, &QTcpSocket::readyRead, client, [client, up] { client->write(up->readAll()); });
            QObject::connect(up, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
            QObject::connect(up, &QTcpSocket::connected, client, [client, up, rest] {
                client->write("HTTP/1.1 200 Connection established\r\n\r\n");
                if (!rest.isEmpty())
                    up->write(rest);
            });
            up->connectToHost(QString::fromLatin1(request[1].left(colon)), request[1].mid(colon + 1).toUShort());
        });
    }

    QTcpServer m_server;
};

class ProxyLoginTest : public hubtest::HubAgainstDealer {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        platform::SetDataDirForTesting(m_data.path() + QLatin1Char('/'));
        platform::ClearProfileCache();
        SetSecretStore(std::make_unique<InMemorySecretStore>());
        GetConfig()->SetEnvironment(true);
        // The base creates the hub, so the proxy source can be set only afterwards; folder and
        // store are ready before it.
        HubAgainstDealer::SetUp();
        // The hub gets the function, not its result, so a proxy saved later counts at the next
        // connect.
        hub_->SetProxySource(LoadHubProxySettings);
    }
    void TearDown() override
    {
        // The hub goes first, while the store and folder its proxy source reads still exist.
        HubAgainstDealer::TearDown();
        SetSecretStore(nullptr);
        platform::SetDataDirForTesting(QString());
        platform::ClearProfileCache();
    }
    void SaveProxy(int kind)
    {
        ProxySettingTexts t;
        t.kind = kind;
        t.address = QStringLiteral("127.0.0.1");
        t.port = QString::number(m_proxy.Port());
        ASSERT_NE(SaveProxySetting(t), ProxySaveResult::WriteFailed);
    }

    QTemporaryDir m_data;
    ConnectProxy m_proxy;
};

TEST_F(ProxyLoginTest, KindTwoLogsInThroughTheProxyKindZeroDirectly)
{
    SaveProxy(0);
    LogIn();
    // The same address and port are saved with kind 0, so only the kind keeps the proxy out.
    EXPECT_TRUE(m_proxy.targets.isEmpty());
    hub_->LogoutAndReset();

    SaveProxy(2);
    hub_->SetTradeHosts({DealerHost()});
    hub_->StartLogin(false);
    ASSERT_TRUE(WaitFor([&] { return hub_->sessionState(0) == LoggedIn; })) << "login steps: " << view_.StepsText();
    // Exactly one CONNECT, naming the dealer, shows that the login went through the proxy.
    EXPECT_EQ(m_proxy.targets, QStringList{QStringLiteral("127.0.0.1:%1").arg(DealerHost().port)});
}

}  // namespace
