#include "formula/formula_vector_sweeps.h"

#include "formula/formula_vocabulary.h"
#include "formula/formula_window_sums.h"

#include <cstdint>
#include <type_traits>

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
}  // namespace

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
