// The tick chart's painting read back from the composed host: the time
// strip's labels and grid lines, the grid rows written into layer 0's
// pixels (behind what stands there, inside the paint's clip), colorstick
// widths, the last-price tag by the axis options, and the cursor's layer
// repainted only where a move changed it.
#include "tests/src/chart/intraday/indicator_lines_fixture.h"
#include "tests/src/chart/intraday/tick_chart_fixture.h"

#include "app/color/color_manager.h"
#include "app/config/user_usage_habit.h"
#include "chart/intraday/tick_paint_rules.h"
#include "chart/kline/chart_colour_roles.h"
#include "chart/kline/kline_geometry.h"
#include "data/price_format.h"
#include "data/server_clock.h"

#include <QFontMetrics>

#include <functional>

// Inside the fixture's namespace: its names hide the time-sharing fixture's
// when the test files are compiled in one batch.
namespace tick_chart_test {
namespace {

// Checks the tick chart's painting in two ways: tables of stamps and tag positions go straight to
// the rules in tick_paint, and charts on a shared host are painted and read back pixel by pixel.
// Composed marks three layers dirty and then grabs the host, Grab paints just what is already
// dirty, and Layer copies one layer's pixels. Colours are compared exactly. The charts share
// m_host and the global configuration, so a test that needs a second chart first moves the
// previous one to an empty rectangle.
QColor Qc(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
QColor ChartColour(int i) { return Qc(GetConfig()->m_colors[size_t(i)]); }

int Count(const QImage& image, const QRect& area, const QColor& colour)
{
    int n = 0;
    // Clipping to the image keeps pixelColor within bounds, and an area wholly outside counts as
    // 0. QRect's right and bottom are inclusive, hence the <= in the loops.
    const QRect r = area & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += image.pixelColor(x, y) == colour ? 1 : 0;
    return n;
}

// The smallest rectangle holding every pixel of a colour; null when none.
QRect Bounds(const QImage& image, const QColor& colour)
{
    // Uniting a null QRect with another gives the other one, so the first matching pixel sets the
    // rectangle and later ones widen it.
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                r |= QRect(x, y, 1, 1);
    return r;
}

// A display-zone minute start: seconds before kStart's minute.
uint32_t MinuteStart()
{
    TimeInfo t;
    GetDisplayTimeFields(int64_t(kStart), t);
    // With kStart at second 42 of its minute this returns kStart - 42. From there +5 and +40 share
    // a minute and +70 falls in the next, which the label tests build on.
    return kStart - uint32_t(t.second);
}

class TickChartPaintTest : public TickChartTest {
protected:
    void TearDown() override
    {
        GetConfig()->SetDisplayOption(292, 0);
        TickChartTest::TearDown();
    }
    // Every layer painted again and composed.
    QImage Composed(CTickWnd& c)
    {
        for (int layer = 0; layer < 3; ++layer)
            m_host->InvalidateVirtualWnd(layer, &c);
        return Grab(c);
    }
    // What the host shows now, repainting only its dirty rectangles.
    QImage Grab(CTickWnd& c)
    {
        // Must be set before show(): the host then counts as visible and can be painted without a
        // window appearing on the screen.
        m_host->setAttribute(Qt::WA_DontShowOnScreen);
        m_host->show();
        return m_host->grab(QRect(0, 0, c.m_nWidth, c.m_nHeight)).toImage();
    }
    QImage Layer(int layer)
    {
        VirtualLayerInfo info;
        m_host->GetLayerInfo(layer, &info);
        // A QImage built on a foreign buffer does not own it. The copy() detaches the pixels, so a
        // "before" image keeps its content when the host paints into the layer again.
        return QImage(info.pixels, info.width, info.height, QImage::Format_RGB32).copy();
    }
    static int Y(const CTickWnd& c, double v, int pane = 0)
    {
        return kline_geometry::RoundFloat(float(c.PriceToY(float(v), pane)));
    }
    static int X(const CTickWnd& c, int i) { return kline_geometry::RoundFloat(float(c.IndexToX(i))); }
    // The chart sized for a price pane `rows` high, the sub-panes hidden.
    void SizePricePane(CTickWnd& c, int rows)
    {
        // The sub-panes go first, because the space around the price pane is measured with them
        // gone. If the chart is 400 high and its pane 370, 30 rows lie around it, and asking for
        // 60 makes the chart 90 high.
        c.SetPaneCount(1);
        const int around = c.m_nHeight - c.m_stack[0].height;
        m_host->MoveVirtualWnd(&c, paint::Rect(0, 0, c.m_nWidth, rows + around));
        // A resize by itself leaves the reload to the chart's timer, so the window is loaded here
        // directly.
        c.LoadTicks(0, false);
    }
    // Grid-colour pixels of a column over the price pane's plot.
    static int GridInColumn(const QImage& image, const CTickWnd& c, int x)
    {
        // The column is one pixel wide and takes in both ends of the plot. Where no vertical line
        // stands, the result is the number of grid rows crossing it; on a time line it is far
        // larger.
        return Count(image, QRect(x, c.GetPlotTop(0), 1, c.GetPlotBottom(0) - c.GetPlotTop(0) + 1), ChartColour(2));
    }
};

TEST(TickPaintRules, TimeLabelsAtNewMinutesThatFitAfterThePreviousLabel)
{
    const uint32_t t0 = MinuteStart();
    // Six pixels per character whatever the font, so label ends can be worked out by hand: a
    // five-character HH:MM is 30 pixels wide.
    const auto width = [](const QString& text) { return 6 * int(text.size()); };
    struct Case {
        const char* what;
        std::vector<tick_paint::TickStamp> stamps;
        int plotRight;
        std::vector<int> labelled;
        std::vector<bool> drawn;
    };
    // In the third case the second label starts at 322 and ends at 322 + 30 = 352, one pixel past
    // the plot's 351. It still takes its place in the plan, with drawn set to false.
    const std::vector<Case> cases = {
        {"128 px: the second tick shares the first one's minute",
         {{66, t0 + 5}, {194, t0 + 40}, {322, t0 + 70}}, 1000, {0, 2}, {true, true}},
        {"1 px: the third tick lies before the first label's end",
         {{66, t0 + 5}, {67, t0 + 40}, {68, t0 + 70}}, 1000, {0}, {true}},
        {"a label past the plot's edge is accepted but not drawn",
         {{66, t0 + 5}, {194, t0 + 40}, {322, t0 + 70}}, 322 + 29, {0, 2}, {true, false}},
        {"a tick without time keeps the previous minute",
         {{66, t0 + 5}, {194, 0}, {322, t0 + 70}}, 1000, {0, 2}, {true, true}},
    };
    for (const Case& k : cases) {
        const auto labels = tick_paint::PlanTimeLabels(k.stamps, k.plotRight, width);
        // Stops on a wrong count, since the loop below indexes the expected lists by the planned
        // labels. Each case expects at least one label, so labels[0] exists afterwards.
        ASSERT_EQ(labels.size(), k.labelled.size()) << k.what;
        for (size_t i = 0; i < labels.size(); ++i) {
            EXPECT_EQ(labels[i].index, k.labelled[i]) << k.what;
            EXPECT_EQ(labels[i].drawn, k.drawn[i]) << k.what;
        }
        EXPECT_TRUE(labels[0].text.contains(QLatin1Char('/'))) << "the first label has the date";
        if (labels.size() > 1)
            EXPECT_EQ(labels[1].text.size(), 5) << "later labels: HH:MM";
    }
}

TEST(TickPaintRules, PriceTagsFollowTheAxisSideAndThePriceStrip)
{
    // With a right axis and the strip, the last-price tag is centred on its line: left 534 + 3 =
    // 537, rows 94 to 106 around 100. In the other three cases its bottom stands on the line, so
    // its top is 100 - 12 = 88.
    const QSize text(40, 12);
    struct Case {
        bool axisRight, strip;
        paint::Rect last, ask, bid;
        bool hasBid;
    };
    // plot right 500, axis left 534; line at 100 (ask 90, bid 110). At the
    // plot's right edge the tags leave room for their 5 pixels of padding.
    const Case cases[] = {
        {true, true, {537, 94, 577, 106}, {457, 77, 497, 89}, {457, 112, 497, 124}, true},
        {true, false, {0, 88, 40, 100}, {0, 78, 40, 90}, {}, false},
        {false, true, {455, 88, 495, 100}, {455, 78, 495, 90}, {}, false},
        {false, false, {22, 88, 62, 100}, {18, 78, 58, 90}, {}, false},
    };
    for (const Case& k : cases) {
        const tick_paint::TagSide side{k.axisRight, k.strip, 500, 534};
        const paint::Rect last = tick_paint::LastPriceTag(side, 100, text);
        EXPECT_EQ(last, k.last) << k.axisRight << k.strip;
        // In all four cases the cursor's label starts at the same column as the last-price tag;
        // its rows are not compared here.
        EXPECT_EQ(tick_paint::CursorValueLabel(side, 100, text).left, k.axisRight && k.strip ? 537 : last.left);
        // Beside a right axis with the strip, the ask ends one row above its line (90 - 1 = 89)
        // and the bid starts two rows below its own (110 + 2 = 112). The other cases have no bid
        // tag.
        const tick_paint::BidAskTags tags = tick_paint::PlaceBidAskTags(side, 90, text, 110, text);
        EXPECT_EQ(tags.ask, k.ask) << k.axisRight << k.strip;
        EXPECT_EQ(tags.hasBid, k.hasBid);
        if (k.hasBid)
            EXPECT_EQ(tags.bid, k.bid);
    }
}

TEST_F(TickChartPaintTest, TheTimeStripLabelsNewMinutesWithTheirGridLines)
{
    const uint32_t t0 = MinuteStart();
    std::vector<Tick> ticks = Walk(3, 1, 10.0f);
    ticks[0].time = t0 + 5;
    ticks[1].time = t0 + 40;
    ticks[2].time = t0 + 70;
    ASSERT_TRUE(Receive(kKindFour, ticks));
    // The left axis takes 66 pixels, three slots take 128 each, and 20 remain. The slots are wide
    // enough for the dated first label to end before the third tick.
    CTickWnd& c = AddChart(66 + 3 * 128 + 20);
    // Slot width and right space are set before the chart is activated and given its product,
    // because those calls load the window from them.
    c.m_dPixelsPerTick = 128.0;
    c.m_nRightSpace = 0;
    c.SetActive(true);
    c.SetProduct(kKindFour, true);
    ASSERT_EQ(c.Count(), 3);
    const QImage image = Composed(c);
    const int rows = c.GetPlotBottom(0) - c.GetPlotTop(0);
    for (const auto& [i, line] : {std::pair{0, true}, std::pair{1, false}, std::pair{2, true}}) {
        const int x = X(c, c.First() + i);
        // Horizontal grid rows cross this column too, so a few grid pixels appear without a time
        // line. Half the plot's height tells the two apart.
        EXPECT_EQ(GridInColumn(image, c, x) > rows / 2, line) << "tick " << i;
        EXPECT_EQ(Count(image, QRect(x, c.m_nTimeStripY + 1, 40, 14), ChartColour(3)) > 0, line) << "label " << i;
    }

    // Too narrow for the first label: no text and no line.
    CTickWnd& narrow = AddChart(66 + 3 * 16);
    // Both charts stand on the same host, so the first is shrunk to nothing before the narrow one
    // is grabbed.
    m_host->MoveVirtualWnd(&c, paint::Rect(0, 0, 0, 0));
    narrow.m_dPixelsPerTick = 16.0;
    narrow.m_nRightSpace = 0;
    narrow.SetActive(true);
    narrow.SetProduct(kKindFour, true);
    ASSERT_EQ(narrow.Count(), 3);
    const QImage cut = Composed(narrow);
    // The plot is 3 * 16 = 48 pixels wide here. The dated label does not fit, and its grid line is
    // dropped along with it.
    EXPECT_LT(GridInColumn(cut, narrow, X(narrow, narrow.First())), rows / 2);
    EXPECT_EQ(Count(cut, QRect(66, narrow.m_nTimeStripY + 1, 48, 14), ChartColour(3)), 0);
}

TEST_F(TickChartPaintTest, GridRowsByPaneHeightStandBehindWhatIsDrawn)
{
    // Three decimals: two would round neighbouring rows of the narrow range together.
    SymbolInfo gold;
    ASSERT_TRUE(GetData()->Dict().GetSymbolInfo(kKindOne, gold));
    gold.digits = 3;
    GetData()->Dict().SetSymbols({gold});
    CTickWnd& c = AddActiveChart();
    const int column = c.GetPlotRight() - 3;  // in the right space: no price line, no time line
    for (const auto& [height, rows] : {std::pair{349, 11}, std::pair{60, 1}}) {
        SizePricePane(c, height);
        ASSERT_EQ(c.m_stack[0].height, height);
        EXPECT_EQ(c.m_stack[0].gridRows, rows);
        const QImage image = Composed(c);
        // An exact count works because this column meets no vertical line, so each row adds one
        // pixel. Two rows rounded to the same y would make the count too small.
        EXPECT_EQ(GridInColumn(image, c, column), rows) << height;
        if (rows > 1) {
            EXPECT_EQ(image.pixelColor(column, Y(c, c.m_stack[0].minValue)), ChartColour(2)) << "the minimum's row";
            EXPECT_EQ(image.pixelColor(column, Y(c, c.m_stack[0].maxValue)), ChartColour(2)) << "the maximum's row";
        }
    }

    // A row written over the price line keeps the line's pixels.
    const int i = c.First() + 10;
    const int x = X(c, i);
    const int y = Y(c, c.TickAt(i).price);
    const QImage before = Layer(0);
    const QColor line = before.pixelColor(x, y);
    // The sample has to differ from the background colour, or finding it unchanged after the row
    // is written would prove nothing.
    ASSERT_NE(line, ChartColour(0));
    // Called outside a paint, it changes the layer's pixels at once, so Layer(0) is read again
    // without a Grab.
    c.DrawGridRow(c.GetLeftMargin(), c.GetPlotRight(), y, 0x123456);
    const QImage after = Layer(0);
    EXPECT_EQ(after.pixelColor(x, y), line);
    // Shows that the row was really written in the gaps; otherwise the unchanged line pixel could
    // come from a call that drew nothing.
    EXPECT_GT(Count(after, QRect(c.GetLeftMargin(), y, c.GetPlotRight() - c.GetLeftMargin(), 1), Qc(0x123456)), 0);
}

TEST_F(TickChartPaintTest, APartialRepaintWritesGridRowsOnlyInsideItsClip)
{
    CTickWnd& c = AddActiveChart();
    // Paints everything first, so the strip invalidated below is the one dirty area left for the
    // next Grab.
    Composed(c);
    const QImage before = Layer(0);
    // The rows move; only a strip in the middle is repainted.
    c.m_stack[0].maxValue += (c.m_stack[0].maxValue - c.m_stack[0].minValue) / 7;
    // The right edge is exclusive: columns 100 to 119 are repainted, the same ones the comparison
    // below counts as inside.
    const paint::Rect strip(100, 0, 120, c.m_nHeight);
    m_host->InvalidateVirtualWnd(0, &c, &strip);
    Grab(c);
    const QImage after = Layer(0);
    int changedOutside = 0;
    int changedInside = 0;
    for (int y = 0; y < c.m_nHeight; ++y)
        for (int x = 0; x < c.m_nWidth; ++x) {
            const bool inside = x >= strip.left && x < strip.right;
            const bool changed = before.pixel(x, y) != after.pixel(x, y);
            (inside ? changedInside : changedOutside) += changed ? 1 : 0;
        }
    EXPECT_EQ(changedOutside, 0);
    EXPECT_GT(changedInside, 0);
}

TEST_F(TickChartPaintTest, ColorsticksAreHalfASlotWideFromFivePixelsPerTick)
{
    const int mode = GetUserUsageHabit()->m_nUpDownColorMode;
    const QColor rise = Qc(GetColorManager()->GetUpColor(mode));
    for (const auto& [pixels, width] : {std::pair{8.0, 4}, std::pair{4.0, 1}}) {
        CTickWnd& c = AddChart();
        c.m_dPixelsPerTick = pixels;
        c.m_nRightSpace = 0;
        c.SetActive(true);
        c.SetProduct(kKindOne, true);
        ASSERT_GT(c.Count(), 4);
        ChartIndicator& sub = c.m_subIndicators[0];
        sub.ClearLines();
        // Filled after the window is loaded, since the length comes from First and Count. The
        // value 1.0 at each index makes the bars rise from zero.
        SetLine(sub, 0, std::vector<double>(size_t(c.First() + c.Count()), 1.0), 6, kLineCurve, 0xFFFFFF);
        c.m_stack[1].minValue = -1.0;
        c.m_stack[1].maxValue = 1.0;
        c.LayoutSubPaneTitles(false);
        const QImage image = Composed(c);
        // With the range -1 to 1, the bar reaches from the pane's middle to its top. The row at
        // about 0.5 stays clear of both ends.
        const int row = (Y(c, 1.0, 1) + Y(c, 0.0, 1)) / 2;
        const int x = X(c, c.First() + 1);
        int run = 0;
        while (image.pixelColor(x + run, row) == rise)
            ++run;
        // At 8 pixels per tick the bar covers 4 and leaves 4 free before the next one, so the run
        // ends by itself; at 4 pixels per tick it is a single column.
        EXPECT_EQ(run, width) << pixels << " px per tick";
        // The run starts at the tick's own column, so a bar reaching further left would otherwise
        // be measured too narrow.
        EXPECT_NE(image.pixelColor(x - 1, row), rise);
        m_host->MoveVirtualWnd(&c, paint::Rect(0, 0, 0, 0));
    }
}

TEST_F(TickChartPaintTest, TheLastPriceTagStandsByTheAxisOptionsAndOnlyWhileFollowing)
{
    struct Case {
        int axisRight, strip;
    };
    for (const Case k : {Case{1, 1}, Case{1, 0}, Case{0, 1}, Case{0, 0}}) {
        GetConfig()->SetDisplayOption(290, k.axisRight);
        GetConfig()->SetDisplayOption(286, k.strip);
        CTickWnd& c = AddActiveChart(kKindOne, 400);
        const float last = c.m_quote.F(quote_record::kLast);
        const QString text = FormatPrice(last, c.m_nDigits, false);
        const QSize size(QFontMetrics(c.AxisFont()).horizontalAdvance(text), QFontMetrics(c.AxisFont()).height());
        const int y = Y(c, last);
        // For a text of 40 by 12 and a line at row 100, the right axis with its strip gives
        // columns 338 to 383 and rows 94 to 106. Without the strip it gives columns 0 to 45 and
        // rows 88 to 100.
        const int w = size.width();
        const int h = size.height();
        // Where the tag must stand (before it is kept in the plot), padded by 5.
        paint::Rect want = k.axisRight && k.strip ? paint::Rect(400 - 65 + 3, y - h / 2, 400 - 65 + 3 + w + 5, y + h / 2)
                           : k.axisRight         ? paint::Rect(0, y - h, w + 5, y)
                           : k.strip             ? paint::Rect(c.GetPlotRight() - 5 - w, y - h, c.GetPlotRight(), y)
                                                 : paint::Rect(62 - w, y - h, 67, y);
        // A tag that would leave the plot is shifted as a whole, keeping its height. The top edge
        // is tested first.
        if (want.top < c.GetPlotTop(0))
            want.Offset(0, c.GetPlotTop(0) - want.top);
        else if (want.bottom > c.GetPlotBottom(0))
            want.Offset(0, c.GetPlotBottom(0) - want.bottom);
        // Takes the extent of the tag's fill colour over the whole chart, so a stray pixel of that
        // colour elsewhere would widen it and fail the edge checks.
        const QRect fill = Bounds(Composed(c), ChartColour(20)) & QRect(0, 0, 400, c.m_nHeight);
        // Inside its frame, inside the chart.
        const QRect inside =
            QRect(want.left + 1, want.top + 1, want.Width() - 2, want.Height() - 2) & QRect(0, 0, 400, c.m_nHeight);
        EXPECT_LE(std::abs(fill.left() - inside.left()), 1) << k.axisRight << k.strip;
        EXPECT_LE(std::abs(fill.right() - inside.right()), 1) << k.axisRight << k.strip;
        EXPECT_LE(std::abs(fill.top() - inside.top()), 1) << k.axisRight << k.strip;
        EXPECT_LE(std::abs(fill.bottom() - inside.bottom()), 1) << k.axisRight << k.strip;

        // Scrolled back: no dotted line, no tag.
        c.ScrollLeft();
        // A valid anchor proves that the chart stopped following the newest tick; without it the
        // missing tag below would say nothing about scrolling.
        ASSERT_NE(c.m_nAnchorId, -1);
        const QImage back = Composed(c);
        EXPECT_EQ(Count(back, QRect(0, 0, 400, c.m_nHeight), ChartColour(20)), 0);
        EXPECT_EQ(Count(back, QRect(0, 0, 400, c.m_nHeight), Qc(ChartRoleColour(ChartColourRole::LastPriceLine))), 0);
        m_host->MoveVirtualWnd(&c, paint::Rect(0, 0, 0, 0));
    }
}

TEST_F(TickChartPaintTest, TheInfoBoxJumpsAwayFromThePointer)
{
    CTickWnd& c = AddActiveChart(kKindOne, 600);
    c.OnChartCommand(CTickWnd::kCommandCrossCursor);
    c.OnMouseEnter();
    const int y = c.GetPlotTop(0) + 40;
    const int left = c.GetLeftMargin();
    // The left edge of the box when it stands at the plot's right side, the box being 65 wide.
    const int right = c.GetPlotRight() - 65;
    struct Step {
        int x;
        int boxLeft;
    };
    // The order matters, as the box stays put until the pointer reaches it. With the plot starting
    // at 66, column 132 leaves it at the left and 131 sends it right. At 400 it stays right,
    // though 300 found it at the left, and reaching its left edge sends it back.
    for (const Step s : {Step{300, left}, Step{left + 66, left}, Step{left + 65, right}, Step{400, right},
                         Step{right - 1, right}, Step{right, left}}) {
        c.OnMouseMove(s.x, y);
        Grab(c);
        std::vector<paint::Rect> rects;
        // Used here to read the box's position: the rectangle it reports for repainting is the box
        // itself.
        c.InvalidateCursorInfo(rects);
        ASSERT_EQ(rects.size(), 1u) << s.x;
        EXPECT_EQ(rects[0].left, s.boxLeft) << s.x;
        EXPECT_EQ(rects[0].Width(), 65);
    }
    const QImage image = Grab(c);
    const QColor fill = Qc(ChartRoleColour(ChartColourRole::InfoFill));
    // The last step left the box at the left. The sampled area has 60 * 40 = 2400 pixels, so more
    // than 1000 of fill leaves room for the text over it.
    EXPECT_GT(Count(image, QRect(left + 2, c.GetPaneOrigin(0) + 2, 60, 40), fill), 1000);
}

TEST_F(TickChartPaintTest, APointerMoveRepaintsLayerTwoAsAFullRepaintWould)
{
    CTickWnd& c = AddActiveChart(kKindOne, 600);
    c.OnChartCommand(CTickWnd::kCommandCrossCursor);
    c.OnMouseEnter();
    Composed(c);
    const int sub = c.GetPlotTop(1) + 10;
    // The steps run in sequence and each starts from the state the one before left, so a partial
    // repaint must also clear what was drawn at the previous pointer position.
    const std::vector<std::function<void()>> moves = {
        [&] { c.OnMouseMove(300, 100); },
        [&] { c.OnMouseMove(120, 200); },   // the box jumps right
        [&] { c.OnMouseMove(580, 60); },    // and back
        [&] { c.OnMouseMove(250, sub); },   // into the sub-pane: its value label
        [&] { c.OnMouseMove(590, c.m_nTimeStripY - 2); },  // the time label at the plot's edge
        [&] {
            // The press and both moves come before a single Grab, so the dirty area has to cover
            // the band at its largest as well as its final, smaller shape.
            c.OnLButtonDown(200, 80);
            c.OnMouseMove(260, 150);
            c.OnMouseMove(230, 120);  // the band shrinks
        },
        [&] { c.OnLButtonUp(230, 120); },
    };
    for (size_t i = 0; i < moves.size(); ++i) {
        moves[i]();
        Grab(c);
        // The partial result is copied before the whole layer is invalidated, and the full repaint
        // is then compared with it. That repaint also gives the next move a complete layer to
        // start from.
        const QImage partial = Layer(2);
        m_host->InvalidateVirtualWnd(2, &c);
        Grab(c);
        EXPECT_TRUE(partial == Layer(2)) << "move " << i;
    }
}

}  // namespace
}  // namespace tick_chart_test
