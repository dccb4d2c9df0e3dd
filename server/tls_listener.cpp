/*
 * Accepts TCP connections, caps how many are live and turns each into a TLS socket announced
 * through connectionStarted. incomingConnection admits or refuses a descriptor and takes a place
 * in live_. The handshake then runs either on the listener's own thread or, after
 * HandshakeOnOwnThread, on a worker thread. The two threads talk by queued calls carrying an id:
 * Start and Drop go to the worker, Handed and HandshakeFailed come back. live_ and the listener's
 * handshakes_ are touched only on the listener's thread; the one structure both threads touch is
 * HandedOver, under its mutex.
 */
#include "server/tls_listener.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QThread>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <memory>
#include <mutex>
#include <set>

#include "server/connection_eviction.h"

namespace dealer {

// Sockets moved to the listener's thread whose hand-over call has not run
// yet: a listener destroyed first deletes them.
struct TlsListener::HandedOver {
    std::mutex mutex;
    std::set<QSslSocket*> sockets;
};

// Lives on the handshake thread: runs each handshake there and moves the
// encrypted socket to the listener's thread.
class TlsListener::HandshakeWorker : public QObject {
public:
    HandshakeWorker(const QSslConfiguration& config, int deadlineMs, TlsListener* listener, QThread* listenerThread,
                    std::shared_ptr<HandedOver> handedOver)
        : config_(config), deadlineMs_(deadlineMs), listener_(listener), listenerThread_(listenerThread),
          handedOver_(std::move(handedOver))
    {
    }

    // Takes over the descriptor on the handshake thread. One the socket cannot adopt is reported
    // through Failed, so that the listener gives its place back.
    void Start(quint64 id, qintptr descriptor)
    {
        auto* socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            Failed(id);
            return;
        }
        auto* deadline = new QTimer(this);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, this, [this, id] { Drop(id); });
        deadline->start(deadlineMs_);
        // Entered before the signals are connected and the encryption starts: Drop and Hand find
        // the socket only through this map.
        handshakes_[id] = {socket, deadline};
        socket->setSslConfiguration(config_);
        // The hand-over waits until the socket's own handling of the last
        // handshake message has returned.
        connect(socket, &QSslSocket::encrypted, this,
                [this, id] { QMetaObject::invokeMethod(this, [this, id] { Hand(id); }, Qt::QueuedConnection); });
        connect(socket, &QSslSocket::sslErrors, this, [this, id](const QList<QSslError>&) { Drop(id); });
        connect(socket, &QAbstractSocket::errorOccurred, this, [this, id](QAbstractSocket::SocketError) { Drop(id); });
        connect(socket, &QAbstractSocket::disconnected, this, [this, id] { Drop(id); });
        socket->startServerEncryption();
    }

    // A handshake that failed, ran out of time or that the listener gave up.
    void Drop(quint64 id)
    {
        // Several signals can report the same end, such as errorOccurred and then disconnected.
        // Only the first finds the entry, so Failed is posted once per id.
        QSslSocket* socket = Take(id);
        if (!socket) return;
        socket->abort();
        socket->deleteLater();
        Failed(id);
    }

private:
    struct Handshake {
        QSslSocket* socket;
        QTimer* deadline;
    };

    // Ends the worker's care of a handshake: the entry goes, the deadline stops and the signals
    // are cut. Null when the id has already ended.
    QSslSocket* Take(quint64 id)
    {
        const auto it = handshakes_.find(id);
        if (it == handshakes_.end()) return nullptr;
        const Handshake h = it->second;
        handshakes_.erase(it);
        h.deadline->stop();
        h.deadline->deleteLater();  // may be the timer whose time-out runs this
        // Without this, the abort in Drop could emit disconnected and re-enter Drop, and a socket
        // handed over would still report to the worker.
        h.socket->disconnect(this);
        return h.socket;
    }

    // Runs one event-loop turn after encrypted, so the handshake may have been dropped or the peer
    // may have left in between.
    void Hand(quint64 id)
    {
        const auto it = handshakes_.find(id);
        if (it == handshakes_.end()) return;
        if (it->second.socket->state() != QAbstractSocket::ConnectedState) return Drop(id);
        QSslSocket* socket = Take(id);
        // Qt refuses to move an object that has a parent, and the move must be made from the
        // thread the socket lives on, which is this one.
        socket->setParent(nullptr);
        socket->moveToThread(listenerThread_);
        {
            // Recorded before the call is posted, so that Handed finds the entry to erase and the
            // destructor finds each socket whose call never ran.
            std::lock_guard lock(handedOver_->mutex);
            handedOver_->sockets.insert(socket);
        }
        QMetaObject::invokeMethod(listener_, [l = listener_, id, socket] { l->Handed(id, socket); },
                                  Qt::QueuedConnection);
    }

    void Failed(quint64 id)
    {
        QMetaObject::invokeMethod(listener_, [l = listener_, id] { l->HandshakeFailed(id); }, Qt::QueuedConnection);
    }

    QSslConfiguration config_;
    int deadlineMs_;
    TlsListener* listener_;
    QThread* listenerThread_;
    std::shared_ptr<HandedOver> handedOver_;
    std::map<quint64, Handshake> handshakes_;
};

TlsListener::TlsListener(const QSslConfiguration& config, int maxConnections, QObject* parent)
    : QTcpServer(parent), config_(config), maxConnections_(maxConnections)
{
    setListenBacklogSize(kListenBacklog);
    // A failed accept pauses the server; nothing would resume it, and
    // connects would pile up in the queue until they time out.
    connect(this, &QTcpServer::acceptError, this, [this] { AcceptFailed(); });
}

// Must not run on the handshake thread, which the blocking call waits for. Start calls posted
// earlier run before the delete, so their descriptors have sockets by then, and these go with the
// worker as its children.
TlsListener::~TlsListener()
{
    if (!thread_) return;
    // The worker and its sockets go on their own thread; posts it made to
    // this listener are dropped with it, so what they carried is deleted here.
    QMetaObject::invokeMethod(worker_, [w = worker_] { delete w; }, Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
    std::lock_guard lock(handedOver_->mutex);
    for (QSslSocket* s : handedOver_->sockets) delete s;
    handedOver_->sockets.clear();
}

// A second call changes nothing, not even the deadline. Finished sockets are moved to the thread
// the listener lives on at this call, so it has to stay there.
void TlsListener::HandshakeOnOwnThread(int deadlineMs)
{
    if (thread_) return;
    thread_ = std::make_unique<QThread>();
    thread_->setObjectName(QStringLiteral("tls handshakes"));
    handedOver_ = std::make_shared<HandedOver>();
    // Created without a parent, because it moves to the new thread; the destructor deletes it.
    worker_ = new HandshakeWorker(config_, deadlineMs, this, thread(), handedOver_);
    worker_->moveToThread(thread_.get());
    thread_->start();
}

// Ties a place already counted in live_ to the socket's life. A socket that goes to closing, then
// unconnected, and is then destroyed calls release three times; the shared flag lets only the
// first lower live_.
void TlsListener::Hold(QSslSocket* socket)
{
    auto counted = std::make_shared<bool>(true);
    auto release = [this, counted] {
        if (!*counted) return;
        *counted = false;
        --live_;
    };
    connect(socket, &QAbstractSocket::stateChanged, this, [release](QAbstractSocket::SocketState state) {
        if (state != QAbstractSocket::ConnectedState) release();
    });
    connect(socket, &QObject::destroyed, this, release);
}

void TlsListener::Handed(quint64 id, QSslSocket* socket)
{
    {
        std::lock_guard lock(handedOver_->mutex);
        handedOver_->sockets.erase(socket);
    }
    // No entry means DropOldestHandshake has already lowered live_, so it must not be lowered
    // again here.
    const bool held = handshakes_.erase(id) > 0;
    if (!held || socket->state() != QAbstractSocket::ConnectedState) {
        // Dropped to make room meanwhile (its place is given back), or gone.
        if (held) --live_;
        socket->abort();
        socket->deleteLater();
        return;
    }
    socket->setParent(this);
    // live_ is not raised: the place taken in incomingConnection passes from the handshake entry
    // to Hold.
    Hold(socket);
    emit connectionStarted(socket);
}

void TlsListener::HandshakeFailed(quint64 id)
{
    // A handshake removed by DropOldestHandshake still reports its failure later; with its entry
    // gone, the report changes nothing.
    if (handshakes_.erase(id) > 0) --live_;
}

// Frees the place of the longest-waiting handshake not marked kept: with start times 100 (kept),
// 250 and 300, the one at 250 goes. False when there is none, as without a worker.
bool TlsListener::DropOldestHandshake()
{
    if (handshakes_.empty()) return false;
    auto oldest = handshakes_.end();
    for (auto it = handshakes_.begin(); it != handshakes_.end(); ++it)
        if (!it->second.kept && (oldest == handshakes_.end() || it->second.atMs < oldest->second.atMs)) oldest = it;
    if (oldest == handshakes_.end()) return false;
    const quint64 id = oldest->first;
    handshakes_.erase(oldest);
    --live_;
    // The place is free at once, while the socket closes later on its own thread. If the worker
    // has handed it over by then, Drop finds nothing and Handed aborts it.
    QMetaObject::invokeMethod(worker_, [w = worker_, id] { w->Drop(id); }, Qt::QueuedConnection);
    return true;
}

// On failure error is set and out stays untouched. The key must be RSA in PEM form, and the first
// certificate of the file is the one presented.
bool TlsListener::MakeConfiguration(const QString& keyPath, const QString& certPath, QSslConfiguration* out,
                                    QString* error)
{
    QFile keyFile(keyPath), certFile(certPath);
    if (!keyFile.open(QIODevice::ReadOnly) || !certFile.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the TLS key or certificate");
        return false;
    }
    const QSslKey key(keyFile.readAll(), QSsl::Rsa, QSsl::Pem);
    const QList<QSslCertificate> certs = QSslCertificate::fromData(certFile.readAll(), QSsl::Pem);
    if (key.isNull() || certs.isEmpty()) {
        *error = QStringLiteral("the TLS key or certificate is damaged");
        return false;
    }
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setPrivateKey(key);
    config.setLocalCertificate(certs.first());
    config.setProtocol(QSsl::TlsV1_2OrLater);
    config.setPeerVerifyMode(QSslSocket::VerifyNone);  // clients log in with a password
    // No peer is verified: without the system's authorities each
    // handshake's context is made without reading them all in again.
    config.setCaCertificates({});
    *out = config;
    return true;
}

// Reads the address from the bare descriptor, before any socket object exists. The address is null
// if the lookup fails, and always on platforms other than Unix.
QHostAddress TlsListener::PeerOf(qintptr descriptor)
{
#ifdef Q_OS_UNIX
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    QHostAddress peer;
    if (::getpeername(static_cast<int>(descriptor), reinterpret_cast<sockaddr*>(&address), &size) == 0)
        peer.setAddress(reinterpret_cast<const sockaddr*>(&address));
    return peer;
#else
    Q_UNUSED(descriptor);
    return {};
#endif
}

void TlsListener::Close(qintptr descriptor)
{
#ifdef Q_OS_UNIX
    ::close(static_cast<int>(descriptor));
#else
    QTcpSocket refused;
    if (refused.setSocketDescriptor(descriptor)) refused.abort();
#endif
}

void TlsListener::AcceptFailed()
{
    int dropped = 0;
    if (refusals_.Allow("accept", &dropped))
        qInfo("dealer: port %d cannot accept: %s (%d more since the last line)", serverPort(),
              qPrintable(errorString()), dropped);
    // Out of descriptors, say: the queued connect stays queued, so accepting
    // again at once would fail again at once.
    QTimer::singleShot(100, this, [this] {
        // The server may have been closed during the 100 ms wait.
        if (isListening()) resumeAccepting();
    });
}

void TlsListener::incomingConnection(qintptr descriptor)
{
    if (admit_ && !admit_(PeerOf(descriptor))) {
        Close(descriptor);
        return;
    }
    // At the limit, a pending handshake is given up first; makeRoom_ is asked only when none can
    // be. With a limit of 100 and 100 live, dropping one gives 99 and the newcomer makes it 100
    // again.
    if (live_ >= maxConnections_ && !DropOldestHandshake() && !(makeRoom_ && makeRoom_())) {
        int dropped = 0;
        if (refusals_.Allow("full", &dropped))
            qInfo("dealer: port %d refuses a connection: %d open already (%d more refused since the last line)",
                  serverPort(), live_, dropped);
        Close(descriptor);
        return;
    }
    // Counted before the handshake, so unfinished ones fill places too. Each path from here must
    // give the place back exactly once.
    ++live_;
    if (worker_) {
        // Ids are not reused, so a late message about an ended handshake cannot hit a newer one.
        const quint64 id = ++nextHandshake_;
        handshakes_[id] = {SteadyNowMs(), kept_ && kept_(PeerOf(descriptor))};
        QMetaObject::invokeMethod(worker_, [w = worker_, id, descriptor] { w->Start(id, descriptor); },
                                  Qt::QueuedConnection);
        return;
    }
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        // Hold is not yet attached, so the place is given back by hand.
        --live_;
        delete socket;
        return;
    }
    Hold(socket);
    socket->setSslConfiguration(config_);
    socket->startServerEncryption();
    // Here the handshake has only begun, whereas a socket announced by Handed is already
    // encrypted.
    emit connectionStarted(socket);
}

}  // namespace dealer
