// The time-sharing chart beside its side panel at the pace of the market,
// in one offscreen host of 1600 x 800: the chart of one 24-hour day with VOL
// and MACD, the side panel with the depth of five rows, the market panel of
// a kind-1 product and the small tick list.
//  - BM_TickWithSidePanel: a pushed quote saved into the stores, notices 1
//    and 11 forwarded to the panes as the chart view forwards them, and the
//    host's repaint of what the panes invalidated. Budget 1.25 ms.
//  - BM_FullRepaintWithSidePanel: the whole host repainted. Budget 4 ms.
#include "chart/intraday/time_sharing_wnd.h"
#include "chart/intraday/tools/side_panel_fixture.h"
#include "data/data_settings.h"
#include "data/market_stores.h"
#include "data/server_clock.h"
#include "formula/chart_entry/formular_compute_entry.h"
#include "formula/records/formular_content.h"
#include "formula/store/bar_store_formulas.h"
#include "platform/app_paths.h"
#include "qt_widgets_benchmark_main.h"
#include "tests/support/kline_records.h"
#include "ui/virtual/virtual_screen.h"

#include <QCoreApplication>
#include <QDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace side_panel_fixture;

constexpr int32_t kCode = kKindOne;
constexpr uint32_t kDay = 1704153600 + 10 * 86400;  // a Friday, 00:00 UTC
constexpr int kWidth = 1600, kHeight = 800, kSideWidth = 300;

void AddFormula(const char* name, const char* source)
{
    auto f = CFormularContent::CreateObject();
    f->name = QString::fromLatin1(name);
    f->source = QString::fromLatin1(source);
    f->fixed.showInKLineStrip = 1;
    GetData()->KLineData().AddFormular(std::move(f));
}

struct ChartWithSidePanel {
    std::vector<std::unique_ptr<CVirtualWnd>> panes;  // outlive the host
    CFenShiWnd* chart = nullptr;
    SidePanel side;
    std::unique_ptr<CVirtualScreen> host;
    std::vector<uint8_t> quote = std::vector<uint8_t>(quote_record::kSize, 0);
    uint32_t time = kDay + 12 * 3600;

    ChartWithSidePanel()
    {
        // The bitmaps and arrows of the build's installation beside bench-bin/.
        const QString install = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin");
        if (QDir(install).exists())
            platform::SetInstallDirForTesting(install);
        DataSettings settings;
        settings.uptrendOneDay = false;
        SetDataSettingsForTesting(settings);
        SetMarketServerTime(time);
        RegisterExtFunctions();
        formula::RegisterBarStoreFormulas();
        AddFormula("VOL", "VOLS:VOL,VOLSTICK;MA1:MA(VOL,5);MA2:MA(VOL,10);");
        AddFormula("MACD", "DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2,COLORSTICK;");
        InstallProducts();
        uint8_t opening[SessionOpenRecord::kSize] = {};
        std::memcpy(opening, &kCode, 4);
        GetData()->SaveSessionInfo(opening, sizeof opening);  // the whole day from 00:00
        std::vector<kline_records::TrendPoint> points;
        for (int m = 1; m <= 12 * 60; ++m) {
            const float price = 2030.0f + 2.0f * float(std::sin(m / 60.0));
            points.push_back({kDay + uint32_t(m) * 60, price, price, float(1 + m % 17)});
        }
        const auto block = kline_records::TrendBlock(kCode, kDay, 2022.25f, points);
        GetData()->UptrendData().OnRecvUptrend(kCode, int(kDay), block.data(), block.size());
        tick_list_fixture::Receive(kCode, tick_list_fixture::Walk(200, 1, 2030.0f, time - 400));
        Quote q = Lively(2030.0f);
        q.time = time;
        PutQuote(kCode, q);

        host = std::make_unique<CVirtualScreen>();
        host->resize(kWidth, kHeight);
        for (int layer = 0; layer < 3; ++layer)
            host->CreateLayer(layer);
        // A new chart starts from the formulas the last one showed: here
        // none on the prices, whatever charts ran before in this program.
        CFenShiWnd::ResetGlobalSnapshot();
        auto owned = std::make_unique<CFenShiWnd>();
        chart = owned.get();
        panes.push_back(std::move(owned));
        host->AddVirtualWnd(chart, nullptr, true, paint::Rect(0, 0, kWidth - kSideWidth, kHeight));
        chart->m_subIndicators[0].name = QStringLiteral("VOL");
        chart->m_subIndicators[1].name = QStringLiteral("MACD");
        chart->SetPaneVisible(1, 1);
        chart->SetPaneVisible(2, 1);
        chart->m_nShownDate = kDay;
        chart->SetProduct(kCode, true);
        chart->SetActive(true);
        side = AddSidePanel(*host, paint::Rect(kWidth - kSideWidth, 0, kWidth, kHeight), kCode, panes);
        host->setAttribute(Qt::WA_DontShowOnScreen);
        host->show();
        Flush();

        quote_record::PutU32(quote.data(), quote_record::kCodeId, uint32_t(kCode));
        quote_record::PutU32(quote.data(), quote_record::kMarketKey, 0x010001u);
    }
    ~ChartWithSidePanel()
    {
        host.reset();
        panes.clear();
    }
    // Every posted event, as the event loop delivers them (by receiver and
    // type alone the list of posted events grows with every iteration).
    void Flush() { QCoreApplication::sendPostedEvents(); }

    // A pushed quote a second after the last, a cent away from it.
    void Push()
    {
        time += 1;
        const float last = 2030.0f + float(time % 7) * 0.01f;
        quote_record::PutF(quote.data(), quote_record::kLast, last);
        quote_record::PutF(quote.data(), quote_record::kBuy, last - 0.2f);
        quote_record::PutF(quote.data(), quote_record::kSell, last + 0.2f);
        quote_record::PutF(quote.data(), quote_record::kCurrentVolume, float(1 + time % 50));
        quote_record::PutF(quote.data(), quote_record::kVolume, 1.25e6f + float(time % 1000));
        quote_record::PutF(quote.data(), quote_record::kAmount, 2.54e9f + float(time % 1000) * 2030.0f);
        quote_record::PutU32(quote.data(), quote_record::kTime, time);
        SetMarketServerTime(time);
        GetData()->MarketData().SaveOneMarket(kCode, quote.data(), quote.size(), 2);
    }
    // Notice 1 to the chart and the panels, notice 11 to the panels and the list.
    void Forward()
    {
        chart->UpdateData(kCode, false);
        for (int notice = 0; notice < 2; ++notice) {
            side.depth->UpdateData(kCode, false);
            side.market->UpdateData(kCode, false);
            side.list->UpdateData(kCode, false);
        }
    }
};

ChartWithSidePanel& Shared()
{
    static ChartWithSidePanel* c = [] {
        auto* p = new ChartWithSidePanel();
        AtBenchmarkEnd([p] { delete p; });
        return p;
    }();
    return *c;
}

bool Ready(benchmark::State& state, ChartWithSidePanel& c)
{
    if (!c.chart->m_mainIndicators.empty() || c.chart->m_subIndicators[1].LineCount() != 3 ||
        c.side.depth->GetRowCount() != 5 || c.side.market->m_fields.size() != 14 || c.side.list->m_ticks.count <= 0 ||
        c.side.depth->m_buyButtons[0].m_strText.isEmpty()) {
        state.SkipWithError("the chart or the side panel does not show the product");
        return false;
    }
    return true;
}

void BM_TickWithSidePanel(benchmark::State& state)
{
    ChartWithSidePanel& c = Shared();
    if (!Ready(state, c))
        return;
    for (auto _ : state) {
        c.Push();
        c.Forward();
        c.Flush();
    }
    const DetailBuffer& ticks = c.side.list->m_ticks;
    uint32_t newest = 0;
    for (int i = ticks.windowStart; i < ticks.windowStart + ticks.count; ++i)
        newest = std::max(newest, ticks.items[i].time);
    if (newest != c.time)
        state.SkipWithError("the small list did not show the pushed tick");
    state.counters["rows"] = c.side.list->m_ticks.count;
    state.counters["budget_ms"] = 1.25;  // argued in bench/README.md
}
BENCHMARK(BM_TickWithSidePanel)->Unit(benchmark::kMicrosecond);

void BM_FullRepaintWithSidePanel(benchmark::State& state)
{
    ChartWithSidePanel& c = Shared();
    if (!Ready(state, c))
        return;
    for (auto _ : state) {
        c.host->InvalidateLayerRect(0, paint::Rect(0, 0, kWidth, kHeight));
        c.Flush();
    }
    state.counters["budget_ms"] = 4;
}
BENCHMARK(BM_FullRepaintWithSidePanel)->Unit(benchmark::kMicrosecond);

}  // namespace
