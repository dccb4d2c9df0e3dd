// The dealing rules on a price path: what each action answers, in which
// order, and what it leaves in the account.
#include <gtest/gtest.h>

#include <QThread>

#include <cmath>
#include <functional>
#include <limits>

#include "server/market/market_feeds.h"
#include "server/wire_records.h"
#include "tests/server/dealer_fixture.h"

namespace dealer::test {
namespace {

using Codes_ = std::vector<uint16_t>;

// One row of a scenario that DealingTable::Run() plays in order. The clock and the price move
// first, then act() runs once, and its events are compared with codes, result and check.
struct Step {
    const char* what;
    int64_t advance;  // seconds before the step
    double price;     // XAUUSD from this step on; 0 leaves it
    std::function<DealerEvents()> act;
    // The exact codes in their exact order; an extra event fails the step as a missing one does.
    Codes_ codes;
    DealResult result = DealResult::kOk;  // of the closing simple response, when there is one
    // Runs when the codes matched, so it may index the events without testing their number.
    std::function<void(const DealerEvents&)> check = nullptr;
};

// Plays tables of steps against the one core and account of the fixture. State carries over from
// step to step, so a later row may depend on positions, orders and prices left by an earlier one.
class DealingTable : public DealerFixture {
protected:
    void Run(const std::vector<Step>& steps)
    {
        for (const Step& s : steps) {
            // Adds the step's text to each failure inside it, which is how a failing row is found
            // in a long table.
            SCOPED_TRACE(s.what);
            now_ += s.advance;
            if (s.price > 0) SetPrice("XAUUSD", s.price);
            const DealerEvents events = s.act();
            EXPECT_EQ(Codes(events), s.codes);
            // The result is compared when the last event is a simple response. For other steps,
            // such as a market open, the kOk in the table is not looked at.
            if (!events.empty() && events.back().code == kEventSimpleResponse) {
                EXPECT_EQ(events.back().result, s.result);
            }
            // The codes are compared again here because EXPECT_EQ above does not stop the step,
            // and check would otherwise index events that may not exist.
            if (s.check && Codes(events) == s.codes) s.check(events);
        }
    }
    DealerEvents Triggers() { return core_->RunTriggers(); }
};

// The position of each event matters to the tests, which read the order at index 0, the position
// at 1, the deal at 2 and the account at 3.
const Codes_ kMarketOpen{kEventOrderAdded, kEventPositionAdded, kEventDealAdded, kEventAccountUpdated};
const Codes_ kClose{kEventOrderAdded, kEventPositionUpdated, kEventDealAdded, kEventAccountUpdated};
// A waiting order already exists when it fills, so it is updated where a market order is added.
const Codes_ kFill{kEventOrderUpdated, kEventPositionAdded, kEventDealAdded, kEventAccountUpdated};
// A close by the dealer itself has no order, so the deal stands at index 1 and the account at 2.
const Codes_ kSystemClose{kEventPositionUpdated, kEventDealAdded, kEventAccountUpdated};
const Codes_ kFailure{kEventSimpleResponse};

// One long scenario in which three positions are opened and each is closed in a different way:
// pos1 by its take-profit, pos2 by its stop-loss, pos3 in two parts on request. The closing sums
// at the end count on all of these steps.
TEST_F(DealingTable, OrdersPositionsAndTriggersFollowThePrice)
{
    // Filled in by the checks and read by later steps. The lambdas capture by reference, so each
    // sees the value current when it runs, not the zero from when the table was built.
    uint32_t pos1 = 0, pos2 = 0, pos3 = 0, limit = 0, stop = 0;
    Triggers();  // sets the first rollover
    Run({
        {"a market buy fills at the buy price", 0, 2000.00, [&] { return core_->SubmitOrder(Market(kBuy, 1)); },
         kMarketOpen, DealResult::kOk,
         [&](const DealerEvents& e) {
             pos1 = e[1].position.id;
             EXPECT_EQ(e[0].order.type, kOrderMarket);
             EXPECT_EQ(e[0].order.positionId, pos1);
             // An answer to a request carries the request's id as its seq; the fill by a trigger
             // further down carries 0.
             EXPECT_EQ(e[0].seq, e[0].order.requestId);
             EXPECT_DOUBLE_EQ(e[1].position.openPrice, 2000.40);  // the sell price and gold's spread
             EXPECT_EQ(e[2].deal.reason, kReasonMarketOpen);
             // One lot takes 2000 of margin, so the two lots opened in the first steps hold 4000
             // of the 10000, and the five lots asked for later would need another 10000.
             EXPECT_DOUBLE_EQ(e[3].account.margin, 2000);
         }},
        {"a price 1.00 away from the seen one is requoted", 0, 0,
         [&] {
             OrderRequest r = Market(kBuy, 1);
             // The current buy price is 2000.40, so the price sent is 1.40 below what the order
             // would get.
             r.price = 1999.00;
             return core_->SubmitOrder(r);
         },
         kFailure, DealResult::kRequote},
        {"a price inside the range fills at the current price", 0, 0,
         [&] {
             OrderRequest r = Market(kBuy, 1);
             // Only 0.20 below the buy price. The position still opens at 2000.40, as its later
             // loss of 1140.00 shows.
             r.price = 2000.20;
             return core_->SubmitOrder(r);
         },
         kMarketOpen, DealResult::kOk, [&](const DealerEvents& e) { pos2 = e[1].position.id; }},
        {"a volume off the step is refused", 0, 0, [&] { return core_->SubmitOrder(Market(kBuy, 0.015)); },
         kFailure, DealResult::kBadVolume},
        {"more than the free margin is refused", 0, 0, [&] { return core_->SubmitOrder(Market(kBuy, 5)); },
         kFailure, DealResult::kNoMoney},
        {"a quote-only product is not traded", 0, 0, [&] { return core_->SubmitOrder(Market(kBuy, 1, "USDX")); },
         kFailure, DealResult::kTradeDisabled},
        {"an unknown product", 0, 0, [&] { return core_->SubmitOrder(Market(kBuy, 1, "NOPE")); }, kFailure,
         DealResult::kUnknownProduct},
        {"a buy limit below the market waits", 0, 0,
         [&] { return core_->SubmitOrder(Pending(kOrderLimit, kBuy, 1, 1990.00)); }, {kEventOrderAdded},
         DealResult::kOk,
         [&](const DealerEvents& e) {
             limit = e[0].order.id;
             EXPECT_EQ(e[0].order.status, kOrderWorking);
         }},
        {"a buy limit above the market is refused", 0, 0,
         [&] { return core_->SubmitOrder(Pending(kOrderLimit, kBuy, 1, 2010.00)); }, kFailure,
         DealResult::kBadPrice},
        {"the limit moves up", 1, 0, [&] { return core_->ModifyOrder(account_, 7, limit, 1995.00, 0, 0); },
         {kEventOrderUpdated}, DealResult::kOk,
         [&](const DealerEvents& e) {
             // A modified order still waits at its new price: the next step fills it.
             EXPECT_EQ(e[0].order.status, kOrderModified);
             EXPECT_DOUBLE_EQ(e[0].order.price, 1995.00);
         }},
        {"the buy price reaches the limit: it fills", 1, 1994.60, [&] { return Triggers(); }, kFill, DealResult::kOk,
         [&](const DealerEvents& e) {
             // The sell price of 1994.60 plus the spread of 0.40 makes a buy price of exactly
             // 1995.00, so reaching the limit is enough to fill it.
             EXPECT_EQ(e[0].order.status, kOrderFilled);
             EXPECT_EQ(e[0].seq, 0u);
             pos3 = e[1].position.id;
             EXPECT_EQ(e[2].deal.reason, kReasonLimitFilled);
         }},
        {"stops around the price are set", 1, 0,
         [&] { return core_->UpdatePositionStops(account_, 8, pos1, 1990.00, 2010.00); },
         {kEventPositionUpdated, kEventSimpleResponse}, DealResult::kOk},
        {"a stop-loss above the sell price is refused", 0, 0,
         [&] { return core_->UpdatePositionStops(account_, 9, pos1, 1996.00, 0); }, kFailure, DealResult::kBadStops},
        {"take-profit reached", 1, 2010.00, [&] { return Triggers(); }, kSystemClose, DealResult::kOk,
         [&](const DealerEvents& e) {
             // The refused stop-loss of the step before changed nothing, so the take-profit of
             // 2010.00 still stands. The profit is (2010.00 - 2000.40) * 100.
             EXPECT_EQ(e[0].position.id, pos1);
             EXPECT_EQ(e[0].position.status, kPositionClosed);
             EXPECT_EQ(e[1].deal.reason, kReasonTakeProfit);
             EXPECT_DOUBLE_EQ(e[1].deal.profit, 960.00);
         }},
        {"part of a position closes", 1, 0, [&] { return core_->SubmitOrder(Close(pos3, 0.4)); }, kClose,
         DealResult::kOk,
         [&](const DealerEvents& e) {
             EXPECT_EQ(e[0].order.type, kOrderClose);
             EXPECT_EQ(e[1].position.status, kPositionOpen);
             // Compared with a tolerance because 1 - 0.4 need not give exactly the double nearest
             // to 0.6.
             EXPECT_NEAR(e[1].position.volume, 0.6, 1e-9);
             EXPECT_EQ(e[2].deal.reason, kReasonPartialClose);
             // pos3 opened at 1995.00, so 0.4 lots gain (2010.00 - 1995.00) * 100 * 0.4.
             EXPECT_DOUBLE_EQ(e[2].deal.profit, 600.00);
         }},
        {"a sell stop below the market waits", 0, 0,
         [&] { return core_->SubmitOrder(Pending(kOrderStop, kSell, 1, 2000.00)); }, {kEventOrderAdded},
         DealResult::kOk, [&](const DealerEvents& e) { stop = e[0].order.id; }},
        {"it is cancelled", 0, 0, [&] { return core_->CancelOrder(account_, 11, stop); }, {kEventOrderCancelled},
         DealResult::kOk, [&](const DealerEvents& e) { EXPECT_EQ(e[0].seq, 11u); }},
        {"a second cancel finds nothing", 0, 0, [&] { return core_->CancelOrder(account_, 12, stop); }, kFailure,
         DealResult::kUnknownOrder},
        {"another account's position is not closed", 0, 0,
         [&] {
             OrderRequest r = Close(pos2);
             // The position exists but belongs to account_, and the answer is a refusal. pos2 has
             // to stay open for the stop-loss steps that follow.
             r.accountId = account_ + 1;
             return core_->SubmitOrder(r);
         },
         kFailure, DealResult::kBadRequest},
        {"a stop-loss is set", 0, 0, [&] { return core_->UpdatePositionStops(account_, 13, pos2, 1990.00, 0); },
         {kEventPositionUpdated, kEventSimpleResponse}, DealResult::kOk},
        {"stop-loss reached", 1, 1989.00, [&] { return Triggers(); }, kSystemClose, DealResult::kOk,
         [&](const DealerEvents& e) {
             EXPECT_EQ(e[0].position.id, pos2);
             EXPECT_EQ(e[1].deal.reason, kReasonStopLoss);
             // The close takes the market's 1989.00 and not the stop's 1990.00: (1989.00 -
             // 2000.40) * 100. pos3 has no stops and stays open.
             EXPECT_DOUBLE_EQ(e[1].deal.profit, -1140.00);
         }},
        {"the close-only account opens nothing", 0, 0,
         [&] {
             // Set inside act() so that the flag holds for this order and for the close in the
             // next step, whose check clears it.
             core_->SetAccountCloseOnly(account_, true);
             return core_->SubmitOrder(Market(kBuy, 1));
         },
         kFailure, DealResult::kAccountCloseOnly},
        {"but closes", 0, 0, [&] { return core_->SubmitOrder(Close(pos3)); }, kClose, DealResult::kOk,
         [&](const DealerEvents& e) {
             // Cleared here so that the later refusals come from the calendar and not from this
             // flag.
             core_->SetAccountCloseOnly(account_, false);
             EXPECT_EQ(e[1].position.status, kPositionClosed);
             // The 0.6 lots that were left close together, so the reason is a full close and no
             // longer a partial one.
             EXPECT_EQ(e[2].deal.reason, kReasonMarketClose);
         }},
        {"Saturday: the market is closed", kSaturday - kWednesday - 7, 0,
         [&] { return core_->SubmitOrder(Market(kBuy, 1)); }, kFailure, DealResult::kMarketClosed},
        {"a holiday: the market is closed", kChristmas - kSaturday, 0,
         [&] { return core_->SubmitOrder(Market(kBuy, 1)); }, kFailure, DealResult::kMarketClosed},
        {"crypto trades on a holiday", 0, 0, [&] { return core_->SubmitOrder(Market(kBuy, 0.1, "BTCUSD")); },
         kMarketOpen},
        {"a disabled account trades nothing", 0, 0,
         [&] {
             // The flag is not cleared again, so a step that trades has to come before this one.
             core_->SetAccountEnabled(account_, false);
             return core_->SubmitOrder(Market(kBuy, 0.1, "BTCUSD"));
         },
         kFailure, DealResult::kAccountDisabled},
    });

    // Balance = deposits + closed profit - charges.
    const DealerAccountState s = State();
    // The sum is built from the stored deals and then set against the balance the account carries,
    // two separate records of the same money. Deals with reason 0 are left out.
    double closed = 0;
    for (const DealerDeal& d : core_->Deals(account_, 0, INT64_MAX))
        if (d.reason != 0) closed += d.profit;
    EXPECT_DOUBLE_EQ(s.account.balance, s.account.deposits + closed - s.account.charges);
    // The last term is the rest of pos3, a loss of 360, so the balance is 10060. Nothing is
    // charged: Triggers() does not run after the jump to Saturday, so no rollover is taken. The
    // open BTCUSD position does not count in the balance.
    EXPECT_DOUBLE_EQ(s.account.balance, 10000 + 960 + 600 - 1140 + (1989 - 1995) * 100 * 0.6);
}

// Follows margin in two stages: a pending order that can no longer be paid for when its price
// comes, then an account whose equity falls too low against its margin.
TEST_F(DealingTable, StopOutClosesTheWorstPositionAndAnUnfillableOrderIsRejected)
{
    SetPrice("XAUUSD", 2000.00);
    Triggers();
    ASSERT_EQ(Codes(core_->SubmitOrder(Market(kBuy, 2))), kMarketOpen);
    // It would need 5800. Two lots hold 4000 and stand 80 in loss, so 5920 is free when the order
    // is placed, and it is accepted.
    const DealerEvents limit = core_->SubmitOrder(Pending(kOrderLimit, kBuy, 2.9, 1990.00));
    ASSERT_EQ(Codes(limit), Codes_{kEventOrderAdded});
    now_ += 1;
    SetPrice("XAUUSD", 1989.60);  // buys at 1990.00: free margin 10000 - 2160 - 4000 < 5800
    DealerEvents e = Triggers();
    ASSERT_EQ(Codes(e), Codes_{kEventOrderUpdated});
    // The order is rejected for good and does not stay waiting for margin, which the empty list
    // below confirms.
    EXPECT_EQ(e[0].order.status, kOrderRejected);
    EXPECT_TRUE(core_->WorkingOrders(account_).empty());

    // Opens at 1990.00 and brings the margin to 6000, the figure used in the next two price steps.
    ASSERT_EQ(Codes(core_->SubmitOrder(Market(kBuy, 1))), kMarketOpen);
    now_ += 1;
    SetPrice("XAUUSD", 1970.00);  // equity 10000 - 6080 - 2000 = 1920 against 6000 margin: 32 %
    EXPECT_TRUE(Triggers().empty());
    now_ += 1;
    // The two lots lose (1966.00 - 2000.40) * 200 = 6880 and the single lot 2400, which leaves 720
    // of 10000, or 12 %.
    SetPrice("XAUUSD", 1966.00);  // 720 / 6000: below 30 %
    e = Triggers();
    ASSERT_EQ(Codes(e), kSystemClose);
    EXPECT_EQ(e[1].deal.reason, kReasonStopOut);
    EXPECT_DOUBLE_EQ(e[1].deal.volume, 2);  // the larger loss goes first
    // Closing the two lots leaves equity at 720 but brings the margin down to 2000, so the level
    // is 36 % and the second position may stay.
    EXPECT_GE(e[2].account.marginLevel, 30);
    EXPECT_EQ(core_->OpenPositions(account_).size(), 1u);
}

// Moves the clock to exactly the next rollover and checks that the swap shows on the position, in
// the balance and in the charges.
TEST_F(DealingTable, RolloverChargesSwapsAndTellsTheSettlement)
{
    SetPrice("XAUUSD", 2000.00);
    Triggers();
    ASSERT_EQ(Codes(core_->SubmitOrder(Market(kBuy, 2))), kMarketOpen);
    now_ = core_->NextRolloverAfter(now_);
    const DealerEvents e = Triggers();
    // The settlement comes last, after the position and the account already show the charge.
    ASSERT_EQ(Codes(e), (Codes_{kEventPositionUpdated, kEventAccountUpdated, kEventSettlement}));
    EXPECT_DOUBLE_EQ(e[0].position.swap, -72.00);  // 2 lots at -12, Wednesday's night three times
    const DealerAccountState s = State();
    EXPECT_DOUBLE_EQ(s.account.balance, 10000 - 72);
    // The charge is entered here as a positive amount while the balance falls by it, which keeps
    // balance = deposits + profit - charges.
    EXPECT_DOUBLE_EQ(s.account.charges, 72);
    EXPECT_TRUE(Triggers().empty());  // once a night
}

// Ties the warning amount to the margin and the group's margin call level, and checks that the
// wire record gives back the same number.
TEST_F(DealingTable, WarningAmountIsTheMarginCallEquityAndTravelsAtByte74)
{
    SetPrice("XAUUSD", 2000.00);
    EXPECT_EQ(State().warningAmount, 0);
    ASSERT_EQ(Codes(core_->SubmitOrder(Market(kBuy, 2))), kMarketOpen);
    const DealerAccountState s = State();
    // With no margin the expected amount below would be 0 and the comparison would show nothing.
    ASSERT_GT(s.margin, 0);
    EXPECT_DOUBLE_EQ(s.warningAmount, s.margin * core_->products().group().marginCallLevel / 100);
    EXPECT_DOUBLE_EQ(ToWire(s).WarningAmount(), s.warningAmount);
}

// Leaves one position partly closed, one order waiting and a price set, then compares what a
// restarted core says with what the old one said.
TEST_F(DealingTable, WhatWasAnsweredSurvivesARestart)
{
    SetPrice("XAUUSD", 2000.00);
    const DealerEvents open = core_->SubmitOrder(Market(kBuy, 1));
    ASSERT_EQ(Codes(open), kMarketOpen);
    ASSERT_EQ(Codes(core_->SubmitOrder(Pending(kOrderLimit, kSell, 1, 2050.00))), Codes_{kEventOrderAdded});
    now_ += 5;
    SetPrice("XAUUSD", 2001.50);
    ASSERT_EQ(Codes(core_->SubmitOrder(Close(open[1].position.id, 0.5))), kClose);
    const DealerAccountState before = State();

    Restart();
    // Asked of the new core after the restart, while before is a copy taken from the old one.
    const DealerAccountState after = State();
    EXPECT_DOUBLE_EQ(after.account.balance, before.account.balance);
    EXPECT_EQ(after.account.lastDealId, before.account.lastDealId);
    ASSERT_EQ(core_->OpenPositions(account_).size(), 1u);
    EXPECT_NEAR(core_->OpenPositions(account_)[0].volume, 0.5, 1e-9);
    EXPECT_EQ(core_->WorkingOrders(account_).size(), 1u);
    // One deal for the opening and one for the partial close; the waiting order has made none.
    EXPECT_EQ(core_->Deals(account_, 0, INT64_MAX).size(), 2u);
    // Ids go on from where they were, the price path too.
    const DealerEvents next = core_->SubmitOrder(Market(kSell, 1));
    ASSERT_EQ(Codes(next), kMarketOpen);
    EXPECT_GT(next[2].deal.id, before.account.lastDealId);
    // No price is set after the restart, so a sell at 2001.50 shows that the path was loaded
    // again.
    EXPECT_DOUBLE_EQ(next[1].position.openPrice, 2001.50);
}

// Gold quotes 0.40 (40 points) above its sell price: the feed, the fills and
// the profits all stand on the side a deal takes.
TEST_F(DealingTable, TheSpreadRunsThroughFeedFillAndProfit)
{
    // The reference points into the running core's products and holds as long as the test does not
    // restart it.
    const Product& gold = *core_->products().Find("XAUUSD");
    // Fatal, because the prices and profits below are written out for a spread of 0.40.
    ASSERT_EQ(gold.spread, 40);
    SetPrice("XAUUSD", 2000.00);
    // Built over the core's own products and prices, so the feed and the fills have one source.
    const market::MarketFeeds feeds(core_->products(), core_->prices());
    const auto quote = feeds.QuoteAt(gold, now_);
    EXPECT_FLOAT_EQ(quote.sell, 2000.00f);
    EXPECT_FLOAT_EQ(quote.buy, 2000.40f);
    // The terminal adds the symbol's spread values to the feed's prices: the
    // feed carries the spread already, so they add nothing.
    const QMR7_DATA_SYMBOL symbol = SymbolToWire(gold, core_->products().group());
    EXPECT_EQ(symbol.spread, 0);
    EXPECT_EQ(symbol.spread2, 0);

    // A buy and a sell of one lot are held together, so each side of the spread is seen at opening
    // and at closing.
    const DealerEvents buy = core_->SubmitOrder(Market(kBuy, 1));
    ASSERT_EQ(Codes(buy), kMarketOpen);
    EXPECT_DOUBLE_EQ(buy[1].position.openPrice, 2000.40) << "a buy fills at the buy price";
    const DealerEvents sell = core_->SubmitOrder(Market(kSell, 1));
    ASSERT_EQ(Codes(sell), kMarketOpen);
    EXPECT_DOUBLE_EQ(sell[1].position.openPrice, 2000.00) << "a sell fills at the sell price";
    // Each stands the spread in loss at once.
    for (const DealerPosition& p : core_->OpenPositions(account_)) EXPECT_DOUBLE_EQ(p.profit, -40.00) << int(p.dir);

    now_ += 5;
    SetPrice("XAUUSD", 2010.00);
    const DealerEvents closeBuy = core_->SubmitOrder(Close(buy[1].position.id));
    ASSERT_EQ(Codes(closeBuy), kClose);
    EXPECT_DOUBLE_EQ(closeBuy[2].deal.price, 2010.00) << "a buy closes at the sell price";
    EXPECT_DOUBLE_EQ(closeBuy[2].deal.profit, 960.00);  // (2010.00 - 2000.40) * 100
    const DealerEvents closeSell = core_->SubmitOrder(Close(sell[1].position.id));
    ASSERT_EQ(Codes(closeSell), kClose);
    EXPECT_DOUBLE_EQ(closeSell[2].deal.price, 2010.40) << "a sell closes at the buy price";
    EXPECT_DOUBLE_EQ(closeSell[2].deal.profit, -1040.00);  // (2000.00 - 2010.40) * 100
}

// A price past what a deal's money holds (a path stored by an older dealer,
// say) refuses the deals of its own product; everyone else deals on.
TEST_F(DealingTable, AnAbsurdPriceRefusesItsOwnDealsAndDealingGoesOn)
{
    // Holds a gold and a euro position at once: gold is to become impossible to deal in while the
    // euro position shows that other products are not held up.
    SetPrice("XAUUSD", 2000.00);
    Triggers();
    const DealerEvents gold = core_->SubmitOrder(Market(kSell, 1));
    ASSERT_EQ(Codes(gold), kMarketOpen);
    const DealerEvents euro = core_->SubmitOrder(Market(kBuy, 0.1, "EURUSD"));
    ASSERT_EQ(Codes(euro), kMarketOpen);

    // The band is the walk's price's, which no path moves.
    const double walk = core_->prices().ReferencePrice(*core_->products().Find("XAUUSD"), now_);
    // The factors of 10.5 lie just outside a band of ten times the walk's price either way. NaN is
    // in the list because comparisons with it are false, so a plain range check can let it
    // through.
    for (double price : {1e308, walk * 10.5, walk / 10.5, std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN(), -walk})
        EXPECT_FALSE(core_->SetPricePath("XAUUSD", {{now_, price}})) << price;
    // A refused path must leave the earlier price in force.
    EXPECT_DOUBLE_EQ(core_->QuoteOf(*core_->products().Find("XAUUSD")).bid, 2000.00);

    // A price no number holds, and one whose money no account holds (a
    // close of the sold lot would owe 1e14).
    const Product& goldProduct = *core_->products().Find("XAUUSD");
    for (double absurd : {1e308, 1e12}) {
        now_ += 1;
        // Goes straight to the price store, past SetPricePath(), which has just refused such a
        // price. That is how the absurd price gets in here.
        ASSERT_TRUE(core_->prices().ContinuePricePath(goldProduct, now_, {{now_, absurd}}));
        for (int i = 0; i < 3; ++i) {
            now_ += 1;
            Triggers();  // no stop-out on money beyond any account
        }
        // Asked for the codes and again for the result; the first refusal leaves the position open
        // for the second.
        EXPECT_EQ(Codes(core_->SubmitOrder(Close(gold[1].position.id))), kFailure) << absurd;
        EXPECT_EQ(core_->SubmitOrder(Close(gold[1].position.id)).back().result, DealResult::kBadPrice) << absurd;
        EXPECT_EQ(core_->SubmitOrder(Market(kBuy, 1)).back().result, DealResult::kBadPrice) << absurd;
    }
    // The price named in a waiting order is checked when the order is placed, even though it could
    // not fill yet.
    EXPECT_EQ(core_->SubmitOrder(Pending(kOrderStop, kBuy, 1, 1e300)).back().result, DealResult::kBadPrice);
    const DealerAccountState s = State();
    // The gold position is still open at 1e12 here, so this checks that its value does not carry
    // an infinity or a NaN into the account.
    EXPECT_TRUE(std::isfinite(s.equity));
    EXPECT_TRUE(std::isfinite(s.marginLevel));

    EXPECT_EQ(Codes(core_->SubmitOrder(Close(euro[1].position.id))), kClose) << "dealing goes on";
    EXPECT_EQ(Codes(core_->SubmitOrder(Market(kBuy, 0.1, "EURUSD"))), kMarketOpen);
    // The price mended, gold closes again.
    now_ += 1;
    ASSERT_TRUE(core_->prices().ContinuePricePath(goldProduct, now_, {{now_, 2000.00}}));
    // The position refused six times over is still whole and closes normally.
    EXPECT_EQ(Codes(core_->SubmitOrder(Close(gold[1].position.id))), kClose);
}

// Follows a withdrawal through the event sink, the list version, a refused order and a restart.
TEST_F(DealingTable, AWithdrawnProductIsToldOnceRefusedAndStaysWithdrawnAfterARestart)
{
    DealerEvents told;
    // The events of a withdrawal reach the sink, as the call itself returns only whether it took
    // effect.
    core_->SetEventSink([&](const DealerEvents& e) { told.insert(told.end(), e.begin(), e.end()); });
    const Product* gold = core_->products().Find("XAUUSD");
    ASSERT_TRUE(gold);
    EXPECT_FALSE(core_->WithdrawProduct("NOPE"));
    // Kept from before the withdrawal, since the check is that the version changes and not what it
    // becomes.
    const uint32_t version = core_->SymbolListVersion();
    ASSERT_TRUE(core_->WithdrawProduct("XAUUSD"));
    EXPECT_FALSE(core_->WithdrawProduct("XAUUSD"));  // once
    // One event in spite of two calls, because the second withdrew nothing.
    ASSERT_EQ(Codes(told), Codes_{kEventSymbolDeleted});
    EXPECT_EQ(told[0].symbolId, gold->id);
    EXPECT_EQ(told[0].accountId, 0u);  // every terminal
    EXPECT_NE(core_->SymbolListVersion(), version);
    // Gives gold a price, so that the refusal below comes from the withdrawal.
    SetPrice("XAUUSD", 2000.00);
    Run({{"a withdrawn product is not traded", 0, 0, [&] { return core_->SubmitOrder(Market(kBuy, 1)); }, kFailure,
          DealResult::kUnknownProduct}});

    Restart();
    // Looked up again, because the pointer taken above belongs to the products of the core before
    // the restart.
    EXPECT_TRUE(core_->IsWithdrawn(*core_->products().Find("XAUUSD")));
    EXPECT_FALSE(core_->IsWithdrawn(*core_->products().Find("XAGUSD")));
    EXPECT_FALSE(core_->WithdrawProduct("XAUUSD"));
}

// Covers which names reach an account, that failures look alike, and how repeated failures slow
// the checks. The order of the calls matters: each failure and each reservation adds to what the
// next one meets.
TEST_F(DealerFixture, LoginByAccountOrPhoneWithOneCodeForEveryFailure)
{
    uint32_t id = 0;
    EXPECT_EQ(core_->Login(std::to_string(account_), password_, &id), DealResult::kOk);
    EXPECT_EQ(id, account_);
    // Cleared so that the check after the second login cannot pass on the id left by the first.
    id = 0;
    EXPECT_EQ(core_->Login("8613800000000", password_, &id), DealResult::kOk);
    EXPECT_EQ(id, account_);
    EXPECT_EQ(core_->Login(std::to_string(account_), "wrong", &id), DealResult::kLoginFailed);
    EXPECT_EQ(core_->Login("99999999", password_, &id), DealResult::kLoginFailed);
    // Twenty digits, more than a 64-bit integer holds, so the number must be refused and not
    // wrapped round to some account.
    EXPECT_EQ(core_->Login("99999999999999999999", password_, &id), DealResult::kLoginFailed);
    EXPECT_EQ(core_->Login("", password_, &id), DealResult::kLoginFailed);
    // Repeated failures, under any spelling of the account, space its checks
    // out: one who cannot wait is refused until the turn comes, one who can
    // waits for it, and the right password still gets in.
    const std::string spellings[] = {"8613800000000", "00" + std::to_string(account_), std::to_string(account_)};
    for (int i = 0; i < 5; ++i) core_->Login(spellings[i % 3], "wrong", &id);
    EXPECT_EQ(core_->Login("0" + std::to_string(account_), password_, &id), DealResult::kTooManyAttempts);
    // Gives the wait in milliseconds and also takes the turn, so asking again moves the next
    // caller further back.
    const int64_t wait = core_->ReserveLoginCheck("0" + std::to_string(account_));
    EXPECT_GT(wait, 0);
    EXPECT_LE(wait, 2000);
    // The tolerance allows for the time that passes between the two calls.
    EXPECT_NEAR(core_->ReserveLoginCheck(spellings[0]), wait + 2000, 50) << "turns are spaced, never shared";
    EXPECT_EQ(core_->ReserveLoginCheck(spellings[2]), -1) << "past the longest wait";
    // Its turn come, the right password gets in; the guesses' count stays
    // for its window, so guessing goes on no faster after it.
    EXPECT_EQ(core_->CheckLogin("8613800000000", password_, &id), DealResult::kOk);
    // Either a wait or a refusal will do; 0 would mean that the success had wiped out the earlier
    // failures.
    EXPECT_NE(core_->ReserveLoginCheck("8613800000000"), 0);
    core_->SetAccountEnabled(account_, false);
    // The password is right here, and the disabled account is told apart from a failed login.
    EXPECT_EQ(core_->CheckLogin(std::to_string(account_), password_, &id), DealResult::kAccountDisabled);
}

class ShortLockoutWindow : public DealerFixture {
protected:
    // Replaces the fixture's settings. The test's two wrong logins and its sleep of 1200 ms are
    // matched to these numbers, so they have to be changed together.
    LoginLockout Lockout() override { return {2, 1000, 50, 5000}; }
};

// No success ends a lockout: its window does, so an account once guessed at
// is not slowed for ever.
TEST_F(ShortLockoutWindow, ALockoutEndsWithItsWindow)
{
    uint32_t id = 0;
    for (int i = 0; i < 2; ++i) core_->Login(std::to_string(account_), "wrong", &id);
    EXPECT_GT(core_->ReserveLoginCheck(std::to_string(account_)), 0);
    // A real sleep, because moving now_ does not move the clock that the lockout runs on.
    QThread::msleep(1200);
    EXPECT_EQ(core_->ReserveLoginCheck(std::to_string(account_)), 0);
    // The first call would have pushed the second one back if turns were still being spaced.
    EXPECT_EQ(core_->ReserveLoginCheck(std::to_string(account_)), 0) << "no turn spaced after the window";
}

}  // namespace
}  // namespace dealer::test

namespace dealer::test {
namespace {

TEST_F(DealingTable, AnExpiringContractSettlesItsPositionsAndCancelsItsOrders)
{
    const Product* contract = nullptr;
    // No code is fixed here, since contracts come and go with the date: the last product of type 2
    // that is open at now_ is taken.
    for (const Product& p : core_->products().products())
        if (p.symbolType == 2 && core_->products().IsOpen(p, now_)) contract = &p;
    ASSERT_TRUE(contract);
    SetPrice(contract->code, 80.00);
    Triggers();
    const DealerEvents open = core_->SubmitOrder(Market(kBuy, 1, contract->code));
    ASSERT_EQ(Codes(open), kMarketOpen);
    // The limit lies below the price of 80.00, so it is still waiting when the contract ends.
    ASSERT_EQ(Codes(core_->SubmitOrder(Pending(kOrderLimit, kBuy, 1, 70.00, contract->code))),
              Codes_{kEventOrderAdded});
    // The end time itself no longer trades, as the refused order on the next line shows.
    now_ = contract->endTime;
    ASSERT_EQ(Codes(core_->SubmitOrder(Market(kBuy, 1, contract->code))), kFailure);
    DealerEvents e = Triggers();
    // The jump in time can also pass rollovers, so settlements, account updates and changes to
    // positions that are still open are dropped. What is left is the contract's own end.
    std::erase_if(e, [](const DealerEvent& x) { return x.code == kEventSettlement || x.seq != 0 ||
                                                       (x.code == kEventPositionUpdated && x.position.status == 1) ||
                                                       x.code == kEventAccountUpdated; });
    ASSERT_EQ(Codes(e), (Codes_{kEventPositionUpdated, kEventDealAdded, kEventOrderCancelled}));
    EXPECT_EQ(e[0].position.status, kPositionClosed);
    // Settlement at the end of a contract is recorded with the same reason as a stop-out.
    EXPECT_EQ(e[1].deal.reason, kReasonStopOut);
    EXPECT_TRUE(core_->OpenPositions(account_).empty());
    EXPECT_TRUE(core_->WorkingOrders(account_).empty());
}


// Paths chained one on another stay in the band of the walk: each step of
// nine times the price before it is taken once, never compounded.
TEST_F(DealingTable, ChainedPricePathsCannotWalkThePriceAway)
{
    const Product& euro = *core_->products().Find("EURUSD");
    const double walk = core_->prices().ReferencePrice(euro, now_);
    int taken = 0;
    for (int i = 0; i < 18; ++i) {
        // Asks for nine times the current price. The first step stays within ten times the walk;
        // the second would be 81 times it and is refused, as are those after it.
        const double next = core_->QuoteOf(euro).bid * 9;
        taken += core_->SetPricePath("EURUSD", {{now_, next}}) ? 1 : 0;
        now_ += 1;
    }
    EXPECT_EQ(taken, 1);
    EXPECT_LE(core_->QuoteOf(euro).bid, walk * 10);
    for (int i = 0; i < 18; ++i) {
        // Downwards, the steps lead from about nine times the walk to the walk itself and then to
        // a ninth of it; the next would be 1/81 and is refused.
        core_->SetPricePath("EURUSD", {{now_, core_->QuoteOf(euro).bid / 9}});
        now_ += 1;
    }
    EXPECT_GE(core_->QuoteOf(euro).bid, walk / 10);
}

// A later price path takes over from its own time: the seconds already
// served, and the minute bar in which an earlier stop-loss filled, keep their
// prices, also after a restart.
TEST_F(DealerFixture, ALaterPricePathNeverRewritesPricesAlreadyServed)
{
    // The product of the core that runs now (a restart opens another).
    auto gold = [&]() -> const Product& { return *core_->products().Find("XAUUSD"); };
    SetPrice("XAUUSD", 2000);
    const DealerEvents opened = core_->SubmitOrder(Market(kBuy, 1));
    ASSERT_EQ(opened.size(), 4u);
    // The stop-loss of 1990 is what the falling path below has to reach.
    ASSERT_FALSE(core_->UpdatePositionStops(account_, 1, opened[1].position.id, 1990, 0).empty());
    now_ += 20;
    // Begins later: from the current price on down to its point.
    ASSERT_TRUE(core_->SetPricePath("XAUUSD", {{now_ + 20, 1980}}));
    EXPECT_DOUBLE_EQ(core_->QuoteOf(gold()).bid, 2000);
    now_ += 10;
    // Half of the 20 seconds have passed, so the price is half way from 2000 to 1980.
    EXPECT_DOUBLE_EQ(core_->QuoteOf(gold()).bid, 1990);
    now_ += 10;
    // Triggers run for the first time since the path began, at its end and with the price already
    // below the stop.
    core_->RunTriggers();
    ASSERT_TRUE(core_->OpenPositions(account_).empty()) << "the stop-loss filled";
    // Past the end of the minute that starts at kWednesday, so that its bar is complete and must
    // not change any more.
    now_ = kWednesday + 65;

    // Every second served so far, and the minute bar of the fill.
    auto served = [&] {
        std::vector<double> out;
        // Stops short of now_, since a new path may change the price of the present second but not
        // of an earlier one.
        for (int64_t t = kWednesday - 30; t < now_; ++t) out.push_back(core_->prices().QuoteAt(gold(), t).bid);
        const market::OhlcBar bar = market::MarketFeeds(core_->products(), core_->prices()).MinuteBar(gold(), kWednesday);
        for (double v : {bar.open, bar.high, bar.low, bar.close}) out.push_back(v);
        return out;
    };
    // From 30 seconds before kWednesday to 65 after it makes 95 quotes. The bar's open, high, low
    // and close follow, so 95 + 2 is the low.
    EXPECT_DOUBLE_EQ(served()[95 + 2], 1980) << "the minute's low";

    // The rows build on one another: the second starts from the 2050 that the first one set.
    const struct {
        int64_t first;  // the new point's time, from now
        double price;
        double atNow, inFiveSeconds;
    } paths[] = {
        {-100, 2050, 2050, 2050},  // begun before now: from now on, never before
        {10, 2100, 2050, 2075},    // begins later: from the current price
        {0, 2200, 2200, 2200},     // at now: a jump at now
    };
    for (const auto& p : paths) {
        // Five seconds into the second path its price is 2075. The third row then jumps to 2200,
        // and five seconds later the price is still 2200, so the second path's point of 2100 no
        // longer counts.
        now_ += 5;
        // Taken after the clock has moved, so that it covers the same seconds as the call after
        // the new path.
        const std::vector<double> before = served();
        ASSERT_TRUE(core_->SetPricePath("XAUUSD", {{now_ + p.first, p.price}}));
        EXPECT_EQ(served(), before) << p.first;
        EXPECT_DOUBLE_EQ(core_->QuoteOf(gold()).bid, p.atNow) << p.first;
        EXPECT_DOUBLE_EQ(core_->prices().QuoteAt(gold(), now_ + 5).bid, p.inFiveSeconds) << p.first;
    }
    const std::vector<double> before = served();
    // An empty path is refused and must leave the prices as they are, which the comparison after
    // the restart also covers.
    EXPECT_FALSE(core_->SetPricePath("XAUUSD", {}));
    Restart();
    // An exact comparison: the restarted core has to give the very same quotes and bar from what
    // was stored.
    EXPECT_EQ(served(), before);
    EXPECT_DOUBLE_EQ(core_->QuoteOf(gold()).bid, 2200);
}

}  // namespace
}  // namespace dealer::test
