// Two averages, their difference assigned to a line and an average of that
// line advance in one loop, and so do two SMAs with element-wise work between
// them; the values must be those of the operations run one by one, bit for
// bit, whatever the series length and wherever the lines go.
#include "formula_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {
using formula_test::RandomBars;

struct Computed {
    int rc = 0;
    std::vector<int> first, last;
    std::vector<std::vector<double>> values;
};

// outputsGiven: the output lines are the caller's buffers (as a chart runs).
Computed Compute(const QString& source, const std::vector<KLineItem>& bars, bool fuse, bool outputsGiven)
{
    const int n = int(bars.size());
    CFormularComputeParent e(0, n - 1, bars.data(), nullptr, source, QString(), 0, nullptr, -1);
    e.fuseRecurrences = fuse;
    e.Compile();
    std::vector<std::vector<double>> given(size_t(e.outputCount), std::vector<double>(size_t(std::max(1, n)), -7.0));
    if (outputsGiven) {
        for (int k = 0; k < e.outputCount; ++k)
            e.SetOutputBuffer(k, given[size_t(k)].data());
    }
    Computed r;
    r.rc = e.Compute();
    for (int k = 0; k < e.outputCount; ++k) {
        std::vector<double> v(size_t(std::max(1, n)), 0.0);
        ARRAY_BE line;
        line.values = outputsGiven ? given[size_t(k)].data() : v.data();
        QString name;
        e.GetOutputLine(k, line, name);
        r.first.push_back(line.firstBar);
        r.last.push_back(line.lastBar);
        r.values.emplace_back(line.values, line.values + v.size());
        line.values = nullptr;
    }
    return r;
}

bool Same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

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
        "a:sma(c,3,1)-sma(h,20,2); b:sma(c,20,19); d:sma(b,5,1)+sma(c,1,1)",  // second one starts first; m >= n
        "a:sma(c,6,1)*2-sma(abs(c-o)+h/2,6,1)",
        "x:=sma(c,5,2); y:sma(x,4,1)-sma(x,9,3)",  // both of one variable
        "y:sma(sma(c,5,1),4,1)",                   // the first one's result read by the second: not fused
    };
    for (int count : {1, 5, 12, 26, 30, 34, 35, 300}) {
        std::vector<KLineItem> bars = RandomBars(count, unsigned(count));
        for (int i = 7; i < count; i += 41)
            bars[size_t(i)].close = NAN;
        for (const char* f : formulas) {
            for (bool given : {false, true}) {
                const QString source = QString::fromLatin1(f);
                const Computed alone = Compute(source, bars, false, given);
                const Computed fused = Compute(source, bars, true, given);
                const std::string what = std::string(f) + " at " + std::to_string(count) + (given ? " into given lines" : "");
                ASSERT_EQ(alone.rc, fused.rc) << what;
                ASSERT_EQ(alone.first, fused.first) << what;
                ASSERT_EQ(alone.last, fused.last) << what;
                for (size_t k = 0; k < alone.values.size(); ++k) {
                    if (alone.first[k] < 0 || alone.first[k] > alone.last[k])
                        continue;
                    for (int i = alone.first[k]; i <= alone.last[k]; ++i)
                        ASSERT_TRUE(Same(alone.values[k][size_t(i)], fused.values[k][size_t(i)]))
                            << what << " line " << k << " bar " << i;
                }
            }
        }
    }
}
}  // namespace
