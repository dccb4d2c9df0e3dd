// Bar loading around the anchor on a real bar store: the flipped second
// pass, the newest-reached anchor, the include flag, request ids and
// cancels, overlays, partial refresh marks and linkage.
#include "tests/src/chart/kline/kline_chart_fixture.h"

#include <algorithm>

using namespace kline_chart_test;

namespace {

TEST_F(KLineChartTest, ShowsTheNewestBarsThatFitAndFillsAShortAnchoredSide)
{
    CKLineWnd& chart = AddChart();
    ASSERT_EQ(chart.GetCapacity(), 80);
    ASSERT_EQ(chart.m_buffer.count, 60);
    EXPECT_EQ(LastTime(chart), kNewest);
    EXPECT_TRUE(chart.m_buffer.reachesNewest);
    EXPECT_EQ(chart.m_nTimeAxisTop, chart.m_panes[0].height + 1);
    EXPECT_GT(chart.m_panes[0].maxValue, chart.m_panes[0].minValue);

    // Anchored 10 bars before the newest, forward: the anchored side holds 11
    // bars, so the second pass shows 60 ending at the newest, and reaching
    // the newest clears the anchor for later pushes.
    ASSERT_EQ(chart.SetAnchor(BarTime(10), 0, 1), 1);
    EXPECT_EQ(chart.m_buffer.count, 60);
    EXPECT_EQ(LastTime(chart), kNewest);
    EXPECT_EQ(chart.m_nAnchorTime, 0u);
    EXPECT_EQ(chart.m_nDirection, 0);

    // The include flag drops the anchor bar: backward ends just before it,
    // forward starts just after it.
    ASSERT_EQ(chart.SetAnchor(BarTime(200), 1, 0), 1);
    EXPECT_EQ(chart.m_buffer.count, 60);
    EXPECT_EQ(LastTime(chart), BarTime(201));
    EXPECT_EQ(chart.m_nAnchorTime, BarTime(200));
    ASSERT_EQ(chart.SetAnchor(BarTime(300), 1, 1), 1);
    EXPECT_EQ(chart.m_buffer.count, 60);
    EXPECT_EQ(FirstTime(chart), BarTime(299));
    // The same anchor again loads nothing.
    const uint32_t id = chart.m_nRequestId;
    EXPECT_EQ(chart.SetAnchor(BarTime(300), 1, 1), 0);
    EXPECT_EQ(chart.m_nRequestId, id);
}

TEST_F(KLineChartTest, RequestIdsNameThePreviousOneAndDeactivationCancels)
{
    CKLineWnd& chart = AddChart(kCopper);  // no bars: the store asks the server
    EXPECT_EQ(chart.m_buffer.count, -1);
    EXPECT_TRUE(chart.m_loading.IsPlaying());
    const uint32_t first = chart.m_nRequestId;
    ASSERT_NE(first, 0u);
    ASSERT_FALSE(m_requests.klines.empty());
    EXPECT_EQ(m_requests.klines.back().requestId, first);

    m_requests.cancels.clear();
    chart.UpdateData(-1, 1);  // a refresh takes a new id and cancels the old one
    EXPECT_GT(chart.m_nRequestId, first);
    ASSERT_EQ(m_requests.cancels.size(), 1u);
    EXPECT_EQ(m_requests.cancels[0].requestId, first);

    const size_t before = m_requests.klines.size();
    chart.UpdateData(kCopper, 0);  // inactive view: no new id, nothing asked
    EXPECT_EQ(m_requests.klines.size(), before);

    m_cancels.clear();
    chart.SetActive(0);
    EXPECT_EQ(m_cancels, std::vector<uint32_t>{chart.m_nRequestId});
    EXPECT_FALSE(chart.m_loading.IsPlaying());
    EXPECT_EQ(chart.RequestBars(0, 1, 1, 0), 0);  // inactive: no bars
    EXPECT_EQ(chart.m_buffer.count, -1);
}

TEST_F(KLineChartTest, AnOverlayForcesPercentAndReloadsAlone)
{
    CKLineWnd& chart = AddChart();
    chart.SetOverlayProduct(kGold);  // the shown product is not overlaid
    EXPECT_TRUE(chart.m_overlays.empty());
    EXPECT_EQ(chart.m_nCoordinateType, 0);

    chart.SetOverlayProduct(kSilver);
    ASSERT_EQ(chart.m_overlays.size(), 1u);
    EXPECT_EQ(chart.m_nCoordinateType, 1);
    EXPECT_GT(chart.m_overlays[0]->buffer.count, 0);
    // Percent axes: the silver bars move the same percent as the gold ones.
    EXPECT_LT(chart.m_panes[0].minValue, 0.0);
    EXPECT_GT(chart.m_panes[0].maxValue, 0.0);
    EXPECT_LT(chart.m_panes[0].maxValue, 20.0);

    // The overlay's push reloads the overlay only.
    const uint32_t chartId = chart.m_nRequestId;
    const uint32_t overlayId = chart.m_overlays[0]->requestId;
    const size_t goldRequests = m_requests.KLinesOf(kGold);
    chart.UpdateData(kSilver, 1);
    EXPECT_EQ(chart.m_nRequestId, chartId);
    EXPECT_EQ(m_requests.KLinesOf(kGold), goldRequests);
    EXPECT_GT(chart.m_overlays[0]->requestId, overlayId);

    // An overlay without bars asks the store once, not once per visible bar.
    chart.SetOverlayProduct(kCopper);
    EXPECT_EQ(chart.m_overlays[0]->buffer.count, -1);
    EXPECT_EQ(m_requests.KLinesOf(kCopper), 1u);

    // Showing the overlaid product removes the overlay and percent axes.
    chart.SetProduct(kCopper, 1);
    EXPECT_TRUE(chart.m_overlays.empty());
    EXPECT_EQ(chart.m_nCoordinateType, 0);
}

TEST_F(KLineChartTest, APushRepaintsTheLastSlotsUnlessARangeMoves)
{
    CKLineWnd& chart = AddChart();
    chart.UpdateData(kGold, 1);  // the first bars seen
    const int count = chart.m_buffer.count;
    const int first = chart.m_buffer.windowStart;
    for (KLinePane& pane : chart.m_panes)
        pane.repaintFrom = -2;  // painted

    auto push = [&](float price) {
        const auto quote = kline_records::Quote(kNewest - 10, price, 1.0f);
        ASSERT_TRUE(Store().UpdateCurrentBarFromRecord(kGold, quote.data(), quote.size()));
        chart.UpdateData(kGold, 1);
    };
    push(100.5f);  // inside the range
    EXPECT_EQ(chart.m_buffer.bars[first + count - 1].close, 100.5f);
    EXPECT_EQ(chart.m_panes[0].repaintFrom, count - 2);
    ASSERT_EQ(chart.m_changeRects[0].size(), 1u);
    const paint::Rect lastSlots = chart.m_changeRects[0][0];
    EXPECT_EQ(lastSlots.left, chart.BarToX(first + count - 2) + chart.m_nBarWidth / 2);
    EXPECT_EQ(lastSlots.right, chart.BarToX(first + count));
    EXPECT_EQ(lastSlots.top, chart.GetPlotTop(0));
    EXPECT_EQ(lastSlots.bottom, chart.GetPlotTop(0) + chart.GetPlotHeight(0));

    for (KLinePane& pane : chart.m_panes)
        pane.repaintFrom = -2;
    push(300.0f);  // a new high moves pane 0's range: the whole pane
    EXPECT_EQ(chart.m_panes[0].repaintFrom, -1);
    ASSERT_EQ(chart.m_changeRects[0].size(), 1u);
    EXPECT_EQ(chart.m_changeRects[0][0].top, 0);
    EXPECT_EQ(chart.m_changeRects[0][0].bottom, chart.m_panes[0].height);
    EXPECT_GE(chart.m_panes[0].maxValue, 300.0);
}

TEST_F(KLineChartTest, LinkageMovesOnlyIntradayChartsOfTheSameProduct)
{
    CKLineWnd& leader = AddChart(kGold, kWidth, 0);
    CKLineWnd& follower = AddChart(kGold, kWidth, kWidth);
    CKLineWnd& daily = AddChart(kGold, kWidth, 2 * kWidth);
    daily.SetPeriod(5, 0);
    CKLineWnd& other = AddChart(kSilver, kWidth, 3 * kWidth);
    for (CKLineWnd* c : {&leader, &follower, &daily, &other})
        c->m_bLinkage = 1;

    leader.ScrollPageLeft();
    const uint32_t shown = FirstTime(leader);
    EXPECT_EQ(LastTime(leader), BarTime(60));
    EXPECT_EQ(follower.m_nAnchorTime, shown);
    EXPECT_EQ(FirstTime(follower), shown);
    EXPECT_EQ(daily.m_nAnchorTime, 0u);
    EXPECT_EQ(other.m_nAnchorTime, 0u);
    EXPECT_EQ(leader.m_bLinkagePending, 0);

    // Without linkage nothing follows.
    follower.m_bLinkage = 0;
    leader.ScrollPageLeft();
    EXPECT_EQ(FirstTime(follower), shown);
    EXPECT_EQ(CKLineWnd::AllCharts().size(), 4u);
}

}  // namespace

namespace {

TEST_F(KLineChartTest, PaintsItsBackgroundAndTheLoadingAnimationWhileBarsAreMissing)
{
    CKLineWnd& loading = AddChart(kCopper, kWidth, 0);
    AddChart(kGold, kWidth, kWidth);
    ASSERT_TRUE(loading.m_loading.IsPlaying());
    const QImage picture = m_host->grab().toImage();
    const QSize gif = loading.m_loading.GetImageSize();
    ASSERT_FALSE(gif.isEmpty());
    // The animation's frame at the centre of the chart without bars, the
    // plain background elsewhere in it.
    const QColor back = picture.pixelColor(5, 5);
    int framePixels = 0;
    for (int y = (kHeight - gif.height()) / 2; y < (kHeight + gif.height()) / 2; ++y)
        for (int x = (kWidth - gif.width()) / 2; x < (kWidth + gif.width()) / 2; ++x)
            framePixels += picture.pixelColor(x, y) != back ? 1 : 0;
    EXPECT_GT(framePixels, 0);
    int otherPixels = 0;
    for (int y = 0; y < kHeight; y += 7)
        otherPixels += picture.pixelColor((kWidth - gif.width()) / 2 - 3, y) != back ? 1 : 0;
    EXPECT_EQ(otherPixels, 0);
}

}  // namespace
