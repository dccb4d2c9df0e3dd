// Budget: a market order's loopback round trip over TLS, its transaction
// committed (WAL, synchronous=FULL) before the answer, at most 5 ms median;
// one quote checked against 1,000 pending orders at most 10 µs; a market page
// of 500 out of a 2,000-product currency list, sorted by last price and
// encoded as the quote server answers it, at most 5 ms (the first such page,
// which works out every product's day, is timed apart).
// The scrypt cost runs at its test minimum here (printed below).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/dealer_on_thread.h"
#include "server/dealer_server.h"
#include "server/dealing_core.h"
#include "server/market/quote_server.h"
#include "tests/support/market_push_soak.h"
#include "libs/protocol/market_records.h"
#include "tools/trader-probe/probe_client.h"

namespace {

void BM_MarketOrderRoundTrip(benchmark::State& state)
{
    state.counters["budget_ms"] = 5;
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
    state.counters["budget_us"] = 10;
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

void BM_MarketPageOf500From2000(benchmark::State& state)
{
    constexpr int64_t kWednesday = 1797386400;
    dealer::ProductTable table;
    QString error;
    if (!dealer::ProductTable::Load(market_soak::WideProductsJson(1988), kWednesday, &table, &error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    dealer::PriceEngine prices(table);
    dealer::market::MarketFeeds feeds(table, prices);
    // What the quote server does for a market request: sort the list by the
    // column, then the quotes of the asked range, encoded.
    const auto page = [&](int64_t now) {
        const auto sorted = dealer::market::SortForPage(
            feeds, feeds.ProductsOfKey(dealer::market::kKeyCurrencyPairs), 1, now);
        protocol::market::MarketPage answer{dealer::market::kKeyCurrencyPairs, 1, 1, 0, {}};
        for (std::size_t i = 0; i < sorted.size() && answer.quotes.size() < 500; ++i)
            answer.quotes.push_back(feeds.QuoteAt(*sorted[i], now));
        return protocol::market::Encode(answer).size();
    };
    // The first sort by a price works out every product's day: timed apart.
    QElapsedTimer first;
    first.start();
    if (page(kWednesday) == 0) state.SkipWithError("empty page");
    state.counters["first_page_ms"] = static_cast<double>(first.elapsed());
    int64_t now = kWednesday;
    for (auto _ : state)
        benchmark::DoNotOptimize(page(now += 5));  // the next pushes' moment
    state.counters["budget_ms"] = 5;
    state.SetLabel("after the first page");
}
BENCHMARK(BM_MarketPageOf500From2000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::printf("scrypt cost N=%llu r=%u p=%u (test minimum)\n",
                static_cast<unsigned long long>(dealer::kTestScryptCost.n), dealer::kTestScryptCost.r,
                dealer::kTestScryptCost.p);
    std::printf("budget: market order round trip <= 5 ms median; one quote against 1,000 pending orders <= 10 us;\n"
                "        market page of 500 out of 2,000 products <= 5 ms\n");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
