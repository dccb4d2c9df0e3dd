/*
 * Formats a price through FormatFixed with clamped digits and drops the minus sign from a zero.
 */
#include "platform/price_text.h"

#include "platform/locale_numbers.h"

#include <algorithm>
#include <cmath>

namespace platform {

QString FormatPriceText(double price, int digits)
{
    digits = std::clamp(digits, 0, 10);
    if (!std::isfinite(price))
        return QStringLiteral("--");
    QString text = QString::fromStdString(FormatFixed(price, digits));
    // At 2 digits, -0.001 rounded to "-0.00" becomes "0.00"; "-0.01" keeps its sign.
    if (text.startsWith(QLatin1Char('-')) &&
        std::all_of(text.begin() + 1, text.end(), [](QChar c) { return c == QLatin1Char('0') || c == QLatin1Char('.'); }))
        text.remove(0, 1);
    return text;
}

}  // namespace platform
