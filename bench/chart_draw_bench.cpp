// The drawing tools' renderer on a settable pane.
// BM_DispatchEmpty200: DrawAll of 200 shapes whose codes have no painter on a
// 1000 x 600 layer, the clip save/intersect/restore alone. Budget 50 us.
#include "chart/draw/settable_draw_host.h"
#include "chart/draw/shape_renderer.h"
#include "platform/paint/dc.h"

#include <QImage>

#include <benchmark/benchmark.h>

namespace {

void BM_DispatchEmpty200(benchmark::State& state)
{
    SettableDrawHost host;
    host.width = 1000;
    host.panes[0].height = 600;
    CKlineDrawLine renderer;
    renderer.SetOwner(&host, 0);
    renderer.UpdatePlotRect();
    const int codes[] = {6, 9, 13, 16, 17, 18, 23};
    for (int i = 0; i < 200; ++i)
        renderer.AddShape({100 + i, 100}, {300 + i, 200}, codes[i % 7], 0xFF00FF, 0, nullptr);
    QImage layer(1000, 600, QImage::Format_RGB32);
    layer.fill(Qt::black);
    paint::Dc dc(&layer);
    dc.SetClipRect(paint::Rect(0, 0, 1000, 600));  // the layer's own clip, as a paint event has
    for (auto _ : state) {
        renderer.DrawAll(&dc);
        benchmark::ClobberMemory();
    }
    state.SetLabel("budget 50 us");
}
BENCHMARK(BM_DispatchEmpty200)->Unit(benchmark::kMicrosecond);

}  // namespace
