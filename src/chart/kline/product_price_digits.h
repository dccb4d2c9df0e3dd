#pragma once
// The price decimals of a product when the trade side does not list it (or
// before the trade login): the market dictionary's, so a chart never shows
// EURUSD with 3 decimals for want of trade data.

#include <cstdint>

// The dictionary's decimals of the product, kept within 0..8; 3 when the
// dictionary does not know it either.
int DictionaryPriceDigits(int32_t codeId);
