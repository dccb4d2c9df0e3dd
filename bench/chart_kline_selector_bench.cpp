// The chart view's product selector and indicator strip over fixture stores:
// BM_BuildProductLists: the title strip's blocks rebuilt from 1,000
// dictionary products in five markets, 300 of them in the trade store, and
// 20 favourites, as every chart view does on each trade-data notice.
// Budget 2 ms.
// BM_UpdateIndicatorList: the indicator strip's list from 300 formulas
// (half in the first set) against the K-line chart's shown formulas.
// Budget 200 us.

#include "qt_widgets_benchmark_main.h"

#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "chart/kline/indicator_switch_strip.h"
#include "chart/kline/title_strip.h"
#include "chart/kline/tools/still_chart_view.h"
#include "data/kline_formulas.h"
#include "data/market_stores.h"
#include "formula/records/formular_content.h"
#include "formula/store/bar_store_formulas.h"
#include "platform/app_paths.h"
#include "quote/tools/quote_grid_fixture.h"
#include "ui/virtual/virtual_screen.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Member order matters, because destruction runs in reverse: the strips go first, then the host,
// then the chart and view whose addresses the strips were given, and the temporary directory last.
// A member that a strip points to has to stay above it.
struct SelectorBench {
    QTemporaryDir data;
    StillChartView view;
    StillStripChart chart;
    CVirtualScreen host;
    CTitleWnd titleStrip;
    CZhiBiaoSwitchWnd indicatorStrip;

    SelectorBench()
    {
        platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
        // QTemporaryDir::path() has no trailing separator, so one is appended, matching the form
        // of the install directory.
        platform::SetDataDirForTesting(data.path() + QLatin1Char('/'));
        GetLangPublic()->SetLanguage(0);
        GetConfig()->m_nAccountKind[2] = 1;
        quote_fixture::ResetStores();
        // The installation's blocks: favourites and markets 0x80301, 0x80302, 0x80304, 0x80305.
        const uint32_t markets[] = {0x80301, 0x80302, 0x80303, 0x80304, 0x80305};
        std::vector<quote_fixture::Product> products;
        // Product i takes markets[i % 5], which gives 200 products to each market. Padding to
        // three digits keeps the codes P000 to P999 equally long.
        for (int i = 0; i < 1000; ++i) {
            const QString code = QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0'));
            products.push_back(quote_fixture::MakeProduct(code, markets[i % 5], 2, code + QStringLiteral(".s"),
                                                          code + QStringLiteral(" T"), code + QStringLiteral(" E")));
        }
        quote_fixture::SetDictionary(products);
        // Every third product, 0 to 897, is traded. As 3 and 5 share no factor, this spreads over
        // the markets, 60 in each.
        for (int i = 0; i < 300; ++i)
            quote_fixture::AddTradeProduct(products[size_t(i) * 3], uint32_t(i + 1));
        for (const quote_fixture::Product& p : products)
            GetData()->FenLei().SaveOneStock(p.key, p.code, p.codeId);
        // The favourites are products 0, 9, up to 171: four from each market, and all multiples of
        // 3, so each is also a traded product.
        for (int i = 0; i < 20; ++i)
            GetData()->ZiXuan().AddCode(LoadTextRes(ProductBlockLists::kFavouritesText), products[size_t(i) * 9].codeId);
        // Events queued by the filling are delivered here, before the strips are attached and
        // outside the timed loops.
        QCoreApplication::processEvents();
        // Product 3 is traded (i = 1 above) but is not a favourite, 3 being no multiple of 9.
        view.product = products[3].codeId;
        chart.main = {QStringLiteral("F0007")};
        chart.active = QStringLiteral("F0100");

        formula::BarStoreFormulas& formulas = formula::RegisterBarStoreFormulas();
        // Starting from an empty store makes the 300 formulas below its whole content.
        formulas.ClearFormulars();
        for (int i = 0; i < 300; ++i) {
            auto f = std::make_unique<CFormularContent>();
            // Names run down from F0299 to F0000, so insertion order is the reverse of name order.
            // F0007 comes from i = 292 and has both flags 0; F0100 comes from i = 199 and has
            // showInKLineStrip 1.
            f->name = QStringLiteral("F%1").arg(299 - i, 4, 10, QLatin1Char('0'));
            f->fixed.showInKLineStrip = i % 2;
            f->fixed.drawOnMainChart = i % 7 == 0 ? 1 : 0;
            formulas.AddFormular(f);
        }

        host.resize(800, 60);
        host.CreateLayer(0);
        titleStrip.SetView(&view);
        host.AddVirtualWnd(&titleStrip, nullptr, true, paint::Rect(0, 0, 800, 24));
        indicatorStrip.SetView(&view);
        indicatorStrip.SetKLineChart(&chart);
        host.AddVirtualWnd(&indicatorStrip, nullptr, true, paint::Rect(0, 36, 800, 60));
    }
    // The stores and the configuration outlive this object, so what the constructor put there is
    // taken out here. The body runs while the strips still exist.
    ~SelectorBench()
    {
        formula::RegisterBarStoreFormulas().ClearFormulars();
        quote_fixture::ReleaseStores();
        GetConfig()->m_nAccountKind[2] = 0;
    }
};

// Built on the first call and shared by both benchmarks, so the filling is never timed. Deletion
// is left to the end hook instead of static destruction, because the host is a widget and must go
// before the application object. The reference is invalid after that hook.
SelectorBench& SharedSelector()
{
    static SelectorBench* bench = [] {
        auto* b = new SelectorBench;
        AtBenchmarkEnd([b] { delete b; });
        return b;
    }();
    return *bench;
}

void BM_BuildProductLists(benchmark::State& state)
{
    SelectorBench& b = SharedSelector();
    for (auto _ : state) {
        b.titleStrip.BuildProductLists();
        benchmark::DoNotOptimize(b.titleStrip.ProductBlocks().Ordered().size());
    }
    // Summed after the timed loop. A product standing in two blocks counts twice.
    size_t listed = 0;
    for (const auto& [key, list] : b.titleStrip.ProductBlocks().Ordered())
        listed += list.size();
    state.counters["listed"] = double(listed);
    // The budget is only reported, not enforced. Times print in microseconds, so 2 here compares
    // with 2000 there.
    state.counters["budget_ms"] = 2;
}
BENCHMARK(BM_BuildProductLists)->Unit(benchmark::kMicrosecond);

void BM_UpdateIndicatorList(benchmark::State& state)
{
    SelectorBench& b = SharedSelector();
    // Nothing in the loop changes the formulas or the chart, so each pass works from the same
    // input.
    for (auto _ : state) {
        b.indicatorStrip.UpdateIndicatorList();
        benchmark::DoNotOptimize(b.indicatorStrip.Items().size());
    }
    state.counters["items"] = double(b.indicatorStrip.Items().size());
    state.counters["budget_us"] = 200;
}
BENCHMARK(BM_UpdateIndicatorList)->Unit(benchmark::kMicrosecond);

}  // namespace
