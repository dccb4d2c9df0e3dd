#pragma once
// Sweeps over a stretch of bars (a block, or the window totals and their
// statistic), built once per vector width and chosen at run time by the CPU:
// the square root unit takes about as long for eight lanes as for two, and
// the binary must still run on any x86-64. Every width does the same
// operations on the same values (no contraction into fused multiply-adds),
// so the results are those of the plain loop, bit for bit.

namespace formula_engine {

class SlidingSumRuns;
class SlidingSquareRuns;

// r[i] = a[i] op b[i] (op is formula_ids::kPlus, kMinus or kMultiply); r may
// be a or b. Streamed, r goes to memory past the caches (no read of its old
// values, no eviction of the inputs): for long lines nothing reads again
// soon; the caller fences (StreamedLinesDone) before others read them.
void SweepLines(int op, const double* a, const double* b, double* r, int n, bool streamed);
// r[i] = a[i] op b, and r[i] = a op b[i].
void SweepLineNumber(int op, const double* a, double b, double* r, int n, bool streamed);
void SweepNumberLine(int op, double a, const double* b, double* r, int n, bool streamed);
// v[i] = the highest (lowest) of x over the p bars up to i, not before bar
// x0, for i in [f, l] (f >= x0): HHV and LLV.
void WindowHighs(const double* x, int x0, int p, int f, int l, double* v);
void WindowLows(const double* x, int x0, int p, int f, int l, double* v);
// v[i] = (c[i] - lo[i]) / (hi[i] - lo[i]) * scale for i in [f, l] with a
// division's rules: a numerator that counts as zero gives 0, a denominator
// that counts as zero carries the previous quotient (0 on bar f). KDJ's RSV;
// v may be c, lo or hi.
void StochasticValues(const double* c, const double* lo, const double* hi, double scale, int f, int l, double* v);
// KDJ from its price columns: the window extremes (the picks WindowLows and
// WindowHighs make, in their order), RSV as StochasticValues makes it from
// bar x0, K = SMA(RSV) from bar fk, D = SMA(K) and the blend J = b * (K or
// D) +/- a * (K or D) from bar fd, each value as the operations make it one
// by one. With one window of up to 15 bars for both extremes and a series
// long enough, one loop four bars a step works out the extremes and RSV
// beside the chains of K and D, which wait on their own last values;
// otherwise each is a sweep of its own. J is a sweep after them. lo and hi
// are lines of the chart's length.
struct KdjSweep {
    const double *close, *lows, *highs;
    int pl, ph;
    double scale;
    int x0, fk, fd, last;
    int n1, n2;
    double keepK, shareK, keepD, shareD;
    double a, b;
    bool aOfK, bOfK, plus;
    double *lo, *hi, *k, *d, *j;
};
void KdjLines(const KdjSweep& s);
// RSI from its two averages' first values on bar f: for bars i in (f, last]
// the change d = x[i] - x[i - p], all = all * keep + |d| * share, up = up *
// keep + max(d, z) * share, and v[i] = up / all (a division's rules, q the
// quotient carried over a zero denominator) * k. The chains go a bar at a
// time; their quotients four at a time, which the divider takes at once.
struct RsiSweep {
    const double* x;
    int p, f, last;
    double z, keep, share, k;
    double up, all, q;
    double* v;
};
void RsiLine(RsiSweep& s);
// v[i] = b * y[i] + a * x[i] (or b * y[i] - a * x[i]) for i in [f, l], each
// product rounded on its own.
void BlendValues(const double* x, double a, const double* y, double b, bool plus, int f, int l, double* v);
// Orders the streamed stores before whatever the thread does next.
void StreamedLinesDone();

// Window totals advanced up to bar upTo and made into their statistic in
// place, v[i - vo] for each bar (see SlidingSumRuns, SlidingSquareRuns): the
// mean (`by` is 1 / window) or the sum of the window, and STD, STDP, VAR,
// VARP or DEVSQ. The chains of totals are built for the same widths, which
// spares them the copies of registers the two-operand instructions need.
void AdvanceMeans(SlidingSumRuns& runs, int upTo, double* v, int vo, double by);
void AdvanceSums(SlidingSumRuns& runs, int upTo, double* v, int vo, int period);
void AdvanceStatistics(SlidingSquareRuns& runs, int upTo, double* v, int vo, int op, int period);
// A mean taken from the runs of a window statistic's totals, so that a mean
// and a statistic of the same line and window share one chain: alone, and
// together with the statistic (mean[i - mo] and v[i - vo] from one pass).
void AdvanceMeansOfSquares(SlidingSquareRuns& runs, int upTo, double* v, int vo, double by);
// A mean and statistic of one pass as AdvanceMeansAndStatistics makes them,
// with bands around the mean: upper[i] = mean[i] + (or -) k * stat and
// lower[i] = mean[i] - (or +) k * stat, each rounded as its own operation
// would. The statistic itself is not kept; upper holds the sums meanwhile.
struct BandSweep {
    double *mean, *upper, *lower;
    double by, k;
    bool upperPlus, lowerPlus;
    int op, period;
};
void AdvanceBands(SlidingSquareRuns& runs, int upTo, const BandSweep& s);
void AdvanceMeansAndStatistics(SlidingSquareRuns& runs, int upTo, double* mean, int mo, double by, double* v, int vo,
                               int op, int period);

}  // namespace formula_engine
