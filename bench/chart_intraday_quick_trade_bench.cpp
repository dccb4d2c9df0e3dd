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
#include "chart_intraday_quote_pusher.h"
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
    XauQuotePusher quotes;

    QuickTradePanel()
    {
        const QString install = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin");
        if (QDir(install).exists())
            platform::SetInstallDirForTesting(install);
        platform::SetDataDirForTesting(data.path() + QLatin1Char('/'));
        SetMarketServerTime(quotes.time);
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
};

QuickTradePanel& SharedQuickTradePanel()
{
    return KeptUntilBenchmarkEnd<QuickTradePanel>();
}

void BM_QuickTradeQuote(benchmark::State& state)
{
    QuickTradePanel& p = SharedQuickTradePanel();
    if (!p.panel->m_quote.valid || p.panel->m_nQuickLotCount != 8 || p.panel->m_strExpiry.isEmpty()) {
        state.SkipWithError("the panel does not show the product");
        return;
    }
    for (auto _ : state) {
        p.quotes.Push();
        p.panel->UpdateData(kKindOne);
        p.Flush();
    }
    if (p.panel->m_quote.F(quote_record::kLast) != p.quotes.Last())
        state.SkipWithError("the panel did not show the pushed quote");
    state.counters["budget_us"] = 200;
}
BENCHMARK(BM_QuickTradeQuote)->Unit(benchmark::kMicrosecond);

}  // namespace
