// The tick lists at the pace of the market: a tick appended to the store
// (notice 11), the small list's reload and its repaint at 300 x 500; and a
// full repaint of the full list at 1920 x 1000, from the fixture's ticks.
#include "chart/intraday/fen_bi_wnd.h"
#include "chart/intraday/full_fen_bi_wnd.h"
#include "chart/intraday/tools/tick_list_fixture.h"
#include "data/quote_store.h"
#include "data/server_clock.h"
#include "platform/app_paths.h"
#include "qt_widgets_benchmark_main.h"
#include "ui/virtual/virtual_screen.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct TickListBenchPanes {
    std::unique_ptr<CFenBiWnd> small = std::make_unique<CFenBiWnd>();
    std::unique_ptr<CFullFenBiWnd> full = std::make_unique<CFullFenBiWnd>();
    std::unique_ptr<CVirtualScreen> host;
    QImage smallLayer{300, 500, QImage::Format_RGB32};
    QImage fullLayer{1920, 1000, QImage::Format_RGB32};
    std::vector<uint8_t> quote = std::vector<uint8_t>(quote_record::kSize, 0);
    uint32_t time = tick_list_fixture::kStart + 20000;

    TickListBenchPanes()
    {
        // The arrow pictures of the build's installation beside bench-bin/.
        const QString install = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin");
        if (QDir(install).exists())
            platform::SetInstallDirForTesting(install);
        SetMarketServerTime(time);
        tick_list_fixture::InstallProducts();
        const auto ticks = tick_list_fixture::Walk(5000);
        tick_list_fixture::Receive(tick_list_fixture::kKindOne, ticks);
        tick_list_fixture::PutQuote(tick_list_fixture::kKindOne, ticks.back().time, ticks.back().price);
        host = std::make_unique<CVirtualScreen>();
        host->resize(1920, 1000);
        host->CreateLayer(0);
        host->AddVirtualWnd(small.get(), nullptr, true, paint::Rect(0, 0, 300, 500));
        host->AddVirtualWnd(full.get(), nullptr, false, paint::Rect(0, 0, 1920, 1000));
        small->SetActive(true);
        small->SetProduct(tick_list_fixture::kKindOne);
        full->SetActive(true);
        full->SetProduct(tick_list_fixture::kKindOne);
        // Two decimals, as the trade side lists gold (without a trade login
        // the lists take three, and a price then overflows the narrowest
        // price cell of a 1920-pixel list, which the drawing layer clips).
        small->m_nPriceDigits = full->m_nPriceDigits = 2;
        quote_record::PutU32(quote.data(), quote_record::kCodeId, uint32_t(tick_list_fixture::kKindOne));
    }
    ~TickListBenchPanes()
    {
        host.reset();  // the panes outlive their host
        small.reset();
        full.reset();
    }
    // A pushed quote's tick, a cent away from the last one.
    void AppendTick()
    {
        time += 1;
        quote_record::PutF(quote.data(), quote_record::kLast, 2034.0f + float(time % 7) * 0.01f);
        quote_record::PutF(quote.data(), quote_record::kCurrentVolume, float(1 + time % 50));
        quote_record::PutU32(quote.data(), quote_record::kTime, time);
        GetData()->DetailData().AddQuoteTick(tick_list_fixture::kKindOne, quote.data(), quote.size());
    }
};

TickListBenchPanes& SharedTickListPanes()
{
    static TickListBenchPanes* panes = [] {
        auto* p = new TickListBenchPanes();
        AtBenchmarkEnd([p] { delete p; });
        return p;
    }();
    return *panes;
}

void BM_SmallListTick(benchmark::State& state)
{
    TickListBenchPanes& p = SharedTickListPanes();
    if (p.small->m_ticks.count != p.small->GetRowCount()) {
        state.SkipWithError("the small list does not show its rows");
        return;
    }
    for (auto _ : state) {
        p.AppendTick();
        p.small->UpdateData(tick_list_fixture::kKindOne, false);
        paint::Dc dc(&p.smallLayer);
        p.small->OnDraw(0, &dc);
    }
    state.counters["rows"] = p.small->m_ticks.count;
    state.counters["budget_us"] = 180;  // argued in bench/README.md
}
BENCHMARK(BM_SmallListTick)->Unit(benchmark::kMicrosecond);

void BM_FullListPage(benchmark::State& state)
{
    TickListBenchPanes& p = SharedTickListPanes();
    if (p.full->m_ticks.count != p.full->GetTicksPerPage()) {
        state.SkipWithError("the full list does not show a whole page");
        return;
    }
    for (auto _ : state) {
        paint::Dc dc(&p.fullLayer);
        p.full->OnDraw(0, &dc);
    }
    state.counters["ticks"] = p.full->m_ticks.count;
    state.counters["budget_ms"] = 4;
}
BENCHMARK(BM_FullListPage)->Unit(benchmark::kMicrosecond);

}  // namespace
