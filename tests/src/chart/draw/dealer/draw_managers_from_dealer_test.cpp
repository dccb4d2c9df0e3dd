// The drawing managers in a whole chart view against the in-process demo
// dealer: segments drawn with mouse events on the view's host window land
// in the pane's file per chart kind and period, and a new view finds them
// on the same elements.
#include "tests/src/chart/draw/dealer/draw_managers_dealer_fixture.h"

namespace {

using namespace draw_dealer_test;

TEST_F(DrawManagersFromDealer, KLineSegmentsPerPeriodComeBackInANewView)
{
    ASSERT_NO_FATAL_FAILURE(OpenView(0));
    const auto periodBars = [&](int period) { return SetPeriodAndWait(period); };
    ASSERT_TRUE(periodBars(5));
    DrawSegment(kChartKLine, 0.2, 0.5);
    const std::vector<DrawLineItem> days = Manager(kChartKLine).Items();
    ASSERT_EQ(days.size(), 1u);
    ExpectSameElements(FileItems(kChartKLine, 5), days);
    EXPECT_EQ(GetChartDrawState().currentTool[kChartKLine], ToolNone);

    ASSERT_TRUE(periodBars(1));
    EXPECT_TRUE(Manager(kChartKLine).Items().empty());
    DrawSegment(kChartKLine, 0.4, 0.8);
    const std::vector<DrawLineItem> minutes = Manager(kChartKLine).Items();
    ASSERT_EQ(minutes.size(), 1u);
    ExpectSameElements(FileItems(kChartKLine, 1), minutes);
    ExpectSameElements(FileItems(kChartKLine, 5), days);

    ASSERT_TRUE(periodBars(5));
    ExpectSameElements(Manager(kChartKLine).Items(), days);
    const int shownX = Manager(kChartKLine).Items()[0].beginX;

    // A new view after the old one is gone shows both sets on their bars.
    ASSERT_NO_FATAL_FAILURE(OpenView(0));
    ASSERT_TRUE(periodBars(1));
    ExpectSameElements(Manager(kChartKLine).Items(), minutes);
    ASSERT_TRUE(periodBars(5));
    ExpectSameElements(Manager(kChartKLine).Items(), days);
    EXPECT_EQ(Manager(kChartKLine).Items()[0].beginX, shownX);
}

TEST_F(DrawManagersFromDealer, IntradaySegmentsComeBackOnTheSameElements)
{
    for (int kind : {kChartTimeSharing, kChartTick}) {
        SCOPED_TRACE(kind);
        ASSERT_NO_FATAL_FAILURE(OpenView(kind));
        DrawSegment(kind, 0.3, 0.6);
        const std::vector<DrawLineItem> drawn = Manager(kind).Items();
        ASSERT_EQ(drawn.size(), 1u);
        ExpectSameElements(FileItems(kind, 0), drawn);
        ASSERT_NO_FATAL_FAILURE(OpenView(kind));
        ExpectSameElements(Manager(kind).Items(), drawn);
    }
}

}  // namespace
