// Profit of positions and conversion into the account currency.
#include "trade_store_fixture.h"

#include "trade/store/profit_conversion.h"

using ProfitConversionTest = TradeStoreTest;

TEST_F(ProfitConversionTest, UsdQuotedProfitAndTruncatedLots)
{
    SetGroup(QStringLiteral("FX01"));
    TradeProduct* p = AddSymbol(1, QStringLiteral("XAUUSD"), 2, 1, 100, QStringLiteral("XAU"));
    p->bid = 109.5;
    p->ask = 110.0;
    // Side 1 is valued at the ask here: (110.0 - 100.0) * 100 per lot * 1 lot = 1000. Side 2 uses
    // the bid, which is why opening at 109.5 gives 0 below.
    EXPECT_DOUBLE_EQ(CalcProfit(1, p, 100.0, 1), 1000);
    // Lots are cut to thousandths, not rounded: 0.0019 becomes 0.001, and 10 * 100 * 0.001 = 1.
    // Rounding would give 2.
    EXPECT_DOUBLE_EQ(CalcProfit(1, p, 100.0, 0.0019), 1);  // one thousandth of a lot
    EXPECT_DOUBLE_EQ(CalcProfit(2, p, 109.5, 3), 0);        // a sell at its open price
    EXPECT_DOUBLE_EQ(CalcProfit(2, p, 110.5, 1), 100);
    // The ask is still 110.0, yet a zero bid is enough to make the profit of side 1 zero.
    p->bid = 0;
    EXPECT_DOUBLE_EQ(CalcProfit(1, p, 100.0, 1), 0);        // no price yet
    EXPECT_DOUBLE_EQ(CalcProfit(1, nullptr, 100.0, 1), 0);
}

TEST_F(ProfitConversionTest, ConversionKindsThroughBothCrossDirections)
{
    SetGroup(QStringLiteral("FX01"));
    TradeProduct* usdjpy = AddSymbol(1, QStringLiteral("USDJPY"), 3, 1, 100000, QStringLiteral("USD"),
                                     QStringLiteral("JPY"));
    EXPECT_EQ(GetUsdQuoteKind(usdjpy->symbol), 2);
    // Kind 2: divided by the pair's own price, the buy price for side 2.
    EXPECT_DOUBLE_EQ(GetProfitConversionRate(1, usdjpy, 100, 99, 100), 1);
    // Side 2 divides by the fourth argument, 100 / 50 = 2, while side 1 above divides by the
    // fifth, 100 / 100 = 1.
    EXPECT_DOUBLE_EQ(GetProfitConversionRate(2, usdjpy, 100, 50, 100), 2);
    // A zero price returns the amount as it came, which avoids a division by zero.
    EXPECT_DOUBLE_EQ(GetProfitConversionRate(2, usdjpy, 100, 0, 100), 100);

    TradeProduct* eurgbp = AddSymbol(2, QStringLiteral("EURGBP"), 5, 1, 100000, QStringLiteral("EUR"),
                                     QStringLiteral("GBP"));
    // USD is on neither side of this pair, so the conversion needs another product. The pair's own
    // prices are passed as 0 from here on.
    EXPECT_EQ(GetUsdQuoteKind(eurgbp->symbol), 3);
    EXPECT_DOUBLE_EQ(GetProfitConversionRate(1, eurgbp, 10, 0, 0), 10);  // no rate anywhere
    TradeProduct* usdgbp = AddSymbol(3, QStringLiteral("USDGBP"), 4, 1, 100000, QStringLiteral("USD"),
                                     QStringLiteral("GBP"));
    usdgbp->ask = 0.8;
    usdgbp->bid = 0.5;
    // USDGBP is quoted per dollar, so the amount is divided: 10 / 0.8 = 12.5 with the ask for side
    // 1, and 10 / 0.5 = 20 with the bid for side 2.
    EXPECT_DOUBLE_EQ(GetProfitConversionRate(1, eurgbp, 10, 0, 0), 12.5);
    EXPECT_DOUBLE_EQ(GetProfitConversionRate(2, eurgbp, 10, 0, 0), 20);
    TradeProduct* gbpusd = AddSymbol(4, QStringLiteral("GBPUSD"), 5, 1, 100000, QStringLiteral("GBP"));
    gbpusd->ask = 1.25;
    // GBPUSD multiplies instead: 10 * 1.25 = 12.5. Both routes give the same number on purpose or
    // not, so the code id checked next is what shows that GBPUSD is chosen while USDGBP is also
    // there.
    EXPECT_DOUBLE_EQ(GetProfitConversionRate(1, eurgbp, 10, 0, 0), 12.5);
    EXPECT_EQ(GetUsdRateCodeId(eurgbp), gbpusd->quoteCodeId);
    EXPECT_EQ(GetUsdRateCodeId(usdjpy), usdjpy->quoteCodeId);
    EXPECT_EQ(GetUsdRateCodeId(nullptr), 0u);
    EXPECT_DOUBLE_EQ(GetProfitConversionRate(5, eurgbp, 10, 0, 0), 12.5);  // kind 3 for any side
    EXPECT_DOUBLE_EQ(GetProfitConversionRate(5, usdjpy, 10, 0, 0), 10);
}

TEST_F(ProfitConversionTest, PricesFallBackToTheQuoteStore)
{
    SetGroup(QStringLiteral("FX01"));
    AddEntry(QStringLiteral("GBPUSD"), 5);
    TradeProduct* gbpusd = AddSymbol(4, QStringLiteral("GBPUSD"), 5, 1, 100000, QStringLiteral("GBP"));
    int digits = 0;
    // The digits are filled in even when no price is found, so a caller can still format the zero.
    EXPECT_DOUBLE_EQ(GetProductPrice("GBPUSD", 1, &digits), 0);  // neither store has a price
    EXPECT_EQ(digits, 5);
    // The first value serves side 2 and the second side 1, as the next two checks show.
    quotes[CodeIdFromString(QStringLiteral("GBPUSD"))] = {1.2, 1.3, 1.25};
    EXPECT_DOUBLE_EQ(GetProductPrice("GBPUSD", 1, &digits), 1.3);
    EXPECT_DOUBLE_EQ(GetProductPrice("GBPUSD", 2, &digits), 1.2);
    // The product's own ask now wins over the 1.3 in the quote store.
    gbpusd->ask = 1.4;
    EXPECT_DOUBLE_EQ(GetProductPrice("GBPUSD", 1, &digits), 1.4);
    // Reset so that the 2 checked below must come from the call: it is the default for an unknown
    // code.
    digits = 0;
    EXPECT_DOUBLE_EQ(GetProductPrice("NONE", 1, &digits), 0);
    EXPECT_EQ(digits, 2);
}

TEST_F(ProfitConversionTest, NonUsdAccountsWithAndWithoutAUsdProduct)
{
    SetGroup(QStringLiteral("FX01"), QStringLiteral("USD"));
    EXPECT_DOUBLE_EQ(ConvertUsdToAccountCurrency(10), 10);
    SetGroup(QStringLiteral("FX01"), QStringLiteral("EUR"));
    EXPECT_DOUBLE_EQ(ConvertUsdToAccountCurrency(10), 10);  // no product, no quote
    AddEntry(QStringLiteral("USDEUR"), 4);
    // Only the third value is set, so the result 10 * 0.8 = 8 must come from it and not from the
    // first two.
    quotes[CodeIdFromString(QStringLiteral("USDEUR"))] = {0, 0, 0.8};
    EXPECT_DOUBLE_EQ(ConvertUsdToAccountCurrency(10), 8);
    TradeProduct* usdeur = AddSymbol(9, QStringLiteral("USDEUR"), 4);
    // The product's last price goes before the stored quote: 10 * 0.9 = 9, not 8.
    usdeur->last = 0.9;
    EXPECT_DOUBLE_EQ(ConvertUsdToAccountCurrency(10), 9);

    TradeProduct* gold = AddSymbol(1, QStringLiteral("XAUUSD"), 2, 1, 100, QStringLiteral("XAU"));
    gold->bid = 109.5;
    gold->ask = 110.0;
    // The USD profit of 10 * 100 = 1000 is converted at 0.9.
    EXPECT_DOUBLE_EQ(CalcProfit(1, gold, 100.0, 1), 900);

    double amount = 100;
    ConvertProductAmount(&amount, true, 0, 0, "XAUUSD");
    EXPECT_DOUBLE_EQ(amount, 90);
    // An unknown product sets the amount to 0, whereas a missing rate above left the amount as it
    // was.
    ConvertProductAmount(&amount, true, 0, 0, "NONE");
    EXPECT_DOUBLE_EQ(amount, 0);
}
