// Every price the time-sharing and K-line charts write stands whole inside
// the chart: axis labels, the last-price tag and box and the cursor's value
// label, for long and short prices, narrow and wide charts, both skins.
#include "tests/src/chart/intraday/labels_inside_fixture.h"
#include "tests/src/chart/intraday/time_sharing_fixture.h"

#include <cmath>

namespace time_sharing_test {
namespace {

using namespace labels_inside;

// Supplies the two charts with symbols, quotes and bars at a chosen price and number of digits.
// Symbols and quotes live in the global data store, so they are in place before a chart is
// created.
class ChartLabelsInsideTest : public TimeSharingChartTest {
protected:
    void TearDown() override
    {
        // The skin sits in the global configuration and would otherwise carry over into the next
        // test.
        GetConfig()->m_nSkin = 0;
        TimeSharingChartTest::TearDown();
    }
    static void SetDigits(int digits)
    {
        std::vector<SymbolInfo> symbols = kline_records::Symbols(kGold, 3);
        for (SymbolInfo& s : symbols) {
            s.SetMarketKey(0x010000);
            s.digits = digits;
        }
        GetData()->Dict().SetSymbols(symbols);
    }
    static void PutQuote(int32_t code, float last)
    {
        const auto quote = kline_records::Quote(kToday + 3600, last, 1.0f, 1);
        ASSERT_TRUE(GetData()->MarketData().SaveOneMarket(code, quote.data(), quote.size(), 0));
    }
    // Bars around `price`, a little apart.
    static std::vector<KLineItem> BarsAround(float price)
    {
        auto bars = kline_records::FiveMinuteBars(kline_chart_test::kNewest, 200);
        for (size_t i = 0; i < bars.size(); ++i) {
            // The spread scales with the price, so long and short prices give the same picture: at
            // 100 the closes step from 100 to 100.06 and start again every seven bars. A NaN price
            // makes all four fields NaN.
            const float v = price * (1.0f + float(i % 7) * 1e-4f);
            bars[i].open = bars[i].close = v;
            bars[i].high = v * 1.00005f;
            bars[i].low = v * 0.99995f;
        }
        return bars;
    }
};

TEST_F(ChartLabelsInsideTest, EveryPriceLabelStandsWholeInsideTheChart)
{
    for (const PriceRow& row : kPrices) {
        SetDigits(row.digits);
        ReceiveDay(kGold, kToday, row.price, 30, row.price, row.price * 1e-4f);
        PutQuote(kGold, row.price * 1.001f);
        Receive(kline_chart_test::kCopper, BarsAround(row.price));
        // The quote lies above the highest bar, 1.001 against about 1.00065 times the price, so
        // the last price is not simply one of the bar values.
        PutQuote(kline_chart_test::kCopper, row.price * 1.001f);
        for (const int width : kWidths) {
            ForEachSkin([&](int skin) {
                // The checks share their source lines across all rows, widths and skins; the trace
                // names the combination that failed.
                SCOPED_TRACE(testing::Message() << row.price << " width " << width << " skin " << skin);
                CFenShiWnd& intraday = AddChart(width);
                intraday.SetProduct(kGold, true);
                intraday.SetActive(true);
                // A chart without data would have no prices to write and could pass unnoticed. A
                // failed ASSERT inside the lambda leaves only the lambda, so the remaining
                // combinations still run.
                ASSERT_GT(intraday.m_nDaysLoaded, 0);
                EXPECT_EQ(intraday.m_nDigits, row.digits);
                // The pointer stands one pixel below the plot's top, where the cursor's value
                // label has the least room above it.
                intraday.OnMouseMove(width / 2, intraday.GetPlotTop(0) + 1);
                // -1000 is the result expected when nothing is painted beside the chart's width.
                EXPECT_EQ(InkBeside(PaintBeside(intraday, width, kline_chart_test::kHeight), width), -1000)
                    << "time-sharing chart, axis " << intraday.AxisWidth();

                CKLineWnd& kline = KLineChartTest::AddChart(kline_chart_test::kCopper, width);
                ASSERT_GT(kline.m_buffer.count, 0);
                kline.OnMouseMove(width / 2, kline.GetPlotTop(0) + 1);
                EXPECT_EQ(InkBeside(PaintBeside(kline, width, kline_chart_test::kHeight), width), -1000)
                    << "K-line chart, axis extra " << kline.AxisExtra();
            });
        }
    }
}

TEST_F(ChartLabelsInsideTest, ABrokenFeedNeitherCrashesNorWritesOutside)
{
    SetDigits(3);
    // NaN compares false with every number, so a search for the lowest and highest price cannot be
    // relied on to find either, and converting NaN to a pixel position is undefined in C++.
    const float nan = std::nanf("");
    ReceiveDay(kGold, kToday, 100.0f, 30, nan);
    PutQuote(kGold, nan);
    Receive(kline_chart_test::kCopper, BarsAround(nan));
    // Unlike NaN this value is finite, but it is negative, far from any bar and much longer as
    // text than an ordinary price.
    PutQuote(kline_chart_test::kCopper, -1e12f);
    CFenShiWnd& intraday = AddChart(kWidths[0]);
    intraday.SetProduct(kGold, true);
    intraday.SetActive(true);
    intraday.OnMouseMove(kWidths[0] / 2, 40);
    EXPECT_EQ(InkBeside(PaintBeside(intraday, kWidths[0], kline_chart_test::kHeight), kWidths[0]), -1000);
    CKLineWnd& kline = KLineChartTest::AddChart(kline_chart_test::kCopper, kWidths[0]);
    kline.OnMouseMove(kWidths[0] / 2, 40);
    EXPECT_EQ(InkBeside(PaintBeside(kline, kWidths[0], kline_chart_test::kHeight), kWidths[0]), -1000);
}

}  // namespace
}  // namespace time_sharing_test
