#pragma once
// The price decimals of a product as the trade side lists it, by the quote
// code id every pane of the intraday charts and side panels holds; the
// dictionary's when the trade data does not list the product.

#include <cstdint>

int GetProductPriceDigits(int32_t codeId);
