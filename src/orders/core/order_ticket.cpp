/*
 * Holds the order dialog's inputs as plain values and fills its product rules from a symbol record
 * and the trade store. LoadProductRules builds a fresh OrderProduct and moves it into the ticket,
 * so nothing of the former product survives; the typed texts stay until ClearStops resets the stop
 * edits. Both stop edits share one placeholder text, and telling an unset stop from a price rests
 * on comparing with it, so a language change has to go through ReloadTexts.
 */
#include "orders/core/order_ticket.h"

#include "trade/store/trade_data.h"

#include "app/lang/lang_public.h"
#include "data/price_format.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kTextNotSet = 43141;
}  // namespace

OrderTicket::OrderTicket() { ReloadTexts(); }

void OrderTicket::ReloadTexts()
{
    // The former text is saved first because it marks an untouched edit; once notSetText is
    // overwritten, such an edit would pass for typed text.
    const QString old = notSetText;
    notSetText = LoadTextRes(kTextNotSet);
    // Edits showing the old placeholder keep meaning "not set".
    for (QString* text : {&stopLossText, &takeProfitText}) {
        if (text->isEmpty() || *text == old)
            *text = notSetText;
    }
}

bool OrderTicket::IsBuying() const
{
    return page == OrderPage::Market ? buy : (pendingType == kBuyLimit || pendingType == kBuyStop);
}

const QString& OrderTicket::EditText(OrderEdit edit) const
{
    switch (edit) {
    case OrderEdit::BandOrPrice:
        return bandOrPriceText;
    case OrderEdit::Lots:
        return lotsText;
    case OrderEdit::StopLoss:
        return stopLossText;
    case OrderEdit::TakeProfit:
        break;
    }
    return takeProfitText;
}

QString& OrderTicket::EditText(OrderEdit edit)
{
    return const_cast<QString&>(static_cast<const OrderTicket&>(*this).EditText(edit));
}

void LoadProductRules(OrderTicket& ticket, const QMR7_DATA_SYMBOL& symbol, const CTradeData& store)
{
    OrderProduct p;
    p.known = true;
    p.code = GetNameAfterSlash(QString::fromStdString(store.MapCodeAlias(symbol.Name.toStdString()))).toStdString();
    p.digits = std::clamp(static_cast<int>(symbol.Digits), 0, kMaxPriceDigits);
    p.minVolume = symbol.minVolume;
    p.maxVolume = symbol.maxVolume;
    p.volumeStep = symbol.volumeStep;
    p.contractSize = symbol.ContractSize;
    p.pipsRatio = symbol.GetPipsRatio();
    p.stopLevel = symbol.StopLevel;
    // A ratio of 0 divides as 1. With a stop level of 50 ticks and a ratio of 10 the distance is 5
    // pips.
    p.minStopDistance = static_cast<double>(symbol.StopLevel) / std::max<uint32_t>(p.pipsRatio, 1);
    p.maxBand = symbol.uRange_ != 0 ? symbol.uRange_ : 1;
    p.bands = {symbol.uRange_, symbol.carried288[0], symbol.carried288[1]};
    if (store.GetProductByCode(p.code)) {
        p.pipValue = store.GetPipValue(p.code);
        p.pointSize = store.GetPointSize(p.code);
    } else {  // a symbol the store holds under another code: its own units
        // With 5 digits the point size is 0.00001, and a ratio of 10 makes the pip value 0.0001.
        p.pointSize = std::pow(10.0, -p.digits);
        p.pipValue = p.pipsRatio * p.pointSize;
    }
    // A product before its first quote has no quote code id yet; its
    // source names the code it is quoted under.
    const TradeProduct* product = store.FindProductBySourceText(symbol.Source);
    p.quoteCodeId = product && product->quoteCodeId != 0 ? static_cast<int32_t>(product->quoteCodeId)
                                                        : CodeIdFromString(symbol.Source);
    for (const SymbolLotChoice& choice : symbol.lotChoices) {
        // quickLots has five slots; further choices of the symbol are dropped.
        if (p.quickLotCount == kQuickLotSlots)
            break;
        p.quickLots[static_cast<size_t>(p.quickLotCount++)] = static_cast<float>(choice.lots);
    }
    ticket.product = std::move(p);
    ticket.accountKind = store.GetCurrentAccount().Status;
}

void ClearStops(OrderTicket& ticket)
{
    ticket.stopLossChecked = false;
    ticket.takeProfitChecked = false;
    ticket.stopLossText = ticket.notSetText;
    ticket.takeProfitText = ticket.notSetText;
}
