// Formulas on the panes: the main list and the overlay mode, sub-panes and
// their count, deletion, reloading, and the names kept per slot.
#include "app/config/user_usage_habit.h"
#include "kline_formula_list_fixture.h"

using namespace kline_chart_test;

namespace {

class KLineFormulasTest : public KLineFormulaListTest {
protected:
    static QString MainKey() { return GetUserUsageHabit()->GetMainChartIndicator(1); }
    static QString SubKey(int pane) { return GetUserUsageHabit()->GetSubChartIndicator(kChartKLine, 1, pane); }
    static std::vector<int> Visible(const CKLineWnd& c)
    {
        std::vector<int> v;
        for (const KLinePane& p : c.m_panes)
            v.push_back(p.visible);
        return v;
    }
};

}  // namespace

TEST_F(KLineFormulasTest, OverlayModeDecidesWhetherMainFormulasReplaceOrJoin)
{
    CKLineWnd& chart = AddChart();
    chart.SetIndicator("MA");
    chart.SetIndicator("BOLL");  // overlay off: replaces
    EXPECT_EQ(chart.GetMainIndicators(), QStringList{"BOLL"});
    EXPECT_EQ(MainKey(), "BOLL");
    chart.SetIndicatorOverlay(1);
    EXPECT_TRUE(GetUserUsageHabit()->GetChartFlag(1, QStringLiteral("ZhiBiaoOverlay"), false));
    chart.SetIndicator("MA");
    chart.SetIndicator("MA");  // already shown
    EXPECT_EQ(chart.GetMainIndicators(), (QStringList{"BOLL", "MA"}));
    EXPECT_EQ(MainKey(), "BOLL:::MA");
    chart.SetIndicatorOverlay(0);  // keeps the first
    EXPECT_EQ(chart.GetMainIndicators(), QStringList{"BOLL"});
    EXPECT_EQ(MainKey(), "BOLL");
    chart.RemoveMainIndicator("BOLL");
    EXPECT_TRUE(chart.GetMainIndicators().isEmpty());
    EXPECT_EQ(MainKey(), "");
    chart.SetIndicator("NOPE");
    EXPECT_TRUE(chart.GetMainIndicators().isEmpty());
}

TEST_F(KLineFormulasTest, SubChartFormulasGoToTheSelectedPane)
{
    CKLineWnd& chart = AddChart();
    chart.SetPaneCount(1);
    EXPECT_EQ(Visible(chart), (std::vector<int>{1, 0, 0, 0, 0}));
    EXPECT_EQ(chart.m_nSelectedSubPane, -1);
    EXPECT_EQ(chart.GetActiveSubIndicator(), "");
    chart.SetIndicator("RSI");  // every sub-pane hidden: pane 1 shows it
    EXPECT_EQ(Visible(chart), (std::vector<int>{1, 1, 0, 0, 0}));
    EXPECT_EQ(chart.GetActiveSubIndicator(), "RSI");
    EXPECT_EQ(SubKey(1), "RSI");
    EXPECT_EQ(SubKey(2), "");
}

TEST_F(KLineFormulasTest, PaneCountHidesFromTheBottomAndShowsUnshownFormulas)
{
    CKLineWnd& chart = AddChart();
    chart.SetPaneCount(5);
    EXPECT_EQ(Visible(chart), (std::vector<int>{1, 1, 1, 1, 1}));
    chart.SetPaneCount(1);  // hides 4, 3, 2, 1
    EXPECT_EQ(Visible(chart), (std::vector<int>{1, 0, 0, 0, 0}));
    EXPECT_EQ(chart.m_nRequestedPaneCount, 1);

    CKLineWnd& other = AddChart(kSilver, kWidth, kWidth);
    other.SetPaneCount(1);
    other.m_subIndicators[0].name = "MACD";
    other.SetPaneCount(2);
    // From 1 to 3 panes: panes 1 and 2 with the first two sub-chart formulas
    // of the list not shown before (nothing is shown, so KDJ and MACD).
    other.SetPaneCount(1);
    other.SetPaneCount(3);
    EXPECT_EQ(Visible(other), (std::vector<int>{1, 1, 1, 0, 0}));
    EXPECT_EQ(other.m_subIndicators[0].name, "KDJ");
    EXPECT_EQ(other.m_subIndicators[1].name, "MACD");
    EXPECT_EQ(other.m_nSelectedSubPane, 1);
    other.SetPaneCount(4);  // KDJ and MACD are shown: RSI
    EXPECT_EQ(other.m_subIndicators[2].name, "RSI");
}

TEST_F(KLineFormulasTest, DeletingAndReloading)
{
    CKLineWnd& chart = AddChart();
    chart.SetPaneCount(3);
    // A picked sub-pane formula: the pane hides, its record stays.
    chart.m_nPickedPane = 2;
    chart.m_pPickedIndicator = &chart.m_subIndicators[1];
    const QString name = chart.m_subIndicators[1].name;
    EXPECT_EQ(chart.GetSelectedIndicator(), name);
    chart.DeleteSelectedIndicator();
    EXPECT_EQ(chart.m_panes[2].visible, 0);
    EXPECT_EQ(chart.m_subIndicators[1].name, name);
    EXPECT_EQ(chart.GetSelectedIndicator(), "");

    // A picked main formula: removed and unpicked.
    chart.SetIndicator("MA");
    chart.m_nPickedPane = 0;
    chart.m_pPickedIndicator = chart.m_mainIndicators[0].get();
    chart.DeleteSelectedIndicator();
    EXPECT_TRUE(chart.GetMainIndicators().isEmpty());
    EXPECT_EQ(chart.m_pPickedIndicator, nullptr);
    EXPECT_EQ(MainKey(), "");

    // The formula list loses a shown sub-pane formula and a main formula.
    chart.SetIndicator("BOLL");
    formula::BarStoreFormulas& formulas = formula::RegisterBarStoreFormulas();
    const QString sub = chart.m_subIndicators[0].name;
    ASSERT_TRUE(chart.m_panes[1].visible);
    formulas.DeleteFormular(formulas.FindFormular(sub));
    formulas.DeleteFormular(formulas.FindFormular("BOLL"));
    chart.ReloadFormulas();
    EXPECT_EQ(chart.m_panes[1].visible, 0);
    EXPECT_TRUE(chart.GetMainIndicators().isEmpty());
    EXPECT_EQ(MainKey(), "");
}

TEST_F(KLineFormulasTest, SubPaneNamesComeBackFromTheSlot)
{
    CUserUsageHabit* habits = GetUserUsageHabit();
    habits->SetSubChartIndicator(kChartKLine, 1, 2, "RSI");
    habits->SetSubChartIndicator(kChartKLine, 1, 3, "GONE");
    CKLineWnd& chart = AddChart();
    const QString third = chart.m_subIndicators[2].name;
    chart.LoadSubPaneIndicators();
    EXPECT_EQ(chart.m_subIndicators[1].name, "RSI");
    EXPECT_EQ(chart.m_subIndicators[2].name, third);
}
