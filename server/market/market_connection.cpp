#include "server/market/market_connection.h"

#include <QTcpSocket>

namespace dealer::market {

namespace wire = protocol::market;

MarketConnection::MarketConnection(QTcpSocket* socket, const char* serverName, QObject* parent)
    : QObject(parent), socket_(socket), serverName_(serverName)
{
    socket_->setParent(this);
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    peer_ = QStringLiteral("%1:%2").arg(socket_->peerAddress().toString()).arg(socket_->peerPort());
    idle_.setSingleShot(true);
    idle_.setInterval(kIdleMs);
    connect(&idle_, &QTimer::timeout, this, [this] { Abort(QStringLiteral("idle too long")); });
    idle_.start();
    login_.setSingleShot(true);
    login_.setInterval(kLoginMs);
    connect(&login_, &QTimer::timeout, this, [this] { Abort(QStringLiteral("no login in time")); });
    login_.start();
    window_.start();
    connect(socket_, &QTcpSocket::readyRead, this, &MarketConnection::OnReadyRead);
    connect(socket_, &QTcpSocket::disconnected, this, [this] {
        closing_ = true;
        FinishClose();
    });
    connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (socket_->state() != QAbstractSocket::ConnectedState && !closing_)
            Abort(QStringLiteral("socket error: %1").arg(socket_->errorString()));
    });
}

qint64 MarketConnection::bytesToWrite() const { return socket_->bytesToWrite(); }

void MarketConnection::MarkLoggedIn()
{
    loggedIn_ = true;
    login_.stop();
}

void MarketConnection::OnReadyRead()
{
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
        if (window_.elapsed() >= 1000) {
            window_.restart();
            requestsInWindow_ = 0;
        }
        if (++requestsInWindow_ > kRequestsPerSecond) {
            Abort(QStringLiteral("too many requests"));
            return;
        }
        if (!loggedIn_ && frame.code != wire::kReqLogin && frame.code != wire::kReqHeartbeat) {
            Abort(QStringLiteral("request 0x%1 before the login").arg(frame.code, 0, 16));
            return;
        }
        idle_.start();
        emit frameReceived(frame);
        if (closing_) return;
    }
}

void MarketConnection::Send(uint16_t code, uint32_t seq, const QByteArray& body, bool compress)
{
    if (closing_) return;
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

void MarketConnection::FinishClose()
{
    if (finished_) return;
    finished_ = true;
    emit closed();
    deleteLater();
}

void MarketConnection::Abort(const QString& reason)
{
    if (!closing_) qInfo("dealer %s: dropping %s: %s", serverName_, qPrintable(peer_), qPrintable(reason));
    closing_ = true;
    idle_.stop();
    login_.stop();
    socket_->abort();
    QMetaObject::invokeMethod(this, &MarketConnection::FinishClose, Qt::QueuedConnection);
}

MarketListener::MarketListener(wire::ServerRole role, const char* serverName, int maxConnections, QObject* parent)
    : QTcpServer(parent), role_(role), serverName_(serverName), maxConnections_(maxConnections)
{
}

void MarketListener::incomingConnection(qintptr descriptor)
{
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    if (live_ >= maxConnections_) {
        qInfo("dealer %s: refusing a connection: %d open already", serverName_, live_);
        socket->abort();
        socket->deleteLater();
        return;
    }
    ++live_;
    auto* c = new MarketConnection(socket, serverName_, this);
    connect(c, &QObject::destroyed, this, [this] { --live_; });
    c->Send(wire::kAnsHello, 0, wire::Encode(wire::HelloRecord{wire::HelloRecord::kMagic, static_cast<uint32_t>(role_), 1}));
    emit connectionOpened(c);
}

}  // namespace dealer::market
