/*
 * Runs a market data connection on its own thread: public calls are handed to a worker there, and
 * answers come back as callbacks made on that thread. The worker goes through the login servers
 * until one says hello with the wanted role, then sends requests and passes on checked answers,
 * reconnecting with growing pauses after a loss. History requests take an extra path through a
 * waiting and an in-flight queue. Init must come first, and Exit ends the client for good; the
 * shared exited flag stops further callbacks.
 */
#include "libs/marketdata/kdata_client.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <set>

#include "libs/marketdata/kline_cache_file.h"
#include "libs/marketdata/login_server_list.h"
#include "libs/protocol/command_bodies.h"
#include "libs/protocol/command_codes.h"
#include "libs/protocol/frame_codec.h"
#include "libs/protocol/result_codes.h"
#include "platform/app_paths.h"
#include "platform/thread_signal_stack.h"

namespace marketdata {

using namespace protocol::market;

namespace {
constexpr int kFirstBackoffMs = 200;
constexpr int kMaxBackoffMs = 5000;
constexpr int kHelloMs = 10000;
constexpr int kHeartbeatMs = 30000;
// A history request the server never answered (an empty answer sends no
// frame) gives its place up after this long without any answer: long past
// the slowest answer, so a slow server is not sent one request too many.
constexpr int kAnswerWaitMs = 20000;
// A request refused as "busy" waits this long (or for the next answer) and
// is sent again, a few times at most.
constexpr int kRefusedRetryMs = 500;
constexpr int kMaxRefusals = 3;

bool IsHistoryRequest(uint16_t code) { return code == kReqKLine || code == kReqTick || code == kReqUptrend; }

// 0 means the frame answers no history request, and Handle then leaves the request queues alone.
uint16_t RequestOf(uint16_t answer)
{
    switch (answer) {
    case kAnsKLine: return kReqKLine;
    case kAnsTick: return kReqTick;
    case kAnsUptrend: return kReqUptrend;
    default: return 0;
    }
}

// The view copies nothing and points into b, so a callback has to copy whatever it wants to keep
// after it returns.
RecordView View(const QByteArray& b)
{
    return {reinterpret_cast<const uint8_t*>(b.constData()), static_cast<uint32_t>(b.size())};
}
}  // namespace

// Lives on the client's thread; every callback comes from here.
class KDataWorker : public QObject {
public:
    KDataWorker(ServerRole role, QString cacheRoot, IKDataCallBack* cb, std::atomic<bool>* exited, bool demo,
                std::vector<ServerEntry> entries)
        : role_(role), cacheRoot_(std::move(cacheRoot)), cb_(cb), exited_(exited), demo_(demo),
          entries_(std::move(entries))
    {
    }

    // Runs on the worker's thread, because the socket must be created and the timers started on
    // the thread that serves them.
    void Start()
    {
        MakeSocket();
        hello_.setSingleShot(true);
        // A server that accepts the connection but sends no valid hello in time is dropped; the
        // abort leads to OnLost, which plans the next attempt.
        connect(&hello_, &QTimer::timeout, this, [this] { socket_->abort(); });
        retry_.setSingleShot(true);
        connect(&retry_, &QTimer::timeout, this, [this] { ConnectNext(); });
        connect(&heartbeat_, &QTimer::timeout, this, [this] {
            if (ready_) Send(kReqHeartbeat, 0, {});
        });
        heartbeat_.start(kHeartbeatMs);
        connect(&stats_, &QTimer::timeout, this, [this] { ReportStats(); });
        stats_.start(1000);
        answerWait_.setSingleShot(true);
        connect(&answerWait_, &QTimer::timeout, this, [this] { AnswerOverdue(); });
        refusedRetry_.setSingleShot(true);
        connect(&refusedRetry_, &QTimer::timeout, this, [this] {
            held_ = false;
            Pump();
        });
        ConnectNext();
    }

    void Stop()
    {
        retry_.stop();
        heartbeat_.stop();
        stats_.stop();
        hello_.stop();
        ForgetRequests();
        if (socket_) {
            // Our handlers come off before the abort, otherwise its disconnected signal would
            // reach OnLost and start the retry timer again.
            socket_->disconnect(this);
            socket_->abort();
        }
    }

    void Send(uint16_t code, uint32_t seq, const QByteArray& body)
    {
        // Requests while no server is ready are dropped: the terminal asks
        // again once the server state says logged in.
        if (!ready_ || socket_->state() != QAbstractSocket::ConnectedState) return;
        // History requests are not written directly: Pump decides when one may go out. Other
        // requests skip the queue and can overtake waiting ones.
        if (IsHistoryRequest(code)) {
            waiting_.push_back({code, seq, body, 0});
            Pump();
            return;
        }
        socket_->write(protocol::EncodeFrame(code, seq, body));
    }

    void Clear(const ClearDataRequest& r)
    {
        if (r.dataType == 0) RemoveFromCache(cacheRoot_, demo_, r.codeId, r.kind);
    }

private:
    // The port is range-checked here because ConnectNext narrows it to 16 bits.
    bool Usable(const ServerEntry& e) const
    {
        return e.kind == 1 && !e.host.isEmpty() && e.host != QLatin1String("0.0.0.0") &&
               static_cast<std::size_t>(e.host.size()) < kServerHostUnits && e.port > 0 && e.port <= 65535;
    }

    void ConnectNext()
    {
        if (exited_->load()) return;
        for (std::size_t tried = 0; tried < entries_.size(); ++tried) {
            // next_ keeps counting between calls, so a retry goes on after the entry tried last:
            // with three usable entries the order is 0, 1, 2, 0. The loop looks at each entry at
            // most once per call and connects to the first suitable one.
            const std::size_t i = next_++ % entries_.size();
            if (!Usable(entries_[i]) || wrongRole_.count(i)) continue;
            current_ = i;
            // A fresh reader drops any half frame of the old connection, which would otherwise be
            // joined to the first bytes of the new one.
            reader_ = protocol::FrameReader();
            ready_ = false;
            ForgetRequests();
            socket_->abort();
            // Cleared only after the abort, so that a disconnected signal from the old connection
            // is not taken for the loss of the new attempt.
            lostHandled_ = false;
            socket_->connectToHost(entries_[i].host, static_cast<quint16>(entries_[i].port));
            return;
        }
    }

    void Retry()
    {
        // Starting from 200 ms the pauses run 200, 400, 800, 1600, 3200 and then 5000 ms, where
        // they stay. A hello sets the pause back to 200.
        retry_.start(backoffMs_);
        backoffMs_ = std::min(backoffMs_ * 2, kMaxBackoffMs);
    }

    void OnLost()
    {
        hello_.stop();
        ForgetRequests();  // asked again once logged in
        // One loss can be reported both as an error and as a disconnect. The flag lets the first
        // report plan the retry and ignores the second, which would double the pause again.
        if (lostHandled_) return;
        lostHandled_ = true;
        // The handler hears of a loss only if it was told of the connection before; failed
        // attempts stay silent.
        if (ready_) {
            ready_ = false;
            State(4);
        }
        Retry();
    }

    void OnReadyRead()
    {
        const QByteArray bytes = socket_->readAll();
        totalBytes_ += static_cast<uint64_t>(bytes.size());
        secondBytes_ += static_cast<uint64_t>(bytes.size());
        reader_.append(bytes);
        protocol::Frame f;
        for (;;) {
            // One read may hold several frames or only part of one. Complete frames are handled in
            // turn, and the rest stays in the reader until more bytes arrive.
            const auto r = reader_.next(f);
            if (r == protocol::FrameReader::Result::kNeedMore) return;
            if (r == protocol::FrameReader::Result::kError || !Handle(f)) {
                qWarning("market data: bad frame from %s, closing", qPrintable(entries_[current_].host));
                socket_->abort();
                return;
            }
            ++secondPackages_;
            // Handling a frame can end the connection, by a callback that calls Exit or by a hello
            // of the wrong role. Frames still in the reader must then not be handled.
            if (exited_->load() || socket_->state() != QAbstractSocket::ConnectedState) return;
        }
    }

    void State(int32_t state)
    {
        const QByteArray b = Encode(ServerStateRecord{state, 1, role_ == ServerRole::kQuote ? 0 : 1});
        Call([&] { cb_->OnServerState(View(b)); });
    }

    template <class F>
    void Call(F&& f)
    {
        // Tested before each callback, so when a handler calls Exit in the middle of a list of
        // quotes, the remaining records are not delivered.
        if (!exited_->load()) f();
    }

    bool Handle(const protocol::Frame& f)
    {
        if (!ready_) {
            HelloRecord hello;
            // The first frame must be the hello; anything else counts as a bad frame and closes
            // the connection.
            if (f.code != kAnsHello || !Decode(f.body, hello)) return false;
            hello_.stop();
            if (hello.role != static_cast<uint32_t>(role_)) {
                // Another role's server: never asked again.
                wrongRole_.insert(current_);
                backoffMs_ = kFirstBackoffMs;
                socket_->abort();  // the loss handler goes on to the next entry
                return true;
            }
            // Set before State(1) calls the handler, so requests made from inside that callback
            // are already accepted by Send.
            ready_ = true;
            backoffMs_ = kFirstBackoffMs;
            State(1);
            return true;
        }
        if (f.code == kReqHeartbeat) return f.body.isEmpty();
        if (f.code == protocol::kCmdError) return Refused(f);
        // Must come before the switch, where the list answers take their record count from the
        // first four bytes of the body and step through the records by it.
        if (!CheckAnswerBody(f.code, f.body)) return false;
        // Done ahead of the callback, so the next waiting history request goes out without waiting
        // for the handler to finish.
        if (const uint16_t request = RequestOf(f.code)) Answered(request, f.seq, f.body);
        const RecordView v = View(f.body);
        switch (f.code) {
        case kAnsLoginState: Call([&] { cb_->OnLoginState(v); }); break;
        case kAnsServerState: Call([&] { cb_->OnServerState(v); }); break;
        case kAnsDict: Call([&] { cb_->OnDict(v); }); break;
        case kAnsPastDict: Call([&] { cb_->OnPastDictNotify(v); }); break;
        case kAnsMarketPage: Call([&] { cb_->OnMarket(v, 1); }); break;
        case kAnsPushQuotes:
            // The count takes bytes 0 to 3, so record i starts at 4 + i * kSize. The handler gets
            // one call per record.
            for (uint32_t i = 0; i < GetU32(v.data, 0); ++i)
                Call([&] { cb_->OnNotifyMarket({v.data + 4 + i * QuoteRecord::kSize, QuoteRecord::kSize}); });
            break;
        case kAnsSnapshot: Call([&] { cb_->OnSnapShotMarket(v); }); break;
        case kAnsFinance: Call([&] { cb_->OnFinance(v); }); break;
        case kAnsBourse: Call([&] { cb_->OnBourseInfo(v); }); break;
        case kAnsSessions:
            for (uint32_t i = 0; i < GetU32(v.data, 0); ++i)
                Call([&] { cb_->OnSessionInfo({v.data + 4 + i * SessionRecord::kSize, SessionRecord::kSize}); });
            break;
        case kAnsSpread: Call([&] { cb_->OnSpreadInfo(v); }); break;
        case kAnsBuySell: Call([&] { cb_->OnBuySell(v); }); break;
        case kAnsDataSourceState: Call([&] { cb_->OnDataSrcState(v); }); break;
        case kAnsMarketState: Call([&] { cb_->OnNotifyMarketState(v); }); break;
        case kAnsSnapshotCount: Call([&] { cb_->OnNotifySnapshot(v); }); break;
        case kAnsNominalPrice: Call([&] { cb_->OnNominalPrice(v); }); break;
        case kAnsFairPrice: Call([&] { cb_->OnFairPrice(v); }); break;
        case kAnsSettlementPrice: Call([&] { cb_->OnJiesuanPrice(v); }); break;
        case kAnsServerTime: Call([&] { cb_->OnServerTime(v); }); break;
        case kAnsPriceFeed: Call([&] { cb_->OnPriPriceFeed(v); }); break;
        case kAnsKLine: {
            BarBlock block;
            Decode(f.body, block);
            // The bars are merged before the callback, so the handler already finds them in the
            // cache. A failed write is only logged and the handler still gets the bars.
            if (!MergeIntoCache(cacheRoot_, demo_, block))
                qWarning("market data: cannot write the bar cache under %s", qPrintable(cacheRoot_));
            Call([&] { cb_->OnKLine(v); });
            break;
        }
        case kAnsTick: Call([&] { cb_->OnTick(v); }); break;
        case kAnsUptrend: Call([&] { cb_->OnUptrend(v); }); break;
        default: return false;
        }
        return true;
    }

    // The history server works on a few requests of a connection at once and
    // refuses more: the rest wait here. It answers a connection's requests
    // in order, each as one or more frames carrying the request id, and an
    // empty trend answer as none. So the first frame of an answer ends its
    // request and those sent before it; further frames of the same answer
    // end nothing (a bar answer goes on only after a full block). Two
    // requests of one kind and id in a row may read as one answer until the
    // next: a place is kept too long, never given too soon.
    struct HistoryRequest {
        uint16_t code = 0;
        uint32_t seq = 0;
        QByteArray body;
        int refusals = 0;
    };

    void Pump()
    {
        // Sends while there is room, oldest first. After a refusal held_ keeps even free places
        // empty.
        while (!held_ && inFlight_.size() < static_cast<std::size_t>(kHistoryRequestsInFlight) && !waiting_.empty()) {
            HistoryRequest r = std::move(waiting_.front());
            waiting_.pop_front();
            socket_->write(protocol::EncodeFrame(r.code, r.seq, r.body));
            inFlight_.push_back(std::move(r));
        }
        // A running timer is not restarted, so new requests cannot keep putting off the moment
        // when a silent server's oldest request is given up.
        if (!inFlight_.empty() && !answerWait_.isActive()) answerWait_.start(kAnswerWaitMs);
    }

    void Answered(uint16_t request, uint32_t seq, const QByteArray& body)
    {
        // Worked out before the fields below are overwritten, since it compares this frame with
        // the previous one.
        const bool further = answerGoesOn_ && request == answerCode_ && seq == answerSeq_;
        // A bar block shorter than the full size is the last of its answer. After one full and one
        // short block, another frame with the same id therefore counts as a new answer; tick and
        // trend answers have no such end mark.
        answerGoesOn_ = request != kReqKLine ||
                     static_cast<std::size_t>(body.size()) == BarBlock::kHeadSize + kBarsPerBlock * BarRecord::kSize;
        answerCode_ = request;
        answerSeq_ = seq;
        if (further) return;
        const auto it = std::find_if(inFlight_.begin(), inFlight_.end(),
                                     [&](const HistoryRequest& r) { return r.code == request && r.seq == seq; });
        // The request may already have lost its place, for example to AnswerOverdue. The frame
        // then frees nothing, but the handler still receives it.
        if (it == inFlight_.end()) return;
        // With requests 1, 2 and 3 in flight, the first frame for 2 removes 1 and 2 and leaves 3.
        inFlight_.erase(inFlight_.begin(), it + 1);
        answerWait_.stop();
        held_ = false;
        refusedRetry_.stop();
        Pump();
    }

    void AnswerOverdue()
    {
        // A refusal can remove the last request while the timer is still running, so the queue may
        // be empty here.
        if (inFlight_.empty()) return;
        // Only the oldest request is given up; Pump starts the wait again for those left.
        inFlight_.pop_front();
        Pump();
    }

    // The error frame answers one request the server would not take; it
    // ends nothing else. A busy server's refusal is asked again later.
    bool Refused(const protocol::Frame& f)
    {
        protocol::ErrorBody error;
        if (!protocol::DecodeRecord(f.body, error)) return false;
        // Refusals come at once: the newest request of that id is the one.
        const auto it = std::find_if(inFlight_.rbegin(), inFlight_.rend(),
                                     [&](const HistoryRequest& r) { return r.seq == f.seq; });
        // The error belongs to no history request in flight, so it is only logged and the
        // connection stays open.
        if (it == inFlight_.rend()) {
            qWarning("market data: %s says %d %s", qPrintable(entries_[current_].host), error.code,
                     qPrintable(error.text));
            return true;
        }
        HistoryRequest r = std::move(*it);
        // A reverse iterator's base points one element further on, so the step by next is needed
        // to erase the element that was found.
        inFlight_.erase(std::next(it).base());
        // The refusal is counted only when the server is busy. Busy refusals 1 to 3 lead to
        // another try and the fourth drops the request, so it is sent four times at most. Any
        // other error drops it at once, with a log line and no callback.
        if (error.code != protocol::kResultServerBusy || ++r.refusals > kMaxRefusals) {
            qWarning("market data: request %u refused by %s: %s", r.seq, qPrintable(entries_[current_].host),
                     qPrintable(error.text));
        } else {
            // Goes to the front, ahead of requests that have not been sent yet.
            waiting_.push_front(std::move(r));
            held_ = true;
            refusedRetry_.start(kRefusedRetryMs);
        }
        // Fills the freed place after a dropped request; after a busy refusal held_ stops it from
        // sending.
        Pump();
        return true;
    }

    void ForgetRequests()
    {
        waiting_.clear();
        inFlight_.clear();
        answerGoesOn_ = false;
        held_ = false;
        answerWait_.stop();
        refusedRetry_.stop();
    }

    void MakeSocket()
    {
        socket_ = new QTcpSocket(this);
        socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(socket_, &QTcpSocket::connected, this, [this] { hello_.start(kHelloMs); });
        connect(socket_, &QTcpSocket::readyRead, this, [this] { OnReadyRead(); });
        connect(socket_, &QTcpSocket::disconnected, this, [this] { OnLost(); });
        // A failed connection attempt raises an error without a disconnected signal, so this is
        // where such an attempt is noticed.
        connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
            if (socket_->state() == QAbstractSocket::UnconnectedState) OnLost();
        });
    }

    void ReportStats()
    {
        PutStats();
        secondBytes_ = 0;
        secondPackages_ = 0;
    }

    void PutStats()
    {
        QByteArray flow(8, '\0');
        auto* p = reinterpret_cast<uint8_t*>(flow.data());
        // Capped so that the value also fits a signed 32-bit integer; the 64-bit total itself
        // keeps counting across reconnects.
        PutU32(p, 0, static_cast<uint32_t>(std::min<uint64_t>(totalBytes_, 0x7FFFFFFF)));
        PutU32(p, 4, static_cast<uint32_t>(std::min<uint64_t>(secondBytes_, 0x7FFFFFFF)));
        const QByteArray packages = EncodeInt(static_cast<int32_t>(secondPackages_));
        Call([&] { cb_->OnNetFlow(View(flow)); });
        Call([&] { cb_->OnPackageNum(View(packages)); });
    }

    const ServerRole role_;
    const QString cacheRoot_;
    IKDataCallBack* cb_;
    // Owned by the KDataClient, which sets it from the thread that calls Exit while the worker
    // reads it on its own.
    std::atomic<bool>* exited_;
    const bool demo_;
    std::vector<ServerEntry> entries_;
    // Indexes into entries_, kept across reconnects.
    std::set<std::size_t> wrongRole_;
    // next_ is the running position for the coming attempt; current_ is the entry in use, needed
    // for log lines and for wrongRole_.
    std::size_t next_ = 0, current_ = 0;
    QTcpSocket* socket_ = nullptr;
    protocol::FrameReader reader_;
    // children: they move with the worker
    QTimer hello_{this}, retry_{this}, heartbeat_{this}, stats_{this}, answerWait_{this}, refusedRetry_{this};
    std::deque<HistoryRequest> waiting_, inFlight_;
    bool answerGoesOn_ = false;  // more blocks of the answer read last (answerCode_, answerSeq_) may come
    uint16_t answerCode_ = 0;
    uint32_t answerSeq_ = 0;
    bool held_ = false;  // after a refusal: nothing sent until an answer or the retry time
    bool ready_ = false;
    bool lostHandled_ = false;
    int backoffMs_ = kFirstBackoffMs;
    uint64_t totalBytes_ = 0, secondBytes_ = 0, secondPackages_ = 0;
};

KDataClient::KDataClient(ServerRole role, QString cacheRoot) : role_(role), cacheRoot_(std::move(cacheRoot))
{
    thread_.setObjectName(role == ServerRole::kQuote ? QStringLiteral("kdata-market") : QStringLiteral("kdata"));
}

KDataClient::~KDataClient()
{
    Exit();
    // An Exit made from inside a callback returns before the thread has ended, and a second Exit
    // does nothing, so the wait is made up for here. A thread cannot wait for itself, hence the
    // second test.
    if (thread_.isRunning() && QThread::currentThread() != &thread_) thread_.wait();
}

int KDataClient::Init(IKDataCallBack* callback, const QByteArray& loginServerList)
{
    bool demo = false;
    std::vector<ServerEntry> entries;
    if (!callback || !ParseLoginServerList(loginServerList, &demo, &entries)) return -1;
    std::lock_guard lock(mutex_);
    // One Init per client: a second call fails, and so does one after Exit.
    if (worker_ || exited_.load()) return -1;
    // Created without a parent, because Qt does not move an object that has one to another thread.
    worker_ = new KDataWorker(role_, cacheRoot_, callback, &exited_, demo, std::move(entries));
    worker_->moveToThread(&thread_);
    // The worker is deleted as its thread ends, together with its child socket and timers.
    QObject::connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    // Runs on the new thread, before its event loop.
    QObject::connect(&thread_, &QThread::started, [] { platform::EnsureThreadSignalStack(); });
    thread_.start();
    QMetaObject::invokeMethod(worker_, [w = worker_] { w->Start(); });
    return 0;
}

int KDataClient::Queue(ServerRole role, uint16_t code, uint32_t seq, const QByteArray& body)
{
    // Each client serves one role, so a request meant for the other kind of server is refused with
    // -1.
    if (role != role_ || body.isEmpty()) return -1;
    std::lock_guard lock(mutex_);
    if (!worker_ || exited_.load()) return -1;
    // From another thread this posts the call; from inside a callback it runs at once. The result
    // 0 means handed over, not sent, as Send drops requests while no server is ready.
    QMetaObject::invokeMethod(worker_, [w = worker_, code, seq, body] { w->Send(code, seq, body); });
    return 0;
}

int KDataClient::ReqMarket(const MarketRequest& r) { return Queue(ServerRole::kQuote, kReqMarket, r.requestId, Encode(r)); }
int KDataClient::ReqZiXuan(const ZiXuanRequest& r)
{
    return r.pairs.size() > kMaxZiXuanPairs ? -1 : Queue(ServerRole::kQuote, kReqZiXuan, r.requestId, Encode(r));
}
int KDataClient::ReqUptrend(const UptrendRequest& r)
{
    return Queue(ServerRole::kHistory, kReqUptrend, r.requestId, Encode(r));
}
int KDataClient::ReqKLine(const KLineRequest& r) { return Queue(ServerRole::kHistory, kReqKLine, r.requestId, Encode(r)); }
int KDataClient::ReqTick(const TickRequest& r) { return Queue(ServerRole::kHistory, kReqTick, r.requestId, Encode(r)); }
int KDataClient::ReqCancel(const CancelRequest& r) { return Queue(ServerRole::kQuote, kReqCancel, r.requestId, Encode(r)); }
int KDataClient::SetPushCodes(const PushSetRequest& r) { return Queue(ServerRole::kQuote, kReqPushSet, 0, Encode(r)); }

int KDataClient::Login(const QString& userName)
{
    const QByteArray body = Encode(LoginRequest{userName});
    if (userName.isEmpty() || body.isEmpty()) return -1;
    // Uses the client's own role, so a login works on both kinds of client, unlike the requests
    // above.
    return Queue(role_, kReqLogin, 0, body);
}

int KDataClient::ClearData(const ClearDataRequest& r)
{
    if (role_ != ServerRole::kHistory) return -1;
    std::lock_guard lock(mutex_);
    if (!worker_ || exited_.load()) return -1;
    // Nothing goes to the server. Running on the worker's thread keeps the removal from
    // overlapping with this client's own merging of bars into the cache.
    QMetaObject::invokeMethod(worker_, [w = worker_, r] { w->Clear(r); });
    return 0;
}

int KDataClient::Exit()
{
    KDataWorker* worker = nullptr;
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex that Queue also takes, so a request is either posted before Stop or
        // refused. worker_ is not reset, and this flag is what keeps later calls from using it
        // after its deletion.
        if (exited_.exchange(true)) return 0;
        worker = worker_;
    }
    // The lock is released by now on purpose: a callback still running may call Queue, and holding
    // the mutex during the blocking call below would make both threads wait for each other.
    if (!worker) return 0;
    if (QThread::currentThread() == &thread_) {
        // From inside a callback: no callback follows this one; the thread
        // ends once the callback returns.
        worker->Stop();
        thread_.quit();
        return 0;
    }
    // Stop touches the socket and timers and so has to run on their thread. Blocking also lets a
    // callback in progress finish, so none runs after Exit returns.
    QMetaObject::invokeMethod(worker, [worker] { worker->Stop(); }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
    return 0;
}

std::unique_ptr<IKDataInterface> MakeKDataInterface(ServerRole role, const QString& cacheRoot)
{
    return std::make_unique<KDataClient>(role, cacheRoot);
}

std::unique_ptr<IKDataInterface> GetKDataInterface()
{
    return MakeKDataInterface(ServerRole::kHistory, platform::DataPath(QStringLiteral("KData")));
}

std::unique_ptr<IKDataInterface> GetKDataInterface_Market()
{
    // Differs from GetKDataInterface in the role only; both use the same cache folder.
    return MakeKDataInterface(ServerRole::kQuote, platform::DataPath(QStringLiteral("KData")));
}

}  // namespace marketdata
