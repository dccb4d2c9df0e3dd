#pragma once
// One market-data connection of the dealer, in the clear (the data is
// public and the login carries no secret): whole frames in, a hello naming
// the server's role first, a login within 30 s, requests rate-limited, and
// the first bad frame or body closes it with a log line.

#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>

#include <atomic>

#include <vector>

#include "libs/protocol/frame_codec.h"
#include "libs/protocol/market_records.h"
#include "server/framed_connection.h"

class QTcpSocket;

namespace dealer::market {

class MarketConnection : public FramedConnection {
    Q_OBJECT
public:
    static constexpr int kRequestsPerSecond = 200;

    MarketConnection(QTcpSocket* socket, const char* serverName, int loginMs, int idleMs, QObject* parent);

    QString loginName;  // set when the login is taken

protected:
    bool AcceptFrame(const protocol::Frame& frame) override;

private:
    QElapsedTimer window_;
    int requestsInWindow_ = 0;
};

struct MarketLimits {
    int maxConnections = 64;  // when full, the oldest connection without a login makes room
    int loginMs = FramedConnection::kLoginMs;
    int idleMs = FramedConnection::kIdleMs;
    int connectionsPerName = 16;
    // A full listener closes the logged-in connection quiet longest, once it
    // has been quiet this long, rather than refuse the newcomer.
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
    MarketListener(protocol::market::ServerRole role, const char* serverName, MarketLimits limits,
                   QObject* parent = nullptr);
    int liveConnections() const { return live_; }
    // Takes the login of `c` under `name`: false (and the login state
    // refused, the connection closed) when the name holds its share already.
    bool TakeLogin(MarketConnection* c, const QString& name);
    // Listens on loopback at `port` (0: any free port); the error names the server.
    bool Open(quint16 port, QString* error);
    // New connections are closed at once for the next `ms` (any thread).
    void RefuseFor(int ms);

signals:
    void connectionOpened(dealer::market::MarketConnection* connection);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    protocol::market::ServerRole role_;
    const char* serverName_;
    MarketLimits limits_;
    int live_ = 0;
    std::atomic<qint64> refuseUntilMs_{0};  // steady-clock ms
    std::vector<QPointer<FramedConnection>> connections_;  // oldest first
};

}  // namespace dealer::market
