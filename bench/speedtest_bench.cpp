// Budget: from TestServers(1, 1) to the posted result for the dealer's two
// market-data servers on loopback, 3 probes each, at most 50 ms; a test of 20
// loopback servers of which 5 accept and stay silent ends at most 50 ms after
// one probe time-out (probes side by side, never one after another). The
// time-out itself is the silent servers' wait, not the test's work, so that
// budget is on the time beyond it.
#include "libs/protocol/frame_codec.h"
#include "bench/served_dealer.h"
#include "libs/protocol/market_records.h"
#include "libs/speedtest/test_server_performance.h"
#include "platform/app_paths.h"
#include "platform/profile_ini.h"
#include "platform/window_message.h"
#include "server/dealer_server.h"
#include "server/dealing_core.h"
#include "server/password_hash.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <chrono>
#include <list>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t kMessage = platform::WM_USER + 5005;

// Ends the event loop a test waits in when the test's message arrives.
class CountingWindow : public platform::MessageWindow<QObject> {
public:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage&) override
    {
        ++posts;
        loop.quit();
        return 0;
    }
    int posts = 0;
    QEventLoop loop;
};

// A temporary installation whose market-data list names the given ports.
class ListInstallation {
public:
    explicit ListInstallation(const std::vector<quint16>& ports)
    {
        QByteArray text = "[stocksvr]\ncount=" + QByteArray::number(static_cast<int>(ports.size())) + "\n";
        for (std::size_t i = 0; i < ports.size(); ++i) {
            const QByteArray n = QByteArray::number(static_cast<int>(i + 1));
            text += "IP" + n + "=127.0.0.1\nport" + n + "=" + QByteArray::number(ports[i]) + "\n";
        }
        QDir().mkpath(dir_.path() + QStringLiteral("/config/demo"));
        QFile f(dir_.path() + QStringLiteral("/config/demo/kdatadown.ini"));
        f.open(QIODevice::WriteOnly);
        f.write(text);
        f.close();
        platform::SetInstallDirForTesting(dir_.path());
        platform::SetDataDirForTesting(data_.path());
        platform::ClearProfileCache();
    }
    ~ListInstallation()
    {
        platform::SetInstallDirForTesting({});
        platform::SetDataDirForTesting({});
    }

private:
    QTemporaryDir dir_, data_;
};

// Market-data tests of the installation's list, each timed from the start
// to the posted message, waiting in an event loop as the terminal does (a
// hand-made processEvents loop that waits for more events misses a post from
// another thread with the plain Unix dispatcher). Fails unless the last test
// found `connected` servers saying hello. Returns a test's mean time in
// milliseconds.
double MeasureTests(benchmark::State& state, SpeedTestTimings timings, std::size_t connected)
{
    CountingWindow window;
    CTestServerPerformance test(nullptr, timings);
    test.SetNotifyWindow(&window, kMessage);
    test.SetDemo(1);
    std::list<ServerSpeedResult> results;
    std::chrono::steady_clock::duration total{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        test.TestServers(kSpeedTestStart, kSpeedTestMarketServers, results);
        window.loop.exec();
        total += std::chrono::steady_clock::now() - start;
    }
    test.TestServers(kSpeedTestCollect, kSpeedTestMarketServers, results);
    std::size_t said = 0;
    for (const ServerSpeedResult& r : results)
        said += r.connected == 1 ? 1 : 0;
    if (said != connected)
        state.SkipWithError("not every speaking server was reported connected");
    return state.iterations() ? std::chrono::duration<double, std::milli>(total).count() / double(state.iterations()) : 0;
}

void BM_DealersMarketDataServers(benchmark::State& state)
{
    QTemporaryDir dir;
    dealer::DealerCore core(bench::DealerOptions(dir));
    dealer::DealerServer server(core);
    QString error;
    if (!core.Open(&error) || !server.Start(dir.path(), dealer::DealerPorts::Ephemeral(), &error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    ListInstallation install({server.ports().quote, server.ports().history});
    MeasureTests(state, {}, 2);
    state.counters["budget_ms"] = 50;
}
BENCHMARK(BM_DealersMarketDataServers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// Loopback peers: each says hello at once, or, when silent, nothing at all.
class Peers : public QObject {
public:
    Peers(int hello, int silent)
    {
        for (int i = 0; i < hello + silent; ++i) {
            auto* s = new QTcpServer(this);
            s->listen(QHostAddress::LocalHost, 0);
            const bool says = i < hello;
            connect(s, &QTcpServer::newConnection, s, [s, says] {
                while (QTcpSocket* c = s->nextPendingConnection()) {
                    connect(c, &QTcpSocket::disconnected, c, &QObject::deleteLater);
                    if (says)
                        c->write(Hello());
                }
            });
            ports.push_back(s->serverPort());
        }
    }
    static QByteArray Hello()
    {
        protocol::market::HelloRecord hello;
        hello.role = static_cast<uint32_t>(protocol::market::ServerRole::kQuote);
        return protocol::EncodeFrame(protocol::market::kAnsHello, 0, protocol::market::Encode(hello));
    }
    std::vector<quint16> ports;
};

void BM_TwentyServersFiveSilent(benchmark::State& state)
{
    const int timeoutMs = static_cast<int>(state.range(0));
    Peers peers(15, 5);
    ListInstallation install(peers.ports);
    SpeedTestTimings timings;
    timings.timeoutMs = timeoutMs;
    // The five silent servers are answered by the time-out, so the test's
    // time cannot fall below it: what the test adds is the time beyond.
    state.counters["beyond_timeout_ms"] = MeasureTests(state, timings, 15) - timeoutMs;
    state.counters["budget_beyond_timeout_ms"] = 50;
    state.SetLabel("a test's time beyond the time-out");
}
BENCHMARK(BM_TwentyServersFiveSilent)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
