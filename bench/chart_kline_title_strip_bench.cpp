// The chart title strip in an offscreen host, K-line mode, over a view that
// answers at once:
// BM_TitleStripLayout: the view resizes the strip between 700 and 600
// pixels (the hidden count goes 0 and 4): the layout, the visibility and
// the pressed states. Budget 100 us.
// BM_TitleStripPeriodMenu: the period menu built with its 14 texts.
// Budget 1 ms.
// BM_TitleStripOverflowMenu: the overflow menu of a 440-pixel strip (every
// mode button, the link and the indent items, with their pictures).
// Budget 1 ms.

#include "qt_widgets_benchmark_main.h"

#include "app/lang/lang_public.h"
#include "chart/kline/title_strip.h"
#include "chart/kline/tools/still_chart_view.h"
#include "platform/app_paths.h"
#include "ui/controls/popup_menu.h"
#include "ui/virtual/virtual_screen.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

class TitleStripBenchShell : public ITitleStripShell {
public:
    bool DrawingPanelShown() const override { return false; }
    QObject* ToolsWindow() const override { return nullptr; }
};

struct TitleStripBench {
    CVirtualScreen host;
    CTitleWnd strip;
    StillChartView view;
    TitleStripBenchShell shell;

    TitleStripBench()
    {
        platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
        GetLangPublic()->SetLanguage(0);
        host.resize(1000, 60);
        host.CreateLayer(0);
        host.AddVirtualWnd(&strip, nullptr, true, paint::Rect());
        strip.SetView(&view);
        strip.SetShell(&shell);
        Resize(700);
    }
    void Resize(int width)
    {
        host.MoveVirtualWnd(&strip, paint::Rect(0, 0, width, CTitleWnd::kStripHeight));
        strip.OnSize(width, CTitleWnd::kStripHeight);
    }
};

TitleStripBench& SharedTitleStrip()
{
    static TitleStripBench* bench = [] {
        auto* b = new TitleStripBench;
        AtBenchmarkEnd([b] { delete b; });
        return b;
    }();
    return *bench;
}

void BM_TitleStripLayout(benchmark::State& state)
{
    TitleStripBench& b = SharedTitleStrip();
    int width = 700;
    for (auto _ : state) {
        width = width == 700 ? 600 : 700;
        b.Resize(width);
        benchmark::DoNotOptimize(b.strip.HiddenCount());
    }
    state.counters["budget_us"] = 100;
}
BENCHMARK(BM_TitleStripLayout)->Unit(benchmark::kMicrosecond);

void BM_TitleStripPeriodMenu(benchmark::State& state)
{
    TitleStripBench& b = SharedTitleStrip();
    for (auto _ : state) {
        std::unique_ptr<CPopupMenu> menu = b.strip.BuildPeriodMenu();
        benchmark::DoNotOptimize(menu->ItemCount());
    }
    state.counters["budget_ms"] = 1;
}
BENCHMARK(BM_TitleStripPeriodMenu)->Unit(benchmark::kMicrosecond);

void BM_TitleStripOverflowMenu(benchmark::State& state)
{
    TitleStripBench& b = SharedTitleStrip();
    b.Resize(440);
    for (auto _ : state) {
        std::unique_ptr<CPopupMenu> menu = b.strip.BuildOverflowMenu();
        benchmark::DoNotOptimize(menu->ItemCount());
    }
    b.Resize(700);
    state.counters["budget_ms"] = 1;
}
BENCHMARK(BM_TitleStripOverflowMenu)->Unit(benchmark::kMicrosecond);

}  // namespace
