// Lines per second through the log writer at the highest level. Every line
// opens, appends and closes the file under the one log lock, so this measures
// the cost a trace-heavy session pays, and how 4 threads share the lock.
// Budget: at least 20,000 lines/s in total from 4 threads on a local disk
// (measured about 40,000 on a loaded 8-core machine); lines above the level
// cost a few nanoseconds.
#include "app/log/log_writer.h"

#include "platform/app_paths.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

QTemporaryDir* g_dir = nullptr;

void SetUpLog()
{
    g_dir = new QTemporaryDir;
    platform::SetDataDirForTesting(g_dir->path());
    QDir(g_dir->path()).mkdir(QStringLiteral("log"));
    SetLogFileName(QStringLiteral("bench.txt"));
    SetLogLevel(5);
}

void TearDownLog()
{
    SetLogLevel(0);
    platform::SetDataDirForTesting(QString());
    delete g_dir;
    g_dir = nullptr;
}

void BM_LogLine(benchmark::State& state)
{
    // Counters add up over threads: the budget is the total.
    if (state.thread_index() == 0) {
        state.counters["budget_per_s"] = 20000;
        SetUpLog();
    }
    int i = 0;
    for (auto _ : state)
        WriteLog(5, "quote push %s bid=%.5f ask=%.5f seq=%d", "EURUSD", 1.08321, 1.08335, ++i);
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0)
        TearDownLog();
}
BENCHMARK(BM_LogLine)->Threads(1)->Threads(4)->UseRealTime();

// Lines above the level cost one comparison.
void BM_LogLineDropped(benchmark::State& state)
{
    state.counters["budget_us"] = 0.01;
    SetLogLevel(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteLog(5, "dropped %d", 1));
    SetLogLevel(0);
}
BENCHMARK(BM_LogLineDropped);

}  // namespace

BENCHMARK_MAIN();
