#pragma once
// The quick-trade panel's fixture, shared by the intraday gallery, the
// tests and the benchmark: the side panels' products and quotes, and a trade
// symbol for the kind-1 product (XAUUSD) with its lot rules, eight quick
// lots, swap rates, slippages and contract times in the trade store.
#include "chart/intraday/quick_trade_wnd.h"
#include "chart/intraday/tools/side_panel_fixture.h"
#include "data/price_format.h"
#include "trade/store/interface_symbol.h"
#include "trade/store/trade_data.h"
#include "ui/virtual/virtual_screen.h"

#include <memory>
#include <vector>

namespace quick_trade_fixture {

using side_panel_fixture::kKindOne;
constexpr uint32_t kSymbolId = 71;
constexpr int kQuickPanelWidth = 300;
constexpr int kQuickPanelHeight = 230, kQuickPanelHeightWithExpiry = 250;

// XAUUSD's trade symbol: lots 0.01 to 50 in steps of 0.01, slippages 30,
// 20 and 10, a contract from 2024-01-01 to 2024-06-28 when `contract`.
inline QMR7_DATA_SYMBOL GoldSymbol(bool contract = false)
{
    QMR7_DATA_SYMBOL s;
    s.id = kSymbolId;
    s.Name = QStringLiteral("Metals/XAUUSD");
    s.Source = CodeIdToString(kKindOne);
    s.DipName = s.Source;  // the quote side's code text, as the digits look it up
    s.Enable = 1;
    s.Digits = 2;
    s.uTradeState = 1;
    s.ContractSize = 100;
    s.minVolume = 0.01;
    s.volumeStep = 0.01;
    s.maxVolume = 50;
    for (double lots : {0.01, 0.05, 0.1, 0.5, 1.0, 2.0, 5.0, 10.0})
        s.lotChoices.push_back({lots});
    s.buyInterest = -2.15;
    s.sellInterest = 0.85;
    s.uRange_ = 30;
    s.carried288 = {20, 10, 0};
    if (contract) {
        s.type = 2;
        s.starttime = 1704067200;
        s.endtime = 1719590400;
    }
    return s;
}

inline void RemoveSymbol()
{
    GetTradeData()->ClearProducts();
    GetInterfaceSymbol()->Clear();
}

// Puts the symbol into the registry and its product into the trade store,
// in place of any held before.
inline void InstallSymbol(const QMR7_DATA_SYMBOL& symbol)
{
    RemoveSymbol();
    GetInterfaceSymbol()->Add(symbol);
    GetTradeData()->AddProductFromSymbol(&symbol);
    if (TradeProduct* p = GetTradeData()->FindProductBySource(symbol.Source.toStdString()))
        GetTradeData()->SetProductQuoteCodeId(p, uint32_t(kKindOne));
}

// The panel added to the host at rect, activated and given the product, as
// the tick-list view sets it up; it goes into `panes`, which outlive the host.
inline CTradeWndEx* AddPanel(CVirtualScreen& host, const paint::Rect& rect, int32_t code,
                             std::vector<std::unique_ptr<CVirtualWnd>>& panes, bool showExpiry = false)
{
    auto panel = std::make_unique<CTradeWndEx>();
    CTradeWndEx* p = panel.get();
    panes.push_back(std::move(panel));
    host.AddVirtualWnd(p, nullptr, true, rect);
    p->Refresh();
    p->SetProduct(code);
    p->SetShowExpiry(showExpiry);
    return p;
}

}  // namespace quick_trade_fixture
