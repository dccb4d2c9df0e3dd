// Budget: a market order's loopback round trip over TLS, its transaction
// committed (WAL, synchronous=FULL) before the answer, at most 5 ms median;
// one quote checked against 1,000 pending orders at most 10 µs.
// The scrypt cost runs at its test minimum here (printed below).
#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/dealer_on_thread.h"
#include "server/dealer_server.h"
#include "server/dealing_core.h"
#include "tools/trader-probe/probe_client.h"

namespace {

void BM_MarketOrderRoundTrip(benchmark::State& state)
{
    bench::DealerOnThread dealer;
    probe::ProbeClient client;
    if (!dealer.started() || !client.Connect(dealer.ports().trade, dealer.certificate()) ||
        !client.Login(dealer.account(), dealer.password())) {
        state.SkipWithError("the dealer did not start");
    } else {
        bench::OrderRoundTrips(state, client);
    }
    client.Disconnect();
}
BENCHMARK(BM_MarketOrderRoundTrip)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_QuoteAgainst1000PendingOrders(benchmark::State& state)
{
    QTemporaryDir dir;
    dealer::DealerCore core(bench::DealerOptions(dir, [] { return int64_t{1797386400}; }));  // a Wednesday, markets open
    QString error;
    uint32_t account = 0;
    QByteArray password;
    if (!core.Open(&error) || !core.CreateAccount({}, 1e12, &account, &password, &error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    const dealer::Product& gold = *core.products().Find("XAUUSD");
    core.SetPricePath("XAUUSD", {{0, 2000.0}});
    for (int i = 0; i < 1000; ++i) {
        dealer::OrderRequest r;
        r.accountId = account;
        r.type = i % 2 ? dealer::kOrderLimit : dealer::kOrderStop;
        r.dir = dealer::kBuy;
        r.symbol = "XAUUSD";
        r.volume = 0.01;
        r.price = i % 2 ? 1900.0 - i * 0.01 : 2100.0 + i * 0.01;
        core.SubmitOrder(r);
    }
    dealer::Quote q{1999.5, 1999.5, 0};
    for (auto _ : state) {
        q.bid = q.ask = q.bid == 1999.5 ? 2000.5 : 1999.5;
        benchmark::DoNotOptimize(core.DueOrders(gold, q));
    }
}
BENCHMARK(BM_QuoteAgainst1000PendingOrders)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::printf("scrypt cost N=%llu r=%u p=%u (test minimum)\n",
                static_cast<unsigned long long>(dealer::kTestScryptCost.n), dealer::kTestScryptCost.r,
                dealer::kTestScryptCost.p);
    std::printf("budget: market order round trip <= 5 ms median; one quote against 1,000 pending orders <= 10 us\n");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
