// The whole chart view (title strip, K-line chart, indicator strip) in an
// offscreen window over a bar store holding 3,000 five-minute bars of each
// of two products:
// BM_ChartViewSetProduct: the view switches between the two products
// (subscription, panes, title strip) and paints itself whole once.
// Budget 10 ms.
// BM_ChartViewPageRecord: the page record built with its three snapshots
// (GetPageParam) and read back (the codec's decode and the K-line
// snapshot loaded). Budget 100 us.
// BM_ContextMenu: the K-line chart's context menu of a right click, its
// indicator groups filled from 300 formulas, up to the Qt menu ready to
// show. Budget 20 ms.
#include "qt_widgets_benchmark_main.h"

#include "app/lang/lang_public.h"
#include "chart/kline/chart_view.h"
#include "data/data_settings.h"
#include "data/market_stores.h"
#include "data/server_clock.h"
#include "platform/app_paths.h"
#include "tests/support/kline_records.h"
#include "ui/controls/popup_menu.h"

#include "bench_formula_list.h"

#include <QMenu>
#include <QWidget>

#include <benchmark/benchmark.h>

namespace {

constexpr int32_t kFirst = 2001;
constexpr uint32_t kNewestBar = 1704067200 + 30 * 86400;

struct ViewBench {
    QWidget frame;
    CKLineView* view = nullptr;

    ViewBench()
    {
        platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
        SetDataSettingsForTesting({});
        SetMarketServerTime(kNewestBar + 60);
        GetData()->Dict().SetSymbols(kline_records::Symbols(kFirst, 2));
        for (int32_t code : {kFirst, kFirst + 1}) {
            const auto block = kline_records::Block(code, 1, 0, kline_records::FiveMinuteBars(kNewestBar, 3000));
            GetData()->KLineData().OnRecvKLine(code, 1, block.data(), block.size());
        }
        GetState()->m_bDataEnabled = 1;
        frame.resize(1000, 600);
        frame.setAttribute(Qt::WA_DontShowOnScreen);
        frame.show();
        view = new CKLineView;
        view->Create(&frame, QRect(0, 0, 1000, 600));
        view->SetPeriod(1, 0);
        view->SetProduct(kFirst, 0x010203, 0, false);
    }
};

ViewBench& SharedView()
{
    static ViewBench* bench = [] {
        auto* b = new ViewBench;
        AtBenchmarkEnd([b] { delete b; });
        return b;
    }();
    return *bench;
}

void BM_ChartViewSetProduct(benchmark::State& state)
{
    ViewBench& b = SharedView();
    int32_t code = kFirst;
    for (auto _ : state) {
        code = code == kFirst ? kFirst + 1 : kFirst;
        b.view->SetProduct(code, 0x010203, -1, false);
        b.view->Host()->repaint();
    }
    state.counters["budget_ms"] = 10;
}
BENCHMARK(BM_ChartViewSetProduct)->Unit(benchmark::kMillisecond);

void BM_ChartViewPageRecord(benchmark::State& state)
{
    ViewBench& b = SharedView();
    for (auto _ : state) {
        PageParamPtr record = b.view->GetPageParam();
        const chart_page::ChartPageDecoded d =
            chart_page::DecodeChartPageParam(record->Bytes().data(), size_t(record->Size()), {});
        if (!d.snapshots.empty())
            b.view->KLine().LoadState(reinterpret_cast<const uint8_t*>(d.snapshots[0].constData()),
                                      size_t(d.snapshots[0].size()));
        benchmark::DoNotOptimize(d);
    }
    state.counters["budget_us"] = 100;
}
BENCHMARK(BM_ChartViewPageRecord)->Unit(benchmark::kMicrosecond);

void BM_ContextMenu(benchmark::State& state)
{
    ViewBench& b = SharedView();
    GetLangPublic()->SetLanguage(0);
    FillBenchFormulas(300);
    QMenu shown;
    int items = 0;
    for (auto _ : state) {
        const std::unique_ptr<CPopupMenu> menu = b.view->BuildContextMenu();
        if (!menu) {
            state.SkipWithError("no K-line context menu");
            break;
        }
        menu->FillQMenu(&shown, b.view);
        items = menu->TotalItemCount();
        benchmark::DoNotOptimize(shown.actions().size());
    }
    formula::RegisterBarStoreFormulas().ClearFormulars();
    state.counters["items"] = items;
    state.counters["budget_ms"] = 20;
}
BENCHMARK(BM_ContextMenu)->Unit(benchmark::kMillisecond);

}  // namespace
