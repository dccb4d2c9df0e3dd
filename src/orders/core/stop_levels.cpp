/*
 * Keeps the stop-loss and take-profit inputs of one position and decides whether they may be sent.
 * Load copies the position, its product's rules and a stored quote; later quotes arrive through
 * OnQuote and move the reference price from which bands, limits and default texts are worked out.
 * PrepareSubmission finally compares the inputs with the position as the store holds it. The rules
 * must be loaded before a quote is looked up or a level is formatted, since these steps depend on
 * the product's codes and digits.
 */
#include "orders/core/stop_levels.h"

#include "orders/core/order_input_rules.h"

#include "trade/hub/trade_result_texts.h"
#include "trade/store/profit_conversion.h"
#include "trade/store/trade_data.h"

#include "app/common/common_helpers.h"
#include "app/lang/lang_public.h"
#include "platform/locale_numbers.h"
#include "platform/price_text.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kStopsTextNotSet = 43141;
constexpr int kStopsTextStopLossBand = 63441;
constexpr int kStopsTextTakeProfitBand = 63447;
constexpr int kStopsTextNothingChanged = 23735;
constexpr double kSmallestLevel = 0.001;

}  // namespace

bool IsStopLevelSet(double level) { return std::isfinite(level) && level >= kSmallestLevel; }

StopLevels::StopLevels() { ReloadTexts(); }

void StopLevels::ReloadTexts()
{
    const QString previous = notSetText_;
    notSetText_ = LoadTextRes(kStopsTextNotSet);
    for (StopsLevelInput* input : {&stopLoss_, &takeProfit_})
        if (input->text.isEmpty() || input->text == previous)
            input->text = notSetText_;
}

// A failed product lookup returns before a field is touched, so the former position stays loaded.
// After that the order matters: the rules are read by position.code, the box texts need
// product.digits, the stored quote is found by the product's codes, and the hints need that quote.
bool StopLevels::Load(const QMR7_CHICANG_INDENT& row, int mode, const CTradeData& store)
{
    TradeProduct* p = row.product ? row.product : store.GetProductByCode(store.MapCodeAlias(row.code));
    if (!p)
        return false;
    // Saved before the row overwrites position; with a mode other than -1 they go back in, so the
    // boxes show the row's levels while position keeps its earlier ones.
    const double keptStopLoss = position.stoploss, keptTakeProfit = position.takeprofit;
    position = row;
    position.product = p;
    if (mode != -1) {  // the chart's preset stays in the row only
        position.stoploss = keptStopLoss;
        position.takeprofit = keptTakeProfit;
    }
    quote.reset();
    stopLossHint.clear();
    takeProfitHint.clear();
    stopLossProfit = takeProfitProfit = 0;
    stopLossProfitText = takeProfitProfitText = QStringLiteral("---");
    LoadProductRules(p->symbol, store);

    // The boxes by the row's levels (the chart's preset included).
    const double s = row.stoploss, t = row.takeprofit;
    stopLoss_ = {IsStopLevelSet(s), IsStopLevelSet(s) ? platform::FormatPriceText(s, product.digits) : notSetText_};
    takeProfit_ = {IsStopLevelSet(t), IsStopLevelSet(t) ? platform::FormatPriceText(t, product.digits) : notSetText_};
    TakeStoredQuote();
    UpdateRangeHints();
    return true;
}

// A null symbol leaves the stop distances, contract size and currency at their defaults and takes
// the digits from the store. The whole StopsProduct is replaced, so no value of the former product
// remains.
void StopLevels::LoadProductRules(const QMR7_DATA_SYMBOL* symbol, const CTradeData& store)
{
    StopsProduct r;
    r.known = true;
    r.code = position.code;
    r.mapped = store.MapCodeAlias(position.code);
    r.showName = store.GetProductShowName(position.code);
    r.digits = std::clamp(symbol ? int(symbol->Digits) : store.GetProductDigits(r.mapped), 0, kMaxPriceDigits);
    r.pricePerPoint = store.GetPipValue(r.mapped);
    r.priceStep = store.GetPointSize(r.mapped);
    r.scale = GetProductScale(r.mapped);
    if (symbol) {
        r.pipsRatio = std::max<uint32_t>(symbol->GetPipsRatio(), 1);
        // pipsRatio is at least 1 here. A StopLevel of 50 with a ratio of 10 gives 5 points, which
        // MinDistance turns into 0.0005 at 0.0001 per point.
        r.minStopPoints = double(symbol->StopLevel) / r.pipsRatio;
        r.maxStopPoints = double(symbol->MaxStopL) / r.pipsRatio;
        r.contractSize = symbol->ContractSize;
        r.symbolId = symbol->id;
        r.usdQuoteKind = GetUsdQuoteKind(symbol);
        r.profitCurrency = symbol->strProfitCurrency_;
    }
    product = std::move(r);
}

void StopLevels::ApplyLevelsOfCopy()
{
    for (const bool sl : {true, false}) {
        const double level = sl ? position.stoploss : position.takeprofit;
        StopsLevelInput& input = Input(sl);
        input.checked = IsStopLevelSet(level);
        input.text = input.checked ? platform::FormatPriceText(level, product.digits) : notSetText_;
    }
}

StopLevels::QuoteEffect StopLevels::OnQuote(const ProductQuote& q, const CTradeData& store)
{
    // Stored before the product check, so quotes that come in before Load can still be picked up
    // by TakeStoredQuote.
    quotes[q.product] = q;
    if (!product.known)
        return kQuoteKept;
    if (q.product == product.mapped || q.product == product.code) {
        quote = q;
        UpdateRangeHints();
        return kQuoteOwn;
    }
    if (product.usdQuoteKind != 3 || product.profitCurrency.isEmpty())
        return kQuoteKept;
    const std::string c = product.profitCurrency.toStdString();
    // For a profit currency of EUR, EURUSD is tried first and USDEUR next; the first one the store
    // knows decides, even if the incoming quote is for the other.
    for (const std::string& pair : {c + "USD", "USD" + c}) {
        if (!store.GetProductByCode(pair))
            continue;
        return q.product == pair ? kQuoteConversion : kQuoteKept;  // the first pair found converts
    }
    return kQuoteKept;
}

void StopLevels::TakeStoredQuote()
{
    for (const std::string& code : {product.mapped, product.code})
        if (const auto it = quotes.find(code); it != quotes.end()) {
            quote = it->second;
            return;
        }
}

double StopLevels::Reference() const
{
    if (!quote)
        return 0;
    return Buying() ? quote->ask : quote->bid;
}

double StopLevels::MinDistance() const { return product.minStopPoints * product.pricePerPoint; }
double StopLevels::MaxDistance() const { return product.maxStopPoints * product.pricePerPoint; }

// True means the level is refused. The message is written whatever the outcome, so a caller has to
// drop it when the level passes.
bool StopLevels::CheckLevelRange(bool stopLoss, double value, QString* message) const
{
    const bool above = !IsLowerStop(Buying(), stopLoss);
    const StopBand band = StopBandAround(Reference(), above, MinDistance(), MaxDistance());
    if (message)
        *message = LoadTextRes(stopLoss ? kStopsTextStopLossBand : kStopsTextTakeProfitBand) + QStringLiteral("\r\n") +
                   StopBandText(band, product.digits);
    return IsOutsideStopBand(product.digits, value, band);
}

bool StopLevels::IsLevelTextOutOfRange(bool stopLoss, const QString& text) const
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QLatin1String("0") || IsNotSetText(t))
        return false;
    return CheckLevelRange(stopLoss, platform::LeadingDouble(t));
}

double StopLevels::LimitLevel(bool stopLoss) const
{
    return StopLimitLevel(Reference(), Buying(), stopLoss, MinDistance());
}

void StopLevels::UpdateRangeHints()
{
    stopLossHint = StopLimitHint(Buying(), true, LimitLevel(true), product.digits);
    takeProfitHint = StopLimitHint(Buying(), false, LimitLevel(false), product.digits);
}

QString StopLevels::DefaultLevelText(bool stopLoss) const
{
    return StopDefaultText(product.digits, Buying(), stopLoss, LimitLevel(stopLoss));
}

// Both directions overwrite the edit, so unchecking discards a typed price. The text has to be set
// before the profits, which are computed from it.
void StopLevels::SetChecked(bool stopLoss, bool checked)
{
    StopsLevelInput& input = Input(stopLoss);
    input.checked = checked;
    input.text = checked ? DefaultLevelText(stopLoss) : notSetText_;
    UpdateRangeHints();
    ComputeLevelProfits();
}

double StopLevels::LevelValue(bool stopLoss) const
{
    const QString& text = Input(stopLoss).text;
    return IsNotSetText(text) ? 0.0 : platform::LeadingDouble(text);
}

void StopLevels::ComputeLevelProfits()
{
    for (const bool sl : {true, false}) {
        double figure = 0;
        QString text = QStringLiteral("---");
        const double v = LevelValue(sl);
        if (Input(sl).checked && std::fabs(v) >= kSmallestLevel) {
            figure = RoundToDigitsDouble(2, StopLevelProfit(product.digits, Buying(), position.openPrice, v,
                                                            position.lots, product.contractSize, product.mapped));
            text = QString::fromStdString(platform::FormatFixed(figure, 2));
        }
        (sl ? stopLossProfit : takeProfitProfit) = figure;
        (sl ? stopLossProfitText : takeProfitProfitText) = text;
    }
}

StopLevels::Submission StopLevels::PrepareSubmission(const _st_Data2_Pos& current) const
{
    Submission out;
    // An unchecked box counts as 0 whatever its edit shows, which is how one level is cleared
    // while the other is kept.
    auto checkedValue = [&](bool sl) { return Input(sl).checked ? LevelValue(sl) : 0.0; };
    const bool anyChecked = stopLoss_.checked || takeProfit_.checked;
    if (anyChecked && (std::fabs(checkedValue(true)) >= kSmallestLevel || std::fabs(checkedValue(false)) >= kSmallestLevel)) {
        // The stop-loss is checked first, so its message wins when both levels are out of band.
        for (const bool sl : {true, false}) {
            const QString t = Input(sl).text.trimmed();
            if (!Input(sl).checked || t == QLatin1String("0") || IsNotSetText(t))
                continue;
            if (CheckLevelRange(sl, platform::LeadingDouble(t), &out.message))
                return out;
        }
        out.message.clear();
        out.stopLoss = checkedValue(true);
        out.takeProfit = checkedValue(false);
        // Both levels must match the store's to count as unchanged; one that differs is enough to
        // send.
        if (IsPriceEqual(product.digits, out.stopLoss, current.stoploss) &&
            IsPriceEqual(product.digits, out.takeProfit, current.takeprofit)) {
            out.message = LoadTextRes(kStopsTextNothingChanged);
            return out;
        }
        out.send = true;
        return out;
    }
    // Reached when no checked level has a value. A stored stop-loss of 1.1 then sends 0 and 0,
    // while a position without levels has nothing to clear.
    if (std::fabs(current.stoploss) < kSmallestLevel && std::fabs(current.takeprofit) < kSmallestLevel) {
        out.message = LoadTextRes(kStopsTextNothingChanged);
        return out;
    }
    out.send = true;  // nothing entered: both levels cleared
    return out;
}
