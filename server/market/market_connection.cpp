/*
 * Accepts loopback connections, decides which may stay and screens what they send.
 * incomingConnection only wraps the descriptor and queues the socket; AdmitPending, posted once
 * for a burst, passes each socket to Admit, which counts the open connections and has MakeRoom
 * close one where a limit is reached, or else refuses the newcomer. An admitted connection is sent
 * the hello, then connectionOpened lets the owner attach its handlers. From there AcceptFrame
 * checks the rate and the login state of frames, and TakeLogin applies the share of each name.
 */
#include "server/market/market_connection.h"

#include "server/login_gate.h"
#include "server/network_share_eviction.h"

#include <QTcpSocket>

#include <algorithm>
#include <chrono>

namespace dealer::market {

namespace wire = protocol::market;

MarketConnection::MarketConnection(QTcpSocket* socket, const char* serverName, int loginMs, int idleMs,
                                   QObject* parent)
    : FramedConnection(socket, serverName, loginMs, idleMs, parent), openedMs_(SteadyMs())
{
    window_.start();
}

ConnectionMark MarketConnection::progress() const
{
    if (closing()) return {};
    // Quiet time runs from the last request once logged in, and from the opening before that, so a
    // connection that never logs in is judged by its age.
    if (loggedIn()) return {ConnectionProgress::kIdle, lastRequestMs()};
    return {ConnectionProgress::kNoRequest, openedMs_};
}

bool MarketConnection::AcceptFrame(const protocol::Frame& frame)
{
    // The window starts anew with the first frame that comes a second or more after its start.
    // Within one window the 200th frame passes and the 201st aborts the connection; heartbeats
    // count too.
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

MarketListener::MarketListener(wire::ServerRole role, const char* serverName, MarketLimits limits, QObject* parent)
    : QTcpServer(parent), role_(role), serverName_(serverName), limits_(limits)
{
    // Connects refused or closed at once come back at once: accepting every
    // one that waits before turning to anything else kept the logins of
    // connections already let in waiting for seconds. A burst of accepts
    // ends here, the rest of the thread's work runs, then they are let in.
    setMaxPendingConnections(kAcceptBurst);
}

bool MarketListener::TakeLogin(MarketConnection* c, const QString& name)
{
    // Closing connections give up their place at once. With a limit of 16, sixteen others logged
    // in under the name refuse `c`.
    int sameName = 0;
    for (const QPointer<MarketConnection>& m : connections_) {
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
    // Has to precede listen(), which is where the backlog size is applied.
    setListenBacklogSize(kListenBacklog);
    if (listen(QHostAddress::LocalHost, port)) return true;
    *error = QStringLiteral("%1 server: %2").arg(QLatin1String(serverName_), errorString());
    return false;
}

void MarketListener::RefuseFor(int ms)
{
    // Each call replaces the end set by an earlier one, so a shorter time shortens the refusal and
    // 0 ends it.
    refuseUntilMs_ = SteadyNowMs() + std::max(0, ms);
}

bool MarketListener::MakeRoom(const QString& address, bool ownNetworkOnly, qint64 quietMs)
{
    const QString network = AddressPrefix(address);
    // Parallel lists: the index picked from `marks` names the connection in `of`, so both are
    // filled together, after the filters.
    std::vector<PeerConnectionMark> marks;
    std::vector<MarketConnection*> of;
    for (const QPointer<MarketConnection>& c : connections_) {
        if (!c || c->closing()) continue;
        PeerConnectionMark m{c->progress(), working_ && working_(c), c->peerAddress(), c->peerAddress()};
        m.network = AddressPrefix(m.address);
        if (ownNetworkOnly && m.network != network) continue;
        marks.push_back(std::move(m));
        of.push_back(c);
    }
    const int i = NetworkShareVictim(marks, network, address, SteadyNowMs(), quietMs);
    if (i < 0) return false;
    of[i]->Abort(marks[i].mark.progress == ConnectionProgress::kIdle
                     ? QStringLiteral("the least useful connection while the listener is full")
                     : QStringLiteral("no login while the listener is full"));
    return true;
}

void MarketListener::incomingConnection(qintptr descriptor)
{
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    addPendingConnection(socket);
    // One posted call serves every socket queued before it runs.
    if (admitQueued_) return;
    admitQueued_ = true;
    QMetaObject::invokeMethod(this, &MarketListener::AdmitPending, Qt::QueuedConnection);
}

void MarketListener::AdmitPending()
{
    // Cleared before the loop, so a socket accepted from here on posts a call of its own.
    admitQueued_ = false;
    while (QTcpSocket* socket = nextPendingConnection()) Admit(socket);
}

void MarketListener::Admit(QTcpSocket* socket)
{
    // Gone while it waited (its address with it): nothing to let in.
    if (socket->state() != QAbstractSocket::ConnectedState || SteadyNowMs() < refuseUntilMs_.load()) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    std::erase_if(connections_, [](const auto& c) { return c.isNull(); });
    const QString address = socket->peerAddress().toString();
    const QString prefix = AddressPrefix(address);
    // Connections closed to make room are gone for these counts, though not
    // yet destroyed: under a flood that takes a while, and counting them
    // would refuse every other network.
    int active = 0, ofNetwork = 0;
    for (const QPointer<MarketConnection>& c : connections_) {
        if (!c || c->closing()) continue;
        ++active;
        if (AddressPrefix(c->peerAddress()) == prefix) ++ofNetwork;
    }
    bool room = true;
    if (ofNetwork >= limits_.connectionsPerPrefix) {
        room = MakeRoom(address, true, 0);
        // The closed one no longer counts: with 64 open at a limit of 64, 63 remain and the check
        // below does not close a second.
        if (room) --active;
    }
    if (room && active >= limits_.maxConnections) room = MakeRoom(address, false, limits_.evictQuietMs);
    if (!room) {
        int dropped = 0;
        if (logLines_.Allow("refused", &dropped))
            qInfo("dealer %s: refusing a connection of %s: %d open already (%d more refused since the last line)",
                  serverName_, qPrintable(address), active, dropped);
        socket->abort();
        socket->deleteLater();
        return;
    }
    // live_ falls only when the object is destroyed, so it can exceed the active count above while
    // closed connections linger.
    ++live_;
    auto* c = new MarketConnection(socket, serverName_, limits_.loginMs, limits_.idleMs, this);
    connections_.push_back(c);
    connect(c, &QObject::destroyed, this, [this] { --live_; });
    // Sent before the owner hears of the connection, so the hello precedes whatever its handlers
    // send.
    c->Send(wire::kAnsHello, 0, wire::Encode(wire::HelloRecord{wire::HelloRecord::kMagic, static_cast<uint32_t>(role_), 1}));
    emit connectionOpened(c);
}

}  // namespace dealer::market
