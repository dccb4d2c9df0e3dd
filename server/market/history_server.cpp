/*
 * Answers market history requests on a thread that the server object starts and moves itself to. A
 * frame reaches OnFrame there, which decodes it, looks up the product and hands a closure to
 * Answer. Answer checks the bounds on open work and queues the closure; a pool worker builds the
 * blocks and the completion sends them, so workers touch no connection. Public calls that need the
 * server's thread post to it or block on it, and a blocking one made from that thread itself would
 * deadlock.
 */
#include "server/market/history_server.h"

#include <algorithm>
#include <memory>

#include "libs/protocol/command_bodies.h"
#include "libs/protocol/command_codes.h"
#include "libs/protocol/result_codes.h"
#include "server/login_gate.h"

namespace dealer::market {

namespace {

// The object's address is the queue key: pending counts and DropWaiting find a connection's work
// only through this same text.
QString KeyOf(const MarketConnection* c) { return QString::number(reinterpret_cast<quintptr>(c), 16); }

}  // namespace

HistoryServer::HistoryServer(const MarketFeeds& feeds, std::function<int64_t()> clock, MarketLimits limits,
                             HistoryWork work)
    : feeds_(feeds), clock_(std::move(clock)),
      listener_(wire::ServerRole::kHistory, "history", limits, this), work_(work),
      queue_(work.threads, work.runningPerConnection, this)
{
    // A full listener closes one waiting for its answer last: the work is half done.
    listener_.SetWorking([this](const MarketConnection* c) { return queue_.pending(KeyOf(c)) > 0; });
    connect(&listener_, &MarketListener::connectionOpened, this, [this](MarketConnection* c) {
        // Destroyed connections leave null pointers behind, cleared out whenever a new one opens.
        connections_.erase(std::remove_if(connections_.begin(), connections_.end(),
                                          [](const auto& p) { return p.isNull(); }),
                           connections_.end());
        connections_.push_back(c);
        connect(c, &MarketConnection::frameReceived, this, [this, c](const protocol::Frame& f) { OnFrame(c, f); });
        // Nobody waits for the answers of a closed connection.
        connect(c, &MarketConnection::closed, this, [this, key = KeyOf(c)] { queue_.DropWaiting(key); });
    });
    thread_.setObjectName(QStringLiteral("history-server"));
    thread_.start();
    // The listener goes along as a child of this object; thread_ is a plain member without a
    // parent and stays with the creating thread.
    moveToThread(&thread_);
}

HistoryServer::~HistoryServer()
{
    // Its connections and listener go on its own thread; what is left of it
    // comes back to this one to be destroyed.
    QThread* here = QThread::currentThread();
    // An object can be moved only from the thread it lives on, so the move back is part of this
    // call. The caller waits for it before stopping the event loop that has to run it.
    QMetaObject::invokeMethod(
        this,
        [this, here] {
            listener_.close();
            for (const QPointer<MarketConnection>& c : connections_) delete c.data();
            moveToThread(here);
        },
        Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

int HistoryServer::waitingRequests()
{
    int n = 0;
    QMetaObject::invokeMethod(this, [this, &n] { n = queue_.pending(); }, Qt::BlockingQueuedConnection);
    return n;
}

bool HistoryServer::Listen(quint16 port, QString* error)
{
    bool ok = false;
    QMetaObject::invokeMethod(
        this,
        [&] {
            ok = listener_.Open(port, error);
            port_ = listener_.serverPort();
        },
        Qt::BlockingQueuedConnection);
    return ok;
}

void HistoryServer::DropAndRefuse(int seconds)
{
    // The refusal takes effect here, on the calling thread, before the drop is queued, so a client
    // that reconnects right after being dropped is turned away.
    listener_.RefuseFor(seconds * 1000);
    QMetaObject::invokeMethod(this, [this] { DropAll(); }, Qt::QueuedConnection);
}

void HistoryServer::DropAll()
{
    // Walks a copy, so that handlers run by an abort cannot invalidate the loop by changing
    // connections_.
    for (const QPointer<MarketConnection>& c : std::vector<QPointer<MarketConnection>>(connections_))
        if (c) c->Abort(QStringLiteral("dropped by the dealer"));
}

void HistoryServer::Answer(MarketConnection* c, std::function<std::vector<std::pair<uint16_t, QByteArray>>()> make,
                           uint32_t seq)
{
    const QString key = KeyOf(c);
    // Refused at once rather than queued behind more than the workers clear soon.
    const auto refuse = [c, seq](const QString& why) {
        c->LogLimited("in flight", QStringLiteral("request %1 refused: %2").arg(seq).arg(why));
        c->SendRecord(protocol::kCmdError, seq, protocol::ErrorBody{protocol::kResultServerBusy, why});
    };
    // The limits count what is already waiting or running: with `queued` at 512, the request that
    // finds 512 pending is refused.
    if (queue_.pending(key) >= work_.inFlight) return refuse(QStringLiteral("too many requests in flight"));
    if (queue_.pending() >= work_.queued) return refuse(QStringLiteral("the history server is busy"));
    const QString prefix = AddressPrefix(c->peerAddress());
    // Adds up the pending work of the network's connections, `c` included, so opening more
    // connections does not widen a network's share.
    int ofPrefix = 0;
    for (const QPointer<MarketConnection>& other : connections_)
        if (other && AddressPrefix(other->peerAddress()) == prefix) ofPrefix += queue_.pending(KeyOf(other));
    if (ofPrefix >= work_.inFlightPerPrefix) return refuse(QStringLiteral("too many requests in flight from the network"));
    // The connection may be destroyed while the worker runs; the QPointer is null by then and the
    // completion drops the frames. The frames sit in shared storage because the worker's closure
    // fills them and the completion reads them.
    QPointer<MarketConnection> target(c);
    auto frames = std::make_shared<std::vector<std::pair<uint16_t, QByteArray>>>();
    queue_.Submit(
        key, [make = std::move(make), frames] { *frames = make(); },
        [target, frames, seq] {
            if (!target || target->closing()) return;
            for (const auto& [code, body] : *frames) target->Send(code, seq, body, body.size() > 4096);
        });
}

void HistoryServer::OnFrame(MarketConnection* c, const protocol::Frame& f)
{
    const auto bad = [c, &f] { c->Abort(QStringLiteral("bad body of request 0x%1").arg(f.code, 0, 16)); };
    using Frames = std::vector<std::pair<uint16_t, QByteArray>>;
    // Read once on arrival and copied into the closures, so time spent in the queue does not
    // change the moment the feeds are asked about.
    const int64_t now = clock_();
    switch (f.code) {
    case wire::kReqHeartbeat:
        if (!f.body.isEmpty()) return bad();
        c->Send(wire::kReqHeartbeat, f.seq, {});
        return;
    case wire::kReqLogin: {
        wire::LoginRequest r;
        // A second login on the same connection is treated like a malformed one and aborts it.
        if (!wire::Decode(f.body, r) || c->loggedIn()) return bad();
        if (!listener_.TakeLogin(c, r.userName)) return;
        c->Send(wire::kAnsLoginState, 0, wire::Encode(wire::LoginStateRecord{1, 0, 0}));
        c->Send(wire::kAnsServerState, 0, wire::Encode(wire::ServerStateRecord{3, 1, 1}));
        return;
    }
    case wire::kReqKLine: {
        wire::KLineRequest r;
        if (!wire::Decode(f.body, r)) return bad();
        const Product* p = feeds_.FindByCodeId(r.codeId);
        // The product pointer and feeds_ are used on a worker, so the feeds must outlive the
        // queued work and bear reads from several threads. The answer goes out under the request
        // id from the body, not the frame's own sequence number.
        Answer(c, [this, p, r, now]() -> Frames {
            std::vector<wire::BarRecord> bars;
            if (p) bars = feeds_.Bars(*p, r, now);
            Frames out;
            std::size_t i = 0;
            // Runs once even without bars, so an unknown product or an empty history is still
            // answered, with one empty block.
            do {
                const std::size_t n = std::min(kBarsPerBlock, bars.size() - i);
                wire::BarBlock block{r.codeId, r.kind, 0, {bars.begin() + static_cast<std::ptrdiff_t>(i),
                                                            bars.begin() + static_cast<std::ptrdiff_t>(i + n)}};
                out.emplace_back(wire::kAnsKLine, wire::Encode(block));
                i += n;
            } while (i < bars.size());
            return out;
        }, r.requestId);
        return;
    }
    case wire::kReqTick: {
        wire::TickRequest r;
        if (!wire::Decode(f.body, r)) return bad();
        const Product* p = feeds_.FindByCodeId(r.codeId);
        Answer(c, [this, p, r, now]() -> Frames {
            std::vector<wire::TickRecord> ticks;
            if (p) ticks = feeds_.Ticks(*p, r, now);
            Frames out;
            std::size_t i = 0;
            do {
                // 20000 ticks go out as blocks of 8192, 8192 and 3616.
                const std::size_t n = std::min(kTicksPerBlock, ticks.size() - i);
                wire::TickBlock block{r.codeId, 0, {ticks.begin() + static_cast<std::ptrdiff_t>(i),
                                                     ticks.begin() + static_cast<std::ptrdiff_t>(i + n)}};
                out.emplace_back(wire::kAnsTick, wire::Encode(block));
                i += n;
            } while (i < ticks.size());
            return out;
        }, r.requestId);
        return;
    }
    case wire::kReqUptrend: {
        wire::UptrendRequest r;
        if (!wire::Decode(f.body, r)) return bad();
        const Product* p = feeds_.FindByCodeId(r.codeId);
        Answer(c, [this, p, r, now]() -> Frames {
            Frames out;
            // One frame for each day; without a product or days the list stays empty and nothing
            // is sent.
            if (p)
                for (const wire::DayBlock& day : feeds_.TrendDays(*p, r, now))
                    out.emplace_back(wire::kAnsUptrend, wire::Encode(day));
            return out;
        }, r.requestId);
        return;
    }
    default:
        c->Abort(QStringLiteral("unexpected request 0x%1").arg(f.code, 0, 16));
    }
}

}  // namespace dealer::market
