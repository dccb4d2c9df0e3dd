// Parsing outside texts the hub receives: a pushed notice and the day's live
// programme list. Budgets: a notice 20 us, a 100-programme list 200 us.
#include "trade/hub/live_schedule.h"
#include "trade/hub/pushed_notices.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

void BM_ParsePushNotice(benchmark::State& state)
{
    // The raw literals join into one JSON object whose description is 400 letters long, so most of
    // the bytes parsed belong to a single string value.
    const std::string text =
        R"({"data":{"dataid":42,"type":{"column":"12","subcolumn":"3"},"lang":"zh_CN","title":"非农数据公布",)"
        R"("description":")" +
        std::string(400, 'd') + R"(","updatetime":"2026-12-14 09:30:00","url":"https://dealer.test/notice/42"}})";
    for (auto _ : state) {
        // A new record for each pass, so no parse can profit from strings the one before it left
        // behind; making it is timed too.
        PushNoticeRecord record;
        benchmark::DoNotOptimize(ParsePushNotice(text, record));
    }
    state.counters["budget_us"] = 20;
}
BENCHMARK(BM_ParsePushNotice)->Unit(benchmark::kMicrosecond);

void BM_ParseLiveList(benchmark::State& state)
{
    std::string text = R"({"result":0,"exception":"","msg":"","data":[)";
    for (int i = 0; i < 100; ++i) {
        // Hours run from 10 to 23 and then wrap (i = 13 gives 23, i = 14 gives 10 again), so they
        // keep two digits and several programmes share a start time.
        const std::string hh = std::to_string(10 + i % 14);
        text += (i ? "," : "") + std::string(R"({"startTime":")") + hh + R"(:00","endTime":")" + hh +
                R"(:45","lecturer":"讲师)" + std::to_string(i) + R"(","title":"行情解读 )" + std::to_string(i) + "\"}";
    }
    text += "]}";
    for (auto _ : state) {
        // Starts empty in each pass, so the growth of the list to 100 entries is part of the
        // figure.
        std::vector<LiveRoomInfo> list;
        benchmark::DoNotOptimize(ParseLiveList(text, list));
    }
    state.counters["budget_us"] = 200;
}
BENCHMARK(BM_ParseLiveList)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
