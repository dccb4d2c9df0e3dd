// The time-sharing chart's re-read of its minutes (RequestData without a new
// request, as every data notice and the timer run it): the copy from the
// trend store, sessions, scale, running average, VOL and MACD on two
// sub-panes and the five ranges, over one and over six 24-hour days; the
// formula reload of notice 24 with four sub-panes and two price-pane
// formulas; a page snapshot with 50 drawings written and loaded; the full
// repaint of a 1332 x 700 chart (MA on the prices, VOL and MACD below) on an
// offscreen host with layers 0 to 2, everything invalidated and composed,
// over one and over six 24-hour days; a quote tick for the newest minute
// (stored, notice 1, the chart's repaint of what changed) and a pointer move
// with the cross cursor on, on the same chart with VOL and MACD.
#include "chart/intraday/time_sharing_wnd.h"
#include "chart/intraday/tools/time_sharing_fixture.h"
#include "chart/kline/chart_draw_managers.h"
#include "chart/kline/chart_view_link.h"
#include "data/data_settings.h"
#include "data/market_stores.h"
#include "data/quote_store.h"
#include "data/server_clock.h"
#include "qt_widgets_benchmark_main.h"
#include "tests/support/kline_records.h"
#include "ui/virtual/virtual_screen.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr int32_t kIntradayCode = 1001;
constexpr uint32_t kLastDay = 1704153600 + 10 * 86400;  // a Friday, 00:00 UTC

// VOL and MACD on two sub-panes over `days` days up to the last one.
void ShowDaysWithVolAndMacd(CFenShiWnd& chart, int days)
{
    chart.m_subIndicators[0].name = QStringLiteral("VOL");
    chart.m_subIndicators[1].name = QStringLiteral("MACD");
    chart.SetPaneVisible(1, 1);
    chart.SetPaneVisible(2, 1);
    chart.m_nShownDate = kLastDay;
    chart.m_nDayCount = days;
    chart.SetProduct(kIntradayCode, true);
    chart.SetActive(true);
}

// Keeps a pane's drawings; a loading chart writes over the kept ones from
// the start of each round, so the list does not grow.
class BenchDrawManager : public IChartDrawManager {
public:
    const std::vector<DrawLineItem>& Items() const override { return items; }
    void AppendItem(const DrawLineItem& item) override
    {
        if (next < items.size())
            items[next] = item;
        else
            items.push_back(item);
        ++next;
    }
    std::vector<DrawLineItem> items;
    size_t next = 0;
};

struct BenchDrawManagers {
    BenchDrawManager managers[CFenShiWnd::kPaneCount];
    IChartDrawManager* pointers[CFenShiWnd::kPaneCount] = {&managers[0], &managers[1], &managers[2], &managers[3],
                                                           &managers[4]};
    ChartViewLinks Links() const
    {
        ChartViewLinks links;
        links.drawManagers = pointers;
        return links;
    }
};

struct IntradayCharts {
    CVirtualScreen host;
    CFenShiWnd oneDay;
    CFenShiWnd sixDays;
    CFenShiWnd reloading;
    BenchDrawManagers savedDrawings;
    BenchDrawManagers loadedDrawings;
    CFenShiWnd saving;
    CFenShiWnd loading;

    IntradayCharts()
    {
        DataSettings settings;
        settings.uptrendOneDay = false;
        SetDataSettingsForTesting(settings);
        SetMarketServerTime(kLastDay + 3 * 86400);
        time_sharing_fixture::InstallFormulas();
        GetData()->Dict().SetSymbols(kline_records::Symbols(kIntradayCode, 1));
        uint8_t opening[SessionOpenRecord::kSize] = {};
        std::memcpy(opening, &kIntradayCode, 4);
        GetData()->SaveSessionInfo(opening, sizeof opening);  // the whole day from 00:00
        for (int back = 5; back >= 0; --back) {
            const uint32_t day = kLastDay - uint32_t(back) * 86400;
            std::vector<kline_records::TrendPoint> points;
            for (int m = 1; m <= 1440; ++m) {
                const float price = 100.0f + 2.0f * float(std::sin(m / 60.0 + back));
                points.push_back({day + uint32_t(m) * 60, price, price, float(1 + m % 17)});
            }
            const auto block = kline_records::TrendBlock(kIntradayCode, day, 100.0f, points);
            GetData()->UptrendData().OnRecvUptrend(kIntradayCode, int(day), block.data(), block.size());
        }

        host.resize(1200, 600);
        for (int layer = 0; layer < 3; ++layer)
            host.CreateLayer(layer);
        Setup(oneDay, 1);
        Setup(sixDays, 6);
        SetupReloading();
        SetupSnapshots();
    }

    // Four sub-panes (VOL, MACD, KDJ, RSI) and MA and BOLL on the prices.
    void SetupReloading()
    {
        host.AddVirtualWnd(&reloading, nullptr, true, paint::Rect(0, 0, 1200, 600));
        reloading.m_nShownDate = kLastDay;
        reloading.SetProduct(kIntradayCode, true);
        reloading.SetActive(true);
        reloading.SetPaneCount(5);
        reloading.SetIndicatorOverlay(1);
        reloading.SetIndicator(QStringLiteral("MA"));
        reloading.SetIndicator(QStringLiteral("BOLL"));
    }

    // 50 drawings over the five panes, every fifth with a text.
    void SetupSnapshots()
    {
        host.AddVirtualWnd(&saving, nullptr, true, paint::Rect(0, 0, 1200, 600));
        host.AddVirtualWnd(&loading, nullptr, true, paint::Rect(0, 0, 1200, 600));
        saving.SetViewLinks(savedDrawings.Links());
        loading.SetViewLinks(loadedDrawings.Links());
        for (int i = 0; i < 50; ++i) {
            DrawLineItem item;
            item.tool = i % 30;
            if (i % 5 == 0)
                item.text = QStringLiteral("note %1").arg(i);
            item.beginTime = kLastDay + uint32_t(i) * 60;
            item.beginPrice = 100.0f + float(i);
            item.endTime = item.beginTime + 3600;
            item.endPrice = item.beginPrice + 1.0f;
            savedDrawings.managers[i % CFenShiWnd::kPaneCount].items.push_back(item);
        }
    }

    void Setup(CFenShiWnd& chart, int days)
    {
        host.AddVirtualWnd(&chart, nullptr, true, paint::Rect(0, 0, 1200, 600));
        ShowDaysWithVolAndMacd(chart, days);
    }
};

IntradayCharts& SharedIntradayCharts()
{
    return KeptUntilBenchmarkEnd<IntradayCharts>();
}

void RunRequestData(benchmark::State& state, CFenShiWnd& chart, int days, double budgetUs)
{
    if (chart.m_nDaysLoaded != days || chart.m_shownPoints.size() < size_t(days) * 1400 ||
        chart.m_subIndicators[1].LineCount() != 3) {
        state.SkipWithError("the chart does not show its days with VOL and MACD");
        return;
    }
    for (auto _ : state) {
        chart.RequestData(false, 0);
        benchmark::DoNotOptimize(chart.m_stack[2].maxValue);
    }
    state.counters["minutes"] = double(chart.m_shownPoints.size());
    state.counters["budget_us"] = budgetUs;
}

void BM_RequestDataOneDay(benchmark::State& state)
{
    RunRequestData(state, SharedIntradayCharts().oneDay, 1, 100);
}
BENCHMARK(BM_RequestDataOneDay)->Unit(benchmark::kMicrosecond);

void BM_RequestDataSixDays(benchmark::State& state)
{
    RunRequestData(state, SharedIntradayCharts().sixDays, 6, 400);
}
BENCHMARK(BM_RequestDataSixDays)->Unit(benchmark::kMicrosecond);

void BM_ReloadFormulasFourSubPanesTwoMain(benchmark::State& state)
{
    CFenShiWnd& chart = SharedIntradayCharts().reloading;
    if (chart.m_nDaysLoaded != 1 || chart.GetPaneCount() != 5 || chart.m_mainIndicators.size() != 2 ||
        chart.m_subIndicators[3].LineCount() != 1 || chart.m_mainIndicators[1]->LineCount() != 3) {
        state.SkipWithError("the chart does not show four sub-panes and two price-pane formulas");
        return;
    }
    for (auto _ : state) {
        chart.ReloadFormulas();
        benchmark::DoNotOptimize(chart.m_stack[4].maxValue);
    }
    state.counters["minutes"] = double(chart.m_shownPoints.size());
    state.counters["budget_us"] = 300;
}
BENCHMARK(BM_ReloadFormulasFourSubPanesTwoMain)->Unit(benchmark::kMicrosecond);

void BM_SaveAndLoadStateFiftyDrawings(benchmark::State& state)
{
    IntradayCharts& charts = SharedIntradayCharts();
    for (auto _ : state) {
        for (BenchDrawManager& m : charts.loadedDrawings.managers)
            m.next = 0;
        const QByteArray page = charts.saving.SaveState(false);
        charts.loading.LoadState(page);
        benchmark::DoNotOptimize(page.data());
    }
    size_t loaded = 0;
    for (const BenchDrawManager& m : charts.loadedDrawings.managers)
        loaded += m.next;
    if (loaded != 50)
        state.SkipWithError("the loaded chart did not get the 50 drawings");
    state.counters["bytes"] = double(charts.saving.GetStateSize(true));
    state.counters["budget_us"] = 20;
}
BENCHMARK(BM_SaveAndLoadStateFiftyDrawings)->Unit(benchmark::kMicrosecond);

// A chart alone on its shown host, as the view shows it.
struct RepaintChart {
    static constexpr int kWidth = 1332;
    static constexpr int kHeight = 700;
    CFenShiWnd chart;  // outlives the host
    CVirtualScreen host;

    explicit RepaintChart(int days)
    {
        SharedIntradayCharts();  // the product, its days and the formulas
        CFenShiWnd::ResetGlobalSnapshot();  // not the other charts' formulas
        host.resize(kWidth, kHeight);
        for (int layer = 0; layer < 3; ++layer)
            host.CreateLayer(layer);
        host.AddVirtualWnd(&chart, nullptr, true, paint::Rect(0, 0, kWidth, kHeight));
        ShowDaysWithVolAndMacd(chart, days);
        chart.SetIndicator(QStringLiteral("MA"));
        host.setAttribute(Qt::WA_DontShowOnScreen);
        host.show();
        QCoreApplication::sendPostedEvents(&host, QEvent::UpdateRequest);
    }
};

RepaintChart& SharedRepaintChart(int days)
{
    static RepaintChart* charts[2] = {nullptr, nullptr};
    RepaintChart*& c = charts[days == 1 ? 0 : 1];
    if (!c) {
        c = new RepaintChart(days);
        RepaintChart* owned = c;
        AtBenchmarkEnd([owned] { delete owned; });
    }
    return *c;
}

void RunFullRepaint(benchmark::State& state, int days, double budgetMs)
{
    RepaintChart& c = SharedRepaintChart(days);
    CFenShiWnd& chart = c.chart;
    if (chart.m_nDaysLoaded != days || chart.m_shownPoints.size() < size_t(days) * 1400 ||
        chart.m_subIndicators[1].LineCount() != 3 || chart.m_mainIndicators.size() != 1 ||
        chart.m_mainIndicators[0]->LineCount() != 3) {
        state.SkipWithError(("the chart does not show its days with MA, VOL and MACD: " +
                             std::to_string(chart.m_nDaysLoaded) + " days, " + std::to_string(chart.m_shownPoints.size()) +
                             " minutes, " + std::to_string(chart.m_mainIndicators.size()) + " price-pane formulas")
                                .c_str());
        return;
    }
    for (auto _ : state) {
        c.host.InvalidateVirtualWnd(0, &chart);  // and every layer above
        QCoreApplication::sendPostedEvents(&c.host, QEvent::UpdateRequest);
    }
    state.counters["minutes"] = double(chart.m_shownPoints.size());
    state.counters["budget_ms"] = budgetMs;
}

void BM_FullRepaintOneDay(benchmark::State& state) { RunFullRepaint(state, 1, 3); }
BENCHMARK(BM_FullRepaintOneDay)->Unit(benchmark::kMicrosecond);

void BM_FullRepaintSixDays(benchmark::State& state) { RunFullRepaint(state, 6, 8); }
BENCHMARK(BM_FullRepaintSixDays)->Unit(benchmark::kMicrosecond);

// A chart of one day with VOL and MACD alone on its shown host, as the view
// shows it, with the quote a push brings.
struct TickChart {
    static constexpr int kWidth = 1332;
    static constexpr int kHeight = 700;
    CFenShiWnd chart;  // outlives the host
    CVirtualScreen host;
    std::vector<uint8_t> quote = std::vector<uint8_t>(quote_record::kSize, 0);
    int pushes = 0;

    TickChart()
    {
        SharedIntradayCharts();
        CFenShiWnd::ResetGlobalSnapshot();
        host.resize(kWidth, kHeight);
        for (int layer = 0; layer < 3; ++layer)
            host.CreateLayer(layer);
        host.AddVirtualWnd(&chart, nullptr, true, paint::Rect(0, 0, kWidth, kHeight));
        ShowDaysWithVolAndMacd(chart, 1);
        host.setAttribute(Qt::WA_DontShowOnScreen);
        host.show();
        quote_record::PutU32(quote.data(), quote_record::kCodeId, uint32_t(kIntradayCode));
        Push();  // the newest minute opens
        chart.UpdateData(kIntradayCode, false);
        Flush();
    }
    // Every posted event, as the event loop delivers them: delivered by
    // receiver and type alone, the thread's list of posted events is never
    // compacted, and each post and delivery walks all that it ever held
    // (the figure grew with the number of iterations).
    void Flush() { QCoreApplication::sendPostedEvents(); }
    // A quote in the day's last minute, a cent up or down, a sliver of volume.
    void Push()
    {
        const float last = 100.5f + float(++pushes % 2) * 0.01f;
        quote_record::PutF(quote.data(), quote_record::kLast, last);
        quote_record::PutF(quote.data(), quote_record::kSell, last + 0.02f);
        quote_record::PutF(quote.data(), quote_record::kBuy, last - 0.02f);
        quote_record::PutF(quote.data(), quote_record::kCurrentVolume, 1e-4f);
        quote_record::PutU32(quote.data(), quote_record::kTime, kLastDay + 1439 * 60 + 30);
        GetData()->MarketData().SaveOneMarket(kIntradayCode, quote.data(), quote.size(), 2);
    }
};

TickChart& SharedTickChart()
{
    return KeptUntilBenchmarkEnd<TickChart>();
}

void BM_Tick(benchmark::State& state)
{
    TickChart& c = SharedTickChart();
    if (c.chart.m_nDaysLoaded != 1 || c.chart.m_subIndicators[1].LineCount() != 3) {
        state.SkipWithError("the chart does not show its day with VOL and MACD");
        return;
    }
    for (auto _ : state) {
        c.Push();
        c.chart.UpdateData(kIntradayCode, false);  // notice 1
        c.Flush();
    }
    // Whether the tick repainted only the newest columns.
    c.Push();
    c.chart.UpdateData(kIntradayCode, false);
    state.counters["partial"] = c.host.IsLayerRectDirty(0, paint::Rect(100, 50, 110, 60)) ? 0.0 : 1.0;
    c.Flush();
    state.counters["budget_us"] = 600;
}
BENCHMARK(BM_Tick)->Unit(benchmark::kMicrosecond);

void BM_MouseMove(benchmark::State& state)
{
    TickChart& c = SharedTickChart();
    c.chart.m_bCrossCursor = true;
    const int y = c.chart.GetPlotTop(0) + 150;
    int x = 300;
    for (auto _ : state) {
        x = x == 300 ? 301 : 300;
        const QPoint at(x, y);
        QMouseEvent e(QEvent::MouseMove, at, c.host.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&c.host, &e);
        c.Flush();
    }
    if (c.chart.m_cursorInfo.empty())
        state.SkipWithError("no data box under the cross cursor");
    c.chart.m_bCrossCursor = false;
    state.counters["budget_us"] = 300;
}
BENCHMARK(BM_MouseMove)->Unit(benchmark::kMicrosecond);

}  // namespace
