#pragma once
// The order dialog's state without its widgets: the page, the direction and
// pending kind, the texts of the four edits, the stop boxes, the rules of the
// chosen product and the texts computed from them. The window shows and
// edits it; order_input_rules.h computes on it; order_inputs_file.h keeps
// the remembered inputs of its product.
#include "trade/store/trade_side_records.h"

#include <QString>

#include <array>
#include <cstdint>
#include <string>

struct QMR7_DATA_SYMBOL;
class CTradeData;

enum class OrderPage { Market = 0, Pending = 1 };

// Pending kinds in the dialog's numbering.
enum PendingType : int { kBuyLimit = 0, kSellLimit = 1, kBuyStop = 2, kSellStop = 3 };

// The dialog's edits by control id.
enum class OrderEdit : int { BandOrPrice = 1557, Lots = 1338, StopLoss = 4050, TakeProfit = 4051 };

// Request state of the dialog: the quote copy and the computed texts follow
// quotes only while it is idle.
enum class OrderRequestState { Idle = 0, Submitting = 1, ResultPage = 2 };

// Prices are printed with at most this many decimals.
constexpr int kMaxPriceDigits = 10;
constexpr int kQuickLotSlots = 5;

// The chosen product's rules, as LoadProductRules takes them from its symbol.
struct OrderProduct {
    bool known = false;
    std::string code;              // after the alias table and the part after '/'
    int digits = 2;                // 0..10
    double minVolume = 0;
    double maxVolume = 0;
    double volumeStep = 0;
    uint32_t contractSize = 0;
    uint32_t pipsRatio = 1;        // as the symbol gives it; 0 counts as 1 in divisions
    double minStopDistance = 0;    // in pips: stop level / pips ratio
    double stopLevel = 0;          // in ticks
    uint32_t maxBand = 1;          // in ticks, never 0
    std::array<uint16_t, 3> bands{};  // slippage of account kinds 0, 4 and 2 as the symbol orders them
    double pipValue = 0;           // pips ratio x point size
    double pointSize = 1;          // 10^-digits
    int32_t quoteCodeId = 0;
    std::array<float, kQuickLotSlots> quickLots{};  // empty slots hold 0
    int quickLotCount = 0;
};

// The remembered inputs of the chosen product (OrderInfo.ini), as text the
// way the file holds them.
struct OrderInputs {
    QString band = QStringLiteral("0");
    QString hands = QStringLiteral("0");
    QString conPrice = QStringLiteral("0");
    QString conHands = QStringLiteral("0");
    int nPips = 0;
    int conPips = 0;
};

// Estimated profit at the two stop levels: a value and its text ("---"
// when not computed).
struct StopProfits {
    double stopLoss = 0;
    double takeProfit = 0;
    QString stopLossText = QStringLiteral("---");
    QString takeProfitText = QStringLiteral("---");
};

class OrderTicket {
public:
    OrderTicket();

    // Language text 43141: the one not-set text of the stop edits.
    void ReloadTexts();
    bool IsNotSetText(const QString& text) const { return text == notSetText; }

    // Buying: the market radios, or the pending kind on the pending page.
    bool IsBuying() const;
    bool IsMarket() const { return page == OrderPage::Market; }
    bool IsIdle() const { return requestState == OrderRequestState::Idle; }
    const QString& EditText(OrderEdit edit) const;
    QString& EditText(OrderEdit edit);

    OrderPage page = OrderPage::Market;
    bool modify = false;
    bool buy = true;
    int pendingType = kBuyLimit;
    int expiryIndex = 1;  // entry 1 (order expiry value 2) is the default
    bool pointsMode = false;
    bool stopLossChecked = false;
    bool takeProfitChecked = false;
    OrderRequestState requestState = OrderRequestState::Idle;
    int accountKind = 0;  // QMR7_ACCOUNT_INFO::Status of the current account

    QString bandOrPriceText;  // 1557: slippage band (market) or price (pending)
    QString lotsText;         // 1338
    QString stopLossText;     // 4050
    QString takeProfitText;   // 4051
    QString notSetText;

    OrderProduct product;
    OrderInputs inputs;
    ProductQuote quote;  // the chosen product's copy; bid is the buy price, ask the sell price
    bool priceChanged = false;
    bool priceRising = false;

    // Texts kept for drawing.
    QString bandRangeText;
    QString stopLossHint;
    QString takeProfitHint;
    std::array<double, 4> pendingBands{};  // buy - d, buy + d, sell - d, sell + d
    StopProfits marketProfits;
    StopProfits pendingProfits;
};

// Fills the ticket's product from a symbol record and the trade store
// (aliases, pip value, point size, quote code id, the account kind). Digits
// outside 0..10 are clamped; a maximum band of 0 becomes 1.
void LoadProductRules(OrderTicket& ticket, const QMR7_DATA_SYMBOL& symbol, const CTradeData& store);

// Both stop boxes cleared and their edits showing the not-set text (on
// opening and on a product change).
void ClearStops(OrderTicket& ticket);
