// The drawing tools' curves and the K-line chart's astronomical table.
// BM_AstroTable: the astronomical cycle table on the K-line price pane of a
// 1000 x 600 chart: frame, title, headings and 36 dates. Budget 60 us.
// BM_AstroTableNewStart: the same when every paint counts from the next
// day's start (the cross cursor moving from bar to bar): the table is
// composed anew each time, from dates and cells mostly kept. Budget 60 us.
// BM_SineCurve: one sine curve across a 1,000-pixel plot rectangle.
// Budget 30 us.
#include "chart/draw/settable_draw_host.h"
#include "chart/draw/shape_renderer.h"
#include "platform/paint/dc.h"

#include <QImage>

#include <benchmark/benchmark.h>

namespace {

constexpr int64_t kAstroBenchStart = 1709251200;  // 2024-03-01 00:00 UTC

void BM_AstroTable(benchmark::State& state)
{
    SettableDrawHost host;
    host.width = 1000;
    host.panes[0].height = 600;
    CKlineDrawLine renderer;
    renderer.SetOwner(&host, 0);
    renderer.UpdatePlotRect();
    QImage layer(1000, 600, QImage::Format_RGB32);
    layer.fill(QColor(0x1A, 0x1A, 0x1A));
    paint::Dc dc(&layer);
    dc.SetClipRect(paint::Rect(0, 0, 1000, 600));
    for (auto _ : state) {
        renderer.DrawAstroCycles(&dc, kAstroBenchStart, 0xCCCCCC);
        benchmark::ClobberMemory();
    }
    state.counters["budget_us"] = 60;
}
BENCHMARK(BM_AstroTable)->Unit(benchmark::kMicrosecond);

void BM_AstroTableNewStart(benchmark::State& state)
{
    SettableDrawHost host;
    host.width = 1000;
    host.panes[0].height = 600;
    CKlineDrawLine renderer;
    renderer.SetOwner(&host, 0);
    renderer.UpdatePlotRect();
    QImage layer(1000, 600, QImage::Format_RGB32);
    layer.fill(QColor(0x1A, 0x1A, 0x1A));
    paint::Dc dc(&layer);
    dc.SetClipRect(paint::Rect(0, 0, 1000, 600));
    int64_t start = kAstroBenchStart;
    for (auto _ : state) {
        renderer.DrawAstroCycles(&dc, start, 0xCCCCCC);
        start += 86400;
        benchmark::ClobberMemory();
    }
    state.counters["budget_us"] = 60;
}
BENCHMARK(BM_AstroTableNewStart)->Unit(benchmark::kMicrosecond);

void BM_SineCurve(benchmark::State& state)
{
    SettableDrawHost host;
    host.width = 1061;  // K-line plot 61 .. 1061: 1,000 pixels
    host.panes[0].height = 600;
    CKlineDrawLine renderer;
    renderer.SetOwner(&host, 0);
    renderer.UpdatePlotRect();
    // A period of 400 pixels, amplitude 200: 2.5 periods across the plot.
    renderer.AddShape({300, 300}, {400, 300 - int(state.range(0))}, ToolSineCurve, 0x00C0FF, 0, nullptr);
    const DrawShape shape = renderer.Shapes().back();
    QImage layer(1100, 600, QImage::Format_RGB32);
    layer.fill(QColor(0x1A, 0x1A, 0x1A));
    paint::Dc dc(&layer);
    dc.SetClipRect(paint::Rect(0, 0, 1100, 600));
    for (auto _ : state) {
        renderer.DrawObject(&dc, shape);
        benchmark::ClobberMemory();
    }
    state.counters["budget_us"] = 30;
}
BENCHMARK(BM_SineCurve)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
