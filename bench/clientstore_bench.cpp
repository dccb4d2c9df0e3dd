// Budget: a 64 KB layout save well under 5 ms, its load under 1 ms; 1,000
// small configuration blob reads (two-call protocol) under 20 ms.
#include "app/config_blobs/config_store.h"
#include "libs/clientstore/client_store.h"
#include "platform/app_paths.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Gives each benchmark its own temporary data folder and opens the store "bench" after pointing
// the data directory there, so no benchmark starts from another's blobs.
struct StoreFixture {
    QTemporaryDir dir;
    CClientStore* store;
    StoreFixture()
    {
        platform::SetDataDirForTesting(dir.path());
        store = CClientStore::GetInstance();
        store->OpenDb(QStringLiteral("bench"));
    }
    // This body runs before the members are destroyed, so the store is released while its
    // temporary folder still exists.
    ~StoreFixture() { CClientStore::ReleaseInstance(); }
};

void BM_LayoutSave64K(benchmark::State& state)
{
    state.counters["budget_ms"] = 5;
    StoreFixture f;
    std::vector<unsigned char> page(64 * 1024, 0x5A);
    for (auto _ : state) {
        // Makes each save differ from the one before: the first byte goes from 0x5A to 0x5B on the
        // first pass and wraps from 255 to 0.
        page[0]++;
        benchmark::DoNotOptimize(
            f.store->SavUserLayoutBlobInfo(1, QStringLiteral("最新页面"), 1, 0, page.data(), static_cast<int>(page.size())));
    }
}
BENCHMARK(BM_LayoutSave64K)->Unit(benchmark::kMicrosecond);

void BM_LayoutLoad64K(benchmark::State& state)
{
    state.counters["budget_ms"] = 1;
    StoreFixture f;
    std::vector<unsigned char> page(64 * 1024, 0x5A);
    // Saved once outside the timed loop, under the same user, name and size as the save benchmark,
    // so only the load is measured.
    f.store->SavUserLayoutBlobInfo(1, QStringLiteral("最新页面"), 1, 0, page.data(), static_cast<int>(page.size()));
    std::vector<unsigned char> out;
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadUserLayoutBlob(*f.store, 1, QStringLiteral("最新页面"), out));
}
BENCHMARK(BM_LayoutLoad64K)->Unit(benchmark::kMicrosecond);

void BM_ThousandSmallBlobReads(benchmark::State& state)
{
    state.counters["budget_ms"] = 20;
    StoreFixture f;
    const unsigned char options[200] = {1};
    f.store->SavUserConfigParamBlobInfo(4, options, 200);
    std::vector<unsigned char> out;
    // One iteration is a full thousand reads, so the 20 ms budget allows 20 µs for each; all of
    // them reuse the same output vector.
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i)
            benchmark::DoNotOptimize(ReadUserBlob(*f.store, 4, out));
}
BENCHMARK(BM_ThousandSmallBlobReads)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
