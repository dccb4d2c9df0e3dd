// Hot paths of the market-data store with their budgets:
//   GetMarketTimeNow                               <= 30 ns
//   GetDaySessionTimeAt + GetMinuteIndexInDay      <= 1 us (per pushed quote)
//   IsUsStandardTime, GetTradingDate               <= 100 ns
//   decoding a 1 MB K-line cache file              <= 5 ms
//   product search over 5,000 products, initials   <= 1 ms
//   product search, code, initials and name        <= 1 ms
#include "data/data_settings.h"
#include "data/day_sessions.h"
#include "data/kdata_file.h"
#include "data/market_stores.h"
#include "data/product_search.h"
#include "data/server_clock.h"
#include "platform/text_codec.h"
#include "tests/support/kdata_cache_stand_in_reader.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <vector>

namespace {

// A fixed Monday midnight, so that the times derived from it are the same in every run whatever
// the real date.
constexpr int64_t kJuly = 1721001600;  // 2024-07-15 00:00 UTC

void BM_GetMarketTimeNow(benchmark::State& state)
{
    // Set once before the loop, so that only the reading of the clock is timed.
    SetMarketServerTime(1721001600u);
    for (auto _ : state)
        benchmark::DoNotOptimize(GetMarketTimeNow());
    // In microseconds: 0.03 is the 30 ns listed above. As in the benchmarks below, the budget is
    // only printed beside the result; exceeding it fails nothing.
    state.counters["budget_us"] = 0.03;
}
BENCHMARK(BM_GetMarketTimeNow);

// Takes the two steps a pushed quote needs, the product's sessions for the day and then the minute
// slot, over 500 products with consecutive ids.
void BM_SessionSlotOfPushedQuote(benchmark::State& state)
{
    SetDataSettingsForTesting({});
    CData* data = GetData();
    std::vector<SymbolInfo> symbols;
    for (int i = 0; i < 500; ++i) {
        SymbolInfo s;
        s.codeId = 0x410000 + i;
        s.code = QStringLiteral("P%1").arg(i);
        s.digits = 5;
        symbols.push_back(s);
    }
    // The loop below asks only for ids entered here, 0x410000 to 0x410000 + 499.
    data->Dict().SetSymbols(symbols);
    int64_t t = kJuly + 9 * 3600;
    int code = 0;
    for (auto _ : state) {
        const int32_t id = 0x410000 + code;
        // 7 and 500 share no factor, so the ids jump about (0, 7, ... 497, 4, ...) and all 500
        // come up before one repeats.
        code = (code + 7) % 500;
        t += 1;
        DaySessions day;
        data->GetDaySessionTimeAt(id, day, t);
        benchmark::DoNotOptimize(GetMinuteIndexInDay(id, t, t));
    }
    state.counters["budget_us"] = 1;
}
BENCHMARK(BM_SessionSlotOfPushedQuote);

void BM_IsUsStandardTime(benchmark::State& state)
{
    int64_t t = kJuly;
    for (auto _ : state) {
        // An hour a call: 8,760 calls cover a year, so a long run asks about both standard and
        // daylight time.
        t += 3600;
        benchmark::DoNotOptimize(IsUsStandardTime(t));
    }
    state.counters["budget_us"] = 0.1;
}
BENCHMARK(BM_IsUsStandardTime);

void BM_GetTradingDate(benchmark::State& state)
{
    SetDataSettingsForTesting({});
    int64_t t = kJuly;
    for (auto _ : state) {
        // The day changes once in 24 calls, so the figure includes the change of date.
        t += 3600;
        benchmark::DoNotOptimize(GetTradingDate(t));
    }
    state.counters["budget_us"] = 0.1;
}
BENCHMARK(BM_GetTradingDate);

void BM_DecodeCacheFile1MB(benchmark::State& state)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Real"));
    // The inner values are bar times a minute apart; at 36 bytes a record the four sections hold
    // 1,048,320 bytes.
    std::vector<std::vector<uint32_t>> sections(4);
    for (auto& s : sections)
        for (int i = 0; i < 7280; ++i)  // 4 x 7280 x 36 bytes, about 1 MB
            s.push_back(static_cast<uint32_t>(kJuly + i * 60));
    const auto bytes = StandInCacheReader::CacheFile(sections);
    // The Real folder was made first because QFile creates no folders, and the file is closed
    // before the loop so that no bytes stay in its buffer.
    QFile f(dir.path() + QStringLiteral("/Real/K_bench"));
    f.open(QIODevice::WriteOnly);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    f.close();
    // Declared before the cache, which is handed its address, so it is destroyed after it.
    StandInCacheReader reader;
    CKDataFile cache;
    cache.SetDirectory(dir.path());
    cache.SetReader(&reader);
    cache.SetClock([] { return kJuly + 86400; });
    for (auto _ : state)
        benchmark::DoNotOptimize(cache.KDataDecode(true, QStringLiteral("K_bench")));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
    state.counters["budget_ms"] = 5;
}
BENCHMARK(BM_DecodeCacheFile1MB)->Unit(benchmark::kMillisecond);

// 5,000 products with four-character GB2312 names spread over the table.
product_search::ProductMap SearchProducts()
{
    product_search::ProductMap products;
    for (int32_t id = 1; id <= 5000; ++id) {
        std::string gbk;
        for (int k = 0; k < 4; ++k) {
            // Spreads the names over 3,755 characters, 94 to a lead byte from 0xB0. For id 1 and k
            // 0, 7919 % 3755 = 409, which is row 4, column 33: bytes 0xB4 0xC2. The largest index,
            // 3754, gives 0xD7 0xF9.
            const int index = (id * 7919 + k * 104729) % 3755;
            gbk.push_back(static_cast<char>(0xB0 + index / 94));
            gbk.push_back(static_cast<char>(0xA1 + index % 94));
        }
        SymbolInfo s;
        s.codeId = id;
        s.code = QString::asprintf("P%05d", id);
        s.name = platform::GbkToQString(gbk);
        // BM_SearchByInitials derives its name classes from names[0], so it is filled as well as
        // name.
        s.names[0] = s.name;
        products.emplace(id, s);
    }
    return products;
}

void BM_SearchByInitials(benchmark::State& state)
{
    const product_search::ProductMap products = SearchProducts();
    product_search::NameClassMap classes;  // kept by the dictionary when it arrives
    // The classes are worked out ahead of the loop, so their cost is not part of the search
    // figure.
    for (const auto& [id, s] : products)
        product_search::NameClasses(s.names[0], classes[id]);
    std::set<int32_t> found;
    for (auto _ : state) {
        found.clear();
        product_search::SearchByInitials(products, "zqxy", true, found, &classes);
        benchmark::DoNotOptimize(found.size());
    }
    // In milliseconds, while the times are shown in microseconds: compare with 1,000.
    state.counters["budget_ms"] = 1;
}
BENCHMARK(BM_SearchByInitials)->Unit(benchmark::kMicrosecond);

void BM_SearchSymbolText(benchmark::State& state)
{
    std::vector<SymbolInfo> symbols;
    // The temporary map lives until the loop ends, and the symbols are copied out of it.
    for (auto& [id, s] : SearchProducts())
        symbols.push_back(s);
    CDict& dict = GetData()->Dict();
    dict.SetSymbols(std::move(symbols));
    std::multimap<int, SymbolInfo> found;
    for (auto _ : state) {
        // A multimap keeps duplicates, so hits left from the last round could pile up and slow the
        // later ones.
        found.clear();
        dict.SearchSymbols(QStringLiteral("zqxy"), found);
        benchmark::DoNotOptimize(found.size());
    }
    state.counters["budget_ms"] = 1;
}
BENCHMARK(BM_SearchSymbolText)->Unit(benchmark::kMicrosecond);

}  // namespace
