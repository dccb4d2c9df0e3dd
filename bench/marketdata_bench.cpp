// Budgets: the walk at most 200 ns a point; the library decodes at least
// 1,000,000 quote records a second; a 10,000-bar answer made in at most 20 ms
// for every period (the feeds alone, days already cached); the stored
// records (kept bars, the bar cache file, the server list) encoded and
// decoded at least 5,000,000 records a second.
#include "libs/marketdata/kline_cache_file.h"
#include "libs/marketdata/login_server_list.h"
#include "libs/protocol/market_records.h"
#include "server/market/bar_summary_file.h"
#include "server/market/market_feeds.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int64_t kWednesday = 1797386400;  // 2026-12-16 02:00 UTC, markets open

struct Feeds {
    dealer::ProductTable table;
    std::unique_ptr<dealer::PriceEngine> prices;
    std::unique_ptr<dealer::market::MarketFeeds> feeds;
    Feeds()
    {
        QString error;
        dealer::ProductTable::LoadFile(QStringLiteral(TRADER_DEALER_PRODUCTS), kWednesday, &table, &error);
        prices = std::make_unique<dealer::PriceEngine>(table);
        feeds = std::make_unique<dealer::market::MarketFeeds>(table, *prices);
    }
};

Feeds& Shared()
{
    static Feeds f;
    return f;
}

void BM_WalkPoint(benchmark::State& state)
{
    const dealer::Product& gold = *Shared().table.Find("XAUUSD");
    int64_t t = kWednesday;
    for (auto _ : state) benchmark::DoNotOptimize(dealer::PriceEngine::WalkPrice(gold, t += 5));
    state.SetItemsProcessed(state.iterations());
    state.counters["budget_us"] = 0.2;
    state.SetLabel("a point, ticks in order");
}
BENCHMARK(BM_WalkPoint);

// Points out of order: every octave's grid values computed afresh.
void BM_WalkPointScattered(benchmark::State& state)
{
    const dealer::Product& gold = *Shared().table.Find("XAUUSD");
    uint64_t x = 1;
    for (auto _ : state) {
        x = x * 6364136223846793005ull + 1442695040888963407ull;
        benchmark::DoNotOptimize(dealer::PriceEngine::WalkPrice(gold, kWednesday - static_cast<int64_t>(x >> 40)));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WalkPointScattered);

void BM_DecodeQuotes(benchmark::State& state)
{
    std::vector<protocol::market::QuoteRecord> quotes(1000);
    for (size_t i = 0; i < quotes.size(); ++i) quotes[i].codeId = static_cast<uint32_t>(i);
    const QByteArray body = protocol::market::EncodeQuotes(quotes);
    std::vector<protocol::market::QuoteRecord> out;
    for (auto _ : state) {
        protocol::market::CheckAnswerBody(protocol::market::kAnsPushQuotes, body);
        benchmark::DoNotOptimize(protocol::market::DecodeQuotes(body, out));
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    state.counters["budget_per_s"] = 1000000;
    state.SetLabel("quotes");
}
BENCHMARK(BM_DecodeQuotes);

void BM_KLineAnswer(benchmark::State& state)
{
    Feeds& f = Shared();
    const dealer::Product& gold = *f.table.Find("XAUUSD");
    const uint32_t kind = static_cast<uint32_t>(state.range(0));
    const int16_t count = kind == 5 ? -700 : -10000;  // day bars reach back to the feeds' origin
    const protocol::market::KLineRequest r{1, 0, 0, 0, count, kind, 0};
    f.feeds->Bars(gold, r, kWednesday);  // warm the day cache
    for (auto _ : state) benchmark::DoNotOptimize(f.feeds->Bars(gold, r, kWednesday));
    state.counters["budget_ms"] = 20;
    state.SetLabel("an answer");
}
BENCHMARK(BM_KLineAnswer)->Arg(35)->Arg(1)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond);

// A restarted dealer's first request: nothing in memory, the bars an earlier
// run kept in its data folder read back.
void BM_KLineAnswerCold(benchmark::State& state)
{
    Feeds& f = Shared();
    const dealer::Product& gold = *f.table.Find("XAUUSD");
    const uint32_t kind = static_cast<uint32_t>(state.range(0));
    const int16_t count = kind == 5 ? -700 : -10000;
    const protocol::market::KLineRequest r{1, 0, 0, 0, count, kind, 0};
    QTemporaryDir data;
    dealer::market::MarketFeeds(f.table, *f.prices, data.path()).Bars(gold, r, kWednesday);
    for (auto _ : state) {
        state.PauseTiming();
        auto cold = std::make_unique<dealer::market::MarketFeeds>(f.table, *f.prices, data.path());
        state.ResumeTiming();
        benchmark::DoNotOptimize(cold->Bars(gold, r, kWednesday));
    }
    state.counters["budget_ms"] = 20;
    state.SetLabel("an answer");
}
BENCHMARK(BM_KLineAnswerCold)->Arg(35)->Arg(1)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond);

// The first request ever of a data folder: every tick of the range walked.
void BM_KLineAnswerFirstEver(benchmark::State& state)
{
    Feeds& f = Shared();
    const dealer::Product& gold = *f.table.Find("XAUUSD");
    const uint32_t kind = static_cast<uint32_t>(state.range(0));
    const int16_t count = kind == 5 ? -700 : -10000;
    const protocol::market::KLineRequest r{1, 0, 0, 0, count, kind, 0};
    for (auto _ : state) {
        state.PauseTiming();
        auto cold = std::make_unique<dealer::market::MarketFeeds>(f.table, *f.prices);
        state.ResumeTiming();
        benchmark::DoNotOptimize(cold->Bars(gold, r, kWednesday));
    }
}
BENCHMARK(BM_KLineAnswerFirstEver)->Arg(35)->Arg(1)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond);

// A request of a period the dealer has not answered before (multiples of
// minutes or hours as a chart's own period asks), on a dealer that has
// answered other periods over the same range: each iteration a new multiple.
void BM_KLineAnswerNewPeriod(benchmark::State& state)
{
    state.counters["budget_ms"] = 20;
    Feeds& f = Shared();
    const dealer::Product& gold = *f.table.Find("XAUUSD");
    const bool hours = state.range(0) == 17;
    const int16_t count = hours ? -200 : -1000;
    const uint32_t largest = hours ? 25 : 60;
    // Another period over the whole range answered first.
    f.feeds->Bars(gold, {1, 0, 0, 0, count, (hours ? 17u : 16u) | (largest << 16), 0}, kWednesday);
    uint32_t n = 1;
    for (auto _ : state) {
        if (++n >= largest) n = 2;
        const protocol::market::KLineRequest r{1, 0, 0, 0, count, (hours ? 17u : 16u) | (n << 16), 0};
        benchmark::DoNotOptimize(f.feeds->Bars(gold, r, kWednesday));
    }
    state.SetLabel(hours ? "200 bars of 2-24 hours" : "1,000 bars of 2-59 minutes");
}
BENCHMARK(BM_KLineAnswerNewPeriod)->Arg(16)->Iterations(58)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KLineAnswerNewPeriod)->Arg(17)->Iterations(23)->Unit(benchmark::kMillisecond);

// One stored file of each kind written and read back: 10,000 kept bars,
// 10,000 bars of the cache file, a 256-server list.
void BM_StoreRecordsRoundTrip(benchmark::State& state)
{
    constexpr int kBars = 10000;
    std::vector<dealer::market::OhlcBar> kept;
    std::vector<protocol::market::BarRecord> cached;
    for (int i = 1; i <= kBars; ++i) {
        kept.push_back({3600 * i, 2, 3, 1, 2.5, 10, 25, 3600 * i - 3000, 3600 * i - 10});
        cached.push_back({static_cast<uint32_t>(60 * i), 1, 2, 0.5f, 1.5f, 10, 15});
    }
    std::vector<marketdata::ServerEntry> servers;
    for (int i = 0; i < 256; ++i) servers.push_back({1, QStringLiteral("quotes%1.example.net").arg(i), 8000 + i});
    std::vector<dealer::market::OhlcBar> keptBack;
    marketdata::KDataCacheFile cachedBack;
    std::vector<marketdata::ServerEntry> serversBack;
    bool demo = false;
    bool ok = true;
    for (auto _ : state) {
        ok = dealer::market::DecodeBarSummaries(dealer::market::EncodeBarSummaries(7, 3600, kept), 7, 3600, &keptBack) && ok;
        const QByteArray file = marketdata::EncodeCacheFile(0x313031, 5, cached);
        ok = marketdata::KDataCacheReader().Decode(reinterpret_cast<const uint8_t*>(file.constData()),
                                                   static_cast<std::size_t>(file.size()), cachedBack) && ok;
        ok = marketdata::ParseLoginServerList(marketdata::BuildLoginServerList(true, servers), &demo, &serversBack) && ok;
        benchmark::DoNotOptimize(keptBack.data());
        benchmark::DoNotOptimize(serversBack.data());
    }
    if (!ok || keptBack.size() != kept.size() || cachedBack.sections.size() != 1 ||
        cachedBack.sections[0].records.size() != cached.size() || serversBack.size() != servers.size())
        state.SkipWithError("round trip lost records");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * (2 * kBars + 256));
    state.counters["budget_per_s"] = 5000000;
}
BENCHMARK(BM_StoreRecordsRoundTrip);

}  // namespace

BENCHMARK_MAIN();
