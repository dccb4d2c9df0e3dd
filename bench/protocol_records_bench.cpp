// Budget: at least 500,000 position records a second encoded and decoded,
// frame codec included, so a full position list or a burst of position
// updates never holds up the connection's thread.
#include "libs/protocol/command_bodies.h"
#include "libs/protocol/frame_codec.h"
#include "libs/protocol/market_records.h"

#include <benchmark/benchmark.h>

namespace {

_st_Data2_Pos Position(uint32_t i)
{
    _st_Data2_Pos p;
    p.posid = 100000 + i;
    p.dr = i % 2 ? kDirectionBuy : kDirectionSell;
    p.Status = kPositionStateOpen;
    p.symbol = QStringLiteral("XAUUSD");
    p.volume = 0.01 * (1 + i % 100);
    p.price = 1900.0 + i * 0.01;
    p.time = 1700000000 + i;
    p.stoploss = 1850.0;
    p.takeprofit = 1990.0;
    p.swap = -0.35;
    p.Comment = QStringLiteral("market order");
    return p;
}

// One list page of range(0) positions per iteration: encode the page, frame
// it (position pages go uncompressed), cut the frame from a stream and decode it.
void BM_PositionPageRoundTrip(benchmark::State& state)
{
    const auto count = static_cast<uint32_t>(state.range(0));
    const bool compress = state.range(1) != 0;
    protocol::ListPage<_st_Data2_Pos> page;
    for (uint32_t i = 0; i < count; ++i)
        page.items.push_back(Position(i));
    page.header = {0, 1, count, count, 0};
    QByteArray body;
    QByteArray frame;
    protocol::ListPage<_st_Data2_Pos> back;
    for (auto _ : state) {
        protocol::EncodeRecord(page, body);
        protocol::EncodeFrame(protocol::kCmdPositionList, 0, body, frame, compress);
        protocol::FrameReader reader;
        reader.append(frame);
        protocol::Frame decoded;
        reader.next(decoded);
        protocol::DecodeRecord(decoded.body, back);
        benchmark::DoNotOptimize(back.items.data());
    }
    if (back.items.size() != count)
        state.SkipWithError("round trip lost records");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
    state.counters["budget_per_s"] = 500000;
}
BENCHMARK(BM_PositionPageRoundTrip)->Args({1, 0})->Args({100, 0});

// Budget: at least 5,000,000 market records a second encoded and decoded
// (a page of quotes, a full block of bars), so a quote push or a history
// answer costs the market connection's thread next to nothing.
void BM_MarketRecordsRoundTrip(benchmark::State& state)
{
    using namespace protocol::market;
    MarketPage page{0x80302, 1, 0, 0, {}};
    for (uint32_t i = 0; i < kMaxPageCount; ++i) {
        QuoteRecord q;
        q.last = 1900.0f + static_cast<float>(i);
        q.codeId = i;
        page.quotes.push_back(q);
    }
    BarBlock bars{0x313031, 5, 0, {}};
    for (uint32_t i = 0; i < kBarsPerBlock; ++i) bars.bars.push_back({60 * i, 1, 2, 0.5f, 1.5f, 10, 15});
    MarketPage pageBack;
    BarBlock barsBack;
    for (auto _ : state) {
        Decode(Encode(page), pageBack);
        Decode(Encode(bars), barsBack);
        benchmark::DoNotOptimize(pageBack.quotes.data());
        benchmark::DoNotOptimize(barsBack.bars.data());
    }
    if (pageBack.quotes.size() != page.quotes.size() || barsBack.bars.size() != bars.bars.size())
        state.SkipWithError("round trip lost records");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * (kMaxPageCount + kBarsPerBlock));
    state.counters["budget_per_s"] = 5000000;
}
BENCHMARK(BM_MarketRecordsRoundTrip);

}  // namespace

BENCHMARK_MAIN();
