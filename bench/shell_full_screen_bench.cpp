// Budgets for full-screen mode's floating tool bar over the default page
// (a chart pane active, so the five titles draw): one repaint of the bar
// (border, logo, titles, twelve buttons, one hovered) at most 0.5 ms; one
// tick of its slide (it runs every 20 ms while it moves) at most 0.1 ms.
#include "shell/business_wnd.h"
#include "shell/floating_toolbar.h"
#include "shell/main_frame.h"
#include "shell/main_view.h"

#include "shell_bench_workspace.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

namespace {

CFloatingToolbar* ShellBenchFloatingToolbar()
{
    CMainView* view = ShellBenchWorkspace().MainView();
    if (IBusinessWnd* chart = view->Layout().m_pRootChart)
        IBusinessWnd::Activate(chart);
    return view->FloatingToolbar();
}

void BM_FloatingToolbarPaint(benchmark::State& state)
{
    CFloatingToolbar* bar = ShellBenchFloatingToolbar();
    if (!bar || !ActiveBusinessWnd()) {
        state.SkipWithError("no floating tool bar or no active pane");
        return;
    }
    const QPoint at(bar->Slots()[CFloatingToolbar::kFirstButtonSlot].left + 4, 30);
    QMouseEvent move(QEvent::MouseMove, at, bar->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(bar, &move);
    bar->StartSlideWithSpeed(0);
    bar->SlideStep();
    QImage target(bar->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        bar->render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["buttons"] = static_cast<double>(bar->Buttons().size());
    state.counters["budget_ms"] = 0.5;
}
BENCHMARK(BM_FloatingToolbarPaint)->Unit(benchmark::kMillisecond);

void BM_FloatingToolbarSlideStep(benchmark::State& state)
{
    CFloatingToolbar* bar = ShellBenchFloatingToolbar();
    if (!bar) {
        state.SkipWithError("no floating tool bar");
        return;
    }
    const int screenTop = bar->y() - bar->TopOnScreen();
    int64_t ticks = 0;
    for (auto _ : state) {
        // Out and in again, over and over: every iteration is one tick.
        if (!bar->Sliding())
            bar->StartSlide(bar->TopOnScreen() < 0);
        bar->SlideStep();
        ++ticks;
    }
    bar->StartSlideWithSpeed(0);
    bar->SlideStep();
    bar->move(bar->x(), screenTop);
    state.counters["ticks"] = static_cast<double>(ticks);
    state.counters["budget_ms"] = 0.1;
}
BENCHMARK(BM_FloatingToolbarSlideStep)->Unit(benchmark::kMillisecond);

}  // namespace
