#include "formula/formula_vector_sweeps.h"

#include "formula/array_be.h"
#include "formula/formula_vocabulary.h"
#include "formula/formula_window_sums.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// One body per width, the widest the running CPU has picked when the program
// loads (flattened: a lambda called inside would otherwise be built for the
// baseline). The library is built without floating-point contraction, so a clone
// for a CPU with fused multiply-add still rounds every product. Under the
// thread sanitizer the choice would run before its runtime is up: one body.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define FORMULA_SWEEP __attribute__((target_clones("avx512f", "avx2", "default"), flatten))
#else
#define FORMULA_SWEEP
#endif

namespace formula_engine {
using namespace formula_ids;

namespace {
inline double At(const double* line, int i) { return line[i]; }
inline double At(double number, int) { return number; }

inline double Apply(int op, double a, double b)
{
    return op == kPlus ? a + b : op == kMinus ? a - b : a * b;
}

// r[i] = a op b at bar i, either side a line or a number.
template <typename A, typename B>
inline void Combine(int op, A a, B b, double* r, int n, bool streamed)
{
    int i = 0;
#if defined(__SSE2__)
    if (streamed) {
        // Bars two by two from the first on a 16-byte boundary, stored past
        // the caches: the same operation on the same values.
        auto pair = [](auto side, int j) {
            if constexpr (std::is_pointer_v<decltype(side)>)
                return _mm_loadu_pd(side + j);
            else
                return _mm_set1_pd(side);
        };
        for (; i < n && (reinterpret_cast<uintptr_t>(r + i) & 15) != 0; ++i)
            r[i] = Apply(op, At(a, i), At(b, i));
        if (op == kPlus) {
            for (; i + 1 < n; i += 2)
                _mm_stream_pd(r + i, _mm_add_pd(pair(a, i), pair(b, i)));
        } else if (op == kMinus) {
            for (; i + 1 < n; i += 2)
                _mm_stream_pd(r + i, _mm_sub_pd(pair(a, i), pair(b, i)));
        } else {
            for (; i + 1 < n; i += 2)
                _mm_stream_pd(r + i, _mm_mul_pd(pair(a, i), pair(b, i)));
        }
    }
#else
    (void)streamed;
#endif
    // One loop per operation, so each vectorises.
    if (op == kPlus) {
        for (; i < n; ++i)
            r[i] = At(a, i) + At(b, i);
    } else if (op == kMinus) {
        for (; i < n; ++i)
            r[i] = At(a, i) - At(b, i);
    } else {
        for (; i < n; ++i)
            r[i] = At(a, i) * At(b, i);
    }
}
// v[i] = the highest (lowest) of x over the p bars up to i, not before x0,
// for i in [f, l] (f >= x0). Extremes over 1, 2, 4, ... bars are built by
// doubling until the span P is the largest power of two not above p; the
// window is then covered by the two P-bar spans ending at i and at
// i - p + P. The levels are built block by block of result bars (with the
// p - 1 bars before each block), so they stay in the core's cache; each
// level is a plain branch-free sweep. NaN and equal values come out as the
// order of the picks makes them, the same whatever the block size.
template <bool kHigh>
inline void WindowExtreme(const double* x, int x0, int p, int f, int l, double* v)
{
    // Blocks at least as long as the window, so no bar is built more than
    // twice over.
    const int block = std::max(1024, p);
    auto pick = [](double a, double b) { return kHigh ? (b > a ? b : a) : (b < a ? b : a); };
    int levels = 0, span = 1;
    while (span <= p / 2) {
        span *= 2;
        ++levels;
    }
    const int top = span;
    // Two levels at a time, each over a block and the window before it.
    const size_t half = std::min(size_t(block) + size_t(p), size_t(l - x0) + 1);
    thread_local std::vector<double> kept;
    std::vector<double> large;
    std::vector<double>& scratch = half <= 8192 ? kept : large;
    if (scratch.size() < 2 * half)
        scratch.resize(2 * half);
    for (int b0 = f, b1 = f; b0 <= l; b0 = b1 + 1) {
        b1 = int(std::min<int64_t>(l, int64_t(b0) + block - 1));
        // lo[k]: the first bar level k (span 2^k) is needed on.
        int lo[32];
        lo[levels] = std::max(x0, b0 - (p - top));
        for (int k = levels - 1; k >= 0; --k)
            lo[k] = std::max(x0, lo[k + 1] - (1 << k));
        const int base = lo[0];
        // Level 0 is x itself; the levels built are kept from bar `base` on.
        const double* cur = x;
        int curBase = 0;
        double* out = scratch.data();
        double* spare = scratch.data() + half;
        for (int k = 1; k <= levels; ++k) {
            const int s = 1 << (k - 1);
            const int from = lo[k];
            const int edge = int(std::min<int64_t>(std::max<int64_t>(from, int64_t(x0) + s), int64_t(b1) + 1));
            const double* c = cur;
            const int cb = curBase;
            for (int i = from; i < edge; ++i)
                out[i - base] = c[i - cb];
            for (int i = edge; i <= b1; ++i)
                out[i - base] = pick(c[i - s - cb], c[i - cb]);
            cur = out;
            curBase = base;
            std::swap(out, spare);
        }
        const int edge = int(std::min<int64_t>(std::max<int64_t>(b0, int64_t(x0) + p - top), int64_t(b1) + 1));
        for (int i = b0; i < edge; ++i)
            v[i] = cur[i - curBase];
        for (int i = edge; i <= b1; ++i)
            v[i] = pick(cur[i - p + top - curBase], cur[i - curBase]);
    }
}
}  // namespace

FORMULA_SWEEP void WindowHighs(const double* x, int x0, int p, int f, int l, double* v)
{
    WindowExtreme<true>(x, x0, p, f, l, v);
}

FORMULA_SWEEP void WindowLows(const double* x, int x0, int p, int f, int l, double* v)
{
    WindowExtreme<false>(x, x0, p, f, l, v);
}

FORMULA_SWEEP void SweepLines(int op, const double* a, const double* b, double* r, int n, bool streamed)
{
    Combine(op, a, b, r, n, streamed && r != a && r != b);
}

FORMULA_SWEEP void SweepLineNumber(int op, const double* a, double b, double* r, int n, bool streamed)
{
    Combine(op, a, b, r, n, streamed && r != a);
}

FORMULA_SWEEP void SweepNumberLine(int op, double a, const double* b, double* r, int n, bool streamed)
{
    Combine(op, a, b, r, n, streamed && r != b);
}

namespace {
// Four doubles as the compiler's vector type: one body serves every width
// (pairs of instructions on the baseline, one on the wider units).
typedef double Quad __attribute__((vector_size(32)));
typedef long long QuadMask __attribute__((vector_size(32)));
constexpr long long kMagnitude = 0x7fffffffffffffffLL;
}  // namespace

FORMULA_SWEEP void StochasticValues(const double* c, const double* lo, const double* hi, double scale, int f, int l,
                                    double* v)
{
    // The quotients of a piece are worked out four at a time (the divider
    // takes several at once); only a piece with a denominator that counts as
    // zero then walks its bars for the carry. Each piece is read whole
    // before it is written, as v may be an input.
    constexpr int kPiece = 256;
    double q[kPiece];
    double prev = 0.0;
    for (int p = f; p <= l; p += kPiece) {
        const int n = std::min(kPiece, l - p + 1);
        QuadMask maybe = {0, 0, 0, 0};
        int j = 0;
        const Quad zero = {kFormulaZero, kFormulaZero, kFormulaZero, kFormulaZero};
        for (; j + 4 <= n; j += 4) {
            Quad low, a, b;
            std::memcpy(&low, lo + p + j, sizeof low);
            std::memcpy(&a, c + p + j, sizeof a);
            std::memcpy(&b, hi + p + j, sizeof b);
            a -= low;
            b -= low;
            const QuadMask zeroA = (Quad)((QuadMask)a & kMagnitude) < zero;
            const QuadMask zeroB = (Quad)((QuadMask)b & kMagnitude) < zero;
            maybe |= ~zeroA & zeroB;
            const Quad quotient = (Quad)(~zeroA & (QuadMask)(a / b));
            std::memcpy(q + j, &quotient, sizeof quotient);
        }
        bool carried = (maybe[0] | maybe[1] | maybe[2] | maybe[3]) != 0;
        for (; j < n; ++j) {
            const double a = c[p + j] - lo[p + j], b = hi[p + j] - lo[p + j];
            const bool zeroA = std::fabs(a) < kFormulaZero;
            carried = carried || (!zeroA && std::fabs(b) < kFormulaZero);
            q[j] = zeroA ? 0.0 : a / b;
        }
        if (carried) {
            for (j = 0; j < n; ++j) {
                const double a = c[p + j] - lo[p + j], b = hi[p + j] - lo[p + j];
                if (!(std::fabs(a) < kFormulaZero) && std::fabs(b) < kFormulaZero)
                    q[j] = prev;
                prev = q[j];
            }
        } else {
            prev = q[n - 1];
        }
        for (j = 0; j < n; ++j)
            v[p + j] = q[j] * scale;
    }
}

namespace {
// The first bar of KdjLines' four-bar loop: after K's and D's first values,
// and far enough from the columns' first bar for every level of the
// extremes it keeps (spans of 1, 2, 4 and 8 bars) to cover whole windows,
// with four steps before it that fill those levels.
int KdjLoopStart(int x0, int fd)
{
    return std::max(fd + 1, x0 + 17);
}

// The widest window KdjLines' loop takes (levels of up to 8 bars).
constexpr int kKdjLoopWindow = 15;

// The stream of a window extreme over kP bars, four bars a step, as
// WindowExtreme picks it: levels of spans 2, 4 and 8 (as many as the window
// needs), each the pick of the level below at i - span / 2 and at i, then
// the pick of the top level at i - (kP - top) and at i. Quads go by
// reference: a vector argument's passing differs between the widths the
// sweeps are built for.
template <bool kHigh, int kP>
struct ExtremeStream {
    static constexpr int kTop = kP >= 8 ? 8 : kP >= 4 ? 4 : kP >= 2 ? 2 : 1;
    static constexpr int kRest = kP - kTop;
    Quad level1{}, level2{}, top{}, top2{};  // each level's last step; the top's two

    static void Pick(const Quad& a, Quad& b)
    {
        if constexpr (kHigh)
            b = b > a ? b : a;
        else
            b = b < a ? b : a;
    }
    // [older, newer] moved back by kR bars (0..3).
    template <int kR>
    static void Back(const Quad& older, const Quad& newer, Quad& v)
    {
        if constexpr (kR == 1)
            v = __builtin_shufflevector(older, newer, 3, 4, 5, 6);
        else if constexpr (kR == 2)
            v = __builtin_shufflevector(older, newer, 2, 3, 4, 5);
        else if constexpr (kR == 3)
            v = __builtin_shufflevector(older, newer, 1, 2, 3, 4);
        else
            v = newer;
    }
    // The extremes of bars [i, i + 3] of x into v.
    void Step(const double* x, int i, Quad& v)
    {
        Quad cur;
        std::memcpy(&cur, x + i, sizeof cur);
        if constexpr (kTop >= 2) {
            Quad before;
            std::memcpy(&before, x + i - 1, sizeof before);
            Pick(before, cur);
        }
        if constexpr (kTop >= 4) {
            Quad back;
            Back<2>(level1, cur, back);
            level1 = cur;
            Pick(back, cur);
        }
        if constexpr (kTop >= 8) {
            const Quad back = level2;
            level2 = cur;
            Pick(back, cur);
        }
        if constexpr (kRest >= 4)
            Back<kRest - 4>(top2, top, v);
        else
            Back<kRest>(top, cur, v);
        top2 = top;
        top = cur;
        Pick(v, cur);
        v = cur;
    }
};

// KdjLines' four-bar loop over bars [from, to) from the last K, D and
// quotient (kept up to date), its extremes over kP bars.
template <int kP>
void KdjLoop(const KdjSweep& s, int from, int to, double& k, double& d, double& q)
{
    ExtremeStream<false, kP> lows;
    ExtremeStream<true, kP> highs;
    const Quad zero = {kFormulaZero, kFormulaZero, kFormulaZero, kFormulaZero};
    // In locals: the stores to the lines could otherwise be the sweep's
    // numbers, read again after each.
    const double *close = s.close, *lowColumn = s.lows, *highColumn = s.highs;
    double *kv = s.k, *dv = s.d;
    const double scale = s.scale, keepK = s.keepK, shareK = s.shareK, keepD = s.keepD, shareD = s.shareD;
    Quad low, high;
    // Four steps before the loop fill the levels.
    for (int i = from - 16; i < from; i += 4) {
        lows.Step(lowColumn, i, low);
        highs.Step(highColumn, i, high);
    }
    for (int i = from; i < to; i += 4) {
        lows.Step(lowColumn, i, low);
        highs.Step(highColumn, i, high);
        Quad a;
        std::memcpy(&a, close + i, sizeof a);
        a -= low;
        const Quad b = high - low;
        const QuadMask zeroA = (Quad)((QuadMask)a & kMagnitude) < zero;
        const QuadMask zeroB = (Quad)((QuadMask)b & kMagnitude) < zero;
        const QuadMask carried = ~zeroA & zeroB;
        Quad quotient = (Quad)(~zeroA & (QuadMask)(a / b));
        const QuadMask anyCarried = carried | __builtin_shufflevector(carried, carried, 2, 3, 0, 1);
        if ((anyCarried[0] | anyCarried[1]) != 0) {
            for (int t = 0; t < 4; ++t) {
                if (carried[t])
                    quotient[t] = q;
                q = quotient[t];
            }
        } else {
            q = quotient[3];
        }
        // The chains take their inputs and give their values one bar at a
        // time: gathering them into vectors cost more than it saved.
        double shared[4];
        const Quad sharedQ = quotient * scale * shareK;
        std::memcpy(shared, &sharedQ, sizeof shared);
        for (int t = 0; t < 4; ++t) {
            k = k * keepK + shared[t];
            d = d * keepD + k * shareD;
            kv[i + t] = k;
            dv[i + t] = d;
        }
    }
}

template <int... kP>
void KdjLoopOf(int p, const KdjSweep& s, int from, int to, double& k, double& d, double& q,
               std::integer_sequence<int, kP...>)
{
    ((p == kP + 1 ? KdjLoop<kP + 1>(s, from, to, k, d, q) : void()), ...);
}
}  // namespace

FORMULA_SWEEP void KdjLines(const KdjSweep& s)
{
    const int x0 = s.x0, fk = s.fk, fd = s.fd, last = s.last;
    const bool looped = s.pl == s.ph && s.pl <= kKdjLoopWindow && KdjLoopStart(x0, fd) + 3 <= last;
    const int start = looped ? KdjLoopStart(x0, fd) : last + 1;
    const int loopEnd = start + (last - start + 1) / 4 * 4;  // first bar after the loop
    double* const kv = s.k;
    double* const dv = s.d;
    // RSV of bars [from, to] from the extremes in lo and hi, written over
    // lo; q is the last quotient, carried over a zero range.
    double q = 0.0;
    auto rsv = [&](int from, int to) {
        WindowLows(s.lows, x0, s.pl, from, to, s.lo);
        WindowHighs(s.highs, x0, s.ph, from, to, s.hi);
        for (int i = from; i <= to; ++i) {
            const double a = s.close[i] - s.lo[i], b = s.hi[i] - s.lo[i];
            if (std::fabs(a) < kFormulaZero)
                q = 0.0;
            else if (!(std::fabs(b) < kFormulaZero))
                q = a / b;
            s.lo[i] = q * s.scale;
        }
    };
    if (looped) {
        rsv(x0, start - 1);
    } else {
        WindowLows(s.lows, x0, s.pl, x0, last, s.lo);
        WindowHighs(s.highs, x0, s.ph, x0, last, s.hi);
        StochasticValues(s.close, s.lo, s.hi, s.scale, x0, last, s.lo);
    }
    const double* r = s.lo;
    // Each average's first value is the mean of its first n inputs.
    double sum = 0;
    for (int i = x0; i <= fk; ++i)
        sum += r[i];
    double k = sum / double(s.n1);
    kv[fk] = k;
    for (int i = fk + 1; i <= fd; ++i) {
        k = k * s.keepK + r[i] * s.shareK;
        kv[i] = k;
    }
    sum = 0;
    for (int i = fd - s.n2 + 1; i <= fd; ++i)
        sum += kv[i];
    double d = sum / double(s.n2);
    dv[fd] = d;
    auto averages = [&](int from, int to) {
        for (int i = from; i <= to; ++i) {
            k = k * s.keepK + r[i] * s.shareK;
            d = d * s.keepD + k * s.shareD;
            kv[i] = k;
            dv[i] = d;
        }
    };
    averages(fd + 1, start - 1);
    if (looped) {
        KdjLoopOf(s.pl, s, start, loopEnd, k, d, q, std::make_integer_sequence<int, kKdjLoopWindow>());
        if (loopEnd <= last) {
            rsv(loopEnd, last);
            averages(loopEnd, last);
        }
    }
    // J's products four at a time after the chains.
    BlendValues(s.aOfK ? kv : dv, s.a, s.bOfK ? kv : dv, s.b, s.plus, fd, last, s.j);
}

FORMULA_SWEEP void RsiLine(RsiSweep& s)
{
    const double* const x = s.x;
    double* const v = s.v;
    const int p = s.p;
    const double z = s.z, keep = s.keep, share = s.share, scale = s.k;
    double up = s.up, all = s.all, q = s.q;
    const Quad zero = {kFormulaZero, kFormulaZero, kFormulaZero, kFormulaZero};
    int i = s.f + 1;
    for (; i + 3 <= s.last; i += 4) {
        Quad a, b;
        for (int t = 0; t < 4; ++t) {
            const double d = x[i + t] - x[i + t - p];
            all = all * keep + std::fabs(d) * share;
            up = up * keep + (d > z ? d : z) * share;
            a[t] = up;
            b[t] = all;
        }
        const QuadMask zeroA = (Quad)((QuadMask)a & kMagnitude) < zero;
        const QuadMask zeroB = (Quad)((QuadMask)b & kMagnitude) < zero;
        const QuadMask carried = ~zeroA & zeroB;
        Quad quotient = (Quad)(~zeroA & (QuadMask)(a / b));
        if ((carried[0] | carried[1] | carried[2] | carried[3]) != 0) {
            for (int t = 0; t < 4; ++t) {
                if (carried[t])
                    quotient[t] = q;
                q = quotient[t];
            }
        } else {
            q = quotient[3];
        }
        const Quad scaled = quotient * scale;
        std::memcpy(v + i, &scaled, sizeof scaled);
    }
    for (; i <= s.last; ++i) {
        const double d = x[i] - x[i - p];
        all = all * keep + std::fabs(d) * share;
        up = up * keep + (d > z ? d : z) * share;
        if (std::fabs(up) < kFormulaZero)
            q = 0.0;
        else if (!(std::fabs(all) < kFormulaZero))
            q = up / all;
        v[i] = q * scale;
    }
    s.up = up;
    s.all = all;
    s.q = q;
}

FORMULA_SWEEP void BlendValues(const double* x, double a, const double* y, double b, bool plus, int f, int l,
                               double* v)
{
    if (plus) {
        for (int i = f; i <= l; ++i)
            v[i] = b * y[i] + a * x[i];
    } else {
        for (int i = f; i <= l; ++i)
            v[i] = b * y[i] - a * x[i];
    }
}

void StreamedLinesDone()
{
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

// The means of window totals of x - k over bars [from, to], in place.
inline void MeansOfTotals(double* v, int vo, int from, int to, double k, double by)
{
    for (int i = from; i <= to; ++i)
        v[i - vo] = k + v[i - vo] * by;
}

FORMULA_SWEEP void AdvanceMeans(SlidingSumRuns& runs, int upTo, double* v, int vo, double by)
{
    runs.Advance(upTo, v, vo, [&](int from, int to, double k) { MeansOfTotals(v, vo, from, to, k, by); });
}

FORMULA_SWEEP void AdvanceSums(SlidingSumRuns& runs, int upTo, double* v, int vo, int period)
{
    const double dp = period;
    runs.Advance(upTo, v, vo, [&](int from, int to, double k) {
        const double shift = k * dp;
        for (int i = from; i <= to; ++i)
            v[i - vo] = v[i - vo] + shift;
    });
}

FORMULA_SWEEP void AdvanceStatistics(SlidingSquareRuns& runs, int upTo, double* v, int vo, int op, int period)
{
    WithWindowStatistic(op, period, [&](auto stat) {
        runs.Advance(upTo, v, vo, [&](int from, int to, const double* s2) {
            for (int i = from; i <= to; ++i)
                v[i - vo] = stat(v[i - vo], s2[i - from]);
        });
    });
}

FORMULA_SWEEP void AdvanceMeansOfSquares(SlidingSquareRuns& runs, int upTo, double* v, int vo, double by)
{
    runs.Advance(upTo, v, vo,
                 [&](int from, int to, const double*) { MeansOfTotals(v, vo, from, to, runs.Anchor(), by); });
}

FORMULA_SWEEP void AdvanceMeansAndStatistics(SlidingSquareRuns& runs, int upTo, double* mean, int mo, double by,
                                             double* v, int vo, int op, int period)
{
    WithWindowStatistic(op, period, [&](auto stat) {
        runs.Advance(upTo, v, vo, [&](int from, int to, const double* s2) {
            const double k = runs.Anchor();
            for (int i = from; i <= to; ++i) {
                const double s1 = v[i - vo];
                mean[i - mo] = k + s1 * by;
                v[i - vo] = stat(s1, s2[i - from]);
            }
        });
    });
}

FORMULA_SWEEP void AdvanceBands(SlidingSquareRuns& runs, int upTo, const BandSweep& s)
{
    double* const mean = s.mean;
    double* const upper = s.upper;
    double* const lower = s.lower;
    const double by = s.by, k = s.k;
    const bool upperPlus = s.upperPlus, lowerPlus = s.lowerPlus;
    WithWindowStatistic(s.op, s.period, [&](auto stat) {
        runs.Advance(upTo, upper, 0, [&](int from, int to, const double* s2) {
            const double anchor = runs.Anchor();
            for (int i = from; i <= to; ++i) {
                const double s1 = upper[i];
                const double m = anchor + s1 * by;
                const double t = k * stat(s1, s2[i - from]);
                mean[i] = m;
                upper[i] = upperPlus ? m + t : m - t;
                lower[i] = lowerPlus ? m + t : m - t;
            }
        });
    });
}

}  // namespace formula_engine
