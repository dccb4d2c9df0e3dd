#include "server/market/market_connection.h"

#include "server/login_gate.h"

#include <QTcpSocket>

#include <algorithm>
#include <chrono>

namespace dealer::market {

namespace wire = protocol::market;

MarketConnection::MarketConnection(QTcpSocket* socket, const char* serverName, int loginMs, int idleMs,
                                   QObject* parent)
    : FramedConnection(socket, serverName, loginMs, idleMs, parent)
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

namespace {

qint64 MarketListenerSteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

MarketListener::MarketListener(wire::ServerRole role, const char* serverName, MarketLimits limits, QObject* parent)
    : QTcpServer(parent), role_(role), serverName_(serverName), limits_(limits)
{
}

bool MarketListener::TakeLogin(MarketConnection* c, const QString& name)
{
    int sameName = 0;
    for (const QPointer<FramedConnection>& other : connections_) {
        const auto* m = static_cast<const MarketConnection*>(other.data());
        if (m && m != c && !m->closing() && m->loggedIn() && m->loginName == name) ++sameName;
    }
    if (sameName >= limits_.connectionsPerName) {
        c->Send(wire::kAnsLoginState, 0, wire::Encode(wire::LoginStateRecord{role_ == wire::ServerRole::kHistory ? 1 : 0, -1, 0}));
        c->Close(QStringLiteral("login slots of the name full"));
        return false;
    }
    c->loginName = name;
    c->MarkLoggedIn();
    return true;
}

bool MarketListener::Open(quint16 port, QString* error)
{
    setListenBacklogSize(kListenBacklog);
    if (listen(QHostAddress::LocalHost, port)) return true;
    *error = QStringLiteral("%1 server: %2").arg(QLatin1String(serverName_), errorString());
    return false;
}

void MarketListener::RefuseFor(int ms)
{
    refuseUntilMs_ = MarketListenerSteadyMs() + std::max(0, ms);
}

void MarketListener::incomingConnection(qintptr descriptor)
{
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    if (MarketListenerSteadyMs() < refuseUntilMs_.load()) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    std::erase_if(connections_, [](const auto& c) { return c.isNull(); });
    const QString prefix = AddressPrefix(socket->peerAddress().toString());
    // Connections closed to make room are gone for this count, though not
    // yet destroyed: under a flood that takes a while, and counting them
    // would refuse every other network.
    std::vector<QPointer<FramedConnection>> sameNetwork;
    int active = 0;
    for (const QPointer<FramedConnection>& c : connections_) {
        if (!c || c->closing()) continue;
        ++active;
        if (AddressPrefix(c->peerAddress()) == prefix) sameNetwork.push_back(c);
    }
    if (static_cast<int>(sameNetwork.size()) >= limits_.connectionsPerPrefix &&
        !FramedConnection::DropLeastProgress(sameNetwork, 0)) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    if (active >= limits_.maxConnections && !FramedConnection::DropLeastProgress(connections_, limits_.evictQuietMs)) {
        qInfo("dealer %s: refusing a connection: %d open already", serverName_, active);
        socket->abort();
        socket->deleteLater();
        return;
    }
    ++live_;
    auto* c = new MarketConnection(socket, serverName_, limits_.loginMs, limits_.idleMs, this);
    connections_.push_back(c);
    connect(c, &QObject::destroyed, this, [this] { --live_; });
    c->Send(wire::kAnsHello, 0, wire::Encode(wire::HelloRecord{wire::HelloRecord::kMagic, static_cast<uint32_t>(role_), 1}));
    emit connectionOpened(c);
}

}  // namespace dealer::market
