// The tile's texts: the price cut for the enlarged digits, the rules of
// products the trade side does not hold, and direction hints.
#include "quote/tiles/tile_price_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(TilePriceText, SplitPriceCutsAroundThePipDigits)
{
    struct Case {
        const char* text;
        int pip;
        const char *head, *big, *tail;
    };
    const Case cases[] = {
        {"1.23456", 10, "1.23", "45", "6"},
        {"1234.5", 10, "12", "34.", "5"},
        {"1234.56", 1, "1234.", "56", ""},
        {"156.123", 10, "156.", "12", "3"},
        {"12.5", 100, "", "", "12.5"},  // point in the tail, nothing before the big digits
        {"123", 100, "", "", "123"},    // shorter than n + 2
        {"7", 1, "", "", "7"},
        {"", 10, "", "", ""},
    };
    for (const Case& c : cases) {
        const SplitPriceText s = SplitPrice(QString::fromLatin1(c.text), c.pip);
        EXPECT_EQ(s, (SplitPriceText{QLatin1String(c.head), QLatin1String(c.big), QLatin1String(c.tail)}))
            << c.text << " p " << c.pip;
    }
}

TEST(TilePriceText, PriceTextShowsTheStepJustBelowAndClampsDigits)
{
    EXPECT_EQ(TilePriceText(1.23455999, 5), QStringLiteral("1.23456"));
    EXPECT_EQ(TilePriceText(2.5, 0), QStringLiteral("3"));
    EXPECT_EQ(TilePriceText(1.0, 40), QStringLiteral("1.00000000"));  // digits held at 8
    EXPECT_DOUBLE_EQ(TileTolerance(0), 0.1);
    EXPECT_DOUBLE_EQ(TileTolerance(-3), 0.1);
    EXPECT_NEAR(TileTolerance(5), 1e-6, 1e-12);
}

TEST(TilePriceText, CodeRulesOfProductsTheTradeSideLacks)
{
    struct Case {
        const char* code;
        int digits, pip;
    };
    const Case cases[] = {
        {"USDX", 2, 1}, {"CLWTI", 2, 1}, {"LLG", 2, 1}, {"GOLDX", 2, 1},   // gold configured as GOLDX
        {"LLS", 3, 1},  {"SILV", 3, 1},                                     // silver configured as SILV
        {"EURJPY", 3, 10}, {"EURUSD", 5, 10}, {"", 5, 10},
    };
    for (const Case& c : cases) {
        const TileCodeRule rule = TileRuleForCode(QString::fromLatin1(c.code), QStringLiteral("GOLDX"),
                                                  QStringLiteral("SILV"));
        EXPECT_EQ(rule.digits, c.digits) << c.code;
        EXPECT_EQ(rule.pipFactor, c.pip) << c.code;
    }
    // Unconfigured codes match nothing.
    EXPECT_EQ(TileRuleForCode(QString(), QString(), QString()).digits, 5);
}

TEST(TilePriceText, HintsAndDirections)
{
    EXPECT_EQ(TileDirectionHint(0x0000FF01u, 0), 1);
    EXPECT_EQ(TileDirectionHint(0x0000FF01u, 1), -1);
    EXPECT_EQ(TileDirectionHint(0x00005A5Au, 0), 0);
    EXPECT_EQ(TileDirectionHint(0x00005A5Au, 1), 0);
    // Within a tenth of the last digit: no move.
    EXPECT_EQ(TilePriceDirection(1.100004, 1.1, 5), 0);
    EXPECT_EQ(TilePriceDirection(1.10001, 1.1, 5), 1);
    EXPECT_EQ(TilePriceDirection(1.09999, 1.1, 5), -1);
    EXPECT_EQ(TilePriceDirection(0, 1.1, 5), 0);
    EXPECT_EQ(TileQuoteValue(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(TileQuoteValue(std::numeric_limits<float>::infinity()), 0);
    EXPECT_FLOAT_EQ(static_cast<float>(TileQuoteValue(1.5f)), 1.5f);
}

}  // namespace
