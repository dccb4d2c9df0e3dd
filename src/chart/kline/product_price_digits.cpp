#include "chart/kline/product_price_digits.h"

#include "data/market_stores.h"

#include <algorithm>

int DictionaryPriceDigits(int32_t codeId)
{
    SymbolInfo info;
    if (!GetData()->Dict().GetSymbolInfo(codeId, info))
        return 3;
    // A broken record must not ask printf for hundreds of decimals.
    return std::clamp(int(info.digits), 0, 8);
}
