// The tick chart's window of ticks over the real tick store (ids 1 to
// 10,000): loading around an anchor with the refill from the other side,
// scrolling, the time-strip drag, zoom, the right space, and the geometry.
#include "tests/src/chart/intraday/tick_chart_fixture.h"

#include "chart/intraday/intraday_pane_factory.h"

#include <cmath>

// Inside the fixture's namespace: its names hide the time-sharing fixture's
// when the test files are compiled in one batch.
namespace tick_chart_test {
namespace {

struct WindowCase {
    const char* name;
    int anchor;
    bool exclusive;
    bool forward;
    int firstId;
    int lastId;
    int anchorAfter;  // -1: following the newest tick
};

TEST_F(TickChartTest, LoadTicksWindowsAroundAnAnchor)
{
    const WindowCase cases[] = {
        {"backward ends at the anchor", 5000, false, false, 4921, 5000, 5000},
        {"forward starts at the anchor", 5000, false, true, 5000, 5079, 5000},
        {"exclusive backward drops the anchor", 5000, true, false, 4920, 4999, 5000},
        {"exclusive forward drops the anchor", 5000, true, true, 5001, 5080, 5000},
        {"the oldest tick refills from the right", 30, false, false, 1, 80, 30},
        {"the newest tick refills from the left and follows", 9990, false, true, 9921, 10000, -1},
        {"exclusive at the newest end follows", 9950, true, true, 9921, 10000, -1},
    };
    CTickWnd& chart = AddActiveChart();
    EXPECT_EQ(chart.m_nAnchorId, -1);
    EXPECT_EQ(FirstId(chart), 9921);
    EXPECT_EQ(LastId(chart), 10000);
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        chart.SetAnchor(-1, false, false);
        ASSERT_TRUE(chart.SetAnchor(c.anchor, c.exclusive, c.forward));
        EXPECT_EQ(FirstId(chart), c.firstId);
        EXPECT_EQ(LastId(chart), c.lastId);
        EXPECT_EQ(chart.Count(), c.lastId - c.firstId + 1);
        EXPECT_EQ(chart.m_nAnchorId, c.anchorAfter);
        if (c.anchorAfter != -1) {
            EXPECT_EQ(chart.m_bAnchorExclusive, c.exclusive);
            EXPECT_EQ(chart.m_bAnchorForward, c.forward);
        }
    }
    // The same anchor again loads nothing.
    const size_t sent = m_requests.sent.size();
    EXPECT_FALSE(chart.SetAnchor(chart.m_nAnchorId, chart.m_bAnchorExclusive, chart.m_bAnchorForward));
    EXPECT_EQ(m_requests.sent.size(), sent);
}

TEST_F(TickChartTest, FewerTicksThanSlotsShowFromTheLeftEdge)
{
    Feed(kKindFour, 10);
    CTickWnd& chart = AddActiveChart(kKindFour);
    EXPECT_EQ(chart.Count(), 10);
    EXPECT_EQ(chart.IndexToX(chart.First()), chart.GetLeftMargin());
    EXPECT_EQ(chart.m_fMaxVolume, 0.0f);  // kind 4 carries no volumes
    // Anchored on the third tick the window is refilled and follows again.
    chart.SetAnchor(3, false, false);
    EXPECT_EQ(chart.Count(), 10);
    EXPECT_EQ(FirstId(chart), 1);
    EXPECT_EQ(chart.m_nAnchorId, -1);
}

TEST_F(TickChartTest, NothingLoadsWhileInactiveOrWithoutTicks)
{
    CTickWnd& chart = AddChart();
    chart.SetProduct(kKindOne, true);
    EXPECT_EQ(chart.Count(), -1);
    chart.SetActive(true);
    EXPECT_EQ(chart.Count(), 80);
    chart.SetProduct(kKindFour, true);  // no ticks stored
    EXPECT_EQ(chart.Count(), -1);
    chart.ZoomIn();
    chart.ScrollLeft();
    EXPECT_EQ(chart.m_dPixelsPerTick, 1.0);
}

TEST_F(TickChartTest, ScrollLeftBringsOlderTicksUnlessAtAnchorZero)
{
    CTickWnd& chart = AddActiveChart();
    chart.ScrollLeft();
    EXPECT_EQ(FirstId(chart), 9841);
    EXPECT_EQ(LastId(chart), 9920);
    chart.m_nAnchorId = 0;
    const size_t sent = m_requests.sent.size();
    chart.ScrollLeft();
    EXPECT_EQ(FirstId(chart), 9841);
    EXPECT_EQ(m_requests.sent.size(), sent);
}

TEST_F(TickChartTest, ScrollingRightReachesTheNewestTickAndFollowsNewTicks)
{
    CTickWnd& chart = AddActiveChart();
    chart.SetAnchor(9700, false, false);
    chart.ScrollRight();
    EXPECT_EQ(FirstId(chart), 9701);
    for (int i = 0; i < 10 && chart.m_nAnchorId != -1; ++i)
        chart.ScrollRight();
    ASSERT_EQ(chart.m_nAnchorId, -1);
    EXPECT_EQ(LastId(chart), 10000);
    // Following: nothing newer to scroll to.
    const size_t sent = m_requests.sent.size();
    chart.ScrollRight();
    EXPECT_EQ(m_requests.sent.size(), sent);

    // A new tick shows at the right end with the next notice.
    auto next = Walk(kTickCount + 1);
    ASSERT_TRUE(Receive(kKindOne, {next.back()}));
    chart.UpdateData(kKindOne, false);
    EXPECT_EQ(LastId(chart), 10001);
    chart.UpdateData(kKindFour, false);  // another product's notice
    EXPECT_EQ(LastId(chart), 10001);
}

TEST_F(TickChartTest, DraggingTheTimeStripMovesTheWindow)
{
    CTickWnd& chart = AddActiveChart();
    const int y = chart.m_nTimeStripY + 5;
    EXPECT_TRUE(chart.OnSetCursor(100, y));

    // Anchored without a right space: dragging right brings older ticks.
    chart.SetRightSpace(0);
    chart.SetAnchor(5000, false, false);
    ASSERT_EQ(FirstId(chart), 4901);
    chart.OnLButtonDown(100, y);
    ASSERT_TRUE(chart.m_bDraggingTimeStrip);
    chart.OnMouseMove(110, y);
    EXPECT_EQ(LastId(chart), 4990);
    // Dragging left brings newer ones.
    chart.OnMouseMove(80, y);
    EXPECT_EQ(FirstId(chart), 4921);
    chart.OnLButtonUp(80, y);
    EXPECT_FALSE(chart.m_bDraggingTimeStrip);
}

TEST_F(TickChartTest, DraggingWhileFollowingChangesTheRightSpace)
{
    Feed(kKindFour, 10);
    CTickWnd& chart = AddActiveChart(kKindFour);
    const int y = chart.m_nTimeStripY + 5;
    chart.OnLButtonDown(100, y);
    chart.OnMouseMove(95, y);
    EXPECT_EQ(chart.m_nRightSpace, 25);
    EXPECT_EQ(chart.m_nAnchorId, -1);
    // To the right with nothing older loaded: the newest window stays.
    chart.OnMouseMove(107, y);
    EXPECT_EQ(chart.m_nRightSpace, 13);
    EXPECT_EQ(chart.m_nAnchorId, -1);
    EXPECT_EQ(LastId(chart), 10);
    // Far to the left: the right space stops two slotCount short of the plot.
    chart.OnMouseMove(10, y);
    EXPECT_EQ(chart.m_nRightSpace, 98);
}

struct ZoomCase {
    int slotCount;
    double pixelsPerTick;
    int rightSpace;
    bool zoomIn;
    double after;
};

TEST_F(TickChartTest, ZoomIsRefusedAtItsLimits)
{
    const ZoomCase cases[] = {
        {51, 1.0, 20, true, 2.0},      // 31 visible ticks
        {50, 1.0, 20, true, 1.0},      // 30
        {8000, 0.25, 1, false, 0.125},  // 7,999
        {8000, 0.25, 0, false, 0.25},   // 8,000
    };
    for (const ZoomCase& c : cases) {
        SCOPED_TRACE(c.slotCount * 4 + c.rightSpace);
        CTickWnd& chart = AddChart(CTickWnd::kMargin + int(c.slotCount * c.pixelsPerTick));
        chart.m_dPixelsPerTick = c.pixelsPerTick;
        chart.m_nRightSpace = c.rightSpace;
        chart.SetActive(true);
        chart.SetProduct(kKindOne, true);
        ASSERT_EQ(chart.GetTickSlots() - chart.m_nRightSpace, c.slotCount - c.rightSpace);
        if (c.zoomIn)
            chart.ZoomIn();
        else
            chart.ZoomOut();
        EXPECT_EQ(chart.m_dPixelsPerTick, c.after);
    }
}

TEST_F(TickChartTest, ZoomKeepsFollowingOrTheRightEdge)
{
    CTickWnd& chart = AddActiveChart();
    chart.ZoomIn();
    EXPECT_EQ(chart.m_dPixelsPerTick, 2.0);
    EXPECT_EQ(chart.m_nAnchorId, -1);
    EXPECT_EQ(LastId(chart), 10000);
    EXPECT_EQ(chart.Count(), 30);
    // The new width is what the next chart starts with.
    EXPECT_EQ(AddChart().m_dPixelsPerTick, 2.0);

    chart.SetAnchor(5000, false, false);
    chart.OnKeyDown(chart_keys::kDown);
    EXPECT_EQ(chart.m_dPixelsPerTick, 1.0);
    EXPECT_EQ(LastId(chart), 5000);
    EXPECT_EQ(chart.Count(), 80);
}

TEST_F(TickChartTest, AResizeReloadsOnTheTimerAndKeepsASlotBesideTheRightSpace)
{
    CTickWnd& chart = AddActiveChart();
    chart.OnSize(CTickWnd::kMargin + 15, kHeight);
    EXPECT_EQ(chart.m_nRightSpace, 13);
    EXPECT_TRUE(chart.m_bReloadPending);
    EXPECT_EQ(chart.Count(), 80);
    chart.OnTimer(CTickWnd::kReloadTimer);
    EXPECT_FALSE(chart.m_bReloadPending);
    EXPECT_EQ(chart.Count(), 2);
}

TEST_F(TickChartTest, RightSpaceTransitions)
{
    CTickWnd& chart = AddActiveChart();
    chart.SetRightSpace(0);
    EXPECT_EQ(chart.m_nRightSpace, 0);
    EXPECT_EQ(chart.Count(), 100);
    EXPECT_EQ(LastId(chart), 10000);
    chart.SetRightSpace(20);
    EXPECT_EQ(chart.Count(), 80);
    EXPECT_EQ(LastId(chart), 10000);
    EXPECT_EQ(chart.m_nAnchorId, -1);

    // Anchored: a smaller right space brings older ticks in at the left; a
    // larger one reloads forward from the tick n - cur after the first one.
    chart.SetAnchor(5000, false, false);
    chart.SetRightSpace(10);
    EXPECT_EQ(LastId(chart), 5000);
    EXPECT_EQ(chart.Count(), 90);
    chart.SetRightSpace(30);
    EXPECT_EQ(FirstId(chart), 4931);
    EXPECT_EQ(chart.Count(), 70);

    // Without a right space an anchored chart returns to the newest ticks.
    chart.SetRightSpace(0);
    chart.SetAnchor(5000, false, false);
    chart.SetRightSpace(20);
    EXPECT_EQ(chart.m_nRightSpace, 0);
    EXPECT_EQ(chart.m_nAnchorId, -1);
    EXPECT_EQ(LastId(chart), 10000);
}

TEST_F(TickChartTest, PricePaneRangeSpansAMultipleOfThreeUnits)
{
    CTickWnd& chart = AddActiveChart();
    chart.m_nDigits = 4;
    chart.m_fMinPrice = 1.2341f;
    chart.m_fMaxPrice = 1.2349f;
    chart.ComputeRange(0);
    EXPECT_NEAR(chart.m_stack[0].minValue, 1.2341, 1e-6);
    EXPECT_NEAR(chart.m_stack[0].maxValue, 1.2350, 1e-6);
    // The loaded ticks' range with the live price, at the product's digits.
    chart.m_nDigits = 2;
    chart.LoadTicks(0, false);
    const double units = (chart.m_stack[0].maxValue - chart.m_stack[0].minValue) * 100.0;
    EXPECT_NEAR(std::fmod(std::round(units), 3.0), 0.0, 1e-9);
    EXPECT_LE(chart.m_stack[0].minValue, chart.m_fMinPrice);
    EXPECT_GE(chart.m_stack[0].maxValue, chart.m_fMaxPrice);
}

TEST_F(TickChartTest, CoordinatesAndHitTest)
{
    CTickWnd& chart = AddActiveChart();
    for (double ppt : {1.0, 2.0, 0.5}) {
        chart.m_dPixelsPerTick = ppt;
        EXPECT_EQ(chart.XToIndex(chart.GetLeftMargin() + 2.995 * ppt), chart.First() + 3) << ppt;
        EXPECT_EQ(chart.XToIndex(chart.GetLeftMargin() + 2.5 * ppt), chart.First() + 2) << ppt;
    }
    const int y = chart.GetPlotTop(0) + 10;
    int pane = -1;
    int zone = -1;
    EXPECT_FALSE(chart.HitTest(65, y, &pane, &zone));
    ASSERT_TRUE(chart.HitTest(66, y, &pane, &zone));
    EXPECT_EQ(zone, ChartPaneStack::kZonePlot);
    ASSERT_TRUE(chart.HitTest(10, y, &pane, &zone));
    EXPECT_EQ(zone, ChartPaneStack::kZoneAxis);
    EXPECT_FALSE(chart.HitTest(100, chart.m_nTimeStripY + 3, &pane, &zone));  // the time strip

    // The axis on the right: the plot starts at 0, the axis is the last 65 columns.
    GetConfig()->SetDisplayOption(290, 1);
    EXPECT_EQ(chart.GetLeftMargin(), 0);
    EXPECT_EQ(chart.GetPlotRight(), kWidth - 66);
    ASSERT_TRUE(chart.HitTest(kWidth - 65, y, &pane, &zone));
    EXPECT_EQ(zone, ChartPaneStack::kZoneAxis);
    EXPECT_FALSE(chart.HitTest(kWidth - 66, y, &pane, &zone));
    GetConfig()->SetDisplayOption(290, 0);

    // The strip beside a left axis takes the width of "8888.88" from the slots.
    GetConfig()->SetDisplayOption(286, 1);
    EXPECT_GT(chart.m_nRightStripWidth, 0);
    EXPECT_EQ(chart.GetTickSlots(), int((kWidth - 66 - chart.m_nRightStripWidth) / chart.m_dPixelsPerTick));
}

TEST_F(TickChartTest, TheViewGetsATickChartForKindTwoAndItCancelsItsRequest)
{
    IntradayChartPaneFactory factory;
    RegisterChartViewPaneFactory(&factory);
    std::unique_ptr<IIntradayChartPane> pane = CreateIntradayChartPane(kChartTick);
    auto* chart = dynamic_cast<CTickWnd*>(pane.get());
    ASSERT_NE(chart, nullptr);
    m_host->AddVirtualWnd(chart, nullptr, true, paint::Rect(0, 0, kWidth, kHeight));
    chart->SetActive(true);
    chart->SetProduct(kKindOne, true);
    const uint32_t id = chart->m_nRequestId;
    ASSERT_NE(id, 0u);
    chart->SetActive(false);
    ASSERT_FALSE(m_cancels.empty());
    EXPECT_EQ(m_cancels.back(), id);
    m_cancels.clear();
    m_host.reset();  // the chart outlives its host
    pane.reset();
    EXPECT_EQ(m_cancels, std::vector<uint32_t>{id});
    RegisterChartViewPaneFactory(nullptr);
}

}  // namespace
}  // namespace tick_chart_test
