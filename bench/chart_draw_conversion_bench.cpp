// The drawing tools' conversion and files.
// BM_UpdatePixelCoords200: model to pixels of 200 K-line objects (half of
// them two-point, spread over the held bars) on a chart holding 10,000 day
// bars with 600 shown; the bar arithmetic runs on the real bar store.
// Budget 150 us: it runs after every scroll and zoom step.
// BM_LoadFivePanes: reading five pane files of 200 objects each from disk
// and converting each pane, what a change of product costs. Budget 5 ms.
#include "chart/draw/draw_files.h"
#include "chart/draw/element_axis_draw_host.h"
#include "chart/draw/pixel_conversion.h"
#include "chart/draw/shape_renderer.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kHeldBars = 10000;
constexpr int kShownBars = 600;

ElementAxisDrawHost TenThousandBars()
{
    ElementAxisDrawHost host = ElementAxisDrawHost::Fixture(kChartKLine, kHeldBars);
    host.pitch = 1.0;  // 600 bars of 1 pixel in the fixture's plot
    host.barWidth = 1;
    host.first = kHeldBars - kShownBars;
    host.visible = kShownBars;
    return host;
}

// 200 objects over the held bars: every other one two-point, a quarter
// outside the shown bars.
std::vector<DrawLineItem> TwoHundredObjects(const ElementAxisDrawHost& host)
{
    std::vector<DrawLineItem> items(200);
    for (int i = 0; i < 200; ++i) {
        DrawLineItem& o = items[size_t(i)];
        o.tool = i % 2 ? ToolSegment : ToolHorizontal;
        const int bar = i % 4 == 0 ? 1000 + i * 20 : host.first + (i * 37) % (kShownBars - 20);
        o.beginTime = uint32_t(host.times[size_t(bar)]);
        o.endTime = uint32_t(host.times[size_t(bar + 15)]);
        o.beginPrice = 95.0f + float(i % 10);
        o.endPrice = 100.0f;
    }
    return items;
}

void BM_UpdatePixelCoords200(benchmark::State& state)
{
    const ElementAxisDrawHost host = TenThousandBars();
    CKLineData store;
    if (!host.FillBarStore(store)) {
        state.SkipWithError("bars refused");
        return;
    }
    std::vector<DrawLineItem> items = TwoHundredObjects(host);
    CKlineDrawLine renderer;
    renderer.SetOwner(&host, 0);
    const CDrawPixelConverter conv(kChartKLine, &host, 0, &store);
    for (auto _ : state) {
        UpdatePixelCoords(conv, items, renderer);
        benchmark::DoNotOptimize(renderer.Shapes().data());
    }
    state.counters["shown"] = double(renderer.Shapes().size());
    state.counters["budget_us"] = 150;
}
BENCHMARK(BM_UpdatePixelCoords200)->Unit(benchmark::kMicrosecond);

void BM_LoadFivePanes(benchmark::State& state)
{
    const ElementAxisDrawHost host = TenThousandBars();
    CKLineData store;
    QTemporaryDir dir;
    if (!host.FillBarStore(store) || !dir.isValid()) {
        state.SkipWithError("no fixture");
        return;
    }
    std::vector<DrawLineItem> items = TwoHundredObjects(host);
    for (DrawLineItem& o : items) {
        o.tool = ToolText;
        o.text = QStringLiteral("支撑 & resistance");
        o.font = DefaultDrawTextFont();
    }
    QStringList paths;
    for (int pane = 0; pane < 5; ++pane) {
        paths << DrawLineFilePathIn(dir.path(), kChartKLine, 7001, 5, pane);
        QDir().mkpath(QFileInfo(paths.back()).path());
        WriteDrawLineFile(paths.back(), items);
    }
    std::vector<CKlineDrawLine> renderers(5);
    size_t read = 0;
    for (auto _ : state) {
        read = 0;
        for (int pane = 0; pane < 5; ++pane) {
            std::vector<DrawLineItem> loaded = ReadDrawLineFile(paths[pane], kChartKLine, 0x1A1A1A);
            renderers[size_t(pane)].SetOwner(&host, pane);
            UpdatePixelCoords(CDrawPixelConverter(kChartKLine, &host, pane, &store), loaded, renderers[size_t(pane)]);
            read += loaded.size();
        }
        benchmark::DoNotOptimize(read);
    }
    state.counters["objects"] = double(read);
    state.counters["budget_ms"] = 5;
}
BENCHMARK(BM_LoadFivePanes)->Unit(benchmark::kMillisecond);

}  // namespace
