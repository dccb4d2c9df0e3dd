// The order dialog's input rules on a gold product (digits 3, pips ratio 10,
// stop level 30 ticks).
#include "order_ticket_fixture.h"

#include "trade/hub/product_trade_rule.h"

#include "app/lang/lang_public.h"
#include "platform/locale_numbers.h"

#include <cmath>

namespace {
constexpr double kPrice = 1234.567;

// Lots pass when they lie within 0.2 to 0.75 and on a step of 0.1, with the maximum allowed off
// the step. In binary, 0.3 / 0.1 comes out just below 3, so the step check needs a tolerance;
// cutting to whole steps would refuse 0.3.
TEST(OrderLotsCheck, RuleTable)
{
    ProductTradeRule rule;
    rule.minLots = 0.2;
    rule.maxLots = 0.75;
    rule.lotStep = 0.1;
    struct Case {
        const char* lots;
        bool valid;
    } const cases[] = {
        {"0.15", false},  // off the step
        {"0.3", true},    // 2.9999... steps
        {"0.75", true},   // the maximum, off the step
        {"0.00", false},
        {"", false},
        {"0.1", false},   // below the minimum
        {"0.8", false},   // above the maximum
        {"0,3", false},   // no decimal comma: reads 0
        {"1,5", false},   // reads 1: above the maximum
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckLots(QString::fromLatin1(c.lots), &rule).valid, c.valid) << c.lots;

    rule.lotStep = 0;  // no step: only the range counts
    EXPECT_TRUE(CheckLots(QStringLiteral("0.333"), &rule).valid);
    // Without a rule there is nothing to check against, and the same 0.15 that was refused above
    // passes.
    EXPECT_TRUE(CheckLots(QStringLiteral("0.15"), nullptr).valid);
}

// The message has to name the three numbers the user needs to correct the input. For valid lots it
// is empty.
TEST_F(OrderTicketTest, RefusedLotsNameMinMaxAndStep)
{
    ProductTradeRule rule;
    rule.minLots = 0.2;
    rule.maxLots = 0.75;
    rule.lotStep = 0.1;
    const LotsCheck check = CheckLots(QStringLiteral("0.15"), &rule);
    ASSERT_FALSE(check.valid);
    for (const char* number : {"0.2", "0.75", "0.1"})
        EXPECT_TRUE(check.message.contains(QLatin1String(number))) << check.message.toStdString();
    EXPECT_TRUE(CheckLots(QStringLiteral("0.3"), &rule).message.isEmpty());
}

// The result is the number of digits of the ratio less one: 99 still gives 1 and 100 gives 2. A
// ratio of 0 has no logarithm and is taken as 0 decimals.
TEST(OrderPointsDecimals, ByPipsRatio)
{
    const std::pair<uint32_t, int> cases[] = {{0, 0}, {1, 0}, {9, 0}, {10, 1}, {99, 1}, {100, 2}, {1000, 3}};
    for (const auto& [ratio, decimals] : cases)
        EXPECT_EQ(GetPointsDecimals(ratio), decimals) << ratio;
}

TEST_F(OrderTicketTest, ProductRulesFromTheSymbol)
{
    const OrderProduct& p = ticket.product;
    EXPECT_EQ(p.code, "XAUUSD");
    EXPECT_EQ(p.digits, 3);
    // The stop level of 30 ticks is divided by the pips ratio of 10. The same ratio turns the
    // point of 0.001 into the pip of 0.01 checked below.
    EXPECT_DOUBLE_EQ(p.minStopDistance, 3.0);
    EXPECT_EQ(p.maxBand, 30u);
    EXPECT_NEAR(p.pipValue, 0.01, 1e-12);
    EXPECT_NEAR(p.pointSize, 0.001, 1e-12);
    EXPECT_EQ(p.quoteCodeId, CodeIdFromString(QStringLiteral("XAUUSD")));
    EXPECT_EQ(QuickLotLabels(p), (std::array<QString, 5>{"0.1", "0.5", "", "", ""}));
    EXPECT_FALSE(ticket.notSetText.isEmpty());
    EXPECT_EQ(ticket.stopLossText, ticket.notSetText);

    // Hostile symbol fields: digits clamped, band and pips ratio 0.
    QMR7_DATA_SYMBOL odd = symbol;
    // The product code is the part after the slash.
    odd.Name = QStringLiteral("ODD/ODDUSD");
    odd.Digits = 255;
    odd.uRange_ = 0;
    odd.PipsRatio = 0;
    // There are six choices for five labels; the sixth is left out. The labels keep the symbol's
    // order and drop trailing zeros, so 1.0 shows as "1".
    odd.lotChoices = {{1.0}, {0.25}, {2.5}, {0.05}, {3}, {4}};
    OrderTicket t;
    LoadProductRules(t, odd, *store);
    EXPECT_EQ(t.product.code, "ODDUSD");
    EXPECT_EQ(t.product.digits, 10);
    // A band of 0 becomes 1, the same floor that CloseRangeLimit keeps for a slippage of 0.
    EXPECT_EQ(t.product.maxBand, 1u);
    EXPECT_EQ(QuickLotLabels(t.product), (std::array<QString, 5>{"1", "0.25", "2.5", "0.05", "3"}));
    Quote(t, kPrice, kPrice);
    t.stopLossChecked = true;
    t.stopLossText = QStringLiteral("1234.5");
    // Turning a price into points divides by the size of a pip, and a pips ratio of 0 must not let
    // that end in infinity or NaN.
    SetPointsMode(t, true);
    EXPECT_TRUE(std::isfinite(platform::LeadingDouble(t.stopLossText))) << t.stopLossText.toStdString();
}

// Buying at 1234.567 with a stop level of 30 ticks; selling mirrors it.
TEST_F(OrderTicketTest, StopBoundsDefaultsAndHints)
{
    struct Case {
        bool buy;
        double stopLossBound, takeProfitBound;
        const char *stopLoss, *takeProfit, *stopLossHint, *takeProfitHint;
    } const cases[] = {
        {true, 1234.537, 1234.597, "1234.530", "1234.600", "≤1234.537", "≥1234.597"},
        {false, 1234.597, 1234.537, "1234.600", "1234.530", "≥1234.597", "≤1234.537"},
    };
    for (const Case& c : cases) {
        OrderTicket t;
        Load(t);
        t.buy = c.buy;
        Quote(t, kPrice, kPrice);
        const StopRange range = GetMarketStopRange(t);
        EXPECT_NEAR(range.stopLoss, c.stopLossBound, 1e-9);
        EXPECT_NEAR(range.takeProfit, c.takeProfitBound, 1e-9);
        SetStopChecked(t, OrderEdit::StopLoss, true);
        SetStopChecked(t, OrderEdit::TakeProfit, true);
        EXPECT_EQ(t.stopLossText, QString::fromUtf8(c.stopLoss));
        EXPECT_EQ(t.takeProfitText, QString::fromUtf8(c.takeProfit));
        EXPECT_EQ(t.stopLossHint, QString::fromUtf8(c.stopLossHint));
        EXPECT_EQ(t.takeProfitHint, QString::fromUtf8(c.takeProfitHint));

        SetStopChecked(t, OrderEdit::StopLoss, false);
        EXPECT_EQ(t.stopLossText, t.notSetText);
        // The points box stays enabled as long as one of the two stops is checked; it goes off
        // when the second one is cleared.
        EXPECT_TRUE(IsPointsBoxEnabled(t));
        SetStopChecked(t, OrderEdit::TakeProfit, false);
        EXPECT_FALSE(IsPointsBoxEnabled(t));
    }
}

// In points mode the default is the distance itself, 30 ticks / 10 = 3.0, without the rounding to
// a whole pip that prices get. The hint is a price bound and is therefore empty.
TEST_F(OrderTicketTest, PointsModeDefaultIsTheMinimumDistance)
{
    Quote(ticket, kPrice, kPrice);
    SetPointsMode(ticket, true);
    SetStopChecked(ticket, OrderEdit::StopLoss, true);
    EXPECT_EQ(ticket.stopLossText, QStringLiteral("3.0"));
    EXPECT_TRUE(ticket.stopLossHint.isEmpty());
}

// Buying, a stop loss of 1234.530 lies 0.037 below 1234.567, which is 3.7 pips of 0.01; the take
// profit lies 0.033 above, which is 3.3. Selling swaps the sides, but the distances remain
// positive. One decimal holds a single tick, so switching back restores the very same texts.
TEST_F(OrderTicketTest, PointsAndPricesRoundTrip)
{
    struct Case {
        bool buy;
        const char *stopLoss, *takeProfit, *stopLossPoints, *takeProfitPoints;
    } const cases[] = {
        {true, "1234.530", "1234.600", "3.7", "3.3"},
        {false, "1234.600", "1234.530", "3.3", "3.7"},
    };
    for (const Case& c : cases) {
        OrderTicket t;
        Load(t);
        t.buy = c.buy;
        Quote(t, kPrice, kPrice);
        t.stopLossChecked = t.takeProfitChecked = true;
        t.stopLossText = QString::fromLatin1(c.stopLoss);
        t.takeProfitText = QString::fromLatin1(c.takeProfit);
        SetPointsMode(t, true);
        EXPECT_EQ(t.stopLossText, QString::fromLatin1(c.stopLossPoints)) << c.buy;
        EXPECT_EQ(t.takeProfitText, QString::fromLatin1(c.takeProfitPoints)) << c.buy;
        SetPointsMode(t, false);
        EXPECT_EQ(t.stopLossText, QString::fromLatin1(c.stopLoss)) << c.buy;
        EXPECT_EQ(t.takeProfitText, QString::fromLatin1(c.takeProfit)) << c.buy;
    }

    // On the pending page the entered price is the reference and the kind
    // gives the direction (sell limit).
    OrderTicket t;
    Load(t);
    t.page = OrderPage::Pending;
    t.pendingType = kSellLimit;
    t.bandOrPriceText = QStringLiteral("1300.000");
    t.stopLossChecked = true;
    t.stopLossText = QStringLiteral("1300.050");
    // No quote has been set on this ticket, so the distance can only come from the entered price:
    // 1300.050 - 1300.000 = 0.050, or 5.0 pips.
    SetPointsMode(t, true);
    EXPECT_EQ(t.stopLossText, QStringLiteral("5.0"));
}

// A stop of zero means "not set" and is no price. Converted like one, it would turn into a
// distance of 123456.7 pips. An empty text becomes the not-set text, and other spellings of zero
// are reduced to "0".
TEST_F(OrderTicketTest, ZeroStopValuesAreNotConverted)
{
    Quote(ticket, kPrice, kPrice);
    const QString notSet = ticket.notSetText;
    const std::pair<QString, QString> cases[] = {
        {notSet, notSet}, {QString(), notSet}, {QStringLiteral("0"), QStringLiteral("0")},
        {QStringLiteral("0.00000"), QStringLiteral("0")}};
    for (const auto& [before, after] : cases) {
        OrderTicket t;
        Load(t);
        Quote(t, kPrice, kPrice);
        t.stopLossChecked = true;
        t.stopLossText = before;
        SetPointsMode(t, true);
        EXPECT_EQ(t.stopLossText, after) << before.toStdString();
    }
}

// Taking the focus removes only the not-set text, so that the user can type at once. Leaving
// restores it for an empty text or a zero, while a real price passes through both steps unchanged.
TEST_F(OrderTicketTest, FocusEmptiesAndRestoresTheNotSetText)
{
    ticket.stopLossChecked = true;
    OnStopEditSetFocus(ticket, OrderEdit::StopLoss);
    EXPECT_TRUE(ticket.stopLossText.isEmpty());
    OnStopEditKillFocus(ticket, OrderEdit::StopLoss);
    EXPECT_EQ(ticket.stopLossText, ticket.notSetText);

    ticket.stopLossText = QStringLiteral("0");
    OnStopEditSetFocus(ticket, OrderEdit::StopLoss);
    EXPECT_EQ(ticket.stopLossText, QStringLiteral("0"));
    OnStopEditKillFocus(ticket, OrderEdit::StopLoss);
    EXPECT_EQ(ticket.stopLossText, ticket.notSetText);

    ticket.stopLossText = QStringLiteral("1234.5");
    OnStopEditSetFocus(ticket, OrderEdit::StopLoss);
    OnStopEditKillFocus(ticket, OrderEdit::StopLoss);
    EXPECT_EQ(ticket.stopLossText, QStringLiteral("1234.5"));
}

TEST_F(OrderTicketTest, BandRangeByAccountKind)
{
    Quote(ticket, kPrice, kPrice + 1);
    // The band is laid around the first quoted price when buying: 10 ticks for kind 4 give
    // 1234.567 - 0.010 and 1234.567 + 0.010.
    const std::pair<int, const char*> cases[] = {
        {0, "(1234.537 - 1234.597)"},  // the maximum band, 30
        {4, "(1234.557 - 1234.577)"},  // 10
        {2, "(1234.547 - 1234.587)"},  // 20
        {1, "(1234.537 - 1234.597)"},  // no band of its own: the maximum
    };
    for (const auto& [kind, text] : cases) {
        ticket.accountKind = kind;
        UpdateBandRangeText(ticket);
        EXPECT_EQ(ticket.bandRangeText, QString::fromLatin1(text)) << kind;
    }
    // The second quoted price is higher by 1, so the text shows which of the two was taken:
    // 1235.567 with 10 ticks on either side.
    ticket.buy = false;  // around the sell price
    ticket.accountKind = 4;
    UpdateBandRangeText(ticket);
    EXPECT_EQ(ticket.bandRangeText, QStringLiteral("(1235.557 - 1235.577)"));

    // A ticket without a loaded product has no band to show, and the old text must not stay
    // behind.
    OrderTicket unknown;
    unknown.bandRangeText = QStringLiteral("old");
    UpdateBandRangeText(unknown);
    EXPECT_TRUE(unknown.bandRangeText.isEmpty());
}

// Buy orders start from 1234.567 and sell orders from 1234.667, each 30 ticks away. A buy limit
// lies below its price and a buy stop above it; for selling it is the other way round, so the sell
// limit is 1234.697 and the sell stop 1234.637.
TEST_F(OrderTicketTest, PendingDefaultPricesAndBands)
{
    ticket.page = OrderPage::Pending;
    Quote(ticket, kPrice, 1234.667);
    const std::pair<int, const char*> cases[] = {
        {kBuyLimit, "1234.537"}, {kSellLimit, "1234.697"}, {kBuyStop, "1234.597"}, {kSellStop, "1234.637"}};
    for (const auto& [type, price] : cases) {
        ticket.pendingType = type;
        SetDefaultPendingPrice(ticket);
        EXPECT_EQ(ticket.bandOrPriceText, QString::fromLatin1(price)) << type;
    }
    UpdatePendingBands(ticket);
    // The bands are stored in the order buy limit, buy stop, sell stop, sell limit, which here is
    // also the order of rising prices. It is not the order of the table above.
    const std::array<double, 4> bands{1234.537, 1234.597, 1234.637, 1234.697};
    for (size_t i = 0; i < bands.size(); ++i)
        EXPECT_NEAR(ticket.pendingBands[i], bands[i], 1e-9) << i;
}

TEST_F(OrderTicketTest, EstimatedProfitsAtTheStops)
{
    Quote(ticket, kPrice, kPrice);
    ticket.lotsText = QStringLiteral("1.00");
    SetStopChecked(ticket, OrderEdit::StopLoss, true);    // 1234.530
    SetStopChecked(ticket, OrderEdit::TakeProfit, true);  // 1234.600
    // The move of 1234.530 - 1234.567 = -0.037 earns -3.70 on one lot, so a lot counts 100 units
    // here. The take profit follows as 0.033 * 100 = 3.30.
    EXPECT_EQ(ticket.marketProfits.stopLossText, QStringLiteral("-3.70"));
    EXPECT_EQ(ticket.marketProfits.takeProfitText, QStringLiteral("3.30"));
    EXPECT_NEAR(ticket.marketProfits.stopLoss, -3.7, 1e-9);

    // The same levels in points give the same amounts.
    SetPointsMode(ticket, true);
    Recompute(ticket, kRefreshProfits);
    EXPECT_EQ(ticket.marketProfits.stopLossText, QStringLiteral("-3.70"));
    EXPECT_EQ(ticket.marketProfits.takeProfitText, QStringLiteral("3.30"));

    // Lots change the estimate; a cleared box shows the dash.
    ticket.lotsText = QStringLiteral("0.50");
    // Half the lots halve the amount: -3.70 becomes -1.85. The edit handler refreshes the estimate
    // itself, without a call to Recompute.
    OnEditChanged(ticket, OrderEdit::Lots);
    EXPECT_EQ(ticket.marketProfits.stopLossText, QStringLiteral("-1.85"));
    SetStopChecked(ticket, OrderEdit::TakeProfit, false);
    EXPECT_EQ(ticket.marketProfits.takeProfitText, QStringLiteral("---"));

    // Pending: the entered price is the reference.
    OrderTicket t;
    Load(t);
    t.page = OrderPage::Pending;
    // A sell gains when the price falls: (1200 - 1190) * 100 * 2 lots = 2000.00. The stop loss
    // isn't checked and shows the dash.
    t.pendingType = kSellStop;
    t.bandOrPriceText = QStringLiteral("1200.000");
    t.lotsText = QStringLiteral("2");
    t.takeProfitChecked = true;
    t.takeProfitText = QStringLiteral("1190.000");
    UpdatePendingStopProfit(t);
    EXPECT_EQ(t.pendingProfits.takeProfitText, QStringLiteral("2000.00"));
    EXPECT_EQ(t.pendingProfits.stopLossText, QStringLiteral("---"));
}

TEST_F(OrderTicketTest, StepsOfTheEdits)
{
    struct Case {
        const char* lots;
        bool up;
        const char* after;
    } const lotCases[] = {
        {"0.05", true, "0.06"}, {"0.05", false, "0.04"}, {"0.01", false, "0.01"},
        {"0.015", false, "0.01"}, {"50.00", true, "50.00"},
    };
    for (const Case& c : lotCases) {
        ticket.lotsText = QString::fromLatin1(c.lots);
        StepLots(ticket, c.up);
        EXPECT_EQ(ticket.lotsText, QString::fromLatin1(c.after)) << c.lots << c.up;
    }
    ticket.modify = true;
    RepeatSpin(ticket, 52);
    EXPECT_EQ(ticket.lotsText, QStringLiteral("50.00"));
    ticket.modify = false;

    // Market band: whole ticks within 0..maximum band.
    ticket.bandOrPriceText = QStringLiteral("30");
    RepeatSpin(ticket, 50);
    EXPECT_EQ(ticket.bandOrPriceText, QStringLiteral("30"));
    OnArrowKey(ticket, OrderEdit::BandOrPrice, 40);
    EXPECT_EQ(ticket.bandOrPriceText, QStringLiteral("29"));

    // Stops step only while checked: one point in price mode, 1 in points.
    Quote(ticket, kPrice, kPrice);
    RepeatSpin(ticket, 54);
    EXPECT_EQ(ticket.stopLossText, ticket.notSetText);
    // Checking the box fills in 1234.530, and the spin adds one point of 0.001. The same spin did
    // nothing while the box was clear.
    SetStopChecked(ticket, OrderEdit::StopLoss, true);
    RepeatSpin(ticket, 54);
    EXPECT_EQ(ticket.stopLossText, QStringLiteral("1234.531"));
    // The switch turns 1234.531 into (1234.567 - 1234.531) / 0.01 = 3.6, and one step down gives
    // 2.6. That is below the minimum distance of 3.0: stepping doesn't hold the value to it.
    SetPointsMode(ticket, true);
    RepeatSpin(ticket, 55);
    EXPECT_EQ(ticket.stopLossText, QStringLiteral("2.6"));

    // Pending price: one point.
    ticket.page = OrderPage::Pending;
    ticket.bandOrPriceText = QStringLiteral("1234.567");
    OnArrowKey(ticket, OrderEdit::BandOrPrice, 38);
    EXPECT_EQ(ticket.bandOrPriceText, QStringLiteral("1234.568"));
}

// OnInputChanged returns what has to be refreshed and Recompute carries it out, so both are needed
// after a change of direction. The checked stop moves to the other side of the price, from
// 1234.530 to 1234.600; the unchecked one stays not set.
TEST_F(OrderTicketTest, DirectionChangeRefillsCheckedStops)
{
    Quote(ticket, kPrice, kPrice);
    SetStopChecked(ticket, OrderEdit::StopLoss, true);
    EXPECT_EQ(ticket.stopLossText, QStringLiteral("1234.530"));
    ticket.buy = false;
    Recompute(ticket, OnInputChanged(ticket, OrderInputEvent::Direction));
    EXPECT_EQ(ticket.stopLossText, QStringLiteral("1234.600"));
    EXPECT_EQ(ticket.takeProfitText, ticket.notSetText);
    EXPECT_EQ(ticket.stopLossHint, QStringLiteral("≥1234.597"));

    // Pending: the kind's price first, then the stops around it.
    ticket.page = OrderPage::Pending;
    ticket.pendingType = kBuyStop;
    // The stop is measured from the new pending price: 1234.597 - 0.030 = 1234.567, rounded down
    // to the pip 1234.560. Filled in before the price, it would rest on an old reference.
    // ticket.buy is still false here, so it is the kind, a buy stop, that puts the stop loss
    // below.
    Recompute(ticket, OnInputChanged(ticket, OrderInputEvent::Direction));
    EXPECT_EQ(ticket.bandOrPriceText, QStringLiteral("1234.597"));
    EXPECT_EQ(ticket.stopLossText, QStringLiteral("1234.560"));
}
}  // namespace
