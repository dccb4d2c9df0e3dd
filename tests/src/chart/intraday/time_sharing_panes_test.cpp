// The pane stack of the time-sharing chart: heights, splitter bars, hit
// zones and the mapping between rows, values and minutes.
#include "tests/src/chart/intraday/time_sharing_fixture.h"

#include <cmath>

using namespace time_sharing_test;

namespace {

std::vector<int> Heights(const CFenShiWnd& chart)
{
    std::vector<int> out;
    for (int i = 0; i < CFenShiWnd::kPaneCount; ++i)
        out.push_back(chart.m_stack[i].visible ? chart.m_stack[i].height : -1);
    return out;
}

}  // namespace

TEST_F(TimeSharingChartTest, PanesShareTheHeightByWeight)
{
    struct Case {
        int height;
        std::vector<int> visible;
        std::vector<int> heights;  // -1 hidden
    } cases[] = {
        {500, {0}, {484, -1, -1, -1, -1}},            // the whole height over the time axis
        {500, {0, 1}, {381, 102, -1, -1, -1}},        // 483 rows at 3.0 : 0.8
        {100, {0, 1, 2, 3, 4}, {38, 34, 34, 34, 34}},  // never under 34 rows
    };
    for (const Case& c : cases) {
        CFenShiWnd& chart = AddChart(kWidth, c.height);
        for (int pane : c.visible)
            chart.SetPaneVisible(pane, 1);
        EXPECT_EQ(Heights(chart), c.heights) << c.height;
        EXPECT_EQ(chart.GetPaneCount(), int(c.visible.size()));
    }
    const CFenShiWnd& two = *m_intradayCharts[1];
    EXPECT_EQ(two.m_stack[1].barY, 381);
    EXPECT_EQ(two.GetPaneOrigin(1), 382);
    EXPECT_EQ(two.m_stack.TimeAxisTop(), 485);
    EXPECT_EQ(two.m_stack[1].splitter->m_nLowerLimit, 34 - 381);
    EXPECT_EQ(two.m_stack[1].splitter->m_nUpperLimit, 102 - 34);
    EXPECT_EQ(m_host->GetVirtualWndRect(two.m_stack[1].splitter.get()), paint::Rect(0, 381, kWidth, 382));
}

TEST_F(TimeSharingChartTest, DraggedBarMovesOnlyItsPanesAndTheProportionsSurviveAResize)
{
    CFenShiWnd& chart = AddChart();
    for (int pane : {1, 2, 3})
        chart.SetPaneVisible(pane, 1);
    const std::vector<int> before = Heights(chart);
    CVirtualSplitterWnd* bar = chart.m_stack[2].splitter.get();
    const int barY = chart.m_stack[2].barY;
    m_host->MoveVirtualWnd(bar, paint::Rect(0, barY - 20, kWidth, barY - 19));
    chart.OnSplitterMoved(2);
    const std::vector<int> after = Heights(chart);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[1] - 20);
    EXPECT_EQ(after[2], before[2] + 20);
    EXPECT_EQ(after[3], before[3]);
    EXPECT_EQ(chart.m_stack[2].barY, barY - 20);
    EXPECT_EQ(chart.m_stack[3].barY, chart.GetPaneOrigin(2) + after[2]);

    // Twice the height: every pane keeps its share of the rows.
    m_host->MoveVirtualWnd(&chart, paint::Rect(0, 0, kWidth, 2 * kHeight - 19));
    const std::vector<int> doubled = Heights(chart);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(doubled[size_t(i)], 2 * after[size_t(i)], 2) << i;
}

TEST_F(TimeSharingChartTest, HitZonesAndCoordinates)
{
    CFenShiWnd& chart = AddChart();
    chart.SetPaneVisible(1, 1);
    const int w = kWidth;
    const int bottom = chart.GetPlotBottom(0);
    struct Case {
        int x, y;
        bool hit;
        int pane, zone;
    } cases[] = {
        {64, 100, true, 0, 0},           // left price axis
        {65, 100, false, 0, 0},          // the column between axis and plot
        {66, 100, true, 0, 2},           // the plot's first column
        {w - 66, 100, false, 0, 0},      // the column right of the plot
        {w - 67, 100, true, 0, 2},       // the plot's last column
        {w - 65, 100, true, 0, 0},       // right price axis
        {100, 12, true, 0, 1},           // title strip
        {100, 13, true, 0, 2},           // first plot row
        {100, bottom, true, 0, 2},       // last plot row
        {100, bottom + 1, false, 0, 0},  // under the plot
        {100, 381, false, 0, 0},         // the bar row
        {100, 382 + 5, true, 1, 1},      // pane 1's title strip
        {-1, 100, false, 0, 0},
        {w, 100, false, 0, 0},
    };
    for (const Case& c : cases) {
        int pane = -1, zone = -1;
        EXPECT_EQ(chart.HitTest(c.x, c.y, &pane, &zone), c.hit) << c.x << "," << c.y;
        if (c.hit) {
            EXPECT_EQ(pane, c.pane) << c.x << "," << c.y;
            EXPECT_EQ(zone, c.zone) << c.x << "," << c.y;
        }
    }

    ChartPane& price = chart.m_stack[0];
    price.minValue = 99.0;
    price.maxValue = 101.0;
    EXPECT_DOUBLE_EQ(chart.PriceToY(101.0f, 0), chart.GetPlotTop(0));
    EXPECT_DOUBLE_EQ(chart.PriceToY(99.0f, 0), bottom);
    EXPECT_NEAR(chart.YToPrice(chart.PriceToY(100.25f, 0), 0), 100.25f, 1e-4);
    EXPECT_EQ(chart.GetPlotTop(1), 382 + 13);
    price.maxValue = price.minValue;  // flat: every value on the bottom row
    EXPECT_DOUBLE_EQ(chart.PriceToY(1e6f, 0), bottom);

    chart.m_dPixelsPerMinute = 2.0;
    struct MinuteCase {
        double x;
        int minute;
    } minutes[] = {{66, 0}, {65, 0}, {64, -1}, {66 + 2 * 2.995, 3}, {66 + 2 * 2.98, 2}, {w - 67.0, (w - 133) / 2}};
    for (const MinuteCase& m : minutes)
        EXPECT_EQ(chart.XToMinute(m.x), m.minute) << m.x;
    chart.m_dPixelsPerMinute = 0.0;
    EXPECT_EQ(chart.XToMinute(500), 0);
}
