#pragma once
// The order window's fixture, shared by orders-gallery, the tests and the
// benchmark: spot gold (digits 2, pips ratio 10, stop levels 30 to 3000
// ticks, lots 0.01 to 50 by 0.01, three quick lots) in a trade store that
// answers only from what is added here, and a window that has loaded it
// with a first quote.
#include "orders/gui/order_dialog.h"

#include "data/price_format.h"
#include "trade/store/interface_symbol.h"
#include "trade/store/trade_data.h"

#include <memory>

namespace order_dialog_fixture {

constexpr uint32_t kSymbolId = 7;
constexpr double kBid = 2034.50, kAsk = 2034.20;

inline QMR7_DATA_SYMBOL GoldSymbol()
{
    QMR7_DATA_SYMBOL s;
    s.id = kSymbolId;
    s.Name = QStringLiteral("XAUUSD");
    s.Source = CodeIdToString(CodeIdFromString(QStringLiteral("XAUUSD")));
    s.DipName = QStringLiteral("XAUUSD");
    s.Enable = 1;
    s.Digits = 2;
    s.PipsRatio = 10;
    s.StopLevel = 30;
    s.MaxStopL = 3000;
    s.ContractSize = 100;
    s.minVolume = 0.01;
    s.maxVolume = 50;
    s.volumeStep = 0.01;
    s.uRange_ = 30;
    s.carried288 = {10, 20, 0};
    s.strBaseCurrency_ = QStringLiteral("XAU");
    s.strProfitCurrency_ = QStringLiteral("USD");
    s.lotChoices = {{0.1}, {0.5}, {1.0}};
    return s;
}

// A store that knows only the gold symbol.
inline void InstallStore()
{
    DestroyTradeData();
    GetInterfaceSymbol()->Clear();
    CTradeData* store = GetTradeData();
    TradeMarketSide side;
    side.getSymbolInfo = [](int32_t, SymbolInfo&) { return false; };
    side.findSymbolByName = [](const QString&, SymbolInfo&) { return false; };
    side.getQuote = [](int32_t, QuotePrices&) { return false; };
    side.ruleConfig = [] { return TradeRuleConfig{}; };
    store->SetMarketSideForTesting(side);
    QMR7_GROUP_INFO group;
    group.Currency = QStringLiteral("USD");
    store->SetCurrentGroup(group);
    GetInterfaceSymbol()->Add(GoldSymbol());
    store->AddProductFromSymbol(GetInterfaceSymbol()->Find(kSymbolId));
}

inline ProductQuote Quote(double bid, double ask)
{
    ProductQuote q;
    q.product = "XAUUSD";
    q.bid = bid;
    q.ask = ask;
    q.last = bid;
    return q;
}

// The window with gold loaded and quoted once (and a second quote when
// `moved` is 1 or -1, so the prices carry their arrow), buying.
inline void LoadGold(CDlgOdd& dlg, int moved = 0)
{
    dlg.OnMarketData(Quote(kBid, kAsk));
    dlg.LoadProduct(*GetInterfaceSymbol()->Find(kSymbolId));
    dlg.Edit(OrderEdit::Lots)->setText(QStringLiteral("0.10"));
    dlg.OnWindowMessage({CDlgOdd::kMsgBuy, 0, 0, nullptr});
    if (moved)
        dlg.OnMarketData(Quote(kBid + moved * 0.4, kAsk + moved * 0.4));
}

}  // namespace order_dialog_fixture
