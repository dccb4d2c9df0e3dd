// Formulas on the time-sharing chart through the real engine: putting them
// on and taking them off, the pane count, reloads, picking and the price
// title's hit boxes.
#include "tests/src/chart/intraday/time_sharing_indicators_fixture.h"

#include "chart/intraday/price_title_layout.h"
#include "chart/kline/kline_geometry.h"

#include <QFontMetrics>

using namespace time_sharing_test;

namespace {

class TimeSharingIndicatorTest : public TimeSharingIndicatorFixture {};

QStringList ShownMainNames(const CFenShiWnd& chart)
{
    QStringList names;
    for (const auto& main : chart.m_mainIndicators)
        names << main->name;
    return names;
}

}  // namespace

TEST_F(TimeSharingIndicatorTest, MainFormulasOverlayAndSubPaneFormulas)
{
    ReceiveDays(kGold, 1, 60);
    CFenShiWnd& chart = AddActiveChart();
    ASSERT_EQ(chart.m_nDaysLoaded, 1);

    // The same main formula twice: one entry, one computation.
    chart.SetIndicator(QStringLiteral("MA"));
    chart.SetIndicator(QStringLiteral("MA"));
    EXPECT_EQ(ShownMainNames(chart), QStringList{QStringLiteral("MA")});
    EXPECT_EQ(m_counting.computed.count(QStringLiteral("MA")), 1);
    EXPECT_GT(chart.m_mainIndicators[0]->LineCount(), 0);

    // Overlay off: a second main formula replaces the first.
    chart.SetIndicator(QStringLiteral("BOLL"));
    EXPECT_EQ(ShownMainNames(chart), QStringList{QStringLiteral("BOLL")});

    // Overlay on gathers three; turned off keeps the first added.
    chart.SetIndicatorOverlay(1);
    chart.SetIndicator(QStringLiteral("MA"));
    chart.SetIndicator(QStringLiteral("EXPMA"));
    EXPECT_EQ(ShownMainNames(chart), (QStringList{"BOLL", "MA", "EXPMA"}));
    chart.m_nPickedPane = 0;
    chart.m_pPickedIndicator = chart.m_mainIndicators[2].get();
    chart.SetIndicatorOverlay(0);
    EXPECT_EQ(ShownMainNames(chart), QStringList{QStringLiteral("BOLL")});
    EXPECT_EQ(chart.m_pPickedIndicator, nullptr);

    // A formula the list does not hold changes nothing.
    chart.SetIndicator(QStringLiteral("NOSUCH"));
    EXPECT_EQ(ShownMainNames(chart), QStringList{QStringLiteral("BOLL")});
    EXPECT_EQ(chart.GetPaneCount(), 1);

    // A sub-pane formula with no pane selected shows pane 1, computed, and is
    // remembered for the time-sharing chart of this view.
    chart.m_nSlot = 2;
    ASSERT_EQ(chart.m_nSelectedSubPane, -1);
    chart.SetIndicator(QStringLiteral("KDJ"));
    EXPECT_EQ(chart.m_stack[1].visible, 1);
    EXPECT_EQ(chart.m_nSelectedSubPane, 1);
    EXPECT_EQ(chart.m_subIndicators[0].name, QStringLiteral("KDJ"));
    EXPECT_EQ(chart.m_subIndicators[0].LineCount(), 3);
    EXPECT_EQ(chart.GetActiveSubIndicator(), QStringLiteral("KDJ"));
    EXPECT_EQ(GetUserUsageHabit()->GetSubChartIndicator(kChartTimeSharing, 2, 1), QStringLiteral("KDJ"));
    EXPECT_FALSE(GetUserUsageHabit()->HasSubChartIndicator(kChartKLine, 2, 1));

    // The strip's toggle takes a shown main formula off, else nothing.
    chart.ToggleMainIndicator(QStringLiteral("MA"));
    chart.ToggleMainIndicator(QStringLiteral("BOLL"));
    EXPECT_TRUE(chart.m_mainIndicators.empty());
}

TEST_F(TimeSharingIndicatorTest, PaneCountGivesEachNewPaneTheNextQualifyingFormula)
{
    ReceiveDays(kGold, 1, 60);
    CFenShiWnd& chart = AddActiveChart();
    ASSERT_EQ(chart.GetPaneCount(), 1);

    // HIDDEN (not usable) and the main-pane formulas are passed over.
    chart.SetPaneCount(3);
    EXPECT_EQ(chart.GetPaneCount(), 3);
    EXPECT_EQ(chart.m_subIndicators[0].name, QStringLiteral("VOL"));
    EXPECT_EQ(chart.m_subIndicators[1].name, QStringLiteral("MACD"));
    EXPECT_EQ(chart.m_subIndicators[1].LineCount(), 3);
    EXPECT_EQ(chart.m_nSelectedSubPane, 1);
    EXPECT_GT(chart.m_stack[2].maxValue, chart.m_stack[2].minValue);

    // Two more: the names already shown are not given again.
    chart.SetPaneCount(5);
    EXPECT_EQ(chart.m_subIndicators[2].name, QStringLiteral("KDJ"));
    EXPECT_EQ(chart.m_subIndicators[3].name, QStringLiteral("RSI"));

    // Down to one: every sub-pane hidden, a pick there cleared, the names kept.
    chart.m_nPickedPane = 3;
    chart.m_pPickedIndicator = &chart.m_subIndicators[2];
    chart.m_nSelectedSubPane = 4;
    chart.SetPaneCount(1);
    for (int pane = 1; pane < CFenShiWnd::kPaneCount; ++pane)
        EXPECT_EQ(chart.m_stack[pane].visible, 0) << pane;
    EXPECT_EQ(chart.m_pPickedIndicator, nullptr);
    EXPECT_EQ(chart.m_nSelectedSubPane, -1);
    EXPECT_EQ(chart.m_subIndicators[3].name, QStringLiteral("RSI"));
    EXPECT_EQ(chart.GetSelectedIndicator(), QString());
}

TEST_F(TimeSharingIndicatorTest, DeletingAndReloadingTakeFormulasOff)
{
    ReceiveDays(kGold, 1, 60);
    CFenShiWnd& chart = AddActiveChart();
    chart.SetPaneCount(4);  // VOL, MACD, KDJ
    ASSERT_EQ(chart.m_subIndicators[2].name, QStringLiteral("KDJ"));

    // Deleting the pick of sub-pane 1 hides it and selects pane 2.
    chart.m_nPickedPane = 1;
    chart.m_pPickedIndicator = &chart.m_subIndicators[0];
    chart.m_nSelectedSubPane = 1;
    EXPECT_EQ(chart.GetSelectedIndicator(), QStringLiteral("VOL"));
    chart.DeleteSelectedIndicator();
    EXPECT_EQ(chart.m_stack[1].visible, 0);
    EXPECT_EQ(chart.m_nSelectedSubPane, 2);
    EXPECT_EQ(chart.m_pPickedIndicator, nullptr);

    // A picked main formula leaves the list.
    chart.SetIndicatorOverlay(1);
    chart.SetIndicator(QStringLiteral("MA"));
    chart.SetIndicator(QStringLiteral("BOLL"));
    chart.m_nPickedPane = 0;
    chart.m_pPickedIndicator = chart.m_mainIndicators[0].get();
    chart.DeleteSelectedIndicator();
    EXPECT_EQ(ShownMainNames(chart), QStringList{QStringLiteral("BOLL")});

    // Formulas deleted from the list: a reload hides their panes and drops
    // them from the main list; the others are computed again.
    RemoveFormula("MACD");
    RemoveFormula("BOLL");
    const int kdjBefore = m_counting.computed.count(QStringLiteral("KDJ"));
    chart.ReloadFormulas();
    EXPECT_EQ(chart.m_stack[2].visible, 0);
    EXPECT_EQ(chart.m_stack[3].visible, 1);
    EXPECT_TRUE(chart.m_mainIndicators.empty());
    EXPECT_EQ(m_counting.computed.count(QStringLiteral("KDJ")), kdjBefore + 1);
    EXPECT_EQ(chart.m_nSelectedSubPane, 3);
}

TEST_F(TimeSharingIndicatorTest, PicksWithinFivePixelsOfLinesSticksAndVolumeBars)
{
    ReceiveDays(kGold, 1, 60);
    CFenShiWnd& chart = AddActiveChart();
    chart.SetPaneCount(2);
    chart.m_nSelectedSubPane = 1;
    chart.SetIndicator(QStringLiteral("FLAT"));  // A:50, B:0, C:100
    const int x = chart.BarToX(20);
    const int y = kline_geometry::RoundFloat(float(chart.PriceToY(50.0f, 1)));
    ASSERT_GT(y, chart.GetPlotTop(1));
    ASSERT_LT(y + 6, chart.GetPlotBottom(1));

    struct Case {
        int dy;
        bool picked;
    };
    for (const Case c : {Case{5, true}, Case{6, false}, Case{-5, true}}) {
        chart.m_nCursorX = x;
        chart.m_nCursorY = y + c.dy;
        chart.m_nSelectedSubPane = -1;
        chart.PickIndicator(x, y + c.dy);
        EXPECT_EQ(chart.m_pPickedIndicator != nullptr, c.picked) << c.dy;
        EXPECT_EQ(chart.m_nSelectedSubPane, 1) << "a press selects the pane whatever it hits";
    }
    EXPECT_EQ(chart.GetSelectedIndicator(), QStringLiteral("FLAT"));

    // Stick lines: boxes from one value to the other.
    chart.SetIndicator(QStringLiteral("STICKS"));  // sticks 40 to 60, width 4, range 0..100
    const int mid = kline_geometry::RoundFloat(float(chart.PriceToY(50.0f, 1)));
    const int above = kline_geometry::RoundFloat(float(chart.PriceToY(80.0f, 1)));
    EXPECT_TRUE(chart.HitIndicator(chart.m_subIndicators[0], 1, x, mid));
    EXPECT_FALSE(chart.HitIndicator(chart.m_subIndicators[0], 1, x, above));

    // VOL: its stick line (style 1) is not tested, the minutes' volumes are.
    chart.SetIndicator(QStringLiteral("VOL"));
    const ChartIndicator& vol = chart.m_subIndicators[0];
    const int zero = kline_geometry::RoundFloat(float(chart.PriceToY(0.0f, 1)));
    const int bar = kline_geometry::RoundFloat(float(chart.PriceToY(chart.m_shownPoints[20]->volume, 1)));
    EXPECT_TRUE(chart.HitIndicator(vol, 1, x + 3, (zero + bar) / 2));
    EXPECT_FALSE(chart.HitIndicator(vol, 1, x, zero + 20));
}

TEST_F(TimeSharingIndicatorTest, TitleHitsUseTheDrawnLayout)
{
    ReceiveDays(kGold, 1, 60);
    CFenShiWnd& chart = AddActiveChart();
    chart.SetIndicatorOverlay(1);
    chart.SetIndicator(QStringLiteral("MA"));
    chart.SetIndicator(QStringLiteral("BOLL"));

    const PriceTitleLayout layout = LayoutPriceTitle(chart);
    const QFontMetrics metrics(PriceTitleFont());
    std::vector<const PriceTitleItem*> names;
    for (const PriceTitleItem& item : layout.items) {
        EXPECT_EQ(item.width, metrics.horizontalAdvance(item.text)) << item.text.toStdString();
        if (item.kind == PriceTitleItem::kFormulaName)
            names.push_back(&item);
    }
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0]->text, QStringLiteral("MA(5)"));
    EXPECT_EQ(names[0]->left, intraday_minutes::kPlotLeft + layout.items[0].width + layout.items[1].width + 20);
    // MA's value follows its name; the value at the last minute.
    EXPECT_TRUE(layout.items[3].text.startsWith(QStringLiteral("MA1:"), Qt::CaseInsensitive)) << layout.items[3].text.toStdString();

    const paint::Rect box = names[1]->Box();
    EXPECT_EQ(chart.HitMainTitle(box.left, box.top + 6), chart.m_mainIndicators[1].get());
    EXPECT_EQ(chart.HitMainTitle(box.right - 1, box.bottom - 1), chart.m_mainIndicators[1].get());
    EXPECT_EQ(chart.HitMainTitle(box.right, box.top + 6), nullptr);
    EXPECT_EQ(chart.HitMainTitle(box.left, box.bottom), nullptr);

    // A press there picks it through the title zone.
    chart.m_nCursorX = box.left + 1;
    chart.m_nCursorY = box.top + 6;
    chart.PickIndicator(box.left + 1, box.top + 6);
    EXPECT_EQ(chart.m_nPickedPane, 0);
    EXPECT_EQ(chart.GetSelectedIndicator(), QStringLiteral("BOLL"));
}

TEST_F(TimeSharingIndicatorTest, DayCountTitleFillsOnlyTheNumber)
{
    ReceiveDays(kGold, 3, 30);
    CFenShiWnd& chart = AddChart();
    chart.m_nDayCount = 3;
    chart.SetProduct(kGold, true);
    chart.SetActive(true);
    ASSERT_EQ(chart.m_nDaysLoaded, 3);
    const PriceTitleLayout layout = LayoutPriceTitle(chart);
    ASSERT_GE(layout.items.size(), 2u);
    EXPECT_EQ(layout.items[1].kind, PriceTitleItem::kDate);
    EXPECT_TRUE(layout.items[1].text.contains(QLatin1Char('3'))) << layout.items[1].text.toStdString();
    EXPECT_FALSE(layout.items[1].text.contains(QLatin1Char('%')));
}
