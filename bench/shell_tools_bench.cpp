// Budgets for the chart tool strip on the default page with four chart
// panes at 1920 x 1080: one repaint of the strip (background, border and
// nine buttons, one hovered) at most 0.3 ms; the ask-line and bid-line
// commands over the four chart views at most 50 us each. They run once
// without a user folder (the flag stays in memory: the dispatch itself) and
// once with one (saved/1: each command also rewrites setting.ini, which
// the settings file's safe replace dominates).
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "platform/app_paths.h"
#include "shell/main_frame.h"
#include "shell/main_view.h"
#include "shell/tools_view.h"

#include "shell_bench_workspace.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

CToolsWnd* ShellToolsBenchStrip()
{
    auto* tools = dynamic_cast<CToolsView*>(ShellBenchWorkspace().MainView()->ToolStrip());
    return tools ? tools->Strip() : nullptr;
}

void BM_ToolStripPaint(benchmark::State& state)
{
    CToolsWnd* strip = ShellToolsBenchStrip();
    if (!strip) {
        state.SkipWithError("the page has no tool strip");
        return;
    }
    strip->show();
    const QPoint at = strip->Button(CToolsWnd::kDealLines)->WindowRect().center();
    QMouseEvent move(QEvent::MouseMove, at, strip->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(strip, &move);
    QImage target(strip->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        strip->render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    strip->hide();
    state.counters["width_px"] = strip->width();
    state.counters["budget_ms"] = 0.3;
}
BENCHMARK(BM_ToolStripPaint)->Unit(benchmark::kMillisecond);

void BM_ToolStripPriceLines(benchmark::State& state)
{
    CToolsWnd* strip = ShellToolsBenchStrip();
    if (!strip) {
        state.SkipWithError("the page has no tool strip");
        return;
    }
    const int code = static_cast<int>(state.range(0));
    const bool saved = state.range(1) != 0;
    QTemporaryDir data;
    const QString previousUser = GetConfig()->m_strUserName;
    if (saved) {
        platform::SetDataDirForTesting(data.path() + QLatin1Char('/'));
        GetConfig()->m_strUserName = QStringLiteral("benchuser");
    }
    for (auto _ : state)
        strip->OnToolCommand(code);
    const QString key = code == CToolsWnd::kAskLine ? QStringLiteral("AskPrice") : QStringLiteral("BidPrice");
    if (saved && GetUserUsageHabit()->ReadInt(QStringLiteral("ChartParas"), key, -1) < 0)
        state.SkipWithError("the flag was not written");
    GetConfig()->m_strUserName = previousUser;
    state.counters["charts"] = static_cast<double>(ShellBenchWorkspace().MainView()->Layout().Registry().size());
    // The command's budget is the dispatch's; with a user folder each toggle
    // also replaces the settings file safely, a disk write it does not cover.
    if (saved)
        state.counters["settings_writes_per_command"] = 1;
    else
        state.counters["budget_us"] = 50;
}
BENCHMARK(BM_ToolStripPriceLines)
    ->ArgNames({"code", "saved"})
    ->Args({CToolsWnd::kAskLine, 0})
    ->Args({CToolsWnd::kBidLine, 0})
    ->Args({CToolsWnd::kAskLine, 1})
    ->Args({CToolsWnd::kBidLine, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
