// The order dialog's quote maps, change flags and subscription.
#include "order_ticket_fixture.h"

#include "orders/core/order_quotes.h"

namespace {
// Feeds quotes to OrderQuotes and checks what reaches the ticket and what stays in the maps. Each
// quote is held by product code, but only one for the ticket's own product, arriving while the
// ticket is idle, changes its prices, hints and flags. OnMarketData returns true in just that
// case. Subscription changes go to a recording object, so their exact sequence can be compared.
class OrderQuotesTest : public OrderTicketTest {
protected:
    static ProductQuote MakeQuote(const char* code, double bid, double ask, double last)
    {
        ProductQuote q;
        q.product = code;
        q.bid = bid;
        q.ask = ask;
        q.last = last;
        return q;
    }
    // Must stay declared before quotes, which is built with a reference to it and is destroyed
    // first.
    RecordingOrderQuoteSubscription subscription;
    OrderQuotes quotes{subscription};
};

TEST_F(OrderQuotesTest, ChosenProductFollowsItsQuotesAndFlags)
{
    const ProductQuote first = MakeQuote("XAUUSD", 1234.567, 1234.667, 1234.6);
    EXPECT_FALSE(quotes.OnMarketData(ticket, nullptr, "XAUUSD"));
    EXPECT_TRUE(quotes.OnMarketData(ticket, &first, "XAUUSD"));
    EXPECT_DOUBLE_EQ(ticket.quote.bid, 1234.567);
    EXPECT_FALSE(ticket.priceChanged);  // nothing to compare with yet
    // The band is the bid of 1234.567 with 0.030 taken off and added.
    EXPECT_EQ(ticket.bandRangeText, QStringLiteral("(1234.537 - 1234.597)"));

    const ProductQuote higher = MakeQuote("XAUUSD", 1234.577, 1234.677, 1234.7);
    quotes.OnMarketData(ticket, &higher, "XAUUSD");
    EXPECT_TRUE(ticket.priceChanged);
    EXPECT_TRUE(ticket.priceRising);
    // Bid and ask are those of the quote before and only the last price falls, from 1234.7 to
    // 1234.5. The change flags therefore come from the last price.
    const ProductQuote lower = MakeQuote("XAUUSD", 1234.577, 1234.677, 1234.5);
    quotes.OnMarketData(ticket, &lower, "XAUUSD");
    EXPECT_TRUE(ticket.priceChanged);
    EXPECT_FALSE(ticket.priceRising);
    quotes.OnMarketData(ticket, &lower, "XAUUSD");  // equal: no change
    EXPECT_FALSE(ticket.priceChanged);
}

TEST_F(OrderQuotesTest, OtherProductsOnlyFillTheMaps)
{
    const ProductQuote own = MakeQuote("XAUUSD", 1234.567, 1234.667, 1234.6);
    quotes.OnMarketData(ticket, &own, "XAUUSD");
    const QString band = ticket.bandRangeText;
    const ProductQuote other = MakeQuote("EURUSD", 1.1, 1.2, 1.15);
    EXPECT_FALSE(quotes.OnMarketData(ticket, &other, "EURUSD"));
    EXPECT_DOUBLE_EQ(ticket.quote.bid, 1234.567);
    EXPECT_EQ(ticket.bandRangeText, band);
    EXPECT_DOUBLE_EQ(quotes.Current().at("EURUSD").bid, 1.1);
    // The first quote of a product fills both maps, so the previous one can be looked up at once.
    EXPECT_DOUBLE_EQ(quotes.Previous().at("EURUSD").bid, 1.1);

    // Choosing a product with a held quote shows it at once; one without
    // starts at zero prices.
    ticket.product.code = "EURUSD";
    quotes.CopyChosenQuote(ticket);
    EXPECT_DOUBLE_EQ(ticket.quote.ask, 1.2);
    ticket.product.code = "GBPUSD";
    quotes.CopyChosenQuote(ticket);
    // Zeros replace the EURUSD prices, which would otherwise stay on a ticket for another product.
    EXPECT_DOUBLE_EQ(ticket.quote.bid, 0);
    EXPECT_DOUBLE_EQ(ticket.quote.ask, 0);
}

TEST_F(OrderQuotesTest, BusyTicketKeepsItsPricesUntilTheNextQuote)
{
    ticket.lotsText = QStringLiteral("1");
    const ProductQuote first = MakeQuote("XAUUSD", 1234.567, 1234.667, 1234.6);
    quotes.OnMarketData(ticket, &first, "XAUUSD");
    // Ticking the stop fills in the hint and the profit text, which gives the busy states
    // something that must not move.
    SetStopChecked(ticket, OrderEdit::StopLoss, true);
    const QString hint = ticket.stopLossHint;
    const QString profit = ticket.marketProfits.stopLossText;

    for (const OrderRequestState busy : {OrderRequestState::Submitting, OrderRequestState::ResultPage}) {
        ticket.requestState = busy;
        const ProductQuote moved = MakeQuote("XAUUSD", 1240.0, 1240.1, 1240.0);
        EXPECT_FALSE(quotes.OnMarketData(ticket, &moved, "XAUUSD"));
        EXPECT_DOUBLE_EQ(ticket.quote.bid, 1234.567);
        EXPECT_EQ(ticket.stopLossHint, hint);
        EXPECT_EQ(ticket.marketProfits.stopLossText, profit);
        // The map moves on while the ticket is frozen, so later comparisons start from the newest
        // quote.
        EXPECT_DOUBLE_EQ(quotes.Current().at("XAUUSD").bid, 1240.0);
    }
    ticket.requestState = OrderRequestState::Idle;
    const ProductQuote next = MakeQuote("XAUUSD", 1240.5, 1240.6, 1240.5);
    EXPECT_TRUE(quotes.OnMarketData(ticket, &next, "XAUUSD"));
    EXPECT_DOUBLE_EQ(ticket.quote.bid, 1240.5);
    // 1240.5 less the least distance of 0.030 gives 1240.470.
    EXPECT_EQ(ticket.stopLossHint, QStringLiteral("≤1240.470"));
    EXPECT_TRUE(ticket.priceRising);  // against the last quote while busy
}

TEST_F(OrderQuotesTest, PendingPageRecomputesItsBands)
{
    ticket.page = OrderPage::Pending;
    const ProductQuote q = MakeQuote("XAUUSD", 1234.567, 1234.667, 1234.6);
    quotes.OnMarketData(ticket, &q, "XAUUSD");
    // The first band edge lies 0.030 under the bid, the last 0.030 over the ask: 1234.667 + 0.030
    // = 1234.697.
    EXPECT_NEAR(ticket.pendingBands[0], 1234.537, 1e-9);
    EXPECT_NEAR(ticket.pendingBands[3], 1234.697, 1e-9);
}

TEST_F(OrderQuotesTest, SubscriptionFollowsTheLoadedProduct)
{
    using Call = RecordingOrderQuoteSubscription::Call;
    quotes.FollowProduct(11);
    // Following the same product again makes no call, and neither does the second EndSubscription
    // below.
    quotes.FollowProduct(11);
    quotes.FollowProduct(12);
    quotes.EndSubscription();
    quotes.EndSubscription();
    quotes.FollowProduct(12);
    // Each call pairs the old code id with the new one, and 0 stands for none. Following 12 after
    // the end is thus a new subscription, {0, 12}, although 12 was the last product.
    EXPECT_EQ(subscription.calls, (std::vector<Call>{{0, 11}, {11, 12}, {12, 0}, {0, 12}}));
    EXPECT_EQ(quotes.SubscribedCodeId(), 12);
}
}  // namespace
