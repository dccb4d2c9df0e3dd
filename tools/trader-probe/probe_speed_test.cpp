/*
 * Runs the speed-test library once over the requested server kinds and prints what it measured.
 * RunSpeedTestCommand hands the library a ResultWindow to notify, starts one test for each kind,
 * then waits in the window's event loop. The window's message handler ticks off finished kinds and
 * quits that loop, after which a second TestServers call for a kind collects its results. A kind
 * that has not reported by then turns the exit code to 1, while the other kind's results still
 * print.
 */
#include "tools/trader-probe/probe_speed_test.h"

#include "libs/speedtest/speed_test.h"
#include "platform/window_message.h"

#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <list>
#include <vector>

namespace probe {

namespace {

constexpr uint32_t kResultMessage = platform::WM_USER + 100;

// Notes which kinds reported and ends the wait when all have.
class ResultWindow : public platform::MessageWindow<QObject> {
public:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        // lParam carries the finished kind and doubles as the index into `reported`, hence the
        // check for 0 or 1 before the write.
        if (m.message == kResultMessage && (m.lParam == 0 || m.lParam == 1))
            reported[m.lParam] = true;
        // Looks only at the kinds of this run: `speedtest trade` does not wait for the market
        // slot, which stays false.
        if (std::all_of(kinds.begin(), kinds.end(), [this](int kind) { return reported[kind]; }))
            loop.quit();
        return 0;
    }
    // Filled before the tests start; an empty list would pass the all_of check on the first
    // message.
    std::vector<int> kinds;
    bool reported[2] = {false, false};
    QEventLoop loop;
};

class StderrLog : public ISpeedTestCallback {
public:
    void OnSpeedTestLog(int level, const char* text) override
    {
        // Levels above 1 are dropped; the rest goes to stderr, apart from the result lines on
        // stdout.
        if (level <= 1)
            std::fprintf(stderr, "trader-probe: %s\n", text);
    }
};

}  // namespace

bool IsSpeedTestCommand(const QString& command) { return command == QLatin1String("speedtest"); }

int RunSpeedTestCommand(const QStringList& args)
{
    ResultWindow window;
    std::vector<int>& kinds = window.kinds;
    const QString which = args.size() > 1 ? args[1] : QString();
    if (args.size() > 2 || (!which.isEmpty() && which != QLatin1String("market") && which != QLatin1String("trade"))) {
        std::fprintf(stderr, "trader-probe: speedtest takes market, trade or nothing\n");
        return 1;
    }
    if (which.isEmpty() || which == QLatin1String("market"))
        kinds.push_back(kSpeedTestMarketServers);
    if (which.isEmpty() || which == QLatin1String("trade"))
        kinds.push_back(kSpeedTestTradeServers);

    StderrLog log;
    ITestServerPerformance* test = GetTestServerPerformanceInterface(&log);
    test->Init();
    test->SetNotifyWindow(&window, kResultMessage);
    test->SetServerIndex(0);
    test->SetTestOption(1);
    test->SetUserName(QString());
    test->SetDemo(1);
    std::list<ServerSpeedResult> none;
    for (int kind : kinds)
        test->TestServers(kSpeedTestStart, kind, none);
    // Every probe has its own time-out; this only guards against a hang.
    QTimer::singleShot(60000, &window.loop, &QEventLoop::quit);
    window.loop.exec();
    int rc = 0;
    for (int kind : kinds) {
        if (!window.reported[kind]) {
            std::fprintf(stderr, "trader-probe: the speed test did not finish\n");
            rc = 1;
            continue;
        }
        if (kinds.size() > 1)
            std::printf("%s\n", kind == kSpeedTestMarketServers ? "market" : "trade");
        std::list<ServerSpeedResult> results;
        test->TestServers(kSpeedTestCollect, kind, results);
        for (const ServerSpeedResult& r : results)
            std::printf("%s:%d %u %u/%u %d %d\n", r.host.toUtf8().constData(), r.port, r.delayMs, r.lostCount,
                        r.sentCount, r.connected, r.current);
    }
    std::fflush(stdout);
    test->Uninit();
    ReleaseTestServerPerformanceInterface(test);
    return rc;
}

}  // namespace probe
