/*
 * Does the arithmetic and checks behind closing a position, with no window or network access. The
 * symbol's slippage for the account kind gives both the range limit and the deviation sent. The
 * typed lots and range are checked against the product rule and that limit, and the accepted
 * values are then packed into an order record. The functions keep no state of their own.
 */
#include "orders/core/close_order.h"

#include "trade/hub/product_trade_rule.h"

#include "app/lang/lang_public.h"
#include "platform/locale_numbers.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kOtherKindSlippage = 1000;
constexpr int kNoSymbolLimit = 500;
constexpr double kDefaultStep = 0.05;  // shown when the product has no rule

}  // namespace

int SymbolSlippageForKind(const QMR7_DATA_SYMBOL& symbol, int accountKind)
{
    // The symbol orders its slippage fields by account kinds 0, 4 and 2.
    switch (accountKind) {
    case 0: return symbol.uRange_;
    case 4: return symbol.carried288[0];
    case 2: return symbol.carried288[1];
    default: return kOtherKindSlippage;
    }
}

int CloseRangeLimit(const QMR7_DATA_SYMBOL* symbol, int accountKind)
{
    // A missing record gives 500. A slippage of 0 is raised to 1, so the result is a valid upper
    // bound for InitialCloseRange.
    if (!symbol)
        return kNoSymbolLimit;
    return std::max(1, SymbolSlippageForKind(*symbol, accountKind));
}

int InitialCloseRange(int rememberedBand, bool newPair, const QMR7_DATA_SYMBOL* symbol, int limit)
{
    // Later assignments win: 5, then 100 for a new pair, then the symbol's value, then the
    // remembered Band. With a symbol value of 30, a Band of 80 and a limit of 50 the result is 50.
    // The limit must not be negative, as std::clamp needs ordered bounds.
    int range = 5;
    if (newPair)
        range = 100;
    if (symbol)
        range = symbol->uRange_;
    if (rememberedBand > 0)
        range = rememberedBand;
    // A Band another window remembered with a wider limit would fail every
    // close with a range the user cannot see.
    return std::clamp(range, 0, limit);
}

int CloseDeviation(const QMR7_DATA_SYMBOL* symbol, int accountKind, int closeMode, bool deviationSwitch)
{
    if (CloseWithoutDeviation(closeMode, deviationSwitch))
        return 0;
    return symbol ? SymbolSlippageForKind(*symbol, accountKind) : kOtherKindSlippage;
}

bool IsLotsOnStep(double lots, const ProductTradeRule* rule)
{
    if (!rule)
        return true;
    if (rule->lotStep <= 0)
        return lots >= 0.0001;
    // Division leaves small errors: 0.3 / 0.1 is just under 3, and adding 0.501 before cutting
    // rounds it to 3, which passes. 0.07 / 0.05 = 1.4 is 0.4 away from 1 and fails. The lower
    // bound rejects 0, which would otherwise be a whole multiple.
    const double r = lots / rule->lotStep;
    return std::fabs(std::trunc(r + 0.501) - r) < 0.001 && lots >= 0.0001;
}

std::optional<CloseMessage> CheckCloseInputs(const QString& lotsText, const QString& rangeText, int rangeLimit,
                                             const ProductTradeRule* rule, bool checkLots)
{
    const QString caption = LoadTextRes(31018);
    if (checkLots && !IsLotsOnStep(platform::LeadingDouble(lotsText), rule)) {
        // Without a rule the lots check passes, so the default step shows only for a rule whose
        // step is not positive.
        const double step = rule && rule->lotStep > 0 ? rule->lotStep : kDefaultStep;
        return CloseMessage{FormatLangText(LoadTextRes(31000), {QString::fromStdString(platform::FormatShortest(step))}),
                            caption};
    }
    const QString range = rangeText.trimmed();
    if (range.isEmpty())
        return CloseMessage{LoadTextRes(30684), {}};
    const double value = platform::LeadingDouble(range);
    // Both ends are allowed: with a limit of 50, 0 and 50 pass, while 51 gives a message ending in
    // "(0 50)".
    if (value < 0 || value > rangeLimit + 0.0001)
        return CloseMessage{QStringLiteral("%1(%2 %3)").arg(LoadTextRes(30693)).arg(0).arg(rangeLimit), caption};
    return std::nullopt;
}

QMR7_DATA_ORDER MakeCloseOrder(const CloseOrderFields& f)
{
    QMR7_DATA_ORDER o;
    // All three identity fields carry the position's number; the request has its own in requestId.
    o.id = f.positionId;
    o.carried16 = f.positionId;
    o.pos = f.positionId;
    o.accountid = f.accountId;
    o.carried123[0] = f.userId;
    o.dir = f.positionDirection == 1 ? 2 : 1;
    o.type = 8;
    o.status = 1;
    o.symbol = f.symbol;
    o.volume = f.lots;
    o.price = f.price;
    // The field has 16 bits: 70000 becomes 65535, where a plain cast would wrap to 4464.
    o.range = static_cast<uint16_t>(std::clamp(f.deviation, 0, 0xFFFF));
    o.carried137 = 1;
    o.requestId = f.requestId;
    return o;
}

QString CloseOrderLogLine(const QMR7_DATA_ORDER& o)
{
    // The casts match %d, since variadic arguments are not converted to the format's type.
    // QString::asprintf reads %s as UTF-8.
    return QString::asprintf("【市价平仓】id=%d,posid=%d,accountid=%d,dir=%d,type=%d,status=%d,symbol=%s,volume=%.2f,"
                             "range=%d,price=%.6f",
                             int(o.carried16), int(o.pos), int(o.accountid), o.dir, o.type, o.status,
                             o.symbol.toUtf8().constData(), o.volume, int(o.range), o.price);
}

double StepCloseLots(double lots, bool up, double step, double minimum, double maximum)
{
    if (up)
        return lots + step > maximum ? maximum : lots + step;
    if (std::fabs(lots - minimum) < 0.001)
        return lots;
    // The 0.0001 keeps rounding errors from counting as below the minimum. A maximum under the
    // minimum wins, so the result does not exceed it.
    if (minimum > lots - step + 0.0001)
        return std::min(minimum, maximum);
    return lots - step;
}
