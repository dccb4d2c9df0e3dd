// Budgets: activating a chart pane rebuilds the analysis menu with its
// indicator popups over 300 formulas and refills the menu bar: at most 5 ms;
// labelling the whole main menu with the configured hot keys: at most 1 ms.
#include "app/config/config.h"
#include "formula/store/bar_store_formulas.h"
#include "shell/business_views.h"
#include "shell/main_frame.h"
#include "shell/main_view.h"

#include "bench_formula_list.h"
#include "shell_bench_workspace.h"

#include <benchmark/benchmark.h>

namespace {

void BM_ActiveChartMenus(benchmark::State& state)
{
    CMainView* view = ShellBenchWorkspace().MainView();
    FillBenchFormulas(300);
    std::vector<IChartViewWnd*> charts = view->CollectChartViews();
    IChartViewWnd* kline = nullptr;
    IChartViewWnd* other = nullptr;
    for (IChartViewWnd* chart : charts)
        (chart->Mode() == 0 ? kline : other) = chart;
    if (!kline || !other) {
        state.SkipWithError("the default page has no K-line and other chart pane");
        return;
    }
    // Panes of different modes: every activation rebuilds the menus.
    bool flip = false;
    for (auto _ : state) {
        IBusinessWnd::Activate(flip ? kline : other);
        flip = !flip;
    }
    if (!view->Menu().ChartMenu())
        state.SkipWithError("no analysis menu");
    state.counters["items"] = view->Menu().Menu()->TotalItemCount();
    state.counters["budget_ms"] = 5;
    formula::RegisterBarStoreFormulas().ClearFormulars();
}
BENCHMARK(BM_ActiveChartMenus)->Unit(benchmark::kMillisecond);

void BM_MenuHotKeyLabels(benchmark::State& state)
{
    CMainView* view = ShellBenchWorkspace().MainView();
    view->Menu().ReloadMainMenu();
    // A full key table: 58 functions, as the hot-key dialog stores them.
    std::vector<HotKeyItem> keys(58);
    for (size_t i = 0; i < keys.size(); ++i) {
        const QString name = QStringLiteral("%1Function %2").arg(i, 2, 10, QLatin1Char('0')).arg(i);
        const QString key = QStringLiteral("CTRL+%1").arg(i);
        std::copy_n(reinterpret_cast<const char16_t*>(name.utf16()), std::min<qsizetype>(name.size(), 19), keys[i].name);
        std::copy_n(reinterpret_cast<const char16_t*>(key.utf16()), std::min<qsizetype>(key.size(), 39), keys[i].key);
        keys[i].function = int32_t(i + 1);
    }
    GetConfig()->m_hotKeys = keys;
    CPopupMenu& menu = *view->Menu().Menu();
    for (auto _ : state)
        view->Menu().UpdateMenuHotKeys(menu);
    state.counters["items"] = menu.TotalItemCount();
    state.counters["budget_ms"] = 1;
    GetConfig()->m_hotKeys.clear();
}
BENCHMARK(BM_MenuHotKeyLabels)->Unit(benchmark::kMillisecond);

}  // namespace
