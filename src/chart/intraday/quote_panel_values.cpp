/*
 * Reads single numbers out of a quote record and judges them for the panels: missing, zero, above
 * or below a reference, with a helper that picks a colour by skin.
 */
#include "chart/intraday/quote_panel_values.h"

#include "app/common/common_helpers.h"
#include "app/config/config.h"
#include "data/quote_store.h"

#include <cmath>

namespace quote_panel {

float Value(const MarketInfo& quote, int index)
{
    const float v = quote.F(size_t(index) * 4);
    return std::isfinite(v) ? v : quote_record::EmptyValue();
}

bool Present(float value) { return !quote_record::IsEmptyValue(value) && std::isfinite(value); }

bool NonZero(float value)
{
    return Present(value) && std::fabs(RoundToDigits(4, value) - RoundToDigits(4, 0.0f)) > 1e-5f;
}

int CompareColorIndex(float value, float reference, int digits)
{
    // With 2 digits the tolerance is 0.001, so 10.01 against 10.00 gives 35, while mere float
    // noise stays 36.
    const float tolerance = float(std::pow(10.0, -(digits + 1)));
    const float d = value - reference;
    if (d > tolerance)
        return 35;
    if (d < -tolerance)
        return 37;
    return 36;
}

COLORREF SkinColour(COLORREF dark, COLORREF light) { return GetConfig()->IsWhiteSkin() ? light : dark; }

}  // namespace quote_panel
