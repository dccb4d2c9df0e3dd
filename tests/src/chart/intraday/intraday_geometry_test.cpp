// The charts' shared helpers: pixel snapping, digit rounding, the segment
// distance of the hit tests and the default line colours.
#include "app/color/color_manager.h"
#include "chart/kline/chart_distance.h"
#include "chart/kline/chart_indicator.h"
#include "chart/kline/kline_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using kline_geometry::RoundFloat;
using kline_geometry::RoundFloatInclusive;
using kline_geometry::RoundToDigitsDir;

TEST(IntradayGeometry, RoundFloatSnapsOnlyStrictlyWithinOneHundredth)
{
    struct Case {
        float value;
        int result;
    } cases[] = {
        {0.995f, 1}, {0.98f, 0},   {-0.995f, -1}, {-1.5f, -1}, {2.995f, 3},
        {2.5f, 2},   {-2.995f, -3}, {7.0f, 7},    {std::numeric_limits<float>::quiet_NaN(), 0},
        {1e12f, 2000000000},       {-1e12f, -2000000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundFloat(c.value), c.result) << c.value;
    // Either side of the bound; no float lies exactly 0.01 from an integer,
    // so the K-line's inclusive rule gives the same.
    for (float v : {3.9902f, 3.9898f, -3.9902f, -3.9898f})
        EXPECT_EQ(RoundFloat(v), RoundFloatInclusive(v)) << v;
    EXPECT_EQ(RoundFloat(3.9902f), 4);
    EXPECT_EQ(RoundFloat(3.9898f), 3);
}

TEST(IntradayGeometry, RoundToDigitsDirTruncatesOrRoundsWithATolerance)
{
    struct Case {
        float value;
        int digits;
        int mode;
        float tolerance;
        float result;
    } cases[] = {
        {1.2345f, 2, 0, 0.02f, 1.23f},   // toward zero
        {1.2345f, 2, 1, 0.02f, 1.24f},   // up
        {-1.2345f, 2, -1, 0.02f, -1.24f},  // down
        {1.2399f, 2, 0, 0.02f, 1.24f},   // 0.99 of a unit counts as a whole one
        {1.2301f, 2, 1, 0.02f, 1.23f},   // 0.01 of a unit counts as none
        {1.23015f, 2, 1, 0.01f, 1.24f},  // the tick chart's tighter tolerance
        {1234.5f, -2, 1, 0.02f, 1300.0f},  // negative digits: hundreds
    };
    for (const Case& c : cases)
        EXPECT_NEAR(RoundToDigitsDir(c.value, c.digits, c.mode, c.tolerance), c.result, 1e-4)
            << c.value << " " << c.digits << " " << c.mode;
    EXPECT_TRUE(std::isnan(RoundToDigitsDir(std::numeric_limits<float>::quiet_NaN(), 2, 1)));
}

TEST(IntradayGeometry, DistanceToSegmentFollowsTheIntegerFoot)
{
    struct Case {
        int x, y, x1, y1, x2, y2;
        double distance;
    } cases[] = {
        {3, 4, 7, 7, 7, 7, 5.0},        // equal ends: the point distance
        {13, 4, 0, 0, 10, 0, 5.0},      // beyond a horizontal segment's end: to that end
        {-3, 4, 0, 0, 10, 0, 5.0},      // and beyond its start
        {5, 3, 0, 0, 10, 0, 3.0},       // above its middle
        {3, 14, 0, 0, 0, 10, 5.0},      // past a vertical segment's larger y: to that end
        {4, -3, 0, 10, 0, 0, 5.0},      // before its smaller y, ends given the other way round
        {3, 5, 0, 0, 0, 10, 3.0},       // beside it
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(DistanceToSegment(c.x, c.y, c.x1, c.y1, c.x2, c.y2), c.distance) << c.x << "," << c.y;

    // A 3,000-pixel segment: 32-bit products would overflow; the integer foot
    // stays within a pixel of the exact distance.
    const int x1 = 10, y1 = 20, x2 = 3010, y2 = 1520, px = 1500, py = 400;
    const double dx = x2 - x1, dy = y2 - y1;
    const double t = ((px - x1) * dx + (py - y1) * dy) / (dx * dx + dy * dy);
    const double exact = std::hypot(px - (x1 + t * dx), py - (y1 + t * dy));
    EXPECT_NEAR(DistanceToSegment(px, py, x1, y1, x2, y2), exact, 1.5);
    // Far off-screen points still measure sensibly.
    EXPECT_NEAR(DistanceToSegment(0, 2000000, -1000000, 0, 1000000, 0), 2000000.0, 1.0);
}

TEST(IntradayGeometry, DefaultColoursFillOnlyUncolouredLines)
{
    const CColorManager* colours = GetColorManager();
    ChartIndicator never;  // count -1
    never.lines->lines[0].colour = -1;
    AssignDefaultLineColors(never);
    EXPECT_EQ(never.lines->lines[0].colour, -1);
    ChartIndicator cleared;
    cleared.lines->lines[0].colour = -1;
    cleared.ClearLines();
    AssignDefaultLineColors(cleared);
    EXPECT_EQ(cleared.lines->lines[0].colour, -1);

    ChartIndicator nine;
    nine.lines->lineCount = 9;
    for (int i = 0; i < 9; ++i)
        nine.lines->lines[i].colour = -1;
    nine.lines->lines[2].colour = 0x123456;
    AssignDefaultLineColors(nine);
    for (int i = 0; i < 9; ++i) {
        const COLORREF expected = i == 2 ? 0x123456 : colours->GetColor(i <= 5 ? CLR_LINE_1 + i : CLR_LINE_OTHER);
        EXPECT_EQ(COLORREF(nine.lines->lines[i].colour), expected) << i;
    }
    EXPECT_EQ(COLORREF(nine.lines->lines[8].colour), colours->GetColor(80));
}
