// The quote list view against fixture stores, offscreen, with the shipped
// list configuration: favourites and a currency list of 2,000 products, 40
// rows on screen.
// Budgets: 40 notices 1 of shown products, the one refill they cause and the
// paint at most 1 ms; a tab switch to the 2,000-product list (the list
// re-applied up to the painted grid) at most 5 ms; a saved page record of
// that list (scrolled to row 1,000, a row selected) applied and painted at
// most 5 ms.
#include "app/catalogues/stock_public.h"
#include "app/lang/lang_public.h"
#include "platform/app_paths.h"
#include "platform/notice_codes.h"
#include "quote/tools/quote_grid_fixture.h"
#include "quote/view/report_view.h"
#include "trade/store/trade_data.h"
#include "ui/grid/grid_ctrl.h"

#include "qt_widgets_benchmark_main.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>

using namespace quote_fixture;

namespace {

constexpr int kQuoteViewProducts = 2000;
constexpr int kQuoteViewRowsOnScreen = 40;

struct QuoteViewBench {
    std::vector<Product> products;
    std::unique_ptr<QWidget> parent;
    std::unique_ptr<CReportView> view;
    int forexTab = -1;

    QuoteViewBench()
    {
        platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
        GetLangPublic()->SetLanguage(0);
        GetStockPublic()->Init();
        ResetStores();
        GetTradeData()->Settings().tradeMode = 1;
        products = BuildLongForexList(kQuoteViewProducts);
        parent = std::make_unique<QWidget>();
        parent->setAttribute(Qt::WA_DontShowOnScreen);
        const QSize size(1280, 30 * (kQuoteViewRowsOnScreen + 1) + 2 + report_view::kTabStripHeight + 2);
        parent->resize(size);
        view = std::make_unique<CReportView>();
        view->Create(parent.get(), QRect(QPoint(0, 0), size));
        view->m_rect = paint::Rect(0, 0, size.width(), size.height());  // its place in the page
        parent->show();
        view->SetShowType(1);
        view->SelectInitialList();
        for (const auto& [index, tab] : view->TabStrip()->GetPageMap())
            if (tab.key == static_cast<int>(kForexKey))
                forexTab = index;
        Switch(forexTab);
    }
    ~QuoteViewBench()
    {
        view.reset();
        parent.reset();
        ReleaseStores();
    }
    void Switch(int index)
    {
        view->TabStrip()->SetCurPage(index);
        view->OnTabChanged(index);
        QCoreApplication::processEvents();
    }
};

std::unique_ptr<QuoteViewBench> g_quoteView;

QuoteViewBench& Bench()
{
    if (!g_quoteView) {
        g_quoteView = std::make_unique<QuoteViewBench>();
        AtBenchmarkEnd([] { g_quoteView.reset(); });
    }
    return *g_quoteView;
}

void BM_QuoteListNoticeBurst(benchmark::State& state)
{
    QuoteViewBench& b = Bench();
    if (b.forexTab < 0) {
        state.SkipWithError("no currency tab");
        return;
    }
    b.Switch(b.forexTab);
    int round = 0;
    for (auto _ : state) {
        ++round;
        // Every shown product's quote moves, and the store says so once each.
        for (int i = 0; i < kQuoteViewRowsOnScreen; ++i) {
            const Product& p = b.products[static_cast<size_t>(i)];
            const float base = 1.0f + static_cast<float>(i) * 0.0011f;
            PushQuote(Quote(p, base, base + (round % 2 ? 0.0003f : -0.0003f)));
            platform::PostWindowMessage(b.view.get(), platform::msg::Notify, platform::notice::QuoteChanged, p.codeId);
        }
        QCoreApplication::processEvents();
    }
    state.counters["budget_ms"] = 1;
}
BENCHMARK(BM_QuoteListNoticeBurst)->Unit(benchmark::kMicrosecond);

void BM_QuoteListTabSwitch2000(benchmark::State& state)
{
    QuoteViewBench& b = Bench();
    if (b.forexTab < 0) {
        state.SkipWithError("no currency tab");
        return;
    }
    const int other = b.forexTab == 0 ? 1 : 0;
    for (auto _ : state) {
        state.PauseTiming();
        b.Switch(other);
        state.ResumeTiming();
        b.Switch(b.forexTab);
    }
    state.counters["budget_ms"] = 5;
}
BENCHMARK(BM_QuoteListTabSwitch2000)->Unit(benchmark::kMillisecond);

void BM_QuoteListApplyPageParam(benchmark::State& state)
{
    QuoteViewBench& b = Bench();
    if (b.forexTab < 0) {
        state.SkipWithError("no currency tab");
        return;
    }
    // The record the view itself saves, scrolled to row 1,000 with a row selected.
    b.Switch(b.forexTab);
    CGridCtrl* grid = b.view->GridManager().Grid();
    grid->ResetScrollBars();
    grid->OnVScroll(SB_THUMBPOSITION, 999 * grid->GetRowHeight(1));
    b.view->RefreshRows(0);
    QCoreApplication::processEvents();
    grid->SetSelectedRow(1010);
    const PageParamPtr record = b.view->GetPageParam();
    const int other = b.forexTab == 0 ? 1 : 0;
    for (auto _ : state) {
        state.PauseTiming();
        b.Switch(other);
        state.ResumeTiming();
        b.view->SetPageParam(record.get());
        QCoreApplication::processEvents();
    }
    if (b.view->GridManager().Grid()->GetVisibleNonFixedCellRange().minRow != 1000)
        state.SkipWithError("the saved top row was not restored");
    state.counters["budget_ms"] = 5;
}
BENCHMARK(BM_QuoteListApplyPageParam)->Unit(benchmark::kMillisecond);

}  // namespace
