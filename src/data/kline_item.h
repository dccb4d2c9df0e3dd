#pragma once
// The bar record lives with the market-data library that writes the cache
// files; the store and the formula engine use that one definition.
#include "libs/marketdata/kline_item.h"
