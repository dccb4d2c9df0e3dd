// Every price the tick chart writes stands whole inside it: the axis labels,
// the last-price tag and the cursor's value label, the axis on either side.
#include "tests/src/chart/intraday/labels_inside_fixture.h"
#include "tests/src/chart/intraday/tick_chart_fixture.h"

namespace tick_chart_test {
namespace {

using namespace labels_inside;

// Stores ticks around a given price and decimal count, then builds charts over that product and
// looks for ink beside them. Show changes the symbol record first and feeds ticks and quote
// afterwards, so charts added later load that data. The display options and the skin are shared
// configuration: the test sets the options before adding a chart, and TearDown puts the skin back.
class TickChartLabelsInsideTest : public TickChartTest {
protected:
    void TearDown() override
    {
        GetConfig()->m_nSkin = 0;
        TickChartTest::TearDown();
    }
    static void Show(float price, int digits)
    {
        SymbolInfo s;
        ASSERT_TRUE(GetData()->Dict().GetSymbolInfo(kKindOne, s));
        s.digits = digits;
        GetData()->Dict().SetSymbols({s});
        auto ticks = tick_list_fixture::Walk(300);
        // The factor runs from 1.0000 to 1.0004 in five steps, so a price of 100 gives ticks from
        // 100.00 to 100.04 and a range above zero.
        for (size_t i = 0; i < ticks.size(); ++i)
            ticks[i].price = price * (1.0f + float(i % 5) * 1e-4f);
        ASSERT_TRUE(tick_list_fixture::Receive(kKindOne, ticks));
        // The quote repeats the newest tick. Index 299 has the factor 1.0004, so the last price is
        // the top of the walk.
        ASSERT_TRUE(tick_list_fixture::PutQuote(kKindOne, ticks.back().time, ticks.back().price));
    }
};

TEST_F(TickChartLabelsInsideTest, EveryPriceLabelStandsWholeInsideTheChart)
{
    for (const PriceRow& row : kPrices) {
        Show(row.price, row.digits);
        for (const int width : kWidths)
            for (const int axisRight : {0, 1})
                for (const int option286 : {0, 1})
                    ForEachSkin([&](int skin) {
                        SCOPED_TRACE(testing::Message() << row.price << " width " << width << " skin " << skin
                                                        << " axis right " << axisRight << " 286 " << option286);
                        GetConfig()->SetDisplayOption(290, axisRight);
                        GetConfig()->SetDisplayOption(286, option286);
                        CTickWnd& chart = AddActiveChart(kKindOne, width);
                        ASSERT_TRUE(chart.HasTicks());
                        EXPECT_EQ(chart.m_nDigits, row.digits);
                        // One row under the plot's top, the value label is tested at the pane's
                        // upper edge.
                        chart.OnMouseMove(width / 2, chart.GetPlotTop(0) + 1);
                        // The price pane alone: a sub-pane's title buttons are no price.
                        chart.SetPaneVisible(1, false);
                        EXPECT_EQ(InkBeside(PaintBeside(chart, width, kHeight), width), -1000)
                            << "axis " << chart.AxisWidth();
                    });
    }
}

}  // namespace
}  // namespace tick_chart_test
