// The quote server pushing to one client on loopback at the top rate,
// counted at the library's callback (budget 200,000 quotes/s), while a second
// client pages the market and a third asks for bars. A run of 1,000,000
// pushes also reports the process's resident memory after the first 100,000
// and at the end: it stays flat.
#include "server/market/history_server.h"
#include "server/market/quote_server.h"
#include "tests/support/market_push_soak.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <unistd.h>

#include <cstdio>

namespace {

constexpr int64_t kWednesday = 1797386400;  // 2026-12-16 02:00 UTC, markets open

double ResidentMiB()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_QuotePushesToOneClient(benchmark::State& state)
{
    dealer::ProductTable table;
    QString error;
    dealer::ProductTable::Load(market_soak::WideProductsJson(120), kWednesday, &table, &error);
    dealer::PriceEngine prices(table);
    dealer::market::MarketFeeds feeds(table, prices);
    std::atomic<bool> moving{false};
    std::atomic<int64_t> clock{kWednesday};
    dealer::market::QuoteServer::Options top;
    top.pushIntervalMs = 0;
    top.refreshIntervalMs = 100;
    dealer::market::QuoteServer quotes(
        feeds, [&] { return moving ? clock += dealer::PriceEngine::kQuoteStepSeconds : clock.load(); }, top);
    dealer::market::HistoryServer history(feeds, [] { return kWednesday; });
    quotes.Listen(0, &error);
    history.Listen(0, &error);
    QTemporaryDir cache;

    market_soak::Setup setup;
    setup.quotePort = quotes.port();
    setup.historyPort = history.port();
    for (const dealer::Product& p : table.products())
        if (setup.codes.size() < protocol::market::kMaxPushCodes && p.sessionGroup == dealer::kGeneratedPairGroup)
            setup.codes.push_back(dealer::market::CodeIdOf(p));
    setup.pushes = static_cast<uint64_t>(state.range(0));
    setup.cacheRoot = cache.path();
    setup.setMoving = [&](bool on) { moving = on; };
    setup.serverPushed = [&] { return quotes.pushedQuotes(); };
    double warmMiB = 0;
    setup.progress = [&](uint64_t received) {
        if (warmMiB == 0 && received >= 100'000) warmMiB = ResidentMiB();
    };

    market_soak::Result r;
    for (auto _ : state) r = market_soak::Run(setup);
    if (!r.logged || !r.reached || !r.settled || r.received != r.serverPushed || r.outOfOrder != 0)
        state.SkipWithError("pushes lost, out of order or not all arrived");
    state.SetItemsProcessed(static_cast<int64_t>(r.received));
    state.counters["rss_at_100k_MiB"] = warmMiB;
    state.counters["rss_at_end_MiB"] = ResidentMiB();
    state.counters["budget_per_s"] = 200000;
    state.SetLabel("quotes");
}
BENCHMARK(BM_QuotePushesToOneClient)->Arg(1'000'000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
