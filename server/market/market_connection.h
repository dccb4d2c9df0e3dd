#pragma once
// One market-data connection of the dealer, in the clear (the data is
// public and the login carries no secret): whole frames in, a hello naming
// the server's role first, a login within 30 s, requests rate-limited, and
// the first bad frame or body closes it with a log line.

#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>

#include <atomic>
#include <functional>
#include <vector>

#include "libs/protocol/frame_codec.h"
#include "libs/protocol/market_records.h"
#include "server/framed_connection.h"
#include "server/log_line_limiter.h"

class QTcpSocket;

namespace dealer::market {

class MarketConnection : public FramedConnection {
    Q_OBJECT
public:
    static constexpr int kRequestsPerSecond = 200;

    MarketConnection(QTcpSocket* socket, const char* serverName, int loginMs, int idleMs, QObject* parent);

    QString loginName;  // set when the login is taken

    // How far it got, for a full listener choosing whom to close.
    ConnectionMark progress() const;

protected:
    bool AcceptFrame(const protocol::Frame& frame) override;

private:
    QElapsedTimer window_;
    int requestsInWindow_ = 0;
    qint64 openedMs_ = 0;
};

struct MarketLimits {
    // When full, a newcomer takes the place of the least useful connection
    // of the network holding most (and of its address holding most).
    int maxConnections = 64;
    int loginMs = FramedConnection::kLoginMs;
    int idleMs = FramedConnection::kIdleMs;
    int connectionsPerName = 16;
    // A newcomer of the network and address holding most replaces its own
    // connection quiet longest once quiet this long; a connection has as
    // long to log in before it counts as one that never does.
    int evictQuietMs = 2'000;
    // Connections from one address prefix (/24, /64): past it a newcomer of
    // the prefix takes the place of one of its own, so one network never
    // holds the whole listener.
    int connectionsPerPrefix = 48;
};

// A loopback listener holding a bounded number of connections; each new one
// gets the hello of `role` at once.
class MarketListener : public QTcpServer {
    Q_OBJECT
public:
    static constexpr int kAcceptBurst = 32;  // connections accepted before other work runs

    MarketListener(protocol::market::ServerRole role, const char* serverName, MarketLimits limits,
                   QObject* parent = nullptr);
    int liveConnections() const { return live_.load(); }  // any thread
    // Takes the login of `c` under `name`: false (and the login state
    // refused, the connection closed) when the name holds its share already.
    bool TakeLogin(MarketConnection* c, const QString& name);
    // Listens on loopback at `port` (0: any free port); the error names the server.
    bool Open(quint16 port, QString* error);
    // New connections are closed at once for the next `ms` (any thread).
    void RefuseFor(int ms);
    // Whether work for a connection is under way (its answers are made):
    // such connections are closed to make room last.
    void SetWorking(std::function<bool(const MarketConnection*)> working) { working_ = std::move(working); }

signals:
    void connectionOpened(dealer::market::MarketConnection* connection);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    // Lets in or refuses the connections accepted since the last call.
    void AdmitPending();
    void Admit(QTcpSocket* socket);
    // Of the open connections, one closed for a newcomer from `address`
    // (only from its own network when `ownNetworkOnly`): false when none may go.
    bool MakeRoom(const QString& address, bool ownNetworkOnly, qint64 quietMs);

    protocol::market::ServerRole role_;
    const char* serverName_;
    MarketLimits limits_;
    std::atomic<int> live_{0};
    std::atomic<qint64> refuseUntilMs_{0};  // steady-clock ms
    std::vector<QPointer<MarketConnection>> connections_;  // oldest first
    std::function<bool(const MarketConnection*)> working_;
    LogLineLimiter logLines_;
    bool admitQueued_ = false;
};

}  // namespace dealer::market
