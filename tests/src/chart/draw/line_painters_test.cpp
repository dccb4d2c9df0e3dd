/*
 * Paints line tools on black layers and reads back the red pixels, so a check rests on what was
 * inked. The first test calls painters directly to see the limits they keep themselves; the others
 * go through DrawObject. The regression tests take slope and intercepts from ComputeRegression on
 * a fake chart, then hold painting, hit testing and handles to those same lines. A renderer that
 * takes its plot from a host needs SetOwner and then UpdatePlotRect before it paints or fits.
 */
#include "chart/draw/shape_hit_test.h"
#include "chart/draw/shape_renderer.h"
#include "platform/paint/dc.h"
#include "tests/support/fake_draw_host.h"

#include <gtest/gtest.h>

#include <QImage>

#include <functional>

namespace {

// COLORREF keeps red in its lowest byte, QRgb in its third, so the same red is written differently
// here and in kInkRgb. Change both together, or InkIn counts nothing.
constexpr COLORREF kInk = 0x0000FF;  // red
const QRgb kInkRgb = qRgb(255, 0, 0);

// Pixels of the ink in the rectangle [x0, x1] x [y0, y1].
int InkIn(const QImage& image, int x0, int y0, int x1, int y1)
{
    int n = 0;
    // Cut to the image, so callers may pass rectangles that reach past it. An empty range, such as
    // y1 = -1, counts 0. Only exact matches with the ink count; a blended pixel does not.
    for (int y = std::max(0, y0); y <= std::min(image.height() - 1, y1); ++y)
        for (int x = std::max(0, x0); x <= std::min(image.width() - 1, x1); ++x)
            n += image.pixel(x, y) == kInkRgb;
    return n;
}

// A painter called straight on a black layer, without the dispatch's clip:
// what shows is what the painter decides itself. Plot (10, 20) - (110, 120).
QImage PaintDirect(const std::function<void(CShapeRenderer&, paint::Dc&)>& paint)
{
    // No host is attached: the plot rectangle is set by hand, so UpdatePlotRect has no part in
    // these cases.
    CFenShiDrawLine r;
    r.SetPlotRect(paint::Rect(10, 20, 110, 120));
    QImage layer(160, 160, QImage::Format_RGB32);
    layer.fill(Qt::black);
    {
        paint::Dc dc(&layer);
        paint(r, dc);
    }
    return layer;
}

}  // namespace

TEST(LinePainters, WhatEachPainterDecides)
{
    struct PixelCase {
        const char* what;
        std::function<void(CShapeRenderer&, paint::Dc&)> paint;
        QPoint inked;    // (-1, -1): nothing may be painted anywhere
        // Must differ from the ink; not read when inked is (-1, -1).
        QPoint blank;
    };
    // Right and bottom borders lie outside the plot: with right = 110 the last inked column is
    // 109. Most blank points lie on the shape's own line, past the place where it must stop. The
    // slanted segment falls 2.5 px in y per px in x: at x = 90 it is at y = 25, inside; at x = 93
    // it is at 17, above the top at 20. The up 45 line through (100, 60) keeps x + y = 160, so
    // (95, 65) shows that it does not run back to the left.
    const PixelCase cases[] = {
        {"segment out to the right ends at the border",
         [](CShapeRenderer& r, paint::Dc& dc) { r.DrawSegment(dc, kInk, 50, 70, 150, 70); }, {109, 70}, {110, 70}},
        {"segment out to the right does not run left",
         [](CShapeRenderer& r, paint::Dc& dc) { r.DrawSegment(dc, kInk, 50, 70, 150, 70); }, {50, 70}, {49, 70}},
        {"slanted segment out at the top ends at the border",
         [](CShapeRenderer& r, paint::Dc& dc) { r.DrawSegment(dc, kInk, 60, 100, 100, 0); }, {90, 25}, {93, 17}},
        {"segment with both ends outside",
         [](CShapeRenderer& r, paint::Dc& dc) { r.DrawSegment(dc, kInk, 0, 70, 130, 70); }, {-1, -1}, {}},
        {"vertical line left of the plot",
         [](CShapeRenderer& r, paint::Dc& dc) { r.DrawVerticalLine(dc, paint::PenStyle::Solid, kInk, 5, 50); },
         {-1, -1}, {}},
        {"vertical line whatever its y",
         [](CShapeRenderer& r, paint::Dc& dc) { r.DrawVerticalLine(dc, paint::PenStyle::Solid, kInk, 50, 300); },
         {50, 20}, {50, 19}},
        {"horizontal line below the plot",
         [](CShapeRenderer& r, paint::Dc& dc) { r.DrawHorizontalLine(dc, paint::PenStyle::Solid, kInk, 50, 121); },
         {-1, -1}, {}},
        {"up 45 near the right border stops there",
         [](CShapeRenderer& r, paint::Dc& dc) { r.DrawUp45Line(dc, kInk, 100, 60, 0, 0); }, {105, 55}, {95, 65}},
        {"up 45 near the top border stops there",
         [](CShapeRenderer& r, paint::Dc& dc) { r.DrawUp45Line(dc, kInk, 60, 30, 0, 0); }, {65, 25}, {55, 35}},
        {"up 45 from outside is the whole line",
         [](CShapeRenderer& r, paint::Dc& dc) { r.DrawUp45Line(dc, kInk, 0, 130, 0, 0); }, {60, 70}, {5, 125}},
        {"down 45 runs down to the right",
         [](CShapeRenderer& r, paint::Dc& dc) { r.DrawDown45Line(dc, {60, 60}, {}, kInk); }, {70, 70}, {50, 50}},
        {"straight line reaches the left border",
         [](CShapeRenderer& r, paint::Dc& dc) { r.DrawStraightLine(dc, {50, 60}, {70, 80}, kInk); }, {10, 20}, {9, 19}},
        {"straight line of one point",
         [](CShapeRenderer& r, paint::Dc& dc) { r.DrawStraightLine(dc, {50, 60}, {50, 60}, kInk); }, {-1, -1}, {}},
        {"parallels of one x",
         [](CShapeRenderer& r, paint::Dc& dc) { r.DrawParallelLines(dc, {50, 60}, {50, 90}, kInk); }, {-1, -1}, {}},
        {"parallels: the line shifted down",
         [](CShapeRenderer& r, paint::Dc& dc) { r.DrawParallelLines(dc, {40, 100}, {60, 80}, kInk); }, {50, 110}, {50, 100}},
        {"rectangle placed bottom-right first, cut on the right: edge on the border",
         [](CShapeRenderer& r, paint::Dc& dc) { r.DrawRectangle(dc, {150, 100}, {50, 50}, kInk); }, {109, 75}, {80, 75}},
        {"rectangle cut: its top edge",
         [](CShapeRenderer& r, paint::Dc& dc) { r.DrawRectangle(dc, {150, 100}, {50, 50}, kInk); }, {80, 50}, {111, 50}},
        {"rectangle wholly outside",
         [](CShapeRenderer& r, paint::Dc& dc) { r.DrawRectangle(dc, {120, 130}, {150, 150}, kInk); }, {-1, -1}, {}},
    };
    for (const PixelCase& c : cases) {
        const QImage layer = PaintDirect(c.paint);
        // The mark for "nothing painted": the whole 160 x 160 layer is searched, and the continue
        // keeps pixel() from being asked for (-1, -1), which is no pixel of the image.
        if (c.inked.x() < 0) {
            EXPECT_EQ(InkIn(layer, 0, 0, 159, 159), 0) << c.what;
            continue;
        }
        EXPECT_EQ(layer.pixel(c.inked), kInkRgb) << c.what;
        EXPECT_NE(layer.pixel(c.blank), kInkRgb) << c.what;
    }
}

TEST(LinePainters, DispatchRowsPaintOnEveryKind)
{
    FakeDrawHost host;
    host.width = 300;
    host.panes[0] = {0, 200, 0};
    for (ChartKind kind : {kChartKLine, kChartTimeSharing, kChartTick}) {
        CShapeRenderer r(kind);
        r.SetOwner(&host, 0);
        // Must follow SetOwner, since the plot is worked out from the host, and differs by kind.
        r.UpdatePlotRect();
        const paint::Rect plot = r.PlotRect();
        for (int code : {ToolSegment, ToolHorizontal, ToolVertical, ToolUp45, ToolParallel, ToolRectangle,
                         ToolStraightLine, ToolDown45}) {
            QImage layer(300, 200, QImage::Format_RGB32);
            layer.fill(Qt::black);
            DrawShape s;
            s.type = code;
            // The two points differ in x and in y on purpose: parallels of one x and a straight
            // line of one point paint nothing, which would fail the ink check below.
            s.x1 = 100, s.y1 = 100, s.x2 = 150, s.y2 = 80;
            s.colour = kInk;
            {
                paint::Dc dc(&layer);
                r.DrawObject(&dc, s);
            }
            EXPECT_GT(InkIn(layer, plot.left, plot.top, plot.right, plot.bottom), 0) << kind << "/" << code;
            // The rows above the plot stay black even for the vertical line, which fills the
            // plot's height whatever its y.
            EXPECT_EQ(InkIn(layer, 0, 0, 299, plot.top - 1), 0) << kind << "/" << code;
        }
    }
}

namespace {

// Five rising bars 20 px apart from x = 40; bar 2 has the highest high,
// bar 1 the lowest low. Prices 90 to 110 over a 300 px pane: 15 px each.
void RisingBars(FakeDrawHost& host)
{
    host.width = 400;
    host.leftMargin = 20;
    host.panes[0] = {0, 300, 0};
    host.firstX = 40;
    host.pitch = 20.0;
    host.times.assign(5, 0);
    // Prices rise by 2 a bar, so the fit runs exactly through them. Bar 2's high is 5 above its
    // price and bar 1's low 3 below, against 1 for the other highs and lows, so those two bars
    // decide the outer lines.
    host.prices = {95, 97, 99, 101, 103};
    host.highs = {96, 98, 104, 102, 104};
    host.lows = {94, 94, 98, 100, 102};
}

// Goes through DrawObject, which picks the painter by type. The layer has the size of the
// RisingBars pane and starts black, so two results can be compared as whole images.
QImage PaintShape(CShapeRenderer& r, int type, QPoint p1, QPoint p2)
{
    QImage layer(400, 300, QImage::Format_RGB32);
    layer.fill(Qt::black);
    DrawShape s;
    s.type = type;
    s.x1 = p1.x(), s.y1 = p1.y(), s.x2 = p2.x(), s.y2 = p2.y();
    s.colour = kInk;
    paint::Dc dc(&layer);
    r.DrawObject(&dc, s);
    return layer;
}

}  // namespace

TEST(Regression, LinesThroughTheExtremesOfARisingSeries)
{
    FakeDrawHost host;
    RisingBars(host);
    CKlineDrawLine r;
    r.SetOwner(&host, 0);
    r.UpdatePlotRect();
    // The range takes the five bars: from x = 40 up to, not including, 140.
    float slope = 0;
    int upper = 0, middle = 0, lower = 0;
    ASSERT_TRUE(r.ComputeRegression(40, 140, slope, upper, middle, lower));
    EXPECT_NEAR(slope, -1.5f, 1e-4);  // 2 price units (30 px) up per bar (20 px)
    // The intercepts are pixel rows at x = 0. Bar 0 at x = 40 with price 95 lies at y = 225, so
    // middle is about 225 + 60 = 285. Bar 2's high gives upper 90 + 120 = 210, and bar 1's low
    // gives lower 240 + 90 = 330. Truncation can cost a pixel, hence the tolerance of 1 below.
    const auto yAt = [&](int x, int b) { return CShapeRenderer::Trunc(float(x) * slope) + b; };
    EXPECT_NEAR(yAt(80, upper), host.PriceToY(104, 0), 1.0);  // through bar 2's high
    EXPECT_NEAR(yAt(60, lower), host.PriceToY(94, 0), 1.0);   // through bar 1's low
    // Rows grow downwards, so the line of higher prices has the smaller intercept.
    EXPECT_LT(upper, middle);
    EXPECT_GT(lower, middle);

    // The band paints the three lines between its points; the upper one
    // touches the highest high.
    const QImage band = PaintShape(r, ToolRegressionBand, {40, 0}, {140, 0});
    EXPECT_GT(InkIn(band, 79, int(host.PriceToY(104, 0)) - 1, 81, int(host.PriceToY(104, 0)) + 1), 0);
    EXPECT_GT(InkIn(band, 59, int(host.PriceToY(94, 0)) - 1, 61, int(host.PriceToY(94, 0)) + 1), 0);
    // The band ends at its right point, x = 140. Both points were given y = 0, so the inked rows
    // come from the fit and not from the points.
    EXPECT_EQ(InkIn(band, 141, 0, 399, 299), 0);

    // Placed right to left the K-line chart paints and hits it from the left.
    EXPECT_EQ(PaintShape(r, ToolRegressionBand, {140, 0}, {40, 0}), band);
    // The shape is stored with its right point first, so the hit test has to cope with the
    // reversed order as the painter does.
    r.AddShape({140, 0}, {40, 0}, ToolRegressionBand, kInk, 0, nullptr);
    EXPECT_TRUE(r.HitTest(100, yAt(100, middle)));
    // At x = 100 the lines lie near y = 60, 135 and 180. A point 10 px below the middle one is
    // between two lines and hits neither: the band's inside does not count.
    EXPECT_FALSE(r.HitTest(100, yAt(100, middle) + 10));
    EXPECT_FALSE(r.HitTest(150, yAt(150, middle)));  // the band stops at its end

    // The handles sit on the middle line.
    DrawShape s = r.Shapes()[0];
    // Without a Dc the call still fills m_rcHandle, which is all that is read here. Handle 0
    // belongs to the first point placed, here the right one, although the band is painted from the
    // left.
    r.DrawHandles(nullptr, s);
    EXPECT_EQ(r.m_rcHandle[0], HandleSquareAt(140, yAt(140, middle)));
    EXPECT_EQ(r.m_rcHandle[1], HandleSquareAt(40, yAt(40, middle)));

    // Fits are kept between paints; the next paint sees the chart's new data.
    host.prices = {103, 101, 99, 97, 95};
    // This call makes the renderer drop its kept fits. The range 40 to 140 is the same as before,
    // so without it the old slope could come back.
    r.UpdatePlotRect();
    ASSERT_TRUE(r.ComputeRegression(40, 140, slope, upper, middle, lower));
    EXPECT_NEAR(slope, 1.5f, 1e-4);
}

TEST(Regression, ChannelContinuesDottedToTheRightBorder)
{
    FakeDrawHost host;
    RisingBars(host);
    // The fit rises 0.2 a bar, 3 px per 20 px, or 45 px over 300 px. A steep line would leave the
    // pane before the right border and there would be no dots to count.
    host.prices = {100, 100.5f, 101, 100.5f, 101};  // a gentle rise stays inside to the border
    host.highs.clear();
    host.lows.clear();
    CFenShiDrawLine r;
    r.SetOwner(&host, 0);
    r.UpdatePlotRect();
    const paint::Rect plot = r.PlotRect();
    float slope = 0;
    int upper = 0, middle = 0, lower = 0;
    ASSERT_TRUE(r.ComputeRegression(40, 140, slope, upper, middle, lower));
    const QImage channel = PaintShape(r, ToolRegressionChannel, {40, 0}, {140, 0});
    const QImage band = PaintShape(r, ToolRegressionBand, {40, 0}, {140, 0});
    for (int b : {upper, middle, lower}) {
        // Every other pixel along the line, up to the border.
        int dots = 0;
        // Starts 10 px past the channel's right point, where its continuation alone can leave ink.
        for (int x = 150; x < plot.right; ++x) {
            // Truncated twice, first the product and then the sum. The row above and the row below
            // are accepted too, which absorbs a rounding difference of one pixel.
            const int y = CShapeRenderer::Trunc(CShapeRenderer::Trunc(x * double(slope)) + double(b));
            dots += InkIn(channel, x, y - 1, x, y + 1) > 0;
        }
        // More than a fifth of the columns must be inked, so the line is there, and fewer than all
        // of them, so it is not solid.
        EXPECT_GT(dots, (plot.right - 150) / 5) << b;
        EXPECT_LT(dots, plot.right - 150) << b << ": dotted";
        EXPECT_GT(InkIn(channel, plot.right - 8, 0, plot.right - 1, 299), 0);
    }
    // The same points as a band leave nothing from x = 150 on, so the continuation belongs to the
    // channel tool.
    EXPECT_EQ(InkIn(band, 150, 0, 399, 299), 0);

    // The time-sharing chart paints nothing for a channel placed right to left.
    const QImage reversed = PaintShape(r, ToolRegressionChannel, {140, 0}, {40, 0});
    EXPECT_EQ(InkIn(reversed, 0, 0, 399, 299), 0);
    r.AddShape({140, 0}, {40, 0}, ToolRegressionChannel, kInk, 0, nullptr);
    // The point lies on the middle line, so the miss comes from the order of the two points: what
    // is not painted cannot be hit either.
    EXPECT_FALSE(r.HitTest(100, CShapeRenderer::Trunc(100 * slope) + middle));
}

TEST(Regression, NoDataNoLines)
{
    FakeDrawHost host;
    RisingBars(host);
    struct Case {
        const char* what;
        std::vector<float> prices;
        QPoint p1, p2;
    };
    // The bars stand at x = 40, 60, 80, 100 and 120. The range 200 to 300 holds none of them, and
    // 75 to 95 holds the one at 80, through which no slope is defined.
    const Case cases[] = {
        {"no data at all", {}, {40, 100}, {140, 150}},
        {"no bar in the range", {95, 97, 99, 101, 103}, {200, 100}, {300, 150}},
        {"one bar: all points at one x", {95, 97, 99, 101, 103}, {75, 100}, {95, 150}},
    };
    for (const Case& c : cases) {
        host.prices = c.prices;
        for (ChartKind kind : {kChartKLine, kChartTimeSharing}) {
            CShapeRenderer r(kind);
            r.SetOwner(&host, 0);
            r.UpdatePlotRect();
            // Start values a fit would overwrite; the checks below show that a failed call leaves
            // the slope and the middle intercept as they were.
            float slope = 7;
            int upper = 1, middle = 2, lower = 3;
            EXPECT_FALSE(r.ComputeRegression(c.p1.x(), c.p2.x(), slope, upper, middle, lower)) << c.what;
            EXPECT_EQ(slope, 7.0f);
            EXPECT_EQ(middle, 2);
            for (int type : {ToolRegressionBand, ToolRegressionChannel}) {
                EXPECT_EQ(InkIn(PaintShape(r, type, c.p1, c.p2), 0, 0, 399, 299), 0) << c.what << " " << type;
                DrawShape s;
                s.type = type;
                s.x1 = c.p1.x(), s.y1 = c.p1.y(), s.x2 = c.p2.x(), s.y2 = c.p2.y();
                r.DrawHandles(nullptr, s);
                // With no middle line to sit on, the handles fall back to the points as placed.
                EXPECT_EQ(r.m_rcHandle[0], HandleSquareAt(c.p1.x(), c.p1.y())) << c.what;
                EXPECT_EQ(r.m_rcHandle[1], HandleSquareAt(c.p2.x(), c.p2.y())) << c.what;
                // Tries every second row halfway between the two points, so a hit on a line at
                // some unexpected height would show up.
                for (int y = 0; y < 300; y += 2)
                    EXPECT_FALSE(r.HitTestShape(s, (c.p1.x() + c.p2.x()) / 2, y)) << c.what << " " << y;
            }
        }
    }
}
