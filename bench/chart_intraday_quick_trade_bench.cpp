// The quick-trade panel of 300 x 250 at the pace of the market, in its own
// offscreen host: XAUUSD with its trade symbol, one-click mode, the expiry
// row shown.
//  - BM_QuickTradeQuote: a new quote saved into the store, notice 1
//    through UpdateData, and the host's repaint of what the panel and its
//    price buttons invalidated. Budget 200 us.
#include "app/config/user_usage_habit.h"
#include "chart/intraday/tools/quick_trade_fixture.h"
#include "data/server_clock.h"
#include "platform/app_paths.h"
#include "qt_widgets_benchmark_main.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace quick_trade_fixture;

struct QuickTradePanel {
    QTemporaryDir data;
    std::vector<std::unique_ptr<CVirtualWnd>> panes;  // outlive the host
    std::unique_ptr<CVirtualScreen> host;
    CTradeWndEx* panel = nullptr;
    std::vector<uint8_t> quote = std::vector<uint8_t>(quote_record::kSize, 0);
    uint32_t time = tick_list_fixture::kStart + 7200;  // after the stored quote

    QuickTradePanel()
    {
        const QString install = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin");
        if (QDir(install).exists())
            platform::SetInstallDirForTesting(install);
        platform::SetDataDirForTesting(data.path() + QLatin1Char('/'));
        SetMarketServerTime(time);
        side_panel_fixture::InstallProducts();
        InstallSymbol(GoldSymbol(true));
        GetTradeData()->Settings().tradeMode = 1;
        side_panel_fixture::PutQuote(kKindOne, side_panel_fixture::Lively(2030.0f));
        host = std::make_unique<CVirtualScreen>();
        host->resize(kQuickPanelWidth, kQuickPanelHeightWithExpiry);
        host->CreateLayer(0);
        panel = AddPanel(*host, paint::Rect(0, 0, kQuickPanelWidth, kQuickPanelHeightWithExpiry), kKindOne, panes, true);
        host->setAttribute(Qt::WA_DontShowOnScreen);
        host->show();
        Flush();
        const side_panel_fixture::Quote q = side_panel_fixture::Lively(2030.0f);
        for (int i = 0; i < 21; ++i)
            quote_record::PutF(quote.data(), size_t(i) * 4, q.numbers[i]);
        quote_record::PutU32(quote.data(), quote_record::kCodeId, uint32_t(kKindOne));
        quote_record::PutU32(quote.data(), quote_record::kMarketKey, 0x010001u);
    }
    ~QuickTradePanel()
    {
        host.reset();
        panes.clear();
        RemoveSymbol();
        GetTradeData()->Settings().tradeMode = 0;
        platform::SetDataDirForTesting({});
    }
    void Flush() { QCoreApplication::sendPostedEvents(host.get(), QEvent::UpdateRequest); }

    // A quote a second after the last, a few cents away, both sides moving.
    void Push()
    {
        time += 1;
        const float last = 2030.0f + float(time % 7) * 0.01f;
        quote_record::PutF(quote.data(), quote_record::kLast, last);
        quote_record::PutF(quote.data(), quote_record::kBuy, last - 0.2f);
        quote_record::PutF(quote.data(), quote_record::kSell, last + 0.2f);
        quote_record::PutF(quote.data(), quote_record::kChange, last - 2017.75f);
        quote_record::PutU32(quote.data(), quote_record::kTime, time);
        SetMarketServerTime(time);
        // Saved whole (the store keeps its buy and sell prices without the
        // trade side's spreads); the panel reloads and repaints all the same.
        GetData()->MarketData().SaveOneMarket(kKindOne, quote.data(), quote.size(), 1);
    }
};

QuickTradePanel& SharedQuickTradePanel()
{
    static QuickTradePanel* p = [] {
        auto* q = new QuickTradePanel();
        AtBenchmarkEnd([q] { delete q; });
        return q;
    }();
    return *p;
}

void BM_QuickTradeQuote(benchmark::State& state)
{
    QuickTradePanel& p = SharedQuickTradePanel();
    if (!p.panel->m_quote.valid || p.panel->m_nQuickLotCount != 8 || p.panel->m_strExpiry.isEmpty()) {
        state.SkipWithError("the panel does not show the product");
        return;
    }
    for (auto _ : state) {
        p.Push();
        p.panel->UpdateData(kKindOne);
        p.Flush();
    }
    if (p.panel->m_quote.F(quote_record::kLast) != quote_record::GetF(p.quote.data(), quote_record::kLast))
        state.SkipWithError("the panel did not show the pushed quote");
    state.SetLabel("budget 200 us");
}
BENCHMARK(BM_QuickTradeQuote)->Unit(benchmark::kMicrosecond);

}  // namespace
