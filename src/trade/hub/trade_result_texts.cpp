#include "trade/hub/trade_result_texts.h"

#include "libs/langtext/text_res.h"
#include "libs/protocol/result_codes.h"

QString GetTradeErrorText(int code, int lang)
{
    // The dealer's own table: the probe and the terminal say the same.
    return protocol::ResultCodeText(code, lang < 0 ? CTextRes::GetInstance()->GetLangType() : lang);
}

QString FormatTradeError(int code, int lang) { return GetTradeErrorText(code, lang); }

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
