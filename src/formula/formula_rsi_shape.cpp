// RSI's formula, `lc:=ref(c,p); rsi:sma(max(c-lc,z),n,m)/sma(abs(c-lc),n,m)*k`
// (any price word, names and numbers), computed in one loop over the bars:
// the change, its two averages, their quotient and its scaling on each bar,
// where the interpreter makes six passes with a line between each two. The
// operations and their order are those of the interpreter, so the values and
// ranges are its own, bit for bit; any other case (a period it refuses, too
// few bars for a valid line) runs through the interpreter.

#include "formula/formula_engine_internal.h"
#include "formula/formula_vocabulary.h"

#include <cmath>

using namespace formula_ids;
using namespace formula_engine;

bool CFormularComputeParent::RunRsiShape()
{
    // [p w REF lc :=] [k m n lc w - hv KEEP ABS SMA] [m n z hv MAX SMA] [/ * out :]
    if (!fuseRecurrences || !fuseFollowers || lastCode != 24 || !stack.empty())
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
    if (p <= 0 || n != TruncInt(ConstantValue(e[16])) || m != TruncInt(ConstantValue(e[15])) || !(n >= 1 && m >= 1 && m < n))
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
    // A denominator that counts as zero carries the previous quotient (0 on
    // the first bar); a numerator that counts as zero gives 0.
    double q = 0;
    auto quotient = [&q](double num, double den) {
        if (std::fabs(num) < kFormulaZero)
            q = 0.0;
        else if (!(std::fabs(den) < kFormulaZero))
            q = num / den;
        return q;
    };
    ARRAY_BE& line = outputLines[size_t(out - kOutputBase)];
    double* v = line.values;
    v[f] = quotient(up, all) * k;
    for (int i = f + 1; i <= last; ++i) {
        const double d = x[i] - x[i - p];
        all = all * keep + std::fabs(d) * share;
        up = up * keep + (d > z ? d : z) * share;
        v[i] = quotient(up, all) * k;
    }
    line.ResetToPlain();
    line.firstBar = f;
    line.lastBar = last;
    operationsRun += 10;
    return true;
}
