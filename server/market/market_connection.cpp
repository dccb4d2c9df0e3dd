#include "server/market/market_connection.h"

#include <QTcpSocket>

namespace dealer::market {

namespace wire = protocol::market;

MarketConnection::MarketConnection(QTcpSocket* socket, const char* serverName, QObject* parent)
    : FramedConnection(socket, serverName, kLoginMs, kIdleMs, parent)
{
    window_.start();
}

bool MarketConnection::AcceptFrame(const protocol::Frame& frame)
{
    if (window_.elapsed() >= 1000) {
        window_.restart();
        requestsInWindow_ = 0;
    }
    if (++requestsInWindow_ > kRequestsPerSecond) {
        Abort(QStringLiteral("too many requests"));
        return false;
    }
    if (!loggedIn() && frame.code != wire::kReqLogin && frame.code != wire::kReqHeartbeat) {
        Abort(QStringLiteral("request 0x%1 before the login").arg(frame.code, 0, 16));
        return false;
    }
    return true;
}

MarketListener::MarketListener(wire::ServerRole role, const char* serverName, int maxConnections, QObject* parent)
    : QTcpServer(parent), role_(role), serverName_(serverName), maxConnections_(maxConnections)
{
}

bool MarketListener::Open(quint16 port, QString* error)
{
    if (listen(QHostAddress::LocalHost, port)) return true;
    *error = QStringLiteral("%1 server: %2").arg(QLatin1String(serverName_), errorString());
    return false;
}

void MarketListener::incomingConnection(qintptr descriptor)
{
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    if (live_ >= maxConnections_) {
        qInfo("dealer %s: refusing a connection: %d open already", serverName_, live_);
        socket->abort();
        socket->deleteLater();
        return;
    }
    ++live_;
    auto* c = new MarketConnection(socket, serverName_, this);
    connect(c, &QObject::destroyed, this, [this] { --live_; });
    c->Send(wire::kAnsHello, 0, wire::Encode(wire::HelloRecord{wire::HelloRecord::kMagic, static_cast<uint32_t>(role_), 1}));
    emit connectionOpened(c);
}

}  // namespace dealer::market
