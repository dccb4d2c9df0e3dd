// The dictionary's arrival from the quote library with its budget:
//   OnRecvDict of 5,000 records at log level 0      <= 50 ms
#include "app/log/log_writer.h"
#include "data/product_dictionary.h"
#include "libs/protocol/market_records.h"

#include <benchmark/benchmark.h>

namespace {

// Builds and encodes 5,000 distinct records once, outside the timed loop, then feeds the same
// block to the shared dictionary on each pass, so passes after the first deliver records it has
// already received.
void BM_OnRecvDict5000(benchmark::State& state)
{
    SetLogLevel(0);
    std::vector<protocol::market::DictRecord> records;
    for (uint32_t i = 1; i <= 5000; ++i) {
        protocol::market::DictRecord d;
        d.codeId = 0x100000 + i;
        d.code = QString::asprintf("P%05u", i);
        // Cycles through seven market keys, 0x080301 to 0x080307: i = 6 gives the last, i = 7
        // wraps to the first.
        d.marketKey = 0x080301 + i % 7;
        d.digits = 2;
        d.simplifiedName = QStringLiteral("商品%1").arg(i);
        d.traditionalName = d.simplifiedName;
        d.englishName = QStringLiteral("Product %1").arg(i);
        d.companyMask = 1;
        records.push_back(d);
    }
    const QByteArray block = protocol::market::EncodeDict(records);
    CDict& dict = GetData()->Dict();
    for (auto _ : state) {
        dict.OnRecvDict(reinterpret_cast<const uint8_t*>(block.constData()), static_cast<size_t>(block.size()));
        benchmark::DoNotOptimize(dict.Count());
    }
    // Reported beside the timing only; exceeding it does not fail the run here.
    state.counters["budget_ms"] = 50;
}
BENCHMARK(BM_OnRecvDict5000)->Unit(benchmark::kMillisecond);

}  // namespace
