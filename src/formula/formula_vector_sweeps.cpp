#include "formula/formula_vector_sweeps.h"

#include "formula/formula_vocabulary.h"
#include "formula/formula_window_sums.h"

// One body per width, the widest the running CPU has picked when the program
// loads (flattened: a lambda called inside would otherwise be built for the
// baseline). The library is built without floating-point contraction, so a clone
// for a CPU with fused multiply-add still rounds every product.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define FORMULA_SWEEP __attribute__((target_clones("avx512f", "avx2", "default"), flatten))
#else
#define FORMULA_SWEEP
#endif

namespace formula_engine {
using namespace formula_ids;

FORMULA_SWEEP void SweepLines(int op, const double* a, const double* b, double* r, int n)
{
    if (op == kPlus) {
        for (int i = 0; i < n; ++i)
            r[i] = a[i] + b[i];
    } else if (op == kMinus) {
        for (int i = 0; i < n; ++i)
            r[i] = a[i] - b[i];
    } else {
        for (int i = 0; i < n; ++i)
            r[i] = a[i] * b[i];
    }
}

FORMULA_SWEEP void SweepLineNumber(int op, const double* a, double b, double* r, int n)
{
    if (op == kPlus) {
        for (int i = 0; i < n; ++i)
            r[i] = a[i] + b;
    } else if (op == kMinus) {
        for (int i = 0; i < n; ++i)
            r[i] = a[i] - b;
    } else {
        for (int i = 0; i < n; ++i)
            r[i] = a[i] * b;
    }
}

FORMULA_SWEEP void SweepNumberLine(int op, double a, const double* b, double* r, int n)
{
    if (op == kPlus) {
        for (int i = 0; i < n; ++i)
            r[i] = a + b[i];
    } else if (op == kMinus) {
        for (int i = 0; i < n; ++i)
            r[i] = a - b[i];
    } else {
        for (int i = 0; i < n; ++i)
            r[i] = a * b[i];
    }
}

FORMULA_SWEEP void SweepMean(double* v, int n, double k, double by)
{
    for (int i = 0; i < n; ++i)
        v[i] = k + v[i] * by;
}

FORMULA_SWEEP void SweepShift(double* v, int n, double shift)
{
    for (int i = 0; i < n; ++i)
        v[i] = v[i] + shift;
}

FORMULA_SWEEP bool SweepWindowStatistic(int op, int period, double* v, const double* s2, int n)
{
    return WithWindowStatistic(op, period, [&](auto stat) {
        for (int i = 0; i < n; ++i)
            v[i] = stat(v[i], s2[i]);
    });
}

FORMULA_SWEEP void AdvanceMeans(SlidingSumRuns& runs, int upTo, double* v, int vo, double by)
{
    runs.Advance(upTo, v, vo, [&](int from, int to, double k) {
        for (int i = from; i <= to; ++i)
            v[i - vo] = k + v[i - vo] * by;
    });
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

}  // namespace formula_engine
