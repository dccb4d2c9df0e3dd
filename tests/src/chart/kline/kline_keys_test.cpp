// Keys: the cross cursor walk and its scrolling, zoom, Delete, and Escape
// that never leaves the view.
#include "kline_chart_fixture.h"
#include "kline_view_link_fake.h"

#include <QTest>

using namespace kline_chart_test;

namespace {

class KLineKeysTest : public KLineChartTest {
protected:
    CKLineWnd& LinkedChart()
    {
        CKLineWnd& chart = AddChart();
        ChartViewLinks links;
        links.view = &m_view;
        chart.SetViewLinks(links);
        return chart;
    }
    static int First(const CKLineWnd& c) { return c.m_buffer.windowStart; }
    static int Last(const CKLineWnd& c) { return c.m_buffer.windowStart + c.m_buffer.count - 1; }
    static int CursorBar(const CKLineWnd& c) { return c.XToBar(c.m_nCursorX); }
    RecordingViewLink m_view;
};

}  // namespace

TEST_F(KLineKeysTest, LeftAndRightWalkTheCursorAndScrollAtTheEdges)
{
    CKLineWnd& chart = LinkedChart();
    ASSERT_GT(chart.m_buffer.count, 2);
    ASSERT_TRUE(chart.m_buffer.reachesNewest);
    chart.OnKeyDown(39);  // Right first: the cursor on the first visible bar
    EXPECT_TRUE(chart.m_bCrossCursor);
    EXPECT_EQ(CursorBar(chart), First(chart));
    chart.m_bCrossCursor = 0;
    chart.OnKeyDown(37);  // Left first: on the last visible bar
    EXPECT_EQ(CursorBar(chart), Last(chart));
    EXPECT_EQ(chart.m_nCursorY, int(chart.m_dCursorY));
    const uint32_t newest = chart.BarTimeAt(Last(chart));
    chart.OnKeyDown(39);  // at the newest bar: nothing
    EXPECT_EQ(CursorBar(chart), Last(chart));
    EXPECT_EQ(chart.BarTimeAt(Last(chart)), newest);
    chart.OnKeyDown(37);
    EXPECT_EQ(CursorBar(chart), Last(chart) - 1);

    // At the first visible bar Left scrolls one bar back.
    chart.m_nCursorX = chart.BarToX(First(chart)) + chart.m_nBarWidth / 2;
    const uint32_t firstTime = chart.BarTimeAt(First(chart));
    chart.OnKeyDown(37);
    EXPECT_LT(chart.BarTimeAt(First(chart)), firstTime);
    EXPECT_EQ(CursorBar(chart), First(chart));
    EXPECT_EQ(chart.BarTimeAt(First(chart) + 1), firstTime);
}

TEST_F(KLineKeysTest, ZoomDeleteAndEscape)
{
    CKLineWnd& chart = LinkedChart();
    const int width = chart.m_nBarWidth;
    chart.OnKeyDown(38);
    EXPECT_GT(chart.m_nBarWidth, width);
    chart.OnKeyDown(40);
    EXPECT_EQ(chart.m_nBarWidth, width);

    ChartIndicator picked;
    chart.m_pPickedIndicator = &picked;
    chart.OnKeyDown(46);
    chart.m_pPickedIndicator = nullptr;
    chart.OnKeyDown(33);
    chart.OnKeyDown(13);

    chart.OnKeyDown(37);  // the cursor shows
    m_view.previousMode = 1;
    chart.OnKeyDown(27);  // hides it
    EXPECT_FALSE(chart.m_bCrossCursor);
    chart.OnKeyDown(27);  // back to the previous mode, once
    chart.OnKeyDown(27);  // none left: nothing, the view is never left
    EXPECT_EQ(m_view.calls, (QStringList{"post 33415", "next 0", "toggle 1", "switch 1"}));
    chart.OnKeyDown(112);  // other keys: nothing
    EXPECT_EQ(m_view.calls.size(), 4);
}
