#pragma once
// The order dialog's submission over its ticket: the checks in their order
// (each refusal a message for the window to show, nothing registered), the
// order record of a market order, a pending order or a change, the request
// log line, and the start of the request cycle.
#include "orders/core/order_input_rules.h"
#include "orders/core/order_ticket.h"
#include "orders/core/trade_request_cycle.h"

#include "libs/protocol/trade_records.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class CTradeData;
struct ProductTradeRule;

// The message box's warning icon.
constexpr uint32_t kOrderBoxWarning = 0x30;
// New orders are refused from this many positions and pending orders on.
constexpr size_t kOrderItemLimit = 100;

// A refusal's message: with a caption through ShowMessageBoxWithCaption,
// without one through ShowMessageBox.
struct OrderMessage {
    QString text;
    QString caption;
    uint32_t style = 0;
    bool mainWindowOwner = false;  // owned by the main window when it is visible
    bool operator==(const OrderMessage&) const = default;
};

enum class SubmitStep {
    Ignored,         // submitting already
    Refused,         // a check failed: the message says why
    PutAway,         // the product may not be traded: message, then the dialog put away
    LeftResultPage,  // the result page's first button
    Started,         // registered and submitting
};
struct SubmitOutcome {
    SubmitStep step = SubmitStep::Ignored;
    OrderMessage message;
};

// Stop-loss and take-profit as the inputs hold them (prices, or pips in
// points mode).
struct StopValues {
    double stopLoss = 0;
    double takeProfit = 0;
};

// A stop input counts when its box is ticked and it shows neither "0" nor
// the not-set text.
bool StopInputCounts(const OrderTicket& ticket, OrderEdit stopEdit);
// A stop box is ticked and either stop holds 0.001 or more.
bool HasStopLevels(const OrderTicket& ticket);
// The ticked inputs' values, 0 for an unticked one.
StopValues ReadStopInputs(const OrderTicket& ticket);
// Prices from pips around the reference; a pips value below 0.001 gives 0.
StopValues PointsToPrices(const StopValues& pips, bool buy, double reference, double pipValue);
// Pips as the record's 16-bit points: cut to a whole number, times the
// pips ratio when it is not 0. Nothing when that leaves 0..65,535.
std::optional<uint16_t> PipsToPoints(double pips, uint32_t pipsRatio);

// Band check flags: 1 above the current price, 2 below, 4 adds text 63438.
enum StopBandFlags : int { kBandAbove = 1, kBandBelow = 2, kBandPending = 4 };
// True when `value` lies outside the allowed band (false for an unknown
// product); `text` gets the band, "\r\n(lower - upper)" at the digits. In
// points mode flags 1 and 2 read the value as pips from the current price.
// A symbol's maximum stop distance of 0 leaves the band open on its far side.
bool CheckStopPriceRange(const OrderTicket& ticket, const CTradeData& store, QString* text, int flags,
                         double current, double value);
// The one rule behind an input's red text and the refusal at submission:
// the pending price against its band, a stop level that counts against its
// band (in points also one the record's 16 bits cannot carry). The lots
// input is never out of range here. `band`, when given, gets the band text.
bool IsOrderInputOutOfRange(const OrderTicket& ticket, const CTradeData& store, OrderEdit edit,
                            QString* band = nullptr);

// The stop edits' ranges when the result page is left to the input page.
struct StopInputRanges {
    EditFormat stopLoss;
    EditFormat takeProfit;
    bool switches = true;  // the edits' three number switches
};
StopInputRanges ResetStopInputRanges(const OrderTicket& ticket);

// The request log line of an order of kind 1, 2, 3 or 4 at level 3.
void WriteOrderRequestLog(const TradeRequest& request);

class OrderSubmission {
public:
    OrderSubmission(OrderTicket& ticket, TradeRequestCycle& cycle, CTradeData& store);

    // The volume rule of the ticket's product; the hub's by default.
    void SetTradeRuleLookup(std::function<const ProductTradeRule*(const OrderTicket&)> lookup)
    {
        ruleLookup_ = std::move(lookup);
    }

    // Submit, Enter and OK: the checks in order, the record, the request.
    SubmitOutcome SubmitOrder();

    std::optional<OrderMessage> PreCheckInputs() const;
    // The message when the product's symbol may not be traded.
    std::optional<OrderMessage> CheckProductTradable() const;
    // The record of the ticket's kind; a refusal when the changed order is
    // gone, nothing changed, or a stop in points does not fit 16 bits.
    std::optional<OrderMessage> BuildOrderRecord(QMR7_DATA_ORDER* order);
    RequestKind RequestKindOfTicket() const;

private:
    std::optional<OrderMessage> CheckPriceBands() const;
    std::optional<OrderMessage> FillStops(QMR7_DATA_ORDER& order, const QMR7_DATA_SYMBOL* symbol,
                                          double reference) const;
    const QMR7_DATA_SYMBOL* Symbol() const;

    OrderTicket& ticket_;
    TradeRequestCycle& cycle_;
    CTradeData& store_;
    std::function<const ProductTradeRule*(const OrderTicket&)> ruleLookup_;
};
