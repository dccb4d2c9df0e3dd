// Page and half scrolls, zoom, the right space and the time-axis drag on a
// chart over a real bar store.
#include "tests/src/chart/kline/kline_chart_fixture.h"

using namespace kline_chart_test;

namespace {

TEST_F(KLineChartTest, PagesLeftAndBackAndStaysPutAtTheNewest)
{
    CKLineWnd& chart = AddChart();
    const uint32_t first = FirstTime(chart);
    const uint32_t id = chart.m_nRequestId;
    chart.ScrollPageRight();
    chart.ScrollHalfRight();
    EXPECT_EQ(chart.m_nRequestId, id);  // nothing newer to show
    EXPECT_EQ(FirstTime(chart), first);

    chart.ScrollPageLeft();
    EXPECT_EQ(LastTime(chart), first - 300);  // ends just before the old first bar
    EXPECT_EQ(chart.m_buffer.count, 60);
    EXPECT_FALSE(chart.m_buffer.reachesNewest);
    chart.ScrollPageRight();
    EXPECT_EQ(FirstTime(chart), first);  // starts at the old first bar again
    EXPECT_EQ(LastTime(chart), kNewest);

    chart.ScrollHalfLeft();
    EXPECT_EQ(LastTime(chart), first + 29 * 300);
    chart.ScrollHalfRight();
    EXPECT_EQ(LastTime(chart), kNewest);
}

TEST_F(KLineChartTest, ZoomKeepsOddWidthsAndStopsAtItsLimits)
{
    CKLineWnd& wide = AddChart(kGold, 2000);
    for (int width = 7; width <= 65; width += 2) {
        wide.ZoomIn();
        EXPECT_EQ(wide.m_nBarWidth, width);
        EXPECT_EQ(wide.m_nGap, width / 2);
        EXPECT_EQ(LastTime(wide), kNewest);  // the newest bar stays in place
    }
    wide.ZoomIn();
    EXPECT_EQ(wide.m_nBarWidth, 65);
    for (int width = 63; width >= 1; width -= 2) {
        wide.ZoomOut();
        EXPECT_EQ(wide.m_nBarWidth, width);
        EXPECT_EQ(wide.m_nGap, width / 2);
    }
    wide.ZoomOut();
    EXPECT_EQ(wide.m_nBarWidth, 1);
    EXPECT_EQ(wide.m_nGap, 0);

    // A narrow chart stops once 10 or fewer bars would fit.
    CKLineWnd& narrow = AddChart(kGold, kWidth, 2000);
    for (int i = 0; i < 40; ++i)
        narrow.ZoomIn();
    EXPECT_EQ(narrow.m_nBarWidth, 37);
    EXPECT_EQ(narrow.GetCapacity(), 10);
}

TEST_F(KLineChartTest, RightSpaceAndDragStepsMoveTheBars)
{
    CKLineWnd& chart = AddChart();
    const int capacity = chart.GetCapacity();
    chart.SetRightSpace(0);
    EXPECT_EQ(chart.m_nRightSpace, 0);
    EXPECT_EQ(chart.m_buffer.count, capacity);
    chart.SetRightSpace(20);
    EXPECT_EQ(chart.m_nRightSpace, 20);
    EXPECT_EQ(chart.m_buffer.count, capacity - 20);
    EXPECT_EQ(LastTime(chart), kNewest);

    const int pitch = chart.m_nBarWidth + chart.m_nGap;
    chart.BeginTimeAxisDrag(300);
    chart.DragTimeAxis(300 - 3 * pitch - 2);  // three pitches left, the rest kept
    EXPECT_EQ(chart.m_nRightSpace, 23);
    EXPECT_EQ(chart.m_buffer.count, capacity - 23);
    EXPECT_EQ(LastTime(chart), kNewest);
    EXPECT_EQ(chart.m_nDragReferenceX, 300 - 3 * pitch);

    // Far left: the right space stops at capacity - 1 without a load.
    const uint32_t id = chart.m_nRequestId;
    chart.DragTimeAxis(300 - 200 * pitch);
    EXPECT_EQ(chart.m_nRightSpace, capacity - 1);
    EXPECT_EQ(chart.m_nRequestId, id);

    // Back right: the right space goes first, then older bars come in.
    chart.m_nRightSpace = 2;
    chart.m_nDragReferenceX = 0;
    chart.DragTimeAxis(5 * pitch);
    EXPECT_EQ(chart.m_nRightSpace, 0);
    EXPECT_EQ(LastTime(chart), kNewest);
    chart.DragTimeAxis(5 * pitch + 4 * pitch);
    EXPECT_EQ(LastTime(chart), BarTime(4));
    chart.EndTimeAxisDrag();
    EXPECT_EQ(chart.m_bAxisDragging, 0);
}

TEST_F(KLineChartTest, SplittersShareTheHeightAndHiddenPanesDropSelections)
{
    CKLineWnd& chart = AddChart();
    chart.m_panes[0].weight = 3.0;
    for (int i = 1; i <= 3; ++i)
        chart.SetPaneVisible(i, 1);
    EXPECT_EQ(chart.m_panes[0].height, 267);
    EXPECT_EQ(chart.m_panes[1].splitterY, 282);
    EXPECT_EQ(chart.m_panes[3].height, 67);
    EXPECT_EQ(m_host->GetVirtualWndRect(chart.m_panes[2].splitter.get()).top, 349);
    EXPECT_EQ(chart.m_panes[2].splitter->m_nLowerLimit, 34 - 66);
    EXPECT_EQ(chart.m_panes[2].splitter->m_nUpperLimit, 66 - 34);

    // A drop read back from the host's rectangle of the bar.
    m_host->MoveVirtualWnd(chart.m_panes[1].splitter.get(), paint::Rect(0, 292, kWidth, 293));
    chart.OnSplitterMoved(1);
    EXPECT_EQ(chart.m_panes[0].height, 277);
    EXPECT_EQ(chart.m_panes[1].height, 56);
    EXPECT_EQ(chart.m_nTimeAxisTop, 278);

    chart.m_nSelectedSubPane = 2;
    chart.m_nPickedPane = 2;
    chart.SetPaneVisible(2, 0);
    EXPECT_EQ(chart.m_nSelectedSubPane, 1);
    EXPECT_EQ(chart.m_nPickedPane, -1);
    EXPECT_FALSE(m_host->IsVirtualWndVisible(chart.m_panes[2].splitter.get()));
}

}  // namespace
