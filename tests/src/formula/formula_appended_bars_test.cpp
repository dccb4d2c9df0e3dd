// A chart's indicators after appended bars and ticks on the last bar: the
// engine computes only the bars at the end from what the last computation
// over the same bar array kept, and every value has the bits a computation
// over all the bars gives it.
#include "formula/chart_entry/formular_compute_entry.h"
#include "formula/formula_bar_array.h"
#include "formula_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {

// One chart's indicator: its bar array and lines, kept between computations,
// computed through the charts' entry.
struct ChartIndicator {
    FormulaBarArray array;
    std::vector<std::vector<double>> lines = std::vector<std::vector<double>>(8, std::vector<double>(2000));
    int computedFrom = -1;
    std::unique_ptr<CFormularContent> record = CFormularContent::CreateObject();

    struct Result {
        int rc = 0;
        std::vector<int> first, last;
    };

    Result Compute(const char* formula, const std::vector<KLineItem>& bars, int n, uint64_t version)
    {
        array.Update(bars.data(), n, version);
        record->source = QString::fromLatin1(formula);
        FormularComputeArgs args;
        args.lastBar = n - 1;
        args.bars = bars.data();
        args.formula = record.get();
        args.barArray = &array;
        for (auto& line : lines)
            args.outputs.push_back(line.data());
        std::unique_ptr<CFormularCompute> e;
        Result r;
        r.rc = CreateFormularCompute(e, args);
        for (int k = 0; k < e->outputCount; ++k) {
            r.first.push_back(e->outputLines[size_t(k)].firstBar);
            r.last.push_back(e->outputLines[size_t(k)].lastBar);
        }
        computedFrom = e->computedFrom;
        return r;
    }
};

// The charts' entry installs the extended functions; other cases expect none.
struct RemoveExtFunctions {
    ~RemoveExtFunctions() { SetExtFunctionEvaluator({}); }
};

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct Case {
    const char* name;
    const char* formula;
    bool goesOn;  // computes only the bars at the end
};

const Case kCases[] = {
    {"MA 5/10/20", "ma5:ma(c,5); ma10:ma(c,10); ma20:ma(c,20)", true},
    // A window on bar 0 (the engine clears bar 0 of every line first); the
    // totals are summed afresh after runs of 1,024 bars and at each NaN.
    {"MA 1 and 300", "a:ma(c,1); b:ma(h,300)", true},
    {"MACD", "dif:ema(c,12)-ema(c,26); dea:ema(dif,9); macd:(dif-dea)*2", true},
    {"MACD dea-dif", "dif:ema(c,5)-ema(c,3); dea:ema(dif,4); m:(dea-dif)*3", true},
    {"KDJ", "rsv:=(c-llv(l,9))/(hhv(h,9)-llv(l,9))*100; k:sma(rsv,3,1); d:sma(k,3,1); j:3*k-2*d", true},
    // A window past the four-bar loop's widest, a blend with a plus.
    {"KDJ 20", "rsv:=(c-llv(l,20))/(hhv(h,20)-llv(l,20))*100; k:sma(rsv,5,2); d:sma(k,4,1); j:2*d+0.5*k", true},
    // Not of a shape that goes on: computed in full every time.
    {"EMA plus one", "x:ema(c,5)+1", false},
};

// Flat stretches (a range of zero carries KDJ's quotient), NaN closes and
// highs, on a random walk.
std::vector<KLineItem> Bars(int count, unsigned seed)
{
    std::vector<KLineItem> bars = formula_test::RandomBars(count, seed);
    for (int i = 0; i < count; ++i) {
        KLineItem& b = bars[size_t(i)];
        if (i % 97 < 12)
            b.open = b.high = b.low = b.close = 50.0f;
        if (i % 211 == 7)
            b.close = NAN;
        if (i % 307 == 11)
            b.high = NAN;
    }
    return bars;
}

TEST(FormulaAppendedBars, GoingOnGivesTheFullComputationBitForBit)
{
    const RemoveExtFunctions restore;
    constexpr int kMost = 1400;
    for (const Case& c : kCases) {
        for (unsigned seed : {1u, 2u}) {
            SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed));
            const std::vector<KLineItem> source = Bars(kMost, seed);
            std::vector<KLineItem> bars = source;  // never reallocated: the array keeps its address
            std::mt19937 rng(seed);
            int n = c.goesOn ? 40 : 990;
            uint64_t version = 1;
            ChartIndicator chart, full;
            int wentOn = 0, steps = 0;
            while (n < kMost) {
                const int what = int(rng() % 20);
                if (what < 10) {
                    ++n;  // a new bar
                } else if (what < 12) {
                    n = std::min(kMost, n + 1 + int(rng() % 30));  // several
                } else if (what < 18) {
                    // A tick on the last bar.
                    KLineItem& b = bars[size_t(n - 1)];
                    b.close = b.close + float(int(rng() % 5) - 2) * 0.25f;
                    b.high = std::max(b.high, b.close);
                    b.low = std::min(b.low, b.close);
                } else if (what < 19) {
                    // An earlier bar changed: a new version.
                    bars[size_t(rng() % unsigned(n))].low -= 1.0f;
                    ++version;
                } else {
                    // The chart's lines moved (kept values copied): nothing
                    // kept holds for the new lines.
                    for (auto& line : chart.lines)
                        line = std::vector<double>(line.begin(), line.end());
                }
                const ChartIndicator::Result got = chart.Compute(c.formula, bars, n, version);
                full.array = FormulaBarArray();  // nothing kept
                const ChartIndicator::Result want = full.Compute(c.formula, bars, n, version);
                ASSERT_EQ(full.computedFrom, -1);
                ASSERT_EQ(got.rc, want.rc) << "bars " << n;
                ASSERT_EQ(got.first, want.first) << "bars " << n;
                ASSERT_EQ(got.last, want.last) << "bars " << n;
                for (size_t k = 0; k < want.first.size(); ++k) {
                    ASSERT_TRUE(SameBits(chart.lines[k][0], full.lines[k][0])) << "line " << k << " bars " << n;
                    for (int i = std::max(0, want.first[k]); i <= want.last[k]; ++i)
                        ASSERT_TRUE(SameBits(chart.lines[k][size_t(i)], full.lines[k][size_t(i)]))
                            << "line " << k << " bar " << i << " of " << n << ": " << chart.lines[k][size_t(i)]
                            << " vs " << full.lines[k][size_t(i)];
                }
                ++steps;
                if (chart.computedFrom >= 0) {
                    ++wentOn;
                    EXPECT_GE(chart.computedFrom, n - 31);
                }
            }
            if (c.goesOn)
                EXPECT_GT(wentOn, steps / 2);
            else
                EXPECT_EQ(wentOn, 0);
        }
    }
}

// A computation over fewer bars, or over bars the array was not told of,
// starts again from the first bar.
TEST(FormulaAppendedBars, FewerOrOtherBarsAreComputedInFull)
{
    const RemoveExtFunctions restore;
    const char* kdj = kCases[4].formula;
    const std::vector<KLineItem> bars = Bars(300, 3);
    const std::vector<KLineItem> other = Bars(300, 4);
    ChartIndicator chart;
    chart.Compute(kdj, bars, 200, 1);
    chart.Compute(kdj, bars, 201, 1);
    EXPECT_EQ(chart.computedFrom, 199);
    chart.Compute(kdj, bars, 150, 1);
    EXPECT_EQ(chart.computedFrom, -1);
    chart.Compute(kdj, other, 151, 1);
    EXPECT_EQ(chart.computedFrom, -1);
    chart.Compute(kdj, other, 152, 1);
    EXPECT_EQ(chart.computedFrom, 150);
    // Another formula over the same array.
    chart.Compute(kCases[0].formula, other, 153, 1);
    EXPECT_EQ(chart.computedFrom, -1);
}

}  // namespace
