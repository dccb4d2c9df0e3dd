// Whole indicator formulas of a known shape computed in one loop over the
// bars, where the interpreter makes a pass per operation with a line between
// each two: RSI's and KDJ's (any price words, names and numbers); MACD's and
// lone MAs' without the interpreter's steps around their loops; BOLL's
// bands beside the mean and statistic of one pass. The operations and their
// order are the interpreter's, so the values and ranges are its own, bit for
// bit; any other case (a period it refuses, too few bars for a valid line)
// runs through the blocked run or the interpreter.

#include "formula/formula_engine_internal.h"
#include "formula/formula_tail.h"
#include "formula/formula_vector_sweeps.h"
#include "formula/formula_vocabulary.h"
#include "formula/formula_window_sums.h"

#include <cmath>

using namespace formula_ids;
using namespace formula_engine;

namespace {
// a / b with the interpreter's rules for a division: a denominator that counts
// as zero carries the previous quotient `q` (0 on the range's first bar); a
// numerator that counts as zero gives 0.
inline double Quotient(double a, double b, double& q)
{
    if (std::fabs(a) < kFormulaZero)
        q = 0.0;
    else if (!(std::fabs(b) < kFormulaZero))
        q = a / b;
    return q;
}

// A period argument as SMA takes it: n >= 1, 1 <= m < n.
bool SmaPeriods(int n, int m) { return n >= 1 && m >= 1 && m < n; }
}  // namespace

bool CFormularComputeParent::RunIndicatorShape()
{
    return fuseRecurrences && fuseFollowers && stack.empty() &&
           (RunMeanShape() || RunMacdShape() || RunRsiShape() || RunKdjShape());
}

// `lc:=ref(c,p); rsi:sma(max(c-lc,z),n,m)/sma(abs(c-lc),n,m)*k`: the change,
// its two averages, their quotient and its scaling on each bar.
bool CFormularComputeParent::RunRsiShape()
{
    // [p w REF lc :=] [k m n lc w - hv KEEP ABS SMA] [m n z hv MAX SMA] [/ * out :]
    if (lastCode != 24)
        return false;
    const auto& e = code;
    auto isVariable = [&](int id) { return id >= kVariableBase && id < kVariableBase + variableCount; };
    const int w = e[1], lc = e[3], hv = e[11], out = e[23];
    if (!IsConstantId(e[0]) || !IsPriceColumnWord(w) || e[2] != kRef || !isVariable(lc) || e[4] != kVariableAssign ||
        !IsConstantId(e[5]) || !IsConstantId(e[6]) || !IsConstantId(e[7]) || e[8] != lc || e[9] != w ||
        e[10] != kMinus || !isVariable(hv) || hv == lc || e[12] != kKeepShared || e[13] != kAbs || e[14] != kSma ||
        !IsConstantId(e[15]) || !IsConstantId(e[16]) || !IsConstantId(e[17]) || e[18] != hv || e[19] != kMax ||
        e[20] != kSma || e[21] != kDivide || e[22] != kMultiply || out < kOutputBase ||
        out >= kOutputBase + outputCount || e[24] != kOutputAssign)
        return false;
    const int p = TruncInt(ConstantValue(e[0]));
    const int n = TruncInt(ConstantValue(e[7])), m = TruncInt(ConstantValue(e[6]));
    if (p <= 0 || n != TruncInt(ConstantValue(e[16])) || m != TruncInt(ConstantValue(e[15])) || !SmaPeriods(n, m))
        return false;
    const CachedEntry* column = FindCached(w);
    const int last = barCount - 1;
    if (!column)
        return false;
    const int x0 = column->line->firstBar;
    // The change's first bar, then the averages' (and the quotient's).
    const int d0 = AddClamped(x0, p), f = AddClamped(d0, int64_t(n) - 1);
    if (x0 < 0 || column->line->lastBar != last || f > last)
        return false;
    const double* x = column->line->values;
    const double z = ConstantValue(e[17]), k = ConstantValue(e[5]);
    const double dn = n, keep = (double(n) - double(m)) / dn, share = double(m) / dn;
    // Each average's first value is the mean of its first n inputs.
    double up = 0, all = 0;
    for (int j = f - n + 1; j <= f; ++j) {
        const double d = x[j] - x[j - p];
        all += std::fabs(d);
        up += d > z ? d : z;
    }
    up /= dn;
    all /= dn;
    double q = 0;
    ARRAY_BE& line = outputLines[size_t(out - kOutputBase)];
    double* v = line.values;
    v[f] = Quotient(up, all, q) * k;
    RsiSweep sweep{x, p, f, last, z, keep, share, k, up, all, q, v};
    RsiLine(sweep);
    line.ResetToPlain();
    line.firstBar = f;
    line.lastBar = last;
    operationsRun += 10;
    return true;
}

// `rsv:=(c-llv(l,p))/(hhv(h,q)-llv(l,p))*s; k:sma(rsv,n1,m1); d:sma(k,n2,m2);
// j:b*k-a*d` (or +, either average in either product, d in one of them):
// the window extremes as the interpreter makes them, RSV, K, D and J in one
// loop (KdjLines).
bool CFormularComputeParent::RunKdjShape()
{
    // [s p l LLV hv KEEP] [q h HHV -] [hv c - / *] [rsv :=] [m1 n1 rsv SMA k :]
    // [m2 n2 k SMA d :] and the blend [l1 a * l2 b * op j :]
    if (lastCode != 37)
        return false;
    const auto& e = code;
    auto isVariable = [&](int id) { return id >= kVariableBase && id < kVariableBase + variableCount; };
    auto isOutput = [&](int id) { return id >= kOutputBase && id < kOutputBase + outputCount; };
    const int hv = e[4], rsv = e[15], kl = e[21], dl = e[27];
    const int wl = e[2], wh = e[7], wc = e[11];
    const Blend blend = BlendAfter(20);
    if (!IsConstantId(e[0]) || !IsConstantId(e[1]) || !IsPriceColumnWord(wl) || e[3] != kLlv || !isVariable(hv) ||
        e[5] != kKeepShared || !IsConstantId(e[6]) || !IsPriceColumnWord(wh) || e[8] != kHhv || e[9] != kMinus ||
        e[10] != hv || !IsPriceColumnWord(wc) || e[12] != kMinus || e[13] != kDivide || e[14] != kMultiply ||
        !isVariable(rsv) || rsv == hv || e[16] != kVariableAssign || !IsConstantId(e[17]) || !IsConstantId(e[18]) ||
        e[19] != rsv || e[20] != kSma || !isOutput(kl) || e[22] != kOutputAssign || !IsConstantId(e[23]) ||
        !IsConstantId(e[24]) || e[25] != kl || e[26] != kSma || !isOutput(dl) || !blend.line)
        return false;
    const int pl = TruncInt(ConstantValue(e[1])), ph = TruncInt(ConstantValue(e[6]));
    const int n1 = TruncInt(ConstantValue(e[18])), m1 = TruncInt(ConstantValue(e[17]));
    const int n2 = TruncInt(ConstantValue(e[24])), m2 = TruncInt(ConstantValue(e[23]));
    if (pl < 1 || ph < 1 || !SmaPeriods(n1, m1) || !SmaPeriods(n2, m2))
        return false;
    const CachedEntry* columns[3] = {FindCached(wl), FindCached(wh), FindCached(wc)};
    const int last = barCount - 1;
    for (const CachedEntry* column : columns) {
        if (!column || column->line->firstBar != columns[0]->line->firstBar || column->line->lastBar != last)
            return false;
    }
    // RSV from the columns' first bar, K from fk, D (and J) from fd.
    const int x0 = columns[0]->line->firstBar;
    const int fk = AddClamped(x0, int64_t(n1) - 1), fd = AddClamped(fk, int64_t(n2) - 1);
    if (x0 < 0 || fd > last)
        return false;
    ARRAY_BE& kLine = outputLines[size_t(kl - kOutputBase)];
    ARRAY_BE& dLine = outputLines[size_t(dl - kOutputBase)];
    ARRAY_BE& jLine = outputLines[size_t(blend.out)];
    const double keepK = double(n1 - m1) / double(n1), shareK = double(m1) / double(n1);
    const double keepD = double(n2 - m2) / double(n2), shareD = double(m2) / double(n2);
    double* lo = TakeBuffer();
    double* hi = TakeBuffer();
    const KdjSweep sweep{columns[2]->line->values, columns[0]->line->values, columns[1]->line->values, pl, ph,
                         ConstantValue(e[0]), x0, fk, fd, last, n1, n2, keepK, shareK, keepD, shareD, blend.a, blend.b,
                         blend.aOfFirst, blend.bOfFirst, blend.plus, lo, hi, kLine.values, dLine.values, jLine.values};
    FormulaTail* keep = TailToKeep();
    const int from = ResumeAt(FormulaTail::kKdj);
    if (keep && from > fd) {
        // The bars from `from` on, from K's and D's last values and the last
        // quotient, with the operations KdjLines makes on each bar.
        WindowLows(sweep.lows, x0, pl, from, last, lo);
        WindowHighs(sweep.highs, x0, ph, from, last, hi);
        double k = kLine.values[from - 1], d = dLine.values[from - 1], q = keep->quotient;
        for (int i = from; i <= last; ++i) {
            if (i == last)
                keep->quotient = q;
            const double a = sweep.close[i] - lo[i], b = hi[i] - lo[i];
            Quotient(a, b, q);
            k = k * keepK + q * sweep.scale * shareK;
            d = d * keepD + k * shareD;
            kLine.values[i] = k;
            dLine.values[i] = d;
        }
        BlendValues(blend.aOfFirst ? kLine.values : dLine.values, blend.a,
                    blend.bOfFirst ? kLine.values : dLine.values, blend.b, blend.plus, from, last, jLine.values);
        KeepTail(FormulaTail::kKdj);
        computedFrom = from;
    } else {
        KdjLines(sweep);
        // The quotient before the last bar: that of the latest bar up to it
        // whose range does not count as zero (or whose numerator does), as
        // the loop carries it; 0 before the first bar.
        if (keep && last - 1 > fd) {
            bool found = false;
            for (int i = last - 1; i >= std::max(x0 - 1, last - 64) && !found; --i) {
                if (i < x0) {
                    keep->quotient = 0.0;
                    found = true;
                    break;
                }
                WindowLows(sweep.lows, x0, pl, i, i, lo);
                WindowHighs(sweep.highs, x0, ph, i, i, hi);
                const double a = sweep.close[i] - lo[i], b = hi[i] - lo[i];
                if (std::fabs(a) < kFormulaZero || !(std::fabs(b) < kFormulaZero)) {
                    double q = 0.0;
                    keep->quotient = Quotient(a, b, q);
                    found = true;
                }
            }
            if (found)
                KeepTail(FormulaTail::kKdj);
        }
    }
    const int firsts[3] = {fk, fd, fd};
    ARRAY_BE* lines[3] = {&kLine, &dLine, &jLine};
    for (int t = 0; t < 3; ++t) {
        lines[t]->ResetToPlain();
        lines[t]->firstBar = firsts[t];
        lines[t]->lastBar = last;
    }
    GiveBackBuffer(lo);
    GiveBackBuffer(hi);
    operationsRun += 15;
    return true;
}

// `dif:ema(w,n1)-ema(w,n2); dea:ema(dif,n3); out:(dif-dea)*k` (or dea-dif)
// into output lines: both averages, their difference, its average and the
// histogram in the loop the fused recurrences use, without the steps of the
// nine operations around it (a third of MACD's time at 1,000 bars).
bool CFormularComputeParent::RunMacdShape()
{
    // [n2 w EMA n1 w EMA - dif :] [n3 dif EMA dea :] [k l1 l2 - * out :]
    if (lastCode != 20)
        return false;
    const auto& e = code;
    auto isOutput = [&](int id) { return id >= kOutputBase && id < kOutputBase + outputCount; };
    const int w = e[1], dif = e[7], dea = e[12], out = e[19];
    const int top = e[16], below = e[15];
    if (!IsConstantId(e[0]) || !IsPriceColumnWord(w) || e[2] != kEma || !IsConstantId(e[3]) || e[4] != w ||
        e[5] != kEma || e[6] != kMinus || !isOutput(dif) || e[8] != kOutputAssign || !IsConstantId(e[9]) ||
        e[10] != dif || e[11] != kEma || !isOutput(dea) || dea == dif || e[13] != kOutputAssign ||
        !IsConstantId(e[14]) || !((top == dif && below == dea) || (top == dea && below == dif)) || e[17] != kMinus ||
        e[18] != kMultiply || !isOutput(out) || out == dif || out == dea || e[20] != kOutputAssign)
        return false;
    const CachedEntry* column = FindCached(w);
    const int last = barCount - 1;
    if (!column || column->line->lastBar != last || column->line->firstBar < 0)
        return false;
    const int x0 = column->line->firstBar;
    const double* x = column->line->values;
    // An average's period as the EMA operation reads it, its first bar, and
    // its run (v[i] = v[i-1] * keep + x[i] * alpha from v[f] = x[f]).
    auto average = [&](int periodId, const double* in, int from, double* v, EmaRun& run) {
        const int n = TruncInt(ConstantValue(periodId));
        if (n <= 0)
            return false;
        const double alpha = 2.0 / std::max(1, TruncInt(double(n) + 1.0));
        run = EmaRun{in, v, AddClamped(from, int64_t(n) - 1), last, alpha, 1.0 - alpha, true};
        return run.f <= last;
    };
    ARRAY_BE& difLine = outputLines[size_t(dif - kOutputBase)];
    ARRAY_BE& deaLine = outputLines[size_t(dea - kOutputBase)];
    ARRAY_BE& outLine = outputLines[size_t(out - kOutputBase)];
    EmaRun runs[3];
    // The second average's values are not kept: the loop keeps its chain in
    // a register (as the first's); v is never written.
    if (!average(e[0], x, x0, nullptr, runs[0]) || !average(e[3], x, x0, nullptr, runs[1]))
        return false;
    const int difFirst = std::max(runs[0].f, runs[1].f);
    if (!average(e[9], difLine.values, difFirst, deaLine.values, runs[2]))
        return false;
    runs[2].third = true;
    difLine.ResetToPlain();
    difLine.firstBar = difFirst;
    difLine.lastBar = last;
    const double k = ConstantValue(e[14]);
    FormulaTail* keep = TailToKeep();
    const int from = ResumeAt(FormulaTail::kMacd);
    if (keep && from > runs[2].f) {
        // The bars from `from` on, from the two averages kept and DEA's last
        // value, as the fused loop makes them.
        double ya = keep->averages[0], yb = keep->averages[1], yc = deaLine.values[from - 1];
        const double *xa = runs[0].x, *xb = runs[1].x;
        double *d = difLine.values, *vc = deaLine.values, *h = outLine.values;
        for (int i = from; i <= last; ++i) {
            if (i == last) {
                keep->averages[0] = ya;
                keep->averages[1] = yb;
            }
            ya = ya * runs[0].keep + xa[i] * runs[0].alpha;
            yb = yb * runs[1].keep + xb[i] * runs[1].alpha;
            const double di = yb - ya;
            d[i] = di;
            yc = yc * runs[2].keep + di * runs[2].alpha;
            vc[i] = yc;
            h[i] = (top == dif ? di - yc : yc - di) * k;
        }
        KeepTail(FormulaTail::kMacd);
        computedFrom = from;
    } else {
        deferredEmas_.assign(std::begin(runs), std::end(runs));
        Histogram histogram;
        histogram.line = &outLine;
        histogram.k = k;
        histogram.difFirst = top == dif;
        RunEmaDifferenceLoops(difLine, histogram);
        deferredEmas_.clear();
        prefilled_ = Histogram{};
        if (keep && emaPairKept_) {
            keep->averages[0] = emaPairBeforeLast_[0];
            keep->averages[1] = emaPairBeforeLast_[1];
            KeepTail(FormulaTail::kMacd);
        }
    }
    deaLine.ResetToPlain();
    deaLine.firstBar = runs[2].f;
    deaLine.lastBar = last;
    outLine.ResetToPlain();
    outLine.firstBar = runs[2].f;
    outLine.lastBar = last;
    operationsRun += 9;
    return true;
}

// `out:ma(w,n)` alone, or several such statements (MA 5/10/20 of a chart):
// the window totals straight into each output line, as the MA operation
// makes them, without the steps of the two operations around them (a fifth
// of a lone MA's time at 1,000 bars) or the blocked run's plan.
bool CFormularComputeParent::RunMeanShape()
{
    // [n w MA out :] once or more
    constexpr int kStatement = 5;
    if (lastCode < 4 || (lastCode + 1) % kStatement != 0)
        return false;
    const auto& e = code;
    const int last = barCount - 1;
    const int statements = (lastCode + 1) / kStatement;
    for (int s = 0; s < statements; ++s) {
        const int* at = e.data() + s * kStatement;
        const int w = at[1], out = at[3];
        if (!IsConstantId(at[0]) || !IsPriceColumnWord(w) || at[2] != kMa || out < kOutputBase ||
            out >= kOutputBase + outputCount || at[4] != kOutputAssign)
            return false;
        const int p = TruncInt(ConstantValue(at[0]));
        const CachedEntry* column = FindCached(w);
        if (p <= 0 || !column || column->line->lastBar != last || column->line->firstBar < 0)
            return false;
        const ARRAY_BE& line = outputLines[size_t(out - kOutputBase)];
        if (AddClamped(column->line->firstBar, int64_t(p) - 1) > last || line.values == column->line->values)
            return false;
        // Each output once: a line assigned again would be read by nothing.
        for (int t = 0; t < s; ++t) {
            if (e[size_t(t * kStatement + 3)] == out)
                return false;
        }
    }
    // Each statement's totals before the last bar are kept, so the next
    // computation over these bars goes on from them.
    FormulaTail* keep = TailToKeep();
    const bool resume = ResumeAt(FormulaTail::kMeans) >= 0 && keep && keep->means.size() == size_t(statements);
    if (keep && !resume)
        keep->means.clear();
    for (int s = 0; s < statements; ++s) {
        const int* at = e.data() + s * kStatement;
        const int p = TruncInt(ConstantValue(at[0]));
        const CachedEntry* column = FindCached(at[1]);
        const int f = AddClamped(column->line->firstBar, int64_t(p) - 1);
        ARRAY_BE& line = outputLines[size_t(at[3] - kOutputBase)];
        const double by = 1.0 / double(p);
        if (keep) {
            if (resume) {
                keep->means[size_t(s)].Extend(column->line->values, last);
            } else {
                keep->means.emplace_back(column->line->values, p, f, last);
            }
            SlidingSumRuns& kept = keep->means[size_t(s)];
            AdvanceMeans(kept, last - 1, line.values, 0, by);
            SlidingSumRuns runs = kept;
            AdvanceMeans(runs, last, line.values, 0, by);
        } else {
            SlidingSumRuns runs(column->line->values, p, f, last);
            AdvanceMeans(runs, last, line.values, 0, by);
        }
        line.ResetToPlain();
        line.firstBar = f;
        line.lastBar = last;
    }
    if (keep)
        KeepTail(FormulaTail::kMeans);
    if (resume)
        computedFrom = ResumeAt(FormulaTail::kMeans);
    operationsRun += 2 * statements;
    return true;
}

// `mid:ma(w,n); up:mid+k*std(w,n); down:mid-k*std(w,n)` (BOLL; either sign in
// either band, any statistic a mean shares its window totals with): the
// mean, the statistic and both bands from one pass over the totals, without
// the blocked run's plan and its block buffers. The values are the blocked
// run's: the mean and statistic of one chain, k * statistic, then the mean
// plus or minus that product.
bool CFormularComputeParent::RunBandShape()
{
    // [n w MA mid :] [n w STD k * t KEEP mid +/- up :] [t mid +/- down :]
    if (lastCode != 20 || !stack.empty())
        return false;
    const auto& e = code;
    auto isOutput = [&](int id) { return id >= kOutputBase && id < kOutputBase + outputCount; };
    const int w = e[1], mid = e[3], op = e[7], shared = e[10], up = e[14], down = e[19];
    const bool statistic = op == kStd || op == kStdp || op == kVar || op == kVarp || op == kDevsq;
    if (!IsConstantId(e[0]) || !IsPriceColumnWord(w) || e[2] != kMa || !isOutput(mid) || e[4] != kOutputAssign ||
        !IsConstantId(e[5]) || e[6] != w || !statistic || !IsConstantId(e[8]) || e[9] != kMultiply ||
        shared < kVariableBase || shared >= kVariableBase + variableCount || e[11] != kKeepShared || e[12] != mid ||
        (e[13] != kPlus && e[13] != kMinus) || !isOutput(up) || up == mid || e[15] != kOutputAssign ||
        e[16] != shared || e[17] != mid || (e[18] != kPlus && e[18] != kMinus) || !isOutput(down) || down == mid ||
        down == up || e[20] != kOutputAssign)
        return false;
    const int p = TruncInt(ConstantValue(e[0]));
    if (p != TruncInt(ConstantValue(e[5])) || p < (op == kStdp || op == kDevsq ? 1 : 2) || !MeanSharesSquareRuns(2))
        return false;
    const CachedEntry* column = FindCached(w);
    const int last = barCount - 1;
    if (!column || column->line->lastBar != last || column->line->firstBar < 0)
        return false;
    const int f = AddClamped(column->line->firstBar, int64_t(p) - 1);
    ARRAY_BE* lines[3] = {&outputLines[size_t(mid - kOutputBase)], &outputLines[size_t(up - kOutputBase)],
                          &outputLines[size_t(down - kOutputBase)]};
    if (f > last)
        return false;
    for (ARRAY_BE* line : lines) {
        if (!line->values || line->values == column->line->values)
            return false;
    }
    SlidingSquareRuns runs(column->line->values, p, f, last);
    const BandSweep sweep{lines[0]->values, lines[1]->values, lines[2]->values, 1.0 / double(p),
                          ConstantValue(e[8]), e[13] == kPlus, e[18] == kPlus, op, p};
    AdvanceBands(runs, last, sweep);
    for (ARRAY_BE* line : lines) {
        line->ResetToPlain();
        line->firstBar = f;
        line->lastBar = last;
    }
    operationsRun += 8;
    return true;
}
