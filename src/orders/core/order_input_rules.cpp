/*
 * Keeps the texts of an order ticket consistent while its lots, band or price, and stop edits
 * change. The texts are the state: functions parse a number from the ticket, step, convert or
 * limit it, and write formatted text back. A change goes through OnEditChanged, which picks an
 * event, lets OnInputChanged turn it into refresh flags for the market or pending page, and hands
 * them to Recompute. Stop levels are derived from a reference price, a quote side on the market
 * page and the entered price on the pending page, so that price must be in place first.
 */
#include "orders/core/order_input_rules.h"

#include "trade/hub/product_trade_rule.h"
#include "trade/store/trade_data.h"

#include "app/common/common_helpers.h"
#include "app/lang/lang_public.h"
#include "data/price_format.h"
#include "platform/locale_numbers.h"
#include "platform/price_text.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kTextLotsRule = 31006;
constexpr int kKeyUp = 38;
constexpr double kMaxPendingPrice = 999999.999;
constexpr double kMaxStopPrice = 999999.9999;
constexpr double kMaxStopPoints = 999999;

QString Fixed(double value, int decimals) { return QString::fromStdString(platform::FormatFixed(value, decimals)); }

QString PriceText(const OrderTicket& t, double price) { return platform::FormatPriceText(price, t.product.digits); }

double EditNumber(const QString& text) { return platform::LeadingDouble(text); }

// Divisions by the pip value: a pips ratio of 0 counts as 1.
double PipDivisor(const OrderProduct& p)
{
    if (p.pipValue > 0)
        return p.pipValue;
    return p.pointSize > 0 ? p.pointSize : 1.0;
}

int PointsDecimals(const OrderTicket& t) { return GetPointsDecimals(t.product.pipsRatio); }

QString& StopText(OrderTicket& t, bool stopLoss) { return stopLoss ? t.stopLossText : t.takeProfitText; }
bool StopChecked(const OrderTicket& t, bool stopLoss) { return stopLoss ? t.stopLossChecked : t.takeProfitChecked; }

StopRange StopRangeAround(const OrderTicket& t, double reference)
{
    const double d = MinStopDistancePrice(t);
    StopRange r;
    r.minDistancePips = t.product.known ? t.product.minStopDistance : 0;
    r.stopLoss = StopLimitLevel(reference, t.IsBuying(), true, d);
    r.takeProfit = StopLimitLevel(reference, t.IsBuying(), false, d);
    return r;
}

StopRange PageStopRange(const OrderTicket& t)
{
    return t.IsMarket() ? GetMarketStopRange(t) : GetPendingStopRange(t);
}

void StepStop(OrderTicket& t, bool stopLoss, bool up)
{
    if (!StopChecked(t, stopLoss))
        return;
    QString& text = StopText(t, stopLoss);
    const double v = StopEditValue(t, text);
    if (t.pointsMode) {
        const double top = stopLoss ? kMaxStopPoints : kMaxStopPrice;
        // A step past a bound stops at the bound. In points mode the value may go below zero: with
        // one decimal, 0.0 stepped down gives -1.0.
        text = Fixed(std::clamp(v + (up ? 1.0 : -1.0), -kMaxStopPoints, top), PointsDecimals(t));
    } else {
        const double step = up ? t.product.pointSize : -t.product.pointSize;
        text = PriceText(t, std::clamp(v + step, 0.0, kMaxStopPrice));
    }
}

StopProfits ComputeStopProfits(const OrderTicket& t, double reference)
{
    // Starts from a fresh result, so a stop that is unchecked or near zero keeps the defaults of
    // StopProfits and shows no amount from an earlier run.
    StopProfits out;
    const OrderProduct& p = t.product;
    const bool buying = t.IsBuying();
    const double lots = EditNumber(t.lotsText);
    for (const bool stopLoss : {true, false}) {
        if (!StopChecked(t, stopLoss))
            continue;
        const double value = StopEditValue(t, stopLoss ? t.stopLossText : t.takeProfitText);
        if (std::fabs(value) < 0.001)
            continue;
        double level = value;
        // Points become a price by side: for a buy at reference 1.2000 with a pip value of 0.0001,
        // a stop-loss of 50 gives 1.2000 - 50 * 0.0001 = 1.1950 and a take-profit of 50 gives
        // 1.2050.
        if (t.pointsMode)
            level = IsLowerStop(buying, stopLoss) ? reference - value * p.pipValue : reference + value * p.pipValue;
        const double amount = StopLevelProfit(p.digits, buying, reference, level, lots, p.contractSize, p.code);
        (stopLoss ? out.stopLoss : out.takeProfit) = amount;
        (stopLoss ? out.stopLossText : out.takeProfitText) = Fixed(amount, 2);
    }
    return out;
}

// Converts one checked stop edit; a zero value keeps (or becomes) the
// not-set text when it showed nothing, else "0".
template <class Convert>
void ConvertStop(OrderTicket& t, bool stopLoss, Convert convert)
{
    if (!StopChecked(t, stopLoss))
        return;
    QString& text = StopText(t, stopLoss);
    const double value = StopEditValue(t, text);
    if (IsStopValueZero(value)) {
        text = text.isEmpty() || t.IsNotSetText(text) ? t.notSetText : QStringLiteral("0");
        return;
    }
    text = convert(value, stopLoss);
}
}  // namespace

// The stop limits, hints, defaults, conversions and profits take their side from this test, so a
// change here flips them together. The two mixed cases, a buy's take-profit and a sell's
// stop-loss, lie above the reference.
bool IsLowerStop(bool buying, bool stopLoss) { return buying == stopLoss; }

double StopLimitLevel(double reference, bool buying, bool stopLoss, double minDistance)
{
    return IsLowerStop(buying, stopLoss) ? reference - minDistance : reference + minDistance;
}

QString StopLimitHint(bool buying, bool stopLoss, double limit, int digits)
{
    static const QString kAtMost = QStringLiteral("≤");
    static const QString kAtLeast = QStringLiteral("≥");
    return (IsLowerStop(buying, stopLoss) ? kAtMost : kAtLeast) + platform::FormatPriceText(limit, digits);
}

QString StopDefaultText(int digits, bool buying, bool stopLoss, double limit)
{
    // Away from the market: the upper bound rounds up, the lower down.
    return FormatPriceValue(digits, !IsLowerStop(buying, stopLoss), limit);
}

StopBand StopBandAround(double reference, bool above, double minDistance, double maxDistance)
{
    if (above)
        return {reference + minDistance, reference + maxDistance};
    // The larger distance gives the lower bound here, which keeps the bounds in order while
    // minDistance <= maxDistance. With 1.2000, 0.0010 and 0.0100 the band is 1.1900 to 1.1990. An
    // infinite maxDistance leaves the band open on its far side.
    return {reference - maxDistance, reference - minDistance};
}

QString StopBandText(const StopBand& band, int digits)
{
    // A band open on one side shows its one bound, as the stop hints do.
    if (std::isinf(band.upper))
        return QStringLiteral("(≥") + platform::FormatPriceText(band.lower, digits) + QLatin1Char(')');
    if (std::isinf(band.lower))
        return QStringLiteral("(≤") + platform::FormatPriceText(band.upper, digits) + QLatin1Char(')');
    return QStringLiteral("(%1 - %2)")
        .arg(platform::FormatPriceText(band.lower, digits), platform::FormatPriceText(band.upper, digits));
}

bool IsOutsideStopBand(int digits, double value, const StopBand& band)
{
    return !IsPriceBetween(digits, value, band.upper, band.lower);
}

double StopLevelProfit(int digits, bool buying, double open, double level, double lots, double contractSize,
                       const std::string& code)
{
    // Subtracts in the direction of the trade, so a gain is positive on both sides. A buy opened
    // at 1.2000 with its level at 1.2100, 1 lot and a contract size of 100000 gives 0.0100 *
    // 100000 = 1000 before the conversion.
    const double diff = buying ? SubtractPrice(digits, level, open) : SubtractPrice(digits, open, level);
    double amount = diff * lots * contractSize;
    ConvertProductAmount(&amount, buying, level, level, code);
    return amount;
}

LotsCheck CheckLots(const QString& lotsText, const ProductTradeRule* rule)
{
    if (!rule)
        return {};
    const double x = EditNumber(lotsText);
    const double min = rule->minLots;
    const double max = rule->maxLots;
    const double step = rule->lotStep;
    auto check = [&] {
        // The maximum passes even when it is not a whole number of steps, so this test has to come
        // before the step test. The second condition keeps a zero maximum from accepting zero
        // lots.
        if (std::fabs(x - max) < 0.001 && x > 0.00001)
            return true;
        const double r = std::fabs(step) < 0.000001 ? 0.0 : x / step;
        // Adding 0.501 and truncating finds the nearest whole number of steps. With a step of
        // 0.01, 0.15 lots give r = 15 and pass, while 0.155 give 15.5 against 16 and are refused.
        // The tolerance absorbs binary rounding of the quotient; a step of about 0 gives r = 0,
        // which passes.
        if (std::fabs(std::trunc(r + 0.501) - r) >= 0.001)
            return false;
        // The small margins let a value equal to a bound pass despite floating-point error. Zero
        // and negative lots fail here even when the minimum is 0.
        if (x < 0.0001 || x < min - 0.00001)
            return false;
        return !(x > max + 0.00001);
    };
    LotsCheck out;
    out.valid = check();
    if (!out.valid) {
        auto number = [](double v) { return QString::fromStdString(platform::FormatShortest(v)); };
        out.message = FormatLangText(LoadTextRes(kTextLotsRule), {number(min), number(max), number(step)});
    }
    return out;
}

int GetPointsDecimals(uint32_t pipsRatio)
{
    int k = 0;
    for (uint32_t r = pipsRatio; r > 9; r /= 10)
        ++k;
    return k;
}

std::array<QString, kQuickLotSlots> QuickLotLabels(const OrderProduct& product)
{
    std::array<QString, kQuickLotSlots> labels;
    for (int i = 0; i < product.quickLotCount && i < kQuickLotSlots; ++i) {
        QString text = Fixed(product.quickLots[static_cast<size_t>(i)], 2);
        // Two decimals guarantee a point, which stops the loop before the whole part: 0.50 becomes
        // 0.5, and 10.00 keeps the zero of its 10.
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
        labels[static_cast<size_t>(i)] = text;
    }
    return labels;
}

bool ApplyQuickLot(OrderTicket& ticket, int index)
{
    if (index < 0 || index >= ticket.product.quickLotCount || index >= kQuickLotSlots)
        return false;
    const double preset = ticket.product.quickLots[static_cast<size_t>(index)];
    ticket.lotsText = Fixed(std::max(preset, ticket.product.minVolume), 2);
    // Assigning the text refreshes nothing by itself, so the profits that depend on the lots are
    // recomputed here.
    OnEditChanged(ticket, OrderEdit::Lots);
    return true;
}

EditFormat InputFormat(const OrderTicket& ticket, OrderEdit edit)
{
    const OrderProduct& p = ticket.product;
    switch (edit) {
    case OrderEdit::BandOrPrice:
        return ticket.IsMarket() ? EditFormat{0, 0, static_cast<double>(p.maxBand)}
                                 : EditFormat{p.digits, 0, kMaxPendingPrice};
    case OrderEdit::Lots:
        return {2, 0, p.maxVolume};
    case OrderEdit::StopLoss:
    case OrderEdit::TakeProfit:
        if (!ticket.pointsMode)
            return {p.digits, 0, kMaxStopPrice};
        return {GetPointsDecimals(p.pipsRatio), -kMaxStopPoints,
                edit == OrderEdit::StopLoss ? kMaxStopPoints : kMaxStopPrice};
    }
    return {};
}

void StepLots(OrderTicket& ticket, bool up)
{
    if (ticket.modify)
        return;
    const OrderProduct& p = ticket.product;
    const double lots = EditNumber(ticket.lotsText);
    if (up) {
        double next = lots + p.volumeStep;
        // A maximum of 0 counts as no limit; without this test the min would force the lots to 0.
        if (p.maxVolume > 0)
            next = std::min(next, p.maxVolume);
        ticket.lotsText = Fixed(next, 2);
        return;
    }
    if (std::fabs(lots - p.minVolume) < 0.001)
        return;
    // Stops at the minimum when a full step would pass it: with minimum and step both 0.10, 0.15
    // lots go to 0.10, not 0.05. With a positive step, lots already under the minimum are raised
    // to it.
    ticket.lotsText = Fixed(p.minVolume > lots - p.volumeStep + 0.0001 ? p.minVolume : lots - p.volumeStep, 2);
}

void StepPriceEdit(OrderTicket& ticket, bool up)
{
    if (ticket.IsMarket()) {
        const long long band = platform::LeadingInt(ticket.bandOrPriceText) + (up ? 1 : -1);
        ticket.bandOrPriceText = QString::number(std::clamp<long long>(band, 0, ticket.product.maxBand));
        return;
    }
    const double price = EditNumber(ticket.bandOrPriceText) + (up ? 1 : -1) * ticket.product.pointSize;
    ticket.bandOrPriceText = PriceText(ticket, std::clamp(price, 0.0, kMaxPendingPrice));
}

void StepStopLoss(OrderTicket& ticket, bool up) { StepStop(ticket, true, up); }
void StepTakeProfit(OrderTicket& ticket, bool up) { StepStop(ticket, false, up); }

void OnArrowKey(OrderTicket& ticket, OrderEdit focused, int virtualKey)
{
    const bool up = virtualKey == kKeyUp;
    switch (focused) {
    case OrderEdit::BandOrPrice:
        StepPriceEdit(ticket, up);
        break;
    case OrderEdit::Lots:
        StepLots(ticket, up);
        break;
    case OrderEdit::StopLoss:
        StepStopLoss(ticket, up);
        break;
    case OrderEdit::TakeProfit:
        StepTakeProfit(ticket, up);
        break;
    }
    OnEditChanged(ticket, focused);
}

void RepeatSpin(OrderTicket& ticket, int arrowId)
{
    static constexpr OrderEdit kEdits[] = {OrderEdit::BandOrPrice, OrderEdit::Lots, OrderEdit::StopLoss,
                                           OrderEdit::TakeProfit};
    // The range check protects the table lookup below: ids 50 to 57 give indexes 0 to 3. Id 53
    // gives index 1 and an odd remainder, so the lots step down.
    if (arrowId < 50 || arrowId > 57)
        return;
    // The arrows come in up/down pairs from 50; their steps are the keys'.
    OnArrowKey(ticket, kEdits[(arrowId - 50) / 2], (arrowId - 50) % 2 == 0 ? kKeyUp : 0);
}

double ReferencePrice(const OrderTicket& ticket)
{
    if (!ticket.IsMarket())
        return EditNumber(ticket.bandOrPriceText);
    return ticket.IsBuying() ? ticket.quote.bid : ticket.quote.ask;
}

double MinStopDistancePrice(const OrderTicket& ticket)
{
    return ticket.product.known ? ticket.product.stopLevel * ticket.product.pointSize : 0.0;
}

uint16_t AccountKindBand(const OrderTicket& ticket)
{
    // The symbol orders the slippage fields by account kinds 0, 4, 2.
    const OrderProduct& p = ticket.product;
    switch (ticket.accountKind) {
    case 0:
        return p.bands[0];
    case 4:
        return p.bands[1];
    case 2:
        return p.bands[2];
    default:
        // The cap prevents wrapping in the 16-bit result: a band of 70000 gives 65535, where a
        // plain cast would give 4464.
        return static_cast<uint16_t>(std::min<uint32_t>(p.maxBand, 0xFFFF));
    }
}

void UpdateBandRangeText(OrderTicket& ticket)
{
    const OrderProduct& p = ticket.product;
    if (!p.known) {
        ticket.bandRangeText.clear();
        return;
    }
    // The range is centred on the quote, and its width comes from the product, not from the band
    // typed in the edit. A band of 20 with a point size of 0.0001 around 1.2000 gives 1.1980 to
    // 1.2020.
    const double band = AccountKindBand(ticket);
    const double r = ticket.IsBuying() ? ticket.quote.bid : ticket.quote.ask;
    ticket.bandRangeText = QStringLiteral("(%1 - %2)")
                               .arg(PriceText(ticket, r - band * p.pointSize), PriceText(ticket, r + band * p.pointSize));
}

void UpdatePendingBands(OrderTicket& ticket)
{
    const double d = MinStopDistancePrice(ticket);
    const double buy = ticket.quote.bid;
    const double sell = ticket.quote.ask;
    ticket.pendingBands = {buy - d, buy + d, sell - d, sell + d};
}

void SetDefaultPendingPrice(OrderTicket& ticket)
{
    const double d = MinStopDistancePrice(ticket);
    const double buy = ticket.quote.bid;
    const double sell = ticket.quote.ask;
    // Starts with the price below buy, which remains for a pending type without a case in the
    // switch. With buy at 1.2000 and d = 0.0010 that is 1.1990, while a buy stop gets 1.2010.
    double price = buy - d;
    switch (ticket.pendingType) {
    case kSellLimit:
        price = sell + d;
        break;
    case kBuyStop:
        price = buy + d;
        break;
    case kSellStop:
        price = sell - d;
        break;
    default:
        break;
    }
    ticket.bandOrPriceText = PriceText(ticket, price);
}

StopRange GetMarketStopRange(const OrderTicket& ticket)
{
    return StopRangeAround(ticket, ticket.IsBuying() ? ticket.quote.bid : ticket.quote.ask);
}

StopRange GetPendingStopRange(const OrderTicket& ticket)
{
    return StopRangeAround(ticket, EditNumber(ticket.bandOrPriceText));
}

void FillStopDefaults(OrderTicket& ticket, bool stopLoss, bool takeProfit)
{
    const StopRange range = PageStopRange(ticket);
    const bool buying = ticket.IsBuying();
    for (const bool sl : {true, false}) {
        // The parameters choose the edits to fill. The checked state is not tested here, so a
        // caller that depends on it passes it in, as Recompute does.
        if (!(sl ? stopLoss : takeProfit))
            continue;
        QString& text = StopText(ticket, sl);
        if (ticket.pointsMode) {
            text = Fixed(range.minDistancePips, PointsDecimals(ticket));
            continue;
        }
        text = StopDefaultText(ticket.product.digits, buying, sl, sl ? range.stopLoss : range.takeProfit);
    }
}

void SetStopChecked(OrderTicket& ticket, OrderEdit stopEdit, bool checked)
{
    const bool stopLoss = stopEdit == OrderEdit::StopLoss;
    (stopLoss ? ticket.stopLossChecked : ticket.takeProfitChecked) = checked;
    if (checked)
        FillStopDefaults(ticket, stopLoss, !stopLoss);
    else
        StopText(ticket, stopLoss) = ticket.notSetText;
    // Needs the checked flag and the text set first, because the profit refresh skips unchecked
    // stops and parses the text of checked ones.
    OnEditChanged(ticket, stopEdit);
}

bool IsPointsBoxEnabled(const OrderTicket& ticket) { return ticket.stopLossChecked || ticket.takeProfitChecked; }

// 0.00002 rounds to 0 and counts as zero; 0.0002 survives the rounding and does not.
bool IsStopValueZero(double value) { return std::fabs(RoundToDigitsDouble(4, value)) < 0.00001; }

double StopEditValue(const OrderTicket& ticket, const QString& text)
{
    return ticket.IsNotSetText(text) ? 0.0 : EditNumber(text);
}

void SetPointsMode(OrderTicket& ticket, bool on)
{
    // Asking for the current mode must do nothing: the edits are already written in it, and a
    // second conversion would treat points as prices or prices as points.
    if (ticket.pointsMode == on)
        return;
    // The edits are converted from the mode they were written in.
    if (on)
        ConvertStopPricesToPoints(ticket);
    else
        ConvertStopPointsToPrices(ticket);
    ticket.pointsMode = on;
    // UpdateStopHints reads the mode, so the flag is set before this call. The hints are computed
    // from the market range, so the pending page is left out.
    if (ticket.IsMarket())
        UpdateStopHints(ticket);
}

void ConvertStopPointsToPrices(OrderTicket& ticket)
{
    const double r = ReferencePrice(ticket);
    const bool buying = ticket.IsBuying();
    const double pv = ticket.product.pipValue;
    auto convert = [&](double t, bool stopLoss) {
        // For a lower stop, t * pv - r is negative while the distance is smaller than the
        // reference, and fabs turns it into r - t * pv: 50 points of 0.0001 below 1.2000 give
        // 1.1950.
        const double level = IsLowerStop(buying, stopLoss) ? std::fabs(t * pv - r) : std::fabs(t * pv + r);
        return PriceText(ticket, level);
    };
    ConvertStop(ticket, true, convert);
    ConvertStop(ticket, false, convert);
}

void ConvertStopPricesToPoints(OrderTicket& ticket)
{
    const double r = ReferencePrice(ticket);
    const bool buying = ticket.IsBuying();
    const double pv = PipDivisor(ticket.product);
    const int k = PointsDecimals(ticket);
    auto convert = [&](double level, bool stopLoss) {
        // The reverse of ConvertStopPointsToPrices: a buy's stop-loss at 1.1950 under 1.2000 gives
        // 0.0050 / 0.0001 = 50. A level on the wrong side gives negative points, so 1.2010 becomes
        // -10.
        const double points = IsLowerStop(buying, stopLoss) ? (r - level) / pv : (level - r) / pv;
        return Fixed(points, k);
    };
    ConvertStop(ticket, true, convert);
    ConvertStop(ticket, false, convert);
}

void UpdateStopHints(OrderTicket& ticket)
{
    if (ticket.pointsMode) {
        ticket.stopLossHint.clear();
        ticket.takeProfitHint.clear();
        return;
    }
    const StopRange range = GetMarketStopRange(ticket);
    const bool buying = ticket.IsBuying();
    ticket.stopLossHint = StopLimitHint(buying, true, range.stopLoss, ticket.product.digits);
    ticket.takeProfitHint = StopLimitHint(buying, false, range.takeProfit, ticket.product.digits);
}

void UpdateMarketStopProfit(OrderTicket& ticket)
{
    ticket.marketProfits = ComputeStopProfits(ticket, ticket.IsBuying() ? ticket.quote.bid : ticket.quote.ask);
}

void UpdatePendingStopProfit(OrderTicket& ticket)
{
    ticket.pendingProfits = ComputeStopProfits(ticket, EditNumber(ticket.bandOrPriceText));
}

void OnStopEditSetFocus(OrderTicket& ticket, OrderEdit stopEdit)
{
    QString& text = StopText(ticket, stopEdit == OrderEdit::StopLoss);
    // Clears the not-set text, or another zero such as 0.00, so that typing starts in an empty
    // edit; a plain 0 stays.
    if (IsStopValueZero(StopEditValue(ticket, text)) && text != QLatin1String("0"))
        text.clear();
}

void OnStopEditKillFocus(OrderTicket& ticket, OrderEdit stopEdit)
{
    QString& text = StopText(ticket, stopEdit == OrderEdit::StopLoss);
    if (text.isEmpty() || text == QLatin1String("0"))
        text = ticket.notSetText;
}

unsigned OnInputChanged(const OrderTicket& ticket, OrderInputEvent event)
{
    const bool market = ticket.IsMarket();
    switch (event) {
    case OrderInputEvent::Lots:
        return kRefreshProfits;
    case OrderInputEvent::BandOrPrice:
        return market ? kRefreshBandRange | kRefreshStopHints : kRefreshStopFrames;
    case OrderInputEvent::StopEdit:
        return market ? kRefreshStopHints | kRefreshProfits : kRefreshProfits;
    case OrderInputEvent::Direction:
        // A new direction swaps the sides of both stops, so checked ones are refilled and typed
        // levels are replaced. On the pending page the price is replaced as well.
        return market ? kRefreshStopDefaults | kRefreshBandRange | kRefreshStopHints | kRefreshProfits
                      : kRefreshStopDefaults | kRefreshDefaultPrice | kRefreshProfits;
    case OrderInputEvent::Quote:
        // A new quote moves the limits, not the entered stops: the stop defaults are left out, so
        // typed levels survive a price change.
        return market ? kRefreshStopHints | kRefreshBandRange | kRefreshProfits : kRefreshPendingBands | kRefreshProfits;
    }
    return 0;
}

void Recompute(OrderTicket& ticket, unsigned refresh)
{
    if (refresh & kRefreshDefaultPrice)
        SetDefaultPendingPrice(ticket);
    if (refresh & kRefreshStopDefaults)
        FillStopDefaults(ticket, ticket.stopLossChecked, ticket.takeProfitChecked);
    if (refresh & kRefreshPendingBands)
        UpdatePendingBands(ticket);
    if (refresh & kRefreshBandRange)
        UpdateBandRangeText(ticket);
    if (refresh & kRefreshStopHints)
        UpdateStopHints(ticket);
    // The profits parse the price and stop texts that the steps above may have rewritten; computed
    // earlier, they would belong to the old levels.
    if (refresh & kRefreshProfits) {
        if (ticket.IsMarket())
            UpdateMarketStopProfit(ticket);
        else
            UpdatePendingStopProfit(ticket);
    }
}

void OnEditChanged(OrderTicket& ticket, OrderEdit edit)
{
    // The initial value covers both stop edits. The refresh functions do not call OnEditChanged
    // again, so one change runs one pass.
    OrderInputEvent event = OrderInputEvent::StopEdit;
    if (edit == OrderEdit::Lots)
        event = OrderInputEvent::Lots;
    else if (edit == OrderEdit::BandOrPrice)
        event = OrderInputEvent::BandOrPrice;
    Recompute(ticket, OnInputChanged(ticket, event));
}
