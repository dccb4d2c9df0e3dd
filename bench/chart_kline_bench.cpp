// The K-line chart's model work on a bar store holding 3,000 five-minute
// bars, 919 of them visible (bar width 1 in a 1000-pixel chart), with MA on
// the price pane and VOL, MACD and KDJ in three sub-panes:
// BM_UpdateDataModel: a pushed quote moves the last bar, then UpdateData of
// the shown product (load, four formulas, the ranges, the partial marks).
// Budget 300 us.
// BM_PageScroll: a page scroll with its load, alternately left and right.
// Budget 300 us.
// BM_HoverMove: the pointer moves over the price pane with the cross
// cursor shown: the drawing tools see the move, the title items track it,
// the data box is rebuilt and the cursor's rectangles are collected and
// invalidated twice; nothing is painted. Budget 50 us.
// BM_SaveLoadState: the page snapshot of that chart written (SaveState into
// a buffer of GetStateSize bytes) and loaded back (LoadState). Budget 50 us.
// BM_PaintFull: layers 0, 1 and 2 of that chart painted whole into images
// of the host's size (bars, axes, labels, curves, title strips; the curves
// take the pen here, the images not being the host's). Budget 4 ms.
// BM_PaintTick: a pushed quote's UpdateData, then each layer painted once,
// clipped to the rectangles it invalidated, as the host does. Budget 1 ms.
// The whole chart through its host, cross cursor on, at bar width 1 (919
// bars) and 5, anti-aliasing off and on:
// BM_FullRepaint: Redraw and the host's repaint of its three layers and the
// window. Budget 4 ms.
// BM_TickRepaint: a pushed quote changes the newest bar, UpdateData
// recomputes the four formulas and collects what moved, the host repaints
// that. Budget 1 ms.
// BM_CursorMove: one pointer move with the cross cursor (labels, lines,
// data box, title values) and its repaint. Budget 1 ms.
// BM_DragStep: one time-axis drag step of one bar, its reload and the full
// repaint. Budget 4 ms.

#include "qt_widgets_benchmark_main.h"

#include "app/config/config.h"
#include "chart/kline/kline_wnd.h"
#include "data/data_settings.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "ui/controls/indicator_table.h"
#include "data/server_clock.h"
#include "formula/chart_entry/formular_compute_entry.h"
#include "formula/records/formular_content.h"
#include "formula/store/bar_store_formulas.h"
#include "tests/support/kline_records.h"
#include "ui/virtual/virtual_screen.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kCode = 1001;
constexpr uint32_t kNewest = 1704067200 + 30 * 86400;
constexpr int kHeld = 3000;

void AddFormula(const char* name, const char* source)
{
    auto f = CFormularContent::CreateObject();
    f->name = QString::fromLatin1(name);
    f->source = QString::fromLatin1(source);
    GetData()->KLineData().AddFormular(std::move(f));
}

// The store with its bars and formulas, once per program.
void SetUpStore()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    {
        SetDataSettingsForTesting({});
        SetMarketServerTime(kNewest + 60);
        SetMarketValueTexts({&FormatPrice, &FormatVolume, &FormatAmount});
        RegisterExtFunctions();
        formula::RegisterBarStoreFormulas();
        AddFormula("MA", "MA1:MA(CLOSE,5);MA2:MA(CLOSE,10);MA3:MA(CLOSE,20);");
        AddFormula("VOL", "VOLS:VOL,VOLSTICK;MA1:MA(VOL,5);MA2:MA(VOL,10);");
        AddFormula("MACD", "DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2,COLORSTICK;");
        AddFormula("KDJ", "RSV:=(CLOSE-LLV(LOW,9))/(HHV(HIGH,9)-LLV(LOW,9))*100;K:SMA(RSV,3,1);D:SMA(K,3,1);"
                          "J:3*K-2*D;");
        GetData()->Dict().SetSymbols(kline_records::Symbols(kCode, 1));
        const auto block = kline_records::Block(kCode, 1, 0, kline_records::FiveMinuteBars(kNewest, kHeld));
        GetData()->KLineData().OnRecvKLine(kCode, 1, block.data(), block.size());
    }
}

struct Chart {
    CVirtualScreen host;
    CKLineWnd chart;

    explicit Chart(int barWidth = 1, int gap = 0)
    {
        SetUpStore();
        host.resize(1000, 600);
        for (int layer = 0; layer < 3; ++layer)
            host.CreateLayer(layer);
        host.AddVirtualWnd(&chart, nullptr, true, paint::Rect(0, 0, 1000, 600));
        chart.m_nBarWidth = barWidth;
        chart.m_nGap = gap;
        chart.m_mainIndicators.push_back(std::make_unique<ChartIndicator>());
        chart.m_mainIndicators.back()->name = QStringLiteral("MA");
        const char* subs[] = {"VOL", "MACD", "KDJ"};
        for (int i = 0; i < 3; ++i) {
            chart.m_subIndicators[size_t(i)].name = QString::fromLatin1(subs[i]);
            chart.SetPaneVisible(i + 1, 1);
        }
        chart.SetPeriod(1, 0);
        chart.SetProduct(kCode, 1);
        chart.SetActive(1);
        chart.UpdateData(kCode, 1);
    }
};

Chart& Shared()
{
    static Chart* chart = [] {
        auto* c = new Chart();
        AtBenchmarkEnd([c] { delete c; });
        return c;
    }();
    return *chart;
}

void BM_UpdateDataModel(benchmark::State& state)
{
    Chart& c = Shared();
    if (c.chart.m_buffer.count != 919 || c.chart.m_subIndicators[2].LineCount() == 0) {
        state.SkipWithError("the chart does not show 919 bars with its formulas");
        return;
    }
    float price = 100.0f;
    for (auto _ : state) {
        price = price == 100.0f ? 100.5f : 100.0f;  // inside the range: the partial path
        const auto quote = kline_records::Quote(kNewest - 10, price, 1.0f);
        GetData()->KLineData().UpdateCurrentBarFromRecord(kCode, quote.data(), quote.size());
        c.chart.UpdateData(kCode, 1);
        benchmark::DoNotOptimize(c.chart.m_panes[0].repaintFrom);
    }
    state.counters["budget_us"] = 300;
}
BENCHMARK(BM_UpdateDataModel)->Unit(benchmark::kMicrosecond);

void BM_PageScroll(benchmark::State& state)
{
    Chart& c = Shared();
    bool left = true;
    for (auto _ : state) {
        if (left)
            c.chart.ScrollPageLeft();
        else
            c.chart.ScrollPageRight();
        left = !left;
        benchmark::DoNotOptimize(c.chart.m_buffer.windowStart);
    }
    if (c.chart.m_buffer.count != 919)
        state.SkipWithError("a page scroll did not show 919 bars");
    state.counters["budget_us"] = 300;
}
BENCHMARK(BM_PageScroll)->Unit(benchmark::kMicrosecond);

void BM_HoverMove(benchmark::State& state)
{
    Chart& c = Shared();
    c.chart.m_bCrossCursor = 1;
    const int y = (c.chart.GetPlotTop(0) + c.chart.GetPlotBottom(0)) / 2;
    const int x = c.chart.GetLeftMargin() + 400;
    int step = 0;
    for (auto _ : state) {
        step = (step + 1) % 64;
        c.chart.OnMouseMove(x + step, y + step % 8);
        benchmark::DoNotOptimize(c.chart.m_cursorInfo.data());
    }
    c.chart.m_bCrossCursor = 0;
    if (c.chart.m_cursorInfo.size() != 19 || c.chart.m_mainTitleItems.empty())
        state.SkipWithError("the hover did not build the data box over laid-out titles");
    state.counters["budget_us"] = 50;
}
BENCHMARK(BM_HoverMove)->Unit(benchmark::kMicrosecond);

void BM_SaveLoadState(benchmark::State& state)
{
    Chart& c = Shared();
    std::vector<uint8_t> buffer;
    for (auto _ : state) {
        buffer.resize(size_t(c.chart.GetStateSize(1)));
        c.chart.SaveState(buffer.data());
        c.chart.LoadState(buffer.data(), buffer.size());
        // No user habits here: MA goes with the load; put it back (a few
        // tens of nanoseconds) so every round saves four formulas.
        if (c.chart.m_mainIndicators.empty()) {
            c.chart.m_mainIndicators.push_back(std::make_unique<ChartIndicator>());
            c.chart.m_mainIndicators.back()->name = QStringLiteral("MA");
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["budget_us"] = 50;
}
BENCHMARK(BM_SaveLoadState)->Unit(benchmark::kMicrosecond);

// The chart's layer painted into `image`; with rectangles, once, clipped to
// their union as the host clips a layer's dirty region.
void PaintLayerInto(CKLineWnd& chart, QImage& image, int layer, const std::vector<paint::Rect>* dirty)
{
    if (dirty && dirty->empty())
        return;
    QPainter painter(&image);
    if (dirty) {
        QRegion region;
        for (const paint::Rect& r : *dirty)
            region += r.ToQRect();
        painter.setClipRegion(region);
    }
    paint::Dc dc(&painter);
    chart.OnDraw(layer, &dc);
}

void BM_PaintFull(benchmark::State& state)
{
    Chart& c = Shared();
    QImage images[3] = {QImage(1000, 600, QImage::Format_ARGB32_Premultiplied),
                        QImage(1000, 600, QImage::Format_ARGB32_Premultiplied),
                        QImage(1000, 600, QImage::Format_ARGB32_Premultiplied)};
    for (auto _ : state) {
        c.chart.Redraw();
        for (int layer = 0; layer < 3; ++layer)
            PaintLayerInto(c.chart, images[layer], layer, nullptr);
        benchmark::DoNotOptimize(images[0].constBits());
    }
    if (c.chart.m_buffer.count != 919)
        state.SkipWithError("the chart does not show 919 bars");
    state.counters["budget_ms"] = 4;
}
BENCHMARK(BM_PaintFull)->Unit(benchmark::kMicrosecond);

void BM_PaintTick(benchmark::State& state)
{
    Chart& c = Shared();
    QImage images[3] = {QImage(1000, 600, QImage::Format_ARGB32_Premultiplied),
                        QImage(1000, 600, QImage::Format_ARGB32_Premultiplied),
                        QImage(1000, 600, QImage::Format_ARGB32_Premultiplied)};
    c.chart.Redraw();
    for (int layer = 0; layer < 3; ++layer)
        PaintLayerInto(c.chart, images[layer], layer, nullptr);
    float price = 100.0f;
    bool partial = true;
    for (auto _ : state) {
        price = price == 100.0f ? 100.5f : 100.0f;
        const auto quote = kline_records::Quote(kNewest - 10, price, 1.0f);
        GetData()->KLineData().UpdateCurrentBarFromRecord(kCode, quote.data(), quote.size());
        c.chart.UpdateData(kCode, 1);
        partial = partial && c.chart.m_panes[0].repaintFrom > 0;
        for (int layer = 0; layer < 3; ++layer)
            PaintLayerInto(c.chart, images[layer], layer, &c.chart.m_changeRects[size_t(layer)]);
        benchmark::DoNotOptimize(images[0].constBits());
    }
    if (!partial)
        state.SkipWithError("a tick repainted the whole price pane");
    state.counters["budget_ms"] = 1;
}
BENCHMARK(BM_PaintTick)->Unit(benchmark::kMicrosecond);


// The host paints what was invalidated, as the event loop would: its
// layers, then the window.
void Flush(Chart& c) { QCoreApplication::sendPostedEvents(&c.host, QEvent::UpdateRequest); }

// The charts the host-repaint benchmarks share: bar width 1 (gap 0) and 5
// (gap 2), shown offscreen with the cross cursor on.
Chart& HostChart(int barWidth)
{
    static Chart* charts[2] = {nullptr, nullptr};
    Chart*& c = charts[barWidth == 1 ? 0 : 1];
    if (!c) {
        c = new Chart(barWidth, barWidth == 1 ? 0 : 2);
        c->host.setAttribute(Qt::WA_DontShowOnScreen);
        c->host.show();
        c->chart.m_bCrossCursor = 1;
        Chart* owned = c;
        AtBenchmarkEnd([owned] { delete owned; });
    }
    return *c;
}

// Whether the set-up shows what the figures claim: the bars of the width,
// the four formulas computed.
bool HostChartReady(benchmark::State& state, Chart& c, int barWidth)
{
    // Pushed quotes open bars into the right space (the tick benchmarks run
    // before on the same chart) and a drag step moves it by one bar: a few
    // more or fewer are the same chart.
    const int expected = barWidth == 1 ? 919 : c.chart.GetCapacity() - c.chart.m_nRightSpace;
    constexpr int kSlack = 8;
    if (c.chart.m_buffer.count < expected - kSlack || c.chart.m_buffer.count > expected + kSlack ||
        c.chart.m_subIndicators[2].LineCount() == 0 ||
        c.chart.m_mainIndicators.empty() || c.chart.m_mainIndicators[0]->LineCount() == 0) {
        state.SkipWithError(("the chart does not show its bars with the four formulas: " +
                             std::to_string(c.chart.m_buffer.count) + " bars, expected " + std::to_string(expected))
                                .c_str());
        return false;
    }
    return true;
}

// Arguments width and aa: the chart of that bar width, anti-aliasing set,
// painted once; null (the run skipped) when the set-up is wrong. The option
// goes off at the program's end.
Chart* StartHostBench(benchmark::State& state)
{
    const int width = int(state.range(0));
    Chart& c = HostChart(width);
    GetConfig()->SetDisplayOption(292, int(state.range(1)));
    static bool resetRegistered = false;
    if (!resetRegistered) {
        resetRegistered = true;
        AtBenchmarkEnd([] { GetConfig()->SetDisplayOption(292, 0); });
    }
    if (!HostChartReady(state, c, width))
        return nullptr;
    c.chart.Redraw();
    Flush(c);
    return &c;
}

void HostArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"width", "aa"});
    for (int width : {1, 5})
        for (int aa : {0, 1})
            b->Args({width, aa});
    b->Unit(benchmark::kMicrosecond);
}

void BM_FullRepaint(benchmark::State& state)
{
    Chart* host = StartHostBench(state);
    if (!host)
        return;
    Chart& c = *host;
    for (auto _ : state) {
        c.chart.Redraw();
        Flush(c);
    }
    if (c.chart.m_panes[0].repaintFrom != -2)
        state.SkipWithError("the host did not paint the chart");
    state.counters["bars"] = c.chart.m_buffer.count;
    state.counters["budget_ms"] = 4;
}
BENCHMARK(BM_FullRepaint)->Apply(HostArgs);

void BM_TickRepaint(benchmark::State& state)
{
    Chart* host = StartHostBench(state);
    if (!host)
        return;
    Chart& c = *host;
    float price = 100.0f;
    bool partial = true;
    for (auto _ : state) {
        price = price == 100.0f ? 100.5f : 100.0f;
        const auto quote = kline_records::Quote(kNewest - 10, price, 1.0f);
        GetData()->KLineData().UpdateCurrentBarFromRecord(kCode, quote.data(), quote.size());
        c.chart.UpdateData(kCode, 1);
        partial = partial && c.chart.m_panes[0].repaintFrom > 0;
        Flush(c);
    }
    if (!partial)
        state.SkipWithError("a tick repainted the whole price pane");
    state.counters["budget_ms"] = 1;
}
BENCHMARK(BM_TickRepaint)->Apply(HostArgs);

void BM_CursorMove(benchmark::State& state)
{
    Chart* host = StartHostBench(state);
    if (!host)
        return;
    Chart& c = *host;
    const int y = (c.chart.GetPlotTop(0) + c.chart.GetPlotBottom(0)) / 2;
    const int x = c.chart.GetLeftMargin() + 300;
    int step = 0;
    for (auto _ : state) {
        step = (step + 1) % 64;
        c.chart.OnMouseMove(x + step * 3, y + step % 8);
        Flush(c);
    }
    if (c.chart.m_cursorInfo.empty())
        state.SkipWithError("the move built no data box");
    state.counters["budget_ms"] = 1;
}
BENCHMARK(BM_CursorMove)->Apply(HostArgs);

void BM_DragStep(benchmark::State& state)
{
    Chart* host = StartHostBench(state);
    if (!host)
        return;
    Chart& c = *host;
    const int pitch = c.chart.m_nBarWidth + c.chart.m_nGap;
    const int x = c.chart.GetLeftMargin() + 400;
    int direction = 1;
    int moves = 0;
    for (auto _ : state) {
        const int before = c.chart.m_buffer.windowStart;
        c.chart.BeginTimeAxisDrag(x);
        c.chart.DragTimeAxis(x + direction * pitch);
        Flush(c);
        moves += c.chart.m_buffer.windowStart != before;
        direction = -direction;
    }
    c.chart.EndTimeAxisDrag();
    Flush(c);
    if (moves == 0)
        state.SkipWithError("no drag step moved the chart");
    state.counters["moved"] = benchmark::Counter(double(moves), benchmark::Counter::kAvgIterations);
    state.counters["budget_ms"] = 4;
}
BENCHMARK(BM_DragStep)->Apply(HostArgs);

}  // namespace
