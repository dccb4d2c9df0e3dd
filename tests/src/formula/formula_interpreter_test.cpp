/*
 * Runs formula texts over small hand-made or seeded random bar sets and checks the result code,
 * the first valid bar of each line and the values. Results are indexed by output line in statement
 * order, then by bar. Short fixtures compare against values worked out by hand, while the long
 * series are recomputed by plain loops and held to a relative error. Two settings outlive a run:
 * the evaluator for extended words and the display time zone. A test that changes either affects
 * those that run after it in the same process.
 */
#include "formula/formula_calendar.h"
#include "formula/formula_texts.h"
#include "formula_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using formula_test::CloseBars;
using formula_test::RandomBars;
using formula_test::RunFormula;

TEST(FormulaInterpreterRun, ResultCodes)
{
    const auto bars = RandomBars(50, 1);
    // A failing function in the last statement stops with its code.
    auto ln = RunFormula(QStringLiteral("x:ln(c-c)"), bars);
    // c-c is 0 on each bar, so ln has no valid argument anywhere and the run ends with a code of
    // its own.
    EXPECT_EQ(ln.rc, 8);
    EXPECT_EQ(ln.engine->errorText, FormulaText(formula_text::kComputeFailed));
    // A result range that is not valid is noted and the formula goes on.
    auto late = RunFormula(QStringLiteral("x:ma(c,80); y:c"), bars);
    // A mean of 80 bars would start at bar 79, but the last bar is 49. The code stays 0 while
    // errorText is set, so the code alone does not tell that a line is empty.
    EXPECT_EQ(late.rc, 0);
    EXPECT_EQ(late.engine->errorText, FormulaText(formula_text::kComputeFailed));
    EXPECT_EQ(late[0].first, 79);
    EXPECT_EQ(late[1].first, 0);
    // Compile errors and a second run.
    EXPECT_EQ(RunFormula(QStringLiteral("x:foo"), bars).rc, -100);
    auto once = RunFormula(QStringLiteral("x:c"), bars);
    EXPECT_EQ(once.rc, 0);
    // RunFormula has already computed this engine, and an engine computes once.
    EXPECT_EQ(once.engine->Compute(), -100);
    EXPECT_EQ(once.engine->errorText, FormulaText(formula_text::kAlreadyComputed) + QStringLiteral("--SETNEW"));
    ARRAY_BE out;
    QString name;
    const int n = once.engine->outputCount;
    // Valid indexes run from 0 to outputCount - 1, so n is the first one past the end and must be
    // refused with a nonzero return.
    EXPECT_EQ(once.engine->GetOutputLine(n, out, name), 1);
    // Extended words refuse cleanly while no evaluator is registered (a suite
    // that ran before may have registered one).
    SetExtFunctionEvaluator(nullptr);
    // The evaluator stays unset after this test; later tests that use extended words have to
    // register one themselves.
    EXPECT_EQ(RunFormula(QStringLiteral("x:barscount(c)"), bars).rc, kFormulaExtFailed);
}

TEST(FormulaInterpreterRun, OperatorsAndElementWiseRules)
{
    // The closes mix signs and fractions so that truncation toward zero differs from rounding
    // down: -0.5 must become 0, not -1, for mod, not and sgn.
    const auto bars = CloseBars({7.0, -7.0, 7.9, 0.5, -0.5, 4.0});
    auto r = RunFormula(QStringLiteral("m:mod(c,2); m2:mod(c,2.9); m0:mod(c,0.5); a:1 and 0.5; i:if(c=0.5,1,2);"
                                "n:not(c); s:sgn(c); e:c=0.5; ng:c*-2; dv:c/-2; neg:c>-1; cmp:c<>-7"),
                bars);
    ASSERT_EQ(r.rc, 0) << r.engine->errorText.toStdString();
    // Both operands of mod are truncated before dividing. 7.9 by 2.9 becomes 7 by 2 and gives 3,
    // and -7 by 2 gives -3. A divisor of 0.5 becomes 0, and the result is then 0 instead of a
    // failure.
    const std::vector<std::vector<double>> want{
        {3, -3, 3, 0, 0, 2},                          // mod: integer quotient
        {3, -3, 3, 0, 0, 2},                          // mod 2.9 truncates to 2
        {0, 0, 0, 0, 0, 0},                           // divisor truncating to 0
        {1, 1, 1, 1, 1, 1},                           // 0.5 is true for "and"
        {2, 2, 2, 1, 2, 2},                           // if: c=0.5 is 1 on bar 3 only
        {0, 0, 0, 1, 1, 0},                           // not 0.5 is 1
        {1, -1, 1, 0, 0, 1},                          // sgn truncates
        {0, 0, 0, 1, 0, 0},                           // exact equality
        {-14, 14, -15.8, -1, 1, -8},
        {-3.5, 3.5, -3.95, -0.25, 0.25, -2},
        {1, 0, 1, 1, 1, 1},
        {1, 0, 1, 1, 1, 1},
    };
    // A tolerance is needed because closes such as 7.9 have no exact binary form.
    for (size_t k = 0; k < want.size(); ++k)
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(r[int(k)][i], want[k][size_t(i)], 1e-5) << r[int(k)].name.toStdString() << " bar " << i;
}

TEST(FormulaInterpreterRun, DomainRules)
{
    // A negative argument after a good one repeats the last result: bar 2 takes the 3.0 of bar 1.
    // On the first bar there is nothing to repeat, so the same formula fails with 12. log has no
    // such leniency here, since a zero on the second bar already stops it.
    auto sq = RunFormula(QStringLiteral("x:sqrt(c)"), CloseBars({4, 9, -1, 16}));
    EXPECT_EQ(sq.rc, 0);
    EXPECT_EQ(sq[0][2], 3.0);
    EXPECT_EQ(sq[0][3], 4.0);
    EXPECT_EQ(RunFormula(QStringLiteral("x:sqrt(c)"), CloseBars({-4, 9})).rc, 12);
    EXPECT_EQ(RunFormula(QStringLiteral("x:log(c)"), CloseBars({4, 0})).rc, 11);
}

// Each row gives the expected code and first valid bar. A window of n bars starts at n - 1, while
// ref and cross start at 1 because they look one bar back. hhv starts at 0 with a shortened
// window. Periods are truncated, so 2.9 acts as 2 and starts at bar 1. Zero is accepted by sum and
// count but refused by ma, ema and ref.
TEST(FormulaInterpreterRun, PeriodRulesAndRefusals)
{
    const auto bars = RandomBars(30, 2);
    const struct {
        const char* source;
        int rc;
        int first;
    } cases[] = {
        {"x:ma(c,5)", 0, 4},      {"x:ma(c,1)", 0, 0},       {"x:ma(c,0)", 40, 0},     {"x:ref(c,0)", 39, 0},
        {"x:ref(c,1)", 0, 1},     {"x:std(c,1)", 41, 0},     {"x:stdp(c,1)", 0, 0},    {"x:var(c,1)", 45, 0},
        {"x:varp(c,1)", 44, 0},   {"x:sma(c,5,5)", 46, 0},   {"x:sma(c,5,0)", 46, 0},  {"x:sma(c,5,1)", 0, 4},
        {"x:ema(c,5)", 0, 4},     {"x:ema(c,0)", 34, 0},     {"x:sum(c,0)", 0, 0},     {"x:sum(c,-1)", 43, 0},
        {"x:hhv(c,3)", 0, 0},     {"x:count(c,0)", 0, 0},    {"x:count(c,-1)", 31, 0}, {"x:ma(c,2.9)", 0, 1},
        {"x:sar(10,2,20)", 0, 9}, {"x:sar(10,0.05,20)", 37, 0}, {"x:sar(10,2,90)", 37, 0},
        {"x:sarturn(10,0.5,20)", 38, 0}, {"x:sarturn(10,2,5)", 38, 0}, {"x:cross(c,o)", 0, 1},
    };
    for (const auto& t : cases) {
        auto r = RunFormula(QString::fromLatin1(t.source), bars);
        EXPECT_EQ(r.rc, t.rc) << t.source;
        // A refused formula has no line to look at, so the 0 in the third column of those rows is
        // a filler.
        if (t.rc == 0) {
            EXPECT_EQ(r[0].first, t.first) << t.source;
        }
    }
    // Period 0 means from the first bar on. count then gives i + 1, that is 1 on bar 0 and 30 on
    // bar 29, so each bar counts despite the condition.
    auto r = RunFormula(QStringLiteral("a:ma(c,1); b:ema(c,1); k:count(c>1000000,0); s:sum(c,0); hh:hhv(c,0); s1:stdp(c,1)"),
                 bars);
    for (int i = 0; i < 30; ++i) {
        EXPECT_DOUBLE_EQ(r[0][i], double(bars[size_t(i)].close));
        EXPECT_DOUBLE_EQ(r[1][i], double(bars[size_t(i)].close));
        EXPECT_EQ(r[2][i], i + 1);
        EXPECT_EQ(r[5][i], 0.0);
    }
    // On the last bar the running sum covers all 30 closes; the tolerance leaves room for a
    // different order of additions.
    EXPECT_NEAR(r[3][29], [&] { double s = 0; for (auto& b : bars) s += b.close; return s; }(), 1e-6);
}

TEST(FormulaInterpreterRun, PerBarPeriods)
{
    // Period 1 on even bars, 3 on odd bars.
    const auto bars = CloseBars({1, 2, 3, 4, 5, 6, 7, 8});
    // Close is bar number plus one, so the closes 2, 4, 6 and 8 named in the condition are the odd
    // bars.
    auto r = RunFormula(QStringLiteral("p:=if(c=2 or c=4 or c=6 or c=8,3,1); m:ma(c,p); hv:hhv(c,p); f:ref(c,p); e:ema(c,p)"), bars);
    ASSERT_EQ(r.rc, 0) << r.engine->errorText.toStdString();
    // The line starts where the longest period, 3, first fits, not at bar 0 where the period is 1.
    // ref needs one more bar and starts at 3, although bar 2 with period 1 would only reach back
    // to bar 1.
    EXPECT_EQ(r[0].first, 2);
    EXPECT_DOUBLE_EQ(r[0][2], 3.0);   // period 1
    EXPECT_DOUBLE_EQ(r[0][3], 3.0);   // mean of 2,3,4
    EXPECT_DOUBLE_EQ(r[1][3], 4.0);
    EXPECT_EQ(r[2].first, 3);
    EXPECT_DOUBLE_EQ(r[2][3], 1.0);   // 3 bars back
    EXPECT_DOUBLE_EQ(r[2][4], 4.0);   // 1 bar back
    EXPECT_EQ(r[3].first, 0);         // first value of the period is 1
}

namespace {
// Window statistics written out plainly, summed in order.
double NaiveMean(const std::vector<double>& x, int i, int n)
{
    // The window is the n bars ending at i, so i must be at least n - 1; a smaller i would make j
    // negative and index outside the vector.
    double s = 0;
    for (int j = i - n + 1; j <= i; ++j)
        s += x[size_t(j)];
    return s / n;
}
// Sample deviation in two passes, mean first, so no large squares are subtracted from each other.
// It divides by n - 1 and therefore needs n of at least 2.
double NaiveStd(const std::vector<double>& x, int i, int n)
{
    const double m = NaiveMean(x, i, n);
    double s = 0;
    for (int j = i - n + 1; j <= i; ++j)
        s += (x[size_t(j)] - m) * (x[size_t(j)] - m);
    return std::sqrt(s / (n - 1));
}
}  // namespace

TEST(FormulaInterpreterRun, WindowsMatchNaiveReferenceOnAMillionBars)
{
    // Prices far from zero with small moves: running totals without care
    // would drift and cancel badly here.
    const int count = 1000000;
    auto bars = RandomBars(count, 7, 50000.0);
    std::vector<double> x(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        x[size_t(i)] = bars[size_t(i)].close;
    auto r = RunFormula(QStringLiteral("m:ma(c,20); s:std(c,20); t:sum(c,250); lo:llv(c,50); d:devsq(c,10)"), bars);
    ASSERT_EQ(r.rc, 0);
    double worstMa = 0, worstStd = 0, worstSum = 0;
    // Bar 249 is the first with a full 250-bar window, the longest one here, which keeps the plain
    // helpers within the vector. Checking every seventh bar limits the cost of summing each window
    // anew.
    for (int i = 249; i < count; i += 7) {
        worstMa = std::max(worstMa, std::fabs(r[0][i] - NaiveMean(x, i, 20)) / 50000.0);
        worstStd = std::max(worstStd, std::fabs(r[1][i] - NaiveStd(x, i, 20)) / 50000.0);
        // The mean times 250 restores the window's sum, and the divisor turns the error into one
        // relative to a sum of that size.
        worstSum = std::max(worstSum, std::fabs(r[2][i] - NaiveMean(x, i, 250) * 250) / (250 * 50000.0));
        // The range is bars i - 49 to i, the end iterator being exclusive. An extreme is one of
        // the inputs and involves no arithmetic, so it must match exactly.
        const double lo = *std::min_element(x.begin() + (i - 49), x.begin() + i + 1);
        ASSERT_EQ(r[3][i], lo) << i;
        const double sd = NaiveStd(x, i, 10);
        // The sum of squared deviations is the sample variance times n - 1, which is 9 for ten
        // bars. The allowed error works out at 0.05.
        ASSERT_NEAR(r[4][i], sd * sd * 9, 1e-6 * 50000.0) << i;
    }
    EXPECT_LT(worstMa, 1e-12);
    // The deviation gets a looser bound than the mean because it rests on small differences
    // between large numbers.
    EXPECT_LT(worstStd, 1e-9);
    EXPECT_LT(worstSum, 1e-12);
}

TEST(FormulaInterpreterRun, StdpOfFlatSeriesIsZeroNotNaN)
{
    // 0.1 is not exact in binary, so rounding can push a computed variance just below zero, whose
    // square root is NaN. stdp must be exactly 0; std need only be a number.
    auto r = RunFormula(QStringLiteral("x:stdp(c,3); y:std(c,3)"), CloseBars({0.1, 0.1, 0.1, 0.1, 0.1}));
    for (int i = 2; i < 5; ++i) {
        EXPECT_EQ(r[0][i], 0.0);
        EXPECT_FALSE(std::isnan(r[1][i]));
    }
}

TEST(FormulaInterpreterRun, StopAndReverseOnAFixture)
{
    // Ten rising bars, then a drop that closes below the stop.
    std::vector<KLineItem> bars(14);
    // Bar i has low 10 + i and high 11 + i, so bars 0 to 11 climb by one each and the highest high
    // is 22, on bar 11. The drop takes up bars 12 and 13.
    for (int i = 0; i < 12; ++i) {
        bars[size_t(i)].low = float(10 + i);
        bars[size_t(i)].high = float(11 + i);
        bars[size_t(i)].open = bars[size_t(i)].close = float(10.5 + i);
    }
    for (int i = 12; i < 14; ++i) {
        bars[size_t(i)].low = 5;
        bars[size_t(i)].high = 6;
        bars[size_t(i)].open = bars[size_t(i)].close = 5.5;
    }
    auto r = RunFormula(QStringLiteral("s:sar(10,2,20)"), bars);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r[0].first, 9);
    EXPECT_DOUBLE_EQ(r[0][9], 10.0);                       // lowest low of the ten bars
    EXPECT_DOUBLE_EQ(r[0][10], 10.0 + 0.02 * (20 - 10.0)); // 2% toward the previous high
    const double s10 = r[0][10];
    // The step grows from 2% to 4% after another new high. Bar 10 gives 10.2, and bar 11 gives
    // 10.2 + 0.04 * (21 - 10.2) = 10.632, which the close of 5.5 on bar 12 breaks.
    EXPECT_DOUBLE_EQ(r[0][11], s10 + 0.04 * (21 - s10));
    // Bar 12 closes below the stop of bar 11: bar 13 restarts at the highest
    // high of its last ten bars.
    EXPECT_DOUBLE_EQ(r[0][13], 22.0);
}

TEST(FormulaInterpreterRun, CrossAndSumbars)
{
    // A crossing needs the close strictly below on the bar before and above on this one. Bar 1
    // only touches, and bar 2 rises from equality, so both give 0.
    auto r = RunFormula(QStringLiteral("x:cross(c,o)"), [] {
        auto b = CloseBars({1, 2, 3, 4});
        b[0].open = 2;  // below
        b[1].open = 2;  // touching
        b[2].open = 2;  // above: touching then rising is no crossing
        b[3].open = 5;
        return b;
    }());
    EXPECT_EQ(r[0].first, 1);
    EXPECT_EQ(r[0][1], 0.0);
    EXPECT_EQ(r[0][2], 0.0);

    // With closes of 1 a sum reaches 3 after three bars, so the answer is 2 bars back; the current
    // bar alone reaches 1, which gives 0.
    std::vector<double> closes(300, 1.0);
    auto s = RunFormula(QStringLiteral("a:sumbars(c,1); b:sumbars(c,3); z:sumbars(c,100000)"), CloseBars(closes));
    EXPECT_EQ(s[0][10], 0.0);
    EXPECT_EQ(s[1][10], 2.0);
    EXPECT_EQ(s[1][1], 1.0);  // never reached: distance to the first bar
    EXPECT_EQ(s[2][299], 299.0);
    auto far = RunFormula(QStringLiteral("b:sumbars(c,150)"), CloseBars(closes));
    EXPECT_EQ(far[0][299], 149.0);  // past the short backward walk
}

TEST(FormulaInterpreterRun, DataWordsAndCalendarInDisplayZone)
{
    std::vector<KLineItem> bars(2);
    bars[0].time = 1700000000;  // 2023-11-14 22:13:20 UTC
    bars[0].open = 5;
    bars[0].close = 5;
    bars[1].time = 946684799;  // 1999-12-31 23:59:59 UTC
    bars[1].open = 6;
    bars[1].close = 4;
    bars[1].volume = 10;
    bars[1].setActiveBuyVolume(4);
    bars[1].setAdvanceCount(7);
    bars[1].setDeclineCount(3);
    // The zone is a global read while the formula runs. Eight hours move the first bar to 06:13:20
    // on 15 November and the second into the next year.
    FormulaTimeZoneHours = 8;
    auto r = RunFormula(QStringLiteral("hr:hour; d:day; dt:date; t:time; eq:isequal; dn:isdown; ab:activesellvol;"
                                "ad:advance; de:decline; vu:volunit; b:bidprice(1)"),
                 bars);
    // Reset before the first assertion, because a failing ASSERT leaves the test at once and would
    // hand the shifted zone to later tests.
    FormulaTimeZoneHours = 0;
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r[0][0], 6.0);
    EXPECT_EQ(r[1][0], 15.0);
    // Dates are packed as (year - 1900) * 10000 + month * 100 + day: 123 * 10000 + 1115. Times are
    // packed as hhmmss, so 06:13:20 becomes 61320.
    EXPECT_EQ(r[2][0], 1231115.0);
    EXPECT_EQ(r[3][0], 61320.0);
    EXPECT_EQ(r[2][1], 1000101.0);  // 2000-01-01 07:59:59 in the display zone
    EXPECT_EQ(r[4][0], 1.0);        // open equals close
    EXPECT_EQ(r[4][1], 0.0);
    EXPECT_EQ(r[5][1], 1.0);
    // Active selling is what active buying leaves of the volume, 10 - 4.
    EXPECT_EQ(r[6][1], 6.0);
    EXPECT_EQ(r[7][1], 7.0);
    EXPECT_EQ(r[8][1], 3.0);
    EXPECT_EQ(r[9][1], 100.0);
    EXPECT_EQ(r[10][1], 0.0);
}

// A window longer than the data or a series of zeros must not fail the run or leave NaN in a valid
// range. A line that starts after the last bar simply has nothing to check.
TEST(FormulaInterpreterRun, SmallAndDegenerateBarSets)
{
    const char* formulas[] = {"x:ma(c,5); y:std(c,2); z:sar(3,2,20); w:sumbars(v,10); q:c/v; r:cross(c,o)",
                              "x:hhv(h,0)-llv(l,0); y:ema(c,12)-ema(c,26); z:sma(c,3,1)"};
    const std::vector<std::vector<KLineItem>> sets{CloseBars({0}), CloseBars({0, 0, 0}),
                                                   CloseBars({5, 5, 5, 5, 5, 5}), RandomBars(7, 3)};
    for (const char* f : formulas) {
        for (const auto& bars : sets) {
            auto r = RunFormula(QString::fromLatin1(f), bars);
            EXPECT_EQ(r.rc, 0) << f << " over " << bars.size() << " bars";
            for (const auto& line : r.lines)
                for (int i = std::max(0, line.first); i <= line.last && i < int(bars.size()); ++i)
                    EXPECT_FALSE(std::isnan(line[i])) << f << " " << line.name.toStdString();
        }
    }
}

TEST(FormulaInterpreterRun, RecurrencesAndShortWindowsOnAMillionBars)
{
    const int count = 1000000;
    const double scale = 50000.0;
    auto bars = RandomBars(count, 11, scale);
    auto r = RunFormula(QStringLiteral("k:sma(c,3,1); e:ema(c,12); hi:hhv(h,9); lo:llv(l,9)"), bars);
    ASSERT_EQ(r.rc, 0);
    double k = 0, e = 0, worstK = 0, worstE = 0;
    for (int i = 0; i < count; ++i) {
        const double x = bars[size_t(i)].close;
        // The average is seeded on bar 2 with the plain mean of the first three closes, then steps
        // as (2 * k + x) / 3.
        if (i == 2)
            k = (double(bars[0].close) + bars[1].close + x) / 3;
        else if (i > 2)
            k = (k * 2 + x) / 3;
        // The seed is the close of bar 11 itself, not a mean of twelve bars; from bar 12 on the
        // weight is 2 / 13.
        e = i <= 11 ? x : e + 2.0 * (x - e) / 13;
        if (i >= 2)
            worstK = std::max(worstK, std::fabs(r[0][i] - k) / scale);
        if (i >= 11)
            worstE = std::max(worstE, std::fabs(r[1][i] - e) / scale);
        if (i % 13 == 0) {
            double hi = bars[size_t(i)].high, lo = bars[size_t(i)].low;
            // Bars i - 8 to i make up the nine-bar window, which is cut at bar 0 near the start.
            for (int j = std::max(0, i - 8); j < i; ++j) {
                hi = std::max(hi, double(bars[size_t(j)].high));
                lo = std::min(lo, double(bars[size_t(j)].low));
            }
            ASSERT_EQ(r[2][i], hi) << i;
            ASSERT_EQ(r[3][i], lo) << i;
        }
    }
    EXPECT_EQ(r[0].first, 2);
    EXPECT_EQ(r[1].first, 11);
    EXPECT_LT(worstK, 1e-13);
    EXPECT_LT(worstE, 1e-13);
}

TEST(FormulaInterpreterRun, WindowExtremesForEveryKindOfPeriod)
{
    // Periods around the powers of two and windows cut at the start of the
    // input's range (the inner ma starts at bar 6).
    const auto bars = RandomBars(300, 5);
    std::vector<double> c(bars.size());
    for (size_t i = 0; i < bars.size(); ++i)
        c[i] = bars[i].close;
    // 299 nearly spans the 300 bars and 400 exceeds them, so there the window is still cut at the
    // start on the last bars.
    for (int p : {1, 2, 3, 5, 8, 9, 16, 31, 32, 33, 64, 100, 299, 400}) {
        auto r = RunFormula(
            QStringLiteral("a:hhv(c,%1); b:llv(c,%1); d:hhv(ma(c,7),%1); e:llv(ma(c,7),%1); m:ma(c,7)").arg(p), bars);
        ASSERT_EQ(r.rc, 0) << p;
        // The interpreter's own ma line serves as the input to compare against, so a rounding
        // difference in ma cannot show up as a wrong extreme.
        const std::vector<double>& m = r[4].values;
        const struct {
            int line, from;
            const std::vector<double>* x;
            bool high;
        } cases[] = {{0, 0, &c, true}, {1, 0, &c, false}, {2, 6, &m, true}, {3, 6, &m, false}};
        for (const auto& t : cases) {
            ASSERT_EQ(r[t.line].first, t.from) << p;
            for (int i = t.from; i < 300; ++i) {
                // The window may not reach before the input's first valid bar. With p = 9 and from
                // = 6, bar 10 would begin at 2 but is cut to bars 6 to 10.
                const auto begin = t.x->begin() + std::max(t.from, i - p + 1), end = t.x->begin() + i + 1;
                const double want = t.high ? *std::max_element(begin, end) : *std::min_element(begin, end);
                ASSERT_EQ(r[t.line][i], want) << "period " << p << " line " << t.line << " bar " << i;
            }
        }
    }
}

TEST(FormulaInterpreterRun, ConstantOperandsOnEitherSide)
{
    const auto bars = CloseBars({2, 4, 0, 8, 10, 12});
    // A constant read first as a period and then as a whole line (5), one
    // read only as a factor, and numbers combined with numbers.
    auto r = RunFormula(QStringLiteral("s1:ma(c,5); s2:5; s3:c+5; s4:5-c; s5:2*3; s6:max(c,3); s7:min(4,c); s8:c/0;"
                                       "s9:0/c; s10:ref(c,2); 5"),
                        bars);
    ASSERT_EQ(r.rc, 0) << r.engine->errorText.toStdString();
    // Zeros ahead of a line's first bar are fillers that the loop below skips. On bar 4 the mean
    // is (2 + 4 + 0 + 8 + 10) / 5 = 4.8. Division by zero gives 0 here, for c/0 as for 0/c on bar
    // 2.
    const std::vector<std::vector<double>> want{
        {0, 0, 0, 0, 4.8, 6.8}, {5, 5, 5, 5, 5, 5},  {7, 9, 5, 13, 15, 17}, {3, 1, 5, -3, -5, -7},
        {6, 6, 6, 6, 6, 6},     {3, 4, 3, 8, 10, 12}, {2, 4, 0, 4, 4, 4},   {0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0},     {0, 0, 2, 4, 0, 8},   {5, 5, 5, 5, 5, 5},
    };
    ASSERT_EQ(r.lines.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k)
        for (int i = r[int(k)].first; i <= r[int(k)].last; ++i)
            EXPECT_DOUBLE_EQ(r[int(k)][i], want[k][size_t(i)]) << r[int(k)].name.toStdString() << " bar " << i;
    EXPECT_EQ(r[0].first, 4);
    EXPECT_EQ(r[9].first, 2);
    EXPECT_EQ(r[10].first, 0);
    EXPECT_EQ(r[10].last, 5);
}

TEST(FormulaInterpreterRun, OutputPhaseTakesWhatIsLeftOnTheStack)
{
    // Unnamed statements leave a data word, a computed line and a variable
    // on the stack; each becomes an output line in order.
    const auto bars = CloseBars({1, 2, 3, 4});
    // The assignment to x makes no output by itself, so five statements give four lines. y is c +
    // 2c, hence three times the close.
    auto r = RunFormula(QStringLiteral("x:=c*2; c; ma(c,3); x; y:c+x"), bars);
    ASSERT_EQ(r.rc, 0) << r.engine->errorText.toStdString();
    ASSERT_EQ(r.lines.size(), 4u);
    const std::vector<double> two{2, 4, 6, 8};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r[0][i], i + 1.0);
        EXPECT_EQ(r[2][i], two[size_t(i)]);
        EXPECT_EQ(r[3][i], 3.0 * (i + 1));
    }
    EXPECT_EQ(r[1].first, 2);
    EXPECT_EQ(r[1][2], 2.0);
    EXPECT_EQ(r[1][3], 3.0);
    EXPECT_EQ(r[3].name, QStringLiteral("y"));
}

TEST(FormulaInterpreterRun, CompileCacheKeepsFormulasApart)
{
    const auto bars = CloseBars({1, 2, 3, 4, 5, 6});
    const QString source = QStringLiteral("m:ma(c,n); t:c*k");
    auto first = RunFormula(source, bars, {{QStringLiteral("n"), 2.0f}, {QStringLiteral("k"), 3.0f}});
    auto again = RunFormula(source, bars, {{QStringLiteral("n"), 2.0f}, {QStringLiteral("k"), 3.0f}});
    auto other = RunFormula(source, bars, {{QStringLiteral("n"), 3.0f}, {QStringLiteral("k"), 3.0f}});
    // The values in order are 2 and 3, as in the first run, and just the names change places. A
    // cache that ignored parameter names would return the first formula's result.
    auto swapped = RunFormula(source, bars, {{QStringLiteral("k"), 2.0f}, {QStringLiteral("n"), 3.0f}});
    for (const auto* r : {&first, &again, &other, &swapped})
        ASSERT_EQ(r->rc, 0) << r->engine->errorText.toStdString();
    // A cached compilation gives the same lines and names, and stays single use.
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(again[k].name, first[k].name);
        EXPECT_EQ(again[k].first, first[k].first);
        EXPECT_EQ(again[k].values, first[k].values);
    }
    EXPECT_EQ(again.engine->Compute(), kFormulaFailed);
    // Other parameter values or order are other formulas.
    EXPECT_EQ(first[0].first, 1);
    EXPECT_EQ(other[0].first, 2);
    // With n = 3 the mean of 1, 2 and 3 is 2. The factor k shows in t on bar 1, where the close is
    // 2: 4 when k is 2, 6 when it is 3.
    EXPECT_DOUBLE_EQ(other[0][2], 2.0);
    EXPECT_DOUBLE_EQ(swapped[1][1], 4.0);
    EXPECT_DOUBLE_EQ(first[1][1], 6.0);
    // A compile error is not kept: the same text fails the same way again.
    auto bad = RunFormula(QStringLiteral("x:ma(c,"), bars);
    auto badAgain = RunFormula(QStringLiteral("x:ma(c,"), bars);
    EXPECT_EQ(bad.rc, kFormulaFailed);
    EXPECT_EQ(badAgain.rc, kFormulaFailed);
    // Position and text must match too, so a repeated failure still tells the user where the error
    // is.
    EXPECT_EQ(badAgain.engine->errorPos, bad.engine->errorPos);
    EXPECT_EQ(badAgain.engine->errorText, bad.engine->errorText);
}
