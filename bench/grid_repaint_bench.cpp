// A quote grid of 500 rows x 30 columns, one header row, price-like texts
// and alternate row colours in a 1280 x 800 window, painted offscreen.
// Budgets: a full repaint at most 4 ms; one scroll step (a line down on the
// skinned bar and the paint it causes) at most 4 ms; a quote tick of 50
// visible cells (text, highlight, redraw, then the paint of what they
// invalidated) at most 1 ms; one cell alone at most 50 us.
// Figures before and after the text and scrolling work: bench/README.md.
#include "ui/controls/log_font.h"
#include "ui/grid/grid_ctrl.h"

#include "qt_widgets_benchmark_main.h"

#include <QApplication>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

QString Price(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return QString::fromLatin1(buf);
}

struct QuoteGrid {
    QWidget window;
    CGridCtrl* grid = new CGridCtrl();
    QuoteGrid()
    {
        window.resize(1280, 800);
        grid->Create(QRect(0, 0, 1280, 800), &window, 1);
        grid->m_bAllowDraw = false;
        const LogFontRecord font = MakeLogFont(QStringLiteral("宋体"), -14, 400, 134);
        grid->SetGridFont(font);
        grid->SetColumnCount(30);
        grid->SetRowCount(501);
        grid->SetFixedRowCount(1);
        for (int c = 0; c < 30; ++c) {
            grid->SetItemText(0, c, QStringLiteral("Col %1").arg(c));
            grid->SetItemData(0, c, c + 1);
            grid->SetColumnWidth(c, 70);
        }
        const uint32_t right = paint::DT_RIGHT | paint::DT_VCENTER | paint::DT_SINGLELINE | paint::DT_END_ELLIPSIS;
        for (int r = 1; r <= 500; ++r)
            for (int c = 0; c < 30; ++c) {
                grid->SetItemText(r, c, Price(1000 + r * 0.37 + c * 1.11));
                grid->SetItemFormat(r, c, right);
                grid->SetItemFgColour(r, c, (r + c) % 2 ? 0x3C3CFF : 0x38BC6C);
            }
        grid->m_bAlternateRowColours = true;
        grid->m_crOddRow = 0x101010;
        grid->m_crEvenRow = 0x202020;
        grid->ApplyAlternateRowColours(-1);
        grid->SetRedraw(true, true);
        window.show();
        QCoreApplication::processEvents();
    }
};

// Made on first use and gone before the application.
std::unique_ptr<QuoteGrid> g_grid;

QuoteGrid& Grid()
{
    if (!g_grid) {
        g_grid = std::make_unique<QuoteGrid>();
        AtBenchmarkEnd([] { g_grid.reset(); });
    }
    return *g_grid;
}

void BM_GridFullRepaint(benchmark::State& state)
{
    QuoteGrid& g = Grid();
    for (auto _ : state)
        g.grid->repaint();
    state.counters["budget_ms"] = 4;
}
BENCHMARK(BM_GridFullRepaint)->Unit(benchmark::kMillisecond);

void BM_GridScrollStep(benchmark::State& state)
{
    QuoteGrid& g = Grid();
    QScrollBar* bar = g.grid->SkinScrollBar();
    for (auto _ : state) {
        if (bar->value() >= bar->maximum())
            g.grid->OnVScroll(SB_TOP);
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCoreApplication::processEvents();
    }
    g.grid->OnVScroll(SB_TOP);
    g.grid->m_nSortId = -1;  // the view request has no owner here
    state.counters["budget_ms"] = 4;
}
BENCHMARK(BM_GridScrollStep)->Unit(benchmark::kMillisecond);

void Tick(QuoteGrid& g, int cells, int round)
{
    for (int i = 0; i < cells; ++i) {
        const int r = 1 + (i * 7) % 20, c = (i * 11) % 15;
        g.grid->SetItemText(r, c, Price(2000 + round * 0.01 + i));
        g.grid->SetCellChanged(r, c);
        g.grid->RedrawCell(r, c);
    }
    QCoreApplication::processEvents();
}

void BM_GridQuoteTick50(benchmark::State& state)
{
    QuoteGrid& g = Grid();
    int round = 0;
    for (auto _ : state)
        Tick(g, 50, ++round);
    state.counters["budget_ms"] = 1;
}
BENCHMARK(BM_GridQuoteTick50)->Unit(benchmark::kMicrosecond);

void BM_GridQuoteTick1(benchmark::State& state)
{
    QuoteGrid& g = Grid();
    int round = 0;
    for (auto _ : state)
        Tick(g, 1, ++round);
    state.counters["budget_us"] = 50;
}
BENCHMARK(BM_GridQuoteTick1)->Unit(benchmark::kMicrosecond);

}  // namespace
