// Budget: 50 clients logging in at once all logged in within 2 s with the
// test hash cost and within 5 s with the shipped cost on 4 cores; a logged-in
// client's market order round trip at most 10 ms median while 8 connections
// send wrong logins (shipped cost); a good history request at most 100 ms
// while another connection floods the history server.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "bench/dealer_on_thread.h"
#include "libs/protocol/frame_codec.h"
#include "libs/protocol/market_records.h"
#include "server/market/market_feeds.h"
#include "tools/trader-probe/probe_client.h"

namespace {

namespace wire = protocol::market;

dealer::ScryptCost CostOf(const benchmark::State& state)
{
    return state.range(0) ? dealer::ScryptCost{} : dealer::kTestScryptCost;
}

// Every client here comes from 127.0.0.1: the per-peer failure bound would
// stop the wrong logins the benchmark wants to keep coming.
dealer::DealerLimits Limits()
{
    dealer::DealerLimits l;
    l.logins.failuresPerPeer = l.logins.failuresGlobal = 1000000;
    return l;
}

void BM_FiftyLoginsAtOnce(benchmark::State& state)
{
    bench::DealerOnThread dealer(CostOf(state), Limits());
    if (!dealer.started()) return state.SkipWithError(qPrintable(dealer.error()));
    for (auto _ : state) {
        std::atomic<int> ok{0};
        QElapsedTimer t;
        t.start();
        std::vector<std::thread> clients;
        for (int i = 0; i < 50; ++i)
            clients.emplace_back([&] {
                probe::ProbeClient c(30000);
                if (c.Connect(dealer.ports().trade, dealer.certificate()) && c.Login(dealer.account(), dealer.password()))
                    ++ok;
            });
        for (std::thread& c : clients) c.join();
        state.SetIterationTime(t.elapsed() / 1000.0);
        if (ok != 50) return state.SkipWithError("a login failed");
    }
}
BENCHMARK(BM_FiftyLoginsAtOnce)->ArgName("shipped_cost")->Arg(0)->Arg(1)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MarketOrderWhileEightConnectionsSendWrongLogins(benchmark::State& state)
{
    bench::DealerOnThread dealer(dealer::ScryptCost{}, Limits());
    probe::ProbeClient client;
    if (!dealer.started() || !client.Connect(dealer.ports().trade, dealer.certificate()) ||
        !client.Login(dealer.account(), dealer.password()))
        return state.SkipWithError("the dealer did not start");
    std::atomic<bool> stop{false};
    std::atomic<int> refused{0};
    std::vector<std::thread> wrong;
    for (int i = 0; i < 8; ++i)
        wrong.emplace_back([&, i] {
            for (int n = 0; !stop; ++n) {
                probe::ProbeClient c(30000);
                if (c.Connect(dealer.ports().trade, dealer.certificate()) &&
                    !c.Login(QString::number(90000000 + i * 100000 + n), QStringLiteral("guess")))
                    ++refused;
            }
        });
    while (refused < 8) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    bench::OrderRoundTrips(state, client);
    state.counters["wrong_logins"] = refused.load();
    stop = true;
    for (std::thread& w : wrong) w.join();
}
BENCHMARK(BM_MarketOrderWhileEightConnectionsSendWrongLogins)
    ->Iterations(40)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// A market-data connection in the clear, logged in under `name`.
class MarketClient {
public:
    bool Open(quint16 port, const QString& name)
    {
        socket_.connectToHost(QHostAddress::LocalHost, port);
        if (!socket_.waitForConnected(5000) || !Until(wire::kAnsHello)) return false;
        Send(wire::kReqLogin, 0, wire::Encode(wire::LoginRequest{name}));
        return Until(wire::kAnsLoginState);
    }
    void Send(uint16_t code, uint32_t seq, const QByteArray& body)
    {
        QByteArray frame;
        protocol::EncodeFrame(code, seq, body, frame);
        socket_.write(frame);
        socket_.flush();
    }
    // Reads frames until one of `code` (and `seq`, when given) came.
    bool Until(uint16_t code, int64_t seq = -1)
    {
        protocol::Frame f;
        for (;;) {
            const auto r = reader_.next(f);
            if (r == protocol::FrameReader::Result::kFrame) {
                if (f.code == code && (seq < 0 || f.seq == seq)) return true;
                continue;
            }
            if (r == protocol::FrameReader::Result::kError || !socket_.waitForReadyRead(30000)) return false;
            reader_.append(socket_.readAll());
        }
    }
    void Drain()
    {
        socket_.waitForReadyRead(0);
        socket_.readAll();
    }

private:
    QTcpSocket socket_;
    protocol::FrameReader reader_;
};

void BM_HistoryRequestWhileAnotherConnectionFloods(benchmark::State& state)
{
    bench::DealerOnThread dealer;
    if (!dealer.started()) return state.SkipWithError(qPrintable(dealer.error()));
    uint32_t code = 0;
    for (const dealer::Product& p : dealer.core().products().products())
        if (p.code == "XAUUSD") code = dealer::market::CodeIdOf(p);
    MarketClient good;
    if (!good.Open(dealer.ports().history, QStringLiteral("good"))) return state.SkipWithError("no history server");
    std::atomic<bool> stop{false};
    // 190 requests a second for bars of odd periods far back, as the break-it run sent.
    std::thread flooder([&] {
        MarketClient f;
        if (!f.Open(dealer.ports().history, QStringLiteral("flood"))) return;
        for (uint32_t i = 0; !stop; ++i) {
            wire::KLineRequest r;
            r.requestId = 1000 + i;
            r.codeId = code;
            r.count = -2000;
            r.kind = 16 | ((20 + i % 40) << 16);
            f.Send(wire::kReqKLine, r.requestId, wire::Encode(r));
            f.Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    uint32_t id = 1;
    for (auto _ : state) {
        wire::KLineRequest days;
        days.requestId = ++id;
        days.codeId = code;
        days.count = -10;
        days.kind = 5;
        good.Send(wire::kReqKLine, days.requestId, wire::Encode(days));
        if (!good.Until(wire::kAnsKLine, days.requestId)) {
            state.SkipWithError("no answer");
            break;
        }
    }
    stop = true;
    flooder.join();
}
BENCHMARK(BM_HistoryRequestWhileAnotherConnectionFloods)
    ->Iterations(20)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const dealer::ScryptCost shipped;
    std::printf("scrypt cost: test N=%llu, shipped N=%llu r=%u p=%u; %d cores\n",
                static_cast<unsigned long long>(dealer::kTestScryptCost.n), static_cast<unsigned long long>(shipped.n),
                shipped.r, shipped.p, QThread::idealThreadCount());
    std::printf("budget: BM_FiftyLoginsAtOnce <= 2000 ms (shipped_cost:0), <= 5000 ms (shipped_cost:1, 4 cores)\n");
    std::printf("budget: BM_MarketOrderWhileEightConnectionsSendWrongLogins <= 10 ms median\n");
    std::printf("budget: BM_HistoryRequestWhileAnotherConnectionFloods <= 100 ms median\n");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
