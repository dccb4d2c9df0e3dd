/*
 * Runs the gateway's two TLS connections on the library's thread. StartConnect opens a socket,
 * OnReadyRead cuts its bytes into frames, and HandleFrame turns a frame into a handler call or a
 * command for the trade data. Drop ends a failed connection and reports it, while CloseConnection
 * and CloseAll end connections on request and report nothing. Every socket carries a generation
 * number: Retire raises the shared one from any thread, and Notify then discards calls that still
 * hold the old number. A new socket must therefore be started with the number Retire returned.
 */
#include "libs/gateway/session_worker.h"

#include "libs/gateway/ack_commands.h"
#include "libs/gateway/session_handler.h"
#include "libs/gateway/trade_data_base.h"
#include "libs/protocol/command_bodies.h"

#include <QLoggingCategory>
#include <QNetworkProxy>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslSocket>
#include <QTimer>

Q_LOGGING_CATEGORY(lcGateway, "gateway")

using namespace protocol;

namespace gateway_detail {

SessionWorker::SessionWorker(IVuZovSessionHandler* handler) : handler_(handler) {}

// After CloseAll both pointers are null and nothing happens here. Otherwise the sockets are cut
// while the members still exist; as children of this object they are deleted by the QObject base
// afterwards.
SessionWorker::~SessionWorker()
{
    for (int i = 0; i < 2; ++i)
        if (connections_[i].socket)
            connections_[i].socket->abort();
}

void SessionWorker::SetTradeData(CTradeDataBase* tradeData)
{
    std::lock_guard lock(configMutex_);
    tradeData_ = tradeData;
}

void SessionWorker::SetTrustedCertificates(const QList<QSslCertificate>& certificates)
{
    std::lock_guard lock(configMutex_);
    trusted_ = certificates;
}

// Takes the handler lock, so a call from another thread waits until a running handler call has
// returned. Once this returns, nothing carrying the old number gets through: after 3 becomes 4, a
// late event of socket 3 fails the comparison in Notify.
int SessionWorker::Retire(int index)
{
    std::lock_guard lock(handlerMutex_);
    return ++generations_[index];
}

int SessionWorker::Generation(int index)
{
    std::lock_guard lock(handlerMutex_);
    return generations_[index];
}

// The lock stays held while f runs, so the generation cannot be changed by another thread between
// the check and the call. The mutex is recursive because a handler may itself reach Retire or
// Generation on this thread.
template <class F>
void SessionWorker::Notify(int index, int generation, F&& f)
{
    std::lock_guard lock(handlerMutex_);
    if (generations_[index] == generation && handler_ != nullptr)
        f(*handler_);
}

void SessionWorker::StartConnect(int index, int generation, const ConnectTarget& target)
{
    // The old socket goes first, without a report. The fresh reader below matters too: half a
    // frame left from the old connection would otherwise be joined to the first bytes of the new
    // one.
    CloseConnection(index);
    Connection& c = connections_[index];
    c.reader = FrameReader();
    c.generation = generation;
    c.established = false;

    auto* socket = new QSslSocket(this);
    c.socket = socket;
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setProtocol(QSsl::TlsV1_2OrLater);
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    {
        std::lock_guard lock(configMutex_);
        // A configured list replaces the default CA set instead of adding to it; an empty list
        // leaves the defaults in force.
        if (!trusted_.isEmpty())
            config.setCaCertificates(trusted_);
    }
    socket->setSslConfiguration(config);
    // Name checked against the certificate: the host as configured.
    socket->setPeerVerifyName(target.host);
    if (target.proxyType == 1 || target.proxyType == 2) {
        socket->setProxy(QNetworkProxy(target.proxyType == 1 ? QNetworkProxy::Socks5Proxy : QNetworkProxy::HttpProxy,
                                       target.proxyHost, target.proxyPort, target.proxyUser, target.proxyPassword));
    } else {
        socket->setProxy(QNetworkProxy::NoProxy);
    }
    socket->setReadBufferSize(0);

    connect(socket, &QSslSocket::encrypted, this, [this, index, generation] { OnEncrypted(index, generation); });
    connect(socket, &QSslSocket::readyRead, this, [this, index, generation] { OnReadyRead(index, generation); });
    connect(socket, &QSslSocket::errorOccurred, this, [this, index, generation, socket](QAbstractSocket::SocketError) {
        OnSocketError(index, generation, socket->errorString());
    });
    connect(socket, &QSslSocket::sslErrors, this, [index](const QList<QSslError>& errors) {
        // Never ignored: the handshake fails and errorOccurred reports it.
        for (const QSslError& e : errors)
            qCWarning(lcGateway) << "connection" << index << "certificate not accepted:" << e.errorString();
    });
    connect(socket, &QSslSocket::disconnected, this,
            [this, index, generation] { OnDisconnectedSocket(index, generation); });

    // Stopped only in OnEncrypted, so the 15 seconds cover the proxy, the TCP connect and the TLS
    // handshake together. The timer is the socket's child and dies with it, which is why other
    // methods merely clear the pointer.
    c.connectTimer = new QTimer(socket);
    c.connectTimer->setSingleShot(true);
    connect(c.connectTimer, &QTimer::timeout, this,
            [this, index, generation] { OnSocketError(index, generation, QStringLiteral("connect timed out")); });
    c.connectTimer->start(kConnectTimeoutMs);
    socket->connectToHostEncrypted(target.host, target.port);
}

void SessionWorker::OnEncrypted(int index, int generation)
{
    Connection& c = connections_[index];
    // c.generation is the library thread's copy and changes only in StartConnect. This check
    // filters events of a replaced socket; Notify checks the shared number, which Retire may
    // already have raised.
    if (c.generation != generation || !c.socket)
        return;
    c.established = true;
    if (c.connectTimer)
        c.connectTimer->stop();
    Notify(index, generation, [index](IVuZovSessionHandler& h) { h.OnConnected(index); });
}

void SessionWorker::OnSocketError(int index, int generation, const QString& why)
{
    Connection& c = connections_[index];
    if (c.generation != generation || !c.socket)
        return;
    // What the peer sent just before it closed (a forced logout) may still
    // wait in the socket when the close is reported first.
    if (c.established && c.socket->bytesAvailable() > 0) {
        OnReadyRead(index, generation);
        // Handling those last frames may already have dropped the connection; going on would then
        // report or close the wrong state.
        if (c.generation != generation || !c.socket)
            return;
    }
    Drop(index, why);
}

void SessionWorker::OnDisconnectedSocket(int index, int generation)
{
    OnSocketError(index, generation, QStringLiteral("closed by the peer"));
}

// Ends a connection after a failure and reports it once: the socket pointer is cleared, so a
// second error for the same socket returns early. The report depends on how far it got, so a
// failed handshake gives OnConnectFailed and a later loss gives OnDisconnected.
void SessionWorker::Drop(int index, const QString& why)
{
    Connection& c = connections_[index];
    QSslSocket* socket = c.socket;
    if (!socket)
        return;
    const bool established = c.established;
    const int generation = c.generation;
    qCInfo(lcGateway) << "connection" << index << "ended:" << why;
    // Detached before abort(), whose disconnected signal would otherwise lead back into this
    // method. The deletion is deferred because Drop can be running inside a signal of this very
    // socket.
    disconnect(socket, nullptr, this, nullptr);
    socket->abort();
    socket->deleteLater();
    c.socket = nullptr;
    c.connectTimer = nullptr;
    c.established = false;
    Notify(index, generation, [index, established](IVuZovSessionHandler& h) {
        if (established)
            h.OnDisconnected(index);
        else
            h.OnConnectFailed(index);
    });
}

void SessionWorker::SendFrame(int index, int generation, const QByteArray& frame)
{
    Connection& c = connections_[index];
    // Requests are not kept for later: one that arrives before the handshake is complete, or after
    // a disconnect, is logged and lost.
    if (!c.socket || c.generation != generation || !c.established) {
        qCInfo(lcGateway) << "connection" << index << "not open: request dropped";
        return;
    }
    // The limit is 8 << 20 = 8,388,608 bytes, the new frame included. With 8,388,000 waiting, a
    // frame of 608 bytes still fits and one of 609 drops the connection.
    if (c.socket->bytesToWrite() + frame.size() > kSendQueueLimit) {
        Drop(index, QStringLiteral("peer does not read its data"));
        return;
    }
    c.socket->write(frame);
}

// Closes on request. The members are cleared at once, so the slot can take a new socket while the
// old one finishes sending on its own.
void SessionWorker::CloseConnection(int index)
{
    Connection& c = connections_[index];
    QSslSocket* socket = c.socket;
    c.socket = nullptr;
    c.connectTimer = nullptr;
    c.established = false;
    c.reader = FrameReader();
    if (!socket)
        return;
    disconnect(socket, nullptr, this, nullptr);
    // SendFrame writes only after the handshake, so a socket that has not got that far holds no
    // request worth flushing.
    if (socket->state() != QAbstractSocket::ConnectedState || !socket->isEncrypted()) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    // What was written before (the logout) goes out first; a peer that does
    // not take it within the flush time is cut off.
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    // The socket is the timer's context, so the callback is cancelled if the socket is deleted
    // earlier.
    QTimer::singleShot(kFlushTimeoutMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    socket->flush();
    socket->disconnectFromHost();
    // The session may be closed before this thread's loop has sent it all.
    std::erase_if(closing_, [](const QPointer<QSslSocket>& s) { return s.isNull(); });
    // Sockets that finished have turned into null pointers and were erased above, so the list does
    // not grow with each reconnect.
    closing_.emplace_back(socket);
}

// Sends what is still queued, waiting at most the flush time.
void SessionWorker::FinishWriting(QSslSocket& socket)
{
    socket.flush();
    if (socket.bytesToWrite() > 0)
        socket.waitForBytesWritten(kFlushTimeoutMs);
}

// Last step before the thread ends: it finishes the sockets in turn by blocking, so several slow
// peers add up their flush times. Sockets are deleted directly, which also removes a deleteLater
// still pending for them.
void SessionWorker::CloseAll()
{
    for (const QPointer<QSslSocket>& socket : closing_) {
        if (!socket)
            continue;
        FinishWriting(*socket);
        socket->abort();
        delete socket.data();
    }
    closing_.clear();
    for (int i = 0; i < 2; ++i) {
        Connection& c = connections_[i];
        QSslSocket* socket = c.socket;
        c.socket = nullptr;
        c.connectTimer = nullptr;
        if (!socket)
            continue;
        disconnect(socket, nullptr, this, nullptr);
        if (socket->state() == QAbstractSocket::ConnectedState && socket->isEncrypted()) {
            FinishWriting(*socket);
            socket->disconnectFromHost();
        }
        socket->abort();
        delete socket;
    }
}

void SessionWorker::OnReadyRead(int index, int generation)
{
    Connection& c = connections_[index];
    if (c.generation != generation || !c.socket)
        return;
    // One read may hold several frames or only part of one. The loop hands on the complete ones,
    // and the reader keeps the rest until more bytes arrive.
    const QByteArray bytes = c.socket->readAll();
    c.reader.append(bytes);
    Frame frame;
    for (;;) {
        // The socket may be gone after a frame (bad body, handler closed it).
        if (!c.socket || c.generation != generation)
            return;
        const FrameReader::Result r = c.reader.next(frame);
        if (r == FrameReader::Result::kNeedMore)
            return;
        if (r == FrameReader::Result::kError) {
            Drop(index, QStringLiteral("bad frame: ") + c.reader.error());
            return;
        }
        HandleFrame(index, frame);
    }
}

// A body that does not decode, or a login answer on the wrong connection, ends the connection: the
// trade login is answered on 0, the message login on 1. Codes without a case of their own go to
// DecodeServerCommand and the trade data's queue.
void SessionWorker::HandleFrame(int index, Frame& frame)
{
    const int generation = connections_[index].generation;
    auto bad = [&] { Drop(index, QStringLiteral("bad body of %1").arg(CommandName(frame.code))); };
    switch (frame.code) {
    case kCmdLoginAnswer: {
        auto block = std::make_unique<LoginAnswerBlock>();
        if (index != 0 || !DecodeRecord(frame.body, *block))
            return bad();
        // Read before the call, since the order in which arguments are evaluated is not fixed and
        // the block may already have been moved away.
        const int result = block->result;
        Notify(index, generation, [&](IVuZovSessionHandler& h) { h.OnLoginInfo(index, result, std::move(block)); });
        return;
    }
    case kCmdKeepAlive:
    case kCmdEcho:
        if (!frame.body.isEmpty())
            return bad();
        Notify(index, generation, [index](IVuZovSessionHandler& h) { h.OnKeepAliveAnswered(index); });
        return;
    case kCmdMessageLogin: {
        MessageLoginAnswerBody answer;
        if (index != 1 || !DecodeRecord(frame.body, answer))
            return bad();
        Notify(index, generation, [&](IVuZovSessionHandler& h) { h.OnLoginResult(index, answer.result); });
        return;
    }
    case kCmdMessagePush: {
        MessagePushBody push;
        if (!DecodeRecord(frame.body, push) || (push.type != kPushNotice && push.type != kPushPrivateMessage))
            return bad();
        Notify(index, generation, [&](IVuZovSessionHandler& h) { h.OnPushMessage(push.type, push.text); });
        return;
    }
    case kCmdError: {
        ErrorBody error;
        if (!DecodeRecord(frame.body, error))
            return bad();
        qCWarning(lcGateway) << "connection" << index << "peer error" << error.code << error.text;
        // The connection is left open here; its end is reported separately when the socket closes.
        Notify(index, generation, [&](IVuZovSessionHandler& h) { h.OnError(error.code); });
        return;
    }
    default:
        break;
    }
    std::unique_ptr<CQmr7AckCmd> command = DecodeServerCommand(frame);
    if (!command) {
        const CommandInfo* info = FindCommand(frame.code);
        // No command for a code the server may send means its body was bad. An unknown code, or
        // one only clients send, is skipped and the connection stays up.
        if (info && info->direction != CommandDirection::kClientToServer)
            return bad();
        qCInfo(lcGateway) << "connection" << index << "ignores code" << CommandName(frame.code);
        return;
    }
    CTradeDataBase* tradeData = nullptr;
    {
        // The lock is released before Notify, so the configuration lock and the handler lock are
        // never held together.
        std::lock_guard config(configMutex_);
        tradeData = tradeData_;
    }
    if (!tradeData) {
        qCWarning(lcGateway) << "no trade data: command dropped" << CommandName(frame.code);
        return;
    }
    // Pushing inside Notify keeps commands of a retired connection out of the queue; the
    // unique_ptr then frees the command instead.
    Notify(index, generation, [&](IVuZovSessionHandler& h) {
        // The time must be read before the push, which gives the command away: the owner's thread
        // may pop and delete it at once.
        if (frame.code == kCmdServerTime)
            tradeData->SetServerTime(static_cast<const CServerTimeAckCmd&>(*command).GetServerTime());
        tradeData->PushCommand(command.release());
        h.OnCommandsQueued();
    });
}

}  // namespace gateway_detail
