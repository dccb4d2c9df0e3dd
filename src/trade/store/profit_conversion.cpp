/*
 * Works out a position's profit from current prices and converts amounts through USD into the
 * account's currency. CalcProfit turns the price move into points, scales them by contract size
 * and lots, and multiplies by GetProfitConversionRate, which goes from the profit currency to USD
 * and on through ConvertUsdToAccountCurrency. A conversion step that finds no rate leaves the
 * amount as it was.
 */
#include "trade/store/profit_conversion.h"

#include "trade/store/trade_data.h"

#include "data/price_format.h"

#include <cmath>

namespace {
// A price that rounds to zero at four decimals counts as missing; this also keeps such values out
// of the divisions below.
bool ZeroAtFour(double v) { return std::fabs(RoundPrice(4, v)) <= 1e-5; }
const QString kUsd = QStringLiteral("USD");
}  // namespace

int GetUsdQuoteKind(const QMR7_DATA_SYMBOL* s)
{
    if (!s)
        return 0;
    // Tested before the base currency, so a symbol with USD on both sides is kind 1.
    if (s->strProfitCurrency_ == kUsd)
        return 1;
    if (s->strBaseCurrency_ == kUsd)
        return 2;
    return 3;
}

uint32_t GetUsdRateCodeId(const TradeProduct* product)
{
    if (!product)
        return 0;
    const int kind = GetUsdQuoteKind(product->symbol);
    if (kind == 1 || kind == 2)
        return product->quoteCodeId;
    if (kind != 3)
        return 0;
    CTradeData* td = GetTradeData();
    const QString currency = product->symbol->strProfitCurrency_;
    // For a profit currency of GBP this tries GBPUSD first, then USDGBP.
    if (const TradeProduct* p = td->FindProductByCode(currency + kUsd))
        return p->quoteCodeId;
    if (const TradeProduct* p = td->FindProductByCode(kUsd + currency))
        return p->quoteCodeId;
    return 0;
}

double GetProductPrice(const std::string& code, int side, int* digits)
{
    CTradeData* td = GetTradeData();
    double price = 0;
    if (const TradeProduct* p = td->GetProductByCode(code)) {
        price = side == 2 ? p->bid : p->ask;
        // The caller's digits are only ever raised here: 2 becomes 5 for a five-digit product,
        // while 5 stays 5 for a three-digit one.
        if (p->symbol && p->symbol->Digits > *digits)
            *digits = p->symbol->Digits;
    }
    if (ZeroAtFour(price)) {
        QuotePrices quote;
        if (GetSymbolQuote(code, &quote))
            price = side == 2 ? quote.bid : quote.ask;
    }
    if (*digits < 2)
        *digits = 2;
    return price;
}

double ConvertUsdToAccountCurrency(double amount)
{
    CTradeData* td = GetTradeData();
    const QString currency = td->GetCurrentGroup().Currency;
    if (currency == kUsd)
        return amount;
    const QString code = kUsd + currency;
    // With an account in EUR, 100 USD at a USDEUR last price of 0.92 gives 92.
    if (const TradeProduct* p = td->FindProductByCode(code))
        return amount * p->last;
    QuotePrices quote;
    if (GetSymbolQuote(code.toStdString(), &quote))
        return amount * quote.last;
    return amount;
}

double GetProfitConversionRate(int side, const TradeProduct* product, double amount, double buyPrice,
                               double sellPrice)
{
    if (!product || !product->symbol)
        return 0;
    const QMR7_DATA_SYMBOL& s = *product->symbol;
    int d = s.Digits < 2 ? 2 : s.Digits;
    const int kind = GetUsdQuoteKind(&s);
    double v = amount;
    if (kind == 2 && (side == 1 || side == 2)) {
        const double price = side == 2 ? buyPrice : sellPrice;
        v = ZeroAtFour(price) ? amount : DividePrice(d, amount, price);
    } else if (kind == 3) {
        // For EURGBP the profit is in GBP: at GBPUSD 1.25 an amount of 1 is multiplied to 1.25,
        // and without that price USDGBP at 0.80 divides it to the same 1.25.
        const std::string profit = s.strProfitCurrency_.toStdString();
        const double p = GetProductPrice(profit + "USD", side, &d);
        if (!ZeroAtFour(p)) {
            v = MultiplyPrices(d, amount, p);
        } else {
            const double q = GetProductPrice("USD" + profit, side, &d);
            v = ZeroAtFour(q) ? amount : DividePrice(d, amount, q);
        }
    }
    return ConvertUsdToAccountCurrency(v);
}

double CalcProfit(int side, const TradeProduct* product, double openPrice, double lots)
{
    if (!product || !product->symbol || ZeroAtFour(product->bid) || ZeroAtFour(product->ask))
        return 0;
    const int n = product->symbol->Digits;
    const int points =
        side == 2 ? DiffInPoints(n, openPrice, product->bid) : DiffInPoints(n, product->ask, openPrice);
    if (points == 0)
        return 0;
    // The value of one point for a thousandth of a lot. With five digits and a contract size of
    // 100000 it is 0.001, so 0.1 lots (100 thousandths) over 50 points make 5 in the profit
    // currency, before conversion.
    const double unit = (product->symbol->ContractSize / 1000.0) / std::pow(10.0, n);
    const auto lots1000 = static_cast<int64_t>(lots * 1000);
    return unit * static_cast<double>(lots1000 * points) *
           GetProfitConversionRate(side, product, 1.0, product->bid, product->ask);
}
