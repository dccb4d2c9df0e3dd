#include "trade/hub/trade_result_texts.h"

#include "libs/langtext/text_res.h"

namespace {

QString Lookup(const TradeTextLookup& lookup, int id)
{
    return lookup ? lookup(id) : CTextRes::GetInstance()->LoadStringW(id, 1);
}

bool InGeneralRange(int code) { return (code >= 2 && code <= 12) || (code >= 15 && code <= 100); }

// The short text's id, 0 when the code has none; `fallback` is the id used
// when the first has no text.
int ShortTextId(int code, int* fallback)
{
    *fallback = 0;
    switch (code) {
    case 1:
        *fallback = 26000 + 3 * code;
        return 10012;
    case 13:
        *fallback = 26000 + 3 * code;
        return 10003;
    case 14:
        *fallback = 26000 + 3 * code;
        return 10015;
    case 102:
        return 26186;
    case 105:
        return 26315;
    case 108:
    case 109:
        return 26318;
    default:
        return InGeneralRange(code) ? 26000 + 3 * code : 0;
    }
}

QString WithCode(const QString& text, int code) { return text + QStringLiteral("(%1)").arg(code); }

}  // namespace

QString GetTradeErrorText(int code, const TradeTextLookup& lookup)
{
    int fallback = 0;
    const int id = ShortTextId(code, &fallback);
    QString text = id ? Lookup(lookup, id) : QString();
    if (text.isEmpty() && fallback)
        text = Lookup(lookup, fallback);
    return WithCode(text, code);
}

QString FormatTradeError(int code, const TradeTextLookup& lookup) { return GetTradeErrorText(code, lookup); }

std::pair<QString, QString> GetTradeErrorTextPair(int code, const TradeTextLookup& lookup)
{
    int fallback = 0;
    const int id = ShortTextId(code, &fallback);
    QString first, second;
    if (id) {
        first = Lookup(lookup, id);
        second = Lookup(lookup, id + 1);
        if (fallback && (first.isEmpty() || second.isEmpty())) {
            if (first.isEmpty())
                first = Lookup(lookup, fallback);
            if (second.isEmpty())
                second = Lookup(lookup, fallback + 1);
        }
    }
    return {WithCode(first, code), WithCode(second, code)};
}

bool IsPriceEqual(int digits, double a, double b)
{
    // 10^(digits+1) by repeated squaring.
    double power = 1.0, base = 10.0;
    for (int e = digits + 1; e > 0; e >>= 1) {
        if (e & 1)
            power *= base;
        base *= base;
    }
    const double tolerance = digits + 1 >= 0 ? 1.0 / power : 1.0;
    return a > b - tolerance && a < b + tolerance;
}
