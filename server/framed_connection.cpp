/*
 * Turns a socket's byte stream into whole frames and brings each connection to a single end. Bytes
 * go from OnReadyRead through the frame reader and AcceptFrame to the frameReceived signal, and
 * answers go back through Send. Close, CloseAfterLastWord and Abort end the connection from this
 * side; closing_ marks that an end has begun, after which frames are no longer handled and Send
 * does nothing. These paths lead to FinishClose, where finished_ lets closed() out once before the
 * object is deleted. DropLeastProgress picks a connection to abort when the listener is full.
 */
#include "server/framed_connection.h"

#include <QSslSocket>

namespace dealer {
namespace {

// Lines about connections that never logged in or that a full listener
// dropped, shared by every connection of the process: a flood of them from
// many addresses writes a line a second of each server and reason, with the
// count left out.
LogLineLimiter& StrangerLines()
{
    static LogLineLimiter lines;
    return lines;
}

}  // namespace

FramedConnection::FramedConnection(QTcpSocket* socket, const char* serverName, int loginMs, int idleMs,
                                   QObject* parent)
    : QObject(parent), socket_(socket), serverName_(serverName)
{
    socket_->setParent(this);
    // Answers are several small frames: no waiting for acknowledgements between them.
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Kept: a socket the peer has reset forgets its peer's address.
    address_ = socket_->peerAddress().toString();
    peer_ = QStringLiteral("%1:%2").arg(address_).arg(socket_->peerPort());
    openedMs_ = SteadyMs();
    idle_.setSingleShot(true);
    idle_.setInterval(idleMs);
    connect(&idle_, &QTimer::timeout, this, [this] { Abort(QStringLiteral("idle too long")); });
    idle_.start();
    if (loginMs > 0) {
        login_.setSingleShot(true);
        login_.setInterval(loginMs);
        connect(&login_, &QTimer::timeout, this, [this] { Abort(QStringLiteral("no login in time")); });
        login_.start();
    }
    connect(socket_, &QTcpSocket::readyRead, this, &FramedConnection::OnReadyRead);
    connect(socket_, &QTcpSocket::disconnected, this, [this] {
        if (!closing_) LogClose("disconnected", QString());
        closing_ = true;
        FinishClose();
    });
    connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        // An error that leaves the socket connected is passed over; should the connection go, the
        // disconnected handler ends it.
        if (socket_->state() != QAbstractSocket::ConnectedState && !closing_)
            Abort(QStringLiteral("socket error: %1").arg(socket_->errorString()));
    });
    if (auto* tls = qobject_cast<QSslSocket*>(socket_))
        connect(tls, &QSslSocket::sslErrors, this, [this](const QList<QSslError>&) {
            Abort(QStringLiteral("TLS handshake failed"));
        });
    // A socket whose handshake ran elsewhere may hold a request already.
    if (socket_->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &FramedConnection::OnReadyRead, Qt::QueuedConnection);
}

qint64 FramedConnection::bytesToWrite() const { return socket_->bytesToWrite(); }

QString FramedConnection::peerAddress() const { return address_; }

void FramedConnection::LogLimited(const char* kind, const QString& line)
{
    int dropped = 0;
    if (!logLines_.Allow(kind, &dropped)) return;
    if (dropped > 0) qInfo("dealer %s: %s: %s (%d more like it left out)", serverName_, qPrintable(peer_), qPrintable(line), dropped);
    else qInfo("dealer %s: %s: %s", serverName_, qPrintable(peer_), qPrintable(line));
}

bool FramedConnection::DropLeastProgress(const std::vector<QPointer<FramedConnection>>& connections, qint64 quietMs,
                                         const std::function<bool(const FramedConnection&)>& kept)
{
    // One mark per connection, in the same order, so the index from LeastProgress fits both
    // vectors; an empty pointer gets a mark too, for that reason.
    std::vector<ConnectionMark> marks;
    marks.reserve(connections.size());
    for (const QPointer<FramedConnection>& c : connections) {
        ConnectionMark m;
        if (!c || c->closing() || (c->loginStarted() && !c->loggedIn()) || (kept && kept(*c)))
            m.progress = ConnectionProgress::kBusy;
        else if (c->loggedIn()) m = {ConnectionProgress::kIdle, c->lastRequestMs_};
        else if (auto* tls = qobject_cast<QSslSocket*>(c->socket_); tls && !tls->isEncrypted())
            m = {ConnectionProgress::kHandshake, c->openedMs_};
        else m = {ConnectionProgress::kNoRequest, c->openedMs_};
        marks.push_back(m);
    }
    const int i = LeastProgress(marks, SteadyMs(), quietMs);
    if (i < 0) return false;
    // Set before Abort, whose log line would otherwise bypass the limiter for a logged-in client.
    connections[i]->evicted_ = true;
    connections[i]->Abort(marks[i].progress == ConnectionProgress::kIdle
                              ? QStringLiteral("the quietest connection while the listener is full")
                              : QStringLiteral("no login while the listener is full"));
    return true;
}

void FramedConnection::LogClose(const char* what, const QString& reason)
{
    const QString tail = reason.isEmpty() ? QString() : QStringLiteral(": ") + reason;
    if (loggedIn_ && !evicted_) {
        qInfo("dealer %s: %s %s%s", serverName_, what, qPrintable(peer_), qPrintable(tail));
        return;
    }
    int dropped = 0;
    // The key leaves out the peer: if 500 connections are dropped for the same reason within one
    // second, the first writes its line and the next one after that second reports 499 left out.
    if (!StrangerLines().Allow(std::string(serverName_) + ' ' + what + tail.toStdString(), &dropped)) return;
    if (dropped > 0)
        qInfo("dealer %s: %s %s%s (%d more connections like it left out)", serverName_, what, qPrintable(peer_),
              qPrintable(tail), dropped);
    else qInfo("dealer %s: %s %s%s", serverName_, what, qPrintable(peer_), qPrintable(tail));
}

qint64 FramedConnection::SteadyMs() { return SteadyNowMs(); }

void FramedConnection::MarkLoggedIn()
{
    loggedIn_ = true;
    // Without this a client that has just logged in would carry 0 and look quiet for the whole run
    // of the clock.
    lastRequestMs_ = SteadyMs();
    login_.stop();
}

void FramedConnection::OnReadyRead()
{
    // The socket is still drained while closing, so what the peer goes on sending does not pile up
    // in it.
    if (closing_) {
        socket_->readAll();
        return;
    }
    reader_.append(socket_->readAll());
    protocol::Frame frame;
    for (;;) {
        const protocol::FrameReader::Result r = reader_.next(frame);
        if (r == protocol::FrameReader::Result::kNeedMore) return;
        if (r == protocol::FrameReader::Result::kError) {
            Abort(QStringLiteral("bad frame: %1").arg(reader_.error()));
            return;
        }
        if (!AcceptFrame(frame)) return;
        // Echoes before a login keep nothing alive: the login deadline stands.
        if (loggedIn_) {
            idle_.start();
            lastRequestMs_ = SteadyMs();
        }
        emit frameReceived(frame);
        // A handler may have closed the connection, and the frames left in the reader are then not
        // handed on. The object itself still exists here, as FinishClose deletes it through
        // deleteLater.
        if (closing_) return;
    }
}

void FramedConnection::Send(uint16_t code, uint32_t seq, const QByteArray& body, bool compress)
{
    if (closing_) return;
    // Checked before the new frame is added: with 16 MiB or less waiting the frame is still
    // queued, so the total can pass the limit by one frame.
    if (socket_->bytesToWrite() > kMaxQueuedBytes) {
        Abort(QStringLiteral("the peer reads too slowly"));
        return;
    }
    QByteArray frame;
    if (!protocol::EncodeFrame(code, seq, body, frame, compress)) {
        qWarning("dealer %s: an answer 0x%x to %s is over the frame limit", serverName_, code, qPrintable(peer_));
        return;
    }
    socket_->write(frame);
}

void FramedConnection::Close(const QString& reason)
{
    if (closing_) return;
    LogClose("closing", reason);
    // Set before Disconnect, so the disconnected handler, which may run inside it, logs no second
    // line.
    closing_ = true;
    idle_.stop();
    login_.stop();
    Disconnect();
}

void FramedConnection::Disconnect()
{
    socket_->disconnectFromHost();  // writes what is queued first
    // With nothing left to write the socket can be disconnected already; finished_ makes a
    // repeated FinishClose harmless.
    if (socket_->state() == QAbstractSocket::UnconnectedState) {
        FinishClose();
        return;
    }
    // A peer that never reads would keep this object, and its memory, alive.
    QTimer::singleShot(kCloseWriteMs, this, [this] {
        if (finished_) return;
        socket_->abort();
        FinishClose();
    });
}

void FramedConnection::CloseAfterLastWord(const QString& reason)
{
    if (closing_) return;
    qInfo("dealer %s: closing %s once it has read: %s", serverName_, qPrintable(peer_), qPrintable(reason));
    closing_ = true;  // its frames are read and dropped from now on
    idle_.stop();
    login_.stop();
    // This linger and the write limit in Disconnect add up: a peer that neither leaves nor reads
    // is dropped after about 6 seconds, 3000 ms for each.
    QTimer::singleShot(kLastWordLingerMs, this, [this] {
        if (!finished_) Disconnect();
    });
}

// Reached from the disconnected signal, from Disconnect and its timer, and from the queued call in
// Abort; the flag keeps closed() to one emission.
void FramedConnection::FinishClose()
{
    if (finished_) return;
    finished_ = true;
    emit closed();
    deleteLater();
}

// Also cuts short a Close under way, so it does not return when closing_ is set and only leaves
// out the second log line.
void FramedConnection::Abort(const QString& reason)
{
    if (!closing_) LogClose("dropping", reason);
    closing_ = true;
    idle_.stop();
    login_.stop();
    socket_->abort();
    // The socket emits disconnected only if it was connected; this call finishes the object in the
    // other cases.
    QMetaObject::invokeMethod(this, &FramedConnection::FinishClose, Qt::QueuedConnection);
}

}  // namespace dealer
