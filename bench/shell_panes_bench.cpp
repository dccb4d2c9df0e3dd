// Budgets for the trade panel's docking and the quote list's drag image: the
// drag tracker's look at an event while nothing is dragged (it sees every
// event of the program, through the frame's filter) at most 1 us; one tick
// of the drag image's glide (a move, a show and a new opacity of the
// translucent window) at most 50 us.
#include "shell/drag_cell_move_wnd.h"
#include "shell/main_frame.h"
#include "shell/main_view.h"

#include "shell_bench_workspace.h"

#include <QMouseEvent>

#include <benchmark/benchmark.h>

namespace {

void BM_TrackMouseIdle(benchmark::State& state)
{
    CMainFrame& frame = ShellBenchWorkspace();
    QWidget* view = frame.MainView();
    const QPoint at(400, 300);
    QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
    QMouseEvent press(QEvent::MouseButtonPress, at, view->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent* events[] = {&move, &move, &move, &press};
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(frame.TrackMouseMessage(view, events[i]));
        i = (i + 1) & 3;
    }
    state.counters["budget_us"] = 1;
}
BENCHMARK(BM_TrackMouseIdle)->Unit(benchmark::kMicrosecond);

void BM_GlideTick(benchmark::State& state)
{
    ShellBenchWorkspace();
    CDragCellMoveWnd wnd;
    wnd.Create(nullptr);
    wnd.setAttribute(Qt::WA_DontShowOnScreen);
    QImage cell(100, 20, QImage::Format_RGB32);
    cell.fill(Qt::darkCyan);
    // Dragged 200 pixels from its place and released over nothing: it glides back.
    auto startGlide = [&wnd, &cell] {
        wnd.Arm(QPoint(100, 100), QPoint(100, 100));
        wnd.PlaceAt(paint::Rect(100, 100, 200, 120));
        wnd.SetDragImage(cell, paint::Rect(0, 0, 100, 20));
        wnd.TrackDrag(107, 100);
        wnd.TrackDrag(300, 100);
        wnd.EndDrag(false, 300, 100);
    };
    startGlide();
    for (auto _ : state) {
        if (!wnd.IsGliding()) {
            state.PauseTiming();
            startGlide();
            state.ResumeTiming();
        }
        wnd.GlideTick();
    }
    state.counters["budget_us"] = 50;
}
BENCHMARK(BM_GlideTick)->Unit(benchmark::kMicrosecond);

}  // namespace
