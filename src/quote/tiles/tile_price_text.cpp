/*
 * Turns prices into tile texts and compares them at the precision shown. The functions keep no
 * state, and those that take digits clamp them first, so an odd digit count cannot upset the
 * powers of ten. TilePriceDirection builds on TileTolerance.
 */
#include "quote/tiles/tile_price_text.h"

#include "app/common/common_helpers.h"
#include "platform/locale_numbers.h"

#include <algorithm>
#include <cmath>

SplitPriceText SplitPrice(const QString& text, int pipFactor)
{
    // n is the number of tail digits, one for each factor of ten: 1 gives 0, 10 gives 1 and 100
    // gives 2.
    int n = 0;
    for (int p = std::max(pipFactor, 1); p >= 10; p /= 10)
        ++n;
    const auto length = static_cast<int>(text.size());
    SplitPriceText out;
    if (length - n < 2) {
        out.tail = text;
        return out;
    }
    const QString lastN = text.right(n);
    if (!lastN.contains(QLatin1Char('.'))) {
        // "1.23456" with factor 10 becomes "1.23", "45" and "6". If the point falls inside the big
        // part it is widened by one to keep two digits: "123.4" becomes "1", "23." and "4".
        int bigStart = length - n - 2;
        int bigLength = 2;
        if (text.mid(bigStart, 2).contains(QLatin1Char('.')) && bigStart > 0) {
            --bigStart;
            bigLength = 3;
        }
        out.head = text.left(bigStart);
        out.big = text.mid(bigStart, bigLength);
        out.tail = lastN;
        return out;
    }
    // The point is in the tail: the big digits stand before it.
    const int tailLength = n + 1;
    const int bigStart = length - tailLength - 2;
    if (bigStart < 0) {
        out.tail = text;
        return out;
    }
    out.head = text.left(bigStart);
    out.big = text.mid(bigStart, 2);
    out.tail = text.right(tailLength);
    return out;
}

int ClampTileDigits(int digits) { return std::clamp(digits, 0, 8); }

QString TilePriceText(double price, int digits)
{
    digits = ClampTileDigits(digits);
    return QString::fromStdString(platform::FormatFixed(price + std::pow(10.0, -(digits + 2)), digits));
}

double TileTolerance(int digits)
{
    digits = ClampTileDigits(digits);
    return digits == 0 ? 0.1 : std::pow(10.0, -(digits + 1));
}

TileCodeRule TileRuleForCode(const QString& code, const QString& goldCode, const QString& silverCode)
{
    // The empty checks keep an unset silver or gold code from matching an empty product code.
    if ((!silverCode.isEmpty() && code == silverCode) || code == QLatin1String("LLS"))
        return {3, 1};
    if ((!goldCode.isEmpty() && code == goldCode) || code == QLatin1String("LLG") ||
        code == QLatin1String("CLWTI") || code == QLatin1String("USDX"))
        return {2, 1};
    if (code.contains(QLatin1String("JPY")))
        return {3, 10};
    return {5, 10};
}

int TileDirectionHint(uint32_t flags, int byte)
{
    // The cast to a signed byte turns 0xFF into -1: flags 0x0000FF01 give 1 for byte 0 and -1 for
    // byte 1. byte must be 0 to 3, as a wider shift is undefined.
    const auto hint = static_cast<int8_t>(static_cast<uint8_t>(flags >> (8 * byte)));
    return hint == 1 || hint == -1 ? hint : 0;
}

int TilePriceDirection(double now, double before, int digits)
{
    if (std::fabs(now) <= 1e-6 || std::fabs(before) <= 1e-6)
        return 0;
    digits = ClampTileDigits(digits);
    // Both prices are rounded first, so only a change of a shown step counts: at 2 digits 1.231 to
    // 1.234 is 0, and 1.23 to 1.24 is 1. The tolerance absorbs floating-point noise.
    const double diff = RoundToDigitsDouble(digits, now) - RoundToDigitsDouble(digits, before);
    const double t = TileTolerance(digits);
    return diff > t ? 1 : diff < -t ? -1 : 0;
}

double TileQuoteValue(float value)
{
    if (!std::isfinite(value))
        return 0;
    return value;
}
