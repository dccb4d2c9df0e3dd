// The time-sharing chart's re-read of its minutes (RequestData without a new
// request, as every data notice and the timer run it): the copy from the
// trend store, sessions, scale, running average, VOL and MACD on two
// sub-panes and the five ranges, over one and over six 24-hour days.
#include "chart/intraday/time_sharing_wnd.h"
#include "data/data_settings.h"
#include "data/market_stores.h"
#include "data/server_clock.h"
#include "formula/chart_entry/formular_compute_entry.h"
#include "formula/records/formular_content.h"
#include "formula/store/bar_store_formulas.h"
#include "qt_widgets_benchmark_main.h"
#include "tests/support/kline_records.h"
#include "ui/virtual/virtual_screen.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

constexpr int32_t kIntradayCode = 1001;
constexpr uint32_t kLastDay = 1704153600 + 10 * 86400;  // a Friday, 00:00 UTC

void AddIntradayFormula(const char* name, const char* source)
{
    auto f = CFormularContent::CreateObject();
    f->name = QString::fromLatin1(name);
    f->source = QString::fromLatin1(source);
    GetData()->KLineData().AddFormular(std::move(f));
}

struct IntradayCharts {
    CVirtualScreen host;
    CFenShiWnd oneDay;
    CFenShiWnd sixDays;

    IntradayCharts()
    {
        DataSettings settings;
        settings.uptrendOneDay = false;
        SetDataSettingsForTesting(settings);
        SetMarketServerTime(kLastDay + 3 * 86400);
        RegisterExtFunctions();
        formula::RegisterBarStoreFormulas();
        AddIntradayFormula("VOL", "VOLS:VOL,VOLSTICK;MA1:MA(VOL,5);MA2:MA(VOL,10);");
        AddIntradayFormula("MACD", "DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2,COLORSTICK;");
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
    }

    void Setup(CFenShiWnd& chart, int days)
    {
        host.AddVirtualWnd(&chart, nullptr, true, paint::Rect(0, 0, 1200, 600));
        chart.m_subIndicators[0].name = QStringLiteral("VOL");
        chart.m_subIndicators[1].name = QStringLiteral("MACD");
        chart.SetPaneVisible(1, 1);
        chart.SetPaneVisible(2, 1);
        chart.m_nShownDate = kLastDay;
        chart.m_nDayCount = days;
        chart.SetProduct(kIntradayCode, true);
        chart.SetActive(true);
    }
};

IntradayCharts& SharedIntradayCharts()
{
    static IntradayCharts* charts = [] {
        auto* c = new IntradayCharts();
        AtBenchmarkEnd([c] { delete c; });
        return c;
    }();
    return *charts;
}

void RunRequestData(benchmark::State& state, CFenShiWnd& chart, int days, const char* budget)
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
    state.SetLabel(budget);
}

void BM_RequestDataOneDay(benchmark::State& state)
{
    RunRequestData(state, SharedIntradayCharts().oneDay, 1, "budget 100 us");
}
BENCHMARK(BM_RequestDataOneDay)->Unit(benchmark::kMicrosecond);

void BM_RequestDataSixDays(benchmark::State& state)
{
    RunRequestData(state, SharedIntradayCharts().sixDays, 6, "budget 400 us");
}
BENCHMARK(BM_RequestDataSixDays)->Unit(benchmark::kMicrosecond);

}  // namespace
