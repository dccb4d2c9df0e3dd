// The trade panel's hot paths, each with its budget:
//   BM_PanelRepaint: docked at 1130 x 320 with 30 position rows and the
//     summary open, rendered offscreen whole (the panel's own painting and
//     every visible child): 3 ms;
//   BM_PanelTick10000: 10,000 positions over 50 products and 1,000 orders,
//     the summary open with both sides of every product; one product's
//     quote through the hub's quote hook to its rows and summary rows, and
//     the positions grid repainted offscreen: 2 ms;
//   BM_PanelLoad5000: 5,000 positions and 5,000 orders inserted as the hub
//     fills the lists after a login: 300 ms;
//   BM_DealsLoad2000: 2,000 deals of the day, half of them closings,
//     inserted into the deals and P/L grids with their summaries: 150 ms;
//   BM_MarketOrderToPanelRow: Enter on a prepared market order in the order
//     dialog to its row painted in the positions grid (in-process dealer on
//     loopback, its commit included): 10 ms;
//   BM_AccountRefresh: the account figures recomputed from the trade store
//     with the margin test, and the values that changed repainted
//     offscreen, as on every quote: 100 us;
//   BM_LanguageSwitch: the panel's texts in another language with 1,000
//     positions, 2,000 deals of the day and 2,000 trade notices: 200 ms;
//   BM_QuickCloseClick: a click on a position's price in close mode 1 to
//     the close order handed to the sender (trade delay 0): 2 ms;
//   BM_CancelAll1000: cancel-all over 1,000 pending orders, each registered
//     and handed to a recording sender: 20 ms.
#include "tradepanel/tools/panel_fixture.h"
#include "tradepanel/trade_panel.h"
#include "tradepanel/trade_panel_views.h"

#include "app/common/login_user.h"
#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "libs/langtext/text_table.h"
#include "app/log/log_writer.h"
#include "bench/order_windows_on_hub.h"
#include "bench/trading_module_on_dealer.h"
#include "orders/core/trade_request_sender.h"
#include "orders/gui/order_windows.h"
#include "data/server_clock.h"
#include "ui/grid/grid_types.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "platform/app_paths.h"
#include "trade/hub/session_hub.h"
#include "trade/hub/trade_notice_center.h"
#include "trade/store/trade_data.h"
#include "ui/controls/skin_dialog.h"

#include "qt_widgets_benchmark_main.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>
#include <deque>
#include <memory>
#include <vector>

namespace {

// A shown panel with fixed contents, shared by the repaint and account benchmarks. The temporary
// directory and the layout window are declared before the panel, so they are destroyed after it.
struct DockedPanel {
    QTemporaryDir data;
    panel_fixture::FixedLayoutWindow layout{2};
    CDlgIndent panel;
    QImage target{1130, 320, QImage::Format_ARGB32_Premultiplied};
    DockedPanel()
    {
        // Must come before the resources and the panel are set up, so that they already see the
        // temporary data directory.
        platform::SetDataDirForTesting(data.path() + QLatin1Char('/'));
        LoadTradeDialogResources();
        panel.SetLayoutWindow(&layout);
        // Qt then treats the panel as visible and lays it out without putting a window on the
        // screen. The attribute has to be set before show().
        panel.setAttribute(Qt::WA_DontShowOnScreen);
        panel.OnInitDialog();
        // The call is a toggle, so it is made only when the summary is closed; on an open one it
        // would close it.
        if (!panel.IsSummaryShown())
            panel.OnToggleSummary(0, 0);
        panel.resize(1130, 320);
        panel.show();
        panel_fixture::AddPositionRows(panel, 30);
        panel_fixture::AddSummaryRows(panel);
        panel_fixture::SetAccountFigures(panel);
        panel.UpdateTabCaptions();
        QCoreApplication::processEvents();
    }
};

std::unique_ptr<DockedPanel> g_panel;

// Builds the panel on first use and hands the same one to later callers, so changes made by one
// benchmark are still there for the next. The end hook destroys it while the application still
// exists, which a static destructor could not ensure.
DockedPanel& Panel()
{
    if (!g_panel) {
        g_panel = std::make_unique<DockedPanel>();
        AtBenchmarkEnd([] { g_panel.reset(); });
    }
    return *g_panel;
}

void BM_PanelRepaint(benchmark::State& state)
{
    DockedPanel& p = Panel();
    for (auto _ : state) {
        QPainter painter(&p.target);
        p.panel.render(&painter);
    }
    state.counters["budget_ms"] = 3;
}
BENCHMARK(BM_PanelRepaint)->Unit(benchmark::kMillisecond);

void BM_AccountRefresh(benchmark::State& state)
{
    DockedPanel& p = Panel();
    CTradeData& td = *GetTradeData();
    panel_fixture::SetStoreAccount(100000, 2043.12, 1000, 370.5);
    const QRect column = p.panel.AccountValuesRect();
    // The image reaches from the panel's origin to the far corner of the value column, so the
    // values keep their panel coordinates. QRect::right() is the last pixel inside, hence the
    // added one: a column ending at pixel 109 needs a width of 110.
    QImage target(column.right() + 1, column.bottom() + 1, QImage::Format_ARGB32_Premultiplied);
    int tick = 0;
    for (auto _ : state) {
        // The profit runs from 370.51 to 371.49 and returns to 370.50 on every hundredth pass.
        // Neighbouring passes always differ, so there is a changed value to repaint each time.
        td.m_openProfitTotal = 370.5 + 0.01 * (++tick % 100);
        // What a quote repaints: the values it changed over their bands
        // (equity, free margin, profit and margin level).
        const QRegion changed = p.panel.UpdateAccountInfo();
        QPainter painter(&target);
        // QWidget::render puts the top left of the region's bounds at the given offset. Passing
        // that same corner keeps the values where they stand in the panel. An empty region would
        // make Qt paint the whole widget.
        p.panel.render(&painter, changed.boundingRect().topLeft(), changed);
    }
    // The account figures live in the store singleton, so they are taken out again before other
    // benchmarks use it.
    panel_fixture::ClearStoreAccount();
    state.counters["budget_us"] = 100;
}
BENCHMARK(BM_AccountRefresh)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

constexpr uint32_t kForexKey = 0x080301;
constexpr int kProducts = 50;

// Gives the hub the login view it needs: steps and states are dropped, and account and password
// read as empty.
struct QuietLoginView : IHubLoginView {
    void SetLoginStep(int, int, int) override {}
    void SetLoginUiState(int) override {}
    QString AccountText() const override { return {}; }
    QString PasswordText() const override { return {}; }
};

// Pads to two digits, so product 7 is P07. The same string serves as name, source and code, and Id
// derives the code id from it, which keeps the dictionary, quotes and products in agreement.
QString Source(int i) { return QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')); }
int32_t Id(int i) { return CodeIdFromString(Source(i)); }

// Saves one quote record for a product as if it had come from the market feed. The buffer starts
// zeroed, so fields not written here stay zero, and the five day prices all take the buy price.
void StoreQuote(int product, float buy, float sale)
{
    std::array<uint8_t, quote_record::kSize> r{};
    using namespace quote_record;
    for (size_t off : {kPrevClose, kOpen, kHigh, kLow, kLast})
        PutF(r.data(), off, buy);
    PutF(r.data(), kBuy, buy);
    PutF(r.data(), kSell, sale);
    PutU32(r.data(), kTime, 1700000000);
    PutU32(r.data(), kMarketKey, kForexKey);
    // The id in the record and the one passed to SaveOneMarket must name the same product.
    PutU32(r.data(), kCodeId, static_cast<uint32_t>(Id(product)));
    GetData()->MarketData().SaveOneMarket(Id(product), r.data(), r.size(), 1);
}

// A panel whose rows the hub writes: 50 products with dictionary entries,
// symbol records and quotes in the trade store singleton, a hub answering
// quotes, and `positions` positions and `orders` orders in the store.
struct LoadedPanel {
    QTemporaryDir data;
    panel_fixture::FixedLayoutWindow layout{2};
    CDlgIndent panel;
    std::unique_ptr<TradePanelViews> views;
    QuietLoginView login;
    std::unique_ptr<CPelmoraDlg> hub;
    // Owns the symbol records; the products hold plain pointers to them.
    std::vector<std::unique_ptr<QMR7_DATA_SYMBOL>> symbols;
    // Copies of the orders put into the store, kept so that Fill can insert them again in the same
    // sequence.
    std::vector<QMR7_DATA_ORDER> orders;
    QImage target{1130, 320, QImage::Format_ARGB32_Premultiplied};

    // Fills the data first, then shows the panel, then connects the views and the hub. The grids
    // are still without position and order rows when it returns: Fill inserts those, so that a
    // benchmark can time it.
    LoadedPanel(int positionCount, int orderCount)
    {
        platform::SetDataDirForTesting(data.path() + QLatin1Char('/'));
        LoadTradeDialogResources();
        SetLogLevel(1);
        CTradeData& td = *GetTradeData();
        // The store outlives each fixture, so lists left by an earlier benchmark are dropped
        // first.
        td.ClearTradeLists();
        std::vector<SymbolInfo> dict;
        for (int i = 0; i < kProducts; ++i) {
            SymbolInfo s;
            s.codeId = Id(i);
            s.SetMarketKey(kForexKey);
            s.code = s.name = s.names[0] = s.names[1] = s.names[2] = Source(i);
            s.digits = 5;
            s.unit = 10;
            s.companyMask = ~0ull;
            dict.push_back(s);
            auto sym = std::make_unique<QMR7_DATA_SYMBOL>();
            sym->Name = sym->Source = Source(i);
            sym->Digits = 5;
            sym->PipsRatio = 10;
            sym->ContractSize = 100000;
            sym->marginInitial = 1000;
            auto p = std::make_unique<TradeProduct>();
            p->name = p->source = Source(i).toStdString();
            p->code = Source(i);
            // Taken before the record is moved into the symbols list. Moving a unique_ptr leaves
            // the object where it is, so the pointer stays valid.
            p->symbol = sym.get();
            p->bid = 1.10000;
            p->ask = 1.10020;
            p->quoteCodeId = static_cast<uint32_t>(Id(i));
            symbols.push_back(std::move(sym));
            td.AddProduct(std::move(p));
        }
        GetData()->Dict().SetSymbols(dict);
        for (int i = 0; i < kProducts; ++i)
            StoreQuote(i, 1.10000f, 1.10020f);
        for (int i = 0; i < positionCount; ++i) {
            auto row = std::make_unique<QMR7_CHICANG_INDENT>();
            row->idText = QString::number(1000000 + i);
            // Positions go round the 50 products, so 10,000 of them give each product 200 rows.
            row->code = Source(i % kProducts).toStdString();
            row->lots = 0.1 * (1 + i % 5);
            // Every third position gets direction 2. As 3 does not divide 50, each product gets
            // both directions: for product 7, position 7 has direction 2 and position 57 has
            // direction 1.
            row->direction = i % 3 == 1 ? 2 : 1;
            row->openPrice = 1.09 + 0.0001 * (i % 200);
            row->stoploss = i % 2 ? 1.05 : 0;
            row->takeprofit = i % 3 ? 1.15 : 0;
            row->openTime = 1700000000 + i;
            row->product = td.GetProductOfSymbol(Source(i % kProducts));
            // The product's plain pointer has to be noted before the next line, because the move
            // leaves row empty. The row object itself does not move.
            row->product->positionRows.push_back(row.get());
            td.AddPositionRow(std::move(row));
        }
        for (int i = 0; i < orderCount; ++i) {
            QMR7_DATA_ORDER o;
            o.id = 5000000 + static_cast<uint32_t>(i);
            o.symbol = Source(i % kProducts);
            o.dir = i % 2 ? 2 : 1;
            o.type = i % 4 < 2 ? 2 : 4;
            o.price = 1.08 + 0.0001 * (i % 300);
            o.volume = 0.1;
            o.status = 1;
            o.orderTime = 1700000000 + i;
            td.SetOrder(&o);
            orders.push_back(o);
        }
        panel_fixture::ShowPanel(panel, &layout);
        views = std::make_unique<TradePanelViews>(&panel, &td);
        hub = std::make_unique<CPelmoraDlg>(&td, &login);
        hub->SetTradeViews(views.get());
        QCoreApplication::processEvents();
    }
    // The hub goes first because it holds a plain pointer to the views, and the views go before
    // the panel they write to. The shared store, quotes and dictionary are then emptied for the
    // next fixture. The panel and the temporary directory follow as members.
    ~LoadedPanel()
    {
        hub.reset();
        views.reset();
        GetTradeData()->ClearTradeLists();
        GetData()->MarketData().Clear();
        GetData()->Dict().SetSymbols({});
    }
    // The lists as the hub fills them after a login.
    void Fill()
    {
        // Reads positions from the store and orders from the fixture's own list, so it can be
        // repeated after the grids are cleared without touching the stored data.
        for (const auto& [id, row] : GetTradeData()->PositionRows())
            views->InsertChiCangList(*row);
        for (const QMR7_DATA_ORDER& o : orders)
            views->InsertOrderList(o);
    }
};

void BM_PanelTick10000(benchmark::State& state)
{
    LoadedPanel p(10000, 1000);
    p.Fill();
    if (!p.panel.IsSummaryShown())
        p.panel.OnToggleSummary(0, 0);
    // Every product quoted once, as after a login: the summary holds both
    // sides of all 50 products and its totals row.
    for (int i = 0; i < kProducts; ++i)
        p.hub->UpdateProductQuotes(Id(i));
    QCoreApplication::processEvents();
    CtrlDll::CGridCtrl2* grid = p.panel.Grid(CDlgIndent::kGridPositions);
    QImage target(grid->size(), QImage::Format_ARGB32_Premultiplied);
    int tick = 0;
    for (auto _ : state) {
        // Writing the quote into the market store is left out of the time; the hub's quote hook
        // and the grid's repaint are what count.
        state.PauseTiming();
        // Moves by 0.00001 to 0.00039 and then back to zero, so each pass brings prices that
        // differ from the last. Buy and sell move together and the spread stays at 0.00020.
        const float move = 0.00001f * static_cast<float>(++tick % 40);
        StoreQuote(7, 1.10000f + move, 1.10020f + move);
        state.ResumeTiming();
        p.hub->UpdateProductQuotes(Id(7));
        QPainter painter(&target);
        grid->render(&painter);
    }
    // One row is taken off for the header, here and in the other row counters.
    state.counters["rows"] = grid->GetRowCount() - 1;
    state.counters["summary_rows"] = p.panel.Grid(CDlgIndent::kGridSummaryPositions)->GetRowCount() - 1;
    state.counters["budget_ms"] = 2;
}
BENCHMARK(BM_PanelTick10000)->Unit(benchmark::kMillisecond);

void BM_PanelLoad5000(benchmark::State& state)
{
    LoadedPanel p(5000, 5000);
    for (auto _ : state) {
        state.PauseTiming();
        // Only the grids are emptied, outside the measured time. The store keeps its data, so each
        // pass inserts the same 10,000 rows.
        p.panel.ClearAllGrids();
        state.ResumeTiming();
        p.Fill();
    }
    state.counters["rows"] = p.panel.Grid(CDlgIndent::kGridPositions)->GetRowCount() - 1 +
                             p.panel.Grid(CDlgIndent::kGridOrders)->GetRowCount() - 1;
    state.counters["budget_ms"] = 300;
}
// A fixed count makes the library run the loop three times instead of searching for a count, which
// would build the large fixture again for each attempt.
BENCHMARK(BM_PanelLoad5000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DealsLoad2000(benchmark::State& state)
{
    LoadedPanel p(0, 0);
    std::vector<QMR7_DATA_DEAL> deals;
    const uint8_t closings[] = {8, 16, 32, 64, 128, 160};
    for (int i = 0; i < 1000; ++i) {
        QMR7_DATA_DEAL open;
        // Opening deals take the even ids and their closings the next odd ones: pair 0 has 7000000
        // and 7000001.
        open.id = 7000000 + 2 * static_cast<uint32_t>(i);
        open.posid = 8000000 + static_cast<uint32_t>(i);
        open.orderId = 9000000 + static_cast<uint32_t>(i);
        open.dr = static_cast<uint8_t>(i % 2 ? 2 : 1);
        // Gives 1, 2 or 4 in turn, none of which occurs in the closings table.
        open.Reason = static_cast<uint8_t>(1 << (i % 3));
        open.Symbol = Source(i % kProducts);
        open.volume = 0.1 * (1 + i % 5);
        open.price = 1.09 + 0.0001 * (i % 200);
        open.time = 1700000000 + 60 * i;
        open.Commission = -0.7;
        // The closing starts as a copy, so it shares the position id, symbol, volume and
        // commission with its opening. Only what differs is set below.
        QMR7_DATA_DEAL close = open;
        close.id = open.id + 1;
        close.dr = static_cast<uint8_t>(open.dr == 1 ? 2 : 1);
        close.Reason = closings[i % 6];
        close.price = open.price + 0.0012;
        close.time = open.time + 30;
        // Runs from -37.5 to 37.5 in steps of 12.5, so losses, zero and gains all occur.
        close.Profit = (i % 7 - 3) * 12.5;
        close.Swap = i % 4 == 0 ? -0.42 : 0;
        deals.push_back(open);
        deals.push_back(close);
    }
    CTradeData& td = *GetTradeData();
    // The store gets each deal once, before the loop; the passes repeat only the insertion into
    // the views.
    for (const QMR7_DATA_DEAL& d : deals)
        td.AddDeal(&d);
    for (auto _ : state) {
        state.PauseTiming();
        p.panel.ClearAllGrids();
        // The day lists kept by the views are cleared along with the grids, so every pass starts
        // from the same empty state with the same deal ids.
        p.views->ClearDayLists();
        state.ResumeTiming();
        for (const QMR7_DATA_DEAL& d : deals)
            p.views->InsertDealList(d, !TradePanelViews::IsOpeningReason(d.Reason));
    }
    state.counters["rows"] = p.panel.Grid(CDlgIndent::kGridDeals)->GetRowCount() - 1 +
                             p.panel.Grid(CDlgIndent::kGridTodayProfit)->GetRowCount() - 1;
    state.counters["budget_ms"] = 150;
}
BENCHMARK(BM_DealsLoad2000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LanguageSwitch(benchmark::State& state)
{
    // Both directories are set before the fixture is built, because its constructor already loads
    // the dialog resources.
    platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
    SetLangRootDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/res/lang"));
    LoadedPanel p(1000, 0);
    p.Fill();
    CTradeData& td = *GetTradeData();
    for (int i = 0; i < 1000; ++i) {
        QMR7_DATA_DEAL open;
        open.id = 7000000 + 2 * static_cast<uint32_t>(i);
        open.posid = 8000000 + static_cast<uint32_t>(i);
        open.dr = static_cast<uint8_t>(i % 2 ? 2 : 1);
        open.Reason = 1;
        open.Symbol = Source(i % kProducts);
        open.volume = 0.1;
        open.price = 1.09;
        open.time = 1700000000 + 60 * i;
        QMR7_DATA_DEAL close = open;
        close.id = open.id + 1;
        close.dr = static_cast<uint8_t>(open.dr == 1 ? 2 : 1);
        // Every fifth closing has reason 64, which makes 200 of the 1,000.
        close.Reason = static_cast<uint8_t>(i % 5 ? 8 : 64);
        close.time = open.time + 30;
        close.Profit = (i % 7 - 3) * 12.5;
        for (const QMR7_DATA_DEAL* d : {&open, &close}) {
            td.AddDeal(d);
            // Comparing addresses tells the two deals apart: the flag is true only for the
            // closing.
            p.views->InsertDealList(*d, d == &close);
        }
    }
    std::deque<TradeNoticeItem> notices;
    for (int i = 0; i < 2000; ++i) {
        TradeNoticeItem n;
        n.time = 1700000000 + 60 * i;
        n.title = QStringLiteral("成交");
        n.text = QStringLiteral("买入 %1 0.10 手 成交价 1.09000").arg(Source(i % kProducts));
        n.titleTraditional = QStringLiteral("成交");
        n.textTraditional = QStringLiteral("買入 %1 0.10 手 成交價 1.09000").arg(Source(i % kProducts));
        n.titleEnglish = QStringLiteral("Deal");
        n.textEnglish = QStringLiteral("Buy %1 0.10 lots at 1.09000").arg(Source(i % kProducts));
        notices.push_back(n);
    }
    p.panel.SetNoticeHistory([&notices] { return &notices; });
    p.panel.RebuildNotices();
    int language = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Alternates between 2 and 0, starting with 2, so each pass is a real change. Choosing the
        // language happens while the clock is stopped, and only the panel's own reload is timed.
        language = language == 0 ? 2 : 0;
        GetConfig()->m_nNameDisplay = language;
        GetLangPublic()->SetLanguage(language);
        state.ResumeTiming();
        p.panel.ReloadTexts();
    }
    // Language, name display and both directories are global settings, so they are put back for
    // whatever runs next.
    GetLangPublic()->SetLanguage(0);
    GetConfig()->m_nNameDisplay = 0;
    SetLangRootDirForTesting(QString());
    platform::SetInstallDirForTesting(QString());
    state.counters["rows"] = p.panel.Grid(CDlgIndent::kGridPositions)->GetRowCount() - 1 +
                             p.panel.Grid(CDlgIndent::kGridDeals)->GetRowCount() - 1 +
                             p.panel.Grid(CDlgIndent::kGridNotices)->GetRowCount() - 1;
    state.counters["budget_ms"] = 200;
}
BENCHMARK(BM_LanguageSwitch)->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace

namespace {

// Enter on a prepared market buy in the real order dialog, to the new
// position's row painted at the top of the positions grid (the dealer's
// SQLite commit included).
void BM_MarketOrderToPanelRow(benchmark::State& state)
{
    QTemporaryDir data;
    platform::SetDataDirForTesting(data.path() + QLatin1Char('/'));
    LoadTradeDialogResources();
    panel_fixture::FixedLayoutWindow layout{2};
    CDlgIndent panel;
    panel_fixture::ShowPanel(panel, &layout);
    TradePanelViews views(&panel, GetTradeData());
    bench::DealerModule m;
    // The hook has to be in place before Open(), so that the hub already has the views when the
    // login begins.
    m.beforeLogin = [&](CPelmoraDlg& hub) { hub.AddTradeViews(&views); };
    if (!m.Open()) {
        state.SkipWithError(m.error.c_str());
        return;
    }
    bench::OrderWindowsOnHub onHub(m.hub);
    OrderWindows& windows = onHub.windows;
    CDlgOdd& dlg = windows.OrderDialog();
    dlg.setAttribute(Qt::WA_DontShowOnScreen);
    OrderDialogParams params;
    params.codeId = CodeIdFromString(QString::fromStdString(m.product->source));
    params.side = 1;
    CtrlDll::CGridCtrl2* grid = panel.Grid(CDlgIndent::kGridPositions);
    QImage target(grid->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Preparing the dialog and working off waiting events is not timed. The row count is read
        // after those events, so a row still due from earlier work is not taken for the new one.
        state.PauseTiming();
        onHub.PrepareOrder(params, m.Quote());
        QCoreApplication::processEvents();
        const int rows = grid->GetRowCount();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        state.ResumeTiming();
        // sendEvent returns once the dialog has handled the key, and the dealer's answer comes
        // later through the event loop. The loop is therefore pumped until a row is added.
        QCoreApplication::sendEvent(&dlg, &enter);
        bench::PumpEventsUntil([&] { return grid->GetRowCount() > rows; });
        // The pump can return without its condition being met, so the count is checked again
        // before the row is painted.
        if (grid->GetRowCount() <= rows) {
            state.SkipWithError("no new row");
            break;
        }
        QPainter painter(&target);
        grid->render(&painter);
        state.PauseTiming();
        // The dialog back to its input page for the next order.
        bench::PumpEventsUntil([&] { return dlg.Cycle().state() == kCycleResult; });
        // The clock must be running at the end of a pass, because the next one begins by pausing
        // it.
        state.ResumeTiming();
    }
    // The hub was given a plain pointer to the views, so they are detached before either is
    // destroyed.
    m.hub->RemoveTradeViews(&views);
    state.counters["budget_ms"] = 10;
}
// Much of the work is waiting for the loopback dealer. Real time includes that wait, while this
// thread's CPU time would leave it out.
BENCHMARK(BM_MarketOrderToPanelRow)->Unit(benchmark::kMillisecond)->Iterations(40)->UseRealTime();

}  // namespace

namespace {

// The panel's actions over a gold position and its pending orders, with the
// module's order windows and a recording sender; the link up, no request
// in flight, every question answered OK.
struct ActionPanel {
    QTemporaryDir data;
    panel_fixture::FixedLayoutWindow layout{2};
    CDlgIndent panel;
    std::unique_ptr<TradePanelViews> views;
    std::vector<std::unique_ptr<QMR7_DATA_SYMBOL>> symbols;
    RecordingTradeRequestSender sender;
    std::unique_ptr<OrderWindows> windows;

    // Puts one position and the given number of orders on a single product, then wires the order
    // windows and the panel's actions to the same recording sender, so requests from both can be
    // checked in one list.
    explicit ActionPanel(int orderCount)
    {
        platform::SetDataDirForTesting(data.path() + QLatin1Char('/'));
        LoadTradeDialogResources();
        // A fixed server time, together with the product made tradable all week, keeps the result
        // independent of the day the benchmark is run.
        SetTradeServerTime(1'700'000'000);
        GetLoginUser()->tradeDelay = 0;
        GetLoginUser()->soundSwitch = 0;
        CTradeData& td = *GetTradeData();
        SymbolInfo entry;
        auto product = panel_fixture::NewStoreProduct("XAUUSD", "XAU", 2, 10, 2000.00, 2000.50, symbols, entry);
        QMR7_DATA_SYMBOL& symbol = *product->symbol;
        // The volumes used below have to fit these limits: 0.1 lots lies between 0.01 and 50 and
        // is ten steps of 0.01.
        symbol.minVolume = 0.01;
        symbol.maxVolume = 50;
        symbol.volumeStep = 0.01;
        panel_fixture::MakeTradableAllWeek(td, *product, 9301);
        td.AddProduct(std::move(product));
        panel_fixture::ShowPanel(panel, &layout);
        views = std::make_unique<TradePanelViews>(&panel, &td);
        auto row = std::make_unique<QMR7_CHICANG_INDENT>();
        row->idText = QStringLiteral("501");
        row->code = "XAUUSD";
        row->lots = 0.1;
        row->direction = 1;
        row->openPrice = 1990;
        row->product = td.GetProductOfSymbol(QStringLiteral("XAUUSD"));
        td.AddPositionRow(std::move(row));
        // The row passed to the grid is the one held by the store, so it has to be added there
        // first.
        views->InsertChiCangList(*td.FindPositionRow(QStringLiteral("501")));
        for (int i = 0; i < orderCount; ++i) {
            QMR7_DATA_ORDER o;
            o.id = 6000000 + static_cast<uint32_t>(i);
            o.symbol = QStringLiteral("XAUUSD");
            o.dir = 1;
            o.type = 2;
            o.price = 1900;
            o.volume = 0.1;
            o.status = 1;
            td.SetOrder(&o);
            // Only the first order gets a grid row; the others exist in the store alone.
            // Cancel-all is still expected to send a request for every order, so its count must
            // come from the store and not from the visible rows.
            if (i == 0)
                views->InsertOrderList(o);
        }
        OrderDialogServices services;
        services.sender = &sender;
        services.store = &td;
        services.showMessage = [](const OrderMessage&) {};
        windows = std::make_unique<OrderWindows>(nullptr, services);
        windows->CloseDialog().setAttribute(Qt::WA_DontShowOnScreen);
        PanelActionServices actions;
        actions.orders = windows.get();
        actions.store = &td;
        actions.sender = &sender;
        actions.messageBox = [](const QString&, const QString&, uint32_t) { return 1; };
        actions.isNoRequestBusy = [] { return true; };
        actions.showBusyRequestDialog = [] {};
        actions.checkTradeLinked = [] { return true; };
        actions.closeOtherDialogs = [] {};
        actions.setHubDeviation = [](bool) {};
        panel.SetActionServices(std::move(actions));
        QCoreApplication::processEvents();
    }
    // The panel's actions point at the order windows and the sender, so they are taken back before
    // the windows are destroyed. The close mode and the trade lists are in the shared store and
    // are reset there.
    ~ActionPanel()
    {
        panel.SetActionServices({});
        windows.reset();
        views.reset();
        GetTradeData()->Settings().closeMode = 0;
        GetTradeData()->ClearTradeLists();
        platform::SetDataDirForTesting(QString());
    }
    // Removes the sent requests from the store, where they are registered by id, and empties the
    // record. The benchmarks test the record's size after each action, so entries left over would
    // make a later pass look finished or wrong.
    void ForgetRequests()
    {
        for (const RecordingTradeRequestSender::Sent& s : sender.sent)
            GetTradeData()->RemoveRequest(s.requestId);
        sender.sent.clear();
    }
};

void BM_QuickCloseClick(benchmark::State& state)
{
    ActionPanel p(0);
    // Set after the fixture is built; its destructor puts the mode back to 0.
    GetTradeData()->Settings().closeMode = 1;
    CtrlDll::CGridCtrl2* grid = p.panel.Grid(CDlgIndent::kGridPositions);
    paint::Rect r;
    // Row 0 is the header, so row 1 is the fixture's only position. Without a rectangle for the
    // price cell there is nowhere to click, and the benchmark is skipped.
    if (!grid->GetCellRect(1, 4, r)) {
        state.SkipWithError("no price cell");
        return;
    }
    const QPointF at((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0), global = grid->mapToGlobal(at);
    CDlgPingCang& close = p.windows->CloseDialog();
    for (auto _ : state) {
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // Qt reports the buttons still held after the event, so the release carries no button
        // while the press carries the left one.
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(grid, &press);
        QCoreApplication::sendEvent(grid, &release);
        bench::PumpEventsUntil([&] { return !p.sender.sent.empty(); });
        // An empty record after the pump means that the click led to no request, and timing an
        // unfinished close would be meaningless.
        if (p.sender.sent.empty()) {
            state.SkipWithError("no close sent");
            break;
        }
        state.PauseTiming();
        // A refusal answers the close: the window leaves its submitting state.
        close.OnCloseResult(nullptr, 1);
        close.hide();
        // Done before the clock resumes, so the next click starts with no registered request and
        // an empty record.
        p.ForgetRequests();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["budget_ms"] = 2;
}
BENCHMARK(BM_QuickCloseClick)->Unit(benchmark::kMillisecond);

void BM_CancelAll1000(benchmark::State& state)
{
    ActionPanel p(1000);
    p.panel.ShowOrdersTab();
    // Puts the focus on the one order row in the grid before the command is given.
    p.panel.Grid(CDlgIndent::kGridOrders)->SetFocusCell(1, 0);
    for (auto _ : state) {
        p.panel.OnTradeCommand(CDlgIndent::kCmdCancelAllOrders);
        // No events are pumped after the command, so all 1,000 requests must have reached the
        // sender by the time it returns.
        if (p.sender.sent.size() != 1000) {
            state.SkipWithError("not every order cancelled");
            break;
        }
        state.PauseTiming();
        p.ForgetRequests();
        state.ResumeTiming();
    }
    state.counters["budget_ms"] = 20;
}
BENCHMARK(BM_CancelAll1000)->Unit(benchmark::kMillisecond);

}  // namespace
