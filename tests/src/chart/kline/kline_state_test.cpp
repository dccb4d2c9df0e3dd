// The chart's snapshot: defaults and the program-wide state, sizes, a page
// snapshot round trip, habits over the snapshot, and malformed snapshots.
#include "app/config/user_usage_habit.h"
#include "kline_formula_list_fixture.h"

using namespace kline_chart_test;

class KLineStateTest : public KLineFormulaListTest {};


TEST_F(KLineStateTest, NoSnapshotGivesTheDefaultsAndWritesTheProgramState)
{
    ASSERT_TRUE(CKLineWnd::ProgramState().isEmpty());
    CKLineWnd& chart = AddChart();
    EXPECT_EQ(chart.m_nBarWidth, 5);
    EXPECT_EQ(chart.m_panes[1].visible, 1);
    EXPECT_EQ(chart.m_subIndicators[0].name, "MACD");  // preferred over the first usable
    EXPECT_EQ(chart.m_nRequestedPaneCount, 2);
    EXPECT_EQ(chart.m_nSelectedSubPane, 1);
    const chart_state::DecodeResult global = chart_state::DecodeChartState(CKLineWnd::ProgramState());
    ASSERT_TRUE(global.wellFormed);
    EXPECT_EQ(global.state.panes.size(), 5u);
    EXPECT_TRUE(global.state.overlays.empty());
    EXPECT_EQ(global.state.settings.period, 1);  // rewritten by the fixture's period change

    // A later chart starts from it.
    chart.ZoomIn();
    CKLineWnd& next = AddChart(kSilver, kWidth, kWidth);
    EXPECT_EQ(next.m_nBarWidth, chart.m_nBarWidth);
}

TEST_F(KLineStateTest, SizesAndPageRoundTrip)
{
    GetUserUsageHabit()->WriteString(QStringLiteral("klineChart"), QStringLiteral("ZhuTuZhiBiao1"),
                                     QStringLiteral("MA:::::::NOPE:::MA"));
    CKLineWnd& chart = AddChart();
    // Empty parts and names the list lacks are dropped.
    ASSERT_EQ(chart.m_mainIndicators.size(), 2u);
    for (int32_t code : {kSilver, kCopper}) {
        chart.m_overlays.push_back(std::make_unique<KLineOverlay>());
        chart.m_overlays.back()->codeId = code;
    }
    // 244 + 2 x (18 + 4) + (22 + 8) + 3 x 22, and 2 x 16 with the overlays.
    EXPECT_EQ(chart.GetStateSize(0), 244 + 44 + 30 + 66);
    EXPECT_EQ(chart.GetStateSize(1), chart.GetStateSize(0) + 32);
    std::vector<uint8_t> page(size_t(chart.GetStateSize(1)));
    chart.SaveState(page.data());
    EXPECT_EQ(chart_state::DecodeChartState(page.data(), page.size()).state.overlays,
              (std::vector<int32_t>{kSilver, kCopper}));

    CKLineWnd& other = AddChart(kGold, kWidth, kWidth);
    other.LoadState(page.data(), page.size());
    EXPECT_EQ(other.m_overlays.size(), 2u);
    EXPECT_EQ(other.m_mainIndicators.size(), 2u);  // from the habit
    EXPECT_EQ(other.m_subIndicators[0].name, "MACD");
    EXPECT_TRUE(chart_state::DecodeChartState(CKLineWnd::ProgramState()).state.overlays.empty());
}

TEST_F(KLineStateTest, HabitsWinAndWidthsAreMadeOdd)
{
    CKLineWnd& chart = AddChart();
    struct Case {
        int width, wantWidth;
    };
    for (const Case& c : {Case{8, 9}, Case{0, 1}, Case{99, 65}}) {
        chart_state::Settings s;
        s.barWidth = c.width;
        s.period = 99;  // read as the day
        const QByteArray bytes = Snapshot(s);
        chart.LoadState(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
        EXPECT_EQ(chart.m_nBarWidth, c.wantWidth);
        EXPECT_EQ(chart.m_nGap, c.wantWidth / 2);
        EXPECT_EQ(chart.m_nPeriod, 5);
    }
    GetUserUsageHabit()->SetChartValue(1, QStringLiteral("KlineType"), 3);
    chart_state::Settings s;
    s.chartStyle = 0;
    const QByteArray bytes = Snapshot(s);
    chart.LoadState(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    EXPECT_EQ(chart.m_nChartStyle, 3);
    // Tag-3 records give sub-pane 1 the default formula, not the record's.
    EXPECT_EQ(chart.m_subIndicators[0].name, "MACD");
    EXPECT_EQ(chart.m_panes[1].visible, 1);
}

TEST_F(KLineStateTest, AMalformedSnapshotKeepsTheRecordsBeforeIt)
{
    CKLineWnd& chart = AddChart();
    chart_state::ChartState st;
    st.hasSettings = true;
    st.settings.barWidth = 13;
    st.overlays = {kSilver, kCopper};
    QByteArray bytes = chart_state::EncodeChartState(st);
    bytes.chop(3);  // the second overlay runs past the end
    chart.LoadState(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    EXPECT_EQ(chart.m_nBarWidth, 13);
    EXPECT_EQ(chart.m_overlays.size(), 1u);
    EXPECT_GT(chart.m_panes[0].height, 0);  // laid out as after a good one
}
