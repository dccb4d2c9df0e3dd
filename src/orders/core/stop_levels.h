#pragma once
// The stop-loss / take-profit dialog's state without its widgets: the copy
// of the position it was opened for, its product's rules, the quotes it was
// given, the two level inputs and what is computed from them. The
// arithmetic (bands, limits, defaults, profit) is the order ticket's,
// applied here to the position's side and reference price.
#include "trade/store/trade_side_records.h"

#include "libs/gateway/comm_tools.h"

#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

class CTradeData;
struct QMR7_DATA_SYMBOL;

// The product's rules as the dialog loads them at opening (and again when
// its symbol changes).
struct StopsProduct {
    bool known = false;
    std::string code;     // the position's code
    std::string mapped;   // through the alias table: the quotes' code
    QString showName;
    int digits = 2;
    double pricePerPoint = 0;  // GetPipValue: one point of price
    double priceStep = 0.01;   // GetPointSize
    double scale = 1;          // GetProductScale
    uint32_t pipsRatio = 1;    // never 0
    double minStopPoints = 0;  // StopLevel / pips ratio
    double maxStopPoints = 0;  // MaxStopL / pips ratio
    uint32_t contractSize = 0;
    uint32_t symbolId = 0;
    int usdQuoteKind = 0;      // 3: a cross, whose profit converts through a USD pair
    QString profitCurrency;
};

// A level input: its box, its edit's text.
struct StopsLevelInput {
    bool checked = false;
    QString text;
};

class StopLevels {
public:
    StopLevels();

    // Language text 43141: what an unchecked level's edit shows.
    void ReloadTexts();
    const QString& NotSetText() const { return notSetText_; }
    bool IsNotSetText(const QString& text) const { return text == notSetText_; }

    // Takes the row (its levels only with mode -1, the chart's preset level
    // otherwise as the row carries it) and the product's rules; false when
    // the store has no product for the row's code.
    bool Load(const QMR7_CHICANG_INDENT& row, int mode, const CTradeData& store);
    void LoadProductRules(const QMR7_DATA_SYMBOL* symbol, const CTradeData& store);
    // The boxes and edits by the row's levels: a set level checked with its
    // price, an unset one unchecked with the not-set text (both unset: the
    // texts are left as they are).
    void ApplyLevelsOfCopy();

    // A quote of any product: kept in the map; the product's own becomes
    // the current quote. Returns what it changed.
    enum QuoteEffect { kQuoteKept = 0, kQuoteOwn = 1, kQuoteConversion = 2 };
    QuoteEffect OnQuote(const ProductQuote& quote, const CTradeData& store);
    // The current quote from the map, when it holds one of the product.
    void TakeStoredQuote();

    // R: a buy position's sell price, a sell position's buy price (0 before a quote).
    double Reference() const;
    bool Buying() const { return position.direction == 1; }
    double MinDistance() const;  // d_min as a price
    double MaxDistance() const;  // d_max as a price
    // True when the level fails its band; `message`, when given, gets text
    // 63441 (stop-loss) or 63447 (take-profit), "\r\n" and the band.
    bool CheckLevelRange(bool stopLoss, double value, QString* message = nullptr) const;
    // A checked level's edit text that should be drawn red.
    bool IsLevelTextOutOfRange(bool stopLoss, const QString& text) const;
    // The nearest allowed levels, from d_min.
    double LimitLevel(bool stopLoss) const;
    void UpdateRangeHints();
    // A just-checked level's text.
    QString DefaultLevelText(bool stopLoss) const;
    void SetChecked(bool stopLoss, bool checked);
    // The profit at each checked level in the account currency.
    void ComputeLevelProfits();
    double LevelValue(bool stopLoss) const;  // 0 for the not-set text
    StopsLevelInput& Input(bool stopLoss) { return stopLoss ? stopLoss_ : takeProfit_; }
    const StopsLevelInput& Input(bool stopLoss) const { return stopLoss ? stopLoss_ : takeProfit_; }

    // What a submission sends, or the message that stops it.
    struct Submission {
        bool send = false;
        double stopLoss = 0;
        double takeProfit = 0;
        QString message;
    };
    // `current` is the position as the trade store holds it.
    Submission PrepareSubmission(const _st_Data2_Pos& current) const;

    QMR7_CHICANG_INDENT position;  // the copy, without its product pointer's ownership
    StopsProduct product;
    std::map<std::string, ProductQuote> quotes;
    std::optional<ProductQuote> quote;
    QString stopLossHint;
    QString takeProfitHint;
    double stopLossProfit = 0;
    double takeProfitProfit = 0;
    QString stopLossProfitText = QStringLiteral("---");
    QString takeProfitProfitText = QStringLiteral("---");

private:
    QString notSetText_;
    StopsLevelInput stopLoss_;
    StopsLevelInput takeProfit_;
};

// The two level prices of a position counts as set from 0.001.
bool IsStopLevelSet(double level);
