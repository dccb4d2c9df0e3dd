#pragma once
// A TCP listener that hands out server-side TLS connections (TLS 1.2 or
// newer, this dealer's certificate), at most a fixed number at a time. A
// connection holds its place until it starts closing, not until it is gone:
// one that is writing its last bytes or waiting to be deleted makes room at
// once. An accept that fails (out of descriptors) pauses it briefly, never
// for good.

#include <QSslConfiguration>
#include <QTcpServer>

#include <functional>
#include <map>
#include <memory>

#include "server/log_line_limiter.h"

class QHostAddress;
class QSslSocket;
class QThread;

namespace dealer {

class TlsListener : public QTcpServer {
    Q_OBJECT
public:
    TlsListener(const QSslConfiguration& config, int maxConnections, QObject* parent = nullptr);
    ~TlsListener() override;

    // Loads the key and certificate; false with a reason when unusable.
    static bool MakeConfiguration(const QString& keyPath, const QString& certPath, QSslConfiguration* out,
                                  QString* error);

    // Handshakes run on a thread of their own, each within `deadlineMs`:
    // the listener's thread, which serves the clients already in, pays none
    // of their key work. connectionStarted then hands out encrypted sockets,
    // and a full listener drops its oldest handshake before asking MakeRoom.
    // Called before listen().
    void HandshakeOnOwnThread(int deadlineMs);

    // Open connections, in their handshake or after it; not those closing.
    int liveConnections() const { return live_; }
    // Asked when full: true when it dropped a connection to make room.
    void SetMakeRoom(std::function<bool()> makeRoom) { makeRoom_ = std::move(makeRoom); }
    // Asked first for each newcomer, with its address, before any socket is
    // made for it: false closes it at once, so a refusal costs an accept,
    // never a TLS object. It may make room itself.
    void SetAdmit(std::function<bool(const QHostAddress&)> admit) { admit_ = std::move(admit); }
    // Addresses whose handshakes a full listener never drops for a newcomer.
    void SetKept(std::function<bool(const QHostAddress&)> kept) { kept_ = std::move(kept); }

signals:
    // The socket is the receiver's; its handshake is under way (or done,
    // with handshakes on their own thread).
    void connectionStarted(QSslSocket* socket);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    class HandshakeWorker;
    struct HandedOver;

    // Counts the socket's place until it starts closing.
    void Hold(QSslSocket* socket);
    void Handed(quint64 id, QSslSocket* socket);
    void HandshakeFailed(quint64 id);
    bool DropOldestHandshake();
    // The peer of an accepted descriptor (null when unknown).
    static QHostAddress PeerOf(qintptr descriptor);
    static void Close(qintptr descriptor);
    void AcceptFailed();

    QSslConfiguration config_;
    int maxConnections_;
    int live_ = 0;
    std::function<bool()> makeRoom_;
    std::function<bool(const QHostAddress&)> admit_;
    std::function<bool(const QHostAddress&)> kept_;
    LogLineLimiter refusals_;  // a flood of connects writes a line a second, not one each
    // With handshakes on their own thread: the worker there and the
    // handshakes under way (steady milliseconds at their start).
    std::unique_ptr<QThread> thread_;
    HandshakeWorker* worker_ = nullptr;
    std::shared_ptr<HandedOver> handedOver_;
    struct Started {
        qint64 atMs = 0;
        bool kept = false;
    };
    std::map<quint64, Started> handshakes_;
    quint64 nextHandshake_ = 0;
};

}  // namespace dealer
