#pragma once
// The stop-loss / take-profit window's fixture, shared by the orders gallery,
// the tests and the benchmark: the order window's gold store (digits 2,
// stop levels 30 to 3000 ticks of pips ratio 10: 0.30 to 30.00 from the
// reference) holding one open gold position, and a window opened on it with
// a first quote (a buy position's reference is then the sell price 2034.20).
#include "orders/gui/stops_dialog.h"
#include "orders/gui/tools/order_dialog_fixture.h"

#include "trade/store/trade_data.h"

#include <memory>

namespace stops_dialog_fixture {

constexpr uint32_t kPositionId = 4711;
constexpr double kOpenPrice = 2030.00;

// The position in the store (record and panel row); its row.
inline QMR7_CHICANG_INDENT AddGoldPosition(uint8_t direction = 1, double stopLoss = 0, double takeProfit = 0,
                                           uint32_t id = kPositionId, double lots = 0.5)
{
    CTradeData* store = GetTradeData();
    _st_Data2_Pos p;
    p.posid = id;
    p.dr = direction;
    p.Status = 1;
    p.volume = lots;
    p.symbol = QStringLiteral("XAUUSD");
    p.price = kOpenPrice;
    p.time = 1700000000;
    p.stoploss = stopLoss;
    p.takeprofit = takeProfit;
    store->AddPosition(&p);
    auto row = std::make_unique<QMR7_CHICANG_INDENT>();
    row->idText = QString::number(id);
    row->code = "XAUUSD";
    row->lots = lots;
    row->openPrice = kOpenPrice;
    row->direction = direction;
    row->stoploss = stopLoss;
    row->takeprofit = takeProfit;
    const QMR7_CHICANG_INDENT copy = *row;
    store->AddPositionRow(std::move(row));
    return copy;
}

// Opened from the panel (mode -1) and quoted once.
inline void Open(CDlgSettingStopLoseWin& dlg, const QMR7_CHICANG_INDENT& row, int mode = -1)
{
    dlg.OnMarketData(order_dialog_fixture::Quote(order_dialog_fixture::kBid, order_dialog_fixture::kAsk));
    if (dlg.SetPosition(row, mode))
        dlg.ShowDialog(mode);
}

}  // namespace stops_dialog_fixture
