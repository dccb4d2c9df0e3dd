#include "formula/formula_vector_sweeps.h"

#include "formula/array_be.h"
#include "formula/formula_vocabulary.h"
#include "formula/formula_window_sums.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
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

}  // namespace formula_engine
