// The K-line chart's painting, read back from the host's layer images: a
// partial repaint after a tick against a full one, candle fills, overlays,
// the axis levels, the price boxes, the cursor labels and an empty chart.
#include "kline_chart_fixture.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "chart/kline/kline_view_links.h"
#include "data/price_format.h"
#include "data/quote_store.h"

#include <QFontMetrics>
#include <QPainter>

using namespace kline_chart_test;

namespace {

QColor Qc(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

class KLinePaintTest : public KLineChartTest {
protected:
    void TearDown() override
    {
        GetConfig()->SetDisplayOption(295, 0);
        GetConfig()->SetDisplayOption(296, 0);
        KLineChartTest::TearDown();
    }
    QImage Layer(int layer)
    {
        m_host->grab();
        VirtualLayerInfo info;
        m_host->GetLayerInfo(layer, &info);
        return QImage(info.pixels, info.width, info.height, QImage::Format_ARGB32).copy();
    }
    void Push(CKLineWnd& chart, float price)
    {
        const auto quote = kline_records::Quote(kNewest - 10, price, 1.0f);
        ASSERT_TRUE(Store().UpdateCurrentBarFromRecord(kGold, quote.data(), quote.size()));
        chart.UpdateData(kGold, 1);
    }
    static int Row(const CKLineWnd& c, float price) { return c.PriceToPixel(float(c.ValueToAxis(price, 0, -1)), 0); }
    static int Count(const QImage& image, const paint::Rect& r, const QColor& colour)
    {
        int n = 0;
        for (int y = std::max(0, r.top); y < std::min(image.height(), r.bottom); ++y)
            for (int x = std::max(0, r.left); x < std::min(image.width(), r.right); ++x)
                n += image.pixelColor(x, y) == colour ? 1 : 0;
        return n;
    }
    void SetQuote(CKLineWnd& chart, float last, float ask, float bid)
    {
        chart.m_quote.SetF(quote_record::kLast, last);
        chart.m_quote.SetF(quote_record::kSell, ask);
        chart.m_quote.SetF(quote_record::kBuy, bid);
        chart.m_bQuoteValid = true;
        chart.m_buffer.reachesNewest = 1;
    }
};

// The chart's layer 0 painted into a copy of `base`, clipped as the host
// clips a dirty rectangle.
QImage PaintBase(CKLineWnd& chart, QImage base, const paint::Rect* clip)
{
    QPainter painter(&base);
    paint::Dc dc(&painter);
    if (clip)
        dc.SetClipRect(*clip);
    chart.OnDraw(0, &dc);
    return base;
}

TEST_F(KLinePaintTest, ATickRepaintsTheLastBarsExactlyAsAFullRepaint)
{
    for (int style : {int(CKLineWnd::kTower), int(CKLineWnd::kCandles), int(CKLineWnd::kCloseLine)}) {
        SCOPED_TRACE(style);
        CKLineWnd& chart = AddChart();
        chart.SetChartStyle(style);
        chart.UpdateData(kGold, 1);
        QImage blank(kWidth, kHeight, QImage::Format_ARGB32);
        blank.fill(Qt::black);
        QImage shown = PaintBase(chart, blank, nullptr);  // saves the tower's carry
        const int count = chart.m_buffer.count;
        for (float price : {103.7f, 100.2f, 105.9f, 101.4f}) {
            Push(chart, price);
            ASSERT_EQ(chart.m_panes[0].repaintFrom, count - 2) << price;  // only the newest bars
            ASSERT_EQ(chart.m_changeRects[0].size(), 1u);
            shown = PaintBase(chart, shown, &chart.m_changeRects[0][0]);
            EXPECT_EQ(chart.m_panes[0].repaintFrom, -2);
            chart.Redraw();
            EXPECT_TRUE(shown == PaintBase(chart, blank, nullptr)) << price;
        }
        // The whole layer repainted while a tick's mark is pending (the layer
        // rebuilt, another invalidation joined in) still gets every bar.
        Push(chart, 102.0f);
        ASSERT_GT(chart.m_panes[0].repaintFrom, 0);
        const QImage whole = PaintBase(chart, blank, nullptr);
        chart.Redraw();
        EXPECT_TRUE(whole == PaintBase(chart, blank, nullptr));
    }
}

TEST_F(KLinePaintTest, CandleFillsFollowTheTwoOptionsAndWicksReachAStrayClose)
{
    CKLineWnd& chart = AddChart();
    const int b = chart.m_buffer.windowStart + chart.m_buffer.count - 6;
    KLineItem& up = chart.m_buffer.bars[b];
    up.open = 101.0f, up.close = 105.0f, up.high = 105.5f, up.low = 100.5f;
    KLineItem& down = chart.m_buffer.bars[b + 1];
    down.open = 105.0f, down.close = 101.0f, down.high = 105.5f, down.low = 100.5f;
    chart.m_nBarWidth = 9;  // room inside the bodies
    const int mode = GetUserUsageHabit()->m_nUpDownColorMode;
    const QColor rise = Qc(GetColorManager()->GetUpColor(mode));
    const QColor fall = Qc(GetColorManager()->GetDownColor(mode));
    const auto inside = [&](const QImage& image, int bar) {
        return image.pixelColor(chart.BarToX(bar) + 3, (Row(chart, 101.0f) + Row(chart, 105.0f)) / 2);
    };
    const struct {
        int hollowFalling, fillRising;
        bool upFilled, downFilled;
    } rows[] = {{0, 0, false, true}, {0, 1, true, true}, {1, 0, false, false}, {1, 1, true, false}};
    for (const auto& r : rows) {
        GetConfig()->SetDisplayOption(295, r.hollowFalling);
        GetConfig()->SetDisplayOption(296, r.fillRising);
        chart.Redraw();
        const QImage image = Layer(0);
        EXPECT_EQ(inside(image, b) == rise, r.upFilled) << r.hollowFalling << r.fillRising;
        EXPECT_EQ(inside(image, b + 1) == fall, r.downFilled) << r.hollowFalling << r.fillRising;
        EXPECT_EQ(image.pixelColor(chart.BarToX(b), (Row(chart, 101.0f) + Row(chart, 105.0f)) / 2), rise);  // outline
    }
    // Bars with the close above the high: the bar line still reaches the close.
    chart.SetChartStyle(CKLineWnd::kOhlcBars);
    up.high = 103.0f;
    chart.Redraw();
    const QImage bars = Layer(0);
    const int centre = chart.BarToX(b) + chart.m_nBarWidth / 2;
    EXPECT_EQ(bars.pixelColor(centre, Row(chart, 104.5f)), rise);
}

TEST_F(KLinePaintTest, OverlayBarsAppearOnlyAtSharedTimesInTheirColour)
{
    CKLineWnd& chart = AddChart();
    chart.SetOverlayProduct(kSilver);
    ASSERT_EQ(chart.m_overlays.size(), 1u);
    KLineBuffer& overlay = chart.m_overlays[0]->buffer;
    ASSERT_GT(overlay.count, 10);
    const int missing = chart.m_buffer.windowStart + chart.m_buffer.count - 4;
    // The overlay lacks the bar of that time (it comes a second later).
    for (int j = overlay.windowStart; j < overlay.windowStart + overlay.count; ++j)
        if (overlay.bars[j].time == chart.m_buffer.bars[missing].time)
            overlay.bars[j].time += 1;
    chart.Redraw();
    const QImage image = Layer(0);
    const QColor colour = Qc(GetConfig()->OptionColor(1));
    const auto column = [&](int bar) {
        const int x = chart.BarToX(bar);
        return Count(image, paint::Rect(x, chart.GetPlotTop(0), x + chart.m_nBarWidth, chart.GetPlotBottom(0)), colour);
    };
    EXPECT_GT(column(missing - 1), 0);
    EXPECT_EQ(column(missing), 0);
    EXPECT_GT(column(missing + 1), 0);
}

TEST_F(KLinePaintTest, SubPaneLevelsArePinnedAndPricePaneLevelsBelowTheRangeDropped)
{
    CKLineWnd& chart = AddChart();
    chart.SetPaneVisible(1, 1);
    chart.LayoutPanes();
    chart.m_subIndicators[0].name = QStringLiteral("KD");
    chart.m_panes[1].minValue = 10.0;  // KD's levels 0 and 100 lie outside
    chart.m_panes[1].maxValue = 90.0;
    KLinePane& main = chart.m_panes[0];
    main.minValue = 100.0;
    main.maxValue = 106.0;
    main.gridFirst = 99.0;  // below the range: no line, no label
    main.gridStep = 2.0;
    main.gridCount = 4;
    chart.Redraw();
    const QColor grid = Qc(kline_paint::GridColour());
    const int x = chart.BarToX(chart.m_buffer.windowStart) + chart.m_nBarWidth;  // the gap after the first bar
    const QImage base = Layer(0);
    for (double level : {10.0, 20.0, 50.0, 80.0, 90.0}) {
        const int y = kline_geometry::RoundFloatInclusive(float(chart.PriceToY(float(level), 1)));
        EXPECT_EQ(base.pixelColor(x, y), grid) << level;
    }
    const QImage top = Layer(2);
    for (double level : {101.0, 103.0, 105.0})
        EXPECT_EQ(top.pixelColor(x, kline_geometry::RoundFloatInclusive(float(chart.PriceToY(float(level), 0)))), grid)
            << level;
    EXPECT_NE(top.pixelColor(x, kline_geometry::RoundFloatInclusive(float(chart.PriceToY(100.0f, 0)))), grid);
}

TEST_F(KLinePaintTest, PriceBoxesStayInThePlotBandOrVanish)
{
    CKLineWnd& chart = AddChart();
    const float last = chart.m_buffer.bars[chart.m_buffer.windowStart + chart.m_buffer.count - 1].close;
    const int bandTop = chart.GetPaneTop(0) + 22;
    const int bandBottom = chart.GetPaneBottom(0) - 9;
    std::vector<paint::Rect> rects;

    // Absent last prices: no lines, no boxes.
    for (float absent : {0.0f, 0.00001f, g_fMissingValue}) {
        SetQuote(chart, absent, last + 1, last - 1);
        rects.clear();
        chart.CollectPriceLabelRects(rects);
        EXPECT_TRUE(rects.empty()) << absent;
    }

    // A last price far above the range: its box is held at the band's top.
    SetQuote(chart, last * 3, last + 1, last - 1);
    rects.clear();
    chart.CollectPriceLabelRects(rects);
    ASSERT_EQ(rects.size(), 6u);  // three rows, three boxes
    EXPECT_EQ(rects[3].top, bandTop);

    // Ask and bid boxes outside the band are not drawn at all.
    const QColor pen = Qc(kline_paint::SkinColour(0x47CB7B, 0x249D43));
    const paint::Rect whole(0, 0, kWidth, kHeight);
    const auto boxPixels = [&](float ask, float bid, int switches) {
        SetQuote(chart, last, ask, bid);
        chart.m_bAskLine = chart.m_bBidLine = switches;
        chart.Redraw();
        return Count(Layer(2), whole, pen);
    };
    const int lastOnly = boxPixels(last + 1, last - 1, 0);
    EXPECT_GT(lastOnly, 0);
    EXPECT_GT(boxPixels(last + 1, last - 1, 1), lastOnly);
    EXPECT_EQ(boxPixels(last * 3, last / 3, 1), lastOnly);
    (void)bandBottom;
}

TEST_F(KLinePaintTest, AxisLabelsAPriceTagWouldCoverAreLeftOut)
{
    CKLineWnd& chart = AddChart();
    KLinePane& main = chart.m_panes[0];
    main.minValue = 100.0;
    main.maxValue = 106.0;
    main.gridFirst = 101.0;
    main.gridStep = 2.0;
    main.gridCount = 3;
    chart.m_bAskLine = chart.m_bBidLine = 0;
    const QColor ink = Qc(kline_paint::SkinColour(0xFFFFFF, 0x000000));
    // The axis text's pixels in the lower half of a level's label.
    const auto labelInk = [&](float level) {
        const int y = kline_geometry::RoundFloatInclusive(float(chart.PriceToY(level, 0)));
        return Count(Layer(2), paint::Rect(chart.GetAxisLeft(), y + 1, chart.GetAxisRight(), y + 6), ink);
    };
    SetQuote(chart, 0.0f, 0.0f, 0.0f);  // no tag
    chart.Redraw();
    ASSERT_GT(labelInk(103.0f), 0);
    // A last price a few rows above the level: its tag would cover the
    // label's upper part and leave the rest showing under it.
    SetQuote(chart, 103.1f, 104.0f, 102.0f);
    chart.Redraw();
    EXPECT_EQ(labelInk(103.0f), 0) << "partly under the last price's tag";
    EXPECT_GT(labelInk(105.0f), 0) << "clear of it";

    // Levels closer than a label's height: the first is written, the ones
    // that would run into it are not (nothing above its top row).
    SetQuote(chart, 0.0f, 0.0f, 0.0f);
    main.maxValue = 1000.0;
    main.gridStep = 20.0;  // about three rows apart
    chart.Redraw();
    const int cy = QFontMetrics(kline_paint::ConfigFont(kline_paint::kAxisFontSlot)).height();
    const int top = kline_geometry::RoundFloatInclusive(float(chart.PriceToY(101.0f, 0))) - cy / 2;
    EXPECT_GT(labelInk(101.0f), 0);
    EXPECT_EQ(Count(Layer(2), paint::Rect(chart.GetAxisLeft(), top - 6, chart.GetAxisRight(), top), ink), 0);
}

class DraggingOrderLines : public IKLineOrderLines {
public:
    void Rebuild(int32_t) override {}
    bool IsDragging() const override { return dragging; }
    bool dragging = false;
};

TEST_F(KLinePaintTest, CursorLabelsFollowAnOrderLineDragOutsideTheBars)
{
    DraggingOrderLines lines;
    CKLineWnd& chart = AddChart();
    chart.m_pOrderLines = &lines;
    chart.m_bCrossCursor = 1;
    chart.OnMouseEnter();
    const auto labels = [&](int x) {
        chart.m_nCursorX = x;
        chart.m_nCursorY = chart.GetPlotTop(0) + 40;
        chart.m_dCursorY = chart.m_nCursorY;
        std::vector<paint::Rect> rects;
        chart.CollectCursorLabelRects(rects);
        return rects.size();
    };
    const int onBar = chart.BarToX(chart.m_buffer.windowStart + 3) + 2;
    const int pastBars = chart.BarToX(chart.m_buffer.windowStart + chart.m_buffer.count + 5);
    ASSERT_LT(pastBars, chart.GetPlotRight());
    EXPECT_EQ(labels(onBar), 2u);     // value and time
    EXPECT_EQ(labels(pastBars), 0u);  // right space: nothing
    lines.dragging = true;
    EXPECT_EQ(labels(pastBars), 1u);  // the value only
    EXPECT_EQ(labels(onBar), 2u);
    chart.m_pOrderLines = nullptr;
}

TEST_F(KLinePaintTest, AChartWithoutBarsPaintsOnlyItsBackground)
{
    CKLineWnd& chart = AddChart();
    chart.m_buffer.count = 0;
    chart.Redraw();
    const QColor back = Qc(kline_paint::ChartBackColour());
    const paint::Rect whole(0, 0, kWidth, kHeight);
    const int area = kWidth * kHeight;
    EXPECT_EQ(Count(Layer(0), whole, back), area);
    EXPECT_EQ(Count(Layer(2), whole, back), area);
}

}  // namespace
