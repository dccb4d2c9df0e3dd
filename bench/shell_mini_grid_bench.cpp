// Budgets: one quote notice on the mini-mode grid of 50 favourites (the
// store's write of that quote included) at most 20 us; a full refresh of
// the 50 rows at most 2 ms; the product chooser's reload of a tab of 100
// positions at most 5 ms.
#include "app/config/config.h"
#include "shell/mini_mode_window.h"
#include "shell/mini_product_dialog.h"
#include "shell/tools/mini_grid_fixture.h"

#include "shell_bench_workspace.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

using namespace mini_grid_fixture;

// 100 forex products, the first 50 of them the favourites, all quoted.
const std::vector<Product>& BenchProducts()
{
    // Filled once and then returned as it is, so the products are not added to the stores again by
    // later benchmarks.
    static std::vector<Product> products;
    if (!products.empty())
        return products;
    ShellBenchWorkspace();
    // Initialised only if the default block is missing, which leaves an existing favourites store
    // alone.
    if (!GetData()->ZiXuan().HasBlock(CZiXuan::DefaultBlockName()))
        GetData()->ZiXuan().Init();
    EnsureLink();
    for (int i = 0; i < 100; ++i) {
        const QString code = QStringLiteral("M%1").arg(i, 3, 10, QLatin1Char('0'));
        products.push_back(Product{code, code, code, 5});
    }
    AddProducts(products);
    for (const Product& p : products)
        PutQuote(p, {1.1f, 1.1002f, 1.09f, 1.11f, 1.08f});
    // M000 to M049 become the favourites; M050 to M099 are only there for the chooser.
    SetFavourites(std::vector<Product>(products.begin(), products.begin() + 50));
    return products;
}

std::unique_ptr<CDlgMiniMode> GridWindow()
{
    BenchProducts();
    auto window = std::make_unique<CDlgMiniMode>(nullptr);
    window->setAttribute(Qt::WA_DontShowOnScreen);
    // Called by hand, before the rows are filled and the window is shown.
    window->OnInitDialog();
    window->RefreshCustomProductList();
    window->show();
    QCoreApplication::processEvents();
    return window;
}

void BM_MiniGridQuoteUpdate(benchmark::State& state)
{
    const std::vector<Product>& products = BenchProducts();
    auto window = GridWindow();
    size_t i = 0;
    float step = 0;
    for (auto _ : state) {
        const Product& p = products[i];
        // All 50 favourites get the same price in one pass, and the next pass moves it: 1.1, then
        // 1.1001, then 1.1002. Once the step exceeds 0.001 it falls back to 0, so a product never
        // gets the same price twice running and the values stay in a narrow range.
        const float sell = 1.1f + step;
        PutQuote(p, {sell, sell + 0.0002f, 1.09f, 1.11f, 1.08f});
        window->OnDataUpdate(platform::notice::QuoteChanged, p.Id());
        // Wraps at 50, not at the 100 products, so every notice concerns a favourite.
        i = (i + 1) % 50;
        if (i == 0)
            step = step > 0.001f ? 0 : step + 0.0001f;
    }
    state.counters["budget_us"] = 20;
}
BENCHMARK(BM_MiniGridQuoteUpdate)->Unit(benchmark::kMicrosecond);

void BM_MiniGridRefresh(benchmark::State& state)
{
    auto window = GridWindow();
    for (auto _ : state)
        window->RefreshCustomProductList();
    state.counters["budget_ms"] = 2;
}
BENCHMARK(BM_MiniGridRefresh)->Unit(benchmark::kMillisecond);

void BM_ChooserReloadTab(benchmark::State& state)
{
    BenchProducts();
    // The product type belongs to the shared configuration; it is set before the chooser is
    // constructed and put back after the loop.
    const int typeBefore = GetConfig()->m_nProductType;
    GetConfig()->m_nProductType = 1;
    CDlgMiniProduct chooser(nullptr);
    QCoreApplication::processEvents();
    for (auto _ : state)
        chooser.ReloadAllProducts();
    GetConfig()->m_nProductType = typeBefore;
    state.counters["budget_ms"] = 5;
    state.counters["rows"] = static_cast<double>(chooser.AllCodes().size());
}
BENCHMARK(BM_ChooserReloadTab)->Unit(benchmark::kMillisecond);

}  // namespace
