// The shipped default formula set: every formula loads from the installation
// tree, compiles, and computes what a naive reference of its published
// definition computes on a fixture of bars.
#include "formula/chart_entry/formular_compute_entry.h"
#include "formula/store/formular_store.h"
#include "formula_test_support.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace {

// A series with the first bar from which it has values (n when none).
struct S {
    // One value per bar of the fixture. Entries before first stay at the 0 that Make gave them and
    // carry no meaning, so every helper below starts its loop at or after the first of its inputs.
    std::vector<double> v;
    int first = 0;
};

// Fixture length and bars, shared by every helper. Both have to be set before References is
// called, because Field reads the bars at once and Make sizes each series with g_n. g_bars points
// at a vector local to the test, so the references can only be evaluated while that test runs.
int g_n = 0;
const std::vector<KLineItem>* g_bars = nullptr;

// The first bar is clamped to g_n. A window longer than the fixture therefore gives a series with
// no values, and the loops that start at first simply do nothing.
S Make(int first)
{
    return S{std::vector<double>(size_t(g_n), 0.0), std::min(first, g_n)};
}

// Takes a pointer to a member, so one function serves all six bar fields. The float is widened to
// double here and all later arithmetic is done in double.
S Field(float KLineItem::*f)
{
    S s = Make(0);
    for (int i = 0; i < g_n; ++i)
        s.v[size_t(i)] = (*g_bars)[size_t(i)].*f;
    return s;
}

// A constant has values from bar 0, so combining it with another series never delays that series'
// first bar.
S K(double x)
{
    S s = Make(0);
    std::fill(s.v.begin(), s.v.end(), x);
    return s;
}

// Numbers written with a point are single precision in the language.
S F(float x)
{
    return K(double(x));
}

// The result begins at the later of the two first bars, which is how the warm-up of nested
// formulas adds up. Ma(C, 12) starts at bar 11 and Ma(C, 26) at bar 25, so their difference starts
// at bar 25.
template <typename Fn>
S Zip(const S& a, const S& b, Fn fn)
{
    S r = Make(std::max(a.first, b.first));
    for (int i = r.first; i < g_n; ++i)
        r.v[size_t(i)] = fn(a.v[size_t(i)], b.v[size_t(i)]);
    return r;
}

S operator+(const S& a, const S& b) { return Zip(a, b, [](double x, double y) { return x + y; }); }
S operator-(const S& a, const S& b) { return Zip(a, b, [](double x, double y) { return x - y; }); }
S operator*(const S& a, const S& b) { return Zip(a, b, [](double x, double y) { return x * y; }); }
S operator/(const S& a, const S& b)
{
    // 0 for a tiny numerator, the previous result for a tiny denominator.
    S r = Make(std::max(a.first, b.first));
    for (int i = r.first; i < g_n; ++i) {
        const double x = a.v[size_t(i)], y = b.v[size_t(i)];
        // The numerator is tested first, so 0 / 0 gives 0 and not the previous result. With 5 / 2
        // on one bar and 5 / 0 on the next, both bars hold 2.5. On the first valid bar the
        // previous entry is still the 0 from Make, so a zero denominator there also gives 0.
        r.v[size_t(i)] = std::fabs(x) < 1e-7 ? 0 : std::fabs(y) < 1e-7 ? (i > 0 ? r.v[size_t(i - 1)] : 0) : x / y;
    }
    return r;
}
// Plain numbers on the left become constant series. On the right only division takes one; the
// other operators need K() there, as S has no conversion from a number.
S operator+(double a, const S& b) { return K(a) + b; }
S operator*(double a, const S& b) { return K(a) * b; }
S operator/(const S& a, double b) { return a / K(b); }
S operator-(double a, const S& b) { return K(a) - b; }
// Comparisons give 1 or 0 as numbers, so their results can go straight into If, And, Sum and
// Count.
S operator>(const S& a, const S& b) { return Zip(a, b, [](double x, double y) { return double(x > y); }); }
S operator<(const S& a, const S& b) { return Zip(a, b, [](double x, double y) { return double(x < y); }); }
S operator>=(const S& a, const S& b) { return Zip(a, b, [](double x, double y) { return double(x >= y); }); }
S operator<=(const S& a, const S& b) { return Zip(a, b, [](double x, double y) { return double(x <= y); }); }
// Exact equality, with no tolerance. It is meant for values that reach both sides unchanged, such
// as a close and the close before it.
S Eq(const S& a, const S& b) { return Zip(a, b, [](double x, double y) { return double(x == y); }); }
S And(const S& a, const S& b) { return Zip(a, b, [](double x, double y) { return double(x != 0 && y != 0); }); }
S Max(const S& a, const S& b) { return Zip(a, b, [](double x, double y) { return std::max(x, y); }); }
S Abs(const S& a) { return Zip(a, a, [](double x, double) { return std::fabs(x); }); }
// The result starts only when the condition and both branches have values, even if the late branch
// is not the one chosen. Both branches are computed in full beforehand, so a division in the
// unused one still runs and relies on the rules of operator/. The condition is cut to a whole
// number first: 0.5 counts as false, -1.5 as true.
S If(const S& q, const S& t, const S& e)
{
    S r = Make(std::max({q.first, t.first, e.first}));
    for (int i = r.first; i < g_n; ++i)
        r.v[size_t(i)] = std::trunc(q.v[size_t(i)]) != 0 ? t.v[size_t(i)] : e.v[size_t(i)];
    return r;
}

// Builds a series by calling fn with each bar index from first on. The caller must pick first so
// that fn never looks back before its input has values.
template <typename Fn>
S Window(int first, Fn fn)
{
    S r = Make(first);
    for (int i = r.first; i < g_n; ++i)
        r.v[size_t(i)] = fn(i);
    return r;
}

// Needs a full window, so n - 1 more bars are lost at the front: Ma(C, 5) has its first value at
// bar 4, from bars 0 to 4.
S Ma(const S& x, int n)
{
    return Window(x.first + n - 1, [&](int i) {
        double s = 0;
        for (int j = i - n + 1; j <= i; ++j)
            s += x.v[size_t(j)];
        return s / n;
    });
}

S Sum(const S& x, int n)
{
    // A period of 0 means a running total from the first valid bar, with no warm-up. OBV, SOBV,
    // PVT and AD use it.
    if (n == 0) {
        S r = Make(x.first);
        double t = 0;
        for (int i = r.first; i < g_n; ++i)
            r.v[size_t(i)] = t += x.v[size_t(i)];
        return r;
    }
    // Going through Ma gives the windowed sum the same first bar as the average, x.first + n - 1.
    return Ma(x, n) * K(n);
}

// The value n bars earlier. The first valid bar moves back by n, so a previous close exists from
// bar 1 on.
S Ref(const S& x, int n)
{
    return Window(x.first + n, [&](int i) { return x.v[size_t(i - n)]; });
}

// Unlike Ma, this does not wait for a full window: near the start the window is cut off at
// x.first. Hhv(H, 9) at bar 2 is the highest of bars 0 to 2, and the result has values from the
// same bar as x.
S Extreme(const S& x, int n, bool high)
{
    return Window(x.first, [&](int i) {
        double best = x.v[size_t(i)];
        for (int j = std::max(x.first, i - n + 1); j <= i; ++j)
            best = high ? std::max(best, x.v[size_t(j)]) : std::min(best, x.v[size_t(j)]);
        return best;
    });
}
S Hhv(const S& x, int n) { return Extreme(x, n, true); }
S Llv(const S& x, int n) { return Extreme(x, n, false); }

// Seeded with the raw value at bar x.first + n - 1, not with an average, and earlier values are
// ignored. After that each step moves by 2 / (n + 1) of the distance: with n = 3, a previous 10
// and a new 14 give 10 + 2 * 4 / 4 = 12.
S Ema(const S& x, int n)
{
    S r = Make(x.first + n - 1);
    for (int i = r.first; i < g_n; ++i)
        r.v[size_t(i)] = i == r.first ? x.v[size_t(i)]
                                      : r.v[size_t(i - 1)] + 2 * (x.v[size_t(i)] - r.v[size_t(i - 1)]) / (n + 1);
    return r;
}

// Here the seed is the plain mean of the first n values, which sets it apart from Ema. Each later
// bar weighs the new value m / n: with n = 3, m = 1, a previous 30 and a new 60 give (30 * 2 + 60)
// / 3 = 40.
S Sma(const S& x, int n, int m)
{
    S r = Make(x.first + n - 1);
    for (int i = r.first; i < g_n; ++i) {
        if (i == r.first) {
            double s = 0;
            for (int j = i - n + 1; j <= i; ++j)
                s += x.v[size_t(j)];
            r.v[size_t(i)] = s / n;
        } else {
            r.v[size_t(i)] = (r.v[size_t(i - 1)] * (n - m) + x.v[size_t(i)] * m) / n;
        }
    }
    return r;
}

// Sample deviation, dividing by n - 1, so n must be above 1. For the values 1 and 3, s1 is 4 and
// s2 is 10, giving sqrt((20 - 16) / 2 / 1), about 1.414. The fabs keeps rounding on a nearly flat
// window from putting a negative number under the root.
S Std(const S& x, int n)
{
    return Window(x.first + n - 1, [&](int i) {
        double s1 = 0, s2 = 0;
        for (int j = i - n + 1; j <= i; ++j) {
            s1 += x.v[size_t(j)];
            s2 += x.v[size_t(j)] * x.v[size_t(j)];
        }
        return std::sqrt(std::fabs(n * s2 - s1 * s1) / n / (n - 1));
    });
}

// Mean distance from the window's own mean, which takes a second pass. The values 1, 2 and 6 have
// the mean 3 and distances 2, 1 and 3, so the result is 2.
S Avedev(const S& x, int n)
{
    return Window(x.first + n - 1, [&](int i) {
        double m = 0, d = 0;
        for (int j = i - n + 1; j <= i; ++j)
            m += x.v[size_t(j)] / n;
        for (int j = i - n + 1; j <= i; ++j)
            d += std::fabs(x.v[size_t(j)] - m);
        return d / n;
    });
}

// Counts the non-zero bars, and only once the window is full.
S Count(const S& x, int n)
{
    return Window(x.first + n - 1, [&](int i) {
        int c = 0;
        for (int j = i - n + 1; j <= i; ++j)
            c += x.v[size_t(j)] != 0;
        return double(c);
    });
}

using Reference = std::function<std::vector<S>()>;

// Maps each formula name to a function that computes its expected lines, in the order the engine
// is to output them. The lambdas capture the series they use by value, so they stay usable after
// this function returns, and nothing is computed until the test asks for that formula.
std::map<QString, Reference> References()
{
    const S C = Field(&KLineItem::close), O = Field(&KLineItem::open), H = Field(&KLineItem::high),
            L = Field(&KLineItem::low), V = Field(&KLineItem::volume), A = Field(&KLineItem::amount);
    std::map<QString, Reference> m;
    m[QStringLiteral("MA")] = [=] { return std::vector<S>{Ma(C, 5), Ma(C, 10), Ma(C, 20), Ma(C, 60)}; };
    m[QStringLiteral("EXPMA")] = [=] { return std::vector<S>{Ema(C, 12), Ema(C, 50)}; };
    m[QStringLiteral("BBI")] = [=] { return std::vector<S>{(Ma(C, 3) + Ma(C, 6) + Ma(C, 12) + Ma(C, 24)) / 4}; };
    // The longest average, four times p, decides where each line begins: for p = 24 that is bar
    // 95.
    m[QStringLiteral("PBX")] = [=] {
        std::vector<S> r;
        for (int p : {4, 6, 9, 13, 18, 24})
            r.push_back((Ema(C, p) + Ma(C, p * 2) + Ma(C, p * 4)) / 3);
        return r;
    };
    m[QStringLiteral("BOLL")] = [=] {
        const S mid = Ma(C, 20);
        return std::vector<S>{mid, mid + 2 * Std(C, 20), mid - 2 * Std(C, 20)};
    };
    // The lines of one formula can start on different bars. The middle line has values from bar
    // 23, while the bands need 11 of its values and start at bar 33.
    m[QStringLiteral("BBIBOLL")] = [=] {
        const S b = (Ma(C, 3) + Ma(C, 6) + Ma(C, 12) + Ma(C, 24)) / 4;
        return std::vector<S>{b, b + 6 * Std(b, 11), b - 6 * Std(b, 11)};
    };
    // A band of 6 percent: the average times 1.06 and times 0.94.
    m[QStringLiteral("ENV")] = [=] {
        return std::vector<S>{(1 + K(6) / 100) * Ma(C, 14), (1 - K(6) / 100) * Ma(C, 14)};
    };
    m[QStringLiteral("MIKE")] = [=] {
        const S typ = (H + L + C) / 3, ll = Llv(L, 10), hh = Hhv(H, 10);
        return std::vector<S>{typ + (typ - ll), typ + (hh - ll), 2 * hh - ll,
                              typ - (hh - typ), typ - (hh - ll), 2 * ll - hh};
    };
    // Built only from the previous bar's prices, so all five lines start at bar 1 and do not
    // depend on the current bar.
    m[QStringLiteral("CDP")] = [=] {
        const S ch = Ref(H, 1), cl = Ref(L, 1), cc = Ref(C, 1), cdp = (ch + cl + cc) / 3;
        return std::vector<S>{cdp, 2 * cdp + ch - 2 * cl, cdp + cdp - cl, cdp + cdp - ch, 2 * cdp - 2 * ch + cl};
    };
    // A weighted average of mid. The weights run from 20 for the current bar down to 2 for the bar
    // 18 back, and the last weight of 1 goes to the bar 20 back. They add up to 209 + 1 = 210, the
    // divisor.
    m[QStringLiteral("DKX")] = [=] {
        const S mid = (3 * C + L + O + H) / 6;
        S sum = 20 * mid;
        for (int k = 1; k <= 18; ++k)
            sum = sum + (20 - k) * Ref(mid, k);
        const S dkx = (sum + Ref(mid, 20)) / 210;
        return std::vector<S>{dkx, Ma(dkx, 10)};
    };
    // dif starts at bar 25 and dea at bar 33, where it is seeded with dif itself, so the third
    // line starts at exactly 0.
    m[QStringLiteral("MACD")] = [=] {
        const S dif = Ema(C, 12) - Ema(C, 26), dea = Ema(dif, 9);
        return std::vector<S>{dif, dea, (dif - dea) * K(2)};
    };
    m[QStringLiteral("DMA")] = [=] {
        const S d = Ma(C, 10) - Ma(C, 50);
        return std::vector<S>{d, Ma(d, 10)};
    };
    // A rise of the high or a fall of the low counts only if it is positive and the larger of the
    // two; on a tie neither counts. The sums begin at bar 14, adx at bar 19 and the last line at
    // bar 25.
    m[QStringLiteral("DMI")] = [=] {
        const S mtr = Sum(Max(Max(H - L, Abs(H - Ref(C, 1))), Abs(Ref(C, 1) - L)), 14);
        const S hd = H - Ref(H, 1), ld = Ref(L, 1) - L;
        const S dmp = Sum(If(And(hd > K(0), hd > ld), hd, K(0)), 14);
        const S dmm = Sum(If(And(ld > K(0), ld > hd), ld, K(0)), 14);
        const S pdi = dmp * K(100) / mtr, mdi = dmm * K(100) / mtr;
        const S adx = Ma(Abs(mdi - pdi) / (mdi + pdi) * K(100), 6);
        return std::vector<S>{pdi, mdi, adx, (adx + Ref(adx, 6)) / 2};
    };
    m[QStringLiteral("MTM")] = [=] {
        const S mtm = C - Ref(C, 12);
        return std::vector<S>{mtm, Ma(mtm, 6)};
    };
    m[QStringLiteral("PRICEOSC")] = [=] {
        return std::vector<S>{(Ma(C, 12) - Ma(C, 26)) / Ma(C, 12) * K(100)};
    };
    // Each nested Ema costs 11 bars, so mtr starts at bar 33, trix at bar 34 and its average at
    // bar 42.
    m[QStringLiteral("TRIX")] = [=] {
        const S mtr = Ema(Ema(Ema(C, 12), 12), 12);
        const S trix = (mtr - Ref(mtr, 1)) / Ref(mtr, 1) * K(100);
        return std::vector<S>{trix, Ma(trix, 9)};
    };
    // The move tr goes to dmz when H + L rose and to dmf when it fell. When H + L is unchanged
    // both conditions hold and the bar adds to neither sum.
    m[QStringLiteral("DDI")] = [=] {
        const S tr = Max(Abs(H - Ref(H, 1)), Abs(L - Ref(L, 1)));
        const S dmz = If((H + L) <= (Ref(H, 1) + Ref(L, 1)), K(0), tr);
        const S dmf = If((H + L) >= (Ref(H, 1) + Ref(L, 1)), K(0), tr);
        const S diz = Sum(dmz, 13) / (Sum(dmz, 13) + Sum(dmf, 13));
        const S dif = Sum(dmf, 13) / (Sum(dmf, 13) + Sum(dmz, 13));
        const S ddi = diz - dif, addi = Sma(ddi, 30, 10);
        return std::vector<S>{ddi, addi, Ma(addi, 5)};
    };
    // The third line is the plain difference, not doubled as in MACD.
    m[QStringLiteral("VMACD")] = [=] {
        const S dif = Ema(V, 12) - Ema(V, 26), dea = Ema(dif, 9);
        return std::vector<S>{dif, dea, dif - dea};
    };
    m[QStringLiteral("STD")] = [=] { return std::vector<S>{Std(C, 26)}; };
    m[QStringLiteral("MICD")] = [=] {
        const S ami = Sma(C - Ref(C, 1), 3, 1);
        const S dif = Ma(Ref(ami, 1), 10) - Ma(Ref(ami, 1), 20);
        return std::vector<S>{dif, Sma(dif, 10, 1)};
    };
    // The longest warm-up in the set. arc starts at bar 118, dif at bar 146 and the second line at
    // bar 204, so the fixture must be longer than 205 bars for that line to be compared over more
    // than one value.
    m[QStringLiteral("RCCD")] = [=] {
        const S arc = Sma(Ref(C / Ref(C, 59), 1), 59, 1);
        const S dif = Ma(Ref(arc, 1), 21) - Ma(Ref(arc, 1), 28);
        return std::vector<S>{dif, Sma(dif, 59, 1)};
    };
    // The difference is divided by the larger of the two averages, which keeps srdm between -1 and
    // 1; equal averages give 0.
    m[QStringLiteral("SRDM")] = [=] {
        const S mv = Max(Abs(H - Ref(H, 1)), Abs(L - Ref(L, 1)));
        const S admz = Ma(If((H + L) <= (Ref(H, 1) + Ref(L, 1)), K(0), mv), 10);
        const S admf = Ma(If((H + L) >= (Ref(H, 1) + Ref(L, 1)), K(0), mv), 10);
        const S srdm = If(admz > admf, (admz - admf) / admz, If(Eq(admz, admf), K(0), (admz - admf) / admf));
        return std::vector<S>{srdm, Sma(srdm, 30, 1)};
    };
    m[QStringLiteral("B3612")] = [=] {
        return std::vector<S>{Ma(C, 3) - Ma(C, 6), Ma(C, 6) - Ma(C, 12)};
    };
    // Shared by KD and KDJ. Llv and Hhv have values from bar 0, so rsv does too; k then starts at
    // bar 2 and d at bar 4. The third line is added only for KDJ.
    const auto kd = [=](bool withJ) {
        const S rsv = (C - Llv(L, 9)) / (Hhv(H, 9) - Llv(L, 9)) * K(100);
        const S k = Sma(rsv, 3, 1), d = Sma(k, 3, 1);
        std::vector<S> r{k, d};
        if (withJ)
            r.push_back(3 * k - 2 * d);
        return r;
    };
    m[QStringLiteral("KD")] = [=] { return kd(false); };
    m[QStringLiteral("KDJ")] = [=] { return kd(true); };
    // rsv is smoothed twice before the first line, which makes that line equal to the second line
    // of KD.
    m[QStringLiteral("SLOWKD")] = [=] {
        const S rsv = (C - Llv(L, 9)) / (Hhv(H, 9) - Llv(L, 9)) * K(100);
        const S k = Sma(Sma(rsv, 3, 1), 3, 1);
        return std::vector<S>{k, Sma(k, 5, 1)};
    };
    m[QStringLiteral("LW&R")] = [=] {
        const S rsv = (Hhv(H, 9) - C) / (Hhv(H, 9) - Llv(L, 9)) * K(100);
        const S l1 = Sma(rsv, 3, 1);
        return std::vector<S>{l1, Sma(l1, 3, 1)};
    };
    m[QStringLiteral("W&R")] = [=] {
        return std::vector<S>{100 * (Hhv(H, 10) - C) / (Hhv(H, 10) - Llv(L, 10)),
                              100 * (Hhv(H, 6) - C) / (Hhv(H, 6) - Llv(L, 6))};
    };
    // Shared by RSI on closes and VRSI on volumes. It is the smoothed gain as a percentage of the
    // smoothed absolute move: 2 against 5 gives 40. The change needs a previous bar, so the line
    // for period n starts at bar n.
    const auto rsi = [=](const S& x) {
        const S lc = Ref(x, 1);
        std::vector<S> r;
        for (int n : {6, 12, 24})
            r.push_back(Sma(Max(x - lc, K(0)), n, 1) / Sma(Abs(x - lc), n, 1) * K(100));
        return r;
    };
    m[QStringLiteral("RSI")] = [=] { return rsi(C); };
    m[QStringLiteral("VRSI")] = [=] { return rsi(V); };
    m[QStringLiteral("BIAS")] = [=] {
        std::vector<S> r;
        for (int n : {6, 12, 24})
            r.push_back((C - Ma(C, n)) / Ma(C, n) * K(100));
        return r;
    };
    // 0.015 goes through F because its single precision value differs slightly from the double
    // one, and the engine works with the former.
    m[QStringLiteral("CCI")] = [=] {
        const S typ = (H + L + C) / 3;
        return std::vector<S>{(typ - Ma(typ, 14)) / (F(0.015f) * Avedev(typ, 14))};
    };
    m[QStringLiteral("DBCD")] = [=] {
        const S bias = (C - Ma(C, 5)) / Ma(C, 5);
        const S dbcd = Sma(bias - Ref(bias, 16), 17, 1);
        return std::vector<S>{dbcd, Ma(dbcd, 5)};
    };
    // The shift is a whole number, 20 / 2 + 1 = 11, so dpo starts at bar 19 + 11 = 30.
    m[QStringLiteral("DPO")] = [=] {
        const S dpo = C - Ref(Ma(C, 20), 20 / 2 + 1);
        return std::vector<S>{dpo, Ma(dpo, 6)};
    };
    m[QStringLiteral("ROC")] = [=] {
        const S roc = 100 * (C - Ref(C, 12)) / Ref(C, 12);
        return std::vector<S>{roc, Ma(roc, 6)};
    };
    m[QStringLiteral("MI")] = [=] { return std::vector<S>{Sma(C - Ref(C, 12), 12, 1)}; };
    m[QStringLiteral("RC")] = [=] { return std::vector<S>{Sma(Ref(C / Ref(C, 50), 1), 50, 1)}; };
    // Divides by the higher of the two closes, so the result stays between -1 and 1.
    m[QStringLiteral("SRMI")] = [=] {
        const S r9 = Ref(C, 9);
        return std::vector<S>{If(C < r9, (C - r9) / r9, If(Eq(C, r9), K(0), (C - r9) / C))};
    };
    // An open equal to the previous one adds to neither sum. The final division follows the same
    // larger-sum pattern as SRDM.
    m[QStringLiteral("ADTM")] = [=] {
        const S ro = Ref(O, 1);
        const S dtm = If(O <= ro, K(0), Max(H - O, O - ro));
        const S dbm = If(O >= ro, K(0), Max(O - L, O - ro));
        const S stm = Sum(dtm, 23), sbm = Sum(dbm, 23);
        const S adtm = If(stm > sbm, (stm - sbm) / stm, If(Eq(stm, sbm), K(0), (stm - sbm) / sbm));
        return std::vector<S>{adtm, Ma(adtm, 8)};
    };
    // An unchanged close counts as up. If 125 bars hold no falling close, operator/ repeats the
    // previous ratio.
    m[QStringLiteral("ZDZB")] = [=] {
        const S up = Sum(If(C >= Ref(C, 1), K(1), K(0)), 125), down = Sum(If(C < Ref(C, 1), K(1), K(0)), 125);
        const S a = up / down;
        return std::vector<S>{Ma(a, 5), Ma(a, 20)};
    };
    m[QStringLiteral("VOL")] = [=] { return std::vector<S>{V, Ma(V, 5), Ma(V, 10)}; };
    m[QStringLiteral("AMOUNT")] = [=] { return std::vector<S>{A, Ma(A, 5), Ma(A, 10)}; };
    // Without a previous close bar 0 has no value, so the running total begins at bar 1. The outer
    // If replaces the negative volume that the inner one gives for an unchanged close by 0.
    m[QStringLiteral("OBV")] = [=] {
        const S va = If(C > Ref(C, 1), V, 0 - V);
        const S obv = Sum(If(Eq(C, Ref(C, 1)), K(0), va), 0);
        return std::vector<S>{obv, Ma(obv, 30)};
    };
    m[QStringLiteral("SOBV")] = [=] {
        return std::vector<S>{Sum(If(C > Ref(C, 1), V, If(C < Ref(C, 1), 0 - V, K(0))), 0)};
    };
    m[QStringLiteral("PVT")] = [=] { return std::vector<S>{Sum((C - Ref(C, 1)) / Ref(C, 1) * V, 0)}; };
    // The price ratio is taken before the multiplication by volume. The order matters, since the
    // tiny-value rules of operator/ then look at price differences and not at products with
    // volume.
    m[QStringLiteral("WVAD")] = [=] {
        const S w = Sum((C - O) / (H - L) * V, 24) / 10000;
        return std::vector<S>{w, Ma(w, 6)};
    };
    m[QStringLiteral("AD")] = [=] { return std::vector<S>{Sum(((C - L) - (H - C)) / (H - L) * V, 0)}; };
    // A ratio of 3 between rising and falling money flow gives 100 - 100 / 4 = 75.
    m[QStringLiteral("MFI")] = [=] {
        const S typ = (H + L + C) / 3;
        const S v1 = Sum(If(typ > Ref(typ, 1), typ * V, K(0)), 14) / Sum(If(typ < Ref(typ, 1), typ * V, K(0)), 14);
        return std::vector<S>{100 - (K(100) / (1 + v1))};
    };
    // Volume of unchanged bars is split evenly: the other two sums are doubled and tq is added
    // once to each side. With 300 up, 100 down and 100 unchanged the result is 100 * 700 / 300,
    // about 233.3.
    m[QStringLiteral("VR")] = [=] {
        const S rc = Ref(C, 1);
        const S th = Sum(If(C > rc, V, K(0)), 26), tl = Sum(If(C < rc, V, K(0)), 26),
                tq = Sum(If(Eq(C, rc), V, K(0)), 26);
        const S vr = 100 * (th * K(2) + tq) / (tl * K(2) + tq);
        return std::vector<S>{vr, Ma(vr, 6)};
    };
    m[QStringLiteral("VROC")] = [=] {
        const S vroc = (V - Ref(V, 12)) / Ref(V, 12) * K(100);
        return std::vector<S>{vroc, Ma(vroc, 6)};
    };
    m[QStringLiteral("ARBR")] = [=] {
        return std::vector<S>{Sum(H - O, 26) / Sum(O - L, 26) * K(100),
                              Sum(Max(K(0), H - Ref(C, 1)), 26) / Sum(Max(K(0), Ref(C, 1) - L), 26) * K(100)};
    };
    // Each average is shifted back by p / 2.5 + 1 bars, cut to a whole number and at least 1. The
    // periods 10, 20, 40 and 62 give shifts of 5, 9, 17 and 25.
    m[QStringLiteral("CR")] = [=] {
        const S mid = Ref(H + L, 1) / 2;
        const S cr = Sum(Max(K(0), H - mid), 26) / Sum(Max(K(0), mid - L), 26) * K(100);
        std::vector<S> r{cr};
        for (int p : {10, 20, 40, 62})
            r.push_back(Ref(Ma(cr, p), int(std::max(1.0, std::trunc(p / double(2.5f) + 1)))));
        return r;
    };
    m[QStringLiteral("PSY")] = [=] {
        const S psy = Count(C > Ref(C, 1), 12) / 12 * K(100);
        return std::vector<S>{psy, Ma(psy, 6)};
    };
    m[QStringLiteral("ATR")] = [=] {
        const S mtr = Max(Max(H - L, Abs(Ref(C, 1) - H)), Abs(Ref(C, 1) - L));
        return std::vector<S>{mtr, Ma(mtr, 14)};
    };
    // Shared by SI and ASI. The divisor r depends on which of aa, bb and cc is strictly the
    // largest, and ties between aa and bb fall through to the cc case. With aa = 3, bb = 1, cc = 2
    // and dd = 4 it is 3 + 0.5 + 1 = 4.5.
    const auto si = [=] {
        const S lc = Ref(C, 1), aa = Abs(H - lc), bb = Abs(L - lc), cc = Abs(H - Ref(L, 1)),
                dd = Abs(lc - Ref(O, 1));
        const S r = If(And(aa > bb, aa > cc), aa + bb / 2 + dd / 4,
                       If(And(bb > cc, bb > aa), bb + aa / 2 + dd / 4, cc + dd / 4));
        const S x = (C - lc + (C - O) / 2 + lc - Ref(O, 1));
        return 16 * x / r * Max(aa, bb);
    };
    m[QStringLiteral("SI")] = [=] { return std::vector<S>{si()}; };
    // A sum over 26 bars, not a running total, so asi starts at bar 26.
    m[QStringLiteral("ASI")] = [=] {
        const S asi = Sum(si(), 26);
        return std::vector<S>{asi, Ma(asi, 10)};
    };
    return m;
}

// Parses the installed formula file, runs every record through the chart entry on the same bars
// and compares each output line with its reference, both in its range and in its values.
TEST(DefaultFormulaSet, EveryFormulaMatchesItsPublishedDefinition)
{
    // The chart entry installs the extended functions; other suites of this
    // program run the engine without them.
    struct Restore {
        // Done in a destructor because a failed ASSERT returns from the test body at once.
        ~Restore() { SetExtFunctionEvaluator({}); }
    } restore;
    QFile file(QStringLiteral(TRADER_INSTALL_TREE "/DATA/Formular"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the build writes the default set";
    bool complete = false;
    const formula::FormulaRecords records = formula::ParseFormularStoreFile(file.readAll(), &complete);
    ASSERT_TRUE(complete);

    const std::vector<KLineItem> bars = formula_test::RandomBars(400, 20240305);
    // These two assignments must come before References, which copies the bar fields into series
    // right away.
    g_n = int(bars.size());
    g_bars = &bars;
    const auto refs = References();
    // Checked elsewhere against their own functions' tests.
    const QStringList withoutReference{QStringLiteral("SAR"), QStringLiteral("ZIG")};

    for (const auto& record : records) {
        SCOPED_TRACE(record->name.toStdString());
        EXPECT_EQ(record->fixed.isSystem, 1);
        // Exactly one of the two holds: a record is either drawn on the main chart or has
        // showInKLineStrip set to 1.
        EXPECT_EQ(record->fixed.drawOnMainChart == 0, record->fixed.showInKLineStrip == 1);
        EXPECT_EQ(record->periodParams.size(), size_t(record->ParamCount()));

        FormularComputeArgs args;
        args.lastBar = g_n - 1;
        args.bars = bars.data();
        args.formula = record.get();
        args.name = record->name;
        args.period = 5;
        std::unique_ptr<CFormularCompute> engine;
        // The message reads errorText from the engine, which relies on the entry handing back an
        // engine on failure too.
        ASSERT_EQ(CreateFormularCompute(engine, args), 0) << engine->errorText.toStdString();
        EXPECT_GT(engine->outputCount, 0);
        // These two are still compiled and must give at least one output line; only the comparison
        // of values is skipped.
        if (withoutReference.contains(record->name))
            continue;
        const auto ref = refs.find(record->name);
        ASSERT_NE(ref, refs.end()) << "no reference";
        const std::vector<S> expected = ref->second();
        ASSERT_EQ(engine->outputCount, int(expected.size()));
        for (int k = 0; k < engine->outputCount; ++k) {
            const ARRAY_BE& line = engine->outputLines[size_t(k)];
            const S& want = expected[size_t(k)];
            EXPECT_EQ(line.firstBar, want.first) << "line " << k;
            EXPECT_EQ(line.lastBar, g_n - 1) << "line " << k;
            // Starts at the later of the two first bars, so a wrong range is reported once above
            // and does not lead to comparing entries that hold no value.
            for (int i = std::max(line.firstBar, want.first); i < g_n; ++i) {
                const double w = want.v[size_t(i)];
                // The tolerance is relative for large values and absolute for small ones: 2.5e-4
                // for a value of 250, 1e-6 for anything up to 1. ASSERT stops at the first
                // differing bar, so a broken line does not print hundreds of failures.
                ASSERT_NEAR(line.values[i], w, 1e-6 * std::max(1.0, std::fabs(w))) << "line " << k << " bar " << i;
            }
        }
    }
    // The loop finds records without a reference; this finds the reverse, a reference whose
    // formula is no longer in the file.
    EXPECT_EQ(records.size(), refs.size() + withoutReference.size());
}

// Each language reads the set's titles and categories in its own script:
// the traditional Chinese menus once showed the simplified texts.
TEST(DefaultFormulaSet, TitlesAndCategoriesInEachLanguage)
{
    QFile file(QStringLiteral(TRADER_INSTALL_TREE "/DATA/Formular"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the build writes the default set";
    bool complete = false;
    const formula::FormulaRecords records = formula::ParseFormularStoreFile(file.readAll(), &complete);
    ASSERT_TRUE(complete);
    // The three texts of each entry follow the language index of the record: 0 simplified Chinese,
    // 1 traditional Chinese, 2 English.
    const struct {
        const char* name;
        const char* description[3];
        const char* category[3];
    } cases[] = {
        {"MACD", {"平滑异同平均线", "平滑異同平均線", "Moving average convergence divergence"},
         {"趋势型", "趨勢型", "Trend"}},
        {"EXPMA", {"指数平均线", "指數平均線", "Exponential moving averages"},
         {"均线型", "均線型", "Moving average"}},
    };
    for (const auto& c : cases) {
        const auto r = std::find_if(records.begin(), records.end(),
                                    [&](const auto& record) { return record->name == QLatin1String(c.name); });
        ASSERT_NE(r, records.end()) << c.name;
        for (int lang = 0; lang < 3; ++lang) {
            EXPECT_EQ((*r)->descriptionByLang[lang], QString::fromUtf8(c.description[lang])) << c.name << " " << lang;
            EXPECT_EQ((*r)->categoryByLang[lang], QString::fromUtf8(c.category[lang])) << c.name << " " << lang;
        }
    }
    // No record's traditional text is left in the simplified script.
    for (const auto& record : records)
        if (record->descriptionByLang[0].contains(QRegularExpression(QStringLiteral("[线数势压标]"))))
            EXPECT_NE(record->descriptionByLang[1], record->descriptionByLang[0]) << record->name.toStdString();
}

}  // namespace
