// The K-line drawing manager of a busy price pane: 200 objects of every
// tool family on a 1000 x 600 pane of a 500-bar chart, among them 20
// regression channels across the shown bars, 20 texts and 20 arrows.
// BM_DrawLayer200: the manager's layer-1 paint (cycle rescaling, model-to-
// pixel conversion of every object, painting). Budget 2 ms.
// BM_HoverMove200: one pointer move over the pane that hits nothing (the
// hover test of every object). Budget 200 us.
// BM_SkinChange: a chart view's skin switch on its fifteen managers (five
// per chart kind) of 200 objects each: the intraday texts recoloured, the
// K-line arrows and texts in the marker colour, each pane converted again.
// Budget 3 ms.
#include "app/color/color_manager.h"
#include "chart/draw/draw_manager.h"
#include "chart/draw/element_axis_draw_host.h"
#include "data/kline_store.h"
#include "platform/paint/dc.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

struct BusyPane {
    ElementAxisDrawHost host;
    CKLineData store;
    std::unique_ptr<CDrawManagerBase> manager;

    explicit BusyPane(ChartKind kind = kChartKLine) : host(ElementAxisDrawHost::Fixture(kind, 500))
    {
        host.panes[0].height = 600;
        for (int i = 1; i < 5; ++i)
            host.panes[size_t(i)].top = 600;
        if (kind == kChartKLine) {
            host.pitch = 2.0;
            host.barWidth = 1;
            host.first = std::max(0, 500 - int((host.width - 2 * host.leftMargin) / host.pitch));
            host.FillBarStore(store);
        }
        DrawManagerFactory factory;
        manager.reset(static_cast<CDrawManagerBase*>(factory.Create(kind, &host, 0).release()));
        manager->SetBarStore(&store);
        CShapeRenderer& renderer = manager->Renderer();
        renderer.UpdatePlotRect();
        const paint::Rect plot = renderer.PlotRect();
        const CDrawPixelConverter conv(kind, &host, 0, &store);
        std::mt19937 rng(11);
        const auto rx = [&] { return plot.left + int(rng() % uint32_t(plot.Width() - 150)); };
        const auto ry = [&] { return plot.top + int(rng() % uint32_t(plot.Height())); };
        const int lines[] = {0, 1, 2, 3, 4, 5, 7, 8, 10, 14, 15, 21, 24, 25, 26, 27, 28};
        const int arrows[] = {19, 20, 29, 30, 31, 32};
        for (int i = 0; i < 200; ++i) {
            DrawLineItem item;
            DrawShape s;
            if (i % 10 == 0) {
                item.tool = ToolRegressionChannel;
                s.x1 = conv.SnapX(host.BarToX(host.first + i / 20));
                s.x2 = conv.SnapX(host.BarToX(499));
            } else if (i % 10 == 5) {
                item.tool = ToolText;
                item.text = QStringLiteral("note %1").arg(i);
                item.font = DefaultDrawTextFont();
                s.x1 = s.x2 = conv.SnapX(rx());
            } else if (i % 10 == 3) {
                item.tool = arrows[size_t(i) % std::size(arrows)];
                s.x1 = s.x2 = conv.SnapX(rx());
            } else {
                item.tool = lines[size_t(i) % std::size(lines)];
                const int x = rx();
                s.x1 = conv.SnapX(x);
                s.x2 = conv.SnapX(x + 20 + int(rng() % 130));
            }
            s.type = item.tool;
            s.y1 = ry();
            s.y2 = ry();
            ShapeToModel(conv, s, item);
            manager->AppendItem(item);
        }
        manager->UpdatePixelCoords();
    }
};

void BM_DrawLayer200(benchmark::State& state)
{
    BusyPane pane;
    QImage layer(1000, 600, QImage::Format_RGB32);
    layer.fill(Qt::black);
    paint::Dc dc(&layer);
    dc.SetClipRect(paint::Rect(0, 0, 1000, 600));
    for (auto _ : state) {
        pane.manager->Draw(&dc);
        benchmark::ClobberMemory();
    }
    if (pane.manager->Renderer().Shapes().size() != 200)
        state.SkipWithError("not every object is shown");
    state.counters["budget_ms"] = 2;
}
BENCHMARK(BM_DrawLayer200)->Unit(benchmark::kMillisecond);

void BM_HoverMove200(benchmark::State& state)
{
    BusyPane pane;
    CDrawManagerBase& m = *pane.manager;
    const paint::Rect plot = m.Renderer().PlotRect();
    // A point right of the channels' starts that no object takes, searched
    // from the bottom right.
    QPoint miss(-1, -1);
    for (int y = plot.bottom - 2; y > plot.top && miss.x() < 0; y -= 3)
        for (int x = plot.right - 2; x > plot.left + 200 && miss.x() < 0; x -= 5)
            if (!m.MouseMove(x, y))
                miss = QPoint(x, y);
    if (miss.x() < 0) {
        state.SkipWithError("no point misses every object");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(m.MouseMove(miss.x(), miss.y()));
    state.counters["budget_us"] = 200;
}
BENCHMARK(BM_HoverMove200)->Unit(benchmark::kMicrosecond);

void BM_SkinChange(benchmark::State& state)
{
    std::vector<std::unique_ptr<BusyPane>> panes;
    for (ChartKind kind : {kChartKLine, kChartTimeSharing, kChartTick})
        for (int i = 0; i < 5; ++i)
            panes.push_back(std::make_unique<BusyPane>(kind));
    for (const auto& p : panes)
        if (p->manager->Renderer().Shapes().size() != 200) {
            state.SkipWithError("not every object is shown");
            return;
        }
    int skin = 0;
    for (auto _ : state) {
        skin ^= 1;
        GetColorManager()->m_nSkin = skin;
        // What the chart view's skin update asks of its managers.
        for (const auto& p : panes) {
            p->manager->ApplyMarkerColor();
            p->manager->UpdateTextColors();
        }
        benchmark::ClobberMemory();
    }
    GetColorManager()->m_nSkin = 0;
    state.counters["budget_ms"] = 3;
}
BENCHMARK(BM_SkinChange)->Unit(benchmark::kMillisecond);

}  // namespace
