// The chart's arithmetic without a host: mapping, capacity, hit zones,
// layout, rounding, grid, calendar tests, the period table and the plans of
// the drag step and the right-space toggle.
#include "chart/kline/kline_geometry.h"
#include "chart/kline/kline_period_table.h"
#include "data/server_clock.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kline_geometry;

namespace {

TEST(KLineGeometry, BarsMapToSlotsAndBack)
{
    // The x of a bar is the margin plus its distance from the first bar times the slot, which is
    // bar width plus gap. Bar 103 with first bar 100, width 5, gap 2 and margin 61 starts at 61 +
    // 3 * 7 = 82.
    struct Case {
        int index, first, width, gap, margin, x;
    } cases[] = {
        {100, 100, 5, 2, 61, 61}, {103, 100, 5, 2, 61, 82}, {101, 100, 5, 2, 0, 7},
        {10, 10, 65, 32, 61, 61}, {11, 10, 1, 0, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BarToX(c.index, c.first, c.width, c.gap, c.margin), c.x) << c.index;
        // The inverse starts from the expected x rather than from the result of BarToX, so an
        // error shared by both functions cannot cancel out.
        EXPECT_EQ(XToBar(c.x, c.first, c.width, c.gap, c.margin), c.index) << c.x;
        // Anywhere inside the slot names the same bar.
        EXPECT_EQ(XToBar(c.x + c.width + c.gap - 1, c.first, c.width, c.gap, c.margin), c.index);
    }
    // Left of the plot the division truncates toward zero: the first bar.
    EXPECT_EQ(XToBar(55, 100, 5, 2, 61), 100);
}

TEST(KLineGeometry, CapacityCountsWholeSlots)
{
    // A 61-pixel axis column and the info width come off before whole slots are counted: (800 - 61
    // - 50) / 7 = 98.4 gives 98. The result never drops below 1 in these rows, even where nothing
    // is left: 90 - 61 - 40 is negative and still gives one bar.
    struct Case {
        int width, info, barWidth, gap, capacity;
    } cases[] = {
        {800, 0, 5, 2, 105}, {800, 50, 5, 2, 98}, {50, 0, 5, 2, 1},   // narrower than the axis column
        {90, 40, 5, 2, 1},                                            // narrower than axis + info
        {70, 0, 65, 32, 1},                                           // no whole slot
        {1000, 0, 1, 0, 939},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Capacity(c.width, c.info, c.barWidth, c.gap), c.capacity) << c.width << " " << c.info;
}

TEST(KLineGeometry, ValuesMapToRowsAndBackOnEveryAxis)
{
    // The box holds top, height, the main-pane flag, the smallest and largest value, and the
    // inverted flag. A main pane of 300 rows keeps 22 rows free above the values and puts its base
    // row at 290. A sub-pane of 100 rows starting at 100 runs from 113 down to 194. Inverting
    // swaps the two end rows.
    struct Case {
        PaneBox pane;
        double value;
        double y;
    } cases[] = {
        {{0, 300, true, 10, 20, false}, 10, 290},  {{0, 300, true, 10, 20, false}, 20, 22},
        {{0, 300, true, 10, 20, true}, 10, 22},    {{0, 300, true, 10, 20, true}, 20, 290},
        {{100, 100, false, 0, 1, false}, 0, 194},  {{100, 100, false, 0, 1, false}, 1, 113},
        {{100, 100, false, 0, 1, true}, 0, 113},   {{100, 100, false, 0, 1, true}, 1, 194},
        // A flat range maps everything to the base row.
        {{0, 300, true, 5, 5, false}, 7, 290},     {{0, 300, true, 5, 5, true}, 7, 22},
        {{100, 100, false, 5, 5, false}, 3, 194},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(ValueToY(c.value, c.pane), c.y) << c.pane.top << " " << c.value;
        // A flat range puts every value on one row, so there is nothing to map back from; the
        // round trip holds only where the ends of the range differ.
        if (c.pane.maxValue != c.pane.minValue) {
            EXPECT_NEAR(YToValue(ValueToY(c.value, c.pane), c.pane), c.value, 1e-9);
        }
    }
    // Prices through the three coordinate types and back.
    for (int type : {0, 1, 2}) {
        // Each price goes to axis units, to a row, back to axis units and back to a price. The
        // tolerance grows with the price because the error of the chain is relative to its size.
        for (double price : {0.5, 100.0, 2345.67}) {
            const double axis = ValueToAxis(price, type, 100.0);
            // The range reaches one axis unit either side of the price, so it is never flat and
            // the price lands mid-pane. Type 2 also runs inverted, which covers the upside-down
            // mapping in the round trip.
            const PaneBox pane{0, 400, true, axis - 1.0, axis + 1.0, type == 2};
            EXPECT_NEAR(AxisToValue(YToValue(ValueToY(axis, pane), pane), type, 100.0), price, 1e-6 * price)
                << type;
        }
    }
    // What the axis cannot show is 0, never NaN or infinity.
    EXPECT_EQ(ValueToAxis(0.0, 2, 0), 0.0);
    EXPECT_EQ(ValueToAxis(-3.0, 2, 0), 0.0);
    // The third argument is the base price that type 1 measures against; a base of 0 would mean
    // dividing by zero. A type outside 0 to 2 gives 0 as well.
    EXPECT_EQ(ValueToAxis(5.0, 1, 0.0), 0.0);
    EXPECT_EQ(ValueToAxis(5.0, 7, 1.0), 0.0);
    // The second argument is the row to use when the value is not a number. Huge and infinite
    // values are held at plus or minus 1000000000, so even the difference of two held rows,
    // 2000000000, fits a 32-bit int.
    EXPECT_EQ(ToPixel(std::nan(""), 290), 290);
    EXPECT_EQ(ToPixel(1e300, 0), 1000000000);
    EXPECT_EQ(ToPixel(-HUGE_VAL, 0), -1000000000);
}

TEST(KLineGeometry, HitZonesFollowPanesAndAxis)
{
    // Pane 0 takes rows 0 to 199 and the splitter of pane 1 sits at row 215, so the rows between
    // them belong to no pane. Pane 1 itself starts one row below its splitter, at 216.
    HitInput in;
    in.width = 400;
    in.panes[0] = {true, false, 3.0, 200, 0};
    in.panes[1] = {true, true, 0.8, 100, 215};
    // The chart is 400 wide and x counts from 0 to 399, so -1 and 400 both miss. With the axis on
    // the right, column 339 = 400 - 61 is neither plot nor axis, and a point there misses too.
    struct Case {
        bool axisRight;
        int x, y;
        bool hit;
        int pane, zone;
    } cases[] = {
        {false, -1, 50, false, 0, 0},   {false, 400, 50, false, 0, 0},
        {false, 30, 50, true, 0, kZoneAxis},   {false, 100, 5, true, 0, kZoneTitle},
        {false, 100, 15, true, 0, kZoneMargin}, {false, 100, 100, true, 0, kZonePlot},
        {false, 100, 195, true, 0, kZoneMargin},  // under the plot
        {false, 100, 210, false, 0, 0},           // the time axis
        {false, 100, 220, true, 1, kZoneTitle},  {false, 100, 233, true, 1, kZoneMargin},
        {false, 100, 250, true, 1, kZonePlot},
        {true, 350, 50, true, 0, kZoneAxis},     {true, 339, 50, false, 0, 0},
        {true, 0, 100, true, 0, kZonePlot},
    };
    for (const Case& c : cases) {
        in.axisRight = c.axisRight;
        int pane = -1, zone = -1;
        ASSERT_EQ(HitTest(in, c.x, c.y, pane, zone), c.hit) << c.x << "," << c.y;
        // Pane and zone carry a meaning only after a hit; the zeros in the rows that miss are not
        // compared.
        if (c.hit) {
            EXPECT_EQ(pane, c.pane) << c.x << "," << c.y;
            EXPECT_EQ(zone, c.zone) << c.x << "," << c.y;
        }
    }
}

TEST(KLineGeometry, PanesShareTheHeightAndSplitterDropsMoveWeights)
{
    // Each slot starts with its visible flag, the sub-pane flag and its weight. The fifth pane is
    // hidden, so its weight must not take a share of the height.
    PaneSlot panes[kPaneCount] = {{true, false, 3.0}, {true, true, 0.8}, {true, true, 0.8}, {true, true, 0.8},
                                  {false, true, 0.8}};
    // The returned share is one row more than the height pane 0 keeps: 268 against 267 here, and
    // 382 against 381 in the two-pane layout below.
    EXPECT_EQ(SharePaneHeights(500, panes), 268);
    const int heights[] = {267, 66, 66, 67};
    // Pane 0 ends at row 267 and the first splitter follows 15 rows later, at 282. From there each
    // sub-pane takes its splitter row plus its height: 282 + 1 + 66 = 349, then 416. The last pane
    // gets the row left over from the division, 67 instead of 66.
    const int splitters[] = {0, 282, 349, 416};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(panes[i].height, heights[i]) << i;
        if (i > 0) {
            EXPECT_EQ(panes[i].splitterY, splitters[i]) << i;
        }
    }
    EXPECT_EQ(panes[3].splitterY + 1 + panes[3].height, 484);
    int lower = 0, upper = 0;
    ASSERT_TRUE(SplitterLimits(panes, 1, lower, upper));
    // The limits are offsets from the splitter's present row, not rows. Moving up 233 rows leaves
    // pane 0 its minimum of 34; moving down 32 leaves pane 1 the same.
    EXPECT_EQ(lower, 34 - 267);
    EXPECT_EQ(upper, 66 - 34);
    EXPECT_FALSE(SplitterLimits(panes, 4, lower, upper));  // hidden

    // Dropping the first splitter 10 rows lower: pane 0 grows, pane 1 shrinks.
    ASSERT_TRUE(ApplySplitterDrop(panes, 1, 292));
    EXPECT_EQ(panes[0].height, 277);
    EXPECT_EQ(panes[1].height, 56);
    EXPECT_EQ(panes[1].splitterY, 292);
    // A drop scales each of the two weights by new height over old height, so the shares survive a
    // later layout. The panes not touching the splitter keep their weights.
    EXPECT_DOUBLE_EQ(panes[0].weight, 3.0 * 277 / 267);
    EXPECT_DOUBLE_EQ(panes[1].weight, 0.8 * 56 / 66);
    // The next layout keeps the dropped shares.
    SharePaneHeights(500, panes);
    // Scaling the two weights separately changes their sum, from 5.4 to about 5.391, so the next
    // layout may differ from the dropped heights by a row.
    EXPECT_NEAR(panes[0].height, 277, 1);
    EXPECT_NEAR(panes[1].height, 56, 1);

    // With pane 1 hidden the splitter of pane 2 trades with pane 0.
    panes[1].visible = false;
    SharePaneHeights(500, panes);
    // Hiding pane 1 and laying out again changes the height of pane 0, so the drop is measured
    // from the new height and not from the 277 above.
    const int before0 = panes[0].height;
    ASSERT_TRUE(ApplySplitterDrop(panes, 2, panes[2].splitterY - 5));
    EXPECT_EQ(panes[0].height, before0 - 5);

    PaneSlot two[kPaneCount] = {{true, false, 3.0}, {true, true, 0.8}, {}, {}, {}};
    for (int i = 2; i < kPaneCount; ++i)
        two[i] = {false, true, 0.8};
    // Two panes end on the same row as four did: 381 + 15 puts the splitter at 396, and 397 + 87 =
    // 484.
    EXPECT_EQ(SharePaneHeights(500, two), 382);
    EXPECT_EQ(two[0].height, 381);
    EXPECT_EQ(two[1].height, 87);
    EXPECT_EQ(two[1].splitterY, 396);

    // Tiny charts keep the 34-row minimum; zero weights divide by nothing.
    PaneSlot zero[kPaneCount] = {{true, false, 0.0}, {true, true, 0.0}, {}, {}, {}};
    SharePaneHeights(40, zero);
    // The minimum wins over the chart height: two panes of 34 rows need 68, although the chart has
    // only 40.
    EXPECT_EQ(zero[0].height, 34);
    EXPECT_EQ(zero[1].height, 34);
}

TEST(KLineGeometry, RangesRoundOutwardWithTolerance)
{
    // The minimum rounds down and the maximum up at the given digit, also below zero: -1.23452
    // becomes -1.2346. A bound within a small fraction of the last digit snaps to it instead.
    // 2.99995 at two digits is 299.995 hundredths and gives 3.0, while 99.999 is 9999.9 hundredths
    // and still goes down to 99.99.
    struct Case {
        double min, max;
        int digits;
        double roundedMin, roundedMax;
    } cases[] = {
        {1.2345, 1.2389, 4, 1.2345, 1.2389},  {1.23452, 1.23888, 4, 1.2345, 1.2389},
        {-1.23452, -1.23388, 4, -1.2346, -1.2338}, {99.999, 100.001, 2, 99.99, 100.01}, {2.99995, 3.00005, 2, 3.0, 3.0},
        {0.0, 0.0, 2, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(RoundRangeMin(c.min, c.digits), c.roundedMin) << c.min;
        EXPECT_DOUBLE_EQ(RoundRangeMax(c.max, c.digits), c.roundedMax) << c.max;
    }
    struct GridCase {
        int height;
        int lines;
    } grids[] = {{350, 11}, {40, 2}, {61, 2}, {91, 3}};
    // These counts fit one line for every 30 rows with at least two lines: 91 rows give 3, and 40
    // rows still give 2.
    for (const GridCase& g : grids)
        EXPECT_EQ(MainPaneGrid(10.0, 20.0, g.height).count, g.lines) << g.height;
    const Grid g = MainPaneGrid(10.0, 20.0, 350);
    // Eleven lines enclose ten steps, so the range 10 to 20 is divided by 10 and both ends get a
    // line.
    EXPECT_DOUBLE_EQ(g.step, 1.0);
    EXPECT_DOUBLE_EQ(g.first, 10.0);
    const Grid flat = MainPaneGrid(5.0, 5.0, 350);
    // A flat range has no distance to divide. Step and first line are both 0 although the value is
    // 5, so the first line is not a price on this axis.
    EXPECT_EQ(flat.step, 0.0);
    EXPECT_EQ(flat.first, 0.0);

    // Halves do not round up: 2.5 gives 2. A value just short of a whole number reaches it, with
    // the same result mirrored below zero.
    struct RoundCase {
        float value;
        int result;
    } rounds[] = {{2.995f, 3}, {-2.995f, -3}, {2.5f, 2}, {7.0f, 7}, {-0.004f, 0}};
    for (const RoundCase& r : rounds)
        EXPECT_EQ(RoundFloatInclusive(r.value), r.result) << r.value;
}

TEST(KLineGeometry, WeeksAndCalendarBarTimes)
{
    // The day of the year counts from 0 and the weekday from Sunday as 0, so 2 January is day 1
    // and 31 December is 364, or 365 in a leap year.
    auto day = [](int year, int month, int dayOfMonth, int dayOfYear, int weekday) {
        TimeInfo t;
        t.year = year;
        t.month = month;
        t.day = dayOfMonth;
        t.dayOfYear = dayOfYear;
        t.weekday = weekday;
        return t;
    };
    // The first pair spans New Year: the dates are two days apart and the weekday rises by two,
    // from 3 to 5, so the week is the same. Two Sundays a week apart differ although their
    // weekdays match, and the last pair shows that the year counts, not just day and weekday.
    struct Case {
        TimeInfo a, b;
        bool same;
    } cases[] = {
        {day(2025, 12, 31, 364, 3), day(2026, 1, 2, 1, 5), true},
        {day(2025, 12, 28, 361, 0), day(2026, 1, 4, 3, 0), false},
        {day(2026, 3, 2, 60, 1), day(2026, 3, 6, 64, 5), true},
        {day(2026, 3, 6, 64, 5), day(2026, 3, 9, 67, 1), false},  // Friday, then Monday
        {day(2024, 12, 31, 365, 2), day(2026, 1, 1, 0, 4), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSameWeek(c.a, c.b), c.same) << c.a.day << "/" << c.a.month;
        EXPECT_EQ(IsSameWeek(c.b, c.a), c.same);
    }
    const uint32_t jan3 = 1767398400;  // 2026-01-03 00:00 UTC
    const uint32_t jan20 = jan3 + 17 * 86400;
    // The period code sets how coarse the comparison is. The two January dates differ by day under
    // code 5 but share the month under code 7. Forty days after 20 January is 1 March, a later
    // month but the same year under code 8.
    EXPECT_EQ(CompareBarTime(jan3, jan20, 5), -1);
    EXPECT_EQ(CompareBarTime(jan3, jan20, 7), 0);
    EXPECT_EQ(CompareBarTime(jan20 + 40 * 86400, jan3, 7), 1);
    EXPECT_EQ(CompareBarTime(jan3, jan20 + 40 * 86400, 8), 0);
    EXPECT_EQ(CompareBarTime(0, jan3, 8), -1);  // a time of 0 is year 0
}

TEST(KLinePeriodTable, CodesGiveDurationIndexAndClass)
{
    // The multiples belong to codes 16, 17 and 15, in that order: 7 * 60 = 420 seconds, 3 * 3600 =
    // 10800 and 2 * 86400 = 172800.
    const kline_period::CustomMultiples m{7, 3, 2};
    struct Case {
        uint32_t code;
        int64_t seconds;
        int index;
        bool intraday;
    } cases[] = {
        {35, 60, 0, true},       {36, 180, 1, true},       {1, 300, 2, true},      {2, 900, 3, true},
        {3, 1800, 4, true},      {4, 3600, 5, true},       {37, 7200, 6, true},    {38, 14400, 7, true},
        {5, 86400, 8, false},    {6, 604800, 9, false},    {7, 2419200, 10, false}, {16, 420, 11, true},
        {17, 10800, 12, true},   {15, 172800, 13, false},  {8, 31536000, 14, false}, {99, 0, 14, true},
    };
    // The unknown code 99 shares index 14 with code 8 and counts as intraday, so only its duration
    // of 0 sets it apart.
    for (const Case& c : cases) {
        EXPECT_EQ(kline_period::PeriodDuration(c.code, m), c.seconds) << c.code;
        EXPECT_EQ(kline_period::GetPeriodIndex(c.code), c.index) << c.code;
        EXPECT_EQ(kline_period::IsIntradayPeriod(c.code), c.intraday) << c.code;
    }
    // Multiples below 1 read as the defaults: no period of 0 seconds.
    const kline_period::CustomMultiples bad{0, -4, 0};
    EXPECT_EQ(kline_period::PeriodDuration(16, bad), 8 * 60);
    EXPECT_EQ(kline_period::PeriodDuration(17, bad), 2 * 3600);
    EXPECT_EQ(kline_period::MultipleOf(15, bad), 5);
    // A period with a fixed length has no multiple and reads 0, whatever multiples are set.
    EXPECT_EQ(kline_period::MultipleOf(5, m), 0);
}

TEST(KLineScrollPlans, DragStepsMoveTheAnchorOrTheRightSpace)
{
    // Bars 1000 to 1059 are shown out of 900 to 1059 held. The two sets differ only in the last
    // flag, which says whether the view is at the newest bars; that alone decides whether a drag
    // changes the right space.
    const HeldBars newest{1000, 60, 900, 160, true};
    const HeldBars older{1000, 60, 900, 160, false};
    struct Case {
        const char* what;
        int c;
        HeldBars bars;
        int rightSpace, capacity;
        AnchorPlan::Kind kind;
        int index, direction, rightSpaceAfter;
        bool newestIfUnchanged;
    } cases[] = {
        {"left at newest grows the right space", -3, newest, 20, 80, AnchorPlan::kAnchor, 1003, 1, 23, true},
        {"right space stops below capacity", -70, newest, 20, 80, AnchorPlan::kNothing, 0, 0, 79, false},
        {"left past the held bars shows the newest", -65, {1000, 60, 1000, 60, true}, 0, 100, AnchorPlan::kNewest,
         0, 0, 65, false},
        {"left in history", -3, older, 20, 80, AnchorPlan::kAnchor, 1003, 1, 20, false},
        {"left by a screen pages", -60, older, 0, 80, AnchorPlan::kPageRight, 0, 0, 0, false},
        {"right consumes the right space first", 3, newest, 20, 80, AnchorPlan::kAnchor, 1059, 0, 17, true},
        {"right without right space", 3, older, 0, 80, AnchorPlan::kAnchor, 1056, 0, 0, false},
        {"right by a screen pages", 60, older, 0, 80, AnchorPlan::kPageLeft, 0, 0, 0, false},
        {"no whole pitch", 0, older, 5, 80, AnchorPlan::kNothing, 0, 0, 5, false},
    };
    for (const Case& c : cases) {
        // A negative step is a drag to the left. Direction 1 anchors the first shown bar, 1000 + 3
        // = 1003, and direction 0 the last one, 1059 - 3 = 1056. While right space is being used
        // up the last bar stays the anchor at 1059 and the space falls from 20 to 17.
        const AnchorPlan plan = PlanDragStep(c.c, c.bars, c.rightSpace, c.capacity);
        EXPECT_EQ(plan.kind, c.kind) << c.what;
        // The right space is checked for every kind of plan, because it can change without an
        // anchor: the step of -70 plans nothing to load but still moves it from 20 to 79, one
        // below the capacity.
        EXPECT_EQ(plan.rightSpace, c.rightSpaceAfter) << c.what;
        if (c.kind == AnchorPlan::kAnchor) {
            EXPECT_EQ(plan.barIndex, c.index) << c.what;
            EXPECT_EQ(plan.direction, c.direction) << c.what;
            EXPECT_EQ(plan.include, 0) << c.what;
            EXPECT_EQ(plan.newestIfUnchanged, c.newestIfUnchanged) << c.what;
        }
    }
    int reference = 100;
    // Moving 17 pixels at a pitch of 7 gives 2 whole steps, and the reference advances by 14 only.
    // The 3 pixels left count toward the next move, so a slow drag is not lost.
    EXPECT_EQ(DragPitches(117, reference, 7), 2);
    EXPECT_EQ(reference, 114);  // the remainder stays
    EXPECT_EQ(DragPitches(109, reference, 7), 0);
    EXPECT_EQ(reference, 114);
    EXPECT_EQ(DragPitches(100, reference, 7), -2);
    EXPECT_EQ(reference, 100);
}

TEST(KLineScrollPlans, RightSpaceToggle)
{
    const HeldBars newest{1000, 60, 900, 160, true};
    struct Case {
        const char* what;
        int n;
        HeldBars bars;
        int rightSpace, capacity;
        AnchorPlan::Kind kind;
        int index, direction, rightSpaceAfter;
    } cases[] = {
        {"on away from the newest bars shows them", 20, {1000, 60, 900, 160, false}, 0, 80, AnchorPlan::kNewest, 0,
         0, 0},
        {"on at the newest bars", 20, newest, 0, 80, AnchorPlan::kAnchor, 1000, 1, 20},
        {"on with too few bars", 20, {1000, 30, 1000, 30, true}, 0, 80, AnchorPlan::kNothing, 0, 0, 0},
        {"off", 0, newest, 20, 80, AnchorPlan::kAnchor, 1059, 0, 0},
        {"larger inside the held bars", 20, newest, 20, 80, AnchorPlan::kAnchor, 1040, 1, 20},
        {"larger past the held bars shows the newest", 30, newest, 20, 80, AnchorPlan::kNewest, 0, 0, 30},
    };
    for (const Case& c : cases) {
        const AnchorPlan plan = PlanRightSpace(c.n, c.bars, c.rightSpace, c.capacity);
        EXPECT_EQ(plan.kind, c.kind) << c.what;
        // The space to use comes from the plan and not from the requested n: both rows that show
        // the newest bars ask for space, yet one leaves it at 0 and the other sets 30.
        EXPECT_EQ(plan.rightSpace, c.rightSpaceAfter) << c.what;
        if (c.kind == AnchorPlan::kAnchor) {
            // Turning the space on keeps the first bar, 1000, at the left with direction 1;
            // turning it off keeps the last bar, 1059, with direction 0.
            EXPECT_EQ(plan.barIndex, c.index) << c.what;
            EXPECT_EQ(plan.direction, c.direction) << c.what;
        }
    }
}

}  // namespace
