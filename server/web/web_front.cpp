#include "server/web/web_front.h"

#include <QLocalSocket>
#include <QPointer>
#include <QSslSocket>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "server/connection_eviction.h"
#include "server/log_line_limiter.h"
#include "server/login_gate.h"
#include "server/network_share_eviction.h"
#include "server/tls_listener.h"

namespace dealer::web {
namespace {

constexpr qint64 kRelayHighWater = 1 << 20;  // unsent bytes before a side stops reading the other
constexpr qint64 kBodyBytesPerSecond = 64 * 1024;  // the least rate a body must come in at
// A newcomer's time to finish its handshake and send its request before a
// full front counts it among those that never do (a quarter of the head
// deadline): a front busy with a flood's handshakes gets to a good one late.
constexpr qint64 kLeastRequestGraceMs = 1000;
// Each place taken costs a handshake: one only moves between networks (or
// addresses) where it evens their shares out.
constexpr std::size_t kLead = 2;

QByteArray Printable(const QByteArray& s, qsizetype max)
{
    QByteArray out = s.left(max);
    for (char& ch : out)
        if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) > 0x7E) ch = '?';
    return out;
}

QByteArray Answer(int status, const char* reason, const char* what)
{
    const QByteArray body = QByteArray(R"({"code":"fail","errors":[")") + what + "\"]}";
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
           "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// The value of a header in a head (name in lower case), or null.
QByteArray HeaderValue(const QList<QByteArray>& lines, const QByteArray& name)
{
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0 && lines[i].left(colon).trimmed().toLower() == name) return lines[i].mid(colon + 1).trimmed();
    }
    return {};
}

}  // namespace

class FrontConnection : public QObject {
public:
    FrontConnection(QSslSocket* client, const QString& backendPath, const WebLimits& limits, const char* name,
                    QObject* parent)
        : QObject(parent), client_(client), backendPath_(backendPath), limits_(limits), name_(name)
    {
        client_->setParent(this);
        // Answers leave in several writes (head, body); without this each
        // kept-alive request waits out the peer's delayed acknowledgement.
        client_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        client_->setReadBufferSize(limits_.maxHeadBytes + 64 * 1024);
        address_ = client_->peerAddress().toString();
        network_ = AddressPrefix(address_);
        peer_ = QStringLiteral("%1:%2").arg(address_).arg(client_->peerPort());
        sinceMs_ = SteadyNowMs();
        deadline_.setSingleShot(true);
        connect(&deadline_, &QTimer::timeout, this, [this] {
            Refuse(408, "Request Timeout", "the request did not come in time");
        });
        deadline_.start(limits_.headDeadlineMs);
        connect(client_, &QSslSocket::readyRead, this, [this] { Pump(); });
        connect(client_, &QSslSocket::bytesWritten, this, [this] { PumpAnswer(); });
        connect(client_, &QSslSocket::disconnected, this, [this] { Finish(); });
        connect(client_, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
            if (client_->state() != QAbstractSocket::ConnectedState) Finish();
        });
        connect(client_, &QSslSocket::sslErrors, this, [this](const QList<QSslError>&) { Finish(); });
    }

    // How far it got, for a full front choosing whom to close.
    ConnectionMark Mark() const
    {
        if (state_ != State::kHead || finished_) return {ConnectionProgress::kBusy, sinceMs_};
        if (!client_->isEncrypted()) return {ConnectionProgress::kHandshake, sinceMs_};
        // A kept-alive connection waiting for its next request has made progress before.
        return {requests_ > 0 ? ConnectionProgress::kIdle : ConnectionProgress::kNoRequest, sinceMs_};
    }
    const QString& address() const { return address_; }
    const QString& network() const { return network_; }
    // Closing or closed: it holds no place of its listener nor of its peer.
    bool gone() const { return finished_ || state_ == State::kClosing; }
    void Evict() { Finish(); }
    // Called once, when it starts closing.
    void OnClosing(std::function<void()> f) { onClosing_ = std::move(f); }
    // Asked with each whole request head: what gives its turn at the server
    // behind back when it goes at once, else empty and it waits for TakeTurn.
    void OnRequest(std::function<std::function<void()>(FrontConnection*)> f) { onRequest_ = std::move(f); }
    // Its waiting request goes to the server behind now; `done` is called
    // once it is through with the server behind.
    void TakeTurn(std::function<void()> done)
    {
        if (state_ != State::kWaiting) return done();
        Forward(std::move(done));
        Pump();
    }

private:
    enum class State { kHead, kWaiting, kBody, kAnswer, kClosing };

    void Log(int status, const QByteArray& method, const QByteArray& path)
    {
        int dropped = 0;
        if (!logLines_.Allow(std::to_string(status), &dropped)) return;
        std::fprintf(stderr, "trader-dealer %s: %d %s %s%s\n", name_, status, Printable(method, 16).constData(),
                     Printable(path, 128).constData(),
                     dropped > 0 ? qPrintable(QStringLiteral(" (%1 more like it left out)").arg(dropped)) : "");
    }

    // Answers at once and closes: nothing reaches the server behind.
    void Refuse(int status, const char* reason, const char* what)
    {
        if (state_ == State::kClosing) return;
        Log(status, method_, path_);
        deadline_.stop();
        StartClosing();
        DropBackend(false);
        if (client_->isEncrypted()) {
            client_->write(Answer(status, reason, what));
            client_->disconnectFromHost();
        } else {
            client_->abort();
        }
        // A peer that never reads its answer is not waited for.
        QTimer::singleShot(limits_.writeTimeoutSeconds * 1000, this, [this] { Finish(); });
    }

    void Pump()
    {
        while ((state_ == State::kHead || state_ == State::kBody) && client_->isOpen()) {
            // bytesWritten pumps again.
            if (backend_ && backend_->bytesToWrite() + pending_.size() > kRelayHighWater) return;
            in_ += client_->read(limits_.maxHeadBytes + 64 * 1024 - in_.size());
            if (state_ == State::kHead) {
                if (!ReadHead()) return;
            } else {
                const qint64 n = std::min<qint64>(bodyLeft_, in_.size());
                if (n == 0) return;
                ToBackend(in_.left(n));
                in_.remove(0, n);
                bodyLeft_ -= n;
                if (bodyLeft_ == 0) {
                    deadline_.stop();
                    state_ = State::kAnswer;
                }
            }
        }
    }

    // False while the head is incomplete or when it was refused.
    bool ReadHead()
    {
        const qsizetype end = in_.indexOf("\r\n\r\n");
        const qsizetype headSize = end < 0 ? in_.size() : end + 4;
        const QByteArray head = in_.left(headSize);
        // Past either cap before the head ends: refused without waiting for more.
        if (static_cast<size_t>(headSize) > limits_.maxHeadBytes || head.count('\n') > limits_.maxHeaderCount + 1) {
            Refuse(431, "Request Header Fields Too Large", "the request head is too large");
            return false;
        }
        if (end < 0) return false;
        in_.remove(0, headSize);
        QList<QByteArray> lines = head.left(end).split('\n');
        for (QByteArray& l : lines) l = l.trimmed();
        const QList<QByteArray> request = lines.value(0).split(' ');
        method_ = request.value(0);
        const QByteArray target = request.value(1);
        const qsizetype query = target.indexOf('?');
        path_ = query < 0 ? target : target.left(query);  // queries carry tickets and logins: never logged
        if (request.size() != 3 || !request[2].startsWith("HTTP/1.")) {
            Refuse(400, "Bad Request", "not an HTTP/1 request");
            return false;
        }
        if (!HeaderValue(lines, "transfer-encoding").isNull()) {
            Refuse(411, "Length Required", "a body needs its length");
            return false;
        }
        bool ok = true;
        const QByteArray length = HeaderValue(lines, "content-length");
        bodyLeft_ = length.isNull() ? 0 : length.toLongLong(&ok);
        if (!ok || bodyLeft_ < 0) {
            Refuse(400, "Bad Request", "a bad content length");
            return false;
        }
        ++requests_;
        keepAlive_ = request[2] == "HTTP/1.1" && HeaderValue(lines, "connection").toLower() != "close" &&
                     requests_ < limits_.keepAliveRequests;
        // To the server behind: one request a connection.
        QByteArray forward = lines[0] + "\r\n";
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray name = lines[i].left(lines[i].indexOf(':')).trimmed().toLower();
            if (name != "connection" && name != "keep-alive") forward += lines[i] + "\r\n";
        }
        forward += "Connection: close\r\n\r\n";
        forward_ = forward;
        state_ = State::kWaiting;
        deadline_.stop();  // the head is in: a wait for its turn is the front's, not the client's
        if (!onRequest_) {
            Forward({});
        } else if (auto done = onRequest_(this)) {
            Forward(std::move(done));
        }
        return true;
    }

    void Forward(std::function<void()> done)
    {
        done_ = std::move(done);
        backend_ = new QLocalSocket(this);
        connect(backend_, &QLocalSocket::readyRead, this, [this] { PumpAnswer(); });
        connect(backend_, &QLocalSocket::bytesWritten, this, [this] { Pump(); });
        connect(backend_, &QLocalSocket::disconnected, this, [this] { AnswerEnded(); }, Qt::QueuedConnection);
        connect(backend_, &QLocalSocket::errorOccurred, this, [this](QLocalSocket::LocalSocketError) {
            if (backend_ && backend_->state() == QLocalSocket::UnconnectedState)
                QMetaObject::invokeMethod(this, [this] { AnswerEnded(); }, Qt::QueuedConnection);
        });
        connect(backend_, &QLocalSocket::connected, this, [this] {
            backend_->write(pending_);
            pending_.clear();
        });
        pending_.clear();
        backend_->connectToServer(backendPath_);
        ToBackend(std::exchange(forward_, {}));
        answerHead_.clear();
        answerHeadDone_ = false;
        state_ = bodyLeft_ > 0 ? State::kBody : State::kAnswer;
        if (state_ == State::kBody) deadline_.start(limits_.headDeadlineMs + bodyLeft_ * 1000 / kBodyBytesPerSecond);
    }

    // Through with the server behind: its turn goes to the next.
    void DropBackend(bool later)
    {
        if (!backend_) return;
        backend_->abort();
        if (later) backend_->deleteLater();
        backend_ = nullptr;
        if (auto f = std::exchange(done_, nullptr)) f();
    }

    void ToBackend(const QByteArray& data)
    {
        if (backend_->state() == QLocalSocket::ConnectedState) backend_->write(data);
        else pending_ += data;
    }

    void PumpAnswer()
    {
        if (!backend_ || state_ == State::kClosing) {
            if (state_ != State::kClosing) Pump();
            return;
        }
        while (client_->bytesToWrite() < kRelayHighWater && backend_->bytesAvailable() > 0) {
            QByteArray data = backend_->read(256 * 1024);
            if (!answerHeadDone_) {
                answerHead_ += data;
                data.clear();
                qsizetype end = answerHead_.indexOf("\r\n\r\n");
                // An interim answer (100 Continue) goes through as it is.
                while (end >= 0 && answerHead_.startsWith("HTTP/1.1 1")) {
                    data += answerHead_.left(end + 4);
                    answerHead_.remove(0, end + 4);
                    end = answerHead_.indexOf("\r\n\r\n");
                }
                // A refusal while the body is still coming is the server
                // behind giving up on it: the request timed out.
                if (end >= 0 && state_ == State::kBody && answerHead_.startsWith("HTTP/1.1 400"))
                    return Refuse(408, "Request Timeout", "the request did not come in time");
                if (end >= 0) {
                    data += AnswerHead(answerHead_.left(end)) + answerHead_.mid(end);
                    answerHead_.clear();
                    answerHeadDone_ = true;
                }
                if (data.isEmpty()) continue;
            }
            client_->write(data);
        }
    }

    // The answer's head as the client gets it: kept alive when it may be.
    QByteArray AnswerHead(const QByteArray& head)
    {
        QList<QByteArray> lines = head.split('\n');
        for (QByteArray& l : lines) l = l.trimmed();
        const int status = lines.value(0).split(' ').value(1).toInt();
        if (status >= 400) Log(status, method_, path_);
        keepAlive_ = keepAlive_ && !HeaderValue(lines, "content-length").isNull();
        QByteArray out = lines.value(0);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray name = lines[i].left(lines[i].indexOf(':')).trimmed().toLower();
            if (name != "connection" && name != "keep-alive") out += "\r\n" + lines[i];
        }
        return out + (keepAlive_ ? "\r\nConnection: keep-alive" : "\r\nConnection: close");
    }

    void AnswerEnded()
    {
        if (!backend_ || state_ == State::kClosing) return;
        PumpAnswer();
        if (backend_->bytesAvailable() > 0) {
            QMetaObject::invokeMethod(this, [this] { AnswerEnded(); }, Qt::QueuedConnection);
            return;
        }
        DropBackend(true);
        if (!answerHeadDone_) {
            // The server behind gave up on a body that stopped coming: the
            // client's request timed out, the server did not fail.
            if (state_ == State::kBody) return Refuse(408, "Request Timeout", "the request did not come in time");
            return Refuse(502, "Bad Gateway", "no answer");
        }
        if (state_ != State::kAnswer || !keepAlive_) {
            StartClosing();
            client_->disconnectFromHost();
            QTimer::singleShot(limits_.writeTimeoutSeconds * 1000, this, [this] { Finish(); });
            return;
        }
        // The next request's head has the whole deadline again.
        state_ = State::kHead;
        sinceMs_ = SteadyNowMs();
        method_.clear();
        path_.clear();
        deadline_.start(limits_.headDeadlineMs);
        Pump();
    }

    void StartClosing()
    {
        state_ = State::kClosing;
        if (auto f = std::exchange(onClosing_, nullptr)) f();
    }

    void Finish()
    {
        if (finished_) return;
        finished_ = true;
        if (auto f = std::exchange(onClosing_, nullptr)) f();
        deadline_.stop();
        DropBackend(false);
        client_->abort();
        deleteLater();
    }

    QSslSocket* client_;
    QLocalSocket* backend_ = nullptr;
    QString backendPath_;
    WebLimits limits_;
    const char* name_;
    QString address_, network_, peer_;
    QTimer deadline_;
    qint64 sinceMs_ = 0;  // opened, or the end of its last answer
    LogLineLimiter logLines_;
    State state_ = State::kHead;
    QByteArray in_;
    QByteArray forward_;  // the head for the server behind, while it waits for its turn
    QByteArray pending_;  // for the server behind, until its socket is connected
    QByteArray answerHead_;
    bool answerHeadDone_ = false;
    QByteArray method_, path_;
    qint64 bodyLeft_ = 0;
    int requests_ = 0;
    bool keepAlive_ = false;
    bool finished_ = false;
    std::function<void()> onClosing_;
    std::function<std::function<void()>(FrontConnection*)> onRequest_;
    std::function<void()> done_;  // gives its turn at the server behind back
};

class WebFrontWorker : public QObject {
public:
    WebFrontWorker(const char* name, const QSslConfiguration& tls, const QString& backendPath, const WebLimits& limits,
                   int ownHostSlots, int backendThreads)
        : name_(name), tls_(tls), backendPath_(backendPath), limits_(limits), ownHostSlots_(ownHostSlots),
          turns_(2 * std::max(1, backendThreads))
    {
    }

    bool Listen(quint16 port, QString* error)
    {
        listener_ = new TlsListener(tls_, limits_.maxConnections, this);
        listener_->SetAdmit([this](const QHostAddress& from) { return Admit(from); });
        connect(listener_, &TlsListener::connectionStarted, this, [this](QSslSocket* socket) { OnConnection(socket); });
        if (!listener_->listen(QHostAddress::LocalHost, port)) {
            *error = QStringLiteral("%1: %2").arg(QLatin1String(name_), listener_->errorString());
            return false;
        }
        return true;
    }
    quint16 port() const { return listener_ ? listener_->serverPort() : 0; }
    std::atomic<int> live{0};

private:
    static bool OwnHost(const QHostAddress& a)
    {
        bool v4 = false;
        const quint32 ip = a.toIPv4Address(&v4);
        return (v4 && ip == QHostAddress(QHostAddress::LocalHost).toIPv4Address()) || a == QHostAddress::LocalHostIPv6;
    }

    // Whether a newcomer gets a place, decided before its handshake so that
    // a refusal costs an accept: its address within its share, and a place
    // free or made for it (the admin front keeps its own host's places).
    bool Admit(const QHostAddress& from)
    {
        const QString address = from.toString();
        if (const auto it = perPeer_.find(address); it != perPeer_.end() && it->second >= limits_.connectionsPerPeer) {
            // One line a second for all peers: a flood from many addresses writes no more.
            int dropped = 0;
            if (logLines_.Allow("per peer", &dropped))
                std::fprintf(stderr, "trader-dealer %s: %s has %d connections open already (%d more refused since)\n",
                             name_, qPrintable(address), it->second, dropped);
            return false;
        }
        const bool reserved = ownHostSlots_ > 0 && !OwnHost(from);
        if (reserved ? others_ < limits_.maxConnections - ownHostSlots_ : live < limits_.maxConnections) return true;
        if (MakeRoom(address)) return true;
        int dropped = 0;
        if (reserved && logLines_.Allow("own host", &dropped))
            std::fprintf(stderr, "trader-dealer %s: refusing %s: the rest is kept for this host (%d more refused since)\n",
                         name_, qPrintable(address), dropped);
        return false;
    }

    // Closes a connection for a newcomer from `address`: of the network
    // (then the address) holding at least two more, or any if the
    // newcomer's holds none, the one that got least far, one with a request
    // under way last; false refuses the newcomer. The admin front's own host
    // is never closed for others.
    bool MakeRoom(const QString& address)
    {
        const QString network = AddressPrefix(address);
        if (!SomeHoldMore(network, address)) return false;
        std::erase_if(connections_, [](const auto& c) { return c.first.isNull(); });
        std::vector<PeerConnectionMark> marks;
        std::vector<FrontConnection*> of;
        for (const auto& [c, own] : connections_) {
            if (c->gone() || (own && ownHostSlots_ > 0)) continue;
            PeerConnectionMark m{c->Mark(), false, c->network(), c->address()};
            if (m.mark.progress == ConnectionProgress::kBusy) {
                m.mark.progress = ConnectionProgress::kIdle;
                m.working = true;
            }
            marks.push_back(std::move(m));
            of.push_back(c);
        }
        const qint64 graceMs = std::max<qint64>(kLeastRequestGraceMs, limits_.headDeadlineMs / 4);
        const int i = NetworkShareVictim(marks, network, address, SteadyNowMs(), graceMs, kLead);
        // One that would only take its own address's place is refused before
        // its handshake: a flood that comes back as fast as it is closed
        // then costs an accept, not a handshake, each time.
        if (i < 0 || marks[i].address == address) return false;
        int dropped = 0;
        if (logLines_.Allow("make room", &dropped))
            std::fprintf(stderr, "trader-dealer %s: full, closing a connection of the network holding most (%d more left out)\n",
                         name_, dropped);
        of[i]->Evict();
        return true;
    }

    // Whether another network, or another address of the newcomer's, holds
    // enough that one of its connections may go: counted as they come and
    // go, so that a flood that only knocks costs no look at every connection.
    bool SomeHoldMore(const QString& network, const QString& address) const
    {
        const auto own = held_.find(network);
        const std::size_t ofNetwork = own == held_.end() ? 0 : own->second.total;
        const std::size_t need = LeastToGiveUp(ofNetwork, kLead);
        for (const auto& [n, h] : held_)
            if (n != network && h.total >= need) return true;
        if (own == held_.end()) return false;
        const auto mine = own->second.byAddress.find(address);
        const std::size_t needOfAddress =
            LeastToGiveUp(mine == own->second.byAddress.end() ? 0 : mine->second, kLead);
        for (const auto& [a, n] : own->second.byAddress)
            if (a != address && n >= needOfAddress) return true;
        return false;
    }

    void OnConnection(QSslSocket* socket)
    {
        const QString address = socket->peerAddress().toString();
        const bool own = OwnHost(socket->peerAddress());
        // The admin front's own host is never closed for others.
        const bool closable = !(own && ownHostSlots_ > 0);
        ++perPeer_[address];
        ++live;
        if (!own) ++others_;
        auto* c = new FrontConnection(socket, backendPath_, limits_, name_, this);
        c->OnRequest([this](FrontConnection* r) { return Request(r); });
        connections_.emplace_back(c, own);
        const QString network = c->network();
        if (closable) {
            ++held_[network].total;
            ++held_[network].byAddress[address];
        }
        c->OnClosing([this, address, network, own, closable] {
            --live;
            if (!own) --others_;
            if (--perPeer_[address] <= 0) perPeer_.erase(address);
            if (!closable) return;
            Held& h = held_[network];
            if (--h.byAddress[address] == 0) h.byAddress.erase(address);
            if (--h.total == 0) held_.erase(network);
        });
    }

    // A request's turn at the server behind: at once while turns are free
    // and none wait; else it waits, and a freed turn goes to the network
    // with fewest requests there, of those the one served longest ago (one
    // with nothing here before any), then the request waiting longest. A
    // network looping kept-alive requests on many connections then delays
    // another network's request by a turn, not by its whole queue.
    std::function<void()> Request(FrontConnection* c)
    {
        if (inTurn_ < turns_ && waiting_.empty()) return Take(c->network());
        waiting_[c->network()].push_back({++waitSeq_, c});
        if (inTurn_ < turns_) GiveTurnsSoon();
        return {};
    }

    // Not inside the connection that asked or gave a turn back.
    void GiveTurnsSoon()
    {
        if (giveQueued_) return;
        giveQueued_ = true;
        QMetaObject::invokeMethod(this, [this] {
            giveQueued_ = false;
            GiveTurns();
        }, Qt::QueuedConnection);
    }

    // Takes a turn for `network`: what gives it back.
    std::function<void()> Take(const QString& network)
    {
        ++inTurn_;
        ++inTurnOf_[network];
        servedAt_[network] = ++turnSeq_;
        return [this, network] {
            --inTurn_;
            if (--inTurnOf_[network] <= 0) {
                inTurnOf_.erase(network);
                if (!waiting_.contains(network)) servedAt_.erase(network);
            }
            if (!waiting_.empty()) GiveTurnsSoon();
        };
    }

    void GiveTurns()
    {
        while (inTurn_ < turns_) {
            auto next = waiting_.end();
            std::tuple<int, quint64, quint64> best;
            for (auto it = waiting_.begin(); it != waiting_.end();) {
                auto& queue = it->second;
                while (!queue.empty() && (queue.front().second.isNull() || queue.front().second->gone())) queue.pop_front();
                if (queue.empty()) {
                    if (!inTurnOf_.contains(it->first)) servedAt_.erase(it->first);
                    it = waiting_.erase(it);
                    continue;
                }
                const auto busy = inTurnOf_.find(it->first);
                const auto served = servedAt_.find(it->first);
                const std::tuple key{busy == inTurnOf_.end() ? 0 : busy->second,
                                     served == servedAt_.end() ? quint64{0} : served->second, queue.front().first};
                if (next == waiting_.end() || key < best) {
                    next = it;
                    best = key;
                }
                ++it;
            }
            if (next == waiting_.end()) return;
            QPointer<FrontConnection> c = next->second.front().second;
            next->second.pop_front();
            const QString network = next->first;
            if (next->second.empty()) waiting_.erase(next);
            c->TakeTurn(Take(network));
        }
    }

    const char* name_;
    QSslConfiguration tls_;
    QString backendPath_;
    WebLimits limits_;
    int ownHostSlots_;
    TlsListener* listener_ = nullptr;
    std::map<QString, int> perPeer_;
    int others_ = 0;  // connections not from this host
    struct Held {
        std::size_t total = 0;
        std::map<QString, std::size_t> byAddress;
    };
    std::map<QString, Held> held_;  // those a full front may close, by network
    std::vector<std::pair<QPointer<FrontConnection>, bool>> connections_;  // with whether from this host
    LogLineLimiter logLines_;
    const int turns_;  // requests at the server behind at once: twice its threads, so each has the next at hand
    int inTurn_ = 0;
    std::map<QString, int> inTurnOf_;  // by network
    std::map<QString, std::deque<std::pair<quint64, QPointer<FrontConnection>>>> waiting_;  // by network, in order
    quint64 waitSeq_ = 0;
    std::map<QString, quint64> servedAt_;  // by network with requests here: when it last got a turn
    quint64 turnSeq_ = 0;
    bool giveQueued_ = false;
};

WebFront::WebFront(const char* name, const QSslConfiguration& tls, const QString& backendPath, const WebLimits& limits,
                   int backendThreads, int ownHostSlots)
{
    thread_.setObjectName(QStringLiteral("web-front"));
    worker_ = new WebFrontWorker(name, tls, backendPath, limits, ownHostSlots, backendThreads);
    worker_->moveToThread(&thread_);
    thread_.start();
}

WebFront::~WebFront()
{
    QMetaObject::invokeMethod(worker_, [this] { delete worker_; }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

bool WebFront::Listen(quint16 port, QString* error)
{
    bool ok = false;
    QMetaObject::invokeMethod(
        worker_, [&] { ok = worker_->Listen(port, error); port_ = worker_->port(); }, Qt::BlockingQueuedConnection);
    return ok;
}

int WebFront::liveConnections() const { return worker_->live.load(); }

}  // namespace dealer::web
