// The order lines built from the trade store and patched by trade events:
// which lines exist, their order, label slots, averages and digits, and what
// bad records from the dealer leave out.
#include "order_lines_fixture.h"

#include "tests/src/trade/trade_store_fixture.h"

#include <cmath>
#include <limits>

using namespace order_lines_test;

namespace {

class OrderLinesModelTest : public TradeStoreTest {
protected:
    void SetUp() override
    {
        // The base comes first here and last in TearDown, so the lines are gone before the store
        // fixture is taken down.
        TradeStoreTest::SetUp();
        // These flags are shared by the whole program, so TearDown clears them again; otherwise
        // later tests would inherit them.
        ShowAllLineKinds();
        gold = AddSymbol(1, QStringLiteral("XAUUSD"), 2);
        silver = AddSymbol(2, QStringLiteral("XAGUSD"), 3);
        // A failure here ends SetUp with lines still null; TearDown still runs and copes, as
        // resetting a null pointer does nothing.
        ASSERT_TRUE(gold && silver);
        goldId = CodeIdFromString(QStringLiteral("XAUUSD"));
        lines = std::make_unique<CKLineOrderLines>();
    }
    void TearDown() override
    {
        lines.reset();
        ResetLineKinds();
        TradeStoreTest::TearDown();
    }

    // "type@price slot" of each line, in paint order.
    std::vector<std::string> Shape() const
    {
        std::vector<std::string> out;
        for (const auto& l : lines->Lines())
            out.push_back(std::to_string(l->ticket) + ":" + std::to_string(l->type) + "@" +
                          QString::number(l->price, 'f', 4).toStdString() + " s" + std::to_string(l->labelSlot));
        return out;
    }
    // Counts a ticket's main line together with its stops, so a position with one stop gives 2.
    size_t CountOf(uint32_t ticket) const
    {
        return size_t(std::count_if(lines->Lines().begin(), lines->Lines().end(),
                                    [&](const auto& l) { return l->ticket == ticket; }));
    }

    TradeProduct* gold = nullptr;
    TradeProduct* silver = nullptr;
    int32_t goldId = 0;
    std::unique_ptr<CKLineOrderLines> lines;
};

TEST_F(OrderLinesModelTest, PositionGivesItsLineAndTheStopsThatAreSet)
{
    // No take profit is given, so two lines are expected, not three.
    AddPosition(store, gold, {.id = 7, .direction = 1, .lots = 0.10, .price = 1850.25, .stopLoss = 1840});
    lines->Rebuild(goldId);
    ASSERT_EQ(Shape(), (std::vector<std::string>{"7:0@1850.2500 s0", "7:1@1840.0000 s1"}));
    const OrderLineInfo& stop = *lines->Lines()[1];
    // A stop line carries the direction and lots of its position, not values of its own.
    EXPECT_EQ(stop.direction, 1);
    EXPECT_DOUBLE_EQ(stop.lots, 0.10);
    EXPECT_EQ(lines->Digits(), 2);

    // Where "set" begins, and levels that are no number.
    struct Case {
        double level;
        bool set;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The sign does not matter, the size does: 0.0005 counts as not set and 0.001 as set. A huge
    // finite level passes, while NaN and infinity do not.
    const Case cases[] = {{0.0005, false}, {-0.0005, false}, {0.001, true}, {-0.001, true}, {0, false},
                          {nan, false},    {INFINITY, false}, {1e300, true}};
    uint32_t id = 100;
    for (const Case& c : cases) {
        // Positions pile up in the store from case to case, so each gets a new id, from 101 on,
        // and the check looks up that id alone.
        AddPosition(store, gold, {.id = ++id, .price = 1800, .takeProfit = c.level});
        lines->Rebuild(goldId);
        EXPECT_EQ(lines->FindLine(id, kOrderLinePositionTakeProfit) != nullptr, c.set) << c.level;
    }
}

// Lines are ordered by open time across both kinds: order 5 (400), positions 21 and 22 (both 500),
// order 6 (600). The orders are added last, so the order of adding cannot produce this result.
// Main lines take label slot 0 and stops slot 1.
TEST_F(OrderLinesModelTest, EqualOpenTimesKeepStoreOrderWithEachLinesStopsAfterIt)
{
    AddPosition(store, gold, {.id = 21, .price = 1801, .stopLoss = 1790, .time = 500});
    AddPosition(store, gold, {.id = 22, .price = 1802, .takeProfit = 1820, .time = 500});
    AddOrder(store, gold->code, {.id = 5, .price = 1700, .stopLoss = 1690, .takeProfit = 1750, .time = 400});
    AddOrder(store, gold->code, {.id = 6, .price = 1900, .time = 600});
    // Its time of 450 would place it between order 5 and position 21 if the product were not
    // checked.
    AddPosition(store, silver, {.id = 23, .price = 22, .time = 450});  // another product
    lines->Rebuild(goldId);
    EXPECT_EQ(Shape(), (std::vector<std::string>{"5:4@1700.0000 s0", "5:5@1690.0000 s1", "5:6@1750.0000 s1",
                                                 "21:0@1801.0000 s0", "21:1@1790.0000 s1", "22:0@1802.0000 s0",
                                                 "22:2@1820.0000 s1", "6:4@1900.0000 s0"}));
}

TEST_F(OrderLinesModelTest, AveragesWeighLotsPerSide)
{
    AddPosition(store, gold, {.id = 1, .direction = 1, .lots = 0.10, .price = 1800});
    AddPosition(store, gold, {.id = 2, .direction = 1, .lots = 0.30, .price = 1804});
    lines->Rebuild(goldId);
    // (0.10 x 1800 + 0.30 x 1804) / 0.40 = 1803; a plain mean of the prices would give 1802.
    EXPECT_NEAR(lines->Average(1).price, 1803, 1e-9);
    EXPECT_NEAR(lines->Average(1).lots, 0.40, 1e-12);
    EXPECT_EQ(lines->Average(2).lots, 0);  // no sells: not painted
    EXPECT_EQ(lines->Average(2).price, 0);

    // A product without positions zeroes both; the averages do not depend on the flags.
    lines->SetShowAverageLines(0);
    lines->Rebuild(CodeIdFromString(QStringLiteral("XAGUSD")));
    EXPECT_EQ(lines->Average(1).lots, 0);
    lines->Rebuild(goldId);
    EXPECT_NEAR(lines->Average(1).lots, 0.40, 1e-12);
}

TEST_F(OrderLinesModelTest, BadRecordsFromTheDealerAreLeftOut)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A main price that is no number takes the stops with it, although 1700 by itself is a usable
    // level.
    AddPosition(store, gold, {.id = 1, .price = nan, .stopLoss = 1700});  // no position line, no stops
    AddPosition(store, gold, {.id = 2, .price = 1800}, QStringLiteral("x2"));  // id text no number
    AddPosition(store, nullptr, {.id = 3, .price = 1800});                      // no product link
    AddPosition(store, gold, {.id = 4, .lots = 0, .price = -5});               // kept: the dealer's numbers
    AddOrder(store, QStringLiteral("NOSUCH"), {.id = 8, .price = 1800});       // no product
    AddOrder(store, gold->code, {.id = 9, .price = INFINITY, .stopLoss = 1700});
    lines->Rebuild(goldId);
    EXPECT_EQ(Shape(), (std::vector<std::string>{"4:0@-5.0000 s0"}));

    // An unknown product keeps the digits the lines had, 5 at first.
    CKLineOrderLines fresh;
    // Needs a new object, because the one above already took 2 digits from gold and could not show
    // the starting value.
    fresh.Rebuild(CodeIdFromString(QStringLiteral("ZZZZ")));
    EXPECT_EQ(fresh.Digits(), 5);
    fresh.Rebuild(goldId);
    fresh.Rebuild(CodeIdFromString(QStringLiteral("ZZZZ")));
    EXPECT_EQ(fresh.Digits(), 2);
}

// Runs all 12 combinations of kind, event and visibility. The store is brought to its state after
// the event first, then OnTradeEvent is called with no further Rebuild, so what is checked is the
// patch itself.
TEST_F(OrderLinesModelTest, TradeEventsPatchOneTicketWhenItsKindIsShown)
{
    using namespace order_line_event;
    struct Case {
        uint16_t kind;
        uint16_t event;
        bool shown;
    };
    std::vector<Case> cases;
    for (uint16_t kind : {kPosition, kOrder})
        for (uint16_t event : {kAdded, kChanged, kRemoved})
            for (bool shown : {true, false})
                cases.push_back({kind, event, shown});
    uint32_t ticket = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " event " << c.event << " shown " << c.shown);
        ++ticket;
        lines = std::make_unique<CKLineOrderLines>();
        // The flag of the kind not under test stays on, so missing lines can be put down to the
        // flag that was switched off.
        lines->SetShowTradeLines(c.kind == kPosition ? c.shown : 1);
        lines->SetShowPendingLines(c.kind == kOrder ? c.shown : 1);
        auto put = [&](double stop) {
            if (c.kind == kPosition)
                AddPosition(store, gold, {.id = ticket, .lots = 0.2, .price = 1800, .stopLoss = stop});
            else
                AddOrder(store, gold->code, {.id = ticket, .lots = 0.2, .price = 1800, .stopLoss = stop});
        };
        // A position is held in two places, its row and its record, and both have to go; an order
        // has one.
        auto drop = [&] {
            if (c.kind == kPosition) {
                store->RemovePositionRow(QString::number(ticket));
                store->RemovePosition(ticket);
            } else {
                store->RemoveOrder(ticket);
            }
        };
        // For a change or a removal the ticket must be there before Rebuild; for an addition it
        // comes after, so that the event alone can bring in its lines.
        if (c.event != kAdded)
            put(1790);
        lines->Rebuild(goldId);
        if (c.event == kAdded)
            put(1790);
        // The event carries a ticket but no prices, so the new stop of 1780 must already be in the
        // store when it is sent.
        if (c.event == kChanged) {
            drop();
            put(1780);
        }
        if (c.event == kRemoved)
            drop();
        lines->OnTradeEvent(ticket, c.kind, c.event, goldId);
        const bool expectLines = c.shown && c.event != kRemoved;
        // The main line and its stop loss make 2.
        EXPECT_EQ(CountOf(ticket), expectLines ? 2u : 0u);
        const uint16_t stopType = c.kind == kPosition ? kOrderLinePositionStopLoss : kOrderLineOrderStopLoss;
        if (expectLines) {
            EXPECT_EQ(lines->FindLine(ticket, stopType)->price, c.event == kChanged ? 1780 : 1790);
        }
        // Empties the store for the next case. After a removal the ticket is already gone, so the
        // removals must accept one that is missing.
        drop();
    }
}

TEST_F(OrderLinesModelTest, AMovedLabelSurvivesAChangeAndTheRebuildOfAPositionEvent)
{
    using namespace order_line_event;
    AddOrder(store, gold->code, {.id = 31, .price = 1700, .takeProfit = 1750});
    AddOrder(store, gold->code, {.id = 32, .price = 1710});
    lines->Rebuild(goldId);
    OrderLineInfo* main = lines->FindLine(31, kOrderLinePendingOrder);
    main->labelSlot = 2;
    main->labelMoved = 1;
    main->labelRatio = 0.25f;
    // Changes the slot but not labelMoved, to tell apart what each of the two keeps later on.
    lines->FindLine(31, kOrderLineOrderTakeProfit)->labelSlot = 0;

    AddOrder(store, gold->code, {.id = 31, .price = 1705, .takeProfit = 1760});  // the dealer's change
    lines->OnTradeEvent(31, kOrder, kChanged, goldId);
    // Looked up again because the patch puts new lines at the end of the list; the earlier pointer
    // must not be used any more.
    main = lines->FindLine(31, kOrderLinePendingOrder);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->price, 1705);
    EXPECT_EQ(main->labelSlot, 2);
    EXPECT_EQ(main->labelMoved, 1);
    EXPECT_FLOAT_EQ(main->labelRatio, 0.25f);
    EXPECT_EQ(lines->FindLine(31, kOrderLineOrderTakeProfit)->labelSlot, 0);
    // Patched lines go to the end; the other ticket keeps its place.
    EXPECT_EQ(lines->Lines().front()->ticket, 32u);

    // The hub rebuilds every chart's lines on a position event: the moved
    // label stays where the trader put it, the slots come back.
    lines->Rebuild(goldId);
    main = lines->FindLine(31, kOrderLinePendingOrder);
    EXPECT_EQ(main->labelMoved, 1);
    EXPECT_FLOAT_EQ(main->labelRatio, 0.25f);
    // The slot falls back from 2 to 0, while the moved flag and the ratio come through the same
    // rebuild.
    EXPECT_EQ(main->labelSlot, 0);
    EXPECT_EQ(lines->FindLine(31, kOrderLineOrderTakeProfit)->labelSlot, 1);
    EXPECT_EQ(lines->FindLine(31, kOrderLineOrderTakeProfit)->labelMoved, 0);
    // Another product's lines start afresh.
    lines->Rebuild(CodeIdFromString(QStringLiteral("XAGUSD")));
    // The visit to silver dropped gold's lines, and the moved label with them, so coming back
    // finds nothing to carry over.
    lines->Rebuild(goldId);
    EXPECT_EQ(lines->FindLine(31, kOrderLinePendingOrder)->labelMoved, 0);
}

TEST_F(OrderLinesModelTest, PositionEventsMoveTheAverages)
{
    using namespace order_line_event;
    // With no positions yet, this ties the lines to gold and leaves the averages at zero, so the
    // later figures must come from the event.
    lines->Rebuild(goldId);
    AddPosition(store, gold, {.id = 41, .direction = 2, .lots = 0.5, .price = 1810});
    lines->OnTradeEvent(41, kPosition, kAdded, goldId);
    EXPECT_NEAR(lines->Average(2).lots, 0.5, 1e-12);
    EXPECT_NEAR(lines->Average(2).price, 1810, 1e-9);
}

}  // namespace
