/*
 * Runs speed tests on worker threads and keeps the last finished results for a later collect. A
 * start reads the server list and gives it to a SpeedTestThread, whose event loop drives the
 * probes until they end. TestEnded then stores the results on the worker thread and posts a
 * message to the window, which can fetch them with TestServers in collect mode. One mutex guards
 * the results, the window and the decision to cancel.
 */
#include "libs/speedtest/test_server_performance.h"

#include "libs/speedtest/server_in_use.h"
#include "libs/speedtest/speed_test_servers.h"
#include "platform/thread_signal_stack.h"
#include "platform/window_message.h"

#include <QThread>

#include <functional>

// Runs one test on its own thread and hands the results over when every
// probe has ended; a cancelled test (quit early) hands over nothing.
class SpeedTestThread : public QThread {
public:
    using Ended = std::function<void(SpeedTestThread*, std::vector<ServerSpeedResult>)>;
    SpeedTestThread(int kind, std::vector<SpeedTestServer> servers, SpeedTestTimings timings, Ended ended)
        : kind_(kind), servers_(std::move(servers)), timings_(timings), ended_(std::move(ended))
    {
    }
    // Joining here keeps the members and the captured owner alive for as long as run uses them.
    ~SpeedTestThread() override
    {
        quit();
        wait();
    }

protected:
    void run() override
    {
        platform::EnsureThreadSignalStack();
        ServerProbeRun run(kind_, std::move(servers_), timings_, [this] { quit(); });
        run.Start();
        // No loop is needed when the run ended inside Start or a stop was already requested.
        if (!run.IsFinished() && !isInterruptionRequested())
            exec();
        if (run.IsFinished())
            ended_(this, run.Results());
    }

private:
    int kind_;
    std::vector<SpeedTestServer> servers_;
    SpeedTestTimings timings_;
    Ended ended_;
};

namespace {
bool ValidKind(int kind) { return kind == kSpeedTestTradeServers || kind == kSpeedTestMarketServers; }
const char* KindName(int kind) { return kind == kSpeedTestMarketServers ? "market-data" : "trade"; }
}  // namespace

CTestServerPerformance::CTestServerPerformance(ISpeedTestCallback* callback, SpeedTestTimings timings)
    : callback_(callback), timings_(timings)
{
}

CTestServerPerformance::~CTestServerPerformance()
{
    StopTest();
    ForgetWindow();
}

void CTestServerPerformance::Init() { Log(3, QStringLiteral("speed test: ready")); }

void CTestServerPerformance::Uninit()
{
    // Joined first, or a worker ending late would refill the results cleared below.
    StopTest();
    ForgetWindow();
    std::lock_guard lock(mutex_);
    for (auto& r : results_)
        r.clear();
}

void CTestServerPerformance::SetNotifyWindow(QObject* window, uint32_t message)
{
    // The old window's connection must go first, or its destruction would later clear the new
    // window.
    ForgetWindow();
    std::lock_guard lock(mutex_);
    window_ = window;
    message_ = message;
    if (window) {
        // Runs on the window's thread before its queued events are dropped:
        // a worker then either posted already (dropped with the window) or
        // finds no window.
        QObject::connect(
            window, &QObject::destroyed, &windowWatch_,
            [this] {
                std::lock_guard gone(mutex_);
                window_ = nullptr;
            },
            Qt::DirectConnection);
    }
}

void CTestServerPerformance::ForgetWindow()
{
    std::lock_guard lock(mutex_);
    if (window_)
        QObject::disconnect(window_, &QObject::destroyed, &windowWatch_, nullptr);
    window_ = nullptr;
}

void CTestServerPerformance::TestServers(int mode, int kind, std::list<ServerSpeedResult>& results)
{
    // The kind indexes threads_ and results_, so an unknown one is refused before either is
    // touched.
    if (!ValidKind(kind)) {
        Log(1, QStringLiteral("speed test: unknown server kind %1").arg(kind));
        return;
    }
    if (mode == kSpeedTestCollect) {
        std::lock_guard lock(mutex_);
        // Each result is copied, so the stored ones can be collected again, and is marked against
        // the servers in use now.
        for (ServerSpeedResult r : results_[kind]) {
            r.current = IsServerInUse(kind, r.host, r.port) ? 1 : 0;
            results.push_back(std::move(r));
        }
        return;
    }
    if (mode != kSpeedTestStart)
        return;
    // A running test of this kind is cancelled; results already stored stay collectable until the
    // new test ends.
    StopKind(kind);
    std::vector<SpeedTestServer> servers = ReadSpeedTestServers(kind, demo_, userName_, index_);
    Log(3, QStringLiteral("speed test: %1 servers, %2 listed").arg(QLatin1String(KindName(kind))).arg(servers.size()));
    threads_[kind] = std::make_unique<SpeedTestThread>(
        kind, std::move(servers), timings_,
        [this, kind](SpeedTestThread* thread, std::vector<ServerSpeedResult> r) { TestEnded(kind, thread, std::move(r)); });
    threads_[kind]->start();
}

void CTestServerPerformance::StopTest()
{
    for (int kind = 0; kind < kKinds; ++kind)
        StopKind(kind);
}

void CTestServerPerformance::StopKind(int kind)
{
    if (!threads_[kind])
        return;
    {
        std::lock_guard lock(mutex_);
        threads_[kind]->requestInterruption();
    }
    // The mutex must be free by now: the worker may be waiting for it in TestEnded, and joining it
    // would deadlock.
    threads_[kind].reset();  // quits and joins; the sockets close with the run
}

// The thread is passed in because threads_[kind] is already null while StopKind's reset joins it.
void CTestServerPerformance::TestEnded(int kind, SpeedTestThread* thread, std::vector<ServerSpeedResult> results)
{
    uint32_t answered = 0;
    // A server counts as answered if not everything sent was lost: 3 lost of 4 counts, 4 of 4 does
    // not.
    for (const ServerSpeedResult& r : results)
        answered += r.lostCount < r.sentCount ? 1 : 0;
    const std::size_t count = results.size();
    {
        std::lock_guard lock(mutex_);
        if (thread->isInterruptionRequested())
            return;
        results_[kind] = std::move(results);
        if (window_)
            platform::PostWindowMessage(window_, message_, 0, kind);
    }
    Log(3, QStringLiteral("speed test: %1 servers done, %2 of %3 answered")
               .arg(QLatin1String(KindName(kind)))
               .arg(answered)
               .arg(count));
}

// Called on worker threads too, with mutex_ not held; the text is valid only during the call.
void CTestServerPerformance::Log(int level, const QString& text) const
{
    if (callback_)
        callback_->OnSpeedTestLog(level, text.toUtf8().constData());
}

ITestServerPerformance* GetTestServerPerformanceInterface(ISpeedTestCallback* callback)
{
    return new CTestServerPerformance(callback);
}

void ReleaseTestServerPerformanceInterface(ITestServerPerformance* object) { delete object; }
