// The tick-list page of 300 x 700 at the pace of the market: XAUUSD with its
// trade symbol and 1,500 stored ticks, one-click mode, market data on.
//  - BM_TickListViewQuote: a new quote saved into the store, notices 1 and
//    11 through the page's OnDataUpdate (quick-trade panel and small list),
//    and the repaint of what they invalidated. Budget 500 us.
#include "chart/intraday/tick_list_view.h"
#include "chart/intraday/tools/quick_trade_fixture.h"
#include "chart/intraday/tools/tick_list_fixture.h"
#include "data/server_clock.h"
#include "platform/app_paths.h"
#include "platform/notice_codes.h"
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

struct TickListPage {
    QTemporaryDir data;
    QWidget parent;
    std::unique_ptr<CFenbiView> view;
    XauQuotePusher quotes;

    TickListPage()
    {
        const QString install = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin");
        if (QDir(install).exists())
            platform::SetInstallDirForTesting(install);
        platform::SetDataDirForTesting(data.path() + QLatin1Char('/'));
        SetMarketServerTime(quotes.time);
        side_panel_fixture::InstallProducts();
        tick_list_fixture::Receive(kKindOne, tick_list_fixture::Walk(1500));
        InstallSymbol(GoldSymbol());
        GetTradeData()->Settings().tradeMode = 1;
        side_panel_fixture::PutQuote(kKindOne, side_panel_fixture::Lively(2030.0f));
        GetState()->m_bDataEnabled = 1;
        parent.resize(kQuickPanelWidth, 700);
        parent.setAttribute(Qt::WA_DontShowOnScreen);
        view = std::make_unique<CFenbiView>();
        view->Create(&parent, QRect(0, 0, kQuickPanelWidth, 700));
        view->SetProductWithKey(kKindOne, 0);
        parent.show();
        QCoreApplication::processEvents();
    }
    ~TickListPage()
    {
        view.reset();
        GetState()->m_bDataEnabled = 0;
        RemoveSymbol();
        GetTradeData()->Settings().tradeMode = 0;
        platform::SetDataDirForTesting({});
    }
    void Flush()
    {
        // The bench hands the notices over itself: the stores' own are dropped.
        QCoreApplication::removePostedEvents(view.get());
        // Children repaint through their window.
        QCoreApplication::sendPostedEvents(&parent, QEvent::UpdateRequest);
    }
};

TickListPage& SharedTickListPage()
{
    return KeptUntilBenchmarkEnd<TickListPage>();
}

void BM_TickListViewQuote(benchmark::State& state)
{
    TickListPage& p = SharedTickListPage();
    if (!p.view->TradePanel().m_quote.valid || p.view->SmallList().m_ticks.count <= 0) {
        state.SkipWithError("the page does not show the product");
        return;
    }
    for (auto _ : state) {
        p.quotes.Push();
        p.view->OnDataUpdate(platform::notice::QuoteChanged, kKindOne);
        p.view->OnDataUpdate(platform::notice::TickAppended, kKindOne);
        p.Flush();
    }
    if (p.view->TradePanel().m_quote.F(quote_record::kLast) != p.quotes.Last())
        state.SkipWithError("the panel did not show the pushed quote");
    state.counters["budget_us"] = 500;
}
BENCHMARK(BM_TickListViewQuote)->Unit(benchmark::kMicrosecond);

}  // namespace
