// Formulas of window sums and element-wise arithmetic run block by block;
// the values must be those of the operations run one by one over whole
// lines, bit for bit, at every block edge and across the re-anchoring of the
// window totals (spikes, NaN and infinities in the data).
#include "formula_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {
using formula_test::RandomBars;

formula_test::Computed Compute(const QString& source, const std::vector<KLineItem>& bars, bool blocked, int block,
                               bool outputsGiven)
{
    return formula_test::ComputeWith(source, bars, outputsGiven, [=](CFormularComputeParent& e) {
        e.evaluateInBlocks = blocked;
        e.blockBars = block;
    });
}

TEST(FormulaBlockedEvaluation, GivesTheValuesOfWholeLinePasses)
{
    const char* formulas[] = {
        "mid:ma(c,20); upper:mid+2*std(c,20); lower:mid-2*std(c,20)",
        "s:=sum(v,3); a:s*2-ma(h,5); b:var(l,4)+devsq(c,3)*s",  // variables, other words and statistics
        "a:stdp(c,5); b:a; d:a-1; e:varp(o,2)*(2+3)",            // outputs read again, a number of numbers
        "a:ma(c,300)-std(c,250); b:c",                           // windows longer than a block
        "a:ma(c,1)+sum(c,1)*std(c,2)",
        // A mean on its statistic's runs, after it, beside two statistics.
        "s:std(c,20); m:ma(c,20); u:m+s",
        "a:ma(c,5)+var(c,5); b:devsq(c,5); d:ma(c,5)*stdp(c,5)",
        // BOLL's shape in one pass: other signs, statistic and factor; windows
        // that differ, or that the statistic refuses, go the other ways.
        "m:ma(o,10); a:m-1.5*stdp(o,10); b:m+1.5*stdp(o,10)",
        "m:ma(c,20); u:m+2*std(c,21); l:m-2*std(c,21)",
        "m:ma(c,1); u:m+2*var(c,1); l:m-2*var(c,1)",
        // Not blocked (a division, a window of a computed line, bad periods):
        // the same values and codes whichever way.
        "a:ma(c,5)/std(c,5)",
        "a:ma(c*2,5)+1",
        "a:std(c,1)+ma(c,3)",
        "a:ma(c,5000)+ma(c,3)",
    };
    for (int count : {1, 19, 20, 63, 64, 65, 129, 1100, 2100}) {
        std::vector<KLineItem> bars = RandomBars(count, unsigned(count) + 3);
        // A spike whose leaving re-anchors the totals; NaN and an infinity
        // that cut their runs.
        if (count > 40)
            bars[30].close = 1e7f;
        for (int i = 50; i < count; i += 333)
            bars[size_t(i)].close = NAN;
        if (count > 1000)
            bars[900].close = INFINITY;
        for (const char* f : formulas) {
            const QString source = QString::fromLatin1(f);
            for (bool given : {false, true}) {
                const auto whole = Compute(source, bars, false, 1024, given);
                for (int block : {1, 63, 64, 65, 1024}) {
                    const auto blocked = Compute(source, bars, true, block, given);
                    ASSERT_EQ(formula_test::FirstDifference(whole, blocked), "")
                        << f << " at " << count << " bars, blocks of " << block << (given ? ", given lines" : "");
                }
            }
        }
    }
}

// Lines long enough to be stored past the caches keep their values, with the
// stores starting off a 16-byte boundary (an odd first bar) and ending on an
// odd bar.
TEST(FormulaBlockedEvaluation, LongLinesKeepTheirValues)
{
    std::vector<KLineItem> bars = RandomBars((1 << 19) + 1001, 5);
    bars[4000].close = NAN;
    bars[9000].close = 1e7f;
    const char* formulas[] = {
        "mid:ma(c,20); upper:mid+2*std(c,20); lower:mid-2*std(c,20)",
        "a:c*2-ma(c,7); b:c*2+var(c,5); d:3-ma(h,4)",
        "a:stdp(c,5); b:a; d:a-1; e:ma(c,3)*a; f:ma(a,4)+d",  // outputs read again
    };
    for (const char* f : formulas) {
        const QString source = QString::fromLatin1(f);
        for (bool given : {false, true}) {
            const auto whole = Compute(source, bars, false, 1024, given);
            for (int block : {63, 1024}) {
                const auto blocked = Compute(source, bars, true, block, given);
                ASSERT_EQ(formula_test::FirstDifference(whole, blocked), "")
                    << f << ", blocks of " << block << (given ? ", given lines" : "");
            }
        }
    }
}

// A mean taken with a statistic of the same word and window shares the
// statistic's re-anchored runs, whichever comes first: it stays within the
// last bits of the mean alone, and beside a statistic of another word or
// window it is the mean alone.
TEST(FormulaBlockedEvaluation, AMeanBesideItsStatisticKeepsItsValues)
{
    // Swings that shrink fivefold: the squares fall below a sixteenth of
    // their peak while the absolute deviations do not, so the statistic's
    // runs are cut where the mean's alone are not.
    std::vector<double> closes;
    for (int i = 0; i < 6000; ++i) {
        const double swing = (i / 400) % 2 ? 2.0 : 10.0;
        closes.push_back(100 + swing * std::sin(i * 0.7) + (i % 1000 == 999 ? 500 : 0));
    }
    const auto bars = formula_test::CloseBars(closes);
    for (bool blocked : {false, true}) {
        auto run = [&](const char* f) {
            return Compute(QString::fromLatin1(f), bars, blocked, 1024, true);
        };
        const auto alone = run("m:ma(c,20)");
        ASSERT_EQ(alone.rc, 0);
        int differing = 0;
        for (const char* f : {"m:ma(c,20); s:std(c,20)", "s:var(c,20); m:ma(c,20)"}) {
            const auto paired = run(f);
            const size_t k = f[0] == 'm' ? 0 : 1;
            ASSERT_EQ(paired.first[k], alone.first[0]);
            ASSERT_EQ(paired.last[k], alone.last[0]);
            for (int i = alone.first[0]; i <= alone.last[0]; ++i) {
                const double a = alone.values[0][size_t(i)], p = paired.values[k][size_t(i)];
                ASSERT_LE(std::fabs(p - a), 1e-12 * std::fabs(a)) << f << " at bar " << i;
                differing += p != a;
            }
        }
        EXPECT_GT(differing, 0) << "the runs never parted: the data tests nothing";
        for (const char* f : {"m:ma(c,20); s:std(o,20)", "m:ma(c,20); s:std(c,21)"}) {
            const auto other = run(f);
            for (int i = alone.first[0]; i <= alone.last[0]; ++i)
                ASSERT_EQ(other.values[0][size_t(i)], alone.values[0][size_t(i)]) << f << " at bar " << i;
        }
    }
}

// The blocked run holds no whole-line temporaries and counts its operations
// as the whole-line run does.
TEST(FormulaBlockedEvaluation, KeepsTemporariesToABlock)
{
    const auto bars = RandomBars(5000, 1);
    const QString boll = QStringLiteral("mid:ma(c,20); upper:mid+2*std(c,20); lower:mid-2*std(c,20)");
    int64_t held[2] = {};
    int ops[2] = {};
    for (bool blocked : {false, true}) {
        CFormularComputeParent e(0, int(bars.size()) - 1, bars.data(), nullptr, boll, QString(), 0, nullptr, -1);
        e.evaluateInBlocks = blocked;
        ASSERT_EQ(e.Compute(), 0);
        held[blocked] = e.TemporaryDoubles();
        ops[blocked] = e.operationsRun;
    }
    EXPECT_LT(held[1], held[0]);
    EXPECT_EQ(ops[1], ops[0]);
}
}  // namespace
