/*
 * Takes an order ticket through its checks to a trade request. SubmitOrder runs the checks in a
 * fixed order, lets BuildOrderRecord fill the record and hands it to the request cycle, so a
 * refusal at any step means that nothing was started. The band check behind a refusal is also open
 * to the window through IsOrderInputOutOfRange. Building a record is not free of side effects: it
 * can save the remembered inputs and change the ticket and the product's default lots before a
 * late refusal.
 */
#include "orders/core/order_submission.h"

#include "orders/core/order_inputs_file.h"
#include "orders/core/order_texts.h"

#include "trade/hub/product_trade_rule.h"
#include "trade/hub/session_hub.h"
#include "trade/hub/trade_result_texts.h"
#include "trade/hub/trading_module.h"
#include "trade/store/trade_data.h"

#include "app/common/common_helpers.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "data/price_format.h"
#include "libs/gateway/comm_tools.h"
#include "platform/locale_numbers.h"
#include "platform/price_text.h"

#include <cmath>
#include <limits>

namespace {

constexpr int kTextCaption = 31018;
constexpr int kTextNotTradable = 16057;
constexpr int kTextTooManyItems = 46174;
constexpr int kTextPendingSide = 63438;
constexpr int kTextTakeProfitBand = 63447;
constexpr int kTextStopLossBand = 63441;
constexpr int kTextOrderGone = 46141;
constexpr int kTextNothingChanged = 46180;

// Lots closer than this count as unchanged when an order is modified: 0.10 against 0.1004 is no
// change.
constexpr double kLotsTolerance = 0.001;

double EditValue(const QString& text) { return platform::LeadingDouble(text); }

OrderMessage Captioned(const QString& text, uint32_t style = 0)
{
    return {text, LoadTextRes(kTextCaption), style, false};
}

// Record type and direction of the dialog's pending kinds 0..3.
uint8_t PendingRecordType(int pendingType) { return pendingType >= kBuyStop ? kOrderTypeStop : kOrderTypeLimit; }

// Used as a divisor in CheckStopPriceRange, so a symbol without a pips ratio must give 1 and not
// 0.
uint32_t RatioOrOne(uint32_t ratio) { return ratio != 0 ? ratio : 1; }

// The typed number of a ticked stop input, 0 otherwise.
double StopInputValue(const OrderTicket& t, OrderEdit edit)
{
    // Anything other than StopLoss is read as the take-profit input, so callers must pass one of
    // the two stop edits.
    const bool checked = edit == OrderEdit::StopLoss ? t.stopLossChecked : t.takeProfitChecked;
    return checked ? StopEditValue(t, t.EditText(edit)) : 0.0;
}

}  // namespace

bool StopInputCounts(const OrderTicket& ticket, OrderEdit stopEdit)
{
    // The test is on the text and not on the number: blanks around "0" are ignored, but "0.00"
    // still counts as an entered level.
    const bool checked = stopEdit == OrderEdit::StopLoss ? ticket.stopLossChecked : ticket.takeProfitChecked;
    const QString text = ticket.EditText(stopEdit).trimmed();
    return checked && text != QLatin1String("0") && !ticket.IsNotSetText(text);
}

bool HasStopLevels(const OrderTicket& ticket)
{
    if (!ticket.stopLossChecked && !ticket.takeProfitChecked)
        return false;
    // Unlike StopInputCounts this goes by the number, and by its size, so a negative entry also
    // counts as a level.
    const StopValues v = ReadStopInputs(ticket);
    return std::fabs(v.stopLoss) >= 0.001 || std::fabs(v.takeProfit) >= 0.001;
}

StopValues ReadStopInputs(const OrderTicket& ticket)
{
    return {StopInputValue(ticket, OrderEdit::StopLoss), StopInputValue(ticket, OrderEdit::TakeProfit)};
}

// The stop-loss lies on the losing side and the take-profit on the winning side, so the two
// directions mirror each other. A buy at 1.2000 with pip value 0.0001 and 50 and 100 pips gives
// 1.1950 and 1.2100; a sell gives 1.2050 and 1.1900.
StopValues PointsToPrices(const StopValues& pips, bool buy, double reference, double pipValue)
{
    auto price = [&](double value, bool above) {
        // An empty distance must stay 0, meaning no level; without this test it would become a
        // stop at the reference price itself.
        if (std::fabs(value) < 0.001)
            return 0.0;
        return above ? reference + pipValue * value : reference - pipValue * value;
    };
    return {price(pips.stopLoss, !buy), price(pips.takeProfit, buy)};
}

std::optional<uint16_t> PipsToPoints(double pips, uint32_t pipsRatio)
{
    // NaN would pass both range comparisons below, and converting it to an integer is undefined,
    // so it is turned away first.
    if (!std::isfinite(pips))
        return std::nullopt;
    // The fraction is cut before the ratio is applied: 50.9 pips at ratio 10 give 500 points, not
    // 509. At that ratio 6553 pips still fit as 65530, while 6554 give nothing.
    const double points = std::trunc(pips) * (pipsRatio != 0 ? pipsRatio : 1);
    if (points < 0 || points > 65535)
        return std::nullopt;
    return static_cast<uint16_t>(points);
}

bool CheckStopPriceRange(const OrderTicket& ticket, const CTradeData& store, QString* text, int flags,
                         double current, double value)
{
    // Cleared first, so an unknown product leaves an empty text together with the false result.
    text->clear();
    const TradeProduct* product = store.GetProductByCode(ticket.product.code);
    if (!product || !product->symbol)
        return false;
    const QMR7_DATA_SYMBOL& s = *product->symbol;
    const double pipValue = ticket.product.pipValue;
    const uint32_t ratio = RatioOrOne(s.GetPipsRatio());
    // Pips become a price here so that they can be compared with a band of prices. The pending
    // flag lifts flags to 5 or 6, which keeps a pending order's own price out of this conversion
    // even in points mode.
    if (flags < 3 && ticket.pointsMode)
        value = flags == kBandAbove ? current + pipValue * value : current - pipValue * value;
    // The symbol's stop distances are in points, hence the division by the ratio: a StopLevel of
    // 30 with pip value 0.0001 and ratio 10 is a distance of 0.0003.
    const double min = s.StopLevel * pipValue / ratio;
    const double max = s.MaxStopL != 0 ? s.MaxStopL * pipValue / ratio : std::numeric_limits<double>::infinity();
    const int digits = ticket.product.digits;
    if (flags & kBandPending)
        *text += LoadTextRes(kTextPendingSide);
    // The mask drops the pending bit, leaving only the side of the current price on which the band
    // lies.
    const StopBand band = StopBandAround(current, (flags & 3) == kBandAbove, min, max);
    *text += QStringLiteral("\r\n") + StopBandText(band, digits);
    return IsOutsideStopBand(digits, value, band);
}

bool IsOrderInputOutOfRange(const OrderTicket& ticket, const CTradeData& store, OrderEdit edit, QString* band)
{
    QString text;
    bool outside = false;
    if (edit == OrderEdit::BandOrPrice) {
        // The edit holds a market order's band here, not a price, so there is nothing to compare;
        // the caller's text stays untouched.
        if (ticket.IsMarket())
            return false;
        const int type = ticket.pendingType;
        // Buy limit and sell stop wait for a price below the current one, the other two kinds for
        // a price above it.
        const int flags = kBandPending | (type == kBuyLimit || type == kSellStop ? kBandBelow : kBandAbove);
        const double current = ticket.IsBuying() ? ticket.quote.bid : ticket.quote.ask;
        outside = CheckStopPriceRange(ticket, store, &text, flags, current, EditValue(ticket.bandOrPriceText));
    } else if (edit == OrderEdit::StopLoss || edit == OrderEdit::TakeProfit) {
        if (!StopInputCounts(ticket, edit))
            return false;
        // The equality covers both directions: a buy's stop-loss and a sell's take-profit lie
        // below the reference, the other two cases above it.
        const bool below = (edit == OrderEdit::StopLoss) == ticket.IsBuying();
        const double value = StopInputValue(ticket, edit);
        outside = CheckStopPriceRange(ticket, store, &text, below ? kBandBelow : kBandAbove, ReferencePrice(ticket),
                                      value);
        // In points the record carries 16 bits: a distance beyond them is
        // refused with the band, never wrapped.
        outside = outside || (ticket.pointsMode && !PipsToPoints(value, ticket.product.pipsRatio));
    }
    // The text is handed over for a value inside the band as well, so the return value and not the
    // text tells whether the input is refused.
    if (band)
        *band = text;
    return outside;
}

StopInputRanges ResetStopInputRanges(const OrderTicket& ticket)
{
    StopInputRanges r;
    // Points mode takes its decimals from the pips ratio and allows negative entries; prices use
    // the product's digits and start at 0.
    if (ticket.pointsMode) {
        const int decimals = GetPointsDecimals(ticket.product.pipsRatio);
        r.stopLoss = {decimals, -999999.0, 999999.0};
        r.takeProfit = {decimals, -999999.0, 999999.9999};
    } else {
        r.stopLoss = r.takeProfit = {ticket.product.digits, 0.0, 999999.9999};
    }
    return r;
}

// The arguments are matched to the format by position and type, so both must change together.
// Pending orders and changes log carried137 where the market kinds log the range. Other request
// kinds write nothing.
void WriteOrderRequestLog(const TradeRequest& request)
{
    const QMR7_DATA_ORDER& o = request.order;
    // Kept in a named variable because the log call is given a pointer into its buffer.
    const QByteArray symbol = o.symbol.toUtf8();
    const int usedip = o.usedip != 0 ? 1 : 0;
    switch (request.kind) {
    case kRequestMarketOrder:
        WriteLog(3,
                 "【市价下单】accountid=%d,dir=%d,type=%d,status=%d,symbol=%s,volume=%.2f,range=%d,price=%.6f,"
                 "usedip=%d,stoploss=%.6f,takeprofit=%.6f,losspoint=%d,winpoint=%d",
                 int(o.accountid), o.dir, o.type, o.status, symbol.constData(), o.volume, o.range, o.price, usedip,
                 o.stoploss, o.takeprofit, o.losspoint, o.winpoint);
        break;
    case kRequestOneClickOrder:
        WriteLog(3,
                 "【闪电市价下单】accountid=%d,dir=%d,type=%d,status=%d,symbol=%s,volume=%.2f,range=%d,price=%.6f,"
                 "usedip=%d,stoploss=%.6f,takeprofit=%.6f,losspoint=%d,winpoint=%d",
                 int(o.accountid), o.dir, o.type, o.status, symbol.constData(), o.volume, o.range, o.price, usedip,
                 o.stoploss, o.takeprofit, o.losspoint, o.winpoint);
        break;
    case kRequestPendingOrder:
        WriteLog(3,
                 "【挂单下单】accountid=%d,dir=%d,type=%d,status=%d,symbol=%s,volume=%.2f,Type=%d,price=%.6f,"
                 "usedip=%d,stoploss=%.6f,takeprofit=%.6f,losspoint=%d,winpoint=%d",
                 int(o.accountid), o.dir, o.type, o.status, symbol.constData(), o.volume, o.carried137, o.price,
                 usedip, o.stoploss, o.takeprofit, o.losspoint, o.winpoint);
        break;
    case kRequestModifyOrder:
        WriteLog(3,
                 "【修改挂单】accountid=%d,dir=%d,utype=%d,status=%d,symbol=%s,volume=%.2f,Type=%d,price=%.6f,"
                 "usedip=%d,stoploss=%.6f,takeprofit=%.6f,losspoint=%d,winpoint=%d",
                 int(o.accountid), o.dir, o.type, o.status, symbol.constData(), o.volume, o.carried137, o.price,
                 usedip, o.stoploss, o.takeprofit, o.losspoint, o.winpoint);
        break;
    default:
        break;
    }
}

OrderSubmission::OrderSubmission(OrderTicket& ticket, TradeRequestCycle& cycle, CTradeData& store)
    : ticket_(ticket), cycle_(cycle), store_(store)
{
    // The cycle receives the log writer as a hook, which is why SubmitOrder itself never logs the
    // request.
    cycle_.SetRegisteredHook(WriteOrderRequestLog);
    // The hub and the product are looked up at each call, so the rule follows the ticket's current
    // product and a hub that appears later. The rules are keyed by the symbol's DipName and not by
    // the product code. A null result means that no rule was found, and CheckLots is then called
    // without one.
    ruleLookup_ = [](const OrderTicket& t) -> const ProductTradeRule* {
        const CPelmoraDlg* hub = TradingModule().hub.get();
        const TradeProduct* product = GetTradeData()->GetProductByCode(t.product.code);
        if (!hub || !product || !product->symbol)
            return nullptr;
        const auto it = hub->tradeRules().find(product->symbol->DipName.toStdString());
        return it == hub->tradeRules().end() ? nullptr : it->second.get();
    };
}

const QMR7_DATA_SYMBOL* OrderSubmission::Symbol() const
{
    // Null both for an unknown product and for one without a symbol record; callers have to test
    // for it.
    const TradeProduct* product = store_.GetProductByCode(ticket_.product.code);
    return product ? product->symbol : nullptr;
}

RequestKind OrderSubmission::RequestKindOfTicket() const
{
    // Modify is tested first: a change keeps its own request kind whatever page the ticket shows.
    if (ticket_.modify)
        return kRequestModifyOrder;
    return ticket_.IsMarket() ? kRequestMarketOrder : kRequestPendingOrder;
}

std::optional<OrderMessage> OrderSubmission::PreCheckInputs() const
{
    if (!ticket_.IsMarket() && EditValue(ticket_.bandOrPriceText) <= 0)
        return Captioned(LoadTextRes(kTextPendingPriceBelowZero));
    // Setting an empty lookup function is allowed and has the same effect as finding no rule.
    const LotsCheck lots = CheckLots(ticket_.lotsText, ruleLookup_ ? ruleLookup_(ticket_) : nullptr);
    if (!lots.valid)
        return Captioned(lots.message);
    return std::nullopt;
}

std::optional<OrderMessage> OrderSubmission::CheckProductTradable() const
{
    const QMR7_DATA_SYMBOL* symbol = Symbol();
    // Only a known symbol with Enable 0 is refused here; an unknown symbol passes this check.
    if (symbol && symbol->Enable == 0)
        return Captioned(LoadTextRes(kTextNotTradable), kOrderBoxWarning);
    return std::nullopt;
}

std::optional<OrderMessage> OrderSubmission::CheckPriceBands() const
{
    // Each check overwrites the same text, and the first failure is the one reported. The pending
    // price needs no heading in front, since its band text already begins with one; the two stop
    // levels get theirs here.
    QString band;
    if (IsOrderInputOutOfRange(ticket_, store_, OrderEdit::BandOrPrice, &band))
        return Captioned(band);
    if (IsOrderInputOutOfRange(ticket_, store_, OrderEdit::TakeProfit, &band))
        return Captioned(LoadTextRes(kTextTakeProfitBand) + band);
    if (IsOrderInputOutOfRange(ticket_, store_, OrderEdit::StopLoss, &band))
        return Captioned(LoadTextRes(kTextStopLossBand) + band);
    return std::nullopt;
}

std::optional<OrderMessage> OrderSubmission::FillStops(QMR7_DATA_ORDER& order, const QMR7_DATA_SYMBOL* symbol,
                                                       double reference) const
{
    order.usedip = 0;
    // Without levels the record's stop fields are left as BuildOrderRecord prepared them.
    if (!HasStopLevels(ticket_))
        return std::nullopt;
    StopValues prices = ReadStopInputs(ticket_);
    // In points mode the record carries both forms: prices worked out from the reference, and the
    // distances as 16-bit points. The pips are copied first because prices is overwritten and the
    // point conversion still needs them.
    if (ticket_.pointsMode) {
        const StopValues pips = prices;
        prices = PointsToPrices(pips, ticket_.IsBuying(), reference, ticket_.product.pipValue);
        const auto loss = PipsToPoints(pips.stopLoss, ticket_.product.pipsRatio);
        const auto win = PipsToPoints(pips.takeProfit, ticket_.product.pipsRatio);
        // When both distances fail, the stop-loss message is the one shown.
        if (!loss || !win)  // a stop input that did not count may hold anything
            return Captioned(LoadTextRes(loss ? kTextTakeProfitBand : kTextStopLossBand));
        order.losspoint = *loss;
        order.winpoint = *win;
    }
    // Rounding follows the conversion from pips, so the computed prices also end at the symbol's
    // digits. Without a symbol they go out unrounded.
    if (symbol) {
        prices.stopLoss = RoundByText(symbol->Digits, prices.stopLoss);
        prices.takeProfit = RoundByText(symbol->Digits, prices.takeProfit);
    }
    order.stoploss = prices.stopLoss;
    order.takeprofit = prices.takeProfit;
    return std::nullopt;
}

std::optional<OrderMessage> OrderSubmission::BuildOrderRecord(QMR7_DATA_ORDER* out)
{
    QMR7_DATA_ORDER order;
    CCommTools::ZeroStruct(order);
    const QMR7_ACCOUNT_INFO account = store_.GetCurrentAccount();
    const TradeLoginRecord login = store_.GetLoginRecord();
    const QMR7_DATA_SYMBOL* symbol = Symbol();
    const QMR7_DATA_ORDER* changed = nullptr;
    if (ticket_.modify) {
        // The acknowledgement holds the order being changed; looking its id up in the store shows
        // whether the order still exists and gives the values for the comparison at the end.
        changed = store_.FindOrder(cycle_.acknowledgement().id);
        if (!changed)
            return Captioned(LoadTextRes(kTextOrderGone), kOrderBoxWarning);
    } else {
        // Runs for new orders only and before the stop levels are filled, so the inputs are
        // remembered even if FillStops then refuses.
        RememberOrderInputs(ticket_);
    }
    order.carried25 = account.GroupID;
    order.accountid = login.value76;
    order.carried123[0] = login.userId;
    order.status = kOrderStatePending;
    const double lots = EditValue(ticket_.lotsText);
    order.volume = lots;
    double reference = 0;
    // A change copies the order's identity, type, direction and symbol from the acknowledgement;
    // only lots, price and stop levels come from the ticket. The typed price is also the reference
    // for stops in points.
    if (ticket_.modify) {
        const QMR7_DATA_ORDER& slot = cycle_.acknowledgement();
        order.id = slot.id;
        order.head = slot.head;
        order.carried16 = slot.id;
        order.type = slot.type;
        order.dir = slot.dir;
        order.symbol = slot.symbol;
        order.carried137 = slot.carried137;
        reference = EditValue(ticket_.bandOrPriceText);
        order.price = reference;
    } else if (ticket_.IsMarket()) {
        const uint16_t range = AccountKindBand(ticket_);
        // Keeps the ticket's remembered band equal to the range that goes into the record.
        ticket_.inputs.band = QString::number(range);
        order.dir = ticket_.buy ? kDirectionBuy : kDirectionSell;
        order.type = kOrderTypeMarket;
        order.range = range;
        order.carried137 = kOrderExpiryFirst;
        reference = ReferencePrice(ticket_);
        if (symbol) {
            order.symbol = symbol->Name;
            // Only the order's price is rounded here; the stop levels are computed from the
            // unrounded reference and rounded in FillStops.
            order.price = RoundByText(symbol->Digits, reference);
        }
        // Its last lots, which the quote tile reads too.
        if (TradeProduct* product = store_.GetProductByCode(ticket_.product.code))
            product->defaultLots = lots;
    } else {
        // The direction of a pending order follows from its kind, so the ticket's buy flag is
        // brought into line before the record uses it.
        ticket_.buy = ticket_.IsBuying();
        order.dir = ticket_.buy ? kDirectionBuy : kDirectionSell;
        order.type = PendingRecordType(ticket_.pendingType);
        order.carried137 = ticket_.expiryIndex == 0 ? kOrderExpiryFirst : kOrderExpiryOther;
        reference = EditValue(ticket_.bandOrPriceText);
        order.price = reference;
        if (symbol)
            order.symbol = symbol->Name;
    }
    // Has to follow the branches above, which set the reference: the market price for a market
    // order, the typed price otherwise. The caller's record is written only once no refusal is
    // left.
    if (auto refused = FillStops(order, symbol, reference))
        return refused;
    // A change is refused only if price, lots and both stop levels all match the stored order; one
    // difference is enough to send it. Its message has no caption, unlike the other refusals here.
    if (changed) {
        const int digits = ticket_.product.digits;
        if (IsPriceEqual(digits, order.price, changed->price) && std::fabs(lots - changed->volume) < kLotsTolerance &&
            IsPriceEqual(digits, order.stoploss, changed->stoploss) &&
            IsPriceEqual(digits, order.takeprofit, changed->takeprofit))
            return OrderMessage{LoadTextRes(kTextNothingChanged), {}, 0, false};
    }
    *out = order;
    return std::nullopt;
}

SubmitOutcome OrderSubmission::SubmitOrder()
{
    // A second click or Enter while a request is under way does nothing and shows no message.
    if (cycle_.state() == kCycleSubmitting)
        return {SubmitStep::Ignored, {}};
    // Comes before the result-page test, so an unusable price or lots entry is reported there too
    // and the page is not left.
    if (auto refused = PreCheckInputs())
        return {SubmitStep::Refused, *refused};
    // On the result page this call only leads back; a new order takes another submit.
    if (cycle_.state() == kCycleResult) {
        cycle_.LeaveResultPage(CycleExit::FirstButton);
        return {SubmitStep::LeftResultPage, {}};
    }
    // Not an ordinary refusal: the cycle is put away as well, since correcting the inputs would
    // not help.
    if (auto refused = CheckProductTradable()) {
        cycle_.PutAway();
        return {SubmitStep::PutAway, *refused};
    }
    // Positions and pending orders count together: 60 and 40 reach the limit of 100 and refuse, 99
    // in all still pass. A change adds no item and is exempt.
    if (!ticket_.modify && store_.PositionCount() + store_.OrderCount() >= kOrderItemLimit) {
        OrderMessage m = Captioned(
            LoadTextRes(kTextTooManyItems).replace(QLatin1String("%d"), QString::number(kOrderItemLimit)),
            kOrderBoxWarning);
        m.mainWindowOwner = true;
        return {SubmitStep::Refused, m};
    }
    if (auto refused = CheckPriceBands())
        return {SubmitStep::Refused, *refused};
    TradeRequest request;
    request.kind = RequestKindOfTicket();
    // The last point at which the order can be refused. Start takes the request over by move, so
    // it must not be read afterwards.
    if (auto refused = BuildOrderRecord(&request.order))
        return {SubmitStep::Refused, *refused};
    cycle_.Start(std::move(request));
    return {SubmitStep::Started, {}};
}
