/*
 * Turns the code id into text and maps its alias for the trade lookup, whose miss selects the
 * dictionary's decimals.
 */
#include "chart/intraday/intraday_product_digits.h"

#include "chart/kline/product_price_digits.h"
#include "data/price_format.h"
#include "trade/store/trade_data.h"

int GetProductPriceDigits(int32_t codeId)
{
    CTradeData* td = GetTradeData();
    if (!td->GetProductByCode(td->MapCodeAlias(CodeIdToString(codeId).toStdString())))
        return DictionaryPriceDigits(codeId);
    return GetSymbolTradeState(CodeIdToString(codeId).toStdString());
}
