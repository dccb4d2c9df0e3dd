#pragma once
// One framed connection of the dealer: reads whole frames, keeps the idle and
// login deadlines, bounds what waits to be sent, and closes on the first bad
// frame with a log line naming the peer and the fault (never the content).
// The same for the TLS connections and the market-data ones in the clear.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <vector>

#include "libs/protocol/frame_codec.h"
#include "libs/protocol/record_codec.h"
#include "server/connection_eviction.h"
#include "server/log_line_limiter.h"

class QTcpSocket;

namespace dealer {

class FramedConnection : public QObject {
    Q_OBJECT
public:
    static constexpr int kIdleMs = 180 * 1000;
    static constexpr int kLoginMs = 30 * 1000;
    static constexpr qint64 kMaxQueuedBytes = 16 << 20;
    static constexpr int kLastWordLingerMs = 3000;
    // A closing connection whose peer does not read what is queued is
    // dropped after this long: the object does not wait for it for ever.
    static constexpr int kCloseWriteMs = 3000;

    // loginMs 0: no login deadline (the idle time alone closes it).
    FramedConnection(QTcpSocket* socket, const char* serverName, int loginMs, int idleMs, QObject* parent);

    void Send(uint16_t code, uint32_t seq, const QByteArray& body, bool compress = false);
    template <class T>
    void SendRecord(uint16_t code, uint32_t seq, const T& record, bool compress = false)
    {
        QByteArray body;
        if (!protocol::EncodeRecord(record, body)) {
            Close(QStringLiteral("cannot encode an answer 0x%1").arg(code, 0, 16));
            return;
        }
        Send(code, seq, body, compress);
    }
    // Closes once what is queued is written (within kCloseWriteMs); a log
    // line with the reason.
    void Close(const QString& reason);
    // For a last word the peer must read (a forced logout): stops handling
    // its frames but keeps reading until the peer leaves, or closes after
    // kLastWordLingerMs. Closing on requests the peer is still sending would
    // reset the connection and could lose the last word with it.
    void CloseAfterLastWord(const QString& reason);
    // Closes at once, dropping what is queued.
    void Abort(const QString& reason);

    void MarkLoggedIn();
    bool loggedIn() const { return loggedIn_; }
    // A login is being checked: a second one closes the connection.
    void MarkLoginStarted() { loginStarted_ = true; }
    bool loginStarted() const { return loginStarted_; }
    bool closing() const { return closing_; }
    QString peer() const { return peer_; }
    QString peerAddress() const;
    qint64 bytesToWrite() const;

    uint32_t accountId = 0;

    // A log line about this connection, at most one a second of each kind.
    void LogLimited(const char* kind, const QString& line);

    // A full listener makes room: of `connections`, the one longest in its
    // handshake, else the one longest without a login (nor one being
    // checked), else the logged-in one longest without a request once quiet
    // for `quietMs` (kNeverQuiet: never) is dropped. False when none is.
    static bool DropLeastProgress(const std::vector<QPointer<FramedConnection>>& connections, qint64 quietMs,
                                  const std::function<bool(const FramedConnection&)>& kept = {});
    // Milliseconds of a steady clock at the last frame after the login (or at the login).
    qint64 lastRequestMs() const { return lastRequestMs_; }
    static qint64 SteadyMs();

signals:
    void frameReceived(const protocol::Frame& frame);
    void closed();

protected:
    // Called for each whole frame before it is handed on: false drops the
    // connection (the override calls Abort with its reason).
    virtual bool AcceptFrame(const protocol::Frame& frame) { return true; }

private:
    void OnReadyRead();
    void FinishClose();
    // Writes what is queued and disconnects, aborting after kCloseWriteMs.
    void Disconnect();
    // "closing", "dropping" or "disconnected" and the reason: every line for
    // a logged-in client, limited for one that never logged in or that a
    // full listener dropped.
    void LogClose(const char* what, const QString& reason);

    QTcpSocket* socket_;
    const char* serverName_;
    protocol::FrameReader reader_;
    QTimer idle_;
    QTimer login_;
    QString peer_;
    QString address_;
    LogLineLimiter logLines_;
    qint64 openedMs_ = 0;
    qint64 lastRequestMs_ = 0;
    bool loggedIn_ = false;
    bool loginStarted_ = false;
    bool closing_ = false;
    bool finished_ = false;
    bool evicted_ = false;
};

}  // namespace dealer
