#pragma once
// Trade actions the chart's order and position lines start (drag, double
// click, close or cancel from the line's menu) and the one-click market
// order of the quick-trade panels. All run on the UI thread.
#include "libs/protocol/trade_records.h"

#include <QString>

#include <cstdint>
#include <vector>

// Kinds of chart trade lines: 0-3 name a position, 4-6 a pending order.
enum ChartLineKind : int {
    kLinePosition = 0,
    kLinePositionStopLoss = 1,
    kLinePositionTakeProfit = 2,
    kLinePositionPlain = 3,
    kLineOrderPrice = 4,
    kLineOrderStopLoss = 5,
    kLineOrderTakeProfit = 6,
};

// More open positions and pending orders than this refuse a one-click order.
constexpr size_t kOneClickOpenItemLimit = 100;

// The one-click order window: registers the order as a one-click request
// and sends it; true when it was accepted for sending. The order dialogs
// implement it; until then the module's stand-in below serves.
class IOneClickOrderWindow {
public:
    virtual ~IOneClickOrderWindow() = default;
    virtual bool SendOrder(const QMR7_DATA_ORDER& order) = 0;
};

// Sends through the hub's trade session and keeps what it sent.
class OneClickOrderStandIn : public IOneClickOrderWindow {
public:
    bool SendOrder(const QMR7_DATA_ORDER& order) override;
    const std::vector<QMR7_DATA_ORDER>& sent() const { return sent_; }

private:
    std::vector<QMR7_DATA_ORDER> sent_;
};

// The refusal text of closing a product in `state` with `tradeMode` (both -1:
// an unknown product).
int CloseRefusalText(int state, int tradeMode);

// A dragged line: the new value goes into a copy of the order or position,
// which opens in its dialog; nothing is sent until the user confirms.
void ApplyChartLineDrag(int32_t codeId, uint32_t recordId, int kind, double value);
// The same dialogs, unchanged (a double click on the line).
void OpenChartLineDialog(int32_t codeId, uint32_t recordId, int kind);
// Kind 4 cancels the pending order after a question (logged in, trade link
// up and no request in flight first, the market may be closed); kind 0
// opens the close dialog; other kinds do nothing.
void CloseOrCancelFromChart(int32_t codeId, uint32_t recordId, int kind);
// Side 1 buy, 2 sell; true when the order was handed to the one-click window.
bool SendOneClickOrder(int32_t codeId, int side, int slippage, double lots);
