#pragma once
// One market-data connection of the dealer, in the clear (the data is
// public and the login carries no secret): whole frames in, a hello naming
// the server's role first, a login within 30 s, requests rate-limited, and
// the first bad frame or body closes it with a log line.

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTimer>

#include "libs/protocol/frame_codec.h"
#include "libs/protocol/market_records.h"

class QTcpSocket;

namespace dealer::market {

class MarketConnection : public QObject {
    Q_OBJECT
public:
    static constexpr int kLoginMs = 30 * 1000;
    static constexpr int kIdleMs = 180 * 1000;
    static constexpr int kRequestsPerSecond = 200;
    static constexpr qint64 kMaxQueuedBytes = 16 << 20;

    MarketConnection(QTcpSocket* socket, const char* serverName, QObject* parent);

    void Send(uint16_t code, uint32_t seq, const QByteArray& body, bool compress = false);
    void Abort(const QString& reason);
    void MarkLoggedIn();
    bool loggedIn() const { return loggedIn_; }
    bool closing() const { return closing_; }
    qint64 bytesToWrite() const;
    QString peer() const { return peer_; }

signals:
    void frameReceived(const protocol::Frame& frame);
    void closed();

private:
    void OnReadyRead();
    void FinishClose();

    QTcpSocket* socket_;
    const char* serverName_;
    protocol::FrameReader reader_;
    QTimer idle_, login_;
    QElapsedTimer window_;
    int requestsInWindow_ = 0;
    QString peer_;
    bool loggedIn_ = false, closing_ = false, finished_ = false;
};

// A loopback listener holding at most `maxConnections` connections; each new
// one gets the hello of `role` at once.
class MarketListener : public QTcpServer {
    Q_OBJECT
public:
    MarketListener(protocol::market::ServerRole role, const char* serverName, int maxConnections,
                   QObject* parent = nullptr);
    int liveConnections() const { return live_; }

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
