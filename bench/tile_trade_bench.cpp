// The quote list's tile panel over the real quote store, offscreen.
//  - BM_TileTick12: one pushed quote, the panel's refill from the store
//    (UpdateRptMarketData) and the repaint of its 12 tiles.
//    Budget: at most 1 ms per tick.
//  - BM_TileList2000: SetList of a 2,000-product list, the first fill and
//    the paint. Budget: at most 5 ms.
#include "data/market_stores.h"
#include "data/price_format.h"
#include "data/quote_store.h"
#include "quote/tiles/deep_report_wnd.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

namespace {

constexpr uint32_t kListKey = 0x080301;
using Record = std::array<uint8_t, quote_record::kSize>;

Record QuoteRecord(int32_t codeId, float price, uint32_t time)
{
    using namespace quote_record;
    Record r{};
    for (size_t off : {kPrevClose, kOpen, kHigh, kLow, kLast, kSell})
        PutF(r.data(), off, price);
    PutF(r.data(), kBuy, price + 0.0002f);
    PutU32(r.data(), kTime, time);
    PutU32(r.data(), kMarketKey, kListKey);
    PutU32(r.data(), kCodeId, static_cast<uint32_t>(codeId));
    return r;
}

// n products B000, B001 .. (base 36) filed as the list's pages, 500
// records a page. A product's id is its code's first four characters, so
// the codes are four characters long: longer ones would share ids, and one
// pushed quote would move every tile of a shared id.
std::vector<int32_t> FileList(int n)
{
    GetData()->Init();
    std::vector<SymbolInfo> symbols;
    std::vector<int32_t> codes;
    for (int i = 0; i < n; ++i) {
        SymbolInfo s;
        s.code = QStringLiteral("B%1").arg(i, 3, 36, QLatin1Char('0')).toUpper();
        s.codeId = CodeIdFromString(s.code);
        s.SetMarketKey(kListKey);
        s.name = s.code;
        s.names[0] = s.names[1] = s.names[2] = s.code;
        s.digits = 5;
        s.companyMask = ~0ull;
        symbols.push_back(s);
        codes.push_back(s.codeId);
        GetData()->FenLei().SaveOneStock(kListKey, s.code, s.codeId);
    }
    GetData()->Dict().SetSymbols(symbols);
    for (int start = 0; start < n; start += 500) {
        const int count = std::min(500, n - start);
        std::vector<uint8_t> page(12);
        quote_record::PutU32(page.data(), 0, kListKey);
        page[8] = static_cast<uint8_t>(start);
        page[9] = static_cast<uint8_t>(start >> 8);
        page[10] = static_cast<uint8_t>(count);
        page[11] = static_cast<uint8_t>(count >> 8);
        for (int i = start; i < start + count; ++i) {
            const Record r = QuoteRecord(codes[static_cast<size_t>(i)], 1.1f + 0.001f * static_cast<float>(i),
                                         1704283200);
            page.insert(page.end(), r.begin(), r.end());
        }
        GetData()->MarketData().OnRecvMarketPage(page.data(), page.size(), false);
    }
    return codes;
}

struct BenchPanel {
    explicit BenchPanel(QSize size)
    {
        panel.Create(QRect(QPoint(0, 0), size), nullptr);
        panel.m_bWholeList = 0;
        panel.resize(size);
        panel.show();
        QCoreApplication::processEvents();
    }
    ~BenchPanel() { DestroyData(); }
    CDeepReportWnd panel;
};

void BM_TileTick12(benchmark::State& state)
{
    const std::vector<int32_t> codes = FileList(12);
    BenchPanel b(QSize(850, 414));  // four columns, three rows
    const TileListRecord list{QString(), 0, static_cast<int>(kListKey)};
    b.panel.SetList(12, 0, &list);
    b.panel.UpdateRptMarketData(list, 0, 0);
    b.panel.Host().repaint();
    if (b.panel.ActiveTiles().size() != 12 || b.panel.ActiveTiles()[0]->Quote().codeId != codes[0]) {
        state.SkipWithError("the panel did not fill 12 tiles");
        return;
    }
    uint32_t time = 1704283200;
    float price = 1.1f;
    for (auto _ : state) {
        price = price > 1.2f ? 1.1f : price + 0.00013f;
        const Record r = QuoteRecord(codes[5], price, ++time);
        GetData()->MarketData().SaveOneMarket(codes[5], r.data(), r.size(), 2);
        b.panel.UpdateRptMarketData(list, 0, 0);
        b.panel.Host().repaint();
    }
    state.counters["budget_ms"] = 1;
}
BENCHMARK(BM_TileTick12)->Unit(benchmark::kMillisecond);

void BM_TileList2000(benchmark::State& state)
{
    FileList(2000);
    BenchPanel b(QSize(850, 600));
    const TileListRecord list{QString(), 0, static_cast<int>(kListKey)};
    for (auto _ : state) {
        b.panel.SetList(2000, 0, &list);
        b.panel.UpdateRptMarketData(list, 0, 0);
        b.panel.Host().repaint();
        state.PauseTiming();
        b.panel.SetList(0, 0, &list);  // the next round starts from an empty list
        state.ResumeTiming();
    }
    if (b.panel.Host().m_nTileCount != 0 || b.panel.SpareTileCount() == 0)
        state.SkipWithError("the panel kept no tiles");
    state.counters["budget_ms"] = 5;
}
BENCHMARK(BM_TileList2000)->Unit(benchmark::kMillisecond);

}  // namespace
