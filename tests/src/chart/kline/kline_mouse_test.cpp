// The pointer: double clicks, right clicks, the rubber band, the time-axis
// drag, the wheel, title buttons, and who sees an event first.
#include "chart/kline/kline_view_links.h"
#include "kline_mouse_fixture.h"
#include "tests/support/chart_seam_fakes.h"

using namespace kline_chart_test;

namespace {

// Logs every event offered to it by name and answers presses and right releases with `takes`. With
// `takes` false the event passes on to the next receiver, so a test sets it on one object to see
// where the chain stops.
class TakingDrawManager : public chart_fakes::RecordingDrawManager {
public:
    bool OnLButtonDown(int, int) override
    {
        calls.push_back("OnLButtonDown");
        return takes;
    }
    bool OnRButtonUp(int, int) override
    {
        calls.push_back("OnRButtonUp");
        return takes;
    }
    void OnMouseMove(int, int) override { calls.push_back("OnMouseMove"); }
    bool takes = false;
};

// The same switch for the order lines, logging short words in `calls`. Moves return nothing, so
// they cannot be taken, only seen.
class RecordingOrderLines : public IKLineOrderLines {
public:
    void Rebuild(int32_t) override {}
    bool OnLButtonDown(int, int) override
    {
        calls << "press";
        return takes;
    }
    bool OnRButtonUp(int, int) override
    {
        calls << "right up";
        return takes;
    }
    void OnMouseMove(int, int) override { calls << "move"; }
    bool takes = false;
    QStringList calls;
};

class KLinePointerTest : public KLineMouseTest {
protected:
    CKLineWnd& ChartWithSeams()
    {
        CKLineWnd& chart = LinkedChart();
        ChartViewLinks links;
        // These links are a new local, separate from those LinkedChart filled in, so the view has
        // to be named again beside the tools.
        links.view = &m_view;
        links.drawManagers = m_managerList;
        chart.SetViewLinks(links);
        chart.m_pOrderLines = &m_orderLines;
        return chart;
    }
    // A point of the price pane's plot well away from any curve at `row`.
    static QPoint EmptyPlot(const CKLineWnd& c, int row)
    {
        // Forty rows off the curve, upward when there is room, else downward. With the plot top at
        // 22, row 200 gives 160 and row 70 gives 110; going up always leaves more than 20 rows
        // below the plot top.
        const int y = row > c.GetPlotTop(0) + 60 ? row - 40 : row + 40;
        return QPoint(Centre(c, Bar(c, 15)), y);
    }

    TakingDrawManager m_managers[5];
    // The links take pointers to the interface. An array of the derived objects could not be
    // indexed through a base pointer, hence this second array.
    IChartDrawManager* m_managerList[5] = {&m_managers[0], &m_managers[1], &m_managers[2], &m_managers[3],
                                           &m_managers[4]};
    RecordingOrderLines m_orderLines;
};

}  // namespace

TEST_F(KLinePointerTest, DoubleClickOnACurveAsksForItsParametersOnEmptyPlotOnlyTogglesTheCursor)
{
    CKLineWnd& chart = LinkedChart();
    chart.SetIndicator("MA");
    // The middle of the price range keeps the flat line's row inside the pane whatever the test
    // data's prices are.
    const double mid = (chart.m_panes[0].minValue + chart.m_panes[0].maxValue) / 2;
    AddLine(chart, *chart.m_mainIndicators.at(0), 0, kLineCurve, mid);
    const int row = chart.PriceToPixel(float(mid), 0);
    // Three rows off the line on purpose: a near miss still has to count as a hit on the curve.
    const QPoint onCurve(Centre(chart, Bar(chart, 12)), row + 3);

    chart.OnMouseMove(onCurve.x(), onCurve.y());
    chart.OnLButtonDblClk(onCurve.x(), onCurve.y());
    EXPECT_TRUE(chart.m_bCrossCursor);
    EXPECT_EQ(chart.GetSelectedIndicator(), "MA");
    EXPECT_EQ(m_view.calls, QStringList{"post 33416"});

    const QPoint empty = EmptyPlot(chart, row);
    chart.OnMouseMove(empty.x(), empty.y());
    chart.OnLButtonDblClk(empty.x(), empty.y());
    EXPECT_FALSE(chart.m_bCrossCursor);
    EXPECT_EQ(chart.GetSelectedIndicator(), "");
    // Still the one post from the curve; the double click on empty plot adds none.
    EXPECT_EQ(m_view.calls.size(), 1);
}

TEST_F(KLinePointerTest, RightReleaseOpensTheMenuOnlyWhenNoToolOrOrderLineTakesIt)
{
    CKLineWnd& chart = ChartWithSeams();
    chart.OnRButtonUp(100, 120);
    EXPECT_EQ(m_view.calls, QStringList{"menu 100,120"});
    EXPECT_EQ(m_orderLines.calls, QStringList{"right up"});

    m_orderLines.takes = true;
    chart.OnRButtonUp(100, 120);
    // Reset before the tool's turn, so that the third release can only be stopped by the tool.
    m_orderLines.takes = false;
    m_managers[0].takes = true;
    chart.OnRButtonUp(100, 120);
    EXPECT_EQ(m_view.calls.size(), 1);
    EXPECT_EQ(m_orderLines.calls.size(), 2);  // the tools had it first
}

TEST_F(KLinePointerTest, PressesGoToToolsThenOrderLinesThenDrawARubberBand)
{
    CKLineWnd& chart = ChartWithSeams();
    // Bar width and first shown time are kept to prove later that the band neither zoomed nor
    // scrolled the chart.
    const int width = chart.m_nBarWidth;
    const uint32_t first = FirstTime(chart);
    const QPoint at(Centre(chart, Bar(chart, 5)), chart.GetPlotTop(0) + 30);

    chart.OnMouseMove(at.x(), at.y());
    EXPECT_EQ(m_managers[0].Count("OnMouseMove"), 1);
    EXPECT_EQ(m_orderLines.calls, QStringList{"move"});
    chart.OnLButtonDown(at.x(), at.y());
    EXPECT_TRUE(chart.m_bRubberBand);
    chart.OnMouseMove(at.x() + 80, at.y() + 50);
    EXPECT_EQ(chart.m_rubberCurrent, QPoint(at.x() + 80, at.y() + 50));
    // While the band is drawn the chart leaves the cursor shape to its caller.
    EXPECT_FALSE(chart.OnSetCursor(at.x() + 80, at.y() + 50));
    chart.OnLButtonUp(at.x() + 80, at.y() + 50);
    EXPECT_FALSE(chart.m_bRubberBand);
    // The band zooms and selects nothing.
    EXPECT_EQ(chart.m_nBarWidth, width);
    EXPECT_EQ(FirstTime(chart), first);
    EXPECT_EQ(chart.GetSelectedIndicator(), "");

    m_orderLines.takes = true;  // an order line takes the press: no band
    chart.OnLButtonDown(at.x(), at.y());
    EXPECT_FALSE(chart.m_bRubberBand);
    chart.OnLButtonUp(at.x(), at.y());

    m_managers[0].takes = true;  // a tool takes it: no other tool or order line sees it
    // Both logs already hold earlier presses, so only a change counts. The order lines would still
    // take a press here, which means an unchanged count shows they were never offered it.
    const int pressesBefore = int(m_orderLines.calls.count("press"));
    const int offersBefore = m_managers[1].Count("OnLButtonDown");
    chart.OnLButtonDown(at.x(), at.y());
    EXPECT_FALSE(chart.m_bRubberBand);
    EXPECT_EQ(m_orderLines.calls.count("press"), pressesBefore);
    EXPECT_EQ(m_managers[1].Count("OnLButtonDown"), offersBefore);
}

TEST_F(KLinePointerTest, TheTimeAxisStripDragsAndTheWheelZooms)
{
    CKLineWnd& chart = LinkedChart();
    const int y = chart.m_nTimeAxisTop + 5;
    const int x = chart.GetLeftMargin() + 100;
    EXPECT_TRUE(chart.OnSetCursor(x, y));
    EXPECT_FALSE(chart.OnSetCursor(x, chart.GetPlotTop(0) + 30));
    chart.OnLButtonDown(x, y);
    EXPECT_TRUE(chart.m_bAxisDragging);
    EXPECT_FALSE(chart.m_bRubberBand);
    // Row 10 is far above the strip; the drag in progress alone makes the chart claim the cursor.
    EXPECT_TRUE(chart.OnSetCursor(x + 300, 10));  // anywhere while dragging
    chart.OnLButtonUp(x, y);
    EXPECT_FALSE(chart.m_bAxisDragging);

    // Up a notch zooms in, down zooms out; the delta counts as 16 bits.
    const struct {
        // 0x10000 has its low 16 bits all zero, so it must act as no movement. -240 is two
        // notches, but only the direction of the change is compared.
        int delta;
        int change;
    } wheel[] = {{120, 1}, {-120, -1}, {0x10000, 0}, {-240, -1}};
    for (const auto& w : wheel) {
        // Read anew on each pass, because the zoom carries over from one row of the table to the
        // next.
        const int before = chart.m_nBarWidth;
        chart.OnMouseWheel(w.delta);
        const int change = chart.m_nBarWidth > before ? 1 : chart.m_nBarWidth < before ? -1 : 0;
        EXPECT_EQ(change, w.change) << w.delta;
    }
}

TEST_F(KLinePointerTest, TitleItemsTrackThePointerAndToggleTheirLines)
{
    CKLineWnd& chart = LinkedChart();
    chart.SetIndicator("MA");
    AddLine(chart, *chart.m_mainIndicators.at(0), 0, kLineCurve, 1.0, "MA1");
    chart.LayoutMainTitle(false);
    auto& items = chart.m_mainTitleItems.at(0);
    // Stops the test here if the added line got no title item, since items[1] is read next.
    ASSERT_EQ(items.size(), 2u);
    // A copy, so the coordinates stay usable after the relayout below; from there on the items are
    // also fetched afresh instead of through `items`.
    const paint::Rect value = items[1].rect;

    chart.OnMouseMove(value.left + 3, value.top + 4);
    EXPECT_EQ(items[1].hot, 1);
    EXPECT_EQ(items[0].hot, 0);
    Click(chart, QPoint(value.left + 3, value.top + 5));
    // The first click clears the flag and the second sets it again.
    EXPECT_EQ(items[1].toggle, 0);
    EXPECT_TRUE(m_view.calls.isEmpty());  // a value item is no parameters button
    Click(chart, QPoint(value.left + 4, value.top + 5));
    EXPECT_EQ(items[1].toggle, 1);
    chart.LayoutMainTitle(true);  // a relayout keeps the flags
    EXPECT_EQ(chart.m_mainTitleItems.at(0)[1].hot, 1);

    chart.OnMouseMove(value.left + 3, value.bottom + 30);
    EXPECT_EQ(chart.m_mainTitleItems.at(0)[1].hot, 0);
    // Hover again first, so that leaving the window has a hot item to clear.
    chart.OnMouseMove(value.left + 3, value.top + 4);
    chart.OnMouseLeave();  // no frame left behind
    EXPECT_EQ(chart.m_mainTitleItems.at(0)[1].hot, 0);
}

TEST_F(KLinePointerTest, TheChartGivesTheDrawingToolsItsPlotGeometry)
{
    CKLineWnd& chart = AddChart();
    // Calls go through the interface the tools see, and its results are compared with the chart's
    // own.
    const IChartDrawHost& host = chart;
    EXPECT_EQ(host.GetChartWidth(), kWidth);
    EXPECT_EQ(host.GetBarWidth(), chart.m_nBarWidth);
    EXPECT_EQ(host.GetElementPitch(), chart.m_nBarWidth + chart.m_nGap);
    // The tools' price-pane plot starts 22 rows below the pane plus the
    // offset: the chart's own plot top.
    EXPECT_EQ(host.GetPaneTop(0) + host.GetPaneTitleOffset(0) + 22, chart.GetPlotTop(0));
    // The sub-pane's plot starts 13 rows below the offset, not 22.
    EXPECT_EQ(host.GetPaneTop(1) + host.GetPaneTitleOffset(1) + 13, chart.GetPlotTop(1));
    // The data ends right of the last shown bar's slot.
    const int last = chart.m_buffer.windowStart + chart.m_buffer.count - 1;
    // The data count serves as the index one past the final bar; taking off a bar width steps back
    // from that slot. The result must lie past the last shown bar's left edge and no further than
    // the next slot's start.
    const int dataEnd = host.BarToX(host.GetDataCount()) - host.GetBarWidth();
    EXPECT_GT(dataEnd, chart.BarToX(last));
    EXPECT_LE(dataEnd, chart.BarToX(last + 1));
}
