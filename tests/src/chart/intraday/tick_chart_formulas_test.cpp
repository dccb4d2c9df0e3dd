// The tick chart's sub-pane formulas, snapshot, keys and cursor info over
// the real tick store and formula engine.
#include "tests/src/chart/intraday/tick_chart_fixture.h"

#include "app/lang/lang_public.h"
#include "chart/kline/kline_geometry.h"
#include "data/price_format.h"
#include "tests/src/chart/kline/kline_view_link_fake.h"

#include <cstring>

// Inside the fixture's namespace: its names hide the time-sharing fixture's
// when the test files are compiled in one batch.
namespace tick_chart_test {
namespace {

// A record {total, payload size, tag, payload, text}.
void AppendRecord(QByteArray& out, int32_t total, int32_t payloadSize, int32_t tag, const QByteArray& payload)
{
    for (int32_t v : {total, payloadSize, tag})
        out.append(reinterpret_cast<const char*>(&v), 4);
    out.append(payload);
}

QByteArray Ints(std::initializer_list<int32_t> values)
{
    QByteArray bytes;
    for (int32_t v : values)
        bytes.append(reinterpret_cast<const char*>(&v), 4);
    return bytes;
}

// A tag-0 record with the cross cursor on and the given width.
QByteArray ViewRecord(double pixelsPerTick)
{
    QByteArray payload = Ints({0, 1});
    payload.append(reinterpret_cast<const char*>(&pixelsPerTick), 8);
    QByteArray out;
    AppendRecord(out, 28, 16, 0, payload);
    return out;
}

TEST_F(TickChartTest, ANewChartShowsMacdUnderThePrices)
{
    CTickWnd& chart = AddActiveChart();
    EXPECT_EQ(chart.GetPaneCount(), 2);
    EXPECT_EQ(chart.m_subIndicators[0].name, QStringLiteral("MACD"));
    EXPECT_EQ(chart.GetActiveSubIndicator(), QStringLiteral("MACD"));
    EXPECT_EQ(chart.m_subIndicators[0].LineCount(), 3);
    EXPECT_LT(chart.m_stack[1].minValue, chart.m_stack[1].maxValue);
    // The time strip lies between the price pane and the first sub-pane.
    EXPECT_EQ(chart.m_nTimeStripY, chart.m_stack[0].height + 1);
    EXPECT_EQ(chart.GetPaneOrigin(1), chart.m_nTimeStripY + CTickWnd::kTimeStripRows);
    EXPECT_EQ(chart.m_stack[1].gridRows, (chart.m_stack[1].height - 19) / 30);
}

TEST_F(TickChartTest, PaneCountShowsUnshownFormulasAndHidesFromTheBottom)
{
    CTickWnd& chart = AddActiveChart();
    chart.SetPaneCount(3);
    EXPECT_EQ(chart.GetPaneCount(), 3);
    EXPECT_EQ(chart.m_subIndicators[1].name, QStringLiteral("VOL"));
    EXPECT_GT(chart.m_subIndicators[1].LineCount(), 0);
    chart.SetPaneCount(4);
    EXPECT_EQ(chart.m_subIndicators[2].name, QStringLiteral("KDJ"));

    chart.SetPaneCount(1);
    EXPECT_EQ(chart.GetPaneCount(), 1);
    EXPECT_EQ(chart.m_nSelectedSubPane, -1);
    EXPECT_TRUE(chart.GetActiveSubIndicator().isEmpty());

    // A formula with no sub-pane shown goes to sub-pane 1; a price-chart
    // formula or an unknown one is refused.
    chart.SetIndicator(QStringLiteral("MA"));
    chart.SetIndicator(QStringLiteral("NONE"));
    EXPECT_EQ(chart.GetPaneCount(), 1);
    chart.SetIndicator(QStringLiteral("KDJ"));
    EXPECT_EQ(chart.GetPaneCount(), 2);
    EXPECT_EQ(chart.m_nSelectedSubPane, 1);
    EXPECT_EQ(chart.m_subIndicators[0].name, QStringLiteral("KDJ"));
    EXPECT_GT(chart.m_subIndicators[0].LineCount(), 0);
}

TEST_F(TickChartTest, ADeletedFormulaHidesItsPane)
{
    CTickWnd& chart = AddActiveChart();
    chart.SetPaneCount(3);  // MACD, VOL
    auto& store = GetData()->KLineData();
    ASSERT_TRUE(store.DeleteFormular(store.FindFormular(QStringLiteral("VOL"))));
    chart.ReloadFormulas();
    EXPECT_EQ(chart.GetPaneCount(), 2);
    EXPECT_FALSE(chart.m_stack[2].visible);
}

TEST_F(TickChartTest, PickingASubPaneFormulaSelectsAndDeletesIt)
{
    CTickWnd& chart = AddActiveChart();
    chart.SetPaneCount(3);
    // The zero line of MACD's sticks in the middle of sub-pane 1.
    const int x = int(chart.IndexToX(chart.First() + 60));
    const int y = kline_geometry::RoundFloat(float(chart.PriceToY(0.0f, 1)));
    chart.OnMouseMove(x, y);
    chart.OnRButtonDown(x, y);
    ASSERT_EQ(chart.GetSelectedIndicator(), QStringLiteral("MACD"));
    EXPECT_EQ(chart.m_nPickedPane, 1);
    chart.DeleteSelectedIndicator();
    EXPECT_FALSE(chart.m_stack[1].visible);
    EXPECT_TRUE(chart.GetSelectedIndicator().isEmpty());
    EXPECT_EQ(chart.m_nSelectedSubPane, 2);
}

TEST_F(TickChartTest, ASnapshotBringsBackZoomCrossCursorAndDrawingsOverTheDefaultPanes)
{
    CTickWnd& chart = AddActiveChart();
    chart.SetPaneCount(3);
    chart.m_dPixelsPerTick = 4.0;
    chart.OnLButtonDblClk(0, 0);  // the cross cursor on
    DrawLineItem line;
    line.tool = 3;
    line.text = QStringLiteral("note");
    line.beginTime = 1704186000;
    line.beginOffset = 7;
    line.endTime = 1704186100;
    line.endOffset = -2;
    line.endPrice = 2034.5f;
    line.colour1 = 0x123456;
    m_managers[2].items.push_back(line);

    const QByteArray saved = chart.SaveState(false);
    // 256 bytes and the names' characters, and each drawing with its text.
    EXPECT_EQ(saved.size(), chart.GetStateSize(true));
    EXPECT_EQ(saved.size(), 256 + 2 * (4 + 3) + 158 + 2 * 4);
    EXPECT_EQ(chart.GetStateSize(false), 256 + 2 * 7);
    // The drawn object's own layout: colour at 100, 64-bit times, int offsets.
    const char* object = saved.constData() + saved.size() - (158 + 2 * 4);
    uint32_t colour = 0;
    int64_t endTime = 0;
    int32_t endOffset = 0;
    std::memcpy(&colour, object + 12 + 100, 4);
    std::memcpy(&endTime, object + 12 + 120, 8);
    std::memcpy(&endOffset, object + 12 + 136, 4);
    EXPECT_EQ(colour, 0x123456u);
    EXPECT_EQ(endTime, 1704186100);
    EXPECT_EQ(endOffset, -2);

    for (KeptObjectsManager& m : m_managers)
        m.items.clear();
    CTickWnd& restored = AddChart();
    restored.LoadState(saved);
    EXPECT_EQ(restored.m_dPixelsPerTick, 4.0);
    EXPECT_TRUE(restored.m_bCrossCursor);
    EXPECT_EQ(restored.GetPaneCount(), 2);
    EXPECT_EQ(restored.m_subIndicators[0].name, QStringLiteral("MACD"));
    ASSERT_EQ(m_managers[2].items.size(), 1u);
    const DrawLineItem& back = m_managers[2].items[0];
    EXPECT_EQ(back.text, line.text);
    EXPECT_EQ(back.colour1, 0x123456u);
    EXPECT_EQ(back.beginOffset, 7.0);
    EXPECT_EQ(back.endTime, line.endTime);
    EXPECT_EQ(back.endPrice, line.endPrice);

    // Pane records without formula records: the whole default layout too,
    // so that what it saves reads back to the same bytes.
    for (KeptObjectsManager& m : m_managers)
        m.items.clear();
    restored.LoadState(saved.left(28 + 5 * 28));
    EXPECT_EQ(restored.GetPaneCount(), 2);
    EXPECT_EQ(restored.m_nSelectedSubPane, 1);
    const QByteArray first = restored.SaveState(false);
    restored.LoadState(first);
    EXPECT_EQ(restored.SaveState(false), first);
}

struct DamagedCase {
    const char* name;
    QByteArray bytes;
    bool crossCursor;
    double pixelsPerTick;
};

TEST_F(TickChartTest, DamagedSnapshotRecordsEndTheWalkOrAreSkipped)
{
    QByteArray eightBytes;
    AppendRecord(eightBytes, 20, 8, 0, Ints({0, 1}));
    QByteArray zeroTotal;
    AppendRecord(zeroTotal, 0, 0, 0, {});
    QByteArray pastEnd;
    AppendRecord(pastEnd, 400, 16, 0, Ints({0, 1, 0, 0}));
    QByteArray payloadPastTotal;
    AppendRecord(payloadPastTotal, 28, 40, 0, Ints({0, 1, 0, 0}));
    QByteArray unknownTag;
    AppendRecord(unknownTag, 16, 4, 7, Ints({1}));
    const DamagedCase cases[] = {
        {"a tag-0 payload of 8 bytes keeps the default width", eightBytes, true, 1.0},
        {"a record of size 0 ends the walk", zeroTotal + ViewRecord(2.0), false, 3.0},
        {"a record past the end ends the walk", pastEnd, false, 3.0},
        {"a payload past its record ends the walk", payloadPastTotal + ViewRecord(2.0), false, 3.0},
        {"an unknown tag is skipped by its size", unknownTag + ViewRecord(2.0), true, 2.0},
        {"a width no zoom reaches keeps the default", ViewRecord(0.0), true, 1.0},
    };
    CTickWnd& chart = AddActiveChart();
    for (const DamagedCase& c : cases) {
        SCOPED_TRACE(c.name);
        chart.m_bCrossCursor = false;
        chart.m_dPixelsPerTick = 3.0;
        chart.LoadState(c.bytes);
        EXPECT_EQ(chart.m_bCrossCursor, c.crossCursor);
        EXPECT_EQ(chart.m_dPixelsPerTick, c.pixelsPerTick);
    }

    // A short drawing record: the magenta default lands on the colour, not
    // on the end offset.
    QByteArray shortDrawing;
    AppendRecord(shortDrawing, 20, 8, 3, Ints({2, 0}));
    chart.LoadState(shortDrawing);
    ASSERT_EQ(m_managers[0].items.size(), 1u);
    EXPECT_EQ(m_managers[0].items[0].colour1, 0xFF00FFu);
    EXPECT_EQ(m_managers[0].items[0].endOffset, 0.0);
}

TEST_F(TickChartTest, LeftAndRightStepTheCursorAndShiftTheWindowAtItsEdges)
{
    CTickWnd& chart = AddActiveChart();
    chart.SetAnchor(5000, false, false);
    // Off: Right puts the cursor on the first tick; Left there shifts one back.
    chart.OnKeyDown(chart_keys::kRight);
    ASSERT_TRUE(chart.m_bCrossCursor);
    EXPECT_EQ(chart.XToIndex(chart.m_dCursorX), chart.First());
    chart.OnKeyDown(chart_keys::kLeft);
    EXPECT_EQ(FirstId(chart), 4920);
    EXPECT_EQ(chart.XToIndex(chart.m_dCursorX), chart.First());
    chart.OnKeyDown(chart_keys::kRight);
    EXPECT_EQ(chart.TickId(chart.XToIndex(chart.m_dCursorX)), 4921);

    // At the last tick Right shifts one forward.
    chart.OnKeyDown(chart_keys::kEscape);
    EXPECT_FALSE(chart.m_bCrossCursor);
    chart.OnKeyDown(chart_keys::kLeft);
    EXPECT_EQ(chart.XToIndex(chart.m_dCursorX), chart.First() + chart.Count() - 1);
    chart.OnKeyDown(chart_keys::kRight);
    EXPECT_EQ(LastId(chart), 5000);
    EXPECT_EQ(chart.TickId(chart.XToIndex(chart.m_dCursorX)), 5000);
}

TEST_F(TickChartTest, LeftAtTheFirstTickWithAnchorZeroChangesNothing)
{
    Feed(kKindFour, 500, 0);  // ids 0..499
    CTickWnd& chart = AddActiveChart(kKindFour);
    chart.SetAnchor(0, false, false);
    ASSERT_EQ(chart.m_nAnchorId, 0);
    ASSERT_EQ(FirstId(chart), 0);
    chart.OnKeyDown(chart_keys::kRight);  // on, at the first tick
    const double x = chart.m_dCursorX;
    const size_t sent = m_requests.sent.size();
    chart.OnKeyDown(chart_keys::kLeft);
    EXPECT_EQ(FirstId(chart), 0);
    EXPECT_EQ(chart.m_dCursorX, x);
    EXPECT_EQ(m_requests.sent.size(), sent);
}

TEST_F(TickChartTest, CursorInfoLinesByProductKind)
{
    Feed(kKindFour, 200);
    GetLangPublic()->SetLanguage(0);
    ASSERT_NE(LoadLangString(6111), LoadLangString(6112));
    for (int32_t code : {kKindFour, kKindOne}) {
        SCOPED_TRACE(code);
        CTickWnd& chart = AddActiveChart(code);
        if (!chart.m_bCrossCursor)  // a chart starts with the last one's cross cursor
            chart.OnLButtonDblClk(0, 0);
        chart.OnMouseMove(100, chart.GetPlotTop(0) + 20);
        const std::vector<CursorInfoItem>& info = chart.m_cursorInfo;
        ASSERT_EQ(info.size(), code == kKindFour ? 10u : 14u);
        EXPECT_EQ(info[0].text, LoadLangString(6108));
        EXPECT_FALSE(info[0].text.isEmpty());
        EXPECT_EQ(info[5].text, FormatPrice(chart.TickAt(chart.XToIndex(100)).price, chart.m_nDigits, false));
        // No previous close in the fixture's quote: no change to show.
        EXPECT_EQ(info[7].text, QStringLiteral("---"));
        EXPECT_EQ(info[9].text, QStringLiteral("---"));
        EXPECT_EQ(info[9].colour, GetConfig()->m_colors[36]);
        // The label, the volume, 6111 (kind 1) and the amount follow.
        if (code == kKindOne) {
            EXPECT_EQ(info[10].text, LoadLangString(6027));
            EXPECT_EQ(info[12].text, LoadLangString(6111));
            // Kinds 2 and 3 name the amount otherwise; an unknown kind as kind 1.
            for (const auto& [kind, label] : {std::pair{2, 6112}, std::pair{3, 6112}, std::pair{5, 6111}}) {
                chart.m_ticks.marketKey[2] = uint8_t(kind);
                chart.BuildCursorInfo();
                ASSERT_EQ(chart.m_cursorInfo.size(), 14u) << kind;
                EXPECT_EQ(chart.m_cursorInfo[12].text, LoadLangString(label)) << kind;
            }
        }
        // Off the plot (the time strip) the box is empty.
        chart.OnMouseMove(100, chart.m_nTimeStripY + 2);
        EXPECT_TRUE(chart.m_cursorInfo.empty());
    }
}

TEST_F(TickChartTest, KeysTheViewHandles)
{
    CTickWnd& chart = AddActiveChart();
    kline_chart_test::RecordingViewLink view;
    view.previousMode = 1;
    ChartViewLinks links;
    links.view = &view;
    links.drawManagers = m_managerPointers;
    chart.SetViewLinks(links);
    chart.OnKeyDown(chart_keys::kEnter);
    chart.OnKeyDown(chart_keys::kPageDown);
    chart.OnKeyDown(chart_keys::kEscape);  // no cross cursor: back to the previous mode
    chart.OnKeyDown(chart_keys::kLeft);    // the cross cursor on
    chart.OnKeyDown(chart_keys::kEscape);  // hides it
    EXPECT_FALSE(chart.m_bCrossCursor);
    EXPECT_EQ(view.calls, QStringList({"toggle 1", "next 1", "switch 1"}));
    chart.OnKeyDown(chart_keys::kUp);
    EXPECT_EQ(chart.m_dPixelsPerTick, 2.0);
    EXPECT_TRUE(chart.OnChartCommand(CTickWnd::kCommandZoomOut));
    EXPECT_EQ(chart.m_dPixelsPerTick, 1.0);
}

}  // namespace
}  // namespace tick_chart_test
