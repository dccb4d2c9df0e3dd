/*
 * Rounds, combines and formats prices and volumes, and packs short codes into integers. The
 * functions that add, subtract, multiply and divide prices first turn each operand into a whole
 * number of small units through Scale, so that binary fractions do not build up in the result.
 * Formatters that take a float test IsMissingValue before anything else, because the missing
 * marker is a NaN and ordinary comparisons with it fail.
 */
#include "data/price_format.h"

#include "app/common/common_helpers.h"
#include "platform/text_codec.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {
float MakeMissing()
{
    const uint32_t bits = 0xFFFFFFFFu;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Every price of a push is rounded: the powers come from a table made by
// std::pow itself, so each value keeps its bits.
double Pow10(int n)
{
    // Powers outside this range are still correct; they just go to std::pow on each call.
    constexpr int kLow = -30, kHigh = 30;
    static const std::array<double, kHigh - kLow + 1> kPowers = [] {
        std::array<double, kHigh - kLow + 1> powers{};
        for (int i = kLow; i <= kHigh; ++i)
            powers[static_cast<size_t>(i - kLow)] = std::pow(10.0, i);
        return powers;
    }();
    return n >= kLow && n <= kHigh ? kPowers[static_cast<size_t>(n - kLow)] : std::pow(10.0, n);
}

bool NearZero4(double v) { return std::fabs(RoundToDigitsDouble(4, v)) <= 1e-5; }

// "%0.2f" of a scaled value with trailing zeros, then the point, removed.
QString Scaled(double v, const char* unit)
{
    // Two decimals guarantee a point in the text, so the loop cannot eat zeros of the whole part:
    // 100 goes "100.00", "100.", "100".
    QString text = QString::asprintf("%0.2f", v);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text + QLatin1String(unit);
}

// R(v): scaled and rounded half away from zero at the operand's sign.
int64_t Scale(double v, double s, bool positive, double half = 0.5)
{
    // The cast cuts towards zero, so half must be added for positive and subtracted for negative
    // values: -12.5 becomes -13. The caller decides the sign, and zero may take either branch
    // because both cut to 0.
    return static_cast<int64_t>(positive ? v * s + half : v * s - half);
}
}  // namespace

// As a NaN this is unequal even to itself, so test for it with IsMissingValue, not with ==.
const float g_fMissingValue = MakeMissing();

bool IsMissingValue(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // Compares bits, so a NaN with another pattern does not count as missing.
    return bits == 0xFFFFFFFFu;
}

namespace {
// Whether value shows as zero at digits decimals.
bool RoundsToZero(double value, int digits)
{
    const double r = RoundToDigitsDouble(digits, value) - RoundToDigitsDouble(digits, 0);
    // The margin is a tenth of the last shown decimal: 0.001 for two digits.
    const double m = digits == 0 ? 0.1 : Pow10(-(digits + 1));
    return -m <= r && r <= m;
}

// Fixed-point text, nudged so that a binary ...5 rounds up.
QString FormatNudged(double value, int digits)
{
    // 1.005 is stored slightly below its decimal value and would print as "1.00"; with 0.0001
    // added it prints as "1.01". The nudge is positive for negative values as well.
    return QString::asprintf("%0.*f", digits, value + Pow10(-(digits + 2)));
}
}  // namespace

QString FormatPriceOrZero(double value, int digits)
{
    return RoundsToZero(value, digits) ? QStringLiteral("0.00") : FormatNudged(value, digits);
}

QString FormatPriceOrDash(bool keepZeros, double value, int digits)
{
    return !keepZeros && RoundsToZero(value, digits) ? QStringLiteral("---") : FormatNudged(value, digits);
}

QString FormatPrice(float value, int digits, bool keepZeros)
{
    if (IsMissingValue(value))
        return QStringLiteral("---");
    if (!keepZeros && NearZero4(value))
        return QStringLiteral("---");
    // Stops a tiny negative value or a negative zero from printing as "-0.00" when zeros are kept.
    const double v = (value > -1e-8 && value < 1e-8) ? 0.0 : value;
    return QString::asprintf("%0.*f", digits, v);
}

int32_t VolumeToInt32(float value)
{
    // The missing marker ends here too; converting a NaN to an integer is undefined.
    if (std::isnan(value))
        return 0;
    // 2^31 is exact in float; every float below it converts without overflow.
    if (value >= 2147483648.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

QString FormatVolume(float value)
{
    if (IsMissingValue(value))
        return QStringLiteral("---");
    // The sign is kept and both directions are shortened: -1500000 gives "-1.5M".
    if (value >= 1e6f || value <= -1e6f)
        return Scaled(value / 1e6, "M");
    if (value >= 1000.0f || value <= -1000.0f)
        return Scaled(value / 1000.0, "K");
    return QString::asprintf("%.0f", static_cast<double>(value));
}

QString FormatAmount(float value)
{
    if (IsMissingValue(value))
        return QStringLiteral("---");
    // Without this a tiny negative amount would print as "-0".
    if (NearZero4(value))
        value = 0;
    // Only positive amounts are shortened, unlike in FormatVolume: -2500 stays "-2500".
    if (value >= 1e6f)
        return Scaled(value / 1e6, "M");
    if (value >= 1000.0f)
        return Scaled(value / 1000.0, "K");
    return QString::asprintf("%.0f", static_cast<double>(value));
}

double RoundPrice(int digits, double value)
{
    const int k = digits + 1;
    // Keeps one digit more than wanted and cuts the rest; that last digit d then decides. With two
    // digits, 1236 has d = 6 and becomes 1240, so 1.24, while 1234 becomes 1230. The remainder
    // takes the sign of v, hence the mirrored negative branches.
    int64_t v = static_cast<int64_t>(value * Pow10(k));
    const int64_t d = v % 10;
    if (d >= 1 && d <= 4)
        v -= d;
    else if (d >= 5)
        v = v + 10 - d;
    else if (d <= -1 && d >= -4)
        v -= d;
    else if (d <= -5)
        v = v - 10 - d;
    return static_cast<double>(v) * Pow10(-k);
}

double RoundByText(int digits, double value) { return RoundToDigitsDouble(digits, value); }

double MultiplyPrices(int digits, double x, double y)
{
    // Zero digits means working in thousandths, not whole units. Only the operands are rounded,
    // not the product: with two digits, 1.5 times 2.25 is 150 * 225 / 100 / 100 = 3.375.
    const double s = digits == 0 ? 1000.0 : Pow10(digits);
    return static_cast<double>(Scale(x, s, x > 0)) * static_cast<double>(Scale(y, s, y > 0)) / s / s;
}

double MultiplyByHundredths(int64_t count, double x)
{
    // x is rounded to whole hundredths before multiplying: 3 times 1.256 is 3 * 126 / 100 = 3.78.
    return static_cast<double>(count) * static_cast<double>(Scale(x, 100, x > 0)) / 100.0;
}

double SubtractPrice(int digits, double x, double y)
{
    const double s = digits == 0 ? 1000.0 : Pow10(digits);
    const double m = digits == 0 ? 0.1 : Pow10(-(digits + 1));
    auto pos = [&](double v) { return RoundToDigitsDouble(digits, v) > m; };
    // The 0.501 makes up for products that fall just short of a half: 1.005 * 100 comes out
    // slightly below 100.5, and adding only 0.5 would cut it to 100 instead of 101.
    return static_cast<double>(Scale(x, s, pos(x), 0.501) - Scale(y, s, pos(y), 0.501)) / s;
}

double AddPrices(int digits, double x, double y)
{
    const double s = digits == 0 ? 1000.0 : Pow10(digits);
    // The sign test uses four decimals whatever digits is.
    auto pos = [](double v) { return RoundToDigitsDouble(4, v) > 1e-5; };
    return static_cast<double>(Scale(x, s, pos(x)) + Scale(y, s, pos(y))) / s;
}

double DividePrice(int digits, double x, double y)
{
    // Operands keep one decimal more than digits asks for. The scale cancels in the quotient, so
    // it is not divided out: 1.0 by 0.25 is 1000 / 250 = 4.
    const double s = digits == 0 ? 1000.0 : Pow10(digits + 1);
    const int rd = digits == 0 ? 0 : digits + 1;
    const double m = digits == 0 ? 0.1 : Pow10(-(digits + 2));
    auto pos = [&](double v) { return RoundToDigitsDouble(rd, v) > m; };
    // A divisor that rounds to zero gives 0 instead of an infinity.
    if (std::fabs(RoundToDigitsDouble(rd, y)) <= m)
        return 0;
    const int64_t rx = Scale(x, s, pos(x), 0.501);
    const int64_t ry = Scale(y, s, pos(y), 0.501);
    return ry == 0 ? static_cast<double>(rx) : static_cast<double>(rx) / static_cast<double>(ry);
}

int DiffInPoints(int digits, double a, double b)
{
    const double p = Pow10(digits);
    // Each price becomes whole points before subtracting: with four digits, 1.1050 and 1.1047 give
    // 11050 - 11047 = 3. The scaled prices must fit an int.
    return static_cast<int>(a * p + 0.501) - static_cast<int>(b * p + 0.501);
}

double PriceDiffTimesPower(int digits, double a, double b) { return (a - b) * Pow10(digits); }
double ScaleByPowerOfTen(int digits, double a) { return a * Pow10(digits); }

double PriceDiffInSteps(int digits, uint8_t stepMultiplier, double a, double b)
{
    // A multiplier of 0 counts as 1, which avoids dividing by zero. With two digits and a
    // multiplier of 5, a difference of 0.10 is 0.10 / 0.05 = 2 steps.
    const double e = stepMultiplier == 0 ? 1 : stepMultiplier;
    if (digits == 1)
        return (static_cast<int>(10 * a + 0.501) - static_cast<int>(10 * b + 0.501)) / e;
    return (a - b) / (e * Pow10(-digits));
}

int IntLog10(int64_t k)
{
    int n = 0;
    // Counts the digits after the first: 1000 gives 3. Zero and negative values give 0.
    while (k > 9) {
        k /= 10;
        ++n;
    }
    return n;
}

int32_t CodeIdFromString(const QString& code)
{
    const QByteArray bytes = code.toLatin1();
    uint32_t id = 0;
    // The first character goes into the lowest byte, so "AB" gives 0x4241; characters after the
    // fourth are ignored. The cast to uint8_t keeps bytes from 0x80 up from spreading their sign
    // over the others.
    for (int i = 0; i < 4 && i < bytes.size(); ++i)
        id |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << (8 * i);
    return static_cast<int32_t>(id);
}

QString CodeIdToString(int32_t codeId)
{
    // One allocation: the lists ask for thousands of these per refill.
    const auto id = static_cast<uint32_t>(codeId);
    QChar text[4];
    int length = 0;
    for (; length < 4; ++length) {
        // Reads from the lowest byte, matching CodeIdFromString, and a zero byte ends the code, so
        // id 0 gives an empty string.
        const char c = static_cast<char>((id >> (8 * length)) & 0xFF);
        if (c == 0)
            break;
        text[length] = QLatin1Char(c);
    }
    return QString(text, length);
}

QString GetNameAfterSlash(const QString& text)
{
    const qsizetype p = text.lastIndexOf(QLatin1Char('/'));
    // "a/b/c" gives "c", and a trailing slash gives an empty string.
    return p < 0 ? text : text.mid(p + 1);
}

std::string GetNameAfterSlashA(const std::string& text)
{
    return platform::QStringToGbk(GetNameAfterSlash(platform::GbkToQString(text)));
}

double GetPointSize(int digits, int ratio) { return Pow10(-digits) * ratio; }

QString FormatDouble(int decimals, double value)
{
    // Limits the precision, so a negative count prints no decimals.
    return QString::asprintf("%.*f", std::clamp(decimals, 0, 17), value);
}
