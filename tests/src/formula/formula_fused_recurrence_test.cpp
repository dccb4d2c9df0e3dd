// Two averages, their difference assigned to a line and an average of that
// line advance in one loop, and so do two SMAs with element-wise work between
// them, and an SMA of an SMA with a blend of the two; whole indicators (a lone
// MA, MACD, RSI, KDJ) skip the interpreter's steps. The values must be those
// of the operations run one by one, bit for bit, whatever the series length
// and wherever the lines go.
#include "formula_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {
using formula_test::RandomBars;

formula_test::Computed Compute(const QString& source, const std::vector<KLineItem>& bars, bool fuse, bool outputsGiven)
{
    return formula_test::ComputeWith(source, bars, outputsGiven,
                                     [fuse](CFormularComputeParent& e) { e.fuseRecurrences = fuse; });
}

TEST(FormulaFusedRecurrences, GiveTheValuesOfTheOperationsRunOneByOne)
{
    const char* formulas[] = {
        "dif:ema(c,12)-ema(c,26); dea:ema(dif,9); macd:(dif-dea)*2",
        "d:=ema(c,3)-ema(o,5); e:ema(d,2); f:d",    // a variable, other inputs
        "dif:ema(c,26)-ema(c,12); dea:ema(dif,40)",  // second average starts first; a long last one
        "dif:ema(c,1)-ema(h,1); dea:ema(dif,1)",
        "dif:ema(c*2,12)-ema(c,26); dea:ema(dif,9)",  // a computed input: not fused, same values
        // Two SMAs with element-wise work between them (RSI's shape).
        "lc:=ref(c,1); rsi:sma(max(c-lc,0),14,1)/sma(abs(c-lc),14,1)*100",
        // RSI's whole formula is one loop; other words, numbers and names, and
        // forms it does not take (averages that differ, periods refused).
        "x:=ref(o,2); r:sma(max(o-x,0.5),6,2)/sma(abs(o-x),6,2)*50",
        "lc:=ref(c,1); rsi:sma(max(c-lc,0),14,1)/sma(abs(c-lc),10,1)*100",
        "lc:=ref(c,1); rsi:sma(max(c-lc,0),3,3)/sma(abs(c-lc),3,3)*100",
        "lc:=ref(c,0); rsi:sma(max(c-lc,0),2,1)/sma(abs(c-lc),2,1)*100",
        "a:sma(c,3,1)-sma(h,20,2); b:sma(c,20,19); d:sma(b,5,1)+sma(c,1,1)",  // second one starts first; m >= n
        "a:sma(c,6,1)*2-sma(abs(c-o)+h/2,6,1)",
        "x:=sma(c,5,2); y:sma(x,4,1)-sma(x,9,3)",  // both of one variable
        "y:sma(sma(c,5,1),4,1)",                   // the first one's result read by the second: not fused
        // An SMA of the line an SMA was just assigned to (KDJ's K and D).
        "rsv:=(c-llv(l,9))/(hhv(h,9)-llv(l,9))*100; k:sma(rsv,3,1); d:sma(k,3,1); j:3*k-2*d",
        // KDJ's whole formula is one loop; other words and numbers, and forms
        // it does not take (a cumulative extreme, a refused average).
        "r:=(o-llv(c,5))/(hhv(o,7)-llv(c,5))*50; k:sma(r,4,2); d:sma(k,2,1); j:2*d+0.5*k",
        "rsv:=(c-llv(l,0))/(hhv(h,9)-llv(l,0))*100; k:sma(rsv,3,1); d:sma(k,3,1); j:3*k-2*d",
        "rsv:=(c-llv(l,9))/(hhv(h,9)-llv(l,9))*100; k:sma(rsv,3,1); d:sma(k,3,3); j:3*k-2*d",
        "rsv:=(c-llv(l,9))/(hhv(h,9)-llv(l,9))*100; k:sma(rsv,3,1); d:sma(k,3,1); j:3*k+2*k",
        "x:=sma(c,5,2); y:sma(x,30,7)",  // a variable; the second longer than some series
        "k:sma(c,1,1); d:sma(k,2,1)",
        // J (products of a constant and either average, added or subtracted)
        // made in the averages' loop; the last two are not of that shape.
        "k:sma(c,5,2); d:sma(k,3,1); j:2*d+0.5*k",
        "k:sma(c,4,1); d:=sma(k,6,2); j:3*d-2*d; e:d",
        "k:sma(c,9,1); d:sma(k,20,1); j:3*k-2*d",
        "k:sma(c,3,1); d:sma(k,3,1); j:k*3-2*d",
        "k:sma(c,3,1); d:sma(k,3,1); j:3*k-2*c",
        // A lone MA straight into its line; a window longer than some
        // series, one refused.
        "m:ma(c,5)",
        "m:ma(o,250)",
        "m:ma(h,0)",
        // Several (a chart's MA 5/10/20), before the blocked run would take
        // them; one window refused or longer than some series.
        "a:ma(c,5); b:ma(o,10); d:ma(c,20)",
        "a:ma(c,5); b:ma(c,0); d:ma(c,20)",
        "a:ma(c,3); b:ma(h,250)",
        // MACD's histogram either way round, and with another factor.
        "dif:ema(c,12)-ema(c,26); dea:ema(dif,9); macd:(dea-dif)*0.5",
        "dif:ema(o,5)-ema(o,9); dea:ema(dif,0); macd:(dif-dea)*2",  // a period refused
        "dif:ema(h,3)-ema(h,2); dea:ema(dif,7.5); macd:(dif-dea)*1.5",
        "dif:ema(c,5)-ema(c,3); dea:ema(dif,30); macd:(dif-dea)*2; m2:(dif-dea)*2",
    };
    // RSI(14)'s loop takes its quotients four bars at a time from bar 16:
    // 19 bars leave it none, 20 one step, 21 a step and a bar.
    for (int count : {1, 5, 12, 19, 20, 21, 26, 30, 34, 35, 300, 600}) {
        std::vector<KLineItem> bars = RandomBars(count, unsigned(count));
        for (int i = 7; i < count; i += 41)
            bars[size_t(i)].close = NAN;
        // A flat run: changes, ranges and their averages fall to zero.
        for (int i = 60; i < std::min(count, 120); ++i)
            bars[size_t(i)].close = bars[size_t(i)].open = bars[size_t(i)].high = bars[size_t(i)].low = 50.0f;
        // Ranges of zero under a close outside them, across bar 256 where
        // KDJ's quotients are worked out piece by piece: each carries the
        // quotient before it.
        for (int i = 245; i < std::min(count, 270); ++i) {
            bars[size_t(i)].open = bars[size_t(i)].high = bars[size_t(i)].low = 50.0f;
            bars[size_t(i)].close = 52.0f;
        }
        for (const char* f : formulas) {
            for (bool given : {false, true}) {
                const QString source = QString::fromLatin1(f);
                const auto alone = Compute(source, bars, false, given);
                const auto fused = Compute(source, bars, true, given);
                const std::string what = std::string(f) + " at " + std::to_string(count) + (given ? " into given lines" : "");
                ASSERT_EQ(formula_test::FirstDifference(alone, fused), "") << what;
            }
        }
    }
}

// KDJ's four-bar loop keeps the levels of its window extremes for windows
// of up to 15 bars: every span and remainder, and 16 past it, with the
// series one bar short of reaching the loop, at it and past it (21 bars for
// these averages), and the loop's steps meeting a flat run (zero
// numerators), ranges of zero under a close outside them (carried
// quotients, on each bar of a step) and an undefined low or high, whose
// place in the picks decides whether it is passed over. No close is
// undefined: that would make K undefined from there on, hiding the rest.
TEST(FormulaFusedRecurrences, KdjLoopGivesTheValuesOfTheOperationsRunOneByOne)
{
    const char* blends[] = {"j:3*k-2*d", "j:0.5*d+2*k"};
    for (int p : {1, 2, 3, 4, 5, 7, 8, 9, 12, 15, 16}) {
        for (int count : {20, 21, 22, 23, 24, 25, 300, 301}) {
            std::vector<KLineItem> bars = RandomBars(count, unsigned(count * 31 + p));
            for (int i = 100; i < std::min(count, 112); ++i)
                bars[size_t(i)].close = bars[size_t(i)].high = bars[size_t(i)].low = 50.0f;
            for (int i = 150; i < std::min(count, 158); i += i == 151 ? 2 : 1) {
                bars[size_t(i)].high = bars[size_t(i)].low = 50.0f;
                bars[size_t(i)].close = 52.0f;
            }
            // One or the other: K is undefined from the first on.
            if (count > 250)
                (count % 2 ? bars[200].high : bars[200].low) = NAN;
            for (const char* blend : blends) {
                const QString source =
                    QStringLiteral("r:=(c-llv(l,%1))/(hhv(h,%1)-llv(l,%1))*100; k:sma(r,3,1); d:sma(k,3,1); %2")
                        .arg(p)
                        .arg(QString::fromLatin1(blend));
                for (bool given : {false, true}) {
                    const std::string what = source.toStdString() + " at " + std::to_string(count);
                    ASSERT_EQ(formula_test::FirstDifference(Compute(source, bars, false, given),
                                                            Compute(source, bars, true, given)),
                              "")
                        << what;
                }
            }
        }
    }
}

// An arithmetic result read at once by a multiplication by a constant, MAX,
// MIN or ABS is one sweep; the values, ranges and codes must be those of the
// two operations.
TEST(FormulaFusedFollowers, GiveTheValuesOfTheTwoOperations)
{
    const char* formulas[] = {
        "dif:ema(c,12)-ema(c,26); dea:ema(dif,9); macd:(dif-dea)*2",
        "a:(c-o)/(h-l)*100; b:(c+o)*0.5; e:(c*o)*3",
        "a:(c-o)/(c-ref(c,1))*100",           // zero denominators carry the last quotient
        "a:(c-ref(c,3))*2; b:(ref(h,2)-l)*-1",  // operands starting later than the constant
        "a:2*(c-o); b:(c-o)*c; d:(c-o)*2+1",    // constant first, a line factor, more after
        "x:=c-o; a:x*2; b:(x-h)*0",
        "lc:=ref(c,1); a:max(c-lc,0); b:abs(c-lc); d:min(c/lc,1)",
        "a:max(0,c-o); b:max(c-o,h); d:abs(c*o)+min(c-o,-0.5); e:max(c-o,0)*2",
    };
    for (int count : {1, 2, 3, 300, 1100}) {
        std::vector<KLineItem> bars = RandomBars(count, unsigned(count) + 7);
        for (int i = 5; i < count; i += 37)
            bars[size_t(i)].open = bars[size_t(i)].close;  // zero numerators and denominators
        for (int i = 9; i < count; i += 53)
            bars[size_t(i)].close = NAN;
        for (const char* f : formulas) {
            for (bool given : {false, true}) {
                const QString source = QString::fromLatin1(f);
                auto with = [&](bool fuse) {
                    return formula_test::ComputeWith(source, bars, given,
                                                     [fuse](CFormularComputeParent& e) { e.fuseFollowers = fuse; });
                };
                const std::string what = std::string(f) + " at " + std::to_string(count) + (given ? " into given lines" : "");
                ASSERT_EQ(formula_test::FirstDifference(with(false), with(true)), "") << what;
            }
        }
    }
}

// RSI's averages step as y * (n - m) / n + x * m / n, not (x * m + y * (n -
// m)) / n: over a long series with flat runs (zero denominators) and an
// undefined close, the values stay within 1e-12 of the division form.
TEST(FormulaFusedRecurrences, AveragesStayWithinTheDivisionFormsBound)
{
    const int count = 200000;
    std::vector<KLineItem> bars = RandomBars(count, 29);
    for (int i = 1000; i < count; i += 997) {
        for (int j = i; j < i + 30 && j < count; ++j)
            bars[size_t(j)].close = bars[size_t(i - 1)].close;  // a flat run
    }
    bars[size_t(count - 40)].close = NAN;
    const auto got = formula_test::ComputeWith(
        QStringLiteral("lc:=ref(c,1); up:sma(max(c-lc,0),14,1); all:sma(abs(c-lc),14,1); rsi:up/all*100"), bars,
        true, [](CFormularComputeParent&) {});
    ASSERT_EQ(got.rc, 0);
    double up = 0, all = 0, rsi = 0, worst = 0;
    for (int i = 1; i < count; ++i) {
        const double d = double(bars[size_t(i)].close) - double(bars[size_t(i - 1)].close);
        const double u = d > 0 ? d : 0, a = std::fabs(d);
        if (i <= 14) {
            up += u;
            all += a;
            if (i < 14)
                continue;
            up /= 14;
            all /= 14;
        } else {
            up = (u * 1 + up * 13) / 14;
            all = (a * 1 + all * 13) / 14;
        }
        rsi = std::fabs(up) < 1e-7 ? 0.0 : (std::fabs(all) < 1e-7 ? rsi : up / all);
        const double want[] = {up, all, rsi * 100};
        for (size_t k = 0; k < 3; ++k) {
            const double v = got.values[k][size_t(i)];
            if (std::isnan(want[k])) {
                ASSERT_TRUE(std::isnan(v)) << k << " at " << i;
                continue;
            }
            worst = std::max(worst, std::fabs(v - want[k]) / std::max(std::fabs(want[k]), 1.0));
        }
    }
    EXPECT_TRUE(std::isnan(got.values[1][size_t(count - 1)]));
    EXPECT_LT(worst, 1e-12);
}
}  // namespace

