#pragma once
// The order dialog's quotes: the latest and the one before of every product
// the hub told it about, the chosen product's copy with its change flags,
// and the quote subscription of the chosen product.
#include "orders/core/order_ticket.h"

#include "trade/store/trade_side_records.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Moves the dialog's one quote subscription between code ids.
class IOrderQuoteSubscription {
public:
    virtual ~IOrderQuoteSubscription() = default;
    // Moves the subscription (and the codes its profit conversion needs)
    // and sends the push set when it changed.
    virtual void SwitchSubscribedCode(int32_t oldCodeId, int32_t newCodeId) = 0;
    virtual void UnsubscribeCode(int32_t codeId) = 0;
};

// Through the market-data callback object's subscriptions.
class MarketDataOrderQuoteSubscription final : public IOrderQuoteSubscription {
public:
    void SwitchSubscribedCode(int32_t oldCodeId, int32_t newCodeId) override;
    void UnsubscribeCode(int32_t codeId) override;
};

// Keeps the calls (tests, tools without a market-data link).
class RecordingOrderQuoteSubscription final : public IOrderQuoteSubscription {
public:
    struct Call {
        int32_t oldCodeId = 0;  // 0 for an unsubscription
        int32_t newCodeId = 0;  // 0 for an unsubscription
        bool operator==(const Call&) const = default;
    };
    void SwitchSubscribedCode(int32_t oldCodeId, int32_t newCodeId) override { calls.push_back({oldCodeId, newCodeId}); }
    void UnsubscribeCode(int32_t codeId) override { calls.push_back({codeId, 0}); }
    std::vector<Call> calls;
};

class OrderQuotes {
public:
    explicit OrderQuotes(IOrderQuoteSubscription& subscription) : subscription_(subscription) {}

    // At each product load: the subscription moves to the product's code id
    // when it is another.
    void FollowProduct(int32_t quoteCodeId);
    // On hiding: the subscription ends; the next load subscribes again.
    void EndSubscription();
    int32_t SubscribedCodeId() const { return subscribedCodeId_; }

    // A quote of a product from the hub. Both maps always take it; the
    // chosen product's copy, flags and texts only while the ticket is idle.
    // True when the ticket changed (the window repaints).
    bool OnMarketData(OrderTicket& ticket, const ProductQuote* quote, const std::string& code);
    // The chosen product's copy from the current map, or zero prices when
    // none is held (a product chosen before its first quote).
    void CopyChosenQuote(OrderTicket& ticket) const;
    // Rising or falling last price against the quote before; 0.00001 apart.
    void UpdatePriceDirection(OrderTicket& ticket) const;

    const std::map<std::string, ProductQuote>& Current() const { return current_; }
    const std::map<std::string, ProductQuote>& Previous() const { return previous_; }

private:
    IOrderQuoteSubscription& subscription_;
    int32_t subscribedCodeId_ = 0;
    std::map<std::string, ProductQuote> current_;
    std::map<std::string, ProductQuote> previous_;
};
