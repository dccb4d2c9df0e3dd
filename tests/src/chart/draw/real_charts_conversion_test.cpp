// The real K-line and time-sharing charts, on the charts' own fixtures,
// put a drawing file's objects on the same elements as the fake host that
// mirrors their element axis.
#include "chart/draw/draw_files.h"
#include "chart/draw/pixel_conversion.h"
#include "chart/draw/shape_renderer.h"
#include "tests/src/chart/intraday/time_sharing_fixture.h"
#include "tests/support/fake_draw_host.h"

#include <gtest/gtest.h>

namespace {

// Both ends of a two-point object and an arrow, `a` and `b` elements after
// the first considered element, read from the file text.
std::vector<DrawLineItem> FileObjects(uint32_t a, uint32_t b)
{
    // The first arg replaces both %1 places, so the two objects begin at the same element; the
    // second fills %2. The arrow, type 19, has no end time and carries an offset in place of a
    // price.
    const QString text = QStringLiteral(
                             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                             "<DrawLine type=\"24\" begin_time=\"%1\" begin_price=\"100.5\" end_time=\"%2\" "
                             "end_price=\"99\"/>\r\n<DrawLine type=\"19\" begin_time=\"%1\" begin_offset=\"2.4\"/>\r\n")
                             .arg(a)
                             .arg(b);
    return ParseDrawLines(text, kChartKLine, 0);
}

// Converts one parsed list through the real chart and a copy of it through the fake, then compares
// times and columns. `fake` must already mirror the chart's margins, pitch and element times, and
// `a` and `b` must be times of elements that both hold.
void ExpectSameColumns(const IChartDrawHost& chart, const FakeDrawHost& fake, ChartKind kind, uint32_t a, uint32_t b)
{
    std::vector<DrawLineItem> onChart = FileObjects(a, b);
    // Copied before either conversion, because UpdatePixelCoords writes its results into the list
    // it is given.
    std::vector<DrawLineItem> onFake = onChart;
    CShapeRenderer r1(kind), r2(kind);
    std::vector<uint8_t> shown1, shown2;
    ASSERT_TRUE(UpdatePixelCoords(CDrawPixelConverter(kind, &chart, 0), onChart, r1, &shown1));
    ASSERT_TRUE(UpdatePixelCoords(CDrawPixelConverter(kind, &fake, 0), onFake, r2, &shown2));
    // Comparing the two flag lists alone would also pass if both hosts hid the objects, so the
    // expected value is spelled out first.
    EXPECT_EQ(shown1, (std::vector<uint8_t>{1, 1}));
    EXPECT_EQ(shown1, shown2);
    for (size_t i = 0; i < onChart.size(); ++i) {
        EXPECT_EQ(onChart[i].beginTime, onFake[i].beginTime) << i;
        EXPECT_EQ(onChart[i].beginX, onFake[i].beginX) << i;
        EXPECT_EQ(onChart[i].endX, onFake[i].endX) << i;
    }
}

}  // namespace

namespace kline_chart_test {

TEST_F(KLineChartTest, DrawingFileLandsOnTheSameBarsAsOnTheFakeHost)
{
    CKLineWnd& chart = AddChart();
    // The objects use bars 5 and 17 after the window start, so the buffer has to reach beyond
    // them.
    ASSERT_GT(chart.m_buffer.count, 20);
    FakeDrawHost fake;
    fake.leftMargin = fake.firstX = chart.GetLeftMargin();
    fake.pitch = chart.GetElementPitch();
    fake.barWidth = chart.GetBarWidth();
    // Times are copied from element 0, not from the window start, so that an index means the same
    // bar in the chart and in the fake.
    for (int i = 0; i < chart.m_buffer.windowStart + chart.m_buffer.count; ++i)
        fake.times.push_back(chart.GetElementTime(i));
    fake.first = chart.GetFirstVisible();
    fake.visible = chart.GetVisibleCount();
    fake.codeId = chart.GetCodeId();
    fake.period = chart.GetPeriodCode();
    const int first = chart.m_buffer.windowStart;
    ExpectSameColumns(chart, fake, kChartKLine, chart.GetElementTime(first + 5), chart.GetElementTime(first + 17));
}

// A regression takes its closes, highs and lows in one walk of the bars:
// the same points as the three walks of one kind each.
TEST_F(KLineChartTest, RegressionPointsInOneWalkAreThoseOfEachKind)
{
    CKLineWnd& chart = AddChart();
    const int first = chart.GetFirstVisible();
    // Makes sure that first + 10 and the last visible bar are different, existing bars, with mid
    // to the left of right.
    ASSERT_GT(chart.GetVisibleCount(), 20);
    const int left = chart.BarToX(first + 1), mid = chart.BarToX(first + 10);
    const int right = chart.BarToX(first + chart.GetVisibleCount() - 1);
    const struct {
        int x1, x2;
        bool some;
    } ranges[] = {{left, right, true}, {mid, mid + 40, true}, {mid, mid, false}, {right, left, false},
                  {right + 100, right + 400, false}};
    // The ranges cover nearly the full view, a 40 pixel stretch, an empty range, a reversed one
    // and one starting 100 pixels past the last visible bar. The last three must give no points.
    for (const auto& r : ranges) {
        std::vector<QPoint> closes, highs, lows;
        chart.GetPriceBandPoints(r.x1, r.x2, closes, highs, lows);
        std::vector<QPoint> byKind[3];
        // Kinds 1, 2 and 3 are closes, highs and lows, stored at kind - 1.
        for (int kind = 1; kind <= 3; ++kind)
            chart.GetPricePoints(r.x1, r.x2, kind, byKind[kind - 1]);
        EXPECT_EQ(closes, byKind[0]) << r.x1 << ".." << r.x2;
        EXPECT_EQ(highs, byKind[1]) << r.x1 << ".." << r.x2;
        EXPECT_EQ(lows, byKind[2]) << r.x1 << ".." << r.x2;
        // Two empty results would also compare equal, so this pins down which ranges must yield
        // points.
        EXPECT_EQ(!closes.empty(), r.some) << r.x1 << ".." << r.x2;
    }
}

}  // namespace kline_chart_test

namespace time_sharing_test {

TEST_F(TimeSharingChartTest, DrawingFileLandsOnTheSameMinutesAsOnTheFakeHost)
{
    ReceiveDays(kGold, 1, 90);
    CFenShiWnd& chart = AddActiveChart();
    ASSERT_EQ(chart.m_nDaysLoaded, 1);
    // Element 40 is used as the end time below, so at least 41 elements are needed.
    ASSERT_GT(chart.GetDataCount(), 40);
    FakeDrawHost fake;
    // The time-sharing chart's left edge is a constant of the converter, whereas the K-line test
    // above asks the chart for its margin.
    fake.leftMargin = fake.firstX = CDrawPixelConverter::kFenShiLeftEdge;
    fake.pitch = chart.GetElementPitch();
    for (int i = 0; i < chart.GetDataCount(); ++i)
        fake.times.push_back(chart.GetElementTime(i));
    ExpectSameColumns(chart, fake, kChartTimeSharing, chart.GetElementTime(3), chart.GetElementTime(40));
}

}  // namespace time_sharing_test
