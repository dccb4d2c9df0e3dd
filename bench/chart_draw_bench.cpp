// The drawing tools' renderer on a settable pane.
// BM_DispatchEmpty200: DrawAll of 200 shapes whose codes have no painter on a
// 1000 x 600 layer, the layer's clip and the dispatch alone. Budget 50 us.
// BM_HoverMiss200: one HitTest that misses all of 200 mixed shapes on a
// K-line pane of 500 bars; 20 of them are regression channels over the
// bars, whose rule fits the chart's prices. Budget 150 us: a mouse move
// over a busy chart stays far below a frame.
// BM_Marks50: DrawAll of 25 arrows and 25 texts of 12 characters on a
// 1000 x 600 time-sharing layer, each copied by exclusive or. Budget 250 us.
// BM_GoldenSection: one golden section on a K-line pane, its two solid
// lines and five levels with labels, prices and dotted lines. Budget 40 us.
#include "chart/draw/settable_draw_host.h"
#include "chart/draw/shape_renderer.h"
#include "platform/paint/dc.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <random>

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
    state.counters["budget_us"] = 50;
}
BENCHMARK(BM_DispatchEmpty200)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

void BM_HoverMiss200(benchmark::State& state)
{
    SettableDrawHost host;
    host.width = 1100;
    host.panes[0].height = 600;
    host.pitch = 2.0;
    std::mt19937 rng(7);
    float price = 100.0f;
    for (int i = 0; i < 500; ++i) {
        price += float(int(rng() % 5) - 2) * 0.05f;
        host.prices.push_back(price);
        host.highs.push_back(price + 0.3f);
        host.lows.push_back(price - 0.3f);
        host.times.push_back(i);
    }
    CKlineDrawLine renderer;
    renderer.SetOwner(&host, 0);
    renderer.UpdatePlotRect();
    const paint::Rect plot = renderer.PlotRect();
    // Every tool with a shape, at seeded places; the channels start in the
    // first tenth of the bars and end at the last.
    const int codes[] = {0, 1, 2, 3, 4, 5, 7, 8, 10, 14, 15, 19, 20, 21, 24, 25, 26, 27, 28, 29, 30, 31, 32};
    const auto rx = [&] { return plot.left + int(rng() % uint32_t(plot.Width())); };
    const auto ry = [&] { return plot.top + int(rng() % uint32_t(plot.Height())); };
    DrawShape text;
    text.text = QStringLiteral("note");
    text.font = DefaultDrawTextFont();
    for (int i = 0; i < 200; ++i) {
        if (i % 10 == 0) {
            const int x1 = host.BarToX(i / 4);
            renderer.AddShape({x1, 0}, {host.BarToX(499), 0}, ToolRegressionChannel, 0xFF00FF, 0, nullptr);
        } else if (i % 10 == 5) {
            renderer.AddShape({rx(), ry()}, {0, 0}, ToolText, 0xFF00FF, 1, &text);
        } else {
            const int code = codes[size_t(i) % std::size(codes)];
            renderer.AddShape({rx(), ry()}, {rx(), ry()}, code, 0xFF00FF, 0, nullptr);
        }
    }
    // A point right of every channel's start that no shape takes, searched
    // from the bottom right: below and right of most texts, whose rule then
    // has to measure them.
    QPoint miss(-1, -1);
    for (int y = plot.bottom - 1; y >= plot.top && miss.x() < 0; y -= 3)
        for (int x = host.BarToX(499) - 1; x > host.BarToX(60) && miss.x() < 0; x -= 5)
            if (!renderer.HitTest(x, y))
                miss = QPoint(x, y);
    if (miss.x() < 0) {
        state.SkipWithError("no point misses every shape");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(renderer.HitTest(miss.x(), miss.y()));
    state.counters["budget_us"] = 150;
}
BENCHMARK(BM_HoverMiss200)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

void BM_Marks50(benchmark::State& state)
{
    SettableDrawHost host;
    host.width = 1000;
    host.panes[0].height = 600;
    CFenShiDrawLine renderer;
    renderer.SetOwner(&host, 0);
    renderer.UpdatePlotRect();
    const int arrows[] = {ToolUpArrow, ToolDownArrow, ToolUpRightArrow, ToolUpLeftArrow, ToolDownRightArrow,
                          ToolDownLeftArrow};
    DrawShape text;
    text.font = DefaultDrawTextFont();
    for (int i = 0; i < 25; ++i) {
        const QPoint at(80 + (i % 5) * 170, 40 + (i / 5) * 100);
        renderer.AddShape(at, at, arrows[i % 6], 0xE51AE5, 0, nullptr);
        text.text = QStringLiteral("Note %1 text").arg(i % 10, 2, 10, QLatin1Char('0'));  // 12 characters
        renderer.AddShape(at + QPoint(20, 30), {}, ToolText, 0x1AE5E5, 1, &text);
    }
    QImage layer(1000, 600, QImage::Format_RGB32);
    layer.fill(QColor(0x1A, 0x1A, 0x1A));
    paint::Dc dc(&layer);
    dc.SetClipRect(paint::Rect(0, 0, 1000, 600));
    for (auto _ : state) {
        renderer.DrawAll(&dc);
        benchmark::ClobberMemory();
    }
    state.counters["budget_us"] = 250;
}
BENCHMARK(BM_Marks50)->Unit(benchmark::kMicrosecond);

void BM_GoldenSection(benchmark::State& state)
{
    SettableDrawHost host;
    host.width = 1000;
    host.panes[0].height = 600;
    host.times.assign(200, 0);
    CKlineDrawLine renderer;
    renderer.SetOwner(&host, 0);
    renderer.UpdatePlotRect();
    // From y 300 down to 450 (d = 150): levels at 450 - 392, 450 - 242,
    // 450 - 92, 450 - 75 and 450 - 57, all inside the plot (22 to 569).
    renderer.AddShape({300, 300}, {500, 450}, ToolGoldenSection, 0x00C0FF, 0, nullptr);
    const DrawShape shape = renderer.Shapes().back();
    QImage layer(1000, 600, QImage::Format_RGB32);
    layer.fill(QColor(0x1A, 0x1A, 0x1A));
    paint::Dc dc(&layer);
    dc.SetClipRect(paint::Rect(0, 0, 1000, 600));
    for (auto _ : state) {
        renderer.DrawObject(&dc, shape);
        benchmark::ClobberMemory();
    }
    state.counters["budget_us"] = 40;
}
BENCHMARK(BM_GoldenSection)->Unit(benchmark::kMicrosecond);

}  // namespace
