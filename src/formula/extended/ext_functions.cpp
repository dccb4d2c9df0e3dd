/*
 * Evaluates the built-in extended formula functions over arrays with one value per bar.
 * EvaluateExtFunction checks the arguments, zeroes the result and wraps everything in a Call, then
 * hands it to the helper for that group of functions. The helpers write values, drawing points or
 * price cells into the result and set its first valid bar. FinishExtResult turns that first bar
 * into success or failure, so a helper reports "no result" by leaving it outside the computed
 * range. The helpers rely on the checks made up front and do not repeat them in full.
 */
#include "formula/extended/ext_functions.h"

#include "formula/formula_calendar.h"
#include "formula/formula_engine_internal.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

using formula_engine::TruncInt;

constexpr int kOk = 0;
constexpr int kFail = kFormulaExtFailed;

// The order is significant: these values index kArgsNeeded as well as select the function. An
// entry added here needs one at the same place in that table, since a missing entry would read as
// 0 and let a call through without arguments.
enum Ext : int {
    kBeeline = 0, kRadial, kWirebar, kBackset, kBarscount, kBarslast, kBarssince, kDma, kHhvbars, kLlvbars,
    kZig2, kPeak2, kPeakbars2, kTrough2, kTroughbars2, kForcast, kSlope, kUpward, kDownward, kSlowupcross,
    kSlowdowncross, kFloatpercent, kFloattype, kValueday, kSelfadd, kSin, kCos, kTan, kAsin, kAcos,
    kAtan, kBackset2, kTowervalue, kIntpart, kFloatcommerce, kReflast, kRefbegin, kValueaverage,
    kFloatcommercetype, kZig, kPeak, kPeakbars, kTrough, kTroughbars, kWinner, kCost, kDrawicon, kDrawline,
    kDrawtext, kExtdata, kDeployref, kDeploysum, kDeploywin, kPolyline, kStickline, kSetLineWidth,
    kPolylinevalue, kPolylinetime, kBetween, kCeiling, kFilter, kFloor, kLongcross, kRange, kPartline, kRgb,
    kExtCount
};

// Arguments each function reads (partline: at least its price line).
constexpr int kArgsNeeded[kExtCount] = {
    5, 5, 5, 2, 1, 1, 1, 2, 2, 2,  // beeline .. llvbars
    0, 3, 3, 3, 3, 2, 2, 2, 2, 3,  // zig2 .. slowupcross
    3, 0, 0, 3, 3, 1, 1, 1, 1, 1,  // slowdowncross .. acos
    1, 2, 1, 1, 0, 2, 2, 3, 0, 2,  // atan .. zig
    3, 3, 3, 3, 0, 0, 3, 5, 3, 0,  // peak .. extdata
    4, 2, 4, 2, 5, 0, 3, 3, 3, 1,  // deployref .. ceiling
    2, 1, 3, 3, 1, 3,              // filter .. rgb
};

// Truncation toward zero that never overflows: out-of-range and NaN values
// saturate (NaN gives 0).
int64_t Trunc64(double v)
{
    if (std::isnan(v))
        return 0;
    // The limit lies below the int64_t maximum of about 9.22e18, which leaves room to add a bar
    // index to a saturated value without overflow.
    constexpr double kLimit = 9.0e18;
    return static_cast<int64_t>(std::clamp(v, -kLimit, kLimit));
}

double BarPrice(const KLineItem& bar, int code)
{
    switch (code) {
    case 0: return bar.open;
    case 1: return bar.high;
    case 2: return bar.low;
    default: return bar.close;
    }
}

// The view of one call that the helpers share. R refers to ctx.result, so writing to it is writing
// the answer. V and First do no range checks: they depend on EvaluateExtFunction having proved
// that the arguments it counted have values and a first bar within 0..bc-1.
struct Call {
    CFormularComputeParent& engine;
    ExtCallContext& ctx;
    int bc;         // bar count
    int maxFirst;   // largest first bar of the arguments
    ARRAY_BE& R;

    const ARRAY_BE& A(int k) const { return ctx.args[static_cast<size_t>(k)]; }
    double V(int k, int i) const { return ctx.args[static_cast<size_t>(k)].values[i]; }
    double First(int k) const { return V(k, A(k).firstBar); }
    int MaxFirst(std::initializer_list<int> ks) const
    {
        int s = 0;
        for (int k : ks)
            s = std::max(s, A(k).firstBar);
        return s;
    }
    const KLineItem& Bar(int i) const { return ctx.bars[i]; }
};

// --- Zig-zag and turning points ---------------------------------------------------

int Zig(Call& c)
{
    const int s = c.MaxFirst({0, 1});
    c.R.firstBar = s;
    // With s at bc - 1 the first bar lies beyond the last result bar, bc - 2, so FinishExtResult
    // reports failure.
    if (s >= c.bc - 1 || !c.ctx.bars)
        return 1;  // last bar bc - 2
    float prev = c.Bar(s).close;  // a start bar without a valid code reads the close
    // A code outside 0..3 repeats the price of the bar before. The lambda carries that price in
    // prev, so it has to be called once per bar in ascending order.
    auto price = [&](int i) {
        const int64_t code = Trunc64(c.V(0, i));
        if (code >= 0 && code <= 3)
            prev = static_cast<float>(BarPrice(c.Bar(i), static_cast<int>(code)));
        return prev;
    };
    float v = price(s);
    c.R.values[s] = v;
    // The scan starts out as rising, so a series that falls from the beginning gets its start bar
    // as the first peak.
    bool rising = true;
    float hi = v, lo = v, last = v;
    int hiBar = s, loBar = s, lastBar = s;
    // Fixes a pivot and fills the bars since the previous one by interpolation. From 10 at bar 4
    // to 16 at bar 7, bars 5 and 6 get 12 and 14. When t equals lastBar the loop is empty, so the
    // division by zero is not reached.
    auto turn = [&](int t, float e) {
        c.R.values[t] = e;
        for (int k = lastBar + 1; k < t; ++k)
            c.R.values[k] = last + static_cast<float>(k - lastBar) * (e - last) / static_cast<float>(t - lastBar);
        last = e;
        lastBar = t;
    };
    for (int i = s + 1; i <= c.bc - 2; ++i) {
        v = price(i);
        const float n = static_cast<float>(c.V(1, i));
        if (rising) {
            if (v > hi) {
                hi = lo = v;
                hiBar = loBar = i;
            } else if (v < lo) {
                lo = v;
                loBar = i;
                // The drop is measured against the high: with a high of 100, a price of 94 and n =
                // 5, the change is -6 and the high becomes a pivot.
                if (-n >= (v - hi) / hi * 100.0f) {
                    turn(hiBar, hi);
                    rising = false;
                }
            }
        } else {
            if (v < lo) {
                hi = lo = v;
                hiBar = loBar = i;
            } else if (v > hi) {
                hi = v;
                hiBar = i;
                if ((v - lo) / lo * 100.0f >= n) {
                    turn(loBar, lo);
                    rising = true;
                }
            }
        }
    }
    // The extreme still pending has to be fixed before the closing point, otherwise the last
    // segment would run straight past it.
    if (rising)
        turn(hiBar, hi);
    else
        turn(loBar, lo);
    turn(c.bc - 2, v);
    return 1;
}

bool IsPeakForm(int index)
{
    return index == kPeak || index == kPeakbars || index == kPeak2 || index == kPeakbars2;
}

bool IsBarsForm(int index)
{
    return index == kPeakbars || index == kTroughbars || index == kPeakbars2 || index == kTroughbars2;
}

// Gives, for each bar, the value of the M-th latest peak or trough, or the number of bars since
// it. The forms without a 2 in their name take a price code in argument 0, which has to become
// prices before the turning points are searched.
void TurningPoint(Call& c, int index)
{
    if (index == kPeak || index == kPeakbars || index == kTrough || index == kTroughbars)
        ReplaceByBarPrices(c.ctx);
    std::vector<ValueFoot> t;
    ZigTurningPoints(c.ctx, t);
    if (t.empty())
        return;
    const int64_t m = Trunc64(c.First(2));
    if (m < 1 || c.R.firstBar < 0 || c.R.firstBar > c.bc - 1)
        return;
    const bool peak = IsPeakForm(index);
    std::vector<ValueFoot> f;
    for (size_t j = 0; j + 1 < t.size(); ++j) {
        // A point is a peak when the next one is lower, a trough when it is higher. The start bar
        // can be listed twice with the same value, and the strict comparison drops the first copy.
        if (peak ? t[j].value > t[j + 1].value : t[j].value < t[j + 1].value)
            f.push_back(t[j]);
    }
    // The last bar closes the final interval. It is an end marker here, so the bars after the
    // latest real peak or trough are filled too.
    if (!f.empty() && t.back().bar > f.back().bar)
        f.push_back(t.back());
    if (static_cast<int64_t>(f.size()) < m)
        return;
    const auto mm = static_cast<size_t>(m);
    // Bars after f[k] up to and including f[k + 1] look back to the M-th latest entry. With M = 1,
    // peaks at bars 3 and 8 and the end at 12, bars 4..8 refer to bar 3 and bars 9..12 to bar 8,
    // so the bar count at bar 8 is 5.
    for (size_t k = mm - 1; k + 1 < f.size(); ++k) {
        const ValueFoot& ref = f[k - mm + 1];
        for (int b = f[k].bar + 1; b <= f[k + 1].bar; ++b)
            c.R.values[b] = IsBarsForm(index) ? double(b - ref.bar) : double(ref.value);
    }
    // With exactly M entries the loop above wrote nothing and this lands one past the end marker,
    // which FinishExtResult reports as failure.
    c.R.firstBar = f[mm - 1].bar + 1;
}

// --- Drawing --------------------------------------------------------------------

void MarkPoints(Call& c, int condArg, int priceArg, int s)
{
    for (int i = s; i < c.bc; ++i) {
        if (c.V(condArg, i) > 0)
            c.R.points.push_back({i, c.V(priceArg, i)});
    }
}

void CopyFrom(Call& c, int arg, int s)
{
    for (int i = s; i < c.bc; ++i)
        c.R.values[i] = c.V(arg, i);
}

// Fills the value line and the marked points of a drawing function, then sets the kind that tells
// how to draw them. Scalar settings such as widths and icon numbers are read at bar s, the first
// bar where all arguments are valid.
void Drawing(Call& c, int index)
{
    ARRAY_BE& R = c.R;
    const int s = c.maxFirst;
    R.firstBar = s;
    switch (index) {
    case kDrawline: {
        bool wantStart = true;
        for (int i = s; i < c.bc; ++i) {
            R.values[i] = std::max(c.V(1, i), c.V(3, i));
            // Points are stored in start/end pairs. An end condition counts only while a start is
            // open, and the else keeps one bar from opening and closing the same line.
            if (wantStart && c.V(0, i) > 0) {
                R.points.push_back({i, c.V(1, i)});
                wantStart = false;
            } else if (!wantStart && c.V(2, i) > 0) {
                R.points.push_back({i, c.V(3, i)});
                wantStart = true;
            }
        }
        R.kind = kLineSegments;
        R.text = QString::number(TruncInt(c.V(4, s)));
        break;
    }
    case kPolyline:
        CopyFrom(c, 1, s);
        MarkPoints(c, 0, 1, s);
        R.kind = kLinePolyline;
        break;
    case kStickline: {
        CopyFrom(c, 2, s);
        MarkPoints(c, 0, 1, s);
        R.kind = kLineSticks;
        // A width array already on the result is reused. A new one covers at least bc bars and is
        // zeroed, so the bars before s have a width of 0.
        if (!R.stickWidths) {
            const int n = std::max(c.bc, c.A(2).lastBar + 1);
            R.stickWidths = new float[static_cast<size_t>(n)]();
        }
        for (int i = s; i < c.bc; ++i)
            R.stickWidths[i] = static_cast<float>(c.V(3, i));
        // Only the last decimal digit of the argument matters: a width of 3 with 12 gives the text
        // "3.00 2" and a hollow stick, while 10 leaves a remainder of 0 and a filled one.
        const int rem = static_cast<int>(Trunc64(c.V(4, s)) % 10);
        R.text = QString::asprintf("%.2f %d", c.V(3, s), rem);
        R.hollow = rem != 0 ? 1 : 0;
        break;
    }
    case kDrawicon:
        CopyFrom(c, 1, s);
        MarkPoints(c, 0, 1, s);
        R.kind = kLineIcon;
        R.text = QString::number(TruncInt(c.V(2, s)));
        break;
    case kDrawtext:
        CopyFrom(c, 1, s);
        MarkPoints(c, 0, 1, s);
        R.kind = kLineText;
        R.text = c.A(2).text;
        break;
    case kPartline: {
        R.kind = kLineParts;
        if (!R.partColours) {
            const int n = std::max(c.bc, c.A(0).lastBar + 1);
            R.partColours = new int[static_cast<size_t>(n)]();
        }
        // After the price line the arguments come as condition and colour pairs, so an unpaired
        // last argument is ignored. The count is the one EvaluateExtFunction reduced to the usable
        // arguments.
        const int pairs = (c.ctx.argCount - 1) / 2;
        if (s < c.bc)
            R.values[s] = c.V(0, s);  // the first bar of the range gets its value too
        // A coloured part joins two bars, so the search starts one bar after s, where a previous
        // bar exists.
        for (int i = s + 1; i < c.bc; ++i) {
            R.values[i] = c.V(0, i);
            for (int j = 0; j < pairs; ++j) {
                // The first pair whose condition holds decides the colour, which makes the order
                // of the pairs their priority.
                if (c.V(1 + 2 * j, i) != 0) {
                    R.points.push_back({i - 1, c.V(0, i - 1)});
                    R.points.push_back({i, c.V(0, i)});
                    R.partColours[i] = static_cast<int>(static_cast<uint32_t>(Trunc64(c.V(2 + 2 * j, i))));
                    break;
                }
            }
        }
        break;
    }
    default:
        break;
    }
}

// Holds something from the condition hits (argument 0) over the following bars: the value of
// argument 1 at the latest hit, or the number of bars since the N-th latest hit. In the value form
// N only sets how many hits are needed before the result starts.
void PolylineValueOrTime(Call& c, bool time)
{
    const int s = c.maxFirst;
    c.R.firstBar = 0;
    if (s >= c.bc)
        return;
    const int64_t n = Trunc64(c.V(2, s));
    if (n <= 0)
        return;
    double held = 0;
    int64_t count = 0;
    std::vector<int> hits;
    for (int i = s; i < c.bc; ++i) {
        c.R.values[i] = c.V(1, i);
        held += time ? 1 : 0;  // for the time form "held" is the running bar count
        if (c.V(0, i) > 0) {
            if (time)
                hits.push_back(i);
            if (count < n) {
                ++count;
                if (count == n) {
                    // The result begins on the bar after the N-th hit. If that hit is on the last
                    // bar, the first bar becomes bc and the call fails.
                    c.R.firstBar = i + 1;
                    held = time ? double(i - hits[hits.size() - static_cast<size_t>(n)]) : c.V(1, i);
                }
                continue;
            }
            // A hit bar still shows the state from the hits before it, and only then moves on. For
            // the time form with N = 2 and hits at bars 3, 5 and 9, bar 6 gives 3, bar 9 gives 6
            // (from bar 3) and bar 10 gives 5 (from bar 5).
            c.R.values[i] = held;
            held = time ? double(i - hits[hits.size() - static_cast<size_t>(n)]) : c.V(1, i);
        } else {
            c.R.values[i] = held;
        }
    }
}

// --- Price distributions ----------------------------------------------------------

int Cell(float price)
{
    // Written as a negation so that NaN lands in cell 0 too; converting NaN to int would be
    // undefined.
    if (!(price >= 0))
        return 0;
    return static_cast<int>(std::min<float>(price, ARRAY_Right_Box::kCells - 1));
}

// Spreads amounts over the price cells of the result box, relative to the engine's
// distributionBar. A request whose bars do not fit returns before the first bar and the kind are
// set.
void Distribution(Call& c, int index)
{
    const int db = c.engine.distributionBar;
    const int s = c.maxFirst;
    if (s >= c.bc || !c.ctx.bars)
        return;
    const int64_t n = Trunc64(c.V(1, s));
    auto spread = [&](double v, double low, double high) {
        SpreadOverPriceCells(c.R.box, static_cast<float>(v), static_cast<float>(low), static_cast<float>(high));
    };
    // Takes one bar, nn bars before distributionBar, with its amount, low and high from the
    // arguments. The check keeps that bar at or after s.
    if (index == kDeployref) {
        const int64_t nn = Trunc64(c.V(3, s));
        if (nn < 0 || s + nn > db || db >= c.bc)
            return;
        const int j = static_cast<int>(db - nn);
        spread(c.V(0, j), c.V(1, j), c.V(2, j));
        c.R.firstBar = static_cast<int>(s + nn);
    } else if (index == kDeploysum) {
        const int64_t e = s + n;
        if (n < 0 || e > db || db >= c.bc)
            return;
        // Covers the last n bars up to distributionBar, or everything from s when n is 0. With n =
        // 3 and distributionBar 9 these are bars 7, 8 and 9, each spread over its own low to high.
        for (int64_t j = (n >= 1 ? db - n + 1 : e); j <= db; ++j)
            spread(c.V(0, int(j)), c.Bar(int(j)).low, c.Bar(int(j)).high);
        c.R.firstBar = static_cast<int>(e);
    } else {  // deploywin
        const int64_t e = s + n;
        if (n < 0 || e >= c.bc)
            return;
        // The window ends the given number of bars before distributionBar. Its first bar gets the
        // amount from argument 2 and the later ones get theirs from argument 0.
        const int64_t r = db - Trunc64(c.V(3, int(e)));
        if (e > r || r >= c.bc)
            return;
        const int64_t f = n >= 1 ? r - n + 1 : e;
        spread(c.V(2, int(e)), c.Bar(int(f)).low, c.Bar(int(f)).high);
        for (int64_t j = f + 1; j <= r; ++j)
            spread(c.V(0, int(j)), c.Bar(int(j)).low, c.Bar(int(j)).high);
        c.R.firstBar = static_cast<int>(e);
    }
    c.R.kind = kLineDistribution;
}

// --- Counting, regression, conditions ----------------------------------------------

void Counting(Call& c, int index)
{
    ARRAY_BE& R = c.R;
    const ARRAY_BE& X = c.A(0);
    const int s = X.firstBar;
    switch (index) {
    case kBarscount: {
        // Zeros at the beginning are skipped, and the first nonzero bar counts as 1.
        int k = s;
        while (k < c.bc && X.values[k] == 0)
            ++k;
        for (int i = k; i < c.bc; ++i)
            R.values[i] = i - k + 1;
        R.firstBar = k;
        break;
    }
    case kBarslast: {
        int last = s - 1;
        R.firstBar = c.bc;
        for (int i = s; i < c.bc; ++i) {
            if (X.values[i] != 0) {
                last = i;
                R.firstBar = std::min(R.firstBar, i);
            }
            R.values[i] = i - last;
        }
        break;
    }
    case kBarssince: {
        int f = s;
        while (f < c.bc && X.values[f] == 0)
            ++f;
        // Without a nonzero bar the count runs from s and the call still succeeds, unlike
        // barscount.
        const int from = f < c.bc ? f : s;
        for (int i = s; i < c.bc; ++i)
            R.values[i] = i - (i >= from ? from : s);
        R.firstBar = from;
        break;
    }
    default: {  // hhvbars, llvbars
        const bool high = index == kHhvbars;
        const int64_t w = Trunc64(c.First(1));
        if (w < 0)
            return;
        auto better = [&](float a, float b) { return high ? a > b : a < b; };
        // A window of 0 means all bars since s. The strict comparison keeps the earlier of two
        // equal extremes here, so the values 5, 5 give a distance of 1 at the second bar.
        if (w == 0) {
            float best = 0;
            int bestBar = s;
            for (int i = s; i < c.bc; ++i) {
                const auto v = static_cast<float>(X.values[i]);
                if (i == s || better(v, best)) {
                    best = v;
                    bestBar = i;
                }
                R.values[i] = i - bestBar;
            }
            R.firstBar = s;
            return;
        }
        const int64_t start = s + w - 1;
        // Limited to bc before the conversion, as a huge window would not fit in an int. The loop
        // below then has no bars and the call fails.
        R.firstBar = static_cast<int>(std::min<int64_t>(start, c.bc));
        for (int64_t i = start; i < c.bc; ++i) {
            // The search starts with the current bar, so an older bar has to be strictly better to
            // replace it: the values 5, 5 in a window of 2 give 0. Among equal older bars the
            // earliest wins.
            auto best = static_cast<float>(X.values[i]);
            int64_t bestBar = i;
            for (int64_t j = i - w + 1; j < i; ++j) {
                if (better(static_cast<float>(X.values[j]), best)) {
                    best = static_cast<float>(X.values[j]);
                    bestBar = j;
                }
            }
            R.values[i] = double(i - bestBar);
        }
    }
    }
}

// Fits a least-squares line to the latest points at each bar and gives its slope, or its height at
// that bar. The period may change from bar to bar. The values 2, 4, 9 at bars 0..2 with period 3
// give a slope of 3.5 and a height of 8.5.
void Regression(Call& c, bool slope)
{
    const int s = c.MaxFirst({0, 1});
    c.R.firstBar = c.bc;
    for (int i = s; i < c.bc; ++i) {
        const double n = c.V(1, i);
        // A fractional period takes ceil(n) points and averages over them.
        const double count = std::ceil(n);
        // The negated comparison also skips a NaN period. A skipped bar keeps the zero it was
        // filled with, and the first bar is the earliest one that had enough points.
        if (!(count >= 1) || count > i - s + 1)
            continue;
        const int k = static_cast<int>(count);
        double sx = 0, st = 0;
        for (int j = i; j > i - k; --j) {
            sx += c.V(0, j);
            st += j;
        }
        const double mx = sx / k, mt = st / k;
        double num = 0, den = 0;
        for (int j = i; j > i - k; --j) {
            num += (c.V(0, j) - mx) * (j - mt);
            den += (j - mt) * (j - mt);
        }
        // With a single point den is 0; the slope is then 0 and the height is the value itself.
        const double b = den != 0 ? num / den : 0.0;
        c.R.values[i] = slope ? b : mx - b * mt + b * i;
        c.R.firstBar = std::min(c.R.firstBar, i);
    }
}

void Conditions(Call& c, int index)
{
    ARRAY_BE& R = c.R;
    double* r = R.values;
    switch (index) {
    case kUpward:
    case kDownward: {
        const int s = c.maxFirst;
        R.firstBar = s;
        if (s >= c.bc)
            return;
        r[s] = 0;
        // The start bar counts as a break, so a run has to build up from there. Equal neighbours
        // do not break it: with N = 2, the values 3, 4, 4 give 1 on the third bar.
        int last = s;
        for (int i = s + 1; i < c.bc; ++i) {
            r[i] = 0;
            const bool breaks = index == kUpward ? c.V(0, i) < c.V(0, i - 1) : c.V(0, i) > c.V(0, i - 1);
            if (breaks)
                last = i;
            else if (i - last >= c.V(1, i))
                r[i] = 1;
        }
        return;
    }
    case kSlowupcross:
    case kSlowdowncross:
    case kLongcross: {
        // slowupcross/slowdowncross (N, A, B); longcross (A, B, N)
        const int a = index == kLongcross ? 0 : 1, b = a + 1, n = index == kLongcross ? 2 : 0;
        const int s = c.maxFirst;
        R.firstBar = s;
        int last = s - 1;
        for (int i = s; i < c.bc; ++i) {
            r[i] = 0;
            const bool on = index == kSlowdowncross ? c.V(b, i) >= c.V(a, i) : c.V(a, i) >= c.V(b, i);
            if (on) {
                // i - last - 1 is the number of bars since the condition last held. With N = 3, a
                // hold at bar 2 and the next at bar 6 leave three bars between, so bar 6 gets 1.
                // Equal lines count as holding in both directions.
                if (i - last - 1 >= c.V(n, i))
                    r[i] = 1;
                last = i;
            }
        }
        return;
    }
    case kBetween:
    case kRange: {
        const int s = c.maxFirst;
        R.firstBar = s;
        for (int i = s; i < c.bc; ++i) {
            const double x = c.V(0, i), lo = c.V(1, i), hi = c.V(2, i);
            // Range expects its bounds in order, while between takes them either way: x = 5 with
            // bounds 8 and 2 gives 0 for range and 1 for between. Both include the bounds.
            if (index == kRange)
                r[i] = (lo <= x && x <= hi) ? 1 : 0;
            else
                r[i] = ((lo <= x && x <= hi) || (hi <= x && x <= lo)) ? 1 : 0;
        }
        return;
    }
    case kFilter: {
        const int s = c.maxFirst;
        R.firstBar = s;
        int i = s;
        while (i < c.bc) {
            r[i] = c.V(0, i);
            const double n = c.V(1, i);
            // A signal clears the next N bars and the scan resumes after them, so signals inside
            // that stretch neither show nor extend it. With N = 2, a signal at bar 4 clears bars 5
            // and 6 and bar 7 is tested next.
            if (r[i] != 0 && n >= 1) {
                int k = 1;
                for (; k <= n && i + k < c.bc; ++k)
                    r[i + k] = 0;
                i += k;
            } else {
                ++i;  // N below 1 suppresses nothing and moves on
            }
        }
        return;
    }
    case kBackset: {
        const int s = c.maxFirst;
        R.firstBar = s;
        for (int i = s; i < c.bc; ++i) {
            r[i] = c.V(0, i) != 0 ? 1 : 0;
            if (r[i] == 1) {
                // N includes the signal bar: with N = 3, a signal at bar 10 marks bars 8 to 10.
                // The marks go only to bars already passed, so the forward scan does not overwrite
                // them.
                for (int k = 1; c.V(1, i) > k && i - k >= s; ++k)
                    r[i - k] = 1;
            }
        }
        R.backsetMark = 1;
        return;
    }
    case kBackset2: {
        const ARRAY_BE& N = c.A(1);
        // Finds how far to delay the start: the first period, replaced by the last later one that
        // reaches back beyond bar 0.
        int64_t w = std::max<int64_t>(0, Trunc64(N.values[N.firstBar]));
        for (int j = N.firstBar + 1; j < c.bc; ++j) {
            if (Trunc64(N.values[j]) > j)
                w = Trunc64(N.values[j]);
        }
        const int64_t s = int64_t(c.maxFirst) + 1 + w;
        R.firstBar = static_cast<int>(std::min<int64_t>(s, c.bc));
        for (int64_t i = s; i < c.bc; ++i) {
            // Copies the current value back over the t bars before it, so later bars overwrite
            // what earlier ones wrote. With t = 2, bar 6 sets bars 4 to 6 to its own value. The
            // start is held at bar 0 to keep the writes inside the array.
            const int64_t t = std::max<int64_t>(0, Trunc64(c.V(1, int(i))));
            for (int64_t k = std::max<int64_t>(0, i - t); k <= i; ++k)
                r[k] = c.V(0, int(i));
        }
        return;
    }
    default:
        return;
    }
}

// --- Dates, lines and the rest ------------------------------------------------------

void Lines(Call& c, int index)
{
    const int k = CheckDateTimeArgs(c.ctx);
    const int64_t x = Trunc64(k + c.First(3));
    const float pA = static_cast<float>(c.First(2));
    const float pB = static_cast<float>(c.First(4));
    int s = std::max(c.A(2).firstBar, c.A(4).firstBar);
    if (index == kWirebar)
        s = std::max(s, k);
    c.R.firstBar = s;
    for (int i = s; i < c.bc; ++i) {
        // With k = 0, pA = 10, x = 5 and pB = 20, bar 7 gets 20 + 10 * 2 / 5 = 24. When x equals k
        // there is no slope to divide out, so the line is flat at pB.
        c.R.values[i] = x == k ? double(pB)
                               : double(pB) + double(pB - pA) * double(i - x) / double(x - k);
    }
}

// Finds the first bar at or after a given date and time and repeats argument 2's value at that bar
// over the whole result. If no bar is late enough, the last bar is used.
void ValueDay(Call& c)
{
    const int s = c.maxFirst;
    c.R.firstBar = s;
    if (s >= c.bc || !c.ctx.bars)
        return;
    const int p = c.ctx.period;
    const bool dateOnly = (p >= 5 && p <= 8) || p == 15;
    const double d0 = c.First(0), t0 = c.First(1);
    // Dates are compared as zero-padded yyyymmdd and times as hhmm.
    double wantDate, wantTime;
    // Two input forms are accepted: a full yyyymmdd date with an hhmm time, or yyyymm with ddhhmm.
    // In the second, 151030 splits into day 15, joined to the date, and time 1030.
    if (d0 >= 19700101) {
        wantDate = d0;
        wantTime = t0;
    } else {
        wantDate = d0 * 100 + double(Trunc64(t0) / 10000);
        wantTime = double(Trunc64(t0) % 10000);
    }
    int match = c.bc - 1;
    for (int i = s; i < c.bc; ++i) {
        CalendarFields f;
        ToCalendarFields(f, c.Bar(i).time);
        const double d = f.year * 10000.0 + f.month * 100.0 + f.day;
        const double t = f.hour * 100.0 + f.minute;
        const bool hit = dateOnly ? d >= wantDate : (d > wantDate || (d == wantDate && t >= wantTime));
        if (hit) {
            match = i;
            break;
        }
    }
    const auto v = static_cast<float>(c.V(2, match));
    for (int i = s; i < c.bc; ++i)
        c.R.values[i] = v;
}

// Follows a tower line over the closes and returns one of its four numbers, chosen by argument 0
// (1 to 4). It keeps a pair from bar to bar, where a >= b means the tower points up; the fourth
// number is 1 for up, 2 for down and 3 for a reversal.
void TowerValue(Call& c)
{
    const int s = std::max(0, c.A(0).firstBar + 1);
    if (s >= c.bc || !c.ctx.bars) {
        c.R.firstBar = -1;
        return;
    }
    const int64_t k = Trunc64(c.V(0, s));
    if (k < 1 || k > 4) {
        c.R.firstBar = -1;
        return;
    }
    // The first pair comes from the bar before s, which is why s starts one bar after the
    // argument.
    double a = c.Bar(s - 1).close, b = c.Bar(s - 1).open;
    c.R.firstBar = s;
    for (int i = s; i < c.bc; ++i) {
        const double cl = c.Bar(i).close;
        double v[4], na, nb;
        if (a >= b) {
            if (cl >= a) {
                v[0] = cl; v[1] = a; v[2] = cl; v[3] = 1; na = cl; nb = a;
            } else if (cl >= b) {
                // A close within the tower keeps its direction: a stays and only b moves to the
                // close.
                v[0] = cl; v[1] = a; v[2] = cl; v[3] = 1; na = a; nb = cl;
            } else {
                // A close beyond b turns the tower. With a = 12, b = 10 and a close of 9, the
                // numbers are 12, 9, 10, 3 and the next pair is a = 9, b = 12.
                v[0] = a; v[1] = cl; v[2] = b; v[3] = 3; na = cl; nb = a;
            }
        } else {
            if (cl <= a) {
                v[0] = a; v[1] = cl; v[2] = cl; v[3] = 2; na = cl; nb = a;
            } else if (cl <= b) {
                v[0] = cl; v[1] = a; v[2] = a; v[3] = 2; na = a; nb = cl;
            } else {
                v[0] = cl; v[1] = a; v[2] = b; v[3] = 3; na = cl; nb = a;
            }
        }
        c.R.values[i] = v[k - 1];
        a = na;
        b = nb;
    }
}

void Other(Call& c, int index)
{
    ARRAY_BE& R = c.R;
    double* r = R.values;
    switch (index) {
    case kDma: {
        const int s = c.maxFirst + 1;
        R.firstBar = s;
        if (s >= c.bc)
            return;
        // Seeding the bar before s with the value at s makes the first smoothed value equal the
        // input, whatever the weight.
        r[s - 1] = c.V(0, s);
        for (int i = s; i < c.bc; ++i) {
            const float f = std::min(static_cast<float>(c.V(1, i)), 1.0f);
            r[i] = (1 - f) * r[i - 1] + f * c.V(0, i);
        }
        return;
    }
    case kSelfadd: {
        const int s = c.maxFirst;
        R.firstBar = s;
        for (int i = s; i < c.bc; ++i) {
            // The running value starts from 100. A positive switch in argument 2 applies the
            // factor and the addend: 100 with factor 1.1 and addend 5 becomes 115. Otherwise the
            // value is carried on.
            const double prev = i == s ? 100 : r[i - 1];
            if (i == s && c.V(2, s) == 2)
                r[i] = 100;
            else if (c.V(2, i) > 0)
                r[i] = c.V(1, i) * prev + c.V(0, i);
            else
                r[i] = prev;
        }
        return;
    }
    case kReflast:
    case kRefbegin: {
        const ARRAY_BE& X = c.A(0);
        const ARRAY_BE& N = c.A(1);
        if (N.firstBar < 0 || N.firstBar >= c.bc)
            return;
        const int n = static_cast<int>(std::clamp<int64_t>(Trunc64(N.values[N.firstBar]), 0, c.bc - 1));
        // Counts back from the last bar or forward from bar 0, but not to before the first valid
        // bar. With 100 bars and n = 9, reflast reads bar 90 and refbegin bar 9; the whole result
        // is that one value.
        const int k = index == kReflast ? std::max(c.bc - n - 1, X.firstBar) : std::max(n, X.firstBar);
        R.firstBar = X.firstBar;
        for (int i = X.firstBar; i < c.bc; ++i)
            r[i] = X.values[k];
        return;
    }
    case kValueaverage: {
        const int s = c.maxFirst;
        if (s >= c.bc)
            return;
        std::vector<std::pair<double, double>> pv;
        double total = 0;
        for (int i = s; i < c.bc; ++i) {
            pv.emplace_back(c.V(0, i), c.V(1, i));
            total += c.V(1, i);
        }
        const double target = c.V(2, s) * total;
        // Adding up volume from the lowest price gives the price at which the requested share is
        // reached. Volumes 5, 3 and 2 at prices 10, 11 and 12 with a share of 0.6 have a target of
        // 6, which is passed at 11.
        std::stable_sort(pv.begin(), pv.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        double sum = 0;
        for (const auto& [price, vol] : pv) {
            sum += vol;
            if (sum >= target) {
                R.firstBar = s;
                for (int i = s; i < c.bc; ++i)
                    r[i] = price;
                return;
            }
        }
        return;
    }
    case kRgb: {
        const int s = c.maxFirst;
        R.firstBar = s;
        for (int i = s; i < c.bc; ++i) {
            // Each component is cut to its low 8 bits, with red lowest: 255, 128, 0 gives 255 +
            // 256 * 128 = 33023.
            r[i] = double((Trunc64(c.V(0, i)) & 255) + 256 * (Trunc64(c.V(1, i)) & 255) +
                          65536 * (Trunc64(c.V(2, i)) & 255));
        }
        return;
    }
    default: {  // one-argument math
        const ARRAY_BE& X = c.A(0);
        R.firstBar = X.firstBar;
        for (int i = X.firstBar; i < c.bc; ++i) {
            const double x = X.values[i];
            switch (index) {
            case kSin: r[i] = std::sin(x); break;
            case kCos: r[i] = std::cos(x); break;
            case kTan: r[i] = std::tan(x); break;
            case kAtan: r[i] = std::atan(x); break;
            // The input is held within -1..1, so a value slightly outside through rounding gives
            // the end angle and not NaN.
            case kAsin: r[i] = static_cast<float>(std::asin(std::clamp(static_cast<float>(x), -1.0f, 1.0f))); break;
            case kAcos: r[i] = static_cast<float>(std::acos(std::clamp(static_cast<float>(x), -1.0f, 1.0f))); break;
            case kIntpart: r[i] = TruncInt(x); break;
            case kCeiling: {
                const auto t = double(Trunc64(x));
                // Truncation goes toward zero, so only values above it need the step: 2.5 becomes
                // 3, while -2.5 is already -2. Floor mirrors this.
                r[i] = t < x ? t + 1 : t;
                break;
            }
            case kFloor: {
                const auto t = double(Trunc64(x));
                r[i] = t > x ? t - 1 : t;
                break;
            }
            default: break;
            }
        }
    }
    }
}

}  // namespace

// Success is decided by the first bar alone. Helpers use -1, or a bar beyond lastBar, to make the
// call fail.
int FinishExtResult(ExtCallContext& ctx, int lastBar)
{
    ctx.result.lastBar = lastBar;
    return (ctx.result.firstBar < 0 || ctx.result.firstBar > lastBar) ? kFail : kOk;
}

// Appends the start bar, the alternating highs and lows, and the last bar to points. One
// percentage, the first valid value of argument 1, applies to the whole series.
int ZigTurningPoints(ExtCallContext& ctx, std::vector<ValueFoot>& points)
{
    const ARRAY_BE& X = ctx.args[0];
    const ARRAY_BE& N = ctx.args[1];
    const int bc = ctx.barCount;
    const int s = X.firstBar;
    ctx.result.firstBar = s;
    if (s < 0 || s >= bc)
        return 0;
    const double p = N.values[N.firstBar] / 100.0;
    points.push_back({s, static_cast<float>(X.values[s])});
    double hi = X.values[s], lo = X.values[s];
    int hiBar = s, loBar = s;
    enum { None, Rising, Falling } state = None;
    // The moves below are divided by bar values; a series starting at 0 is not searched and yields
    // just its end points.
    if (X.values[s] != 0) {
        for (int i = s + 1; i < bc; ++i) {
            const double v = X.values[i];
            // The move is taken relative to the current value, not the extreme: a high of 110 and
            // a value of 100 give 0.10, which passes a threshold of 8 percent. Before the first
            // turn either direction may come first.
            if ((hi - v) / v > p && hi > v && state != Falling) {
                points.push_back({hiBar, static_cast<float>(hi)});
                state = Falling;
                // Both extremes restart at the confirming bar, so the opposite test below cannot
                // succeed on the same bar.
                hi = lo = v;
                hiBar = loBar = i;
            }
            if ((v - lo) / v > p && v > lo && state != Rising) {
                points.push_back({loBar, static_cast<float>(lo)});
                state = Rising;
                hi = lo = v;
                hiBar = loBar = i;
            }
            if (v > hi) {
                hi = v;
                hiBar = i;
            }
            if (v < lo) {
                lo = v;
                loBar = i;
            }
        }
    }
    if (points.back().bar < bc - 1)
        points.push_back({bc - 1, static_cast<float>(X.values[bc - 1])});
    return 0;
}

// Overwrites argument 0 in place, so it must run once per call: a second pass would take the
// prices for codes. Codes below 0 read the open and codes above 3 the close.
void ReplaceByBarPrices(ExtCallContext& ctx)
{
    ARRAY_BE& X = ctx.args[0];
    if (!ctx.bars || !X.values)
        return;
    for (int i = std::max(0, X.firstBar); i < ctx.barCount; ++i) {
        const int code = static_cast<int>(std::clamp<int64_t>(Trunc64(X.values[i]), 0, 3));
        X.values[i] = BarPrice(ctx.bars[i], code);
    }
}

// Checks a yyyymm number and a ddhhmm number and returns 0 or -1, which Lines uses directly as a
// bar position. Half is added to the first before truncation to absorb rounding in the stored
// value.
int CheckDateTimeArgs(ExtCallContext& ctx)
{
    const ARRAY_BE& a1 = ctx.args[0];
    const ARRAY_BE& a2 = ctx.args[1];
    const int64_t ym = Trunc64(a1.values[a1.firstBar] + 0.5);
    const int64_t v = Trunc64(a2.values[a2.firstBar]);
    if (ym < 198001 || ym > 203701 || v < 0)
        return -1;
    if (v / 10000 >= 32 || v % 100 >= 60 || v / 100 % 100 > 24)
        return -1;
    return 0;
}

// Adds value in equal shares to the cells from low to high, on top of what is there, so repeated
// calls build up a distribution. A value of 12 from 3.2 to 6.9 puts 3 into each of cells 3 to 6. A
// high below the low uses the low's cell alone.
void SpreadOverPriceCells(ARRAY_Right_Box& box, float value, float lowPrice, float highPrice)
{
    if (!box.data)
        box.Renew();
    const int a = Cell(lowPrice);
    const int b = std::max(a, Cell(highPrice));
    const float share = value / static_cast<float>(b - a + 1);
    for (int i = a; i <= b; ++i)
        box.data[i] += share;
}

int EvaluateExtFunction(CFormularComputeParent& engine, ExtCallContext& ctx, int index)
{
    const int bc = ctx.barCount;
    if (bc <= 0 || index < 0 || index >= kExtCount)
        return kFail;
    int n = std::clamp(ctx.argCount, 0, ExtCallContext::kMaxArgs);
    int maxFirst = 0;
    for (int i = 0; i < n; ++i) {
        const ARRAY_BE& a = ctx.args[static_cast<size_t>(i)];
        // The first argument without values ends the list, and those after it are ignored.
        if (!a.values) {
            n = i;
            break;
        }
        // Helpers read arguments at their first bar without further checks, so one with no valid
        // bar inside the range fails the whole call here.
        if (a.firstBar < 0 || a.firstBar > a.lastBar || a.firstBar >= bc)
            return kFail;
        maxFirst = std::max(maxFirst, a.firstBar);
    }
    // A call with fewer arguments than the function reads has nothing to read.
    if (n < kArgsNeeded[index])
        return kFail;

    ARRAY_BE& R = ctx.result;
    if (!R.values)
        return kFail;
    std::fill(R.values, R.values + bc, 0.0);  // no path leaves undefined values
    R.firstBar = 0;
    R.lastBar = 0;
    ctx.argCount = n;
    Call c{engine, ctx, bc, maxFirst, R};
    int lastBar = bc - 1;
    switch (index) {
    case kZig:
        Zig(c);
        // The zig-zag ends one bar before the others, matching the loop bound in Zig.
        lastBar = bc - 2;
        break;
    case kPeak: case kPeakbars: case kTrough: case kTroughbars:
    case kPeak2: case kPeakbars2: case kTrough2: case kTroughbars2:
        TurningPoint(c, index);
        break;
    case kDrawline: case kPolyline: case kStickline: case kDrawicon: case kDrawtext: case kPartline:
        Drawing(c, index);
        break;
    case kPolylinevalue:
        PolylineValueOrTime(c, false);
        break;
    case kPolylinetime:
        PolylineValueOrTime(c, true);
        break;
    case kDeployref: case kDeploysum: case kDeploywin:
        Distribution(c, index);
        break;
    case kBarscount: case kBarslast: case kBarssince: case kHhvbars: case kLlvbars:
        Counting(c, index);
        break;
    case kForcast:
    case kSlope:
        Regression(c, index == kSlope);
        break;
    case kUpward: case kDownward: case kSlowupcross: case kSlowdowncross: case kLongcross:
    case kBetween: case kRange: case kFilter: case kBackset: case kBackset2:
        Conditions(c, index);
        break;
    case kBeeline: case kRadial: case kWirebar:
        Lines(c, index);
        break;
    case kValueday:
        ValueDay(c);
        break;
    case kTowervalue:
        TowerValue(c);
        break;
    case kZig2: case kFloatpercent: case kFloattype: case kFloatcommerce: case kFloatcommercetype:
    case kWinner: case kCost: case kExtdata: case kSetLineWidth:
        break;  // compile, compute nothing
    default:
        Other(c, index);
        break;
    }
    return FinishExtResult(ctx, lastBar);
}

void InstallExtFunctionEvaluator()
{
    // Installed once; a later call finds it there and changes nothing, so
    // engines computing on other threads never see it replaced.
    InstallExtFunctionEvaluatorOnce(&EvaluateExtFunction);
}
