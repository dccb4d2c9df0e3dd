// The order ticket's and the order submission's hot paths with their budgets:
//   one quote of the chosen product while both stop boxes are checked (the
//   quote maps, the change flags, the rule texts, the band range text and
//   both estimated profits): 20 us;
//   a market order prepared (the checks, the record, the remembered inputs
//   unchanged, the request registered, its log line at a disabled level,
//   the cycle started): 20 us;
//   a prepared market order to the dealer's order acknowledgement in the
//   hub's queue (in-process dealer on loopback, no trade delay): 5 ms;
//   Enter on a prepared market order in the order dialog to its success
//   page (the same dealer, its SQLite commit included): 10 ms;
//   a one-click market order from the module's entry to the one-click
//   window's fill page (the same dealer, no trade delay): 10 ms;
//   Enter in the close window on a position to its success page: 10 ms;
//   Enter on a new stop-loss in the stop-loss / take-profit window to its
//   success page (the same dealer): 10 ms.
#include "orders/core/order_input_rules.h"
#include "orders/core/order_inputs_file.h"
#include "orders/core/order_quotes.h"
#include "orders/core/order_submission.h"
#include "orders/core/order_ticket.h"
#include "orders/core/trade_request_cycle.h"
#include "orders/gui/order_windows.h"

#include "trade/hub/product_trade_rule.h"
#include "trade/hub/session_hub.h"
#include "trade/hub/trading_module.h"
#include "trade/store/interface_symbol.h"
#include "trade/store/trade_data.h"

#include "app/common/login_user.h"
#include "app/config/config.h"
#include "app/log/log_writer.h"
#include "bench/served_dealer.h"
#include "bench/order_windows_on_hub.h"
#include "bench/trading_module_on_dealer.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "server/dealer_secrets.h"
#include "tests/support/offline_market_side.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>

#include <functional>

namespace {
// A gold product whose profit converts from another currency, so the
// estimate takes the cross-rate path.
QMR7_DATA_SYMBOL MakeStore()
{
    CTradeData* store = GetTradeData();
    store->SetMarketSideForTesting(OfflineMarketSide());
    QMR7_GROUP_INFO group;
    group.Currency = QStringLiteral("USD");
    store->SetCurrentGroup(group);
    QMR7_DATA_SYMBOL s;
    s.id = 1;
    s.Name = QStringLiteral("XAUEUR");
    s.Source = CodeIdToString(CodeIdFromString(s.Name));
    s.DipName = s.Name;
    s.Enable = 1;
    s.Digits = 3;
    s.PipsRatio = 10;
    s.StopLevel = 30;
    s.ContractSize = 100;
    s.minVolume = 0.01;
    s.maxVolume = 50;
    s.volumeStep = 0.01;
    s.uRange_ = 30;
    s.strBaseCurrency_ = QStringLiteral("XAU");
    s.strProfitCurrency_ = QStringLiteral("EUR");
    GetInterfaceSymbol()->Add(s);
    store->AddProductFromSymbol(GetInterfaceSymbol()->Find(s.id));
    QMR7_DATA_SYMBOL eur = s;
    eur.id = 2;
    eur.Name = eur.DipName = QStringLiteral("EURUSD");
    eur.Source = CodeIdToString(CodeIdFromString(eur.Name));
    eur.Digits = 5;
    eur.strBaseCurrency_ = QStringLiteral("EUR");
    eur.strProfitCurrency_ = QStringLiteral("USD");
    GetInterfaceSymbol()->Add(eur);
    store->AddProductFromSymbol(GetInterfaceSymbol()->Find(eur.id));
    TradeProduct* rate = store->FindProductByCode(QStringLiteral("EURUSD"));
    rate->bid = 1.08;
    rate->ask = 1.0802;
    return s;
}

void BM_TicketQuote(benchmark::State& state)
{
    const QMR7_DATA_SYMBOL symbol = MakeStore();
    RecordingOrderQuoteSubscription subscription;
    OrderQuotes quotes(subscription);
    OrderTicket ticket;
    LoadProductRules(ticket, symbol, *GetTradeData());
    ticket.lotsText = QStringLiteral("1.00");
    ProductQuote q;
    q.product = ticket.product.code;
    q.bid = 2034.567;
    q.ask = 2034.867;
    q.last = q.bid;
    quotes.OnMarketData(ticket, &q, ticket.product.code);
    SetStopChecked(ticket, OrderEdit::StopLoss, true);
    SetStopChecked(ticket, OrderEdit::TakeProfit, true);
    int i = 0;
    for (auto _ : state) {
        q.bid = 2034.567 + 0.001 * (i % 50);
        q.ask = q.bid + 0.3;
        q.last = q.bid;
        ++i;
        quotes.OnMarketData(ticket, &q, ticket.product.code);
        benchmark::DoNotOptimize(ticket.marketProfits.takeProfit);
    }
    if (ticket.marketProfits.takeProfitText == QLatin1String("---"))
        state.SkipWithError("no estimated profit computed");
    state.counters["budget_us"] = 20;
}
BENCHMARK(BM_TicketQuote)->Unit(benchmark::kMicrosecond);

// The window side and the module of a cycle that nobody sees.
struct SilentCycleView : IOrderCycleView {
    void LayoutForState(int) override {}
    void UpdateActionButtons() override {}
    void SetStatusText(const QString&) override {}
    void Hide() override {}
};
struct SilentCycleModule : IOrderCycleModule {
    bool IsNoRequestBusy() override { return true; }
    void ShowBusyRequestDialog() override {}
    void ReloadAllLists() override {}
    void ShowTradePanelTab(int) override {}
    bool IsDemoAccount() override { return true; }
    void OpenDepositLink() override {}
};
struct DiscardingSender : ITradeRequestSender {
    void PendOrder(const QMR7_DATA_ORDER& order) override { benchmark::DoNotOptimize(order.requestId); }
    void UpdateOrder(const QMR7_DATA_ORDER&) override {}
    void UpdatePosition(const _st_Data2_Pos&, uint32_t) override {}
    void CancelOrder(uint32_t, uint32_t, uint32_t, uint32_t) override {}
};

bool LogInUser(const QString& name)
{
    return GetConfig()->SetCurrentUser(name, QString(), 0) && !GetConfig()->EnsureUserDir().isEmpty();
}

void BM_PrepareMarketOrder(benchmark::State& state)
{
    SetLogLevel(1);
    if (!LogInUser(QStringLiteral("bench"))) {
        state.SkipWithError("no user folder");
        return;
    }
    const QMR7_DATA_SYMBOL symbol = MakeStore();
    CTradeData& store = *GetTradeData();
    SilentCycleView view;
    SilentCycleModule module;
    DiscardingSender sender;
    TradeRequestCycle cycle(OrderDialogCycleOptions(), view, module, sender, store);
    cycle.SetTradeDelaySource([] { return 0; });
    OrderTicket ticket;
    LoadProductRules(ticket, symbol, store);
    ClearStops(ticket);
    ticket.quote.bid = 2034.567;
    ticket.quote.ask = 2034.867;
    ticket.lotsText = QStringLiteral("0.10");
    ProductTradeRule rule;
    rule.minLots = 0.01;
    rule.maxLots = 50;
    rule.lotStep = 0.01;
    OrderSubmission submission(ticket, cycle, store);
    submission.SetTradeRuleLookup([&rule](const OrderTicket&) { return &rule; });
    for (auto _ : state) {
        if (submission.SubmitOrder().step != SubmitStep::Started) {
            state.SkipWithError("the order was refused");
            break;
        }
        // Answered, as the hub would answer it.
        store.RemoveRequest(cycle.sendCopy().requestId);
        cycle.OnResult(kRequestMarketOrder, 0);
        cycle.Reset();
    }
    state.counters["budget_us"] = 20;
}
BENCHMARK(BM_PrepareMarketOrder)->Unit(benchmark::kMicrosecond);

// The share of OrderInfo.ini in the above: the market page's keys of the
// product remembered unchanged (the file read, parsed and compared).
void BM_RememberOrderInputs(benchmark::State& state)
{
    if (!LogInUser(QStringLiteral("bench"))) {
        state.SkipWithError("no user folder");
        return;
    }
    OrderTicket ticket;
    ticket.product.code = "XAUEUR";
    ticket.lotsText = QStringLiteral("0.10");
    for (auto _ : state)
        benchmark::DoNotOptimize(RememberOrderInputs(ticket));
    // Its share of the whole preparation's budget.
    state.counters["budget_us"] = 20;
    state.SetLabel("part of BM_PrepareMarketOrder");
}
BENCHMARK(BM_RememberOrderInputs)->Unit(benchmark::kMicrosecond);

using bench::DealerModule;
using bench::PumpEventsUntil;

// The dealer's answers stay in the trade store's queue until the hub drains
// it on the UI thread; the benchmark's thread only watches the count.
void BM_SubmitToDealerAck(benchmark::State& state)
{
    DealerModule m;
    if (!m.Open()) {
        state.SkipWithError(m.error.c_str());
        return;
    }
    CTradeData& store = *GetTradeData();
    SilentCycleView view;
    SilentCycleModule module;
    HubTradeRequestSender sender;
    TradeRequestCycle cycle(OrderDialogCycleOptions(), view, module, sender, store);
    OrderTicket ticket;
    LoadProductRules(ticket, *m.product->symbol, store);
    ClearStops(ticket);
    ticket.lotsText = QString::number(m.product->symbol->minVolume > 0 ? m.product->symbol->minVolume : 0.01, 'f', 2);
    OrderSubmission submission(ticket, cycle, store);
    size_t rows = store.PositionRowCount();
    for (auto _ : state) {
        state.PauseTiming();
        const ProductQuote q = m.Quote();
        ticket.quote.bid = q.bid;
        ticket.quote.ask = q.ask;
        state.ResumeTiming();
        if (submission.SubmitOrder().step != SubmitStep::Started) {
            state.SkipWithError("the order was refused");
            break;
        }
        while (store.QueuedCommandCount() == 0) {
        }
        state.PauseTiming();
        // Drained up to the new position, then the commands that trail it.
        QDeadlineTimer drained(5000);
        while (store.PositionRowCount() == rows && !drained.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QDeadlineTimer trailing(20);
        while (!trailing.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        rows = store.PositionRowCount();
        cycle.OnResult(kRequestMarketOrder, 0);
        cycle.Reset();
        state.ResumeTiming();
    }
    state.counters["budget_ms"] = 5;
}
BENCHMARK(BM_SubmitToDealerAck)->Unit(benchmark::kMillisecond)->Iterations(60)->UseRealTime();

// Enter on a prepared market order in the real order dialog, to its success
// page with the new position (the dealer's SQLite commit included).
void BM_MarketOrderSubmitToFill(benchmark::State& state)
{
    DealerModule m;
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
    for (auto _ : state) {
        state.PauseTiming();
        onHub.PrepareOrder(params, m.Quote());
        QCoreApplication::processEvents();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        state.ResumeTiming();
        QCoreApplication::sendEvent(&dlg, &enter);
        PumpEventsUntil([&] { return dlg.Cycle().state() == kCycleResult && !dlg.ResultFields().number.isEmpty(); });
        if (!dlg.SuccessPage() || dlg.ResultFields().number.isEmpty()) {
            state.SkipWithError("no success page");
            break;
        }
    }
    state.counters["budget_ms"] = 10;
}
BENCHMARK(BM_MarketOrderSubmitToFill)->Unit(benchmark::kMillisecond)->Iterations(60)->UseRealTime();

// A one-click buy through the module's quick market order entry, to the
// one-click window's fill page with the new position.
void BM_OneClickToFill(benchmark::State& state)
{
    struct WindowsUi : ITradeModuleUi {
        IOrderWindows* OrderWindows() override { return windows; }
        IOrderWindows* windows = nullptr;
    } ui;
    DealerModule m;
    m.ui = &ui;
    if (!m.Open()) {
        state.SkipWithError(m.error.c_str());
        return;
    }
    const int32_t codeId = CodeIdFromString(QString::fromStdString(m.product->source));
    GetState()->m_nQuoteState.store(3);
    SymbolInfo offered;
    offered.codeId = codeId;
    GetData()->Dict().SetSymbols({offered});
    OrderWindows windows(m.hub, {});
    ui.windows = &windows;
    m.hub->AddTradeViews(&windows.Views());
    CDlgFlashTradeShow& window = windows.OneClickWindow();
    window.setAttribute(Qt::WA_DontShowOnScreen);
    const double lots = m.product->symbol->minVolume > 0 ? m.product->symbol->minVolume : 0.01;
    for (auto _ : state) {
        state.PauseTiming();
        const ProductQuote q = m.Quote();
        m.product->bid = q.bid;
        m.product->ask = q.ask;
        QCoreApplication::processEvents();
        state.ResumeTiming();
        if (!SendQuickMarketOrder(codeId, 0, m.product->symbol->uRange_, lots)) {
            state.SkipWithError("the module refused the order");
            break;
        }
        PumpEventsUntil([&] {
            return window.CurrentPage() == CDlgFlashTradeShow::Page::Fill && !window.ResultFields().number.isEmpty();
        });
        if (window.CurrentPage() != CDlgFlashTradeShow::Page::Fill) {
            state.SkipWithError("no fill page");
            break;
        }
    }
    m.hub->RemoveTradeViews(&windows.Views());
    ui.windows = nullptr;
    GetData()->Dict().SetSymbols({});
    state.counters["budget_ms"] = 10;
}
BENCHMARK(BM_OneClickToFill)->Unit(benchmark::kMillisecond)->Iterations(60)->UseRealTime();

// Enter in the close window on a position of 0.10 lots (opened through the
// order dialog beforehand), to its success page: budget 10 ms.
void BM_CloseToFill(benchmark::State& state)
{
    DealerModule m;
    if (!m.Open()) {
        state.SkipWithError(m.error.c_str());
        return;
    }
    bench::OrderWindowsOnHub onHub(m.hub);
    OrderWindows& windows = onHub.windows;
    CDlgOdd& dlg = windows.OrderDialog();
    CDlgPingCang& close = windows.CloseDialog();
    dlg.setAttribute(Qt::WA_DontShowOnScreen);
    close.setAttribute(Qt::WA_DontShowOnScreen);
    OrderDialogParams params;
    params.codeId = CodeIdFromString(QString::fromStdString(m.product->source));
    params.side = 1;
    for (auto _ : state) {
        state.PauseTiming();
        onHub.PrepareOrder(params, m.Quote());
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(&dlg, &enter);
        const QMR7_CHICANG_INDENT* row = nullptr;
        if (!PumpEventsUntil([&] { return !dlg.ResultFields().number.isEmpty(); }) ||
            !(row = GetTradeData()->FindPositionRow(dlg.ResultFields().number))) {
            state.SkipWithError("no position to close");
            break;
        }
        dlg.hide();
        dlg.Cycle().Reset();
        windows.ShowCloseDialog(*row);
        windows.CloseDialogMarketData(m.Quote());
        QCoreApplication::processEvents();
        state.ResumeTiming();
        QCoreApplication::sendEvent(&close, &enter);
        if (!PumpEventsUntil([&] { return close.State() == kCycleResult; }) || !close.SuccessFlag()) {
            state.SkipWithError("no success page");
            break;
        }
        state.PauseTiming();
        close.hide();
        dlg.Cycle().PutAway();
        state.ResumeTiming();
    }
    state.counters["budget_ms"] = 10;
}
BENCHMARK(BM_CloseToFill)->Unit(benchmark::kMillisecond)->Iterations(60)->UseRealTime();

// Enter on a changed stop-loss in the real stop-loss / take-profit window,
// to its success page with the updated position.
void BM_StopsToAnswer(benchmark::State& state)
{
    DealerModule m;
    if (!m.Open()) {
        state.SkipWithError(m.error.c_str());
        return;
    }
    bench::OrderWindowsOnHub onHub(m.hub);
    OrderWindows& windows = onHub.windows;
    CDlgSettingStopLoseWin& dlg = windows.StopsDialog();
    dlg.setAttribute(Qt::WA_DontShowOnScreen);
    dealer::OrderRequest buy;
    buy.accountId = m.dealer.account;
    buy.symbol = m.product->symbol->Name.toStdString();
    buy.volume = m.product->symbol->minVolume > 0 ? m.product->symbol->minVolume : 0.01;
    const dealer::DealerEvents opened = m.dealer.core->SubmitOrder(buy);
    (void)opened;
    QDeadlineTimer deadline(5000);
    const QMR7_CHICANG_INDENT* row = nullptr;
    while (!row && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        for (const dealer::DealerPosition& p : m.dealer.core->OpenPositions(m.dealer.account))
            if (!row)
                row = GetTradeData()->FindPositionRow(QString::number(p.id));
    }
    if (!row) {
        state.SkipWithError("no position to change");
        return;
    }
    const QMR7_DATA_SYMBOL& s = *m.product->symbol;
    const double point = std::pow(10.0, -s.Digits);
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        windows.StopsDialogMarketData(m.Quote());
        windows.ShowStopsDialog(*row, -1);
        const double middle = (double(s.StopLevel) + double(s.MaxStopL)) / 2 + (n++ % 2 ? 10 : 0);
        const double level = RoundPrice(s.Digits, dlg.Levels().Reference() - middle * point);
        if (!dlg.Box(true)->m_nCheck) {
            dlg.Box(true)->m_nCheck = 1;
            dlg.OnWindowMessage({CDlgSettingStopLoseWin::kMsgStopLossBox, 0, 0, nullptr});
        }
        dlg.Edit(true)->setText(QString::number(level, 'f', s.Digits));
        QCoreApplication::processEvents();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        state.ResumeTiming();
        QCoreApplication::sendEvent(&dlg, &enter);
        PumpEventsUntil([&] { return dlg.Cycle().state() == kCycleResult; });
        if (!dlg.Cycle().success()) {
            state.SkipWithError("no success page");
            break;
        }
    }
    state.counters["budget_ms"] = 10;
}
BENCHMARK(BM_StopsToAnswer)->Unit(benchmark::kMillisecond)->Iterations(60)->UseRealTime();
}  // namespace
