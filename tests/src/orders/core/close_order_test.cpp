// The close order's rules without a window: limits and deviation by account
// kind and close mode, the input checks, the opening range, the lots spin
// and the order record.
#include "orders/core/close_order.h"

#include "trade/hub/product_trade_rule.h"

#include "app/lang/lang_public.h"
#include "libs/langtext/text_res.h"
#include "libs/langtext/text_table.h"

#include <gtest/gtest.h>

namespace {

// The parameters are named after the account kind whose slippage they set: kind 0 reads uRange_,
// kind 4 the first carried value and kind 2 the second. Symbol(30, 40, 20) therefore gives 30, 40
// and 20 for the kinds 0, 4 and 2.
QMR7_DATA_SYMBOL Symbol(uint16_t kind0, uint16_t kind4, uint16_t kind2)
{
    QMR7_DATA_SYMBOL s;
    s.uRange_ = kind0;
    s.carried288 = {kind4, kind2, 0};
    return s;
}

// The messages come from a text table shared by the process. Both SetUp and TearDown drop it after
// changing the language folder, so that texts loaded from the previous folder aren't used again.
class CloseOrderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLangRootDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/res/lang"));
        CTextRes::DestroyInstance();
    }
    void TearDown() override
    {
        SetLangRootDirForTesting(QString());
        CTextRes::DestroyInstance();
    }
};

// Limit and deviation agree for a given symbol: a kind without a slippage field of its own, such
// as 1 or 7, gets 1000 for both. They part when there is no symbol, where the limit is the tighter
// one.
TEST_F(CloseOrderTest, AccountKindChoosesTheSlippageOfLimitAndDeviation)
{
    const QMR7_DATA_SYMBOL s = Symbol(30, 40, 20);
    struct Row {
        int kind;
        int limit;
        int deviation;
    } const rows[] = {{0, 30, 30}, {4, 40, 40}, {2, 20, 20}, {1, 1000, 1000}, {7, 1000, 1000}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        EXPECT_EQ(CloseRangeLimit(&s, r.kind), r.limit);
        EXPECT_EQ(CloseDeviation(&s, r.kind, 0, true), r.deviation);
    }
    // A slippage of 0 still lets a range of 1 through; no symbol: 500 and 1000.
    const QMR7_DATA_SYMBOL zero = Symbol(0, 0, 0);
    EXPECT_EQ(CloseRangeLimit(&zero, 0), 1);
    EXPECT_EQ(CloseRangeLimit(nullptr, 0), 500);
    EXPECT_EQ(CloseDeviation(nullptr, 0, 0, true), 1000);
}

// Close mode 0 keeps its deviation of 30 whatever the switch says. In modes 1 and 2 the switch
// decides: off means a deviation of 0 and no Band. The two functions have to agree row by row,
// since one gives the number and the other says whether it applies.
TEST_F(CloseOrderTest, DeviationAndBandByCloseModeAndSwitch)
{
    const QMR7_DATA_SYMBOL s = Symbol(30, 40, 20);
    struct Row {
        int closeMode;
        bool deviationSwitch;
        int deviation;
        bool withoutDeviation;  // no Band saved
    } const rows[] = {
        {0, true, 30, false}, {0, false, 30, false}, {1, true, 30, false},
        {1, false, 0, true},  {2, true, 30, false},  {2, false, 0, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.closeMode << " " << r.deviationSwitch);
        EXPECT_EQ(CloseDeviation(&s, 0, r.closeMode, r.deviationSwitch), r.deviation);
        EXPECT_EQ(CloseWithoutDeviation(r.closeMode, r.deviationSwitch), r.withoutDeviation);
    }
}

TEST_F(CloseOrderTest, OpeningRangeTakesTheBandCutToTheLimit)
{
    const QMR7_DATA_SYMBOL s = Symbol(30, 40, 20);
    // The first argument is the remembered range, and -1 stands for none. The opening value is
    // then 5, or 100 when the flag is set and there is no symbol. A remembered 12 is within the
    // limit of 30 and stays.
    EXPECT_EQ(InitialCloseRange(-1, false, nullptr, 500), 5);
    EXPECT_EQ(InitialCloseRange(-1, true, nullptr, 500), 100);
    EXPECT_EQ(InitialCloseRange(-1, true, &s, 30), 30);
    EXPECT_EQ(InitialCloseRange(12, false, &s, 30), 12);
    // Remembered by a window with a wider limit: cut, so the close still passes.
    const int cut = InitialCloseRange(80, false, &s, 20);
    EXPECT_EQ(cut, 20);
    // The cut value goes through the real check with the same limit of 20, which shows that the
    // limit itself is still allowed.
    EXPECT_FALSE(CheckCloseInputs(QStringLiteral("0.10"), QString::number(cut), 20, nullptr, true));
}

TEST_F(CloseOrderTest, ChecksRefuseWithTheirMessages)
{
    ProductTradeRule rule;
    rule.lotStep = 0.1;
    // A rule without a step of its own is checked against 0.05, and the message names that step.
    ProductTradeRule noStep;
    const QString stepText = FormatLangText(LoadTextRes(31000), {QStringLiteral("0.1")});
    const QString defaultStepText = FormatLangText(LoadTextRes(31000), {QStringLiteral("0.05")});
    const QString rangeText = LoadTextRes(30693) + QStringLiteral("(0 30)");
    struct Row {
        const char* lots;
        const char* range;
        const ProductTradeRule* rule;
        bool checkLots;
        QString message;  // empty: passes
    } const rows[] = {
        {"0.30", "10", &rule, true, {}},
        {"0.25", "10", &rule, true, stepText},
        {"0", "10", &rule, true, stepText},
        {"0", "10", &noStep, true, defaultStepText},
        {"0", "10", nullptr, true, {}},           // no rule: any lots
        {"0.25", "10", &rule, false, {}},         // the batch page checks no lots
        {"0.30", "  ", &rule, true, LoadTextRes(30684)},
        {"0.30", "31", &rule, true, rangeText},
        {"0.30", "30", &rule, true, {}},
    };
    // An empty message means "passes" in the table. If the texts failed to load, the row for the
    // blank range would expect an empty text as well and hide the failure, so the test stops here
    // first.
    ASSERT_FALSE(LoadTextRes(30684).isEmpty());
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.lots << " / " << r.range);
        // The range is a closed interval: 30 passes and 31 is refused. Lots of 0 are refused
        // although 0 is a multiple of the step, and 0.25 is refused because it is 2.5 steps of
        // 0.1.
        const auto refusal = CheckCloseInputs(QString::fromLatin1(r.lots), QString::fromLatin1(r.range), 30, r.rule,
                                              r.checkLots);
        EXPECT_EQ(refusal ? refusal->text : QString(), r.message);
    }
}

// One step is 0.1 and the result is brought back into the range: 0.15 down would be 0.05, below
// the minimum of 0.10, so 0.10 comes out. When the minimum exceeds the position's volume, the
// volume wins, because no more than that can be closed.
TEST_F(CloseOrderTest, LotsSpinStaysWithinMinimumAndVolume)
{
    struct Row {
        double lots;
        bool up;
        double minimum, volume;
        double expected;
    } const rows[] = {
        {0.90, true, 0.01, 1.00, 1.00},   // up to the volume, not past it
        {1.00, true, 0.01, 1.00, 1.00},
        {0.50, true, 0.01, 1.00, 0.60},
        {0.10, false, 0.10, 1.00, 0.10},  // at the minimum: nothing
        {0.15, false, 0.10, 1.00, 0.10},  // a step would go below the minimum
        {0.50, false, 0.01, 1.00, 0.40},
        {0.05, false, 0.10, 0.05, 0.05},  // minimum above the volume: the volume
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.lots << (r.up ? " up" : " down"));
        // Steps of 0.1 have no exact binary form, so the results are compared with a tolerance.
        EXPECT_NEAR(StepCloseLots(r.lots, r.up, 0.1, r.minimum, r.volume), r.expected, 1e-9);
    }
}

TEST_F(CloseOrderTest, CloseOrderIsTheOppositeMarketCloseOfThePosition)
{
    CloseOrderFields f;
    f.positionId = 3001;
    f.positionDirection = 1;
    f.symbol = QStringLiteral("XAUUSD");
    f.lots = 0.5;
    f.price = 2034.2;
    f.deviation = 30;
    f.accountId = 88;
    f.userId = 9;
    // The position's id goes into id, carried16 and pos alike. The direction is turned round: a
    // position of direction 1 is closed by 2, and the second call below shows the reverse.
    const QMR7_DATA_ORDER o = MakeCloseOrder(f);
    EXPECT_EQ(o.dir, 2);
    EXPECT_EQ(o.type, 8);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.id, 3001u);
    EXPECT_EQ(o.carried16, 3001u);
    EXPECT_EQ(o.pos, 3001u);
    EXPECT_EQ(o.accountid, 88u);
    EXPECT_EQ(o.carried123[0], 9u);
    EXPECT_EQ(o.range, 30);
    EXPECT_EQ(o.carried137, 1);
    f.positionDirection = 2;
    EXPECT_EQ(MakeCloseOrder(f).dir, 1);
    // This uses the order built before the direction was changed, hence dir=2. The line prints the
    // volume with two decimals and the price with six.
    EXPECT_EQ(CloseOrderLogLine(o), QStringLiteral("【市价平仓】id=3001,posid=3001,accountid=88,dir=2,type=8,status=1,"
                                                   "symbol=XAUUSD,volume=0.50,range=30,price=2034.200000"));
}

}  // namespace
