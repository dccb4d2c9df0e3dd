#include "tools/trader-probe/probe_speed_test.h"

#include "libs/speedtest/speed_test.h"
#include "platform/window_message.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QObject>

#include <cstdio>
#include <list>

namespace probe {

namespace {

constexpr uint32_t kResultMessage = platform::WM_USER + 100;

// Notes which kinds reported.
class ResultWindow : public platform::MessageWindow<QObject> {
public:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        if (m.message == kResultMessage && (m.lParam == 0 || m.lParam == 1))
            reported[m.lParam] = true;
        return 0;
    }
    bool reported[2] = {false, false};
};

class StderrLog : public ISpeedTestCallback {
public:
    void OnSpeedTestLog(int level, const char* text) override
    {
        if (level <= 1)
            std::fprintf(stderr, "trader-probe: %s\n", text);
    }
};

}  // namespace

bool IsSpeedTestCommand(const QString& command) { return command == QLatin1String("speedtest"); }

int RunSpeedTestCommand(const QStringList& args)
{
    std::vector<int> kinds;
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
    ResultWindow window;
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
    QDeadlineTimer deadline(60000);
    auto done = [&] {
        for (int kind : kinds)
            if (!window.reported[kind])
                return false;
        return true;
    };
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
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
