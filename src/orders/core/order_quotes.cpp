/*
 * Stores quotes by product code, copies the chosen product's quote into an idle ticket, and holds
 * one subscription that follows the chosen product. OnMarketData writes the current map, compares
 * it with the previous one, and only then overwrites the previous one.
 */
#include "orders/core/order_quotes.h"

#include "orders/core/order_input_rules.h"

#include "data/market_data_interface.h"
#include "data/market_stores.h"

void MarketDataOrderQuoteSubscription::SwitchSubscribedCode(int32_t oldCodeId, int32_t newCodeId)
{
    GetDataInterface()->SwitchSubscribedCode(oldCodeId, newCodeId, true);
}

void MarketDataOrderQuoteSubscription::UnsubscribeCode(int32_t codeId)
{
    CDataInterface* data = GetDataInterface();
    data->UnsubscribeCode(codeId, true);
    data->SendPushCodes(true);
}

void OrderQuotes::FollowProduct(int32_t quoteCodeId)
{
    if (quoteCodeId == subscribedCodeId_)
        return;
    subscription_.SwitchSubscribedCode(subscribedCodeId_, quoteCodeId);
    subscribedCodeId_ = quoteCodeId;
}

void OrderQuotes::EndSubscription()
{
    // Id 0 stands for no subscription, so ending twice is harmless, and a later FollowProduct with
    // the same code subscribes again.
    if (subscribedCodeId_ == 0)
        return;
    subscription_.UnsubscribeCode(subscribedCodeId_);
    subscribedCodeId_ = 0;
}

bool OrderQuotes::OnMarketData(OrderTicket& ticket, const ProductQuote* quote, const std::string& code)
{
    if (!quote)
        return false;
    current_[code] = *quote;
    const bool chosen = ticket.product.known && code == ticket.product.code && ticket.IsIdle();
    if (chosen) {
        ticket.quote = current_[code];
        UpdatePriceDirection(ticket);
        Recompute(ticket, OnInputChanged(ticket, OrderInputEvent::Quote));
    }
    // This must come after the comparison: once it has run, both maps hold the same quote and
    // UpdatePriceDirection would find no change.
    previous_[code] = *quote;
    return chosen;
}

void OrderQuotes::CopyChosenQuote(OrderTicket& ticket) const
{
    const auto it = current_.find(ticket.product.code);
    if (it != current_.end()) {
        ticket.quote = it->second;
        return;
    }
    ticket.quote = ProductQuote{};
    ticket.quote.product = ticket.product.code;
}

void OrderQuotes::UpdatePriceDirection(OrderTicket& ticket) const
{
    const auto now = current_.find(ticket.product.code);
    const auto before = previous_.find(ticket.product.code);
    ticket.priceChanged = false;
    if (now == current_.end() || before == previous_.end())
        return;
    const double diff = now->second.last - before->second.last;
    // A move from 1.10000 to 1.10002 counts as rising; a smaller one clears priceChanged but
    // leaves priceRising as it was.
    if (diff > 0.00001 || diff < -0.00001) {
        ticket.priceChanged = true;
        ticket.priceRising = diff > 0;
    }
}
