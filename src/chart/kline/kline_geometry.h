#pragma once
// The K-line chart's arithmetic as free functions, so tables test it without
// a host: pane heights, bar and value mapping, capacity, hit zones, range
// rounding and grid, the calendar tests of the time axis, and the plans of
// a time-axis drag step and a right-space change. Every double that becomes
// a pixel goes through ToPixel, so no NaN or infinity reaches a coordinate.

#include <cstdint>

struct TimeInfo;

namespace kline_geometry {

constexpr int kAxisMargin = 61;       // price-axis column subtracted from the plot
constexpr int kAxisHitWidth = 60;     // price-axis hit zone
constexpr int kTimeAxisHeight = 15;
constexpr int kTitleBand = 13;
constexpr int kMainPlotTop = 22;      // pane 0's plot starts this far below its top
constexpr int kMinPaneHeight = 34;
constexpr int kLayoutReserve = 16;    // rows left free under the panes
constexpr int kPaneCount = 5;
constexpr int kMaxBarWidth = 65;

// A double as a pixel: NaN gives `nanValue`, the rest saturates at +-1e9 so
// later sums cannot overflow.
int ToPixel(double value, int nanValue);

// --- horizontal ---
int LeftMargin(bool axisRight);
int PlotRight(int width, bool axisRight);
int AxisLeft(int width, bool axisRight);
int AxisRight(int width, bool axisRight);
// Left edge of the bar's slot; the centre is x + barWidth / 2.
int BarToX(int index, int firstVisible, int barWidth, int gap, int leftMargin);
int XToBar(int x, int firstVisible, int barWidth, int gap, int leftMargin);
// Bars that fit; `info` is the reserved info column (0 when none).
int Capacity(int chartWidth, int info, int barWidth, int gap);

// --- vertical ---
struct PaneBox {
    int top = 0;
    int height = 0;
    bool main = false;  // pane 0
    double minValue = 0.0;
    double maxValue = 0.0;
    bool reversed = false;
};
int PlotTop(const PaneBox& pane);
int PlotBottom(const PaneBox& pane);
int PlotHeight(const PaneBox& pane);
// The row of the value 0 end of the mapping (normal) or of its top (reversed).
int BaseRow(const PaneBox& pane);
double ValueToY(double value, const PaneBox& pane);
double YToValue(double y, const PaneBox& pane);
// Plain value, percent from a base open, or log10; a value the axis cannot
// show (log of <= 0, a base open of 0, an unknown type) gives 0.
double ValueToAxis(double value, int coordinateType, double baseOpen);
double AxisToValue(double axis, int coordinateType, double baseOpen);

// --- pane layout ---
struct PaneSlot {
    bool visible = false;
    bool hasSplitter = false;
    double weight = 0.8;
    int height = 0;
    int splitterY = 0;
};
// Shares the chart height among the visible panes; returns the time-axis top
// under pane 0. `rowsUnderMain` is the strip kept under pane 0 (the intraday
// charts keep their time axis under the last pane and pass 0).
int SharePaneHeights(int chartHeight, PaneSlot (&panes)[kPaneCount], int rowsUnderMain = kTimeAxisHeight);
inline int PaneTop(const PaneSlot& pane) { return pane.hasSplitter ? pane.splitterY + 1 : 0; }
// Drag limits of the splitter above pane k: {up (negative), down}; false when
// it has none or is hidden.
bool SplitterLimits(const PaneSlot (&panes)[kPaneCount], int k, int& lower, int& upper);
// The splitter above pane k dropped at newY: the nearest visible pane above
// and pane k trade heights and their weights follow. False when k has no
// visible pane above.
bool ApplySplitterDrop(PaneSlot (&panes)[kPaneCount], int k, int newY);

// --- hit testing ---
enum HitZone { kZoneAxis = 0, kZoneTitle = 1, kZoneMargin = 2, kZonePlot = 3 };
struct HitInput {
    int width = 0;
    bool axisRight = false;
    PaneSlot panes[kPaneCount];
};
bool HitTest(const HitInput& in, int x, int y, int& pane, int& zone);

// --- values ---
// Range ends rounded to `digits` decimals: the minimum down, the maximum up,
// with `tolerance` of a step (0.01 here, 0.02 on the time-sharing chart).
double RoundRangeMin(double value, int digits, double tolerance = 0.01);
double RoundRangeMax(double value, int digits, double tolerance = 0.01);
struct Grid {
    int count = 0;  // grid lines
    double first = 0.0;
    double step = 0.0;
};
// Pane 0's grid: max(1, (height - 31) / 30) intervals.
Grid MainPaneGrid(double minValue, double maxValue, int paneHeight);
int RoundFloatInclusive(float value);
// The intraday charts' pixel snapping: the value truncated toward zero, moved
// to the next whole number away from zero only when it lies strictly within
// 0.01 of it (2.995 gives 3, 2.5 gives 2). NaN gives 0; huge values saturate.
// Inline: the charts call it for every point they draw.
inline int RoundFloat(float value)
{
    if (value != value)
        return 0;
    const float x = value < -2e9f ? -2e9f : value > 2e9f ? 2e9f : value;
    // The conversion truncates toward zero, as trunc does, within the clamp.
    const int t = static_cast<int>(x);
    const float f = x - static_cast<float>(t);
    if (f - 1.0f > -0.01f && f - 1.0f < 0.01f)
        return t + 1;
    if (f + 1.0f > -0.01f && f + 1.0f < 0.01f)
        return t - 1;
    return t;
}
// `value` to `digits` decimals: mode 0 toward zero, 1 up, -1 down; a
// remainder within `tolerance` of a whole unit of the last decimal counts as
// that unit (the time-sharing chart 0.02, the tick chart 0.01). Single
// precision, as the charts draw with it; NaN stays NaN.
float RoundToDigitsDir(float value, int digits, int mode, float tolerance = 0.02f);
bool IsSameWeek(const TimeInfo& a, const TimeInfo& b);
// Bar times of month (7) and year (8) charts compare by calendar.
int CompareBarTime(uint32_t a, uint32_t b, uint32_t periodCode);

// --- scrolling plans ---
struct AnchorPlan {
    enum Kind { kNothing, kAnchor, kNewest, kPageLeft, kPageRight } kind = kNothing;
    int barIndex = 0;  // kAnchor: the bar whose time anchors
    int include = 0;
    int direction = 0;
    bool newestIfUnchanged = false;  // kAnchor: show the newest bars when the anchor did not change
    int rightSpace = 0;              // right space after the step
};
struct HeldBars {
    int firstVisible = 0;
    int count = 0;
    int oldest = 0;  // first bar held
    int held = 0;    // bars held from `oldest`
    bool atNewest = false;
};
// One time-axis drag step of c whole bar pitches (c < 0: the pointer moved left).
AnchorPlan PlanDragStep(int c, const HeldBars& bars, int rightSpace, int capacity);
// The right-space toggle.
AnchorPlan PlanRightSpace(int n, const HeldBars& bars, int rightSpace, int capacity);
// Whole pitches of a drag from referenceX to x (toward zero); moves
// referenceX by what it used.
int DragPitches(int x, int& referenceX, int pitch);

}  // namespace kline_geometry
