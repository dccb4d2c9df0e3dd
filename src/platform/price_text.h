#pragma once
// Price texts independent of the process locale, for windows and model code
// alike.

#include <QString>

namespace platform {

// A price with 0 to 10 decimals (the digits are clamped), "--" when it is not
// finite; a value that rounds to zero prints without a sign.
QString FormatPriceText(double price, int digits);

}  // namespace platform
