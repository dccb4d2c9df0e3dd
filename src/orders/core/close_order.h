#pragma once
// The close order of the close dialog's single and batch pages: the range
// limit and the deviation by account kind and close mode, the checks of the
// lots and range texts, the close price of a position's direction, the
// order record and its log line, and the lots spin. Qt Core only.
#include "trade/store/trade_side_records.h"

#include "libs/protocol/trade_records.h"

#include <QString>

#include <cstdint>
#include <optional>

struct ProductTradeRule;

// Slippage of the symbol for an account kind (0, 2 or 4; 1000 for any other
// kind); the same value the order dialog sends.
int SymbolSlippageForKind(const QMR7_DATA_SYMBOL& symbol, int accountKind);

// The one range limit of the close dialog: the account kind's slippage, 1
// when that is 0, 500 without a symbol record. The edit's maximum, the
// painted range and the check all use it.
int CloseRangeLimit(const QMR7_DATA_SYMBOL* symbol, int accountKind);

// The range the dialog opens with: the remembered Band when above 0 (cut to
// the limit), else the default (100 for a new product and position pair, the
// kind-0 slippage with a symbol record, else 5).
int InitialCloseRange(int rememberedBand, bool newPair, const QMR7_DATA_SYMBOL* symbol, int limit);

// Quick-close mode with the hub's deviation switch off: deviation 0 and no Band saved.
inline bool CloseWithoutDeviation(int closeMode, bool deviationSwitch) { return closeMode != 0 && !deviationSwitch; }

// The deviation sent with a close: the account kind's slippage (1000 without
// a symbol record), 0 without deviation.
int CloseDeviation(const QMR7_DATA_SYMBOL* symbol, int accountKind, int closeMode, bool deviationSwitch);

// The close price of a position: the sell price for a buy (direction 1), the
// buy price for any other direction.
inline double ClosePriceOf(const ProductQuote& quote, int direction) { return direction == 1 ? quote.ask : quote.bid; }

// Lots on the volume step of the product's rule: no rule passes; otherwise
// lots / step within 0.001 of a whole number and lots at least 0.0001.
bool IsLotsOnStep(double lots, const ProductTradeRule* rule);

struct CloseMessage {
    QString text;
    QString caption;  // empty: none
};
// The lots and range checks before a close; nothing when they pass. The
// lots are checked only when checkLots (the single page).
std::optional<CloseMessage> CheckCloseInputs(const QString& lotsText, const QString& rangeText, int rangeLimit,
                                             const ProductTradeRule* rule, bool checkLots);

struct CloseOrderFields {
    uint32_t positionId = 0;
    int positionDirection = 1;
    QString symbol;
    double lots = 0;
    double price = 0;
    int deviation = 0;
    uint32_t accountId = 0;
    uint32_t userId = 0;
    uint32_t requestId = 0;
};
// A market close (type 8, status 1) of the opposite direction.
QMR7_DATA_ORDER MakeCloseOrder(const CloseOrderFields& f);
// "【市价平仓】id=...,price=..." as the log keeps it.
QString CloseOrderLogLine(const QMR7_DATA_ORDER& order);

// The lots after a spin step: up to the maximum; down nothing within 0.001
// of the minimum, and the smaller of the minimum and the maximum when a step
// would go below the minimum.
double StepCloseLots(double lots, bool up, double step, double minimum, double maximum);
