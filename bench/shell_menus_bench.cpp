// Budgets: activating a chart pane rebuilds the analysis menu with its
// indicator popups over 300 formulas and refills the menu bar: at most 5 ms;
// labelling the whole main menu with the configured hot keys: at most 1 ms.
#include "app/config/config.h"
#include "formula/records/formular_content.h"
#include "formula/store/bar_store_formulas.h"
#include "shell/business_views.h"
#include "shell/main_frame.h"
#include "shell/main_view.h"

#include "shell_bench_workspace.h"

#include <benchmark/benchmark.h>

namespace {

void FillShellBenchFormulas(int count)
{
    formula::BarStoreFormulas& formulas = formula::RegisterBarStoreFormulas();
    formulas.ClearFormulars();
    const QString categories[] = {QStringLiteral("均线型"), QStringLiteral("趋势型"), QStringLiteral("能量型"),
                                  QStringLiteral("超买超卖型")};
    for (int i = 0; i < count; ++i) {
        auto f = CFormularContent::CreateObject();
        f->name = QStringLiteral("F%1").arg(i, 3, 10, QLatin1Char('0'));
        f->description = QStringLiteral("formula %1").arg(i);
        f->category = categories[i % 4];
        f->fixed.drawOnMainChart = uint8_t(i % 3 == 0);
        f->fixed.showInKLineStrip = i % 2;
        f->fixed.isSystem = 1;
        formulas.AddFormular(f);
    }
}

void BM_ActiveChartMenus(benchmark::State& state)
{
    CMainView* view = ShellBenchWorkspace().MainView();
    FillShellBenchFormulas(300);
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
