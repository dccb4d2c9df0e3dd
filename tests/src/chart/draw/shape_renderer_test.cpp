/*
 * Checks the plot geometry, the shape list and the painter dispatch of the chart drawing
 * renderers, then the clipping and raster operations of paint::Dc. The geometry tests work on a
 * renderer whose plot rectangle is set by hand, while the pane and dispatch tests hand it a
 * FakeDrawHost through SetOwner and let it derive the rectangle. Painters sit in a static table
 * keyed by chart kind and tool code, so the dispatch test swaps in a recorder and must put the
 * former entries back. Pixel results are read from a QImage once painting has ended.
 */
#include "chart/draw/shape_renderer.h"
#include "platform/paint/dc.h"
#include "tests/support/fake_draw_host.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

// Plot rectangle (10, 20) - (110, 120): 100 x 100.
CFenShiDrawLine RendererOnSquare()
{
    // No owner is set, since the tests that use this renderer need nothing but the rectangle. Its
    // left and top edges differ, so mixing up x and y offsets shows in the results.
    CFenShiDrawLine r;
    r.SetPlotRect(paint::Rect(10, 20, 110, 120));
    return r;
}

}  // namespace

TEST(ShapeRenderer, PlotRectanglePerKindAndPane)
{
    FakeDrawHost host;
    host.width = 800;
    host.leftMargin = 61;
    host.panes[0] = {0, 300, 0};
    host.panes[1] = {300, 100, 17};
    struct Case {
        ChartKind kind;
        int pane;
        int margin;
        paint::Rect expected;
    };
    // The expected edges are absolute host coordinates. In the first row the right edge is 800 -
    // 66 = 734 and the bottom is 300 - 19 = 281; pane 1 ends at 300 + 100 = 400, which gives 400 -
    // 19 = 381. With margin 0 the K-line plot starts at x = 0 and gives up 61 on the right
    // instead: 800 - 61 = 739.
    const Case cases[] = {
        {kChartTimeSharing, 0, 66, {66, 13, 734, 281}},
        {kChartTimeSharing, 1, 66, {66, 330, 734, 381}},
        {kChartTick, 0, 66, {66, 13, 800, 281}},
        {kChartTick, 1, 0, {0, 330, 734, 381}},
        {kChartKLine, 0, 61, {61, 22, 800, 269}},
        {kChartKLine, 1, 61, {61, 330, 800, 382}},
        {kChartKLine, 0, 0, {0, 22, 739, 269}},  // price axis on the right
    };
    for (const Case& c : cases) {
        // The margin belongs to the host, not the renderer, so it has to be in place before
        // ComputePlotRect asks for it.
        host.leftMargin = c.margin;
        CShapeRenderer r(c.kind);
        r.SetOwner(&host, c.pane);
        const paint::Rect got = r.ComputePlotRect();
        EXPECT_EQ(got.left, c.expected.left) << c.kind << "/" << c.pane;
        EXPECT_EQ(got.top, c.expected.top) << c.kind << "/" << c.pane;
        EXPECT_EQ(got.right, c.expected.right) << c.kind << "/" << c.pane;
        EXPECT_EQ(got.bottom, c.expected.bottom) << c.kind << "/" << c.pane;
    }
}

TEST(ShapeRenderer, ExtendLine)
{
    struct Case {
        const char* what;
        QPoint p1, p2;
        int mode;
        QPoint e1, e2;
    };
    // Mode 0 takes the direction from both points; modes 1 and -1 fix it at 45 degrees through p1,
    // which is why p2 is only a placeholder there. For -1, (60, 50) is 50 right of the left edge
    // and 70 above the bottom, so the sum stays 120: the line meets the top at x = 10 + 20 and the
    // right edge at y = 120 - 20. In the steep case the slope is 8, so the top is met at 55 - 10/8
    // = 53.75 and the bottom at 66.25, cut to 53 and 66.
    const Case cases[] = {
        {"vertical", {50, 60}, {50, 80}, 0, {50, 20}, {50, 120}},
        {"horizontal", {30, 70}, {80, 70}, 0, {10, 70}, {110, 70}},
        {"+45 through the diagonal", {60, 70}, {0, 0}, 1, {10, 120}, {110, 20}},
        {"-45 through an inside point", {60, 50}, {0, 0}, -1, {30, 20}, {110, 100}},
        {"through the bottom-left corner", {10, 120}, {110, 70}, 0, {10, 120}, {110, 70}},
        {"steep, top and bottom", {55, 30}, {65, 110}, 0, {53, 20}, {66, 120}},
    };
    for (const Case& c : cases) {
        CFenShiDrawLine r = RendererOnSquare();
        QPoint p1 = c.p1, p2 = c.p2;
        r.ExtendLine(p1, p2, c.mode);
        EXPECT_EQ(p1, c.e1) << c.what;
        EXPECT_EQ(p2, c.e2) << c.what;
    }
    // A line that misses the rectangle leaves two equal points.
    CFenShiDrawLine r = RendererOnSquare();
    // The line falls one pixel per pixel to the right, so at the right edge x = 110 it is at y =
    // -70, above the top edge 20, and it reaches y = 20 only at x = 200.
    QPoint p1(200, 20), p2(210, 30);
    r.ExtendLine(p1, p2, 0);
    EXPECT_EQ(p1, p2);
    // A zero-size plot rectangle never divides by zero or overflows.
    r.SetPlotRect(paint::Rect(10, 20, 10, 20));
    p1 = QPoint(0, 0);
    p2 = QPoint(1, 1000000);
    r.ExtendLine(p1, p2, 0);
    EXPECT_EQ(p1, p2);
}

TEST(ShapeRenderer, ToLocalWithSlope)
{
    CFenShiDrawLine r = RendererOnSquare();
    QPoint a(20, 100), b(60, 60);
    // Local coordinates count from the bottom-left corner with y upwards: (20, 100) becomes (20 -
    // 10, 120 - 100) = (10, 20) and (60, 60) becomes (50, 60). The slope is then 40 / 40 = 1,
    // positive for a line that rises on screen.
    EXPECT_FLOAT_EQ(r.ToLocalWithSlope(a, b), 1.0f);
    EXPECT_EQ(a, QPoint(10, 20));
    EXPECT_EQ(b, QPoint(50, 60));
    a = QPoint(30, 40);
    b = QPoint(30, 90);
    // A vertical line has no finite slope and yields 0, the same as a flat one, so a caller must
    // tell the two apart by comparing x.
    EXPECT_EQ(r.ToLocalWithSlope(a, b), 0.0f);
}

TEST(ShapeRenderer, MoveShapeKeepsPointsVerticallyInside)
{
    struct Case {
        const char* what;
        int hitType;
        QPoint p1, p2;
        QPoint delta;
        QPoint e1, e2;
    };
    // The limit shortens the move for both points alike, so the shape keeps its form. In the first
    // case p2 would go from 30 to 15, is stopped at 21, and the move of -9 takes p1 from 50 to 41.
    // For the horizontal line only p1 counts: it stops at 21 after -4, and p2 follows to 18, above
    // the plot.
    const Case cases[] = {
        {"second point stops at top + 1", ToolSegment, {30, 50}, {60, 30}, {0, -15}, {30, 41}, {60, 21}},
        {"first point stops at bottom - 1", ToolSegment, {30, 110}, {60, 90}, {0, 20}, {30, 119}, {60, 99}},
        {"one-point: the second is not limited", ToolHorizontal, {30, 25}, {60, 22}, {0, -10}, {30, 21}, {60, 18}},
        {"x is never limited", ToolSegment, {100, 50}, {105, 60}, {50, 0}, {150, 50}, {155, 60}},
    };
    for (const Case& c : cases) {
        CFenShiDrawLine r = RendererOnSquare();
        // The type of the hit shape decides whether one point or both are held inside, so it must
        // be set before MoveShape.
        r.m_hitShape.type = c.hitType;
        QPoint p1 = c.p1, p2 = c.p2;
        r.MoveShape(p1, p2, 200, 200, 200 + c.delta.x(), 200 + c.delta.y());
        EXPECT_EQ(p1, c.e1) << c.what;
        EXPECT_EQ(p2, c.e2) << c.what;
    }
}

TEST(ShapeRenderer, ShapeListAndPlotTest)
{
    CFenShiDrawLine r = RendererOnSquare();
    DrawShape text;
    text.text = QStringLiteral("a");
    text.font.lfWeight = 700;
    // Two segments with equal type and points differ only in colour, which lets the removal below
    // show which one goes.
    r.AddShape({1, 2}, {3, 4}, ToolSegment, 0x0000FF, 0, nullptr);
    r.AddShape({1, 2}, {3, 4}, ToolSegment, 0x00FF00, 0, nullptr);
    r.AddShape({5, 6}, {5, 6}, ToolText, 0xFF0000, 1, &text);
    ASSERT_EQ(r.Shapes().size(), 3u);
    EXPECT_EQ(r.Shapes()[2].text, QStringLiteral("a"));
    EXPECT_EQ(r.Shapes()[2].font.lfWeight, 700);
    // A shape added without a template (nullptr) keeps the default font and does not pick up the
    // weight 700 of the text shape.
    EXPECT_EQ(r.Shapes()[0].font.lfWeight, 0);

    // The key carries type and end points but no colour; removal matches without it. A key of
    // another type at the same points removes nothing.
    DrawShape key;
    key.type = ToolSegment;
    key.x1 = 1, key.y1 = 2, key.x2 = 3, key.y2 = 4;
    r.RemoveShape(key);
    ASSERT_EQ(r.Shapes().size(), 2u);
    EXPECT_EQ(r.Shapes()[0].colour, 0x00FF00u);  // the first of the two went
    key.type = ToolRectangle;
    r.RemoveShape(key);
    EXPECT_EQ(r.Shapes().size(), 2u);

    EXPECT_TRUE(r.PtInPlotRect(10, 20));
    // The right and bottom edges count as inside here, unlike the fill in the dispatch test, which
    // stops one pixel short of them.
    EXPECT_TRUE(r.PtInPlotRect(110, 120));
    EXPECT_FALSE(r.PtInPlotRect(9, 50));
    EXPECT_FALSE(r.PtInPlotRect(50, 121));

    EXPECT_EQ(CShapeRenderer::FibonacciTable().front(), 1);
    EXPECT_EQ(CShapeRenderer::FibonacciTable()[2], 2);
    EXPECT_EQ(CShapeRenderer::FibonacciTable().back(), 6765);
    EXPECT_EQ(r.Pitch(), 8.0);
    CKlineDrawLine k;
    k.SetPitch(7.9);
    // The K-line pitch is cut down to whole pixels, not rounded: 7.9 becomes 7.
    EXPECT_EQ(k.Pitch(), 7.0);
}

namespace {

int g_painted = 0;
QPoint g_from, g_to;
bool g_clipped = false;
void RecordingPainter(CShapeRenderer&, paint::Dc& dc, QPoint p1, QPoint p2, const DrawShape&)
{
    ++g_painted;
    g_from = p1;
    g_to = p2;
    g_clipped = dc.painter()->hasClipping();
    // The fill is larger than the layer, so only the clip set by the dispatcher can bound what
    // appears.
    dc.FillSolidRect(paint::Rect(0, 0, 1000, 1000), 0x0000FF);
}

}  // namespace

TEST(ShapeRenderer, DispatchClipsToThePlotAndRestoresTheClip)
{
    // The recording painter's counts start afresh on every run of the test.
    g_painted = 0;
    g_clipped = false;
    FakeDrawHost host;
    host.panes[0] = {0, 200, 0};
    host.width = 300;
    host.times.assign(10, 0);  // data ends at x = 61 + 80 - 5 on the K-line chart
    // RegisterPainter returns the entry it replaces, which is kept to be registered again at the
    // end. The checks in between are EXPECTs, so a failed one does not skip that step.
    const auto fanPainter = CShapeRenderer::RegisterPainter(kChartKLine, ToolGannFan, &RecordingPainter);
    const auto segmentPainter = CShapeRenderer::RegisterPainter(kChartKLine, ToolSegment, &RecordingPainter);

    CKlineDrawLine r;
    r.SetOwner(&host, 0);
    QImage layer(300, 200, QImage::Format_RGB32);
    layer.fill(Qt::black);
    paint::Dc dc(&layer);
    dc.SetClipRect(paint::Rect(0, 0, 200, 200));

    DrawShape s;
    // None of these codes may reach the recorder, including the negative and the large ones, and
    // the outer clip must survive each call.
    for (int code : {6, 9, 13, 16, 17, 18, 23, -1, 99, 1000}) {
        s.type = code;
        r.DrawObject(&dc, s);
        EXPECT_EQ(dc.painter()->clipRegion(), QRegion(0, 0, 200, 200)) << code;
    }
    EXPECT_EQ(g_painted, 0);

    // The fan paints from its leftmost point and is skipped past the data.
    s.type = ToolGannFan;
    s.x1 = 130, s.y1 = 50, s.x2 = 80, s.y2 = 60;
    r.DrawObject(&dc, s);
    EXPECT_EQ(g_painted, 1);
    EXPECT_EQ(g_from, QPoint(80, 60));
    EXPECT_TRUE(g_clipped);
    // The data ends at 136, so a first point at 137 is past it, even though the second point stays
    // at 80.
    s.x1 = 137;
    r.DrawObject(&dc, s);
    EXPECT_EQ(g_painted, 1);
    EXPECT_EQ(dc.painter()->clipRegion(), QRegion(0, 0, 200, 200));

    // The painter's fill stays inside plot rectangle and outer clip.
    s.type = ToolSegment;
    r.DrawObject(&dc, s);
    dc.ClearClip();
    dc.painter()->end();
    // The plot is (61, 22) - (300, 169); with the outer clip of 200 x 200 that leaves x 61 to 199
    // and y 22 to 168. The pixels tested are two corners inside and one just past each side.
    EXPECT_EQ(layer.pixel(61, 22), qRgb(255, 0, 0));
    EXPECT_EQ(layer.pixel(199, 168), qRgb(255, 0, 0));
    EXPECT_EQ(layer.pixel(60, 22), qRgb(0, 0, 0));
    EXPECT_EQ(layer.pixel(61, 21), qRgb(0, 0, 0));
    EXPECT_EQ(layer.pixel(200, 100), qRgb(0, 0, 0));
    EXPECT_EQ(layer.pixel(100, 169), qRgb(0, 0, 0));
    CShapeRenderer::RegisterPainter(kChartKLine, ToolGannFan, fanPainter);
    CShapeRenderer::RegisterPainter(kChartKLine, ToolSegment, segmentPainter);
}

TEST(PaintDcRasterOps, NotXorPenTwiceRestoresTheLayer)
{
    QImage layer(64, 48, QImage::Format_RGB32);
    // Neighbouring pixels differ, so a pixel not restored exactly shows in the final comparison.
    for (int y = 0; y < layer.height(); ++y)
        for (int x = 0; x < layer.width(); ++x)
            layer.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) & 0xFF));
    const QImage before = layer.copy();
    {
        paint::Dc dc(&layer);
        EXPECT_EQ(dc.SetROP2(paint::R2_NOTXORPEN), paint::R2_COPYPEN);
        dc.SelectPen({paint::PenStyle::Solid, 1, 0xFF00FF});
        // The operation is D = ~(D ^ P), and applying it twice with the same P gives D back. Both
        // passes must therefore draw exactly the same pixels.
        for (int pass = 0; pass < 2; ++pass) {
            dc.MoveTo(3, 4);
            dc.LineTo(60, 40);  // slanted
            dc.MoveTo(2, 30);
            dc.LineTo(50, 30);  // horizontal
            dc.SelectBrush(0x00FFFF);
            dc.Rectangle(paint::Rect(10, 10, 30, 25));
        }
        dc.MoveTo(0, 0);
        dc.LineTo(20, 0);
        EXPECT_EQ(dc.SetROP2(paint::R2_COPYPEN), paint::R2_NOTXORPEN);
        dc.MoveTo(0, 0);
        dc.LineTo(20, 0);
    }
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(layer.pixel(x, 0), qRgb(255, 0, 255)) << x;  // copy pen paints plainly again
    layer.setPixel(0, 0, before.pixel(0, 0));
    // LineTo leaves out its end point, so only x = 0 to 19 need restoring; a painted pixel at x =
    // 20 would fail the comparison below.
    for (int x = 1; x < 20; ++x)
        layer.setPixel(x, 0, before.pixel(x, 0));
    EXPECT_EQ(layer, before);
}

TEST(PaintDcRasterOps, InvertingCopyShowsInkXorBackground)
{
    const COLORREF background = 0x1A1A1A, ink = 0xE51AE5;
    QImage layer(8, 8, QImage::Format_RGB32);
    layer.fill(QColor(0x1A, 0x1A, 0x1A));
    QImage glyph(4, 4, QImage::Format_RGB32);
    glyph.fill(QColor(0xE5, 0x1A, 0xE5));  // COLORREF 0xE51AE5 is r E5, g 1A, b E5
    {
        paint::Dc dc(&layer);
        dc.BitBltInvert(2, 2, 4, 4, glyph, 0, 0);
    }
    // Per channel, E5 ^ 1A = FF and 1A ^ 1A = 00, so the copy shows FF00FF on this background.
    const COLORREF shown = XorColor(ink, background);
    const QRgb expected = qRgb(shown & 0xFF, (shown >> 8) & 0xFF, (shown >> 16) & 0xFF);
    EXPECT_EQ(layer.pixel(3, 3), expected);
    EXPECT_EQ(layer.pixel(1, 1), qRgb(0x1A, 0x1A, 0x1A));
    EXPECT_EQ(expected, qRgb(0xFF, 0x00, 0xFF));  // the object colour comes back
}

TEST(PaintDcRasterOps, ClipStackNarrowsAndRestores)
{
    QImage layer(50, 50, QImage::Format_RGB32);
    layer.fill(Qt::black);
    paint::Dc dc(&layer);
    dc.SaveClip();
    dc.IntersectClipRect(paint::Rect(10, 10, 40, 40));
    dc.SaveClip();
    dc.IntersectClipRect(paint::Rect(30, 0, 50, 20));
    // paint::Rect takes right and bottom, QRegion takes width and height: the overlap (30, 10) -
    // (40, 20) is a 10 x 10 region.
    EXPECT_EQ(dc.painter()->clipRegion(), QRegion(30, 10, 10, 10));
    dc.RestoreClip();
    EXPECT_EQ(dc.painter()->clipRegion(), QRegion(10, 10, 30, 30));
    dc.RestoreClip();
    // Nothing was clipped at the first save, so the restore must switch clipping off, not leave an
    // empty or full-size clip.
    EXPECT_FALSE(dc.painter()->hasClipping());
    dc.RestoreClip();  // unbalanced: harmless
    dc.SaveClip();
    dc.IntersectClipRect(paint::Rect(5, 5, 5, 9));  // empty: nothing shows
    dc.FillSolidRect(paint::Rect(0, 0, 50, 50), 0xFFFFFF);
    dc.RestoreClip();
    dc.painter()->end();
    EXPECT_EQ(layer.pixel(5, 5), qRgb(0, 0, 0));
}

TEST(ShapeRenderer, ExtendLineWithSlopeTakesAnyIntercept)
{
    CFenShiDrawLine r = RendererOnSquare();
    QPoint p1, p2;
    // The intercept is counted upwards from the bottom edge: 120 - 50 = 70.
    r.ExtendLineWithSlope(p1, p2, 50, 0.0f);  // flat through the middle
    EXPECT_EQ(p1, QPoint(10, 70));
    EXPECT_EQ(p2, QPoint(110, 70));
    for (int b : {INT32_MIN, INT32_MAX}) {
        p1 = QPoint(1, 2);
        p2 = QPoint(3, 4);
        // The crossing with a horizontal edge lies near 2.1e9 / 1e-30 = 2e39, beyond the range of
        // both float and int. The points start out different, so their equality has to come from
        // the call, as for a line that misses the plot.
        r.ExtendLineWithSlope(p1, p2, b, 1e-30f);
        EXPECT_EQ(p1, p2) << b;
    }
}
