#pragma once
// The rules of the order dialog's inputs over an OrderTicket and its quote:
// the lots check and steps, the slippage band text, the pending price and
// its bounds, stop-loss and take-profit bounds, defaults, hints and the
// profit they would give, points-versus-price entry, focus and arrow keys,
// and which texts each change recomputes. Pure functions: nothing here
// reads a window or writes a file. Edit texts are read as the dialog's
// edits read them (the leading number, 0 when none, whatever the locale).
#include "orders/core/order_ticket.h"

#include <QString>

#include <array>
#include <string>

struct ProductTradeRule;

// The volume check of a submission: the message (language text 31006 with
// min, max and step) is for the caller to show when the lots are refused.
struct LotsCheck {
    bool valid = true;
    QString message;
};
// No rule for the product: the lots pass.
LotsCheck CheckLots(const QString& lotsText, const ProductTradeRule* rule);

// Decimals of stop distances in points: how often the pips ratio divides
// by 10 while above 9 (1 gives 0, 10 gives 1, 100 gives 2).
int GetPointsDecimals(uint32_t pipsRatio);

// Captions of the five quick-lot buttons: "%.2f" without trailing zeros and
// point; empty for a slot without a preset (the button is hidden).
std::array<QString, kQuickLotSlots> QuickLotLabels(const OrderProduct& product);
// Quick-lot button i: the lots get the larger of preset i and the minimum.
// False when the product has no preset i.
bool ApplyQuickLot(OrderTicket& ticket, int index);

// Ranges of the edits as the window configures them.
struct EditFormat {
    int decimals = 0;
    double minimum = 0;
    double maximum = 0;
};
EditFormat InputFormat(const OrderTicket& ticket, OrderEdit edit);

// The arrows' and keys' steps. Lots: the volume step, never below the
// minimum, nothing in modify mode. 1557: 1 tick of band (market) or one
// point of price (pending). Stops: only while checked, 1 in points mode,
// one point of price otherwise.
void StepLots(OrderTicket& ticket, bool up);
void StepPriceEdit(OrderTicket& ticket, bool up);
void StepStopLoss(OrderTicket& ticket, bool up);
void StepTakeProfit(OrderTicket& ticket, bool up);
// Up (virtual key 38) steps up, any other key down, on the focused edit;
// then the texts of that change are recomputed.
void OnArrowKey(OrderTicket& ticket, OrderEdit focused, int virtualKey);
// Spin arrows 50..57: 1557 up/down, lots, stop-loss, take-profit.
void RepeatSpin(OrderTicket& ticket, int arrowId);

// The reference price: the buy price (bid) when buying, else the sell price
// (ask) on the market page; the entered price on the pending page.
double ReferencePrice(const OrderTicket& ticket);
// The minimum stop distance as a price: stop level x point size; 0 for an
// unknown product.
double MinStopDistancePrice(const OrderTicket& ticket);

// The slippage band of the account's kind in ticks: the symbol's value for
// kinds 0, 2 and 4, its maximum band for any other kind.
uint16_t AccountKindBand(const OrderTicket& ticket);
// "(%s - %s)" of the reference -/+ the account kind's band; empty for an
// unknown product.
void UpdateBandRangeText(OrderTicket& ticket);
// Buy - d, buy + d, sell - d, sell + d.
void UpdatePendingBands(OrderTicket& ticket);
// The pending kind's default price in edit 1557.
void SetDefaultPendingPrice(OrderTicket& ticket);

// The stop-level arithmetic on plain values, shared by the order ticket and
// the position's stop dialog.
// The level below the reference: a buy's stop-loss, a sell's take-profit.
bool IsLowerStop(bool buying, bool stopLoss);
// The nearest allowed level: the reference -/+ the minimum distance by side.
double StopLimitLevel(double reference, bool buying, bool stopLoss, double minDistance);
// "≤%s" below the reference, "≥%s" above, the level at the digits.
QString StopLimitHint(bool buying, bool stopLoss, double limit, int digits);
// The limit level coarsened to ten price steps away from the reference.
QString StopDefaultText(int digits, bool buying, bool stopLoss, double limit);
// Allowed band of a level on one side of the reference: R + min .. R + max
// above, R - max .. R - min below (distances as prices).
struct StopBand {
    double lower = 0;
    double upper = 0;
};
StopBand StopBandAround(double reference, bool above, double minDistance, double maxDistance);
// "(lower - upper)" at the digits; "(≥lower)" or "(≤upper)" for a band
// open on one side (an infinite bound).
QString StopBandText(const StopBand& band, int digits);
// Both bounds inclusive at the digits.
bool IsOutsideStopBand(int digits, double value, const StopBand& band);
// Profit at a level in the account currency: the price difference from the
// open price by side, exact at the digits, times lots and contract size.
double StopLevelProfit(int digits, bool buying, double open, double level, double lots, double contractSize,
                       const std::string& code);

// Bounds of the stop levels around a reference.
struct StopRange {
    double stopLoss = 0;
    double takeProfit = 0;
    double minDistancePips = 0;
};
StopRange GetMarketStopRange(const OrderTicket& ticket);
StopRange GetPendingStopRange(const OrderTicket& ticket);

// Defaults of the asked stop edits: the bound coarsened away from the
// market to ten ticks (price mode), or the minimum distance in points.
void FillStopDefaults(OrderTicket& ticket, bool stopLoss, bool takeProfit);
// A stop box checked (its default filled) or cleared (the not-set text).
void SetStopChecked(OrderTicket& ticket, OrderEdit stopEdit, bool checked);
// The points box is enabled only while a stop box is checked.
bool IsPointsBoxEnabled(const OrderTicket& ticket);

// Rounded to 4 decimals, within 0.00001 of 0.
bool IsStopValueZero(double value);
// The value of a stop edit: 0 for the not-set text.
double StopEditValue(const OrderTicket& ticket, const QString& text);
// Switches the points mode and converts the checked stop edits; a zero
// value is not converted.
void SetPointsMode(OrderTicket& ticket, bool on);
void ConvertStopPointsToPrices(OrderTicket& ticket);
void ConvertStopPricesToPoints(OrderTicket& ticket);

// Market page rule texts ("≤%s"/"≥%s" with the bounds; empty in points mode).
void UpdateStopHints(OrderTicket& ticket);
// Estimated profit at each checked stop level, in the account currency.
void UpdateMarketStopProfit(OrderTicket& ticket);
void UpdatePendingStopProfit(OrderTicket& ticket);

// A stop edit gaining the focus while it reads 0 (the not-set text) is
// emptied; leaving it empty or "0" writes the not-set text.
void OnStopEditSetFocus(OrderTicket& ticket, OrderEdit stopEdit);
void OnStopEditKillFocus(OrderTicket& ticket, OrderEdit stopEdit);

// What a change recomputes.
enum class OrderInputEvent { Lots, BandOrPrice, StopEdit, Direction, Quote };
enum RefreshFlag : unsigned {
    kRefreshStopDefaults = 1u << 0,  // checked stop boxes refilled
    kRefreshDefaultPrice = 1u << 1,
    kRefreshPendingBands = 1u << 2,
    kRefreshBandRange = 1u << 3,
    kRefreshStopHints = 1u << 4,
    kRefreshProfits = 1u << 5,       // of the ticket's page
    kRefreshStopFrames = 1u << 6,    // drawn only: nothing to compute
};
unsigned OnInputChanged(const OrderTicket& ticket, OrderInputEvent event);
// Runs the asked refreshes: the default price before the stop defaults
// that take it as their reference, the profits last.
void Recompute(OrderTicket& ticket, unsigned refresh);
// The text of an edit changed (typed, stepped or filled).
void OnEditChanged(OrderTicket& ticket, OrderEdit edit);
