// The quote grid against fixture stores, offscreen: a currency list (kind 8)
// of 2,000 products with 40 rows on screen and fourteen columns.
// Budgets: one pushed quote of a shown product stored, the refill of the
// rows on screen from the store (no request) and the paint of what it
// invalidated at most 1 ms; CreateRows(2000), the refill of the page on
// screen and the paint at most 5 ms over rows of an earlier list, 6 ms into
// a grid without rows.
#include "app/catalogues/stock_public.h"
#include "app/lang/lang_public.h"
#include "platform/app_paths.h"
#include "quote/tools/quote_grid_fixture.h"
#include "trade/store/trade_data.h"

#include "qt_widgets_benchmark_main.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>

using namespace quote_fixture;

namespace {

constexpr int kProducts = 2000;
constexpr int kRowsOnScreen = 40;

struct QuoteList {
    std::vector<Product> products;
    std::unique_ptr<GridView> view;
    const PageTabInfo tab{QStringLiteral("fx"), 0, static_cast<int>(kForexKey)};
    QuoteList()
    {
        platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
        GetLangPublic()->SetLanguage(0);
        GetStockPublic()->Init();
        ResetStores();
        GetTradeData()->Settings().tradeMode = 1;
        products = BuildLongForexList(kProducts);
        view = std::make_unique<GridView>(QSize(1280, 30 * (kRowsOnScreen + 1) + 2));
        view->SetUp({{8, 110}, {0, 80}, {3, 80}, {2, 80}, {21, 45}, {1, 80}, {4, 70}, {14, 70}, {10, 80}, {11, 80},
                     {30, 60}, {15, 70}, {16, 70}, {5, 150}},
                    kProducts);
        view->Refill(tab, false);
        QCoreApplication::processEvents();
    }
    ~QuoteList()
    {
        view.reset();
        ReleaseStores();
    }
};

std::unique_ptr<QuoteList> g_list;

QuoteList& List()
{
    if (!g_list) {
        g_list = std::make_unique<QuoteList>();
        AtBenchmarkEnd([] { g_list.reset(); });
    }
    return *g_list;
}

void BM_QuoteTick40(benchmark::State& state)
{
    QuoteList& list = List();
    int round = 0;
    for (auto _ : state) {
        ++round;
        const Product& p = list.products[static_cast<size_t>(round % kRowsOnScreen)];
        const float base = 1.0f + static_cast<float>(round % kRowsOnScreen) * 0.0011f;
        PushQuote(Quote(p, base, base + (round % 2 ? 0.0003f : -0.0003f)));
        list.view->Refill(list.tab, false);
        QCoreApplication::processEvents();
    }
    state.counters["budget_ms"] = 1;
}
BENCHMARK(BM_QuoteTick40)->Unit(benchmark::kMicrosecond);

void BM_QuoteRefill2000(benchmark::State& state)
{
    QuoteList& list = List();
    for (auto _ : state) {
        list.view->Manager().CreateRows(kProducts);
        list.view->Refill(list.tab, false);
        QCoreApplication::processEvents();
    }
    state.counters["budget_ms"] = 5;
}
BENCHMARK(BM_QuoteRefill2000)->Unit(benchmark::kMillisecond);

// The same into a grid without rows: every cell is made anew.
void BM_QuoteRefill2000FromEmpty(benchmark::State& state)
{
    QuoteList& list = List();
    for (auto _ : state) {
        state.PauseTiming();
        list.view->Manager().CreateRows(0);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        list.view->Manager().CreateRows(kProducts);
        list.view->Refill(list.tab, false);
        QCoreApplication::processEvents();
    }
    state.counters["budget_ms"] = 6;  // argued in bench/README.md
}
BENCHMARK(BM_QuoteRefill2000FromEmpty)->Unit(benchmark::kMillisecond);

}  // namespace
