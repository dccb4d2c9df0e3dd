#pragma once
// Moving window sums kept as running totals, shared by the window operations
// and the blocked evaluation of whole formulas. The totals of x[i-w+1..i] are
// kept shifted by an anchor value K and summed afresh every max(w, 1024)
// bars, whenever they stop being finite, and when the magnitudes they carry
// have fallen far below those they once held, so the rounding error stays
// bounded by the window's own inputs and never grows with the series.
//
// Both kinds of totals can be advanced a piece at a time (Advance up to a
// bar, again and again): the runs of bars sharing an anchor and every total
// are those of one sweep over the whole line, bit for bit, wherever the
// pieces end.

#include "formula/formula_vocabulary.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace formula_engine {

// Bars per stretch that tests the re-anchoring rule once. A short window
// meets the rule often, and each time its stretch runs again bar by bar:
// shorter stretches cost it less than the tests they add.
inline int StretchFor(int w)
{
    return w < 32 ? 16 : 64;
}

// Window sums of x over bars [f, l] written to v[i - vo] (v must not be x),
// with seg(from, to, K) called once per piece of a run sharing an anchor K
// after the piece is written: the work per bar outside the chain of sums (a
// division for MA) is then a separate sweep over bars in cache, which
// vectorises. The test of the totals for non-finite values is made once per
// piece (a total that stopped being finite stays so, and the run is cut
// after the first such bar).
class SlidingSumRuns {
public:
    SlidingSumRuns(const double* x, int w, int f, int l)
        : x_(x), w_(w), l_(l), every_(std::max(w, 1024)), stretch_(StretchFor(w)), next_(f)
    {
    }

    // The same line grown to bar l (x may have moved; its bars up to the
    // last advanced through are unchanged): the totals go on as those of one
    // sweep over the longer line.
    void Extend(const double* x, int l)
    {
        x_ = x;
        l_ = std::max(l_, l);
    }

    template <typename Seg>
    void Advance(int upTo, double* v, int vo, Seg seg)
    {
        const double* x = x_;
        const int w = w_;
        upTo = std::min(upTo, l_);
        while (next_ <= upTo) {
            const int pieceStart = next_;
            int j = pieceStart;
            if (!open_) {
                k_ = x[j - w + 1];
                if (!std::isfinite(k_))
                    k_ = 0;
                s1_ = sa_ = 0;
                for (int t = j - w + 1; t <= j; ++t) {
                    const double d = x[t] - k_;
                    s1_ += d;
                    sa_ += std::fabs(d);
                }
                peak1_ = sa_;
                v[j - vo] = s1_;
                // Not cut at the last bar: a run the line's end left open
                // goes on as one run when the line grows (Extend).
                runEnd_ = int(std::min<int64_t>(INT_MAX, int64_t(j) + every_ - 1));
                open_ = true;
                ++j;
            }
            const int stop = std::min(runEnd_, upTo);
            double s1 = s1_;
#if defined(__SSE2__)
            // The two totals advance side by side in one register, [s1, sa],
            // and the peak beside sa in [-, peak1]: the same operations on
            // the same values, two per instruction. Bars go two by two in
            // stretches (StretchFor) that test the re-anchoring rule once:
            // when the highest total and peak stay within 16 times the
            // lowest, no bar of the stretch meets it; otherwise the stretch
            // runs again bar by bar from its first, testing each.
            {
                const __m128d kk = _mm_set1_pd(k_);
                const __m128d absMask = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
                const __m128d sixteen = _mm_set1_pd(16.0);
                __m128d sums = _mm_set_pd(sa_, s1);
                __m128d peak = _mm_set_pd(peak1_, peak1_);
                bool broke = false;
                while (j <= stop && !broke) {
                    const int stretchEnd = std::min(stop, j + stretch_ - 1);
                    // The lowest and highest sa of the stretch, even bars in
                    // one lane, odd bars in the other.
                    __m128d at = sums, lo = _mm_unpackhi_pd(sums, sums), hi = peak;
                    int t = j;
                    for (; t < stretchEnd; t += 2) {
                        const __m128d in = _mm_sub_pd(_mm_loadu_pd(x + t), kk);
                        const __m128d out = _mm_sub_pd(_mm_loadu_pd(x + t - w), kk);
                        const __m128d d = _mm_sub_pd(in, out);  // [d(t), d(t+1)]
                        const __m128d a = _mm_sub_pd(_mm_and_pd(in, absMask), _mm_and_pd(out, absMask));
                        const __m128d first = _mm_add_pd(at, _mm_unpacklo_pd(d, a));
                        at = _mm_add_pd(first, _mm_unpackhi_pd(d, a));
                        _mm_storeu_pd(v + t - vo, _mm_unpacklo_pd(first, at));
                        // A total that is NaN is passed over, as the
                        // bar-by-bar peak passes it over.
                        const __m128d spreads = _mm_unpackhi_pd(first, at);
                        lo = _mm_min_pd(spreads, lo);
                        hi = _mm_max_pd(spreads, hi);
                    }
                    if (t == stretchEnd) {
                        const __m128d d = _mm_sub_pd(_mm_loadh_pd(_mm_load_sd(x + t), x + t - w), kk);  // [din, dout]
                        const __m128d a = _mm_and_pd(d, absMask);
                        at = _mm_add_pd(at, _mm_sub_pd(_mm_unpacklo_pd(d, a), _mm_unpackhi_pd(d, a)));
                        _mm_store_sd(v + t - vo, at);
                        const __m128d spread = _mm_unpackhi_pd(at, at);
                        lo = _mm_min_pd(spread, lo);
                        hi = _mm_max_pd(spread, hi);
                    }
                    lo = _mm_min_pd(lo, _mm_shuffle_pd(lo, lo, 1));
                    hi = _mm_max_pd(hi, _mm_shuffle_pd(hi, hi, 1));
                    if (!(_mm_movemask_pd(_mm_cmpgt_pd(hi, _mm_mul_pd(sixteen, lo))) & 2)) {
                        sums = at;
                        peak = hi;
                        j = stretchEnd + 1;
                        continue;
                    }
                    for (; j <= stretchEnd; ++j) {
                        if (_mm_movemask_pd(_mm_cmpgt_pd(peak, _mm_mul_pd(sixteen, sums))) & 2) {
                            broke = true;
                            break;
                        }
                        const __m128d d = _mm_sub_pd(_mm_loadh_pd(_mm_load_sd(x + j), x + j - w), kk);  // [din, dout]
                        const __m128d a = _mm_and_pd(d, absMask);
                        const __m128d step = _mm_sub_pd(_mm_unpacklo_pd(d, a), _mm_unpackhi_pd(d, a));
                        sums = _mm_add_pd(sums, step);
                        peak = _mm_max_pd(sums, peak);
                        _mm_store_sd(v + j - vo, sums);
                    }
                }
                s1 = _mm_cvtsd_f64(sums);
                sa_ = _mm_cvtsd_f64(_mm_unpackhi_pd(sums, sums));
                peak1_ = _mm_cvtsd_f64(_mm_unpackhi_pd(peak, peak));
            }
#else
            for (; j <= stop; ++j) {
                if (peak1_ > 16 * sa_)
                    break;
                const double din = x[j] - k_, dout = x[j - w] - k_;
                s1 += din - dout;
                sa_ += std::fabs(din) - std::fabs(dout);
                peak1_ = peak1_ < sa_ ? sa_ : peak1_;
                v[j - vo] = s1;
            }
#endif
            s1_ = s1;
            int end = j - 1;
            bool closed = j <= stop || end == runEnd_;
            if (!std::isfinite(s1)) {
                // The run ends after its first total that is not finite.
                for (int t = pieceStart; t < end; ++t) {
                    if (!std::isfinite(v[t - vo])) {
                        end = t;
                        break;
                    }
                }
                closed = true;
            }
            seg(pieceStart, end, k_);
            next_ = end + 1;
            open_ = open_ && !closed;
        }
    }

private:
    const double* x_;
    int w_, l_, every_, stretch_;
    int next_;
    bool open_ = false;
    int runEnd_ = 0;
    double k_ = 0, s1_ = 0, sa_ = 0, peak1_ = 0;
};

// The sums and sums of squares of a window, s1 into v[i - vo] (v must not
// be x) and s2 into s2run[i - from] for each piece [from, to] of a run of
// bars sharing an anchor; seg(from, to, s2run) is called after each piece is
// written, so the statistic is a sweep over bars in cache. The totals for
// non-finite values are tested once per piece.
class SlidingSquareRuns {
public:
    SlidingSquareRuns(const double* x, int w, int f, int l)
        : x_(x), w_(w), l_(l), every_(std::max(w, 1024)), stretch_(StretchFor(w)), next_(f)
    {
    }

    template <typename Seg>
    void Advance(int upTo, double* v, int vo, Seg seg)
    {
        const double* x = x_;
        const int w = w_;
        upTo = std::min(upTo, l_);
        if (next_ > upTo)
            return;
        thread_local std::vector<double> kept;
        std::vector<double> large;
        std::vector<double>& scratch = every_ <= 8192 ? kept : large;
        if (scratch.size() < size_t(every_))
            scratch.resize(size_t(every_));
        double* s2run = scratch.data();
        while (next_ <= upTo) {
            const int pieceStart = next_;
            int j = pieceStart;
            if (!open_) {
                k_ = x[j - w + 1];
                if (!std::isfinite(k_))
                    k_ = 0;
                s1_ = s2_ = sa_ = 0;
                for (int t = j - w + 1; t <= j; ++t) {
                    const double d = x[t] - k_;
                    s1_ += d;
                    sa_ += std::fabs(d);
                    s2_ += d * d;
                }
                peak1_ = sa_;
                peak2_ = s2_;
                v[j - vo] = s1_;
                s2run[0] = s2_;
                runEnd_ = int(std::min<int64_t>(l_, int64_t(j) + every_ - 1));
                open_ = true;
                ++j;
            }
            const int stop = std::min(runEnd_, upTo);
            double s1 = s1_, s2 = s2_;
#if defined(__SSE2__)
            // [s1, s2] and [sa, s2] advance side by side (s2 twice, by the
            // same operations), the peaks beside the second pair; bars go
            // two by two in stretches that test the re-anchoring rule once,
            // as SlidingSumRuns does.
            {
                const __m128d kk = _mm_set1_pd(k_);
                const __m128d absMask = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
                const __m128d sixteen = _mm_set1_pd(16.0);
                __m128d sums = _mm_set_pd(s2, s1);
                __m128d spreads = _mm_set_pd(s2, sa_);
                __m128d peaks = _mm_set_pd(peak2_, peak1_);
                bool broke = false;
                while (j <= stop && !broke) {
                    const int stretchEnd = std::min(stop, j + stretch_ - 1);
                    __m128d at = sums, spread = spreads, lo = spreads, hi = peaks;
                    int t = j;
                    for (; t < stretchEnd; t += 2) {
                        const __m128d in = _mm_sub_pd(_mm_loadu_pd(x + t), kk);
                        const __m128d out = _mm_sub_pd(_mm_loadu_pd(x + t - w), kk);
                        const __m128d d = _mm_sub_pd(in, out);  // [d(t), d(t+1)]
                        const __m128d q = _mm_sub_pd(_mm_mul_pd(in, in), _mm_mul_pd(out, out));
                        const __m128d a = _mm_sub_pd(_mm_and_pd(in, absMask), _mm_and_pd(out, absMask));
                        const __m128d first = _mm_add_pd(at, _mm_unpacklo_pd(d, q));
                        const __m128d spreadFirst = _mm_add_pd(spread, _mm_unpacklo_pd(a, q));
                        at = _mm_add_pd(first, _mm_unpackhi_pd(d, q));
                        spread = _mm_add_pd(spreadFirst, _mm_unpackhi_pd(a, q));
                        _mm_storeu_pd(v + t - vo, _mm_unpacklo_pd(first, at));
                        _mm_storeu_pd(s2run + (t - pieceStart), _mm_unpackhi_pd(first, at));
                        lo = _mm_min_pd(_mm_min_pd(spread, spreadFirst), lo);
                        hi = _mm_max_pd(_mm_max_pd(spread, spreadFirst), hi);
                    }
                    if (t == stretchEnd) {
                        const __m128d d = _mm_sub_pd(_mm_loadh_pd(_mm_load_sd(x + t), x + t - w), kk);  // [din, dout]
                        const __m128d a = _mm_and_pd(d, absMask);
                        const __m128d q = _mm_mul_pd(d, d);
                        at = _mm_add_pd(at, _mm_sub_pd(_mm_unpacklo_pd(d, q), _mm_unpackhi_pd(d, q)));
                        spread = _mm_add_pd(spread, _mm_sub_pd(_mm_unpacklo_pd(a, q), _mm_unpackhi_pd(a, q)));
                        _mm_store_sd(v + t - vo, at);
                        _mm_storeh_pd(s2run + (t - pieceStart), at);
                        lo = _mm_min_pd(spread, lo);
                        hi = _mm_max_pd(spread, hi);
                    }
                    if (!_mm_movemask_pd(_mm_cmpgt_pd(hi, _mm_mul_pd(sixteen, lo)))) {
                        sums = at;
                        spreads = spread;
                        peaks = hi;
                        j = stretchEnd + 1;
                        continue;
                    }
                    for (; j <= stretchEnd; ++j) {
                        if (_mm_movemask_pd(_mm_cmpgt_pd(peaks, _mm_mul_pd(sixteen, spreads)))) {
                            broke = true;
                            break;
                        }
                        const __m128d d = _mm_sub_pd(_mm_loadh_pd(_mm_load_sd(x + j), x + j - w), kk);  // [din, dout]
                        const __m128d a = _mm_and_pd(d, absMask);
                        const __m128d q = _mm_mul_pd(d, d);
                        sums = _mm_add_pd(sums, _mm_sub_pd(_mm_unpacklo_pd(d, q), _mm_unpackhi_pd(d, q)));
                        spreads = _mm_add_pd(spreads, _mm_sub_pd(_mm_unpacklo_pd(a, q), _mm_unpackhi_pd(a, q)));
                        peaks = _mm_max_pd(spreads, peaks);
                        _mm_store_sd(v + j - vo, sums);
                        _mm_storeh_pd(s2run + (j - pieceStart), sums);
                    }
                }
                s1 = _mm_cvtsd_f64(sums);
                s2 = _mm_cvtsd_f64(_mm_unpackhi_pd(sums, sums));
                sa_ = _mm_cvtsd_f64(spreads);
                peak1_ = _mm_cvtsd_f64(peaks);
                peak2_ = _mm_cvtsd_f64(_mm_unpackhi_pd(peaks, peaks));
            }
#else
            for (; j <= stop; ++j) {
                if (peak1_ > 16 * sa_ || peak2_ > 16 * s2)
                    break;
                const double din = x[j] - k_, dout = x[j - w] - k_;
                s1 += din - dout;
                sa_ += std::fabs(din) - std::fabs(dout);
                peak1_ = peak1_ < sa_ ? sa_ : peak1_;
                s2 += din * din - dout * dout;
                peak2_ = peak2_ < s2 ? s2 : peak2_;
                v[j - vo] = s1;
                s2run[j - pieceStart] = s2;
            }
#endif
            s1_ = s1;
            s2_ = s2;
            int end = j - 1;
            bool closed = j <= stop || end == runEnd_;
            if (!std::isfinite(s1) || !std::isfinite(s2)) {
                // The run ends after its first totals that are not finite.
                for (int t = pieceStart; t < end; ++t) {
                    if (!std::isfinite(v[t - vo]) || !std::isfinite(s2run[t - pieceStart])) {
                        end = t;
                        break;
                    }
                }
                closed = true;
            }
            seg(pieceStart, end, static_cast<const double*>(s2run));
            next_ = end + 1;
            open_ = open_ && !closed;
        }
    }

    // The anchor of the run being written: the sums seg is given are of
    // x - Anchor().
    double Anchor() const { return k_; }

private:
    const double* x_;
    int w_, l_, every_, stretch_;
    int next_;
    bool open_ = false;
    int runEnd_ = 0;
    double k_ = 0, s1_ = 0, s2_ = 0, sa_ = 0, peak1_ = 0, peak2_ = 0;
};

// The statistic of a window of n from its sums s1 and s2 (STD, STDP, VAR,
// VARP, DEVSQ): f(stat) is called with the one for `op`; false for any other op.
template <typename F>
bool WithWindowStatistic(int op, int n, F f)
{
    using namespace formula_ids;
    const double dn = n;
    // Divisions by the window's constants are one multiplication each: the
    // divider is the slow unit here, and the square root needs it.
    const double bySample = 1.0 / (dn * (dn - 1)), byWhole = 1.0 / (dn * dn);
    switch (op) {
    case kStd: f([=](double s1, double s2) { return std::sqrt(std::fabs(dn * s2 - s1 * s1) * bySample); }); return true;
    case kStdp:
        f([=](double s1, double s2) {
            const double spread = dn * s2 - s1 * s1;
            return spread > 0 ? std::sqrt(spread * byWhole) : 0.0;
        });
        return true;
    case kVar: f([=](double s1, double s2) { return (dn * s2 - s1 * s1) * bySample; }); return true;
    case kVarp: f([=](double s1, double s2) { return (dn * s2 - s1 * s1) * byWhole; }); return true;
    case kDevsq: f([dn](double s1, double s2) { return std::max(0.0, s2 - s1 * s1 / dn); }); return true;
    default: return false;
    }
}
}  // namespace formula_engine
