/*
 * Does the arithmetic behind the K-line chart: bars to x and values to rows and back, pane
 * heights, hit testing, axis rounding, and the choice of bars to show after a drag. It keeps no
 * state of its own; results are returned or written to the caller's arguments. SharePaneHeights
 * fills in the heights and splitter rows that SplitterLimits, ApplySplitterDrop and HitTest later
 * read, so it has to run before them. The Plan functions scroll nothing themselves: they return an
 * AnchorPlan for the caller to carry out.
 */
#include "chart/kline/kline_geometry.h"

#include "data/server_clock.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kline_geometry {

int ToPixel(double value, int nanValue)
{
    // NaN has to be caught first: clamp would let it through, and converting it to int is
    // undefined.
    if (std::isnan(value))
        return nanValue;
    // The limit fits a 32-bit int, so infinities and huge values convert without undefined
    // behaviour. The fraction is cut toward zero.
    constexpr double kLimit = 1e9;
    return static_cast<int>(std::clamp(value, -kLimit, kLimit));
}

int LeftMargin(bool axisRight) { return axisRight ? 0 : kAxisMargin; }
int PlotRight(int width, bool axisRight) { return axisRight ? width - kAxisMargin : width; }
int AxisLeft(int width, bool axisRight) { return axisRight ? width - kAxisHitWidth : 0; }
int AxisRight(int width, bool axisRight) { return axisRight ? width : kAxisHitWidth; }

int BarToX(int index, int firstVisible, int barWidth, int gap, int leftMargin)
{
    // With bars 6 wide, a gap of 2 and no margin, bar 103 in a view starting at 100 lies at x 24.
    return (gap + barWidth) * (index - firstVisible) + leftMargin;
}

int XToBar(int x, int firstVisible, int barWidth, int gap, int leftMargin)
{
    // The minimum of 1 prevents a division by zero. At pitch 8 and no margin, x 24 to 31 all give
    // the fourth bar. Division truncates toward zero, so an x less than one pitch left of the
    // margin still gives firstVisible. The result is not limited to bars that exist.
    const int pitch = std::max(1, gap + barWidth);
    return (x - leftMargin) / pitch + firstVisible;
}

int Capacity(int chartWidth, int info, int barWidth, int gap)
{
    if (chartWidth < info + kAxisMargin)
        return 1;
    const int pitch = std::max(1, gap + barWidth);
    // The last bar needs no gap after it, hence the added gap: three bars of 6 with gaps of 2 take
    // 22 pixels, and (22 + 2) / 8 = 3. The result is raised from 0 to 1 so that callers have room
    // for a bar.
    const int n = (chartWidth - info - kAxisMargin + gap) / pitch;
    return n == 0 ? 1 : n;
}

int PlotTop(const PaneBox& pane) { return pane.top + (pane.main ? kMainPlotTop : kTitleBand); }
int PlotBottom(const PaneBox& pane) { return pane.top + pane.height - (pane.main ? 9 : 5); }
int PlotHeight(const PaneBox& pane) { return pane.height - (pane.main ? 31 : 18); }

namespace {

// Span and NormalBase belong together: base minus span is the row of maxValue, 22 below the top in
// the main pane and 13 in the others. A main pane at top 0 with height 132 has span 100, its
// minimum at row 122 and its maximum at row 22. Change one and the other must follow.
int Span(const PaneBox& pane) { return pane.height - 19 - (pane.main ? 13 : 0); }
int NormalBase(const PaneBox& pane) { return pane.top + pane.height - 6 - (pane.main ? 4 : 0); }
int ReversedBase(const PaneBox& pane) { return pane.top + (pane.main ? kMainPlotTop : kTitleBand); }

}  // namespace

int BaseRow(const PaneBox& pane) { return pane.reversed ? ReversedBase(pane) : NormalBase(pane); }

double ValueToY(double value, const PaneBox& pane)
{
    const double range = pane.maxValue - pane.minValue;
    // Written as a negated >= because any comparison with NaN is false, so a NaN range also ends
    // here instead of reaching the division.
    if (!(std::fabs(range) >= 1e-8))  // flat, or not a number
        return BaseRow(pane);
    // In a main pane at top 0 with height 132 and range 10 to 20, the value 15 gives a share of 50
    // and row 122 - 50 = 72. Values outside the range land outside the plot; nothing is clamped.
    const double share = Span(pane) * (value - pane.minValue) / range;
    return pane.reversed ? ReversedBase(pane) + share : NormalBase(pane) - share;
}

double YToValue(double y, const PaneBox& pane)
{
    // The inverse of ValueToY. The span is 0 for a main pane 32 high or another pane 19 high, and
    // would otherwise be a divisor.
    const int span = Span(pane);
    if (span == 0)
        return pane.minValue;
    const double range = pane.maxValue - pane.minValue;
    const double rows = pane.reversed ? y - ReversedBase(pane) : NormalBase(pane) - y;
    return rows / span * range + pane.minValue;
}

// Type 0 keeps the value, type 1 is the percentage change from baseOpen (22 against 20 gives about
// 10), and type 2 is the base-10 logarithm (1000 gives 3). Values that have no logarithm become 0,
// the same as the value 1, so AxisToValue cannot recover them.
double ValueToAxis(double value, int coordinateType, double baseOpen)
{
    switch (coordinateType) {
    case 0:
        return value;
    case 1:
        if (baseOpen == 0.0 || !std::isfinite(baseOpen))
            return 0.0;
        return (value / baseOpen - 1.0) * 100.0;
    case 2:
        return value > 0.0 ? std::log10(value) : 0.0;
    default:
        return 0.0;
    }
}

double AxisToValue(double axis, int coordinateType, double baseOpen)
{
    switch (coordinateType) {
    case 0:
        return axis;
    case 1:
        return (axis / 100.0 + 1.0) * baseOpen;
    case 2:
        return std::pow(10.0, axis);
    default:
        return 0.0;
    }
}

int SharePaneHeights(int chartHeight, PaneSlot (&panes)[kPaneCount], int rowsUnderMain)
{
    int avail = chartHeight - kLayoutReserve;
    double total = 0.0;
    for (const PaneSlot& p : panes) {
        if (!p.visible)
            continue;
        total += p.weight;
        if (p.hasSplitter)
            --avail;
    }
    int last = -1;
    for (int i = 0; i < kPaneCount; ++i) {
        PaneSlot& p = panes[i];
        if (!p.visible)
            continue;
        // Each pane takes its share of what is still left, so pixels lost to rounding pass on to
        // later panes. With 300 pixels, weights 2, 1, 1 and 20 rows under the main pane, the
        // heights are 150, 65 and 65, provided the minimum is lower: the extra rows are paid for
        // by the panes below.
        const double share = total > 0.0 ? avail * p.weight / total : 0.0;
        p.height = std::max(ToPixel(share, 0), kMinPaneHeight);
        avail -= p.height;
        if (i == 0)
            avail -= rowsUnderMain;
        total -= p.weight;
        last = i;
    }
    // The last visible pane absorbs the remainder. That remainder is negative when minimum heights
    // took more than there was, and the pane then shrinks, but not below the minimum, so the total
    // can exceed the chart height.
    if (last >= 0)
        panes[last].height = std::max(panes[last].height + avail, kMinPaneHeight);
    int y = 0;
    for (int i = 0; i < kPaneCount; ++i) {
        PaneSlot& p = panes[i];
        if (!p.visible)
            continue;
        // A splitter occupies the single row directly above its pane.
        if (p.hasSplitter)
            p.splitterY = y;
        y += (p.hasSplitter ? 1 : 0) + p.height;
        if (i == 0)
            y += rowsUnderMain;
    }
    return PaneTop(panes[0]) + panes[0].height + 1;
}

namespace {

int VisibleAbove(const PaneSlot (&panes)[kPaneCount], int k)
{
    for (int i = k - 1; i >= 0; --i)
        if (panes[i].visible)
            return i;
    return -1;
}

double ScaledWeight(double weight, int newHeight, int oldHeight)
{
    return oldHeight > 0 ? weight * newHeight / oldHeight : weight;
}

}  // namespace

bool SplitterLimits(const PaneSlot (&panes)[kPaneCount], int k, int& lower, int& upper)
{
    if (k <= 0 || k >= kPaneCount || !panes[k].visible || !panes[k].hasSplitter)
        return false;
    const int above = VisibleAbove(panes, k);
    const int heightAbove = above >= 0 ? panes[above].height : panes[0].height;
    // The limits are offsets from the splitter's present row, not rows: negative moves up and
    // shrinks the pane above, positive moves down and shrinks pane k.
    lower = kMinPaneHeight - heightAbove;
    upper = panes[k].height - kMinPaneHeight;
    return true;
}

bool ApplySplitterDrop(PaneSlot (&panes)[kPaneCount], int k, int newY)
{
    if (k <= 0 || k >= kPaneCount)
        return false;
    const int p = VisibleAbove(panes, k);
    if (p < 0)
        return false;
    const int d = newY - panes[k].splitterY;
    PaneSlot& above = panes[p];
    PaneSlot& own = panes[k];
    const int aboveHeight = above.height + d;
    // The weight is scaled before the height is overwritten, as the old height is the divisor.
    // Moving a splitter down 50 between panes of 200 and 100 with weights 2 and 1 gives 2.5 and
    // 0.5, so the next SharePaneHeights keeps the new proportions. Nothing is clamped here; newY
    // must already respect SplitterLimits.
    above.weight = ScaledWeight(above.weight, aboveHeight, above.height);
    above.height = aboveHeight;
    const int ownHeight = own.height - d;
    own.weight = ScaledWeight(own.weight, ownHeight, own.height);
    own.height = ownHeight;
    own.splitterY = newY;
    return true;
}

bool HitTest(const HitInput& in, int x, int y, int& pane, int& zone)
{
    if (x < 0 || x >= in.width)
        return false;
    // A y in no pane, such as a splitter row, leaves pane at 0. On the axis that still counts as a
    // hit; in the plot columns, rows below pane 0 are rejected further down. pane may be written
    // even when the result is false.
    pane = 0;
    for (int i = 0; i < kPaneCount; ++i) {
        const PaneSlot& p = in.panes[i];
        const int top = PaneTop(p);
        if (p.visible && top <= y && y < top + p.height) {
            pane = i;
            break;
        }
    }
    if (x >= AxisLeft(in.width, in.axisRight) && x < AxisRight(in.width, in.axisRight)) {
        zone = kZoneAxis;
        return true;
    }
    if (x < LeftMargin(in.axisRight) || x >= PlotRight(in.width, in.axisRight))
        return false;
    const PaneSlot& p = in.panes[pane];
    const int top = PaneTop(p);
    const PaneBox box{top, p.height, pane == 0};
    if (y < top + kTitleBand) {
        zone = kZoneTitle;
        return true;
    }
    if (y >= top + kMainPlotTop && y < PlotBottom(box)) {
        zone = kZonePlot;
        return true;
    }
    if (y >= top + p.height)
        return false;
    zone = kZoneMargin;
    return true;
}

namespace {

// trunc(q), moved to the next whole number when q lies within `tolerance`
// of it (float noise); `snapped` says it moved, `frac` is q - trunc(q).
double SnapWhole(double q, double& frac, bool& snapped, double tolerance = 0.01)
{
    const double t = std::trunc(q);
    // frac keeps its value from before the snap, so callers must check snapped first. 2.995 gives
    // 3 with frac 0.995, while 2.004 gives 2 unsnapped and leaves the caller to judge the small
    // rest.
    frac = q - t;
    snapped = true;
    if (std::fabs(frac - 1.0) <= tolerance)
        return t + 1.0;
    if (std::fabs(frac + 1.0) <= tolerance)
        return t - 1.0;
    snapped = false;
    return t;
}

}  // namespace

// A floor at the given number of decimals that ignores float noise: with 2 digits 12.345 becomes
// 12.34 and -12.345 becomes -12.35. Truncation already lowers positive values, so only negative
// ones need the extra step.
double RoundRangeMin(double value, int digits, double tolerance)
{
    const double f = std::pow(10.0, digits);
    double frac = 0.0;
    bool snapped = false;
    double t = SnapWhole(value * f, frac, snapped, tolerance);
    if (!snapped && std::fabs(frac) > tolerance && frac < 0.0)
        t -= 1.0;
    return t / f;
}

// The matching ceiling: 12.345 becomes 12.35 and -12.345 becomes -12.34.
double RoundRangeMax(double value, int digits, double tolerance)
{
    const double f = std::pow(10.0, digits);
    double frac = 0.0;
    bool snapped = false;
    double t = SnapWhole(value * f, frac, snapped, tolerance);
    if (!snapped && std::fabs(frac) > tolerance && frac > 0.0)
        t += 1.0;
    return t / f;
}

Grid MainPaneGrid(double minValue, double maxValue, int paneHeight)
{
    // Below 61 pixels the interval count would be 0 and the step range / 0.
    const int c = std::max(1, (paneHeight - 31) / 30);
    Grid g;
    // There is one more line than intervals: a height of 181 gives 5 intervals and 6 lines.
    g.count = c + 1;
    g.step = (maxValue - minValue) / c;
    double first = 0.0;
    if (g.step != 0.0 && std::isfinite(g.step)) {
        double frac = 0.0;
        bool snapped = false;
        // Lines sit on whole multiples of the step. For a range of 11 to 21 in 5 intervals the
        // step is 2 and 11 / 2 truncates to 5, so the first line is at 10, below the minimum.
        first = SnapWhole(minValue / g.step, frac, snapped);
    }
    g.first = first * g.step;
    return g;
}

int RoundFloatInclusive(float value)
{
    const double v = value;
    if (!std::isfinite(v))
        return 0;
    double frac = 0.0;
    bool snapped = false;
    // Truncates unless the value is within 0.01 of the next whole number: 2.5 gives 2, 2.995 gives
    // 3. The clamp keeps the cast within int.
    return static_cast<int>(SnapWhole(std::clamp(v, -2e9, 2e9), frac, snapped));
}

float RoundToDigitsDir(float value, int digits, int mode, float tolerance)
{
    if (!std::isfinite(value))
        return value;
    const float s = digits >= 0 ? std::pow(10.0f, float(digits)) : 1.0f / std::pow(10.0f, float(-digits));
    const float t = value * s;
    if (!std::isfinite(t) || std::fabs(t) >= 1e15f)
        return value;  // beyond whole units of the last decimal: nothing to round
    float k = std::trunc(t);
    float f = t - k;
    // Clearing f after a snap stops the mode steps below from moving the result a second time.
    if (f - 1.0f > -tolerance && f - 1.0f < tolerance) {
        k += 1.0f;
        f = 0.0f;
    } else if (f + 1.0f > -tolerance && f + 1.0f < tolerance) {
        k -= 1.0f;
        f = 0.0f;
    } else if (f > -tolerance && f < tolerance) {
        f = 0.0f;
    }
    // A positive mode raises positive remainders and a negative mode lowers negative ones; the
    // other cases truncate toward zero. With 2 digits, 1.234 gives 1.24 in mode 1 and 1.23 in mode
    // -1.
    if (mode > 0 && f > 0.0f)
        k += 1.0f;
    if (mode < 0 && f < 0.0f)
        k -= 1.0f;
    return k / s;
}

bool IsSameWeek(const TimeInfo& a, const TimeInfo& b)
{
    const bool aFirst = a.year < b.year || (a.year == b.year && a.dayOfYear <= b.dayOfYear);
    const TimeInfo& early = aFirst ? a : b;
    const TimeInfo& late = aFirst ? b : a;
    // Two dates at most 6 days apart share a week unless the weekday number falls in between:
    // Friday to the next Monday is 3 days, but the weekday drops, so the result is false.
    if (early.year == late.year)
        return late.dayOfYear - early.dayOfYear <= 6 && late.weekday >= early.weekday;
    // Across New Year the distance is counted through December's 31 days: 30 December to 2 January
    // is 2 - 30 + 31 = 3.
    return late.year - early.year == 1 && early.month == 12 && late.month == 1 &&
           late.day - early.day + 31 <= 6 && late.weekday >= early.weekday;
}

int CompareBarTime(uint32_t a, uint32_t b, uint32_t periodCode)
{
    if (periodCode == 7 || periodCode == 8) {
        TimeInfo ta, tb;
        if (a != 0)
            GetDisplayTimeFields(a, ta);
        if (b != 0)
            GetDisplayTimeFields(b, tb);
        int ka = ta.year, kb = tb.year;
        if (periodCode == 7) {
            // Months are numbered consecutively, so December 2023 (24288) comes just before
            // January 2024 (24289). Code 8 compares the years alone.
            ka = ka * 12 + ta.month;
            kb = kb * 12 + tb.month;
        }
        return ka < kb ? -1 : (ka > kb ? 1 : 0);
    }
    return a < b ? -1 : (a > b ? 1 : 0);
}

namespace {

bool IsHeld(const HeldBars& bars, int index) { return index >= bars.oldest && index < bars.oldest + bars.held; }

AnchorPlan Anchor(const HeldBars& bars, int index, int include, int direction, int rightSpace, bool newestIfUnchanged)
{
    AnchorPlan plan;
    plan.rightSpace = rightSpace;
    if (!IsHeld(bars, index)) {
        plan.kind = AnchorPlan::kNewest;  // an index past the held bars shows the newest ones
        return plan;
    }
    plan.kind = AnchorPlan::kAnchor;
    plan.barIndex = index;
    plan.include = include;
    plan.direction = direction;
    plan.newestIfUnchanged = newestIfUnchanged;
    return plan;
}

}  // namespace

AnchorPlan PlanDragStep(int c, const HeldBars& bars, int rightSpace, int capacity)
{
    AnchorPlan plan;
    plan.rightSpace = rightSpace;
    const int last = bars.firstVisible + bars.count - 1;
    if (c < 0) {
        const int m = -c;
        if (bars.atNewest) {
            // At the newest bar there is nothing newer to scroll to, so the drag widens the blank
            // space instead. It stops at capacity - 1, which leaves room for one bar.
            plan.rightSpace = rightSpace + m;
            if (plan.rightSpace <= 0)
                return plan;
            if (plan.rightSpace >= capacity) {
                plan.rightSpace = capacity - 1;
                return plan;
            }
            return Anchor(bars, bars.firstVisible + m, 0, 1, plan.rightSpace, true);
        }
        if (m >= bars.count) {
            plan.kind = AnchorPlan::kPageRight;
            return plan;
        }
        return Anchor(bars, bars.firstVisible + m, 0, 1, rightSpace, false);
    }
    if (c > 0) {
        // Blank space on the right is used up before older bars are scrolled in. A space of 5 and
        // a step of 8 give 0, and the surplus 3 is dropped.
        if (rightSpace > 0)
            return Anchor(bars, last, 0, 0, std::max(0, rightSpace - c), true);
        if (c >= bars.count) {
            plan.kind = AnchorPlan::kPageLeft;
            return plan;
        }
        // a - 1 is the new rightmost bar: with 50 bars from 100 and a step of 10 it is 139, where
        // 149 was last.
        const int a = bars.firstVisible + bars.count - c;
        if (a - 1 < 0)
            return plan;
        return Anchor(bars, a - 1, 0, 0, rightSpace, false);
    }
    return plan;
}

AnchorPlan PlanRightSpace(int n, const HeldBars& bars, int rightSpace, int capacity)
{
    AnchorPlan plan;
    plan.rightSpace = rightSpace;
    if (rightSpace == 0) {
        if (!bars.atNewest) {
            plan.kind = AnchorPlan::kNewest;
            return plan;
        }
        // k is the number of bars that fit beside n blank slots. With capacity 100, n 10 and 100
        // bars from 400, k is 90 and the view is anchored at bar 410.
        const int k = std::max(1, capacity - n);
        if (bars.count < k)
            return plan;  // too few bars: the right space stays 0
        return Anchor(bars, bars.firstVisible + bars.count - k, 0, 1, n, false);
    }
    if (n < rightSpace)
        return Anchor(bars, bars.firstVisible + bars.count - 1, 0, 0, n, false);
    return Anchor(bars, bars.firstVisible + 3 * n - rightSpace, 0, 1, n, false);
}

int DragPitches(int x, int& referenceX, int pitch)
{
    if (pitch <= 0)
        return 0;
    // Only whole pitches are consumed and the rest stays for the next move: with pitch 8 and
    // reference 100, x 121 returns 2 and moves the reference to 116, keeping 5 pixels. Without
    // this, slow drags would lose their movement.
    const int c = (x - referenceX) / pitch;
    referenceX += c * pitch;
    return c;
}

}  // namespace kline_geometry
