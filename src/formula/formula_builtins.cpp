// The interpreter's operations: arithmetic, comparisons, element-wise and
// moving-window functions, stop-and-reverse, signals and market-data words.

#include "formula/formula_engine_internal.h"
#include "formula/formula_vector_sweeps.h"
#include "formula/formula_vocabulary.h"
#include "formula/formula_window_sums.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace formula_ids;
using namespace formula_engine;

namespace {
// Window sums (and sums of squares) for i in [f, last], one bar at a time,
// for a result written over its own input; the totals and their
// re-anchoring are those of SlidingSumRuns (formula_window_sums.h).
template <bool kSquares, typename Out>
void SlidingMoments(const double* x, int w, int f, int last, Out out)
{
    const int every = std::max(w, 1024);
    double s1 = 0, s2 = 0, sa = 0, peak1 = 0, peak2 = 0, k = 0;
    int since = every;
    for (int i = f; i <= last; ++i) {
        const bool fresh = since >= every || !std::isfinite(s1) || (kSquares && !std::isfinite(s2)) ||
                           peak1 > 16 * sa || (kSquares && peak2 > 16 * s2);
        if (fresh) {
            k = x[i - w + 1];
            if (!std::isfinite(k))
                k = 0;
            s1 = s2 = sa = 0;
            for (int j = i - w + 1; j <= i; ++j) {
                const double d = x[j] - k;
                s1 += d;
                sa += std::fabs(d);
                if constexpr (kSquares)
                    s2 += d * d;
            }
            peak1 = sa;
            peak2 = s2;
            since = 0;
        } else {
            const double din = x[i] - k, dout = x[i - w] - k;
            s1 += din - dout;
            sa += std::fabs(din) - std::fabs(dout);
            peak1 = std::max(peak1, sa);
            if constexpr (kSquares) {
                s2 += din * din - dout * dout;
                peak2 = std::max(peak2, s2);
            }
        }
        ++since;
        out(i, s1, s2, k);
    }
}

double FreshSum(const double* x, int from, int to)
{
    double s = 0;
    for (int j = from; j <= to; ++j)
        s += x[j];
    return s;
}

// Rightmost index in [lo, hi] whose value is <= t in a min-tree over p.
struct MinTree {
    int n = 0;
    std::vector<double> tree;
    void Build(const double* p, int count)
    {
        n = 1;
        while (n < count)
            n <<= 1;
        tree.assign(size_t(2 * n), INFINITY);
        for (int i = 0; i < count; ++i)
            tree[size_t(n + i)] = p[i];
        for (int i = n - 1; i >= 1; --i)
            tree[size_t(i)] = std::fmin(tree[size_t(2 * i)], tree[size_t(2 * i + 1)]);
    }
    int Rightmost(int node, int nl, int nr, int lo, int hi, double t) const
    {
        if (nr < lo || nl > hi || !(tree[size_t(node)] <= t))
            return -1;
        if (nl == nr)
            return nl;
        const int mid = (nl + nr) / 2;
        const int r = Rightmost(2 * node + 1, mid + 1, nr, lo, hi, t);
        return r >= 0 ? r : Rightmost(2 * node, nl, mid, lo, hi, t);
    }
    int Query(int lo, int hi, double t) const { return lo > hi ? -1 : Rightmost(1, 0, n - 1, lo, hi, t); }
};

// The highest (lowest) of x[from..to], the first of equal values kept.
template <bool kHigh>
double ScanExtreme(const double* x, int from, int to)
{
    double m = x[from];
    for (int j = from + 1; j <= to; ++j)
        m = (kHigh ? x[j] > m : x[j] < m) ? x[j] : m;
    return m;
}

}  // namespace

int CFormularComputeParent::Dispatch(int op)
{
    switch (op) {
    case kOutputAssign:
    case kVariableAssign:
        return OpAssign(op);
    case kKeepShared:
        return OpKeepShared();
    case kOr:
    case kAnd:
    case kGreater:
    case kLess:
    case kGreaterEqual:
    case kLessEqual:
    case kEqual:
    case kNotEqual:
    case kMax:
    case kMin:
    case kMod:
    case kPow:
        return OpBinary(op);
    case kPlus:
    case kMinus:
    case kMultiply:
    case kDivide:
    case kMultiplyNegated:
    case kDivideNegated:
        return OpArith(op);
    case kAbs:
    case kExp:
    case kReverse:
    case kLn:
    case kNot:
    case kSgn:
    case kLog:
    case kSqrt:
        return OpUnary(op);
    case kIf:
        return OpIf();
    case kAvedev:
    case kCount:
    case kDevsq:
    case kStd:
    case kStdp:
    case kVarp:
    case kVar:
        return OpFixedWindow(op);
    case kHhv:
    case kLlv:
    case kRef:
    case kMa:
    case kSum:
        return OpPerBarWindow(op);
    case kEma:
        return OpEma();
    case kSma:
        return OpSma();
    case kCross:
        return OpCross();
    case kSumbars:
        return OpSumbars();
    case kSar:
    case kSarturn:
        return OpSar(op);
    case kBidPrice:
    case kBidVol:
    case kAskPrice:
    case kAskVol:
        return OpMarketWord(op);
    case kFinance:
    case kDynainfo:
        return OpFinance();
    default:
        break;
    }
    if (op >= kExtendedFirst && op <= kExtendedLast)
        return EvalExtFunction(op);
    if (op >= kStringFirst && op <= 8899)
        return 1;  // a double-quoted text used as an operation
    return kNotAnOperation;
}

int CFormularComputeParent::OpAssign(int op)
{
    const int target = PopId();
    const Operand value = Arg();
    ARRAY_BE* dest = nullptr;
    if (op == kOutputAssign && target >= kOutputBase && target < kOutputBase + outputCount)
        dest = &outputLines[target - kOutputBase];
    else if (op == kVariableAssign && target >= kVariableBase && target < kVariableBase + variableCount)
        dest = &variables[target - kVariableBase];
    if (!dest)
        return 0;
    const bool consumed = value.line >= &holders_[0] && value.line <= &holders_.back() && value->values;
    if (consumed && value->values == dest->values) {
        // Computed in place into the caller's line: the buffer stays there.
        ARRAY_BE& h = const_cast<ARRAY_BE&>(*value.line);
        h.values = nullptr;
        const int rc = value->RangeValid(barCount) ? 0 : kFormulaRangeInvalid;
        if (rc == 0) {
            dest->Assign(h, barCount);
        } else {
            dest->firstBar = h.firstBar;
            dest->lastBar = h.lastBar;
        }
        return rc;
    }
    if (!value->RangeValid(barCount)) {
        dest->firstBar = value->firstBar;
        dest->lastBar = value->lastBar;
        return kFormulaRangeInvalid;
    }
    if (consumed && !IsCallerOutput(dest)) {
        // A consumed temporary hands its buffer over instead of being copied.
        ARRAY_BE& h = const_cast<ARRAY_BE&>(*value.line);
        double* mine = dest->values;
        dest->values = h.values;
        h.values = nullptr;
        dest->Assign(h, barCount);
        h.values = mine;
        return 0;
    }
    if (value.line != dest)
        dest->Assign(*value, barCount);
    return 0;
}

int CFormularComputeParent::OpKeepShared()
{
    const int target = PopId();
    const Operand value = Arg();
    if (target < kVariableBase || target >= kVariableBase + variableCount)
        return 0;
    ARRAY_BE& dest = variables[size_t(target - kVariableBase)];
    if (value.line >= &holders_[0] && value.line <= &holders_.back() && value->values) {
        // The consumed temporary's buffer becomes the variable's.
        ARRAY_BE& h = const_cast<ARRAY_BE&>(*value.line);
        double* mine = dest.values;
        dest.values = h.values;
        h.values = nullptr;
        dest.Assign(h, barCount);
        h.values = mine;
    } else if (value.line != &dest) {
        dest.Assign(*value, barCount);
    }
    PushId(target);
    return 0;
}

int CFormularComputeParent::OpBinary(int op)
{
    elementWise_ = true;
    const Operand A = Arg(false);
    const Operand B = Arg(false);
    ARRAY_BE& r = NewResult(std::max(A->firstBar, B->firstBar), std::min(A->lastBar, B->lastBar));
    if (!r.RangeValid(barCount))
        return PushResult(r);
    const double* a = A->values;
    const double* b = B->values;
    double* v = r.values;
    const int f = r.firstBar, l = r.lastBar;
    // A constant side is one number (its line may hold it on its first bar only).
    const double an = A.constant ? a[A->firstBar] : 0.0, bn = B.constant ? b[B->firstBar] : 0.0;
    auto each = [&](auto fn) {
        if (A.constant && B.constant) {
            const double x = fn(an, bn);
            for (int i = f; i <= l; ++i)
                v[i] = x;
        } else if (A.constant) {
            for (int i = f; i <= l; ++i)
                v[i] = fn(an, b[i]);
        } else if (B.constant) {
            for (int i = f; i <= l; ++i)
                v[i] = fn(a[i], bn);
        } else {
            for (int i = f; i <= l; ++i)
                v[i] = fn(a[i], b[i]);
        }
    };
    switch (op) {
    case kAnd: each([](double x, double y) { return x != 0 && y != 0 ? 1.0 : 0.0; }); break;
    case kOr: each([](double x, double y) { return x != 0 || y != 0 ? 1.0 : 0.0; }); break;
    case kGreater: each([](double x, double y) { return x > y ? 1.0 : 0.0; }); break;
    case kLess: each([](double x, double y) { return x < y ? 1.0 : 0.0; }); break;
    case kGreaterEqual: each([](double x, double y) { return x >= y ? 1.0 : 0.0; }); break;
    case kLessEqual: each([](double x, double y) { return x <= y ? 1.0 : 0.0; }); break;
    case kEqual: each([](double x, double y) { return x == y ? 1.0 : 0.0; }); break;
    case kNotEqual: each([](double x, double y) { return x != y ? 1.0 : 0.0; }); break;
    case kMax: each([](double x, double y) { return x > y ? x : y; }); break;
    case kMin: each([](double x, double y) { return x < y ? x : y; }); break;
    case kPow: each([](double x, double y) { return std::pow(x, y); }); break;
    case kMod:
        // The integer quotient of the truncated operands (stored formulas rely
        // on it); a divisor that truncates to 0 gives 0.
        each([](double x, double y) {
            const double d = std::trunc(y);
            return d == 0 ? 0.0 : std::trunc(std::trunc(x) / d);
        });
        break;
    default: break;
    }
    return PushResult(r);
}

int CFormularComputeParent::OpArith(int op)
{
    elementWise_ = true;
    const Operand A = Arg(false);
    const Operand B = Arg(false);
    ARRAY_BE& r = NewResult(0, 0);
    auto combine = [&](ARRAY_BE::Arith how) {
        if (valuesDeferred_)
            r.CombineFrame(*A, *B);
        else
            r.CombineLines(*A, A.constant, *B, B.constant, how);
    };
    switch (op) {
    case kPlus: combine(ARRAY_BE::Arith::Add); break;
    case kMinus: combine(ARRAY_BE::Arith::Sub); break;
    case kMultiply: combine(ARRAY_BE::Arith::Mul); break;
    case kDivide: combine(ARRAY_BE::Arith::Div); break;
    case kMultiplyNegated:
        combine(ARRAY_BE::Arith::Mul);
        r.MultiplyByScalar(-1.0f, r);
        break;
    case kDivideNegated:
        combine(ARRAY_BE::Arith::Div);
        r.DivideByScalar(r, -1.0f);
        break;
    default: break;
    }
    return PushResult(r);
}

// A sum, difference, product or quotient read at once by a multiplication
// by, MAX or MIN with the constant under its operands, or by ABS: one sweep
// with the values, range, kind and text of the two operations run one after
// the other.
int CFormularComputeParent::OpArithThen(int op, int next)
{
    elementWise_ = true;
    const Operand A = Arg(false);
    const Operand B = Arg(false);
    const bool withConstant = next != kAbs;
    const Operand K = withConstant ? Arg(false) : Operand{};
    ARRAY_BE& r = NewResult(0, 0);
    const ARRAY_BE::Arith how = op == kPlus     ? ARRAY_BE::Arith::Add
                                : op == kMinus  ? ARRAY_BE::Arith::Sub
                                : op == kDivide ? ARRAY_BE::Arith::Div
                                                : ARRAY_BE::Arith::Mul;
    const ARRAY_BE::Then then = next == kMultiply ? ARRAY_BE::Then::Times
                                : next == kMax    ? ARRAY_BE::Then::Max
                                : next == kMin    ? ARRAY_BE::Then::Min
                                                  : ARRAY_BE::Then::Abs;
    const double k = withConstant ? K->values[K->firstBar] : 0.0;
    const bool distribution = A->kind == kLineDistribution || B->kind == kLineDistribution;
    // Written straight into a line whose values a fused loop has just made
    // (MACD's histogram): the range alone.
    if (prefilled_.line && prefilled_.pc == stepPc_ && r.values == prefilled_.line->values && next == kMultiply)
        r.CombineFrame(*A, *B);
    else
        r.CombineLinesThen(*A, A.constant, *B, B.constant, how, then, k);
    prefilled_ = Histogram{};
    if (next == kMultiply) {
        r.CombineFrame(r, *K);
        return PushResult(r);
    }
    // MAX, MIN and ABS give a plain line over their operands' bars.
    const int first = withConstant ? std::max(r.firstBar, K->firstBar) : r.firstBar;
    const int last = withConstant ? std::min(r.lastBar, K->lastBar) : r.lastBar;
    r.ResetToPlain();
    r.firstBar = first;
    r.lastBar = last;
    if (distribution && r.RangeValid(barCount)) {
        // A cells' line computes no values: the second operation reads the
        // buffer as it stands, as it would alone.
        double* v = r.values;
        for (int i = first; i <= last; ++i)
            v[i] = then == ARRAY_BE::Then::Max   ? (v[i] > k ? v[i] : k)
                   : then == ARRAY_BE::Then::Min ? (v[i] < k ? v[i] : k)
                                                 : std::fabs(v[i]);
    }
    return PushResult(r);
}

int CFormularComputeParent::OpUnary(int op)
{
    elementWise_ = true;
    const Operand A = Arg();
    ARRAY_BE& r = NewResult(A->firstBar, A->lastBar);
    if (!r.RangeValid(barCount))
        return PushResult(r);
    const double* a = A->values;
    double* v = r.values;
    const int f = r.firstBar, l = r.lastBar;
    auto each = [&](auto fn) {
        for (int i = f; i <= l; ++i)
            v[i] = fn(a[i]);
    };
    switch (op) {
    case kAbs: each([](double x) { return std::fabs(x); }); break;
    case kExp: each([](double x) { return std::exp(x); }); break;
    case kReverse: r.SubtractFromScalar(0.0f, *A); break;
    case kNot: each([](double x) { return std::trunc(x) == 0 ? 1.0 : 0.0; }); break;
    case kSgn:
        each([](double x) {
            const double t = std::trunc(x);
            return t > 0 ? 1.0 : (t < 0 ? -1.0 : 0.0);
        });
        break;
    case kLn:
    case kLog:
        for (int i = f; i <= l; ++i) {
            if (!(a[i] > 0)) {
                PushResult(r);
                return op - 8000;
            }
            v[i] = op == kLn ? std::log(a[i]) : std::log10(a[i]);
        }
        break;
    case kSqrt:
        for (int i = f; i <= l; ++i) {
            if (a[i] < 0) {
                if (i == f) {
                    PushResult(r);
                    return 12;
                }
                v[i] = v[i - 1];  // the last good root is carried forward
            } else {
                v[i] = std::sqrt(a[i]);
            }
        }
        break;
    default: break;
    }
    return PushResult(r);
}

int CFormularComputeParent::OpIf()
{
    elementWise_ = true;
    const Operand Q = Arg();
    const Operand T = Arg();
    const Operand E = Arg();
    ARRAY_BE& r = NewResult(std::max({Q->firstBar, T->firstBar, E->firstBar}),
                            std::min({Q->lastBar, T->lastBar, E->lastBar}));
    if (r.RangeValid(barCount)) {
        for (int i = r.firstBar; i <= r.lastBar; ++i)
            r.values[i] = std::trunc(Q->values[i]) != 0 ? T->values[i] : E->values[i];
    }
    return PushResult(r);
}

namespace {
// The period argument's value at its own first bar, truncated; -1 when the
// argument has no valid range.
int FirstValuePeriod(const ARRAY_BE& n, int barCount)
{
    if (!n.RangeValid(barCount))
        return -1;
    return TruncInt(n.values[n.firstBar]);
}

// The largest truncated value over the argument's range, raised to at least
// 1 unless it is the value at the first bar.
int LargestValuePeriod(const ARRAY_BE& n, bool constant, int barCount)
{
    if (!n.RangeValid(barCount))
        return -1;
    const int first = TruncInt(n.values[n.firstBar]);
    if (constant)
        return first;
    int most = first;
    for (int i = n.firstBar + 1; i <= n.lastBar; ++i)
        most = std::max(most, TruncInt(n.values[i]));
    return most == first ? most : std::max(most, 1);
}
}  // namespace

int CFormularComputeParent::OpFixedWindow(int op)
{
    const Operand X = Arg();
    const Operand N = Arg(false);
    const int n = FirstValuePeriod(*N, barCount);
    int least = 1;
    if (op == kStd || op == kVar || op == kVarp)
        least = 2;
    else if (op == kCount)
        least = 0;
    if (n < least)
        return op - 8000;
    if (op == kCount && n == 0) {
        ARRAY_BE& r = NewResult(X->firstBar, X->lastBar);
        if (r.RangeValid(barCount)) {
            for (int i = r.firstBar; i <= r.lastBar; ++i)
                r.values[i] = i + 1;
        }
        return PushResult(r);
    }
    ARRAY_BE& r = NewResult(AddClamped(X->firstBar, int64_t(n) - 1), X->lastBar);
    if (!r.RangeValid(barCount) || !X->RangeValid(barCount))
        return PushResult(r);
    const double* x = X->values;
    double* v = r.values;
    const int f = r.firstBar, l = r.lastBar;
    const double dn = n;
    switch (op) {
    case kCount: {
        int c = 0;
        for (int j = f - n + 1; j <= f; ++j)
            c += x[j] != 0 ? 1 : 0;
        v[f] = c;
        for (int i = f + 1; i <= l; ++i) {
            c += (x[i] != 0 ? 1 : 0) - (x[i - n] != 0 ? 1 : 0);
            v[i] = c;
        }
        break;
    }
    case kAvedev:
        for (int i = f; i <= l; ++i) {
            const double m = FreshSum(x, i - n + 1, i) / dn;
            double s = 0;
            for (int j = i - n + 1; j <= i; ++j)
                s += std::fabs(x[j] - m);
            v[i] = s / dn;
        }
        break;
    default: {
        // One sweep per statistic over each piece of sums, so the loop
        // carries no choice and vectorises.
        if (v != x) {
            SlidingSquareRuns runs(x, n, f, l);
            AdvanceStatistics(runs, l, v, 0, op, n);
            break;
        }
        WithWindowStatistic(op, n, [&](auto stat) {
            SlidingMoments<true>(x, n, f, l, [&](int i, double s1, double s2, double) { v[i] = stat(s1, s2); });
        });
        break;
    }
    }
    return PushResult(r);
}

int CFormularComputeParent::OpPerBarWindow(int op)
{
    const Operand X = Arg();
    const Operand N = Arg(false);
    const int p = LargestValuePeriod(*N, N.constant, barCount);
    const bool refuse = (op == kMa || op == kRef) ? p <= 0 : p < 0;
    if (refuse)
        return op - 8000;
    int first = X->firstBar;
    if (op == kMa || (op == kSum && p > 0))
        first = AddClamped(X->firstBar, int64_t(p) - 1);
    else if (op == kRef)
        first = AddClamped(X->firstBar, p);
    ARRAY_BE& r = NewResult(first, X->lastBar);
    if (!r.RangeValid(barCount) || !X->RangeValid(barCount)) {
        const int rc = PushResult(r);
        return op == kSum ? 0 : rc;
    }
    const double* x = X->values;
    const double* nv = N->values;
    double* v = r.values;
    const int f = r.firstBar, l = r.lastBar, x0 = X->firstBar;
    const int n0 = N->firstBar, n1 = N->lastBar;
    // The window on bar i: the period's own value there, at least 1 and at
    // most p; outside the period line's range, p itself.
    auto width = [&](int i) {
        if (N.constant || i < n0 || i > n1)
            return std::max(p, 1);
        return std::clamp(TruncInt(nv[i]), 1, std::max(p, 1));
    };
    bool uniform = N.constant;
    if (!uniform && p > 0) {
        uniform = true;
        for (int i = f; i <= l && uniform; ++i)
            uniform = width(i) == p;
    }

    if (p == 0 && (op == kSum || op == kHhv || op == kLlv)) {
        v[f] = x[f];
        for (int i = f + 1; i <= l; ++i) {
            if (op == kSum)
                v[i] = x[i] + v[i - 1];
            else if (op == kHhv)
                v[i] = x[i] > v[i - 1] ? x[i] : v[i - 1];
            else
                v[i] = x[i] < v[i - 1] ? x[i] : v[i - 1];
        }
        return PushResult(r);
    }

    switch (op) {
    case kMa:
    case kSum:
        if (uniform && v != x) {
            const double dp = p;
            if (op == kMa) {
                // A multiplication by the reciprocal: at most the last bit of
                // the mean differs from the division's, and the divider would
                // be the slowest unit of the sweep.
                if (N.constant && MeanSharesSquareRuns(stepPc_)) {
                    SlidingSquareRuns runs(x, p, f, l);
                    AdvanceMeansOfSquares(runs, l, v, 0, 1.0 / dp);
                } else {
                    SlidingSumRuns runs(x, p, f, l);
                    AdvanceMeans(runs, l, v, 0, 1.0 / dp);
                }
            } else {
                SlidingSumRuns runs(x, p, f, l);
                AdvanceSums(runs, l, v, 0, p);
            }
        } else if (uniform) {
            const double dp = p;
            SlidingMoments<false>(x, p, f, l, [&](int i, double s1, double, double k) {
                v[i] = op == kMa ? k + s1 / dp : s1 + k * dp;
            });
        } else {
            for (int i = f; i <= l; ++i) {
                const int w = width(i);
                const double s = FreshSum(x, i - w + 1, i);
                v[i] = op == kMa ? s / w : s;
            }
        }
        break;
    case kRef:
        if (uniform && v != x) {
            std::copy(x + f - p, x + l - p + 1, v + f);
            break;
        }
        for (int i = f; i <= l; ++i)
            v[i] = x[i - width(i)];
        break;
    case kHhv:
    case kLlv:
        if (uniform) {
            if (op == kHhv)
                WindowHighs(x, x0, p, f, l, v);
            else
                WindowLows(x, x0, p, f, l, v);
        } else {
            for (int i = f; i <= l; ++i) {
                const int from = std::max(x0, i - width(i) + 1);
                v[i] = op == kHhv ? ScanExtreme<true>(x, from, i) : ScanExtreme<false>(x, from, i);
            }
        }
        break;
    default: break;
    }
    return PushResult(r);
}

int CFormularComputeParent::OpEma()
{
    EmaRun run;
    const int rc = StartEma(run);
    if (run.pending && deferEmas_) {
        run.third = true;
        deferredEmas_.push_back(run);
        return rc;
    }
    if (run.pending) {
        double* v = run.v;
        const double* x = run.x;
        // The previous value stays in a register: v may be x, so read
        // through memory it would wait on the store before.
        double y = x[run.f];
        v[run.f] = y;
        const double keep = run.keep, alpha = run.alpha;
        for (int i = run.f + 1; i <= run.l; ++i) {
            y = y * keep + x[i] * alpha;
            v[i] = y;
        }
    }
    return rc;
}

// Two EMAs met one after the other, the second of a data word or a named
// line (MACD's two averages): their recurrences advance in one loop, each
// waiting on its own previous value, so the two chains overlap.
int CFormularComputeParent::OpEmaPair(int nextPeriod, int nextLine)
{
    EmaRun a, b;
    const int rcA = StartEma(a);
    if (rcA != 0 && rcA != kFormulaRangeInvalid)
        return rcA;
    // The first one's consumed argument stays held until both have run.
    PushId(nextPeriod);
    PushId(nextLine);
    const int rcB = StartEma(b);
    if (deferEmas_) {
        for (const EmaRun* e : {&a, &b})
            if (e->pending)
                deferredEmas_.push_back(*e);
        return rcB != 0 ? rcB : rcA;
    }
    if (a.pending) {
        a.v[a.f] = a.x[a.f];
        ++a.f;
    }
    if (b.pending) {
        b.v[b.f] = b.x[b.f];
        ++b.f;
    }
    auto step = [](EmaRun& e, int i) { e.v[i] = e.v[i - 1] * e.keep + e.x[i] * e.alpha; };
    if (a.pending && b.pending) {
        // Each alone up to where both have started, then side by side.
        const int from = std::max(a.f, b.f);
        for (EmaRun* e : {&a, &b}) {
            for (; e->f < from && e->f <= e->l; ++e->f)
                step(*e, e->f);
        }
        const int to = std::min(a.l, b.l);
        double* va = a.v;
        double* vb = b.v;
        const double* xa = a.x;
        const double* xb = b.x;
        const double aa = a.alpha, ab = b.alpha, ka = a.keep, kb = b.keep;
        // Each chain's last value in a register: through memory the two
        // would wait on each other's stores.
        double ya = from > 0 ? va[from - 1] : 0, yb = from > 0 ? vb[from - 1] : 0;
        int i = from;
        for (; i <= to; ++i) {
            ya = ya * ka + xa[i] * aa;
            yb = yb * kb + xb[i] * ab;
            va[i] = ya;
            vb[i] = yb;
        }
        a.f = std::max(a.f, i);
        b.f = std::max(b.f, i);
    }
    for (EmaRun* e : {&a, &b}) {
        if (!e->pending)
            continue;
        for (; e->f <= e->l; ++e->f)
            step(*e, e->f);
    }
    return rcB != 0 ? rcB : rcA;
}

int CFormularComputeParent::StartEma(EmaRun& run)
{
    run.pending = false;
    // Bar i of the average is written after bar i of its inputs is read.
    elementWise_ = true;
    const Operand X = Arg();
    const Operand N = Arg(false);
    const int n = FirstValuePeriod(*N, barCount);
    if (n <= 0)
        return kEma - 8000;
    ARRAY_BE& r = NewResult(AddClamped(X->firstBar, int64_t(n) - 1), X->lastBar);
    if (!r.RangeValid(barCount) || !X->RangeValid(barCount))
        return PushResult(r);
    const double* x = X->values;
    const double* nv = N->values;
    double* v = r.values;
    const int f = r.firstBar, l = r.lastBar;
    if (N.constant) {
        const double alpha = 2.0 / std::max(1, TruncInt(double(n) + 1.0));
        run = EmaRun{x, v, f, l, alpha, 1.0 - alpha, true};
    } else {
        v[f] = x[f];
        for (int i = f + 1; i <= l; ++i) {
            const double per = (i >= N->firstBar && i <= N->lastBar) ? nv[i] : double(n);
            const int d = std::max(1, TruncInt(per + 1.0));
            v[i] = v[i - 1] + 2.0 * (x[i] - v[i - 1]) / d;
        }
    }
    return PushResult(r);
}

int CFormularComputeParent::OpSma()
{
    // Bar j of the average is written after bar j of x is read (the first
    // bar's window is summed before the first bar is written).
    elementWise_ = true;
    const Operand X = Arg();
    const Operand N = Arg(false);
    const Operand M = Arg(false);
    const int n = FirstValuePeriod(*N, barCount);
    const int m = FirstValuePeriod(*M, barCount);
    if (!(n >= 1 && m >= 1 && m < n))
        return kSma - 8000;
    ARRAY_BE& r = NewResult(AddClamped(X->firstBar, int64_t(n) - 1), X->lastBar);
    if (!r.RangeValid(barCount) || !X->RangeValid(barCount))
        return PushResult(r);
    const double dn = n, keep = n - m, dm = m;
    // (y * (n - m) + x * m) / n with the division folded into the factors:
    // the recurrence damps each step's rounding, and the chain from bar to
    // bar is one multiply-add instead of one that waits on a division.
    const SmaRun run{X->values, r.values, r.firstBar, r.lastBar, n, keep / dn, dm / dn};
    if (deferSmas_)
        deferredSmas_.push_back(run);
    else
        RunSmaAlone(run);
    return PushResult(r);
}

void CFormularComputeParent::RunSmaAlone(const SmaRun& s)
{
    double y = FreshSum(s.x, s.f - s.n + 1, s.f) / double(s.n);
    s.v[s.f] = y;
    for (int j = s.f + 1; j <= s.l; ++j) {
        y = y * s.keepShare + s.x[j] * s.newShare;
        s.v[j] = y;
    }
}

// Two SMAs left pending advance in one loop, each waiting only on its own
// previous value, so the two chains overlap; each run's steps are those it
// makes alone.
void CFormularComputeParent::RunSmaLoops()
{
    if (deferredSmas_.size() != 2) {
        for (const SmaRun& s : deferredSmas_)
            RunSmaAlone(s);
        deferredSmas_.clear();
        return;
    }
    SmaRun& a = deferredSmas_[0];
    SmaRun& b = deferredSmas_[1];
    // Both first values before either is written: a result may be written
    // over its own input.
    double ya = FreshSum(a.x, a.f - a.n + 1, a.f) / double(a.n);
    double yb = FreshSum(b.x, b.f - b.n + 1, b.f) / double(b.n);
    a.v[a.f] = ya;
    b.v[b.f] = yb;
    const int from = std::max(a.f, b.f) + 1, to = std::min(a.l, b.l);
    auto alone = [](const SmaRun& s, double y, int first, int last) {
        for (int j = first; j <= last; ++j) {
            y = y * s.keepShare + s.x[j] * s.newShare;
            s.v[j] = y;
        }
        return y;
    };
    // Each alone up to where both have started, then side by side, then
    // what is left of the longer one.
    ya = alone(a, ya, a.f + 1, std::min(a.l, from - 1));
    yb = alone(b, yb, b.f + 1, std::min(b.l, from - 1));
    const double* xa = a.x;
    const double* xb = b.x;
    double* va = a.v;
    double* vb = b.v;
    const double ka = a.keepShare, na = a.newShare, kb = b.keepShare, nb = b.newShare;
    int j = from;
    for (; j <= to; ++j) {
        ya = ya * ka + xa[j] * na;
        yb = yb * kb + xb[j] * nb;
        va[j] = ya;
        vb[j] = yb;
    }
    alone(a, ya, std::max(j, a.f + 1), a.l);
    alone(b, yb, std::max(j, b.f + 1), b.l);
    deferredSmas_.clear();
}

// The first SMA's values reach its line (the line took its buffer, or copied
// it before the values were made); a second SMA reading that buffer then
// advances beside it, else runs after it. A blend of the two (KDJ's J) is
// made in the joint loop, as its own operations would make it: true then.
bool CFormularComputeParent::RunSmaChainLoops(ARRAY_BE& line, const Blend& blend)
{
    if (deferredSmas_.empty())
        return false;
    const SmaRun a = deferredSmas_[0];
    auto settle = [&] {
        if (line.values != a.v && line.values && line.RangeValid(barCount) && line.firstBar == a.f &&
            line.lastBar == a.l)
            std::copy(a.v + a.f, a.v + a.l + 1, line.values + a.f);
    };
    if (deferredSmas_.size() != 2 || deferredSmas_[1].x != a.v || deferredSmas_[1].f < a.f ||
        deferredSmas_[1].l > a.l) {
        RunSmaAlone(a);
        settle();
        for (size_t i = 1; i < deferredSmas_.size(); ++i)
            RunSmaAlone(deferredSmas_[i]);
        deferredSmas_.clear();
        return false;
    }
    const SmaRun b = deferredSmas_[1];
    deferredSmas_.clear();
    // The first alone up to the second's first bar, whose window it fills.
    double ya = FreshSum(a.x, a.f - a.n + 1, a.f) / double(a.n);
    a.v[a.f] = ya;
    int j = a.f + 1;
    for (; j <= b.f; ++j) {
        ya = ya * a.keepShare + a.x[j] * a.newShare;
        a.v[j] = ya;
    }
    double yb = FreshSum(b.x, b.f - b.n + 1, b.f) / double(b.n);
    b.v[b.f] = yb;
    const double* xa = a.x;
    double* va = a.v;
    double* vb = b.v;
    const double ka = a.keepShare, na = a.newShare, kb = b.keepShare, nb = b.newShare;
    if (blend.line) {
        // The blend on each bar of the second average.
        double* out = blend.line;
        const Blend mix = blend;
        out[b.f] = mix.Of(ya, yb);  // ya is the first's value on b.f
        for (; j <= b.l; ++j) {
            ya = ya * ka + xa[j] * na;
            va[j] = ya;
            yb = yb * kb + ya * nb;  // ya is b.x[j]
            vb[j] = yb;
            out[j] = mix.Of(ya, yb);
        }
    } else {
        for (; j <= b.l; ++j) {
            ya = ya * ka + xa[j] * na;
            va[j] = ya;
            yb = yb * kb + ya * nb;  // ya is b.x[j]
            vb[j] = yb;
        }
    }
    for (; j <= a.l; ++j) {
        ya = ya * ka + xa[j] * na;
        va[j] = ya;
    }
    settle();
    return blend.line != nullptr;
}

int CFormularComputeParent::OpCross()
{
    const Operand A = Arg();
    const Operand B = Arg();
    ARRAY_BE& r = NewResult(AddClamped(std::max(A->firstBar, B->firstBar), 1), std::min(A->lastBar, B->lastBar));
    if (r.RangeValid(barCount)) {
        const double* a = A->values;
        const double* b = B->values;
        for (int i = r.firstBar; i <= r.lastBar; ++i)
            r.values[i] = (b[i - 1] > a[i - 1] && a[i] > b[i]) ? 1.0 : 0.0;
    }
    return PushResult(r);
}

int CFormularComputeParent::OpSumbars()
{
    const Operand X = Arg();
    const Operand A = Arg();
    ARRAY_BE& r = NewResult(X->firstBar, X->lastBar);
    if (!r.RangeValid(barCount)) {
        PushResult(r);
        return 0;
    }
    const double* x = X->values;
    const double a = A->values[r.firstBar];
    double* v = r.values;
    const int f = r.firstBar, l = r.lastBar;
    // Bars are added backwards one by one for a short stretch; past it the
    // prefix sums and a min-tree find the same bar without a quadratic walk.
    constexpr int kDirect = 64;
    std::vector<double> prefix;  // prefix[k + 1] = x[f] + ... + x[f + k]
    MinTree tree;
    for (int i = f; i <= l; ++i) {
        double s = 0;
        int j = i;
        int result = -1;
        for (; j >= f && i - j < kDirect; --j) {
            s += x[j];
            if (s >= a) {
                result = i - j;
                break;
            }
        }
        if (result < 0 && j < f)
            result = i - f;
        if (result < 0) {
            if (prefix.empty()) {
                prefix.resize(size_t(l - f + 2));
                prefix[0] = 0;
                for (int k = f; k <= l; ++k)
                    prefix[size_t(k - f + 1)] = prefix[size_t(k - f)] + x[k];
                tree.Build(prefix.data(), int(prefix.size()));
            }
            // Largest k (prefix index) in [0, j - f] with prefix[k] <= P(i) - a:
            // the sum x[f + k .. i] reaches a.
            const int k = tree.Query(0, j - f, prefix[size_t(i - f + 1)] - a);
            result = k >= 0 ? i - (f + k) : i - f;
        }
        v[i] = result;
    }
    PushResult(r);
    return 0;
}

int CFormularComputeParent::OpSar(int op)
{
    const Operand N = Arg(false);
    const Operand S = Arg(false);
    const Operand M = Arg(false);
    const int code = op - 8000;
    if (!N->RangeValid(barCount) || !S->RangeValid(barCount) || !M->RangeValid(barCount))
        return code;
    const int n = TruncInt(N->values[N->firstBar]);
    const double s = S->values[S->firstBar] / 100.0;
    const double m = M->values[M->firstBar] / 100.0;
    const double tol = 1e-9;
    const bool turn = op == kSarturn;
    const double sLow = turn ? 0.01 : 0.001, mLow = turn ? 0.1 : 0.01;
    if (!(n >= 1 && s >= sLow - tol && s <= 0.05 + tol && m >= mLow - tol && m <= 0.8 + tol))
        return code;
    ARRAY_BE& r = NewResult(AddClamped(N->firstBar, int64_t(n) - 1), N->lastBar);
    if (!r.RangeValid(barCount) || !bars)
        return PushResult(r) == 0 && bars ? 0 : kFormulaRangeInvalid;
    const KLineItem* b = bars;
    double* v = r.values;
    const int f = r.firstBar;
    enum { StartUp, StartDown, Up, Down } state =
        double(b[f].close) > double(b[f - n + 1].close) ? StartUp : StartDown;
    double af = 0, ep = 0, sar = 0;
    for (int i = f; i <= r.lastBar; ++i) {
        switch (state) {
        case StartUp:
        case StartDown: {
            double lo = b[i].low, hi = b[i].high;
            for (int j = i - n + 1; j < i; ++j) {
                lo = std::min(lo, double(b[j].low));
                hi = std::max(hi, double(b[j].high));
            }
            const bool up = state == StartUp;
            sar = up ? lo : hi;
            ep = up ? hi : lo;
            af = 0;
            state = up ? Up : Down;
            break;
        }
        case Up: {
            const double prev = sar;
            if (!turn) {
                af += s;
            } else if (double(b[i].high) > ep) {
                ep = b[i].high;
                af += s;
            }
            af = std::min(af, m);
            if (b[i].high > b[i - 1].high)
                sar = prev + af * (double(b[i - 1].high) - prev);
            if (prev >= double(b[i].close))
                state = StartDown;
            break;
        }
        case Down: {
            const double prev = sar;
            if (!turn) {
                af += s;
            } else if (double(b[i].low) < ep) {
                ep = b[i].low;
                af += s;
            }
            af = std::min(af, m);
            if (b[i].low < b[i - 1].low)
                sar = prev + af * (double(b[i - 1].low) - prev);
            if (double(b[i].close) >= prev)
                state = StartUp;
            break;
        }
        }
        v[i] = sar;
    }
    return PushResult(r);
}

int CFormularComputeParent::OpMarketWord(int)
{
    const Operand L = Arg();
    ARRAY_BE& r = NewResult(L->firstBar, L->lastBar);
    // No quote source backs these words: their values are 0.
    if (r.RangeValid(barCount))
        std::fill(r.values + r.firstBar, r.values + r.lastBar + 1, 0.0);
    const int rc = PushResult(r);
    if (period == 25 && companion && barCount != companion->BarCount())
        return kFormulaRangeInvalid;
    return rc;
}

int CFormularComputeParent::OpFinance()
{
    const Operand L = Arg();
    ARRAY_BE& r = NewResult(L->firstBar, L->lastBar);
    if (r.RangeValid(barCount))
        std::fill(r.values + r.firstBar, r.values + r.lastBar + 1, 0.0);
    PushResult(r);
    return 0;
}
