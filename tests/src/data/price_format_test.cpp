/*
 * Pins down the exact texts and numbers produced by the price helpers: display strings, rounding
 * and arithmetic at a given number of digits, code ids packed from text, and the conversion of
 * float volumes to integers. The functions are called directly with no shared setup, so the cases
 * are independent. Most of the cases sit on boundaries such as zero, the missing value and the
 * int32 limits.
 */
#include "data/price_format.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(PriceFormatTest, DisplayTexts)
{
    // A price that rounds to zero prints as "0.00" whatever its digits. The last argument of
    // FormatPrice decides whether zero is a price or a dash. FormatVolume shortens -2500 to
    // "-2.5K", but FormatAmount leaves it whole and shortens only much larger values.
    struct Case {
        QString got;
        const char* want;
    } cases[] = {
        {FormatPriceOrZero(0.00004, 4), "0.00"},
        {FormatPriceOrZero(1.23455, 4), "1.2346"},
        {FormatPriceOrDash(false, 0, 2), "---"},
        {FormatPriceOrDash(true, 0, 2), "0.00"},
        {FormatPrice(g_fMissingValue, 2, true), "---"},
        {FormatPrice(0.0f, 2, false), "---"},
        {FormatPrice(0.0f, 2, true), "0.00"},
        {FormatPrice(1.5f, 3, false), "1.500"},
        {FormatVolume(1500000), "1.5M"},
        {FormatVolume(2000), "2K"},
        {FormatVolume(-2500), "-2.5K"},
        {FormatVolume(999), "999"},
        {FormatVolume(g_fMissingValue), "---"},
        {FormatAmount(-2500), "-2500"},
        {FormatAmount(0.000001f), "0"},
        {FormatAmount(1234567), "1.23M"},
        {FormatAmount(g_fMissingValue), "---"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, QString::fromLatin1(c.want));
    EXPECT_TRUE(IsMissingValue(g_fMissingValue));
    EXPECT_FALSE(IsMissingValue(0.0f));
}

TEST(PriceFormatTest, RoundingAndArithmetic)
{
    EXPECT_DOUBLE_EQ(RoundPrice(2, 1.235), 1.24);
    // Halves round away from zero, so both signs give the same magnitude.
    EXPECT_DOUBLE_EQ(RoundPrice(2, -1.235), -1.24);
    EXPECT_DOUBLE_EQ(RoundPrice(2, 1.2349), 1.23);
    // A zero divisor gives 0 instead of infinity.
    EXPECT_DOUBLE_EQ(DividePrice(2, 1, 0), 0);
    EXPECT_DOUBLE_EQ(DividePrice(2, 3, 1.5), 2);
    EXPECT_NEAR(AddPrices(5, 1.10001, 0.00012), 1.10013, 1e-12);
    EXPECT_NEAR(SubtractPrice(2, 1.25, 0.1), 1.15, 1e-12);
    // The product keeps its third decimal although two digits are passed, so the result is not
    // rounded to them.
    EXPECT_NEAR(MultiplyPrices(2, 1.5, 2.25), 3.375, 1e-12);
    EXPECT_NEAR(MultiplyByHundredths(3, 1.25), 3.75, 1e-12);
    EXPECT_EQ(DiffInPoints(4, 1.1005, 1.1000), 5);
    EXPECT_NEAR(PriceDiffInSteps(1, 0, 10.5, 10.0), 5, 1e-12);
    // 0.10 is 10 points at two digits, and a step of 5 points makes that 2 steps. The step of 0 in
    // the case above counts as one point.
    EXPECT_NEAR(PriceDiffInSteps(2, 5, 1.10, 1.00), 2, 1e-9);
    EXPECT_EQ(IntLog10(9), 0);
    EXPECT_EQ(IntLog10(1000), 3);
}

TEST(PriceFormatTest, CodeIdsBothWays)
{
    const int32_t au = CodeIdFromString(QStringLiteral("AU"));
    // The first character goes into the lowest byte: 0x41 | 0x5500 = 0x5541. Four bytes fit, so
    // longer codes are cut and "USDJPY" returns as "USDJ".
    EXPECT_EQ(au, 'A' | ('U' << 8));
    EXPECT_EQ(CodeIdToString(au), QStringLiteral("AU"));
    const int32_t four = CodeIdFromString(QStringLiteral("XAUU"));
    EXPECT_EQ(CodeIdToString(four), QStringLiteral("XAUU"));
    EXPECT_EQ(CodeIdToString(CodeIdFromString(QStringLiteral("USDJPY"))), QStringLiteral("USDJ"));
    EXPECT_EQ(GetNameAfterSlash(QStringLiteral("a/b/c")), QStringLiteral("c"));
    EXPECT_EQ(GetNameAfterSlash(QStringLiteral("abc")), QStringLiteral("abc"));
}

}  // namespace

TEST(PriceFormatTest, PointSizeAndPlainDecimals)
{
    // The size is the step times ten to the minus digits: 10 * 0.00001 = 0.0001.
    EXPECT_DOUBLE_EQ(GetPointSize(5, 10), 0.0001);
    EXPECT_DOUBLE_EQ(GetPointSize(2, 1), 0.01);
    EXPECT_DOUBLE_EQ(GetPointSize(0, 3), 3.0);
    EXPECT_EQ(FormatDouble(3, 1.23456), QStringLiteral("1.235"));
    EXPECT_EQ(FormatDouble(-1, 7.0), QStringLiteral("7"));
}

// Converting a float outside the int32 range is undefined in C++, so such values are clamped to
// the limits and NaN becomes 0. Values in range lose their fraction towards zero, -12.9 giving
// -12.
TEST(PriceFormatTest, VolumeToInt32HoldsWhatTheWireSends)
{
    const struct {
        float volume;
        int32_t count;
    } cases[] = {
        {0.0f, 0},
        {12.9f, 12},
        {-12.9f, -12},
        {2147483520.0f, 2147483520},  // the largest float below 2^31
        {2147483648.0f, INT32_MAX},
        {1e20f, INT32_MAX},
        {-2147483648.0f, INT32_MIN},
        {-1e20f, INT32_MIN},
        {std::numeric_limits<float>::infinity(), INT32_MAX},
        {-std::numeric_limits<float>::infinity(), INT32_MIN},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {g_fMissingValue, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VolumeToInt32(c.volume), c.count) << c.volume;
}
