// Digits, point and pip sizes, contract size, lot limits, price texts and
// amount conversion of the trade products.
#include "trade/store/profit_conversion.h"
#include "trade/store/trade_data.h"

#include "app/log/log_writer.h"
#include "data/market_stores.h"
#include "data/price_format.h"

#include <cmath>

// Digits come from the product's symbol after alias mapping, then from the product rules, and are
// 5 when neither knows the code.
int CTradeData::GetProductDigits(const std::string& code) const
{
    if (m_digitsBatch) {
        // The key is the code as passed, before alias mapping, so a hit skips both the mapping and
        // the lookups.
        if (const auto it = m_batchDigits.find(code); it != m_batchDigits.end())
            return it->second;
    }
    int digits = 5;
    ProductTradeStatus status;
    if (const TradeProduct* p = GetProductByCode(MapCodeAlias(code)); p && p->symbol)
        digits = p->symbol->Digits;
    else if (ApplyProductRules(&status, nullptr, code))
        digits = status.digits;
    // The fallback 5 is kept too, so a product that arrives during a batch goes unnoticed until
    // the batch ends.
    if (m_digitsBatch)
        m_batchDigits.emplace(code, digits);
    return digits;
}

// Batches don't nest: a second begin drops the kept digits, and the first end stops caching for
// both.
void CTradeData::BeginDigitsBatch()
{
    m_batchDigits.clear();
    m_digitsBatch = true;
}

void CTradeData::EndDigitsBatch()
{
    m_digitsBatch = false;
    m_batchDigits.clear();
}

int GetQuoteDigits(int32_t codeId)
{
    // The trade product's digits win over the symbol dictionary's; a code id known to neither gets
    // 2.
    if (const TradeProduct* p = FindTradeProductOfQuoteCode(codeId); p && p->symbol)
        return p->symbol->Digits;
    SymbolInfo entry;
    return GetTradeData()->LookupSymbolInfo(codeId, entry) ? entry.digits : 2;
}

int GetQuoteDisplayDigits(int32_t codeId)
{
    SymbolInfo entry;
    if (GetTradeData()->LookupSymbolInfo(codeId, entry)) {
        static const char* const twoDigits[] = {"XAUUSD", "CLWTI", "USDX", "LLG"};
        for (const char* code : twoDigits) {
            if (entry.code == QLatin1String(code))
                return 2;
        }
    }
    // One decimal less, but never below 1 (a product without decimals too).
    const int digits = GetQuoteDigits(codeId) - 1;
    return digits <= 0 ? 1 : digits;
}

// Five digits give 0.00001. An unknown code gives 1.0, so callers can still divide by the result.
double CTradeData::GetPointSize(const std::string& code) const
{
    const TradeProduct* p = GetProductByCode(code);
    return p && p->symbol ? std::pow(10.0, -p->symbol->Digits) : 1.0;
}

double CTradeData::GetPipValue(const std::string& code) const
{
    const TradeProduct* p = GetProductByCode(code);
    if (!p || !p->symbol)
        return 1.0;
    const uint32_t ratio = p->symbol->GetPipsRatio();
    // With 5 digits and a ratio of 10 a pip is 10 x 0.00001 = 0.0001.
    const double value = ratio * std::pow(10.0, -p->symbol->Digits);
    // try_emplace leaves an existing entry alone, so a value is logged on first use and again only
    // when it differs from the last one logged.
    const auto [logged, first] = m_loggedPipValues.try_emplace(code, value);
    if (first || logged->second != value) {
        logged->second = value;
        WriteLog(1, "nScale=%d, GetPipsRatio=%d, fValue=%f", p->symbol->Digits, static_cast<int>(ratio), value);
    }
    return value;
}

double GetProductScale(const std::string& code)
{
    ProductTradeStatus status;
    // A zero ratio is caught here because it is the divisor below. Five digits and a ratio of 10
    // give 100000 / 10 = 10000, pips per price unit.
    if (!ApplyProductRules(&status, nullptr, code) || status.pipsRatio == 0)
        return 1.0;
    return std::pow(10.0, status.digits) / status.pipsRatio;
}

int CTradeData::GetContractSize(const std::string& code) const
{
    const TradeProduct* p = GetProductByCode(code);
    // The cast drops any fraction of the contract size.
    return p && p->symbol ? static_cast<int>(p->symbol->ContractSize) : 1;
}

// For an unknown product the limits are 0 to 1.0 and the choices stay as the caller left them;
// choices may be null, min and max may not.
void CTradeData::GetVolumeLimits(int32_t codeId, double* min, double* max, std::vector<SymbolLotChoice>* choices) const
{
    *min = 0;
    *max = 1.0;
    const TradeProduct* p = FindProductBySourceText(CodeIdToString(codeId));
    if (!p || !p->symbol)
        return;
    *min = p->symbol->minVolume;
    *max = p->symbol->maxVolume;
    if (choices)
        *choices = p->symbol->lotChoices;
}

// The last printed digit always becomes 0. With two digits 1.27 gives "1.20", or "1.30" when
// rounding up.
QString FormatPriceValue(int digits, bool roundUp, double value)
{
    const int n = digits < 0 ? 0 : digits;
    // Adding just over nine last-place units carries into the next digit: 1.21 becomes 1.3001 and
    // ends as "1.30". A text already ending in 0 is left alone, so 1.20 stays "1.20".
    if (roundUp && !QString::asprintf("%.*f", n, value).endsWith(QLatin1Char('0')))
        value += 9.01 * std::pow(10.0, -n);
    QString text = QString::asprintf("%.*f", n, value);
    text.chop(1);
    return text + QLatin1Char('0');
}

// The amount is both input and result, rounded to two decimals; an unknown product sets it to 0.
void ConvertProductAmount(double* amount, bool buy, double buyPrice, double sellPrice, const std::string& code)
{
    const TradeProduct* p = GetTradeData()->GetProductByCode(code);
    if (!p) {
        *amount = 0;
        return;
    }
    *amount = RoundPrice(2, GetProfitConversionRate(buy ? 1 : 2, p, *amount, buyPrice, sellPrice));
}
