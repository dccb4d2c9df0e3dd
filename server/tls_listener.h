#pragma once
// A TCP listener that hands out server-side TLS connections (TLS 1.2 or
// newer, this dealer's certificate), at most a fixed number at a time. A
// connection holds its place until it starts closing, not until it is gone:
// one that is writing its last bytes or waiting to be deleted makes room at
// once.

#include <QSslConfiguration>
#include <QTcpServer>

#include <functional>

#include "server/log_line_limiter.h"

class QSslSocket;

namespace dealer {

class TlsListener : public QTcpServer {
    Q_OBJECT
public:
    TlsListener(const QSslConfiguration& config, int maxConnections, QObject* parent = nullptr);

    // Loads the key and certificate; false with a reason when unusable.
    static bool MakeConfiguration(const QString& keyPath, const QString& certPath, QSslConfiguration* out,
                                  QString* error);

    // Open connections, in their handshake or after it; not those closing.
    int liveConnections() const { return live_; }
    // Asked when full: true when it dropped a connection to make room.
    void SetMakeRoom(std::function<bool()> makeRoom) { makeRoom_ = std::move(makeRoom); }

signals:
    // The socket is the receiver's; its handshake is under way.
    void connectionStarted(QSslSocket* socket);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    QSslConfiguration config_;
    int maxConnections_;
    int live_ = 0;
    std::function<bool()> makeRoom_;
    LogLineLimiter refusals_;  // a flood of connects writes a line a second, not one each
};

}  // namespace dealer
