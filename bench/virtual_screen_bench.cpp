// One paint of a 1920 x 1080 pane host with layers 0, 1 and 2 and 20 panes
// after one 600 x 400 pane was invalidated on layer 1: layers 1 and 2 are
// recomposed in the dirty region, every pane takes part in the overlay pass
// and the top layer is copied to the window surface. Budget: at most 5 ms
// per paint.
#include "platform/paint/dc.h"
#include "ui/virtual/virtual_screen.h"
#include "ui/virtual/virtual_wnd.h"

#include <QApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

class ChartLikePane : public CVirtualWnd {
public:
    void Create(CVirtualScreen*, int w, int h) override { OnSize(w, h); }
    void OnSize(int w, int h) override { m_w = w, m_h = h; }
    void OnDraw(int layer, paint::Dc* dc) override
    {
        draws += layer == 1;
        if (layer == 0) {
            dc->FillSolidRect(paint::Rect(0, 0, m_w, m_h), RGB(20, 20, 24));
        } else if (layer == 1) {
            dc->SelectPen(paint::Pen{paint::PenStyle::Solid, 1, RGB(230, 180, 40)});
            dc->MoveTo(0, m_h / 2);
            for (int x = 0; x < m_w; x += 4)
                dc->LineTo(x, m_h / 2 + ((x * 37) % 61) - 30);
        } else if (layer == -1) {
            dc->FillSolidRect(paint::Rect(0, 0, 40, 12), RGB(60, 60, 60));  // a small label
        }
    }

    int draws = 0;

private:
    int m_w = 0, m_h = 0;
};

void BM_PaintAfterLayerOneInvalidation(benchmark::State& state)
{
    CVirtualScreen host;
    host.resize(1920, 1080);
    host.show();
    for (int i : {0, 1, 2})
        host.CreateLayer(i);
    std::vector<std::unique_ptr<ChartLikePane>> panes;
    for (int i = 0; i < 20; ++i) {
        panes.push_back(std::make_unique<ChartLikePane>());
        const int x = (i % 5) * 384, y = (i / 5) * 270;
        host.AddVirtualWnd(panes.back().get(), nullptr, true, paint::Rect(x, y, x + 384, y + 270));
    }
    ChartLikePane big;
    host.AddVirtualWnd(&big, nullptr, true, paint::Rect(600, 300, 1200, 700));
    QCoreApplication::processEvents();
    host.repaint();
    const int before = big.draws;
    for (auto _ : state) {
        host.InvalidateVirtualWnd(1, &big);
        host.repaint(600, 300, 600, 400);
    }
    if (big.draws - before < state.iterations())
        state.SkipWithError("the host did not paint");
    state.counters["budget_ms"] = 5;
}
BENCHMARK(BM_PaintAfterLayerOneInvalidation)->Unit(benchmark::kMillisecond);

}  // namespace
