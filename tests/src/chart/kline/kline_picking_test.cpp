// Picking: the curve hit tests per line style and kind, overlay bars, and
// the title items that presses pick.
#include "kline_mouse_fixture.h"

using namespace kline_chart_test;

namespace {

class KLinePickingTest : public KLineMouseTest {};

}  // namespace

// Each case builds one line in its own indicator, at level 50 of pane 1, then probes pixels that
// must hit and pixels that must miss. Most misses lie one pixel beyond the last hit, so a change
// of tolerance by a single pixel fails here.
TEST_F(KLinePickingTest, LinesAreHitWithinFivePixelsByStyleAndKind)
{
    CKLineWnd& chart = AddChart();
    ASSERT_TRUE(chart.m_panes[1].visible);
    // Fixes the axis before any pixel is worked out: the probes below come from PriceToPixel, so
    // changing the range later would leave them pointing at the wrong rows.
    chart.m_panes[1].minValue = 0.0;
    chart.m_panes[1].maxValue = 100.0;
    const int b1 = Bar(chart, 10);
    const int b2 = Bar(chart, 20);
    const int first = Bar(chart, 0);
    const int last = chart.m_buffer.windowStart + chart.m_buffer.count - 1;
    const int r = chart.PriceToPixel(50.0f, 1);
    const int zero = chart.PriceToPixel(0.0f, 1);
    const int c1 = Centre(chart, b1);
    const int slotEnd = chart.BarToX(b1) + chart.m_nBarWidth;  // the first gap pixel
    // Sits exactly on the line's row, so the horizontal extent alone decides whether it hits.
    const QPoint leftOfSegment(Centre(chart, first), r);
    const QPoint rightOfSegment(Centre(chart, last), r);
    // Between the two end bars and 5 pixels below the line, so it tests the extent and the edge of
    // the tolerance at once.
    const QPoint onSegment(Centre(chart, b1 + 5), r + 5);

    struct Case {
        const char* what;
        int style;
        int kind;
        const char* text;
        std::vector<QPoint> in;
        std::vector<QPoint> out;
    };
    // Dots measure straight-line distance: 3 across and 4 down is exactly 5 and hits, 3 across and
    // 5 down is about 5.8 and misses. A zero stick has no tolerance, so one pixel beyond its end
    // misses, as does the gap beside it. For segments the text sets the extension: "10" goes left,
    // "1" right and "11" both ways; the same "10" does not extend parts.
    const std::vector<Case> cases = {
        {"curve", 0, kLineCurve, "", {{c1, r + 5}, {c1, r - 5}}, {{c1, r + 6}, {c1, r - 6}}},
        {"curve style 4", 4, kLineCurve, "", {{c1, r + 5}}, {{c1, r + 6}}},
        {"curve style 6", 6, kLineSegments, "", {{c1, r - 5}}, {{c1, r - 6}}},
        {"dots", 3, kLineCurve, "", {{c1, r + 5}, {c1 + 3, r + 4}}, {{c1, r + 6}, {c1 + 3, r + 5}}},
        {"sticks from zero", 1, kLineCurve, "", {{c1, (r + zero) / 2}, {c1, r}}, {{c1, r - 1}, {slotEnd, r + 2}}},
        {"never hit", 2, kLineCurve, "", {}, {{c1, r}}},
        {"segment", 0, kLineSegments, "", {onSegment}, {leftOfSegment, rightOfSegment, {c1, r + 6}}},
        {"segment extended left", 0, kLineSegments, "10", {onSegment, leftOfSegment}, {rightOfSegment}},
        {"segment extended right", 0, kLineSegments, "1", {onSegment, rightOfSegment}, {leftOfSegment}},
        {"segment extended both ways", 0, kLineSegments, "11", {leftOfSegment, rightOfSegment}, {}},
        {"parts", 0, kLineParts, "10", {onSegment}, {leftOfSegment}},
        {"polyline", 0, kLinePolyline, "", {onSegment}, {leftOfSegment}},
        {"stick between values", 0, kLineSticks, "", {{c1, chart.PriceToPixel(35.0f, 1)}},
         {{c1, chart.PriceToPixel(10.0f, 1)}, {c1, chart.PriceToPixel(60.0f, 1)}}},
        {"icons are never hit", 0, kLineIcon, "", {}, {{c1, r}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new indicator per case, because the hit test takes the whole indicator and a line left
        // from an earlier case could answer for this one.
        ChartIndicator indicator;
        IndicatorLine& line = AddLine(chart, indicator, c.style, c.kind, 50.0, QString::fromLatin1(c.text));
        // A stick runs between its point's value and the line's own value, here from 20 to 50, so
        // 35 hits while 10 and 60 miss. The other kinds get two points at 50, a flat line from b1
        // to b2; curves keep what AddLine gave them.
        if (c.kind == kLineSticks)
            line.value.points = {{b1, 20.0}};
        else if (c.kind != kLineCurve)
            line.value.points = {{b1, 50.0}, {b2, 50.0}};
        for (const QPoint& p : c.in)
            EXPECT_TRUE(chart.HitIndicatorLine(indicator, 1, p.x(), p.y())) << p.x() << "," << p.y();
        for (const QPoint& p : c.out)
            EXPECT_FALSE(chart.HitIndicatorLine(indicator, 1, p.x(), p.y())) << p.x() << "," << p.y();
    }

    // A VOL pane without lines tests the volume bars.
    ChartIndicator vol;
    vol.name = QStringLiteral("VOL");
    const float volume = chart.m_buffer.bars[size_t(b1)].volume;
    // Twice the volume as maximum puts the bar's top at half the axis, which leaves room for a
    // probe at 1.5 times the volume, above the bar but still within the range.
    chart.m_panes[1].maxValue = volume * 2.0;
    EXPECT_TRUE(chart.HitIndicatorLine(vol, 1, c1, chart.PriceToPixel(volume / 2, 1)));
    EXPECT_FALSE(chart.HitIndicatorLine(vol, 1, c1, chart.PriceToPixel(volume * 1.5f, 1)));
}

TEST_F(KLinePickingTest, PressesPickTheFormulaWhoseNameIsPainted)
{
    CKLineWnd& chart = LinkedChart();
    // With this on, BOLL joins MA instead of taking its place; the two title rows asserted below
    // depend on it.
    chart.SetIndicatorOverlay(1);
    chart.SetIndicator("MA");
    chart.SetIndicator("BOLL");
    ASSERT_EQ(chart.m_mainTitleItems.size(), 2u);
    const paint::Rect ma = chart.m_mainTitleItems[0].front().rect;
    const paint::Rect boll = chart.m_mainTitleItems[1].front().rect;
    EXPECT_EQ(boll.left, ma.right);  // laid out one after the other
    EXPECT_EQ(boll.top, chart.GetPaneTop(0));
    EXPECT_EQ(chart.m_mainTitleItems[1].front().text, "BOLL");

    // The second formula's name where it is painted picks it, and its name
    // item asks the view for the parameter dialog.
    Click(chart, QPoint(boll.left + 2, boll.top + 5));
    EXPECT_EQ(chart.GetSelectedIndicator(), "BOLL");
    EXPECT_EQ(chart.m_nPickedPane, 0);
    // Compares the whole list, so the press must have posted exactly one command.
    EXPECT_EQ(m_view.calls, QStringList{"post 33416"});
    Click(chart, QPoint(boll.right + 40, boll.top + 5));  // past the names
    EXPECT_EQ(chart.GetSelectedIndicator(), "");

    // A sub-pane's name: picked, and the pane becomes the selected one.
    chart.SetPaneCount(3);
    // Read after the pane count is set, since the rectangle has to belong to the three-pane
    // layout.
    const paint::Rect sub = chart.m_panes[2].titleItems.at(0).rect;
    Click(chart, QPoint(sub.left + 1, sub.top + 3));
    EXPECT_EQ(chart.m_nPickedPane, 2);
    EXPECT_EQ(chart.m_nSelectedSubPane, 2);
    // m_subIndicators leaves out the price pane, so pane 2 has index 1.
    EXPECT_EQ(chart.GetSelectedIndicator(), chart.m_subIndicators[1].name);
    // One command from BOLL and one from this name; the press past the names added none.
    EXPECT_EQ(m_view.calls.size(), 2);

    // Right press on the pane's empty plot: nothing picked, the pane stays selected.
    const int y = chart.GetPlotTop(2) + 10;
    chart.OnMouseMove(sub.left + 200, y);
    chart.OnRButtonDown(sub.left + 200, y);
    EXPECT_EQ(chart.GetSelectedIndicator(), "");
    EXPECT_EQ(chart.m_nSelectedSubPane, 2);
}

TEST_F(KLinePickingTest, TitleLabelsFollowThePeriodAndValueItemsWiden)
{
    CKLineWnd& chart = AddChart();
    // This is the stored formula itself, not a copy, so the edits below show up in the labels the
    // chart builds.
    CFormularContent* kdj = GetData()->KLineData().FindFormular("KDJ");
    kdj->fixed.paramCount = 2;
    kdj->periodParams.resize(2);
    // The first parameter differs in each period's entry (9, 10, 11 and so on) while the second
    // stays 3, so a label that ignored the period would be caught.
    for (size_t k = 0; k < std::size(kdj->periodParams[0].values); ++k) {
        kdj->periodParams[0].values[k] = float(9 + k);
        kdj->periodParams[1].values[k] = 3.0f;
    }
    EXPECT_EQ(chart.IndicatorLabel("MACD"), "MACD");
    const QString fiveMinutes = chart.IndicatorLabel("KDJ");
    EXPECT_EQ(fiveMinutes, QStringLiteral("KDJ(%1,3)").arg(GetFormularParamValue(0, 1, *kdj)));
    // Set directly, without loading bars: the label is worked out from the current period on each
    // call.
    chart.m_nPeriod = 5;
    EXPECT_NE(chart.IndicatorLabel("KDJ"), fiveMinutes);
    chart.m_nPeriod = 1;

    // Value items are 100 wide at least; a wider text widens the later ones
    // of the price pane too, and curve-less lines get none.
    chart.SetIndicator("MA");
    ChartIndicator& ma = *chart.m_mainIndicators.at(0);
    AddLine(chart, ma, 0, kLineCurve, 1.0, "A");
    AddLine(chart, ma, 0, kLineSegments, 1.0, "10");
    AddLine(chart, ma, 0, kLineCurve, 1.0, QString(12, QLatin1Char('W')));
    AddLine(chart, ma, 2, kLineIcon, 1.0, "B");
    // The lines were added behind the chart's back, so the title has to be laid out again before
    // its items can be read.
    chart.LayoutMainTitle(false);
    const auto& items = chart.m_mainTitleItems.at(0);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[1].line, 0);
    EXPECT_EQ(items[1].rect.right - items[1].rect.left, 100);
    EXPECT_TRUE(items[1].text.startsWith("A:"));
    const int wide = items[2].rect.right - items[2].rect.left;
    EXPECT_GT(wide, 100);
    // "B" is a short text, yet its item takes over the width of the one before it.
    EXPECT_EQ(items[3].rect.right - items[3].rect.left, wide);
    EXPECT_EQ(items[3].line, 3);
    EXPECT_TRUE(items[0].parametersButton && !items[1].parametersButton);
}

TEST_F(KLinePickingTest, OverlayBarsAndNamesPickTheOverlay)
{
    CKLineWnd& chart = LinkedChart();
    chart.SetOverlayProduct(kSilver);
    ASSERT_EQ(chart.m_overlays.size(), 1u);
    ASSERT_GT(chart.m_overlays[0]->buffer.count, 0);
    const int b = Bar(chart, 30);
    const KLineBuffer& o = chart.m_overlays[0]->buffer;
    const KLineItem* found = nullptr;
    // The overlay has its own buffer, where the same index can mean another time, so the bar under
    // b is found by its time.
    for (int j = o.windowStart; j < o.windowStart + o.count; ++j)
        if (o.bars[size_t(j)].time == chart.BarTimeAt(b))
            found = &o.bars[size_t(j)];
    ASSERT_NE(found, nullptr);
    const KLineItem& bar = *found;
    // The overlay's prices go through ValueToAxis first, because the pane's scale belongs to the
    // main product.
    const int high = chart.PriceToPixel(float(chart.ValueToAxis(bar.high, 0, 0)), 0);
    const int low = chart.PriceToPixel(float(chart.ValueToAxis(bar.low, 0, 0)), 0);
    EXPECT_TRUE(chart.HitOverlayBars(0, Centre(chart, b), (high + low) / 2));
    // Pixel rows grow downwards, so the smaller of the two is the top of the bar and 3 less is
    // above it.
    EXPECT_FALSE(chart.HitOverlayBars(0, Centre(chart, b), std::min(high, low) - 3));

    chart.OnMouseMove(Centre(chart, b), (high + low) / 2);
    chart.OnRButtonDown(Centre(chart, b), (high + low) / 2);
    EXPECT_EQ(chart.m_pPickedOverlay, chart.m_overlays[0].get());
    // Ends the life of the overlay, so o, found and bar must not be used after this.
    chart.OnKeyDown(46);  // Delete removes it
    EXPECT_TRUE(chart.m_overlays.empty());
}
