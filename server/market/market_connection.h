#pragma once
// One market-data connection of the dealer, in the clear (the data is
// public and the login carries no secret): whole frames in, a hello naming
// the server's role first, a login within 30 s, requests rate-limited, and
// the first bad frame or body closes it with a log line.

#include <QElapsedTimer>
#include <QTcpServer>

#include "libs/protocol/frame_codec.h"
#include "libs/protocol/market_records.h"
#include "server/framed_connection.h"

class QTcpSocket;

namespace dealer::market {

class MarketConnection : public FramedConnection {
    Q_OBJECT
public:
    static constexpr int kRequestsPerSecond = 200;

    MarketConnection(QTcpSocket* socket, const char* serverName, QObject* parent);

protected:
    bool AcceptFrame(const protocol::Frame& frame) override;

private:
    QElapsedTimer window_;
    int requestsInWindow_ = 0;
};

// A loopback listener holding at most `maxConnections` connections; each new
// one gets the hello of `role` at once.
class MarketListener : public QTcpServer {
    Q_OBJECT
public:
    MarketListener(protocol::market::ServerRole role, const char* serverName, int maxConnections,
                   QObject* parent = nullptr);
    int liveConnections() const { return live_; }
    // Listens on loopback at `port` (0: any free port); the error names the server.
    bool Open(quint16 port, QString* error);

signals:
    void connectionOpened(dealer::market::MarketConnection* connection);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    protocol::market::ServerRole role_;
    const char* serverName_;
    int maxConnections_;
    int live_ = 0;
};

}  // namespace dealer::market
