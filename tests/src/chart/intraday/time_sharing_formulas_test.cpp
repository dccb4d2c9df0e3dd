// Formulas on the time-sharing chart's sub-panes over the loaded minutes:
// the line range the store leaves, default colours, ranges and digits.
#include "tests/src/chart/intraday/time_sharing_fixture.h"

#include "formula/chart_entry/formular_compute_entry.h"
#include "formula/records/formular_content.h"
#include "formula/store/bar_store_formulas.h"
#include "libs/langtext/text_res.h"
#include "libs/langtext/text_table.h"

using namespace time_sharing_test;

namespace {

class TimeSharingFormulaTest : public TimeSharingChartTest {
protected:
    void SetUp() override
    {
        TimeSharingChartTest::SetUp();
        // The category texts of the installation tree, read afresh.
        SetLangRootDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/res/lang"));
        CTextRes::DestroyInstance();
        RegisterExtFunctions();
        formula::RegisterBarStoreFormulas().ClearFormulars();
        Add("MA5", "MA1:MA(CLOSE,5);", QString());
        Add("VOL", "VOLS:VOL,VOLSTICK;MA1:MA(VOL,5);", QStringLiteral("成交量型"));
        Add("MACD", "DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2,COLORSTICK;",
            QStringLiteral("趋势型"));
    }
    void TearDown() override
    {
        formula::RegisterBarStoreFormulas().ClearFormulars();
        CTextRes::DestroyInstance();
        SetLangRootDirForTesting({});
        TimeSharingChartTest::TearDown();
    }
    static void Add(const char* name, const char* source, const QString& category)
    {
        auto f = CFormularContent::CreateObject();
        f->name = QString::fromLatin1(name);
        f->source = QString::fromLatin1(source);
        f->category = category;
        GetData()->KLineData().AddFormular(std::move(f));
    }
};

}  // namespace

TEST_F(TimeSharingFormulaTest, AFiveMinuteAverageOverTenMinutesHoldsBarsFourToNine)
{
    // A past day of exactly ten minutes (the store fills a day that is over
    // to its end, so the day is the only one and is cut to ten points).
    ReceiveDay(kGold, kToday, 100.0f, 10, 100.0f, 1.0f);
    TrendDays days;
    ASSERT_TRUE(Trend().GetUptrend(kGold, kToday, -1, days, nullptr, 0, 1));
    days.days[0].filled = 10;
    IndicatorLines lines;
    ASSERT_TRUE(Trend().ComputeFormular(QStringLiteral("MA5"), days, lines));
    ASSERT_EQ(lines.lineCount, 1);
    EXPECT_EQ(LineFirstBar(lines.lines[0]), 4);
    EXPECT_EQ(LineEndBar(lines.lines[0]), 10);
    // The average of the points 100 + i over i = 5 to 9 (the first point is
    // the previous close, 100).
    EXPECT_DOUBLE_EQ(lines.lines[0].value.values[9], (105.0 + 106 + 107 + 108 + 109) / 5 - 1.0);
}

TEST_F(TimeSharingFormulaTest, SubPanesComputeTheirFormulasWithRangesAndDigits)
{
    ReceiveDays(kGold, 1, 60);
    CFenShiWnd& chart = AddChart();
    chart.SetPaneVisible(1, 1);
    chart.SetPaneVisible(2, 1);
    chart.SetPaneVisible(3, 1);
    chart.m_subIndicators[0].name = QStringLiteral("VOL");
    chart.m_subIndicators[1].name = QStringLiteral("MACD");
    chart.m_subIndicators[2].name = QStringLiteral("NOSUCH");
    chart.SetProduct(kGold, true);
    chart.m_nDigits = 2;
    chart.SetActive(true);
    ASSERT_EQ(chart.m_nDaysLoaded, 1);

    const ChartIndicator& vol = chart.m_subIndicators[0];
    ASSERT_EQ(vol.LineCount(), 2);
    EXPECT_NE(vol.lines->lines[0].colour, -1);  // default colours given
    EXPECT_EQ(chart.GetPaneDigits(1), 0);        // a volume formula
    EXPECT_EQ(chart.GetPaneDigits(2), 2);
    EXPECT_EQ(chart.GetPaneDigits(3), 2);        // not found: the price decimals
    EXPECT_EQ(chart.GetPaneDigits(7), 0);
    EXPECT_EQ(chart.m_stack[1].minValue, 0.0);   // sticks from zero
    EXPECT_GE(chart.m_stack[1].maxValue, 3.0);
    EXPECT_EQ(chart.m_subIndicators[2].LineCount(), 0);  // failed: cleared
    EXPECT_EQ(chart.m_stack[3].minValue, 0.0);
    EXPECT_EQ(chart.m_stack[3].maxValue, 0.0);

    // Without lines, VOL spans the day's largest minute volume.
    chart.m_subIndicators[0].ClearLines();
    chart.ComputeRange(1);
    EXPECT_EQ(chart.m_stack[1].minValue, 0.0);
    EXPECT_DOUBLE_EQ(chart.m_stack[1].maxValue, chart.m_fMaxVolume);
}
