/*
 * Checks the conversion between a drawing's model points (time, offset, price) and the pixels of a
 * chart, for the three chart kinds. A fake host plays the chart: a test converts, scrolls or zooms
 * the host, converts again, and compares the items, the renderer's shape list and the selection.
 * UpdatePixelCoords comes first, because it fills the shown flags that RescaleCycles takes. K-line
 * conversions also get a bar store, filled from the host beforehand. The selection is global per
 * kind, so the fixture clears it around each test.
 */
#include "chart/draw/draw_files.h"
#include "chart/draw/draw_kind_state.h"
#include "chart/draw/pixel_conversion.h"
#include "chart/draw/shape_renderer.h"
#include "data/kline_store.h"
#include "tests/support/fake_draw_host.h"

#include <gtest/gtest.h>

namespace {

// A whole multiple of 86400, so day bars counted from it fall on midnights in UTC.
constexpr uint32_t kDay0 = 1700006400;  // a midnight
constexpr uint32_t kMinute0 = kDay0 + 9 * 3600;

// A time-sharing day of 100 minutes, 4 pixels each, prices 90 to 110 over
// 300 pixels of pane 0.
FakeDrawHost FenShiHost()
{
    FakeDrawHost host;
    // The left edge is 66, the number the expected values are built on: minute n stands at 66 +
    // 4n, and the last one, 99, at 462.
    host.leftMargin = host.firstX = CDrawPixelConverter::kFenShiLeftEdge;
    host.pitch = 4.0;
    host.SetTimes(kMinute0, 60, 100);
    return host;
}

// 200 day bars, 50 shown from bar 100, 5 + 2 pixels each.
FakeDrawHost KLineHost()
{
    FakeDrawHost host;
    host.leftMargin = host.firstX = 61;
    host.pitch = 7.0;
    // A bar's x is its centre: slot start plus half the bar width in whole pixels, 5 / 2 = 2. Bar
    // 100 + k is therefore at 61 + 7k + 2.
    host.barWidth = 5;
    // With this period typed times step by one day, which matches the spacing of the bars below.
    host.period = 5;
    host.SetTimes(kDay0, 86400, 200);
    host.first = 100;
    host.visible = 50;
    return host;
}

// Fills the model side only. The pixel fields are left to the conversion, so a test that reads
// them reads its result.
DrawLineItem ModelObject(int tool, uint32_t t1, double o1, float p1, uint32_t t2, double o2, float p2)
{
    DrawLineItem item;
    item.tool = tool;
    item.beginTime = t1;
    item.beginOffset = o1;
    item.beginPrice = p1;
    item.endTime = t2;
    item.endOffset = o2;
    item.endPrice = p2;
    return item;
}

class PixelConversion : public ::testing::Test {
protected:
    void SetUp() override { ClearSelections(); }
    void TearDown() override { ClearSelections(); }
    static void ClearSelections()
    {
        // The state outlives a test. A selection left behind could be taken up by the next test's
        // conversion, so it is emptied before and after.
        for (ChartKind k : {kChartKLine, kChartTimeSharing, kChartTick})
            GetDrawKindState(k).selectedShape = DrawShape();
    }
    // Starts empty; K-line tests fill it with FillBarStore before they hand its address to a
    // converter.
    CKLineData m_store;
};

}  // namespace

TEST_F(PixelConversion, OffsetFoldsIntoTheMinuteAndIsSavedSo)
{
    FakeDrawHost host = FenShiHost();
    CFenShiDrawLine renderer;
    std::vector<DrawLineItem> items = {
        ModelObject(ToolSegment, kMinute0, 12.6, 100.0f, kMinute0 + 30 * 60, 0.0, 95.0f),
        // An earlier day's drawing: hidden, and written back unchanged.
        ModelObject(ToolSegment, kMinute0 - 86400, 0.0, 100.0f, kMinute0 + 60, 0.0, 100.0f),
        // An offset past the day: the step fails, the object is skipped and kept.
        ModelObject(ToolHorizontal, kMinute0 + 90 * 60, 20.0, 101.0f, 0, 0.0, 0.0f),
    };
    // Taken before the conversion, to prove afterwards that the two skipped objects would be saved
    // with the same text.
    const QString hiddenBefore = FormatDrawLines({items[1], items[2]});
    const CDrawPixelConverter conv(kChartTimeSharing, &host, 0);
    std::vector<uint8_t> shown;
    ASSERT_TRUE(UpdatePixelCoords(conv, items, renderer, &shown));
    // One flag per item, in the order of the items. Minute 90 plus 20 would be minute 110, but the
    // day ends at 99, so the third object is not shown.
    EXPECT_EQ(shown, (std::vector<uint8_t>{1, 0, 0}));
    // The conversion changes the model too: of the offset 12.6 the 12 whole minutes move into the
    // time and the fraction is dropped, so x is 66 + 48 = 114.
    EXPECT_EQ(items[0].beginTime, kMinute0 + 12 * 60);
    EXPECT_EQ(items[0].beginOffset, 0.0);
    EXPECT_EQ(items[0].beginX, 66 + 12 * 4);
    EXPECT_EQ(items[0].beginY, 150);
    EXPECT_EQ(items[0].endX, 66 + 30 * 4);
    // Price 95 is 15 below the top price of 110, at 15 px a unit: 225.
    EXPECT_EQ(items[0].endY, 225);
    // The list holds just the shown object, so its indexes are not those of the items.
    ASSERT_EQ(renderer.Shapes().size(), 1u);
    EXPECT_EQ(renderer.Shapes()[0].x1, 114);
    EXPECT_EQ(FormatDrawLines({items[1], items[2]}), hiddenBefore);
    EXPECT_TRUE(FormatDrawLines({items[0]}).contains(
        QStringLiteral("begin_time=\"%1\" begin_offset=\"0.000000\"").arg(kMinute0 + 12 * 60)));

    // The empty selection is nobody's: a fresh segment does not take it.
    EXPECT_EQ(GetDrawKindState(kChartTimeSharing).selectedShape.x1, 0);

    // Without elements nothing changes, the shape list included.
    FakeDrawHost empty = FenShiHost();
    empty.times.clear();
    // A false return means nothing was converted, and the caller still has the shapes of the last
    // good conversion.
    EXPECT_FALSE(UpdatePixelCoords(CDrawPixelConverter(kChartTimeSharing, &empty, 0), items, renderer));
    EXPECT_EQ(renderer.Shapes().size(), 1u);
}

TEST_F(PixelConversion, SnapAndArrowShiftPerKind)
{
    FakeDrawHost fenshi = FenShiHost();
    // A fractional pitch puts minutes between pixels. 6 / 2.5 = 2.4 gives minute 2, at 66 + 5.
    fenshi.pitch = 2.5;
    FakeDrawHost nearWhole = FenShiHost();
    nearWhole.pitch = 0.70028;  // 7 pixels are 9.996 minutes
    FakeDrawHost kline = KLineHost();
    FakeDrawHost tick = FenShiHost();
    // The first visible tick stands at the left edge, so scrolling by 10 does not move the snap
    // positions.
    tick.first = 10;
    struct Case {
        const char* name;
        ChartKind kind;
        const FakeDrawHost* host;
        int x;
        int snapped;
    };
    // In the K-line case x = 88 is the last pixel of the slot from 82 to 88, and it snaps to that
    // bar's centre, 84.
    const Case cases[] = {
        {"minute column under x", kChartTimeSharing, &fenshi, 66 + 6, 66 + 5},
        // 73 is minute 3's x (73.5 truncated): it stays, or every conversion
        // would show the minute one column to the left.
        {"a minute's own x", kChartTimeSharing, &fenshi, 66 + 7, 66 + 7},
        {"within 0.01 of the next minute", kChartTimeSharing, &nearWhole, 66 + 7, 66 + 7},
        {"bar centre", kChartKLine, &kline, 61 + 7 * 3 + 6, 61 + 7 * 3 + 2},
        {"tick", kChartTick, &tick, 66 + 4 * 2 + 3, 66 + 4 * 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDrawPixelConverter(c.kind, c.host, 0).SnapX(c.x), c.snapped) << c.name;
    FakeDrawHost flat = FenShiHost();
    // With no pitch there is no column to divide into; the result is the left edge.
    flat.pitch = 0.0;
    EXPECT_EQ(CDrawPixelConverter(kChartTimeSharing, &flat, 0).SnapX(300), 66);

    // An arrow's begin x is 8 pixels left of its snapped minute.
    CFenShiDrawLine renderer;
    std::vector<DrawLineItem> items = {ModelObject(ToolUpArrow, kMinute0 + 600, 0.0, 100.0f, 0, 0.0, 0.0f)};
    ASSERT_TRUE(UpdatePixelCoords(CDrawPixelConverter(kChartTimeSharing, &fenshi, 0), items, renderer));
    // Minute 10 is at 10 x 2.5 = 25 px. The 8 px are half the arrow's 16 px image, so the image is
    // centred on the minute.
    EXPECT_EQ(items[0].beginX, 66 + 25 - 8);
}

TEST_F(PixelConversion, KLineObjectFollowsScrollingAndSelection)
{
    FakeDrawHost host = KLineHost();
    ASSERT_TRUE(host.FillBarStore(m_store));
    CKlineDrawLine renderer;
    // Placed at bar 100 + 20 whole bars, ending at bar 130.
    std::vector<DrawLineItem> items = {ModelObject(ToolSegment, kDay0 + 100 * 86400, 20.0, 100.0f,
                                              kDay0 + 130 * 86400, 0.0, 100.0f)};
    // Makes a new converter on each call, over the host as it then stands, so a changed first bar
    // takes effect.
    auto convert = [&] { return UpdatePixelCoords(CDrawPixelConverter(kChartKLine, &host, 0, &m_store), items, renderer); };
    ASSERT_TRUE(convert());
    EXPECT_EQ(items[0].beginTime, kDay0 + 120 * 86400);
    EXPECT_EQ(items[0].beginX, 61 + 20 * 7 + 2);
    EXPECT_EQ(items[0].endX, 61 + 30 * 7 + 2);
    DrawShape& selected = GetDrawKindState(kChartKLine).selectedShape;
    // A copy of the shape, not a link into the list, so the conversion has to write new
    // coordinates into it as well.
    selected = renderer.Shapes().at(0);

    // Bars 125 to 174 are now in view. The end at bar 130 is among them, but the begin at 120 is
    // not, and that alone hides the object.
    host.first = 125;  // scrolled past the begin: hidden, model kept
    ASSERT_TRUE(convert());
    EXPECT_TRUE(renderer.Shapes().empty());
    EXPECT_EQ(items[0].beginTime, kDay0 + 120 * 86400);

    host.first = 110;  // back: the same bars, and the selection follows
    ASSERT_TRUE(convert());
    ASSERT_EQ(renderer.Shapes().size(), 1u);
    EXPECT_EQ(items[0].beginX, 61 + 10 * 7 + 2);
    EXPECT_EQ(items[0].endX, 61 + 20 * 7 + 2);
    // The selection follows even though the conversion in between had no shape for it.
    EXPECT_EQ(selected.x1, items[0].beginX);
    EXPECT_EQ(selected.x2, items[0].endX);

    // A bar the store lacks hides the object and changes nothing.
    items.push_back(ModelObject(ToolSegment, kDay0 + 110 * 86400 + 5, 0.0, 100.0f, kDay0 + 120 * 86400, 0.0, 100.0f));
    // The added begin is 5 seconds past bar 110 and no bar has that time. It is not rounded to the
    // nearest bar.
    ASSERT_TRUE(convert());
    EXPECT_EQ(renderer.Shapes().size(), 1u);
    EXPECT_EQ(items[1].beginTime, kDay0 + 110 * 86400 + 5);
}

TEST_F(PixelConversion, MoveAndReshapeStayOnTheData)
{
    FakeDrawHost host = FenShiHost();
    const CDrawPixelConverter conv(kChartTimeSharing, &host, 0);
    const int last = 66 + 99 * 4;
    struct Case {
        const char* name;
        int type;
        bool move;
        DrawShape in;
        int x1, x2;
    };
    auto shape = [](int type, int x1, int x2) {
        DrawShape s;
        s.type = type;
        s.x1 = x1;
        s.x2 = x2;
        return s;
    };
    // 480 is 18 past the last minute at 462. A move takes 18 off both ends and keeps the length,
    // 382 to 462, while a reshape clamps the end alone. On the left, 50 is 16 short of 66, so both
    // ends gain 16. A one-point tool has no second x, and its 0 must stay.
    const Case cases[] = {
        {"move past the last minute shifts back", ToolSegment, true, shape(ToolSegment, 400, 480), 382, last},
        {"reshape past it moves one end", ToolSegment, false, shape(ToolSegment, 400, 480), 400, last},
        {"move left of the plot shifts right", ToolSegment, true, shape(ToolSegment, 50, 100), 66, 116},
        {"one-point clamped", ToolHorizontal, true, shape(ToolHorizontal, 900, 0), last, 0},
    };
    for (const Case& c : cases) {
        DrawShape s = c.in;
        BoundMovedShape(conv, s, c.move);
        EXPECT_EQ(s.x1, c.x1) << c.name;
        EXPECT_EQ(s.x2, c.x2) << c.name;
    }
    // The moved segment ends on the last minute after the conversion.
    DrawShape moved = shape(ToolSegment, 400, 480);
    BoundMovedShape(conv, moved, true);
    std::vector<DrawLineItem> items(1);
    items[0].tool = ToolSegment;
    // Pixels go back to time and price here; the conversion that follows must land on the same
    // pixels, or a moved shape would drift.
    ShapeToModel(conv, moved, items[0]);
    CFenShiDrawLine renderer;
    ASSERT_TRUE(UpdatePixelCoords(conv, items, renderer));
    EXPECT_EQ(items[0].endTime, kMinute0 + 99 * 60);
    EXPECT_EQ(items[0].endX, last);
    EXPECT_EQ(items[0].beginX, 66 + 79 * 4);  // (382 - 66) / 4 = 79 minutes

    // Beyond the end of the data: a move brings the end along.
    DrawShape far = shape(ToolSegment, 520, 560);
    KeepShapeInsideData(conv, far, true);
    // The limit here is 466, the right side of the last minute's 4 px column, not the minute's own
    // x of 462. The begin goes back by 54, and the end with it: 560 - 54 = 506.
    EXPECT_EQ(far.x1, 66 + 100 * 4);
    EXPECT_EQ(far.x2, 506);
    far = shape(ToolSegment, 520, 560);
    KeepShapeInsideData(conv, far, false);
    // In a reshape the end stays where it was put, even past the data.
    EXPECT_EQ(far.x2, 560);
}

TEST_F(PixelConversion, TypedTimes)
{
    FakeDrawHost fenshi = FenShiHost();
    // A lunch break: minutes 0-49, then 2 hours later 50-99.
    for (size_t i = 50; i < fenshi.times.size(); ++i)
        fenshi.times[i] += 7200;
    FakeDrawHost kline = KLineHost();
    // Two bars 2000 days apart: a time typed between them meets no bar for a long way, which
    // brings out the limit on steps.
    kline.times = {kDay0, kDay0 + 2000 * 86400};
    kline.first = 0;
    FakeDrawHost unknownPeriod = kline;
    unknownPeriod.period = 99;
    struct Case {
        const char* name;
        ChartKind kind;
        const FakeDrawHost* host;
        uint32_t typed;
        uint32_t expected;
    };
    const uint32_t afterLunch = kMinute0 + 50 * 60 + 7200;
    // A typed time is clamped to the data, then stepped forward until it meets an element. From
    // inside the break that takes 110 minutes. Half a minute off the grid it meets none, and the
    // last value tried before the final minute is minute 48 after the break plus 30 seconds. From
    // day 5 the search gives up after 1000 days, at 1005.
    const Case cases[] = {
        {"before the first", kChartTimeSharing, &fenshi, kMinute0 - 1, kMinute0},
        {"after the last", kChartTimeSharing, &fenshi, afterLunch + 49 * 60 + 1, afterLunch + 49 * 60},
        {"a minute", kChartTimeSharing, &fenshi, kMinute0 + 120, kMinute0 + 120},
        {"in the break: the next minute", kChartTimeSharing, &fenshi, kMinute0 + 50 * 60 + 600, afterLunch},
        {"off the grid: the last tried", kChartTimeSharing, &fenshi, kMinute0 + 30, afterLunch + 48 * 60 + 30},
        {"1000 steps at most", kChartKLine, &kline, kDay0 + 5 * 86400, kDay0 + 1005 * 86400},
        {"period without a step", kChartKLine, &unknownPeriod, kDay0 + 5, kDay0 + 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDrawPixelConverter(c.kind, c.host, 0).TypedTime(c.typed), c.expected) << c.name;
    // Steps are in seconds and depend on the period for K-line charts; ticks step by 1.
    EXPECT_EQ(CDrawPixelConverter::TypedTimeStep(kChartKLine, 36), 60);
    EXPECT_EQ(CDrawPixelConverter::TypedTimeStep(kChartKLine, 15), 86400);
    EXPECT_EQ(CDrawPixelConverter::TypedTimeStep(kChartKLine, 38), 3600);
    EXPECT_EQ(CDrawPixelConverter::TypedTimeStep(kChartTick, 0), 1);
}

TEST_F(PixelConversion, TickStepsStopAtTheVisibleTicks)
{
    FakeDrawHost host = FenShiHost();
    host.SetTimes(kMinute0, 1, 40);
    // Ticks 10 to 29 are visible, and these tests step from and to visible ticks alone.
    host.first = 10;
    host.visible = 20;
    const CDrawPixelConverter conv(kChartTick, &host, 0);
    uint32_t t = 0;
    EXPECT_TRUE(conv.Step(kMinute0 + 12, 100, t));
    EXPECT_EQ(t, kMinute0 + 29u);  // past the last visible: the last
    // The two directions differ: stepping past the last visible tick stops there and succeeds, but
    // 12 - 3 = 9 lies before tick 10 and fails.
    EXPECT_FALSE(conv.Step(kMinute0 + 12, -3, t));  // before the first
    EXPECT_FALSE(conv.Step(kMinute0 + 5, 1, t));    // not visible
    // The count is signed, negative when the second time is the earlier one.
    EXPECT_EQ(conv.CountBetween(kMinute0 + 29, kMinute0 + 12), -17);
    const DrawModelPoint p = conv.PixelToModel(66 + 10, 150);
    EXPECT_EQ(p.time, kMinute0 + 10u);
    // 10 px at 4 px a tick. The time stays that of the first visible tick and the offset carries
    // the distance, fraction included.
    EXPECT_DOUBLE_EQ(p.offset, 2.5);
    EXPECT_FLOAT_EQ(p.price, 100.0f);
}

TEST_F(PixelConversion, ZoomKeepsCycleSpacingInWholeBars)
{
    FakeDrawHost host = KLineHost();
    ASSERT_TRUE(host.FillBarStore(m_store));
    CKlineDrawLine renderer;
    // Bar 20 is outside the visible bars 100 to 149, so this object's shown flag is 0.
    const uint32_t hiddenTime = kDay0 + 20 * 86400;
    std::vector<DrawLineItem> items = {
        ModelObject(ToolCycleLines, kDay0 + 110 * 86400, 0.0, 100.0f, kDay0 + 115 * 86400, 0.0, 100.0f),
        ModelObject(ToolCycleLines, hiddenTime, 0.0, 101.0f, hiddenTime + 5 * 86400, 0.0, 101.0f),
    };
    std::vector<uint8_t> shown;
    ASSERT_TRUE(UpdatePixelCoords(CDrawPixelConverter(kChartKLine, &host, 0, &m_store), items, renderer, &shown));
    // Zoom: the chart converts again, then the paint rescales.
    host.pitch = 11.0;
    host.barWidth = 9;
    const CDrawPixelConverter zoomed(kChartKLine, &host, 0, &m_store);
    // Must come before the rescale, which works on the pixel positions and flags of the current
    // zoom.
    ASSERT_TRUE(UpdatePixelCoords(zoomed, items, renderer, &shown));
    RescaleCycles(zoomed, items, renderer, shown);
    // Five bars were 5 x 7 = 35 px apart and are now 55. The spacing is kept in bars, not in
    // pixels.
    EXPECT_EQ(items[0].endX - items[0].beginX, 5 * 11);
    // Bar 110 is the tenth after the first visible one, and half of the new bar width is 9 / 2 =
    // 4.
    EXPECT_EQ(items[0].beginX, 61 + 10 * 11 + 4);
    EXPECT_EQ(items[0].beginTime, kDay0 + 110 * 86400);
    EXPECT_EQ(items[0].endTime, kDay0 + 115 * 86400);
    // After the rescale the renderer holds the new pitch.
    EXPECT_EQ(renderer.Pitch(), 11.0);
    // The hidden one keeps its model points.
    EXPECT_EQ(items[1].beginTime, hiddenTime);
    EXPECT_EQ(items[1].endTime, hiddenTime + 5 * 86400);
    EXPECT_EQ(items[1].beginPrice, 101.0f);
}

TEST_F(PixelConversion, RescaleUndoesTheCoordinateType)
{
    FakeDrawHost host = KLineHost();
    ASSERT_TRUE(host.FillBarStore(m_store));
    host.firstOpen = 100.0f;
    // Pane 0 shows percent changes from the first open: -10 % .. +10 %.
    host.panes[0].priceTop = 10.0f;
    host.panes[0].priceBottom = -10.0f;
    struct Case {
        int type;
        float top, bottom;
        float price;
    };
    // Each price lies inside its axis: 105 is 5 % above the first open of 100, and 2, the base-10
    // logarithm of 100, is midway between 1.9 and 2.1. Type 0 shows plain prices.
    const Case cases[] = {{1, 10.0f, -10.0f, 105.0f}, {2, 2.1f, 1.9f, 100.0f}, {0, 110.0f, 90.0f, 95.0f}};
    for (const Case& c : cases) {
        host.coordinateType = c.type;
        host.panes[0].priceTop = c.top;
        host.panes[0].priceBottom = c.bottom;
        CKlineDrawLine renderer;
        std::vector<DrawLineItem> items = {
            ModelObject(ToolCycleLines, kDay0 + 110 * 86400, 0.0, c.price, kDay0 + 112 * 86400, 0.0, c.price)};
        std::vector<uint8_t> shown;
        const CDrawPixelConverter conv(kChartKLine, &host, 0, &m_store);
        ASSERT_TRUE(UpdatePixelCoords(conv, items, renderer, &shown));
        RescaleCycles(conv, items, renderer, shown);
        // The price has gone to a pixel row and back, so it may be off by a row: 20 / 300 = 0.07
        // on the plain axis, about 0.15 near 100 for type 2. Leaving the axis value unconverted
        // would miss by far more.
        EXPECT_NEAR(items[0].beginPrice, c.price, 0.2f) << c.type;
    }
}
