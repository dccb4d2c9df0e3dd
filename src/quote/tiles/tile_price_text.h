#pragma once
// The texts a quick-trade tile shows, kept apart from its painting so that
// they can be checked without a screen: the price split into a small head,
// two enlarged digits and a small tail, the digits and point size of a
// product the trade side does not know, and the price directions.
// Qt Core only.

#include <QString>

#include <cstdint>

// A price text cut for the enlarged digits.
struct SplitPriceText {
    QString head;
    QString big;
    QString tail;
    bool operator==(const SplitPriceText&) const = default;
};

// pipFactor: price units per point (1, 10, 100 ...). A text too short for
// the cut is all tail.
SplitPriceText SplitPrice(const QString& text, int pipFactor);

// Digits are held to 0 .. 8 before any 10^-digits is taken.
int ClampTileDigits(int digits);
// The price with digits decimals, nudged up by 10^-(digits+2) so that a
// value stored just below a step shows that step.
QString TilePriceText(double price, int digits);
// The tolerance of price comparisons at digits: 10^-(digits+1), 0.1 at 0.
double TileTolerance(int digits);

// Digits and pip factor of a product the trade side does not hold, by code.
struct TileCodeRule {
    int digits = 5;
    int pipFactor = 10;
};
TileCodeRule TileRuleForCode(const QString& code, const QString& goldCode, const QString& silverCode);

// A direction hint of the quote's flags word (byte 0 buy, byte 1 sell):
// only -1, 0 and +1 are hints; anything else (the store keeps other values
// there for some kinds) is none (0).
int TileDirectionHint(uint32_t flags, int byte);
// +1, -1 or 0 of now against before at digits; 0 when either is no price.
int TilePriceDirection(double now, double before, int digits);
// A quote value that is a price: finite and not the empty marker, else 0.
double TileQuoteValue(float value);
