#pragma once
// Profit of a position and conversion of amounts into the account currency
// through USD quotes: prices from the trade products first, from the quote
// store when a product has none.
#include <cstdint>
#include <string>

class TradeProduct;
struct QMR7_DATA_SYMBOL;

// 1 profit currency USD, 2 base currency USD, 3 cross, 0 no symbol.
int GetUsdQuoteKind(const QMR7_DATA_SYMBOL* symbol);
uint32_t GetUsdRateCodeId(const TradeProduct* product);
// Side 2 the buy (bid) price, any other side the sell (ask) price; digits is
// raised to the symbol's digits and to at least 2.
double GetProductPrice(const std::string& code, int side, int* digits);
double ConvertUsdToAccountCurrency(double amount);
double GetProfitConversionRate(int side, const TradeProduct* product, double amount, double buyPrice,
                               double sellPrice);
double CalcProfit(int side, const TradeProduct* product, double openPrice, double lots);
