// Curves and title strips of the K-line chart painted offscreen: the volume
// bars, check boxes that hide and show a line, drawing kinds, the
// anti-aliased path and the formula values a user can write.
#include "app/color/color_manager.h"
#include "app/config/user_usage_habit.h"
#include "kline_mouse_fixture.h"

#include <QFontMetrics>
#include <QImage>

#include <cmath>
#include <cstring>
#include <limits>

namespace kline_chart_test {
namespace {

class KLineCurvesTest : public KLineMouseTest {
protected:
    void TearDown() override
    {
        GetConfig()->SetDisplayOption(292, 0);
        KLineMouseTest::TearDown();
    }
    // Sub-pane 1 with the formula `name`, its lines cleared, range 0..100.
    CKLineWnd& SubPaneChart(const char* name = "KDJ")
    {
        CKLineWnd& chart = LinkedChart();
        chart.SetPaneVisible(1, 1);
        chart.LayoutPanes();
        ChartIndicator& sub = Sub(chart);
        sub.name = QString::fromLatin1(name);
        sub.lines->lineCount = 0;
        return chart;
    }
    static ChartIndicator& Sub(CKLineWnd& chart) { return chart.m_subIndicators[0]; }
    // The charts so far go with their host; the next one starts alone.
    void FreshHost()
    {
        m_host.reset();  // panes outlive their host
        m_charts.clear();
        m_host = std::make_unique<CVirtualScreen>();
        m_host->resize(2 * kWidth + 2000, kHeight);
        for (int layer = 0; layer < 3; ++layer)
            m_host->CreateLayer(layer);
    }
    // Lays the strip out and paints every layer as the host does.
    QImage Paint(CKLineWnd& chart)
    {
        chart.LayoutPaneTitle(false, 1);
        return Repaint(chart);
    }
    QImage Repaint(CKLineWnd& chart)
    {
        chart.m_panes[1].minValue = 0.0;
        chart.m_panes[1].maxValue = 100.0;
        chart.Redraw();
        m_host->InvalidateVirtualWnd(2, &chart);
        return m_host->grab().toImage();
    }
    static COLORREF At(const QImage& image, int x, int y)
    {
        const QRgb p = image.pixel(x, y);
        return RGB(qRed(p), qGreen(p), qBlue(p));
    }
    static int Row(const CKLineWnd& chart, double v) { return chart.PriceToPixel(float(v), 1); }
    // Pixels of `colour` in a column between two rows.
    static int CountInColumn(const QImage& image, int x, int top, int bottom, COLORREF colour)
    {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            n += At(image, x, y) == colour;
        return n;
    }
};

TEST_F(KLineCurvesTest, VolumeBarsByDirectionAndTheirStickLineNotDrawnTwice)
{
    CKLineWnd& chart = SubPaneChart("VOL");
    const int first = chart.m_buffer.windowStart;
    // Three bars: rising, falling, flat; volume 60 each.
    for (int i = 0; i < 3; ++i) {
        KLineItem& bar = chart.m_buffer.bars[first + i];
        bar.open = 100.0f;
        bar.close = i == 0 ? 101.0f : i == 1 ? 99.0f : 100.0f;
        bar.volume = 60.0f;
    }
    // The formula's own volume-stick line at 30: not drawn over the bars.
    AddLine(chart, Sub(chart), 1, kLineCurve, 30.0, "VOLS").colour = 0x00FFFF;
    const QImage image = Paint(chart);
    const CColorManager* colours = GetColorManager();
    const int mode = GetUserUsageHabit()->m_nUpDownColorMode;
    const COLORREF rise = colours->GetUpColor(mode);
    const COLORREF fall = colours->GetDownColor(mode);
    const COLORREF flat = colours->m_nSkin == 1 ? 0x333333 : 0xD7D1C7;
    const int top = Row(chart, 60.0);
    const int mid = (top + Row(chart, 0.0)) / 2;
    const int w = chart.m_nBarWidth;
    ASSERT_GE(w, 3);
    // Rising: outlined, hollow inside.
    EXPECT_EQ(At(image, chart.BarToX(first), mid), rise);
    EXPECT_NE(At(image, chart.BarToX(first) + w / 2, mid), rise);
    // Falling: filled.
    EXPECT_EQ(At(image, chart.BarToX(first + 1) + w / 2, mid), fall);
    // Flat: outlined in the flat colour.
    EXPECT_EQ(At(image, chart.BarToX(first + 2), mid), flat);
    EXPECT_NE(At(image, chart.BarToX(first + 2) + w / 2, mid), flat);
    // Nowhere the stick line's colour.
    for (int x = chart.BarToX(first); x < chart.BarToX(first + 10); ++x)
        EXPECT_EQ(CountInColumn(image, x, chart.GetPlotTop(1), chart.GetPlotBottom(1), 0x00FFFF), 0) << x;
}

TEST_F(KLineCurvesTest, UncheckingALineHidesItsCurveAndCheckingRestoresIt)
{
    CKLineWnd& chart = SubPaneChart();
    AddLine(chart, Sub(chart), 0, kLineCurve, 50.0, "K").colour = 0x00FFFF;
    // A drawing-function line has no check box and always shows.
    IndicatorLine& poly = AddLine(chart, Sub(chart), 0, kLinePolyline, 0.0, "P");
    poly.colour = 0xFF00FF;
    const int first = chart.m_buffer.windowStart;
    poly.value.points = {{first + 2, 20.0}, {first + 30, 20.0}};
    QImage image = Paint(chart);
    const int x = Centre(chart, first + 10);
    ASSERT_EQ(chart.m_panes[1].titleItems.size(), 2u);  // name and K only
    EXPECT_EQ(At(image, x, Row(chart, 50.0)), 0x00FFFFu);
    EXPECT_EQ(At(image, x, Row(chart, 20.0)), 0xFF00FFu);

    const paint::Rect box = chart.m_panes[1].titleItems[1].rect;
    Click(chart, QPoint(box.left + 5, box.top + 5));
    ASSERT_EQ(chart.m_panes[1].titleItems[1].toggle, 0);
    image = Repaint(chart);
    EXPECT_NE(At(image, x, Row(chart, 50.0)), 0x00FFFFu);
    EXPECT_EQ(At(image, x, Row(chart, 20.0)), 0xFF00FFu);
    // The item reads "K:---" in the line's colour: its pixels change.
    Click(chart, QPoint(box.left + 5, box.top + 5));
    image = Repaint(chart);
    EXPECT_EQ(At(image, x, Row(chart, 50.0)), 0x00FFFFu);
}

TEST_F(KLineCurvesTest, APartialRepaintOfTheNewestBarsMatchesTheFullOne)
{
    for (int smooth : {0, 1}) {
        SCOPED_TRACE(smooth);
        GetConfig()->SetDisplayOption(292, smooth);
        CKLineWnd& chart = SubPaneChart();
        IndicatorLine& line = AddLine(chart, Sub(chart), 0, kLineCurve, 0.0, "K");
        line.colour = 0x00FFFF;
        for (int k = 0; k < line.capacity - 1; ++k)
            line.buffer[size_t(k)] = 20.0 + (k % 7) * 9.0;  // steep zig-zag
        const QImage full = Paint(chart);
        // Only the two newest bars are repainted, as after a tick.
        const int count = chart.m_buffer.count;
        chart.m_panes[1].repaintFrom = count - 2;
        const int from = chart.BarToX(chart.m_buffer.windowStart + count - 2);
        const paint::Rect dirty(from, chart.GetPlotTop(1), chart.GetPlotRight(), chart.GetPlotBottom(1));
        m_host->InvalidateVirtualWnd(0, &chart, &dirty);
        const QImage partial = m_host->grab().toImage();
        for (int y = dirty.top; y < dirty.bottom; ++y)
            for (int x = dirty.left; x < dirty.right; ++x)
                ASSERT_EQ(partial.pixel(x, y), full.pixel(x, y)) << x << "," << y;
        FreshHost();
    }
}

TEST_F(KLineCurvesTest, SegmentExtendedBothWaysRunsFromTheFirstToTheLastShownBar)
{
    CKLineWnd& chart = SubPaneChart();
    const int first = chart.m_buffer.windowStart;
    const int last = first + chart.m_buffer.count - 1;
    IndicatorLine& line = AddLine(chart, Sub(chart), 0, kLineSegments, 0.0, "11");
    line.colour = 0x00FFFF;
    line.value.points = {{first + 20, 40.0}, {first + 30, 40.0}};
    // Two points on one bar: drawn unextended (no division by zero).
    IndicatorLine& same = AddLine(chart, Sub(chart), 0, kLineSegments, 0.0, "11");
    same.colour = 0xFF00FF;
    same.value.points = {{first + 25, 70.0}, {first + 25, 80.0}};
    const QImage image = Paint(chart);
    EXPECT_EQ(At(image, Centre(chart, first), Row(chart, 40.0)), 0x00FFFFu);
    EXPECT_EQ(At(image, Centre(chart, last) - 1, Row(chart, 40.0)), 0x00FFFFu);  // a line leaves its end pixel
    EXPECT_EQ(At(image, Centre(chart, first + 25), Row(chart, 75.0)), 0xFF00FFu);
    EXPECT_NE(At(image, Centre(chart, first + 10), Row(chart, 75.0)), 0xFF00FFu);
}

TEST_F(KLineCurvesTest, IconNumbersAreClamped)
{
    const struct {
        const char* text;
        int resource;
    } cases[] = {{"0", 468}, {"-7", 468}, {"1", 468}, {"5", 472}, {"14", 481}, {"15", 481},
                 {"99999999999999999999", 468}, {"abc", 468}, {"", 468}};
    for (const auto& c : cases)
        EXPECT_EQ(CKLineWnd::IconResource(QString::fromLatin1(c.text)), c.resource) << c.text;
}

TEST_F(KLineCurvesTest, AntiAliasingBlendsThinLinesOnlyAndNotWhileDragging)
{
    // A shallow line from 20 to 60 over 40 bars: rows fall between pixels.
    const auto paintWith = [&](int thickness, bool dragging) {
        CKLineWnd& chart = SubPaneChart();
        IndicatorLine& line = AddLine(chart, Sub(chart), 0, kLineCurve, 0.0, "K");
        line.colour = 0x00FFFF;
        line.drawWord2 = thickness;
        const int first = chart.m_buffer.windowStart;
        for (int k = 0; k < first + chart.m_buffer.count; ++k)
            line.buffer[size_t(k)] = 20.0 + std::max(0, k - first) * 0.73;
        chart.m_bAxisDragging = dragging ? 1 : 0;
        const QImage image = Paint(chart);
        chart.m_bAxisDragging = 0;
        // Pixels between the background and the line colour.
        int blended = 0;
        const COLORREF back = At(image, chart.GetLeftMargin() + 2, chart.GetPlotBottom(1) - 2);
        for (int x = Centre(chart, first + 2); x < Centre(chart, first + 30); ++x)
            for (int y = chart.GetPlotTop(1); y < chart.GetPlotBottom(1); ++y) {
                const COLORREF c = At(image, x, y);
                // Yellow over the grey background: red and green alike, blue below them.
                blended += c != 0x00FFFF && GetRValue(c) == GetGValue(c) && GetBValue(c) < GetRValue(c) &&
                           GetRValue(c) > GetRValue(back);
            }
        FreshHost();
        return blended;
    };
    GetConfig()->SetDisplayOption(292, 1);
    EXPECT_GT(paintWith(1, false), 10);
    EXPECT_EQ(paintWith(2, false), 0);  // the painter's pen
    EXPECT_EQ(paintWith(1, true), 0);
    GetConfig()->SetDisplayOption(292, 0);
    EXPECT_EQ(paintWith(1, false), 0);
}

TEST_F(KLineCurvesTest, ValuesAFormulaCanWriteDrawNothingOutside)
{
    // NaN, infinities and huge values, points at any bar, any stick width,
    // icon text and part colour, up to 64 lines: painted without a fault
    // (the sanitizer build reads outside nothing).
    CKLineWnd& chart = SubPaneChart();
    GetConfig()->SetDisplayOption(292, 1);
    const int first = chart.m_buffer.windowStart;
    const int n = first + chart.m_buffer.count;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<LooseValue> points = {{-5, 1.0},        {first + 1, nan}, {first + 2, 1e300},
                                            {n + 1000000, 1}, {first + 3, -inf}, {first + 4, 50.0},
                                            {first + 5, 1e30}, {1 << 30, 2.0},   {first + 6, 60.0}};
    for (int l = 0; l < IndicatorLines::kMaxLines; ++l) {
        const int style = l % 8 == 7 ? 108 : l % 8;
        const int kind = l / 8 % 8;
        IndicatorLine& line = AddLine(chart, Sub(chart), style, kind, 0.0, l % 3 ? "zz" : "11");
        line.drawWord2 = l % 4 == 0 ? -5 : l;
        line.colour = int32_t(0x80000000u | uint32_t(l * 0x010203));
        for (int k = 0; k < n; ++k)
            line.buffer[size_t(k)] = k % 5 == 0 ? nan : k % 5 == 1 ? inf : k % 5 == 2 ? -1e300 : k % 5 == 3 ? 1e20 : 30.0;
        line.value.points = points;
        if (kind == kLineSticks) {
            line.value.stickWidths = new float[size_t(line.value.lastBar) + 1];
            for (int k = 0; k <= line.value.lastBar; ++k)
                line.value.stickWidths[k] = k % 3 == 0 ? std::numeric_limits<float>::quiet_NaN() : k % 3 == 1 ? 1e30f : -4.0f;
            line.value.hollow = l % 2;
        }
        if (kind == kLineParts) {
            line.value.partColours = new int[size_t(line.value.lastBar) + 1];
            for (int k = 0; k <= line.value.lastBar; ++k)
                line.value.partColours[k] = -k * 7919;
        }
    }
    // A line whose valid range lies past its buffer reads nothing beyond it.
    IndicatorLine& broken = Sub(chart).lines->lines[0];
    broken.value.lastBar = n + 500;
    const QImage image = Paint(chart);
    EXPECT_FALSE(image.isNull());
}

TEST_F(KLineCurvesTest, TitleValueItemsWidenAfterAWideValueAndFollowTheCursor)
{
    CKLineWnd& chart = LinkedChart();
    chart.SetIndicator("MA");
    ChartIndicator& ma = *chart.m_mainIndicators.at(0);
    ma.lines->lineCount = 0;
    AddLine(chart, ma, 0, kLineCurve, 1.0, "A");
    IndicatorLine& wide = AddLine(chart, ma, 0, kLineCurve, 1.0, "WIDE_VALUE_NAME");
    AddLine(chart, ma, 0, kLineCurve, 2.5, "C");
    chart.LayoutMainTitle(false);
    const auto& items = chart.m_mainTitleItems.at(0);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[1].rect.Width(), 100);
    const int w = items[2].rect.Width();
    EXPECT_GT(w, 100);
    EXPECT_EQ(items[3].rect.Width(), w);  // later items take the larger width
    EXPECT_EQ(items[3].rect.left, items[2].rect.right);

    // The values shown are those of the bar under the cross cursor.
    const int bar = chart.m_buffer.windowStart + 5;
    wide.buffer[size_t(bar)] = 7.0;
    EXPECT_FALSE(chart.m_mainTitleItems.at(0)[2].text.contains(QStringLiteral(":7")));
    chart.m_bCrossCursor = 1;
    chart.OnMouseMove(Centre(chart, bar), chart.GetPlotTop(0) + 40);
    EXPECT_TRUE(chart.m_mainTitleItems.at(0)[2].text.contains(QStringLiteral(":7")))
        << chart.m_mainTitleItems.at(0)[2].text.toStdString();
}

// A sub-pane's values stop before the value axis: the values that fit are
// painted whole, the others not at all; nothing of the strip reaches the
// axis column. The toggles stay with their lines.
TEST_F(KLineCurvesTest, ASubPaneTitleStopsBeforeTheValueAxis)
{
    CKLineWnd& chart = SubPaneChart();
    constexpr COLORREF kValueColour = 0x00FFFF;
    for (const char* name : {"DIF", "DEA", "MACD", "K", "D", "J"})
        AddLine(chart, Sub(chart), 1, kLineCurve, 50.0 + std::strlen(name), QString::fromLatin1(name)).colour =
            kValueColour;
    const QImage image = Paint(chart);
    const std::vector<TitleItem>& items = chart.m_panes[1].titleItems;
    ASSERT_EQ(items.size(), 7u);
    const int right = chart.GetPlotRight();
    const QFontMetrics metrics(chart.ChartTextFont());
    int shown = 0;
    for (size_t i = 1; i < items.size(); ++i) {
        const TitleItem& item = items[i];
        EXPECT_EQ(item.line, int(i) - 1);
        if (item.rect.IsEmpty())
            continue;
        ++shown;
        EXPECT_LE(item.rect.right, right) << item.text.toStdString();
        EXPECT_LE(item.rect.left + CKLineWnd::kTitleCheckBoxWidth + metrics.horizontalAdvance(item.text), right)
            << item.text.toStdString();
    }
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, 6) << "the fixture's chart is too wide to show the fault";

    // The picture: value ink in the strip up to the last shown item's text,
    // none from the axis column on.
    const int top = chart.GetPaneTop(1), bottom = top + kline_geometry::kTitleBand;
    int inkRight = -1;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.width() && x < chart.m_nWidth; ++x)
            if (At(image, x, y) == kValueColour)
                inkRight = std::max(inkRight, x);
    const TitleItem& last = items[size_t(shown)];
    EXPECT_GT(inkRight, last.rect.left + CKLineWnd::kTitleCheckBoxWidth);
    EXPECT_LT(inkRight, right);
}

TEST_F(KLineCurvesTest, LabelsShowParametersOfTheChartsPeriod)
{
    CKLineWnd& chart = LinkedChart();
    auto f = std::make_unique<CFormularContent>();
    f->name = QStringLiteral("P2");
    f->fixed.paramCount = 2;
    f->periodParams.resize(2);
    for (int c = 0; c < kPeriodSlotCount; ++c) {
        f->periodParams[0].values[c] = float(10 + c);
        f->periodParams[1].values[c] = 3.0f;
    }
    formula::RegisterBarStoreFormulas().AddFormular(f);
    EXPECT_EQ(chart.IndicatorLabel(QStringLiteral("KDJ")), QStringLiteral("KDJ"));  // no parameters
    chart.m_nPeriod = 1;  // slot 2
    EXPECT_EQ(chart.IndicatorLabel(QStringLiteral("P2")), QStringLiteral("P2(12,3)"));
    chart.m_nPeriod = 5;  // slot 8
    EXPECT_EQ(chart.IndicatorLabel(QStringLiteral("P2")), QStringLiteral("P2(18,3)"));
}

TEST_F(KLineCurvesTest, MainPaneCurvesHideWhileAnOverlayIsShown)
{
    CKLineWnd& chart = LinkedChart();
    chart.SetIndicator("MA");
    constexpr COLORREF kOdd = 0x1F3F7F;
    AddLine(chart, *chart.m_mainIndicators.at(0), 0, kLineCurve, 103.0, "MA1").colour = kOdd;
    chart.LayoutMainTitle(false);
    const auto curvePixels = [&](const QImage& image) {
        int n = 0;
        for (int x = chart.GetLeftMargin(); x < chart.GetPlotRight(); ++x)
            n += CountInColumn(image, x, chart.GetPlotTop(0), chart.GetPlotBottom(0), kOdd);
        return n;
    };
    EXPECT_GT(curvePixels(Repaint(chart)), 0);
    chart.SetOverlayProduct(kSilver);
    ASSERT_FALSE(chart.m_overlays.empty());
    EXPECT_EQ(curvePixels(Repaint(chart)), 0);
}

TEST_F(KLineCurvesTest, OverlayStripListsTheOverlaysWithoutValues)
{
    CKLineWnd& chart = LinkedChart();
    chart.SetIndicator("MA");
    AddLine(chart, *chart.m_mainIndicators.at(0), 0, kLineCurve, 1.5, "MA1");
    chart.LayoutMainTitle(false);
    std::vector<paint::Rect> plain;
    chart.CollectMainTitleRects(plain);
    EXPECT_EQ(plain.size(), 2u);
    chart.SetOverlayProduct(kSilver);
    std::vector<paint::Rect> overlaid;
    chart.CollectMainTitleRects(overlaid);
    ASSERT_EQ(overlaid.size(), 1u);
    EXPECT_EQ(overlaid[0].left, chart.GetLeftMargin());
    EXPECT_EQ(overlaid[0].Height(), 13);
    // The overlay's name follows the product-label mode.
    SymbolInfo silver;
    ASSERT_TRUE(GetData()->Dict().GetSymbolInfo(kSilver, silver));
    GetConfig()->m_nNameDisplay = 2;
    EXPECT_EQ(chart.OverlayTitleName(0), silver.code);
    GetConfig()->m_nNameDisplay = 0;
    EXPECT_EQ(chart.OverlayTitleName(0), silver.name);
    // The strip paints without the indicator's items.
    EXPECT_FALSE(Repaint(chart).isNull());
}

}  // namespace
}  // namespace kline_chart_test
