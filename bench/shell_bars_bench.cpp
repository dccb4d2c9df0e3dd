// Budgets: a repaint of the status bar at 1,920 pixels at most 1 ms (it
// repaints every second for its clock); one resize step of the tool bar
// with its fitting and restoring at most 0.1 ms.
#include "shell/main_frame.h"
#include "shell/status_bar.h"
#include "shell/tool_bar.h"

#include "shell_bench_workspace.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

void BM_StatusBarRepaint(benchmark::State& state)
{
    ShellBenchWorkspace();
    CQVStatusBar* bar = GetStatusBar();
    if (!bar || bar->width() != 1920) {
        state.SkipWithError("no status bar 1920 pixels wide");
        return;
    }
    // Rendering a bar the frame does not show walks the frame's whole widget
    // tree: the menus earlier benchmarks rebuilt are deleted first, as the
    // event loop would have done.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QImage target(bar->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&target);
        bar->render(&p);
    }
    state.counters["budget_ms"] = 1;
}
BENCHMARK(BM_StatusBarRepaint)->Unit(benchmark::kMillisecond);

void BM_ToolBarFit(benchmark::State& state)
{
    ShellBenchWorkspace();
    // A bar of its own over the installation's buttons, narrowed and widened
    // across the width where the last buttons move out.
    CQVToolBar bar(nullptr);
    bar.setAttribute(Qt::WA_DontShowOnScreen);
    bar.Create();
    bar.resize(1920, CQVToolBar::kBarHeight);
    bar.show();
    QCoreApplication::processEvents();
    int step = 0;
    for (auto _ : state) {
        bar.resize(step % 2 == 0 ? 700 : 1920, CQVToolBar::kBarHeight);
        ++step;
    }
    state.counters["budget_ms"] = 0.1;
    state.counters["overflow"] = double(bar.Overflow().size());
}
BENCHMARK(BM_ToolBarFit)->Unit(benchmark::kMillisecond);

}  // namespace
