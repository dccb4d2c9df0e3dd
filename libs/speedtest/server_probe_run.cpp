/*
 * Measures a list of servers by opening TCP connections and averaging their times. The run puts
 * one queue entry per probe and starts as many as the parallel limit allows; each probe ends by a
 * hello, a connect, an error or its time-out and reports back, which frees its place for the next
 * entry. Tallies collect the answers per server, and the results are computed from them on
 * request. The work is driven by Qt signals, so the run's thread needs an event loop.
 */
#include "libs/speedtest/server_probe_run.h"

#include "libs/protocol/frame_codec.h"
#include "libs/protocol/market_records.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

namespace {

using protocol::market::HelloRecord;
using protocol::market::ServerRole;

// The hello is one frame of this size; a peer is never read beyond it.
constexpr qsizetype kHelloFrameBytes = protocol::kFrameHeaderSize + HelloRecord::kSize;

// The code is checked first, then the body is decoded, so the role is read only from a record that
// decoded.
bool IsHello(const protocol::Frame& frame)
{
    HelloRecord hello;
    return frame.code == protocol::market::kAnsHello && protocol::market::Decode(frame.body, hello) &&
           (hello.role == static_cast<uint32_t>(ServerRole::kQuote) ||
            hello.role == static_cast<uint32_t>(ServerRole::kHistory));
}

// Strictly less, so a result with no probes sent counts as unanswered.
bool Answered(const ServerSpeedResult& r) { return r.lostCount < r.sentCount; }

}  // namespace

// One connection to one server; reports its end to the run exactly once.
class ServerProbe : public QObject {
public:
    ServerProbe(ServerProbeRun* run, std::size_t server, bool waitForHello)
        : QObject(run), run_(run), server_(server), waitForHello_(waitForHello)
    {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);  // a coarse one may end a probe 5% early
        connect(&timer_, &QTimer::timeout, this, [this] { End(false); });
        connect(&socket_, &QTcpSocket::connected, this, [this] {
            connectNs_ = clock_.nsecsElapsed();
            if (!waitForHello_)
                End(false);
        });
        connect(&socket_, &QTcpSocket::readyRead, this, [this] { Read(); });
        connect(&socket_, &QTcpSocket::disconnected, this, [this] { End(false); });
        connect(&socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) { End(false); });
    }

    // Closing the socket in its destructor emits signals: nobody listens by then.
    ~ServerProbe() override { socket_.disconnect(); }

    void Start(const SpeedTestServer& server, int timeoutMs)
    {
        // Clock and timer run before the connect begins, so no socket signal can find the clock
        // unstarted.
        clock_.start();
        timer_.start(timeoutMs);
        socket_.connectToHost(server.host, static_cast<quint16>(server.port));
    }

private:
    void Read()
    {
        while (!ended_ && read_ < kHelloFrameBytes && socket_.bytesAvailable() > 0) {
            // Asks only for what is left of one hello frame, so a peer that keeps sending cannot
            // make the probe read more.
            const QByteArray bytes = socket_.read(kHelloFrameBytes - read_);
            if (bytes.isEmpty())
                return;
            read_ += bytes.size();
            reader_.append(bytes);
            protocol::Frame frame;
            switch (reader_.next(frame)) {
            case protocol::FrameReader::Result::kFrame:
                End(IsHello(frame));
                return;
            case protocol::FrameReader::Result::kError:
                End(false);
                return;
            case protocol::FrameReader::Result::kNeedMore:
                break;
            }
        }
        if (!ended_ && read_ >= kHelloFrameBytes)
            End(false);  // a frame longer than a hello is no hello
    }

    // Time-out, error, disconnect and data all meet here, and the first one wins. A connect at 12
    // ms with a hello at 30 ms reports 30; without a valid hello it reports 12, still as answered.
    // Without a connect the time is -1, which the run ignores.
    void End(bool hello)
    {
        if (ended_)
            return;
        // Set before the abort, whose disconnected signal would otherwise enter here again.
        ended_ = true;
        const qint64 elapsed = hello ? clock_.nsecsElapsed() : connectNs_;
        timer_.stop();
        socket_.abort();
        // Deletion is deferred because this runs inside a signal of the probe's own socket or
        // timer.
        deleteLater();
        run_->ProbeEnded(this, connectNs_ >= 0, elapsed, hello);
    }

    ServerProbeRun* run_;
    std::size_t server_;
    bool waitForHello_;
    QTcpSocket socket_{this};
    QTimer timer_{this};
    QElapsedTimer clock_;
    protocol::FrameReader reader_;
    qsizetype read_ = 0;
    // Negative until connected, since 0 would be a valid time.
    qint64 connectNs_ = -1;
    bool ended_ = false;

    friend class ServerProbeRun;
};

void SortBestFirst(std::vector<ServerSpeedResult>& results)
{
    std::stable_sort(results.begin(), results.end(), [](const ServerSpeedResult& a, const ServerSpeedResult& b) {
        if (Answered(a) != Answered(b))
            return Answered(a);
        // For equal delays, 1 lost of 3 goes before 1 of 2, as 1 * 2 < 1 * 3.
        if (a.delayMs != b.delayMs)
            return a.delayMs < b.delayMs;
        // lost/sent below: compared by cross products, no division by a zero count.
        return uint64_t{a.lostCount} * b.sentCount < uint64_t{b.lostCount} * a.sentCount;
    });
}

ServerProbeRun::ServerProbeRun(int kind, std::vector<SpeedTestServer> servers, SpeedTestTimings timings,
                               std::function<void()> finished)
    : kind_(kind), servers_(std::move(servers)), timings_(timings), onFinished_(std::move(finished)),
      tallies_(servers_.size())
{
    timings_.probesPerServer = std::max(1, timings_.probesPerServer);
    timings_.timeoutMs = std::max(1, timings_.timeoutMs);
    // A limit of 0 would start no probe and leave a filled queue waiting forever.
    timings_.maxParallelProbes = std::max(1, timings_.maxParallelProbes);
}

// Probes are children: they close their sockets when the run goes.
ServerProbeRun::~ServerProbeRun() = default;

void ServerProbeRun::Start()
{
    if (started_)
        return;
    started_ = true;
    // With three probes each and server 1 not probeable, servers 0 to 2 give the queue 0, 0, 0, 2,
    // 2, 2.
    for (std::size_t i = 0; i < servers_.size(); ++i)
        if (IsProbeableServer(servers_[i]))
            queue_.insert(queue_.end(), timings_.probesPerServer, i);
    StartMore();
    // Needed when nothing was queued, as no probe will then report an end.
    CheckFinished();
}

void ServerProbeRun::StartMore()
{
    while (running_ < timings_.maxParallelProbes && next_ < queue_.size()) {
        const std::size_t server = queue_[next_++];
        // Counted before the probe starts, so one that ends at once still finds itself in the
        // count.
        ++running_;
        auto* probe = new ServerProbe(this, server, kind_ == kSpeedTestMarketServers);
        probe->Start(servers_[server], timings_.timeoutMs);
    }
}

void ServerProbeRun::ProbeEnded(ServerProbe* probe, bool answered, qint64 elapsedNs, bool hello)
{
    Tally& t = tallies_[probe->server_];
    if (answered) {
        ++t.answered;
        t.totalNs += elapsedNs;
    }
    // One valid hello among a server's probes is enough.
    t.hello = t.hello || hello;
    --running_;
    StartMore();
    CheckFinished();
}

void ServerProbeRun::CheckFinished()
{
    if (finished_ || running_ > 0 || next_ < queue_.size())
        return;
    // Set before the callback, which thus sees a finished run and is called only once.
    finished_ = true;
    if (onFinished_)
        onFinished_();
}

std::vector<ServerSpeedResult> ServerProbeRun::Results() const
{
    std::vector<ServerSpeedResult> results;
    results.reserve(servers_.size());
    // Servers that were never queued get this count too and so show every probe lost.
    const auto sent = static_cast<uint32_t>(timings_.probesPerServer);
    for (std::size_t i = 0; i < servers_.size(); ++i) {
        const Tally& t = tallies_[i];
        ServerSpeedResult r;
        r.host = servers_[i].host;
        r.port = servers_[i].port;
        r.sentCount = sent;
        r.lostCount = sent - std::min(t.answered, sent);
        if (t.answered > 0) {
            // Rounds to the nearest millisecond: two answers totalling 25,000,000 ns average 12.5
            // ms and give 13.
            const qint64 meanMs = (t.totalNs / t.answered + 500000) / 1000000;
            // An answer is never reported as the no-answer delay.
            r.delayMs = static_cast<uint32_t>(std::min<qint64>(meanMs, kSpeedTestNoAnswerMs - 1));
        }
        // A market server that accepted the connection but sent no valid hello has a delay, yet
        // counts as not connected.
        r.connected = kind_ == kSpeedTestMarketServers ? (t.hello ? 1 : 0) : (t.answered > 0 ? 1 : 0);
        results.push_back(std::move(r));
    }
    SortBestFirst(results);
    return results;
}
