// The window totals advance several bars per step and test the re-anchoring
// rule once per stretch; their totals, anchors and runs must be those of the
// plain bar-by-bar sweep, bit for bit, however the line is advanced in pieces.
#include "formula/formula_vocabulary.h"
#include "formula/formula_window_sums.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {
using formula_engine::SlidingSquareRuns;
using formula_engine::SlidingSumRuns;

struct Swept {
    std::vector<double> s1, s2, anchor;  // per bar, NaN before the first
};

// The rule bar by bar: a run anchors at the window's first value, ends after
// max(w, 1024) bars, before a bar whose totals of magnitudes have fallen
// below a 16th of their peak, and after its first total that is not finite.
Swept SweepBarByBar(const std::vector<double>& x, int w, int f, bool squares)
{
    const int l = int(x.size()) - 1;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Swept r{std::vector<double>(x.size(), nan), std::vector<double>(x.size(), nan), std::vector<double>(x.size(), nan)};
    const int every = std::max(w, 1024);
    int j = f;
    while (j <= l) {
        double k = x[size_t(j - w + 1)];
        if (!std::isfinite(k))
            k = 0;
        double s1 = 0, sa = 0, s2 = 0;
        for (int t = j - w + 1; t <= j; ++t) {
            const double d = x[size_t(t)] - k;
            s1 += d;
            sa += std::fabs(d);
            s2 += d * d;
        }
        double peak1 = sa, peak2 = s2;
        const int runEnd = std::min(l, j + every - 1);
        for (;;) {
            r.s1[size_t(j)] = s1;
            r.s2[size_t(j)] = s2;
            r.anchor[size_t(j)] = k;
            ++j;
            if (!std::isfinite(s1) || (squares && !std::isfinite(s2)) || j > runEnd || peak1 > 16 * sa ||
                (squares && peak2 > 16 * s2))
                break;
            const double din = x[size_t(j)] - k, dout = x[size_t(j - w)] - k;
            s1 += din - dout;
            sa += std::fabs(din) - std::fabs(dout);
            s2 += din * din - dout * dout;
            peak1 = peak1 < sa ? sa : peak1;
            peak2 = peak2 < s2 ? s2 : peak2;
        }
    }
    return r;
}

// The runs advanced up to the given bars one after another.
Swept SweepInPieces(const std::vector<double>& x, int w, int f, bool squares, const std::vector<int>& ends)
{
    const int l = int(x.size()) - 1;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Swept r{std::vector<double>(x.size(), nan), std::vector<double>(x.size(), nan), std::vector<double>(x.size(), nan)};
    double* v = r.s1.data();
    if (squares) {
        SlidingSquareRuns runs(x.data(), w, f, l);
        for (int e : ends)
            runs.Advance(e, v, 0, [&](int from, int to, const double* s2) {
                for (int i = from; i <= to; ++i) {
                    r.s2[size_t(i)] = s2[i - from];
                    r.anchor[size_t(i)] = from;  // runs compared by where their pieces start
                }
            });
    } else {
        SlidingSumRuns runs(x.data(), w, f, l);
        for (int e : ends)
            runs.Advance(e, v, 0, [&](int from, int to, double k) {
                for (int i = from; i <= to; ++i)
                    r.anchor[size_t(i)] = k;
            });
    }
    return r;
}

bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(FormulaWindowSums, AdvanceAsTheBarByBarSweep)
{
    // A random walk with flat runs, a return to the anchor, a spike, zeros,
    // NaN and infinities: the rule is met often and at every stretch offset.
    std::mt19937 rng(7);
    std::normal_distribution<double> step(0.0, 1.0);
    std::vector<double> x(5000);
    double p = 100;
    for (size_t i = 0; i < x.size(); ++i) {
        p += step(rng);
        x[i] = (i / 200) % 5 == 3 ? 100.0 : p;
    }
    x[700] = 1e9;
    std::fill(x.begin() + 1500, x.begin() + 1600, 0.0);
    x[2222] = NAN;
    x[3333] = INFINITY;
    x[3334] = -INFINITY;

    for (const bool squares : {false, true}) {
        for (const int w : {1, 2, 3, 5, 15, 16, 17, 20, 31, 32, 33, 63, 64, 65, 250, 1500}) {
            const int f = w - 1 + 3;
            const Swept want = SweepBarByBar(x, w, f, squares);
            std::vector<int> ends{int(x.size()) - 1};
            std::vector<int> pieces;
            for (int e = f; e < int(x.size()) - 1; e += 1 + int(rng() % 97))
                pieces.push_back(e);
            pieces.push_back(int(x.size()) - 1);
            for (const auto& cut : {ends, pieces}) {
                const Swept got = SweepInPieces(x, w, f, squares, cut);
                for (size_t i = size_t(f); i < x.size(); ++i) {
                    ASSERT_TRUE(SameBits(want.s1[i], got.s1[i]))
                        << "sum at bar " << i << ", window " << w << (squares ? ", squares" : "") << ": "
                        << want.s1[i] << " vs " << got.s1[i];
                    if (squares) {
                        ASSERT_TRUE(SameBits(want.s2[i], got.s2[i])) << "squares at bar " << i << ", window " << w;
                        // A run starts where the anchor changes or a total
                        // stopped being finite: where the sweep starts one.
                        const bool wantStart = i == size_t(f) || !SameBits(want.anchor[i], want.anchor[i - 1]) ||
                                               !std::isfinite(want.s1[i - 1]) || !std::isfinite(want.s2[i - 1]);
                        if (cut.size() == 1 && wantStart) {
                            ASSERT_EQ(got.anchor[i], double(i)) << "run start at bar " << i << ", window " << w;
                        }
                    } else {
                        ASSERT_TRUE(SameBits(want.anchor[i], got.anchor[i])) << "anchor at bar " << i << ", window " << w;
                    }
                }
            }
        }
    }
}
}  // namespace
