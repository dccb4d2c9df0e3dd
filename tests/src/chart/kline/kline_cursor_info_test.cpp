// The data box of the bar under the cross cursor: time formats per period
// group, the reference price, the product kinds without volume, colours.
#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/lang/lang_public.h"
#include "data/price_format.h"
#include "data/server_clock.h"
#include "kline_mouse_fixture.h"

using namespace kline_chart_test;

namespace {

class KLineCursorInfoTest : public KLineMouseTest {
protected:
    // The cross cursor on the last visible bar's close.
    CKLineWnd& ChartWithCursor()
    {
        CKLineWnd& chart = LinkedChart();
        chart.OnKeyDown(37);
        return chart;
    }
    // Turns the cursor's pixel position back into an index into m_buffer.bars, the same index that
    // BarTimeAt takes.
    static int CursorBar(const CKLineWnd& c) { return c.XToBar(c.m_nCursorX); }
    static QStringList Texts(const CKLineWnd& c)
    {
        QStringList t;
        for (const CursorInfoItem& item : c.m_cursorInfo)
            t << item.text;
        return t;
    }
};

}  // namespace

TEST_F(KLineCursorInfoTest, BarTimeFormatFollowsThePeriodGroup)
{
    CKLineWnd& chart = ChartWithCursor();
    // Later tests rely on positions in this list: 0 is the time, 2 the open, 10 and 12 the change
    // and its percentage, 14 the range in percent, 16 to 18 the volume items.
    ASSERT_EQ(chart.m_cursorInfo.size(), 19u);
    TimeInfo t;
    GetDisplayTimeFields(chart.BarTimeAt(CursorBar(chart)), t);
    // The expected texts come from the same display time fields as the chart's, so the test does
    // not depend on a time zone. 5 January 2024, 09:30 gives 01050930 here, 20240105 for days and
    // 2024 for years.
    const QString minutes = QString::asprintf("%02d%02d%02d%02d", t.month, t.day, t.hour, t.minute);
    const QString days = QString::asprintf("%d%02d%02d", t.year, t.month, t.day);
    const QString years = QString::number(t.year);
    const struct {
        int period;
        QString text;
    } cases[] = {{35, minutes}, {1, minutes}, {4, minutes}, {16, minutes}, {37, minutes}, {17, minutes},
                 {5, days},     {15, days},   {6, days},    {7, days},     {8, years}};
    for (const auto& c : cases) {
        // Only the period number changes and the bars stay loaded, so every row formats the same
        // bar and just the format can differ.
        chart.m_nPeriod = c.period;
        chart.BuildCursorInfo();
        EXPECT_EQ(chart.m_cursorInfo.at(0).text, c.text) << c.period;
    }
    EXPECT_EQ(chart.m_cursorInfo.at(0).colour, GetColorManager()->GetColor(CLR_CHART_1));

    chart.OnKeyDown(27);  // cursor hidden: no items
    EXPECT_TRUE(chart.m_cursorInfo.empty());
}

TEST_F(KLineCursorInfoTest, ProductKindsDecideTheVolumeItems)
{
    CKLineWnd& chart = ChartWithCursor();
    const KLineItem& bar = chart.m_buffer.bars[size_t(CursorBar(chart))];
    // Kinds 4 and 8 lose the last four items, 19 - 4 = 15. Kinds 2 and 3 keep them but use another
    // label at 17 and show "0" at 18, whatever amount the bar holds.
    const struct {
        int kind;
        size_t count;
        QString label;
        QString amount;
    } cases[] = {{1, 19, LoadLangString(6005), FormatAmount(bar.amount)},
                 {2, 19, LoadLangString(6102), "0"},
                 {3, 19, LoadLangString(6102), "0"},
                 {5, 19, LoadLangString(6005), FormatAmount(bar.amount)},
                 {4, 15, {}, {}},
                 {8, 15, {}, {}}};
    for (const auto& c : cases) {
        chart.m_buffer.marketKey[2] = uint8_t(c.kind);  // the category byte, as the bar store fills it
        chart.BuildCursorInfo();
        // Stops the test on a wrong count, since the positions 16 to 18 read below exist only in
        // the long list.
        ASSERT_EQ(chart.m_cursorInfo.size(), c.count) << c.kind;
        if (c.count == 19) {
            EXPECT_EQ(chart.m_cursorInfo[16].text, FormatVolume(bar.volume));
            EXPECT_EQ(chart.m_cursorInfo[17].text, c.label) << c.kind;
            EXPECT_EQ(chart.m_cursorInfo[18].text, c.amount) << c.kind;
        }
    }
}

TEST_F(KLineCursorInfoTest, ThePreviousCloseIsTheReferenceElseTheBarsOwnOpen)
{
    CKLineWnd& chart = ChartWithCursor();
    const int b = CursorBar(chart);
    // A reference into the chart's own buffer: setting bar.open further down changes what the
    // chart reads at the next BuildCursorInfo.
    KLineItem& bar = chart.m_buffer.bars[size_t(b)];
    const float previous = chart.m_buffer.bars[size_t(b - 1)].close;
    const int d = chart.m_nDigits;
    chart.BuildCursorInfo();
    QStringList texts = Texts(chart);
    EXPECT_EQ(texts[2], FormatPrice(bar.open, d, false));
    EXPECT_EQ(texts[10], FormatPrice(bar.close - previous, d, true));
    // The change is taken relative to the previous close: from 2000 to 2010 gives 10 * 100 / 2000
    // = 0.50%.
    EXPECT_EQ(texts[12], QString::asprintf("%.2f%%", (double(bar.close) - previous) * 100.0 / previous));
    EXPECT_EQ(chart.m_cursorInfo[2].colour, chart.GetChangeColour(bar.open, previous));

    // The first held bar has no previous one: its own open, and the open in the flat colour.
    chart.m_buffer.oldestIndex = b;
    // With oldestIndex at the cursor's bar, the bar before it no longer counts as held although it
    // is still in the vector. The items keep their old texts until this rebuild.
    chart.BuildCursorInfo();
    texts = Texts(chart);
    EXPECT_EQ(texts[10], FormatPrice(bar.close - bar.open, d, true));
    EXPECT_EQ(texts[14], QString::asprintf("%.2f%%", (double(bar.high) - bar.low) * 100.0 / bar.open));
    // The open is now compared with itself, so the difference is 0 and the flat colour is
    // expected.
    EXPECT_EQ(chart.m_cursorInfo[2].colour, GetConfig()->GetSignColor(0.0f));

    // A reference price of 0 gives no percentages rather than inf or nan.
    bar.open = 0.0f;
    chart.BuildCursorInfo();
    texts = Texts(chart);
    EXPECT_EQ(texts[12], "---");
    EXPECT_EQ(texts[14], "---");
}

TEST_F(KLineCursorInfoTest, ChangeColoursFollowTheRiseColourHabit)
{
    CKLineWnd& chart = ChartWithCursor();
    const CColorManager* colours = GetColorManager();
    CUserUsageHabit* habits = GetUserUsageHabit();
    // The habits object is shared by the whole program, so the mode is kept here and put back at
    // the end for the tests that follow.
    const int mode = habits->m_nUpDownColorMode;
    for (int swapped : {0, 1}) {
        habits->m_nUpDownColorMode = swapped;
        // With the habit set to 1 the two colour entries change places: a rise takes CLR_DOWN and
        // a fall CLR_UP. An unchanged price keeps CLR_FLAT in both modes.
        const COLORREF rise = colours->GetColor(swapped ? CLR_DOWN : CLR_UP);
        const COLORREF fall = colours->GetColor(swapped ? CLR_UP : CLR_DOWN);
        EXPECT_EQ(chart.GetChangeColour(10.5f, 10.0f), rise);
        EXPECT_EQ(chart.GetChangeColour(9.5f, 10.0f), fall);
        EXPECT_EQ(chart.GetChangeColour(10.0f, 10.0f), colours->GetColor(CLR_FLAT));
    }
    habits->m_nUpDownColorMode = mode;
}

TEST_F(KLineCursorInfoTest, CursorDayOnlyOnDayWeekAndMonthCharts)
{
    CKLineWnd& chart = ChartWithCursor();
    EXPECT_EQ(chart.GetCursorDay(), 0u);  // five minutes
    chart.m_nPeriod = 5;
    // On a day chart the result is the time of the bar under the cursor. 0 stands for no day, both
    // on a five-minute chart and once the cross cursor is off.
    EXPECT_EQ(chart.GetCursorDay(), chart.BarTimeAt(CursorBar(chart)));
    chart.m_bCrossCursor = 0;
    EXPECT_EQ(chart.GetCursorDay(), 0u);
}
