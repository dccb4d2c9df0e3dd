#pragma once
// What the depth and market panels share: a quote number by float index
// (a non-finite one reads as the missing marker), the present and non-zero
// tests, the compare colour against a reference and the panel colours of
// the skin. UI thread only.

#include "platform/colorref.h"

#include <cstdint>

struct MarketInfo;

namespace quote_panel {

// Float n of the quote's number block (byte 4n).
float Value(const MarketInfo& quote, int index);
// Not the missing marker.
bool Present(float value);
// Present and away from 0 by more than 1e-5 once rounded to 4 decimals.
bool NonZero(float value);
// Chart colour index 35 above the reference by more than 10^-(digits+1),
// 37 below it by more, else 36.
int CompareColorIndex(float value, float reference, int digits);
// The dark or the light value by the configuration's skin.
COLORREF SkinColour(COLORREF dark, COLORREF light);

}  // namespace quote_panel
