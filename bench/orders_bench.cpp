// The order ticket's hot path with its budget:
//   one quote of the chosen product while both stop boxes are checked (the
//   quote maps, the change flags, the rule texts, the band range text and
//   both estimated profits): 20 us.
#include "orders/core/order_input_rules.h"
#include "orders/core/order_quotes.h"
#include "orders/core/order_ticket.h"

#include "trade/store/interface_symbol.h"
#include "trade/store/trade_data.h"

#include "data/price_format.h"
#include "tests/support/offline_market_side.h"

#include <benchmark/benchmark.h>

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
    state.SetLabel("budget 20 us");
}
BENCHMARK(BM_TicketQuote)->Unit(benchmark::kMicrosecond);
}  // namespace
