#include "chart/intraday/intraday_product_digits.h"

#include "data/price_format.h"
#include "trade/store/trade_data.h"

int GetProductPriceDigits(int32_t codeId)
{
    return GetSymbolTradeState(CodeIdToString(codeId).toStdString());
}
