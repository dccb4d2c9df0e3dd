// The bar, tick and trend stores' hot paths with their budgets:
//   GetOneKLine, 2,000 bars of a period of 100,000, reused buffer   <= 50 us
//   15-minute bars from a year of 5-minute bars: full               <= 10 ms
//   the same after one new base bar                                  <= 50 us
//   weeks from a year of day bars                                    <= 100 us
//   the pushed-quote path of the bars (four base bars), 500 products >= 250,000/s
//   GetOneDetail, 2,000 ticks with volume bounds from 100,000        <= 100 us
//   GetUptrend of 10 full days                                       <= 200 us
#include "data/data_settings.h"
#include "data/kline_store.h"
#include "data/market_stores.h"
#include "data/server_clock.h"
#include "tests/support/kline_records.h"

#include <benchmark/benchmark.h>


#include <cstring>

using namespace kline;
using namespace kline_records;

namespace {

constexpr uint32_t kStart = 1704067200;  // 2024-01-01 00:00 UTC
constexpr int32_t kCode = 1001;

void Setup(int products)
{
    DestroyData();
    SetDataSettingsForTesting({});
    SetMarketServerTime(kStart + 400 * 86400);
    std::vector<SymbolInfo> symbols;
    for (int32_t id = kCode; id < kCode + products; ++id) {
        SymbolInfo s;
        s.codeId = id;
        s.code = QStringLiteral("C%1").arg(id);
        symbols.push_back(s);
    }
    GetData()->Dict().SetSymbols(symbols);
}

void Receive(uint32_t kind, const std::vector<KLineItem>& bars)
{
    const auto block = Block(kCode, kind, 0, bars);
    GetData()->KLineData().OnRecvKLine(kCode, static_cast<int>(kind), block.data(), block.size());
}

void BM_GetOneKLineWindow(benchmark::State& state)
{
    Setup(1);
    Receive(kMinute5, FiveMinuteBars(kStart + 100000 * 300, 100000));
    KLineBuffer buffer;
    const uint32_t anchor = kStart + 60000 * 300;
    for (auto _ : state) {
        GetData()->KLineData().GetOneKLine(kCode, kMinute5, anchor, -2000, buffer, nullptr, 0);
        benchmark::DoNotOptimize(buffer.count);
    }
    state.counters["budget_us"] = 50;
}
BENCHMARK(BM_GetOneKLineWindow)->Unit(benchmark::kMicrosecond);

void BM_Composite15FromYearFull(benchmark::State& state)
{
    Setup(1);
    const auto year = FiveMinuteBars(kStart + 365 * 86400, 365 * 288);
    Receive(kMinute5, year);
    KLineBuffer buffer;
    for (auto _ : state) {
        state.PauseTiming();
        Receive(kMinute5, {year.back()});  // a batch: composites rebuilt in full
        state.ResumeTiming();
        GetData()->KLineData().GetOneKLine(kCode, kMinute15, 0, -200, buffer, nullptr, 0);
    }
    state.counters["budget_ms"] = 10;
}
BENCHMARK(BM_Composite15FromYearFull)->Unit(benchmark::kMillisecond);

void BM_Composite15AfterOneBar(benchmark::State& state)
{
    Setup(1);
    Receive(kMinute5, FiveMinuteBars(kStart + 365 * 86400, 365 * 288));
    KLineBuffer buffer;
    GetData()->KLineData().GetOneKLine(kCode, kMinute15, 0, -200, buffer, nullptr, 0);
    uint32_t t = kStart + 365 * 86400;
    auto q = Quote(t, 101.0f, 1.0f);
    // The new bar comes with a pushed quote (timed too: under a microsecond).
    for (auto _ : state) {
        t += 300;
        const uint32_t quoteTime = t - 100;
        std::memcpy(q.data() + quote_offsets::kTime, &quoteTime, 4);
        GetData()->KLineData().UpdateCurrentBarFromRecord(kCode, q.data(), q.size());
        GetData()->KLineData().GetOneKLine(kCode, kMinute15, 0, -200, buffer, nullptr, 0);
    }
    state.counters["budget_us"] = 50;
}
// New bars stay live until the server sends them again, and each read folds
// those again: 100 bars are a long session.
BENCHMARK(BM_Composite15AfterOneBar)->Unit(benchmark::kMicrosecond)->Iterations(100);

void BM_WeeksFromYearOfDays(benchmark::State& state)
{
    Setup(1);
    std::vector<KLineItem> days;
    for (int d = 0; d < 365; ++d) {
        const uint32_t t = kStart + static_cast<uint32_t>(d) * 86400;
        if (GetDataWeekday(t) != 0 && GetDataWeekday(t) != 6)
            days.push_back(Bar(t, 50.0f + static_cast<float>(d % 11)));
    }
    Receive(kDay, days);
    KLineBuffer buffer;
    // A batch of one bar makes the next read fold every week again (timed too).
    for (auto _ : state) {
        Receive(kDay, {days.back()});
        GetData()->KLineData().GetOneKLine(kCode, kWeek, 0, -52, buffer, nullptr, 0);
    }
    state.counters["budget_us"] = 100;
}
BENCHMARK(BM_WeeksFromYearOfDays)->Unit(benchmark::kMicrosecond);

void BM_PushedQuoteBars(benchmark::State& state)
{
    constexpr int kProducts = 500;
    Setup(kProducts);
    std::vector<std::vector<uint8_t>> quotes;
    for (int i = 0; i < 1000; ++i)
        quotes.push_back(Quote(kStart + 36000 + static_cast<uint32_t>(i) * 7, 100.0f + static_cast<float>(i % 13), 1.0f));
    size_t i = 0;
    for (auto _ : state) {
        const auto& q = quotes[i % quotes.size()];
        GetData()->KLineData().UpdateCurrentBarFromRecord(kCode + static_cast<int32_t>(i % kProducts), q.data(),
                                                          q.size());
        ++i;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.counters["budget_per_s"] = 250000;
    state.SetLabel("bars only");
}
BENCHMARK(BM_PushedQuoteBars);

void BM_GetOneDetailBounded(benchmark::State& state)
{
    Setup(1);
    std::vector<TickRecord> records;
    for (uint32_t i = 1; i <= 100000; ++i)
        records.push_back({kStart + i, 100.0f, static_cast<float>(i % 4), i});
    const auto block = TickBlock(kCode, records);
    GetData()->DetailData().OnRecvTick(kCode, block.data(), block.size());
    DetailBuffer buffer;
    for (auto _ : state) {
        // Half the ticks pass the bounds: 2,000 from a walk of about 4,100.
        GetData()->DetailData().GetOneDetail(kCode, 90000, -2000, buffer, nullptr, 0, 1.0f, 2.0f);
        benchmark::DoNotOptimize(buffer.count);
    }
    state.counters["budget_us"] = 100;
}
BENCHMARK(BM_GetOneDetailBounded)->Unit(benchmark::kMicrosecond);

void BM_GetUptrendTenDays(benchmark::State& state)
{
    Setup(1);
    uint8_t opening[SessionOpenRecord::kSize] = {};
    std::memcpy(opening, &kCode, 4);
    GetData()->SaveSessionInfo(opening, sizeof opening);
    SetMarketServerTime(kStart + 20 * 86400 + 43200);
    for (uint32_t d = 0; d < 12; ++d) {
        const uint32_t day = kStart + d * 86400;
        std::vector<TrendPoint> points;
        for (uint32_t m = 1; m <= 1440; ++m)
            points.push_back({day + m * 60, 10.0f + static_cast<float>(m % 17), 10.0f, 1.0f});
        const auto block = TrendBlock(kCode, day, 10.0f, points);
        GetData()->UptrendData().OnRecvUptrend(kCode, static_cast<int>(day), block.data(), block.size());
    }
    TrendDays days;
    for (auto _ : state) {
        GetData()->UptrendData().GetUptrend(kCode, kStart + 11 * 86400, -10, days, nullptr, 0);
        benchmark::DoNotOptimize(days.dayCount);
    }
    state.counters["budget_us"] = 200;
}
BENCHMARK(BM_GetUptrendTenDays)->Unit(benchmark::kMicrosecond);

}  // namespace
