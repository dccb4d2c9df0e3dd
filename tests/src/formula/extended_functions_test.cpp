/*
 * Runs small formulas that call the extended functions on hand-made or random bars and compares
 * ranges, values and drawing data with results worked out by hand. The fixture installs the
 * function evaluator once for its suite and removes it afterwards, since it is shared by the whole
 * program. Most tests go from a source string through RunFormula to a Result; those that need a
 * period or a stored record fill FormularComputeArgs and call the chart entry directly. The last
 * test calls two helper functions without an engine.
 */
#include "formula/chart_entry/formular_compute_entry.h"
#include "formula/extended/ext_functions.h"
#include "formula_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

using formula_test::CloseBars;
using formula_test::RandomBars;
using formula_test::Result;
using formula_test::RunFormula;

namespace {

class ExtendedFunctions : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterExtFunctions(); }
    // Other suites of this program run the engine without extended functions.
    static void TearDownTestSuite() { SetExtFunctionEvaluator({}); }

    // The line's values from its first bar, checking the range ends at `last`.
    static std::vector<double> From(const Result& r, int line, int first, int last)
    {
        const Result::Line& l = r[line];
        // EXPECT is used because the fatal ASSERT macros cannot be used in a function that returns
        // a value.
        EXPECT_EQ(l.first, first);
        EXPECT_EQ(l.last, last);
        std::vector<double> v;
        // A negative first bar ends the loop at once and gives an empty vector, so a line without
        // values is never indexed.
        for (int i = l.first; i <= l.last && i >= 0; ++i)
            v.push_back(l[i]);
        return v;
    }
};

TEST_F(ExtendedFunctions, CountingFamily)
{
    // The expected values start at the bar given by first, not at bar 0. For barslast, c>2 holds
    // on bars 1 and 4, hence 0, 1, 2 and then 0, 1. In the last case the period 0 covers all bars
    // so far: at bar 3 the lowest value 2 is on bars 1 and 2, and the older one gives 2.
    struct Case {
        const char* source;
        std::vector<double> closes;
        int first;
        std::vector<double> expected;
    } const cases[] = {
        {"x:barssince(c>=1);", {1, 1, 1, 1}, 0, {0, 1, 2, 3}},
        {"x:barslast(c>2);", {1, 3, 1, 1, 4, 1}, 1, {0, 1, 2, 0, 1}},
        {"x:barscount(c>2);", {1, 3, 1, 1, 4}, 1, {1, 2, 3, 4}},
        {"x:hhvbars(c,3);", {5, 5, 3, 4}, 2, {2, 2}},  // older tie: the oldest
        {"x:hhvbars(c,3);", {4, 2, 4}, 2, {0}},        // tie with the current bar
        {"x:llvbars(c,0);", {3, 2, 2, 5}, 0, {0, 0, 1, 2}},
    };
    for (const Case& c : cases) {
        const Result r = RunFormula(QString::fromLatin1(c.source), CloseBars(c.closes));
        ASSERT_EQ(r.rc, 0) << c.source;
        EXPECT_EQ(From(r, 0, c.first, int(c.closes.size()) - 1), c.expected) << c.source;
    }
}

TEST_F(ExtendedFunctions, RegressionOfAStraightLine)
{
    // The closes rise by exactly 2 per bar, so the fitted line passes through every point: the
    // forecast equals the close and the slope is 2. A period of 5 has its first value at bar 4.
    const std::vector<double> closes{1, 3, 5, 7, 9, 11, 13, 15};
    const Result r = RunFormula(QStringLiteral("fc:forcast(c,5);sl:slope(c,5);fh:forcast(c,2.5);"), CloseBars(closes));
    ASSERT_EQ(r.rc, 0);
    for (int i = 4; i < 8; ++i) {
        EXPECT_NEAR(r[0][i], closes[size_t(i)], 1e-9);
        EXPECT_NEAR(r[1][i], 2.0, 1e-9);
    }
    EXPECT_EQ(r[0].first, 4);
    // A fractional period takes three points and averages over three.
    EXPECT_EQ(r[2].first, 2);
    EXPECT_NEAR(r[2][5], closes[5], 1e-9);
}

TEST_F(ExtendedFunctions, ZigMeetsTurningPointsAndIsStraightBetween)
{
    // Up 10 % to 110 at bar 5, down 10 % to 99 at bar 10, then flat.
    std::vector<double> closes;
    for (int i = 0; i <= 5; ++i)
        closes.push_back(100 + 2 * i);
    for (int i = 1; i <= 5; ++i)
        closes.push_back(110 - 2.2 * i);
    closes.insert(closes.end(), {99, 99, 99});
    const Result r = RunFormula(QStringLiteral("z:zig(3,5);"), CloseBars(closes));
    ASSERT_EQ(r.rc, 0);
    // There are 6 + 5 + 3 = 14 closes, so the line is expected to end at bar 12.
    const int n = int(closes.size());
    EXPECT_EQ(r[0].first, 0);
    EXPECT_EQ(r[0].last, n - 2) << "the last bar gets no value";
    EXPECT_FLOAT_EQ(float(r[0][5]), 110.0f);
    EXPECT_FLOAT_EQ(float(r[0][10]), 99.0f);
    // Between the turns the line falls from 110 to 99 over 5 bars, which is -2.2 on each.
    for (int i = 6; i < 10; ++i)
        EXPECT_NEAR(r[0][i] - r[0][i - 1], -2.2, 1e-4) << i;
}

TEST_F(ExtendedFunctions, PeakOfPriceCodeEqualsPeak2OfClose)
{
    const auto bars = RandomBars(200, 7);
    const Result r = RunFormula(
        QStringLiteral("a:peak(3,2,1);b:peak2(c,2,1);t:troughbars(3,2,2);u:troughbars2(c,2,2);"), bars);
    ASSERT_EQ(r.rc, 0);
    for (int pair : {0, 2}) {
        EXPECT_EQ(r[pair].first, r[pair + 1].first);
        for (int i = r[pair].first; i <= r[pair].last; ++i)
            EXPECT_EQ(r[pair][i], r[pair + 1][i]) << pair << " " << i;
    }
    // Without this the loop above could pass on an empty range and prove nothing.
    EXPECT_LT(r[0].first, 150) << "a 2 % zig-zag turns within the fixture";
}

TEST_F(ExtendedFunctions, Conditions)
{
    // Every close is 1, so c>0 holds on all seven bars. filter with 2 then passes bar 0 and mutes
    // the next two, which leaves bars 0, 3 and 6. For between and range the limits 3 and 1 come in
    // falling order: between accepts 2 anyway, range does not.
    const std::vector<double> ones(7, 1.0);
    struct Case {
        const char* source;
        std::vector<double> expected;
    } const cases[] = {
        {"x:filter(c>0,2);", {1, 0, 0, 1, 0, 0, 1}},
        {"x:filter(c>0,0);", {1, 1, 1, 1, 1, 1, 1}},  // a zero period moves on
        {"x:between(2,3,c);", {1, 1, 1, 1, 1, 1, 1}},
        {"x:range(2,3,c);", {0, 0, 0, 0, 0, 0, 0}},
        {"x:backset(c>0,3);", {1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        const Result r = RunFormula(QString::fromLatin1(c.source), CloseBars(ones));
        ASSERT_EQ(r.rc, 0) << c.source;
        EXPECT_EQ(From(r, 0, 0, 6), c.expected) << c.source;
    }
    // upward: rises for two bars before signalling.
    const Result up = RunFormula(QStringLiteral("x:upward(c,2);"), CloseBars({3, 2, 3, 4, 5, 4, 5}));
    // Bar 3 is the first with two rises behind it, 2 to 3 to 4. The fall at bar 5 resets the
    // count, and the single rise at bar 6 is not enough.
    EXPECT_EQ(From(up, 0, 0, 6), (std::vector<double>{0, 0, 0, 1, 1, 0, 0}));
}

TEST_F(ExtendedFunctions, DrawingKinds)
{
    // Each close is its bar index plus 1, so a condition such as c=5 picks out bar 4.
    const auto bars = CloseBars({1, 2, 3, 4, 5, 6});
    const Result r = RunFormula(QStringLiteral("s:stickline(c>0,c,o,0.8,13);"
                                               "d:drawline(c=2 or c=3,c,c=5,c,1);"
                                               "t:drawtext(c=4,c,'hi');"
                                               "k:rgb(255,0,0);b:rgb(0,0,255);"),
                                bars);
    ASSERT_EQ(r.rc, 0);
    const ARRAY_BE* lines = r.engine->outputLines.data();
    EXPECT_EQ(lines[0].kind, kLineSticks);
    // The style argument 13 shows up twice: as the hollow flag and as the 3 at the end of the
    // text.
    EXPECT_EQ(lines[0].hollow, 1);
    EXPECT_TRUE(lines[0].text.endsWith(QStringLiteral(" 3"))) << lines[0].text.toStdString();
    EXPECT_EQ(lines[0].points.size(), 6u);
    ASSERT_TRUE(lines[0].stickWidths);
    EXPECT_FLOAT_EQ(lines[0].stickWidths[3], 0.8f);

    // Two start signals without an end between them add only the first start.
    EXPECT_EQ(lines[1].kind, kLineSegments);
    ASSERT_EQ(lines[1].points.size(), 2u);
    // The start condition holds on bars 1 and 2 and the end condition on bar 4, so the one segment
    // runs from 1 to 4.
    EXPECT_EQ(lines[1].points[0].bar, 1);
    EXPECT_EQ(lines[1].points[1].bar, 4);

    EXPECT_EQ(lines[2].kind, kLineText);
    EXPECT_EQ(lines[2].text, QStringLiteral("hi"));
    // Red sits in the lowest byte and blue in the third: 255 * 65536 = 16711680.
    EXPECT_EQ(r[3][2], 255);
    EXPECT_EQ(r[4][2], 16711680);
}

TEST_F(ExtendedFunctions, WordsWithoutComputationAndBadArguments)
{
    const auto bars = CloseBars({1, 2, 3});
    // These words must compile and give 0 on the bars, so that a formula using them still runs.
    for (const char* source : {"x:zig2(c,5);", "x:winner(c);", "x:cost(c);", "x:extdata(1);"}) {
        const Result r = RunFormula(QString::fromLatin1(source), bars);
        EXPECT_EQ(r.rc, 0) << source;
        EXPECT_EQ(r[0][1], 0) << "defined value " << source;
    }
    // A line that is never non-zero has no first bar to count from.
    EXPECT_NE(RunFormula(QStringLiteral("x:barscount(c>9);"), bars).rc, 0);
    EXPECT_NE(RunFormula(QStringLiteral("x:towervalue(7);"), bars).rc, 0);
}

TEST_F(ExtendedFunctions, ValueDayComparesPaddedDatesOnDayBars)
{
    // Daily bars at noon UTC from 2024-02-28 to 2024-03-12.
    std::vector<double> closes;
    for (int i = 0; i < 14; ++i)
        closes.push_back(10 + i);
    auto bars = CloseBars(closes);
    for (size_t i = 0; i < bars.size(); ++i)
        bars[i].time = uint32_t(1709121600 + 86400 * i);
    // The record and arguments are filled by hand because the function needs the bar period, which
    // the RunFormula calls here do not pass.
    CFormularContent f;
    f.source = QStringLiteral("vd:valueday(20240305,0,c);");
    FormularComputeArgs args;
    args.lastBar = int(bars.size()) - 1;
    args.bars = bars.data();
    args.formula = &f;
    args.period = 5;
    std::unique_ptr<CFormularCompute> engine;
    ASSERT_EQ(CreateFormularCompute(engine, args), 0);
    // 2024-03-05 is bar 6 (2024 is a leap year); the unpadded 202435 would
    // have matched much later, never.
    EXPECT_EQ(engine->outputLines[0].values[0], 16);
}

TEST_F(ExtendedFunctions, HostileArgumentsNeverReadOutsideTheBars)
{
    // Periods and codes far outside what the functions expect, on short and
    // long series: each call ends with 0 or 800, never a stray read.
    const char* calls[] = {
        "zig(k,n)", "peak(k,n,m)", "troughbars2(c,n,m)", "hhvbars(c,n)", "llvbars(c,n)", "forcast(c,n)",
        "slope(c,n)", "filter(c>o,n)", "backset(c>o,n)", "backset2(c>o,n)", "reflast(c,n)", "refbegin(c,n)",
        "towervalue(k)", "dma(c,n)", "polylinevalue(c>o,c,n)", "polylinetime(c>o,c,n)", "deployref(c,l,h,n)",
        "deploysum(c,n)", "deploywin(c,n,c,k)", "beeline(202403,51030,c,n,o)", "valueday(n,k,c)",
        "intpart(c*n)", "ceiling(c*n)", "floor(c*n)", "asin(n)", "stickline(c>o,c,o,n,k)", "partline(c,c>o,k)",
        "valueaverage(c,v,n)", "selfadd(c,n,k)", "upward(c,n)", "longcross(c,o,n)",
    };
    // Negative, zero, fractional and huge values, the latter beyond the range of a 32-bit integer.
    const double values[] = {-5, 0, 0.5, 1, 3, 1e12, -1e12};
    for (int count : {1, 2, 5, 60}) {
        const auto bars = RandomBars(count, unsigned(count));
        for (const char* call : calls) {
            for (double n : values) {
                const QString source = QStringLiteral("x:%1;").arg(QString::fromLatin1(call));
                // The value is passed as a formula parameter, so the source text stays the same
                // for all values. m takes the same value as n, while k stays at 2.
                const Result r = RunFormula(source, bars, {{QStringLiteral("n"), float(n)}, {QStringLiteral("k"), 2.f},
                                                           {QStringLiteral("m"), float(n)}});
                // Rejecting the arguments is as acceptable as computing something; any other code
                // is a failure.
                EXPECT_TRUE(r.rc == 0 || r.rc == kFormulaExtFailed || r.rc == kFormulaRangeInvalid)
                    << call << " n=" << n << " bars=" << count << " rc=" << r.rc;
            }
        }
    }
}

TEST(ChartIndicatorEntry, ParametersByPeriodAndSin2)
{
    struct Restore {
        ~Restore() { SetExtFunctionEvaluator({}); }
    } restore;
    const auto bars = RandomBars(50, 3);
    CFormularContent f;
    f.name = QStringLiteral("T");
    f.source = QStringLiteral("a:ma(c,N);s:sin2(c);");
    f.fixed.paramCount = 9;  // more than the engine takes
    f.paramNames[0] = QStringLiteral("N");
    f.fixed.paramDefault[0] = 3;
    f.fixed.paramMax[0] = 100;
    f.InitPeriodParams();
    f.periodParams[0].values[8] = 10;  // slot 8: period code 5
    for (int period : {5, 1}) {
        FormularComputeArgs args;
        args.lastBar = 49;
        args.bars = bars.data();
        args.formula = &f;
        args.name = f.name;
        args.period = period;
        std::unique_ptr<CFormularCompute> engine;
        ASSERT_EQ(CreateFormularCompute(engine, args), 0);
        // Period code 5 takes the 10 from slot 8, so the average starts at bar 9. Period code 1
        // still gets the default of 3 and starts at bar 2.
        EXPECT_EQ(engine->outputLines[0].firstBar, period == 5 ? 9 : 2);
        const ARRAY_BE& s = engine->outputLines[1];
        EXPECT_EQ(s.firstBar, 0);
        EXPECT_EQ(s.lastBar, 49);
        for (int i = 0; i < 50; ++i)
            EXPECT_DOUBLE_EQ(s.values[i], std::sin(double(bars[size_t(i)].close)));
    }
    EXPECT_EQ(f.paramNames[0], QStringLiteral("n")) << "the record keeps the lower-cased name";

    std::unique_ptr<CFormularCompute> engine;
    // Empty arguments must end in an error code and not in a crash.
    EXPECT_EQ(CreateFormularCompute(engine, FormularComputeArgs{}), kFormulaFailed);
    // The argument list is cut short, so this source cannot compile.
    f.source = QStringLiteral("a:ma(c,;");
    FormularComputeArgs bad;
    bad.lastBar = 49;
    bad.bars = bars.data();
    bad.formula = &f;
    EXPECT_EQ(CreateFormularCompute(engine, bad), kFormulaFailed);
    // Callers read the error text from the engine after a failure, so it must not be null.
    ASSERT_TRUE(engine) << "the engine is handed back whatever the result";
}

TEST(ExtendedFunctionHelpers, PriceCellsAndDateArguments)
{
    ARRAY_Right_Box box;
    // The 9 is shared by the cells 10, 11 and 12, which get 3 each. The second call spreads 4 over
    // the whole box, so cell 11 holds both parts and cell 9 only the second.
    SpreadOverPriceCells(box, 9, 10.2f, 12.9f);
    SpreadOverPriceCells(box, 4, -50, 1e9f);  // clamped to the box
    EXPECT_FLOAT_EQ(box.data[11], 3.0f + 4.0f / ARRAY_Right_Box::kCells);
    EXPECT_FLOAT_EQ(box.data[9], 4.0f / ARRAY_Right_Box::kCells);

    ExtCallContext ctx;
    double a[1] = {202403}, b[1] = {51030};
    ctx.args[0].values = a;
    ctx.args[1].values = b;
    EXPECT_EQ(CheckDateTimeArgs(ctx), 0);
    b[0] = 51060;  // minute 60
    EXPECT_EQ(CheckDateTimeArgs(ctx), -1);
    // The arrays are locals that ctx does not own, and ctx, declared before them, is destroyed
    // after them. Clearing the pointers keeps it from holding addresses of arrays that are gone.
    ctx.args[0].values = ctx.args[1].values = nullptr;
}

}  // namespace
