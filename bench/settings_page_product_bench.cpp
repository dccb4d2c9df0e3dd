// The page manager and the product table as the user opens them: the page
// manager over 100 saved pages, 150 ms; the product table over a dictionary
// of 2,000 products in the currency sector, first page drawn, 150 ms; its
// next page listed and drawn, 20 ms.
#include "dialogs/settings/page_manager_dlg.h"
#include "dialogs/settings/product_table_dlg.h"

#include "data/server_clock.h"
#include "settings_bench_support.h"
#include "shell/main_view.h"
#include "shell/tools/mini_grid_fixture.h"
#include "ui/controls/png_button.h"
#include "ui/grid/grid_ctrl.h"

namespace {

void PreparePageProduct()
{
    static QTemporaryDir data;
    settings_bench::UseFolders(data);
}

// 2,000 tradable products in the shipped currency sector, once.
void FillProducts()
{
    using namespace mini_grid_fixture;
    static bool filled = false;
    if (filled)
        return;
    filled = true;
    ResetStores();
    SetTradeServerTime(1700000000);
    std::vector<Product> products;
    for (const char* prefix : {"P", "Q"})
        for (int i = 0; i < 1000; ++i) {
            const QString code = QString::fromLatin1(prefix) + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
            products.push_back(Product{code, QStringLiteral("欧元美元") + code, code, 5, kForexKey});
        }
    AddProductsTradingAllWeek(products);
}

void BM_OpenProductTable(benchmark::State& state)
{
    PreparePageProduct();
    FillProducts();
    size_t rows = 0;
    for (auto _ : state) {
        CDlgProduct dialog(CDlgProduct::kModeTable);
        dialog.show();
        benchmark::DoNotOptimize(dialog.grab());
        rows = dialog.Rows().size();
    }
    state.counters["rows"] = double(rows);
    state.counters["budget_ms"] = 150;
}
BENCHMARK(BM_OpenProductTable)->Unit(benchmark::kMillisecond);

void BM_ProductTableNextPage(benchmark::State& state)
{
    PreparePageProduct();
    FillProducts();
    CDlgProduct dialog(CDlgProduct::kModeTable);
    dialog.show();
    for (auto _ : state) {
        if (!dialog.Button(CDlgProduct::kNextId)->isEnabled()) {
            state.PauseTiming();
            dialog.ShowSector();
            state.ResumeTiming();
        }
        dialog.OnNextPage();
        benchmark::DoNotOptimize(dialog.Grid()->grab());
    }
    state.counters["budget_ms"] = 20;
}
BENCHMARK(BM_ProductTableNextPage)->Unit(benchmark::kMillisecond);

void BM_OpenPageManager(benchmark::State& state)
{
    PreparePageProduct();
    CMainView view;
    std::vector<_LayoutInfo> pages;
    for (int i = 0; i < CPageManage::kMaxPages; ++i)
        pages.push_back({QStringLiteral("页面 %1").arg(i), i, i == 3 ? 1 : 0});
    view.SetLayoutList(pages);
    settings_bench::OpenAndPaint<CPageManage>(state, {}, &view, false);
}
BENCHMARK(BM_OpenPageManager)->Unit(benchmark::kMillisecond);

}  // namespace
