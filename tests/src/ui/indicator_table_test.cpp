/*
 * Checks indicator lookup by name and the number formatting used for indicator values. Lookups
 * return pointers into one shared table, so row positions and shared level arrays can be tested
 * directly. Formatting modes -2 and -3 depend on registered functions, which the second test
 * installs first and clears near its end.
 */
#include "ui/controls/indicator_table.h"

#include "data/price_format.h"

#include <gtest/gtest.h>

TEST(IndicatorTable, FindsRowsByExactName)
{
    const IndicatorInfo* macd = FindIndicatorInfo(QStringLiteral("MACD"));
    ASSERT_NE(macd, nullptr);
    // Subtracting the table's start gives the row index, so inserting or reordering rows before
    // MACD breaks this check.
    EXPECT_EQ(macd - IndicatorInfoTable().data(), 3);
    EXPECT_EQ(macd->decimalsA, -1);

    const IndicatorInfo* rsi = FindIndicatorInfo(QStringLiteral("RSI"));
    ASSERT_NE(rsi, nullptr);
    ASSERT_EQ(rsi->levelCount, 5);
    EXPECT_FLOAT_EQ(rsi->levels[2], 50.0f);
    // This compares addresses, not level values; equal copies would fail.
    EXPECT_EQ(rsi->levels, FindIndicatorInfo(QStringLiteral("W&R"))->levels) << "one shared set of levels";

    const IndicatorInfo* last = FindIndicatorInfo(QStringLiteral("BDDTQ"));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last - IndicatorInfoTable().data(), 50);
    EXPECT_EQ(last->decimalsB, 3);

    // Lookup is case-sensitive, and a miss or null name yields nullptr.
    EXPECT_EQ(FindIndicatorInfo(QStringLiteral("macd")), nullptr);
    EXPECT_EQ(FindIndicatorInfo(QStringLiteral("NOPE")), nullptr);
    EXPECT_EQ(FindIndicatorInfo(QString()), nullptr);
}

TEST(IndicatorTable, FormatPriceTextModes)
{
    // The market data's texts come from the store, as the terminal registers them.
    SetMarketValueTexts({&FormatPrice, &FormatVolume, &FormatAmount});
    // Decimals matter in mode -1: 1.23456 with 3 gives 1.235. Tiny negatives must lose their sign
    // when rounded to zero.
    struct Case {
        int mode;
        float value;
        int decimals;
        const char* text;
    } cases[] = {
        {2, 1500000.0f, 0, "1.5M"},   {2, 2000000.0f, 0, "2M"},    {2, 12345.0f, 0, "12.35K"},
        {2, 999.5f, 0, "999.50"},     {3, -2500000.0f, 0, "-2.5M"}, {0, 1000.0f, 5, "1K"},
        {1, -1e-9f, 0, "0.0"},        {-1, -1e-9f, 2, "0.00"},     {-1, 1.23456f, 3, "1.235"},
        {-1, 12.0f, 0, "12"},
    };
    for (const Case& c : cases) {
        QString out;
        EXPECT_EQ(FormatPriceText(out, c.mode, c.value, c.decimals), QString::fromLatin1(c.text))
            << c.mode << " " << c.value;
    }
    QString out;
    EXPECT_EQ(FormatPriceText(out, -1, g_fMissingValue, 2), QStringLiteral("---"));
    EXPECT_EQ(FormatPriceText(out, -2, 12345.0f, 2), FormatVolume(12345.0f));
    EXPECT_EQ(FormatPriceText(out, -3, 12345.0f, 2), FormatAmount(12345.0f));

    // Clearing the registration empties mode -2 output, while mode 2 still works.
    SetMarketValueTexts({});
    EXPECT_EQ(FormatPriceText(out, -2, 12345.0f, 2), QString());
    EXPECT_EQ(FormatPriceText(out, 2, 12345.0f, 0), QStringLiteral("12.35K")) << "own modes need nothing";
}
