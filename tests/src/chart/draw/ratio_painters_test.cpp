/*
 * Paints ratio levels and ray fans into an off-screen image and judges the result pixel by pixel.
 * RatioFixture joins a renderer to a fake host, takes the plot rectangle from it and fills the
 * image with the chart background. Tests then paint through Draw, which goes by DrawObject, or
 * through Direct, which hands them the renderer to call one painter, and read the image with
 * Inked, Blank, InkedInRow and ShowsLabel. The colour manager's skin is shared program state, so
 * the fixture sets it on construction and puts the old value back on destruction.
 */
#include "app/color/color_manager.h"
#include "chart/draw/shape_renderer.h"
#include "platform/colorref_qcolor.h"
#include "platform/locale_numbers.h"
#include "platform/paint/dc.h"
#include "tests/support/fake_draw_host.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>

namespace {

// In COLORREF order (0x00BBGGRR) this is red FF, green C0, blue 40. Ink is recognised by exact
// equality, so the colour must differ from the chart background in both skins used here; otherwise
// Inked and Blank would both hold for one pixel.
constexpr COLORREF kRatioColour = 0x40C0FF;

QRgb RatioRgb(COLORREF c)
{
    return platform::ToQColor(c).rgb();
}

// A 600 x 800 price pane, prices 110 at y 0 down to 90 at y 800. Plot
// rectangles: time-sharing (66, 13) - (534, 781), tick (61, 13) - (595, 781),
// K-line (61, 22) - (600, 769).
struct RatioFixture {
    explicit RatioFixture(ChartKind kind, int skin = 0) : r(kind), skinBefore(GetColorManager()->m_nSkin)
    {
        // The skin is set before the background is read, so the image fill, Blank and ShowsLabel
        // work with a colour taken under the skin being tested.
        GetColorManager()->m_nSkin = skin;
        background = CShapeRenderer::ChartBackground();
        host.width = 600;
        host.panes[0] = {0, 800, 0};
        host.times.assign(100, 0);  // data to x = 866 and beyond
        r.SetOwner(&host, 0);
        // The order matters: the host gets its width and pane first, then becomes the owner, then
        // the rectangle is computed and read. `plot` is a copy and does not follow a later
        // UpdatePlotRect.
        r.UpdatePlotRect();
        plot = r.PlotRect();
        // The image is 20 pixels wider and taller than the pane, so ink straying past the right or
        // bottom edge still lands where InkedInRow can count it.
        layer = QImage(620, 820, QImage::Format_RGB32);
        layer.fill(platform::ToQColor(background));
    }
    ~RatioFixture() { GetColorManager()->m_nSkin = skinBefore; }

    // The painter called straight, without the dispatch's clip.
    template <typename Paint>
    void Direct(Paint paint)
    {
        // The Dc lives for this call alone, so painting has ended before a test reads the image.
        paint::Dc dc(&layer);
        paint(r, dc);
    }
    void Draw(int type, QPoint p1, QPoint p2)
    {
        DrawShape s;
        s.type = type;
        s.x1 = p1.x(), s.y1 = p1.y(), s.x2 = p2.x(), s.y2 = p2.y();
        s.colour = kRatioColour;
        paint::Dc dc(&layer);
        r.DrawObject(&dc, s);
    }
    bool Inked(int x, int y) const { return layer.pixel(x, y) == RatioRgb(kRatioColour); }
    bool Blank(int x, int y) const { return layer.pixel(x, y) == RatioRgb(background); }
    // Counts whatever differs from the background, in the object's colour or not, over the full
    // image width. A result of 0 therefore also rules out ink outside the plot.
    int InkedInRow(int y) const
    {
        int n = 0;
        for (int x = 0; x < layer.width(); ++x)
            n += !Blank(x, y);
        return n;
    }
    // The label as the level painter must write it: the same text in the
    // label font, the same kind's ink rule, on an untouched background.
    bool ShowsLabel(const QString& text, QPoint at) const
    {
        CShapeRenderer ref(r.Rules().kind);
        ref.SetPlotRect(paint::Rect(0, 0, layer.width(), layer.height()));
        QImage expected(layer.size(), QImage::Format_RGB32);
        expected.fill(platform::ToQColor(background));
        // A kind whose text painter combines the colour with the background itself is given the
        // plain colour; for the others the combination is done here first. Passing the same value
        // to both would make the reference image wrong for one of them.
        const COLORREF passed =
            r.Rules().textPainterCombinesBackground ? kRatioColour : XorColor(kRatioColour, background);
        {
            paint::Dc dc(&expected);
            ref.DrawTextInFont(dc, at, text, ref.m_labelFont, passed);
        }
        const QSize extent = ref.TextExtent(text, ref.m_labelFont);
        // The comparison stops at the text's own extent, so lines and labels elsewhere on the
        // layer do not matter, but stray ink between the letters makes it fail.
        for (int y = at.y(); y < at.y() + extent.height(); ++y)
            for (int x = at.x(); x < at.x() + extent.width(); ++x)
                if (layer.pixel(x, y) != expected.pixel(x, y))
                    return false;
        return true;
    }

    FakeDrawHost host;
    CShapeRenderer r;
    int skinBefore;
    COLORREF background = 0;
    paint::Rect plot;
    QImage layer;
};

}  // namespace

TEST(RatioLevels, GoldenSectionFromAHighFirstPoint)
{
    RatioFixture f(kChartTimeSharing);
    // d = 300: 2.618 lies at -85, outside; 1.618 at 215, beyond the first
    // point; 0.618 at 700 - 185 = 515; 0.5 at 550; 0.382 at 586.
    f.Draw(ToolGoldenSection, {100, 400}, {200, 700});
    // Width() is 534 - 66 = 468, so a solid line must ink one pixel in each plot column and none
    // beside the plot.
    for (int y : {400, 700})
        EXPECT_EQ(f.InkedInRow(y), f.plot.Width()) << "solid line at " << y;
    for (int y : {215, 515, 550, 586}) {
        // The bounds are 117 and 351 of 468 pixels: enough to prove that a line is there, too few
        // for a solid one.
        EXPECT_GT(f.InkedInRow(y), f.plot.Width() / 4) << "dotted line at " << y;
        EXPECT_LT(f.InkedInRow(y), f.plot.Width() * 3 / 4) << "dotted line at " << y;
    }
    // A label starts one row below its line, 215 + 1 = 216, at the plot's left edge. The price on
    // the same row starts 100 pixels before the right edge, at 534 - 100 = 434.
    EXPECT_TRUE(f.ShowsLabel(QStringLiteral("161.8%"), {66, 216}));
    EXPECT_TRUE(f.ShowsLabel(QStringLiteral("61.8%"), {66, 516}));
    EXPECT_TRUE(f.ShowsLabel(QStringLiteral("38.2%"), {66, 587}));
    // 90 + (781 - L) / 768 x 20, three decimals.
    EXPECT_TRUE(f.ShowsLabel(QStringLiteral("96.927"), {434, 516}));
    EXPECT_TRUE(f.ShowsLabel(QStringLiteral("104.740"), {434, 216}));
    for (int y = f.plot.top; y < 215; ++y)
        ASSERT_EQ(f.InkedInRow(y), 0) << "nothing above the 161.8% level: " << y;
}

TEST(RatioLevels, WhatEachLevelPainterDraws)
{
    struct Case {
        const char* what;
        int tool;
        QPoint p1, p2;
        std::vector<int> blankRows;          // no line there
        std::vector<std::pair<const char*, int>> labels;  // text at (left, y)
        std::vector<int> noLabelAt;          // no ink in (left .. left + 40, y .. y + 10)
    };
    // Label rows are the level plus one: 25% between 100 and 500 is at 200, so its text is at 201.
    // In the two border cases the midpoint falls exactly on plot.top or plot.bottom, where neither
    // line nor label may appear, while a neighbouring level inside the plot is still labelled.
    const Case cases[] = {
        {"equal heights: the solid line only", ToolGoldenSection, {100, 300}, {200, 300}, {}, {}, {301}},
        {"percentage: 25% nearest the first point", ToolPercentage, {100, 100}, {200, 500}, {}, {{"25%", 201},
         {"50%", 301}, {"75%", 401}}, {}},
        {"complex percentage labels", ToolComplexPercentage, {100, 100}, {200, 500}, {}, {{"12.5%", 151},
         {"33.3%", 235}, {"66.7%", 368}, {"87.5%", 451}}, {}},
        // Midpoint on the top border: 0.5 lands on 13, 0.382 at 213 - 152.
        {"a level on the top border", ToolGoldenSection, {100, -187}, {200, 213}, {13}, {{"38.2%", 62}}, {14}},
        // Midpoint on the bottom border: 0.5 lands on 781, 0.618 at 981 - 247.
        {"a level on the bottom border", ToolGoldenSection, {100, 581}, {200, 981}, {781}, {{"61.8%", 735}},
         {782}},
    };
    for (const Case& c : cases) {
        RatioFixture f(kChartTimeSharing);
        // Straight to the painter: its own border tests, not the clip.
        f.Direct([&](CShapeRenderer& r, paint::Dc& dc) {
            if (c.tool == ToolGoldenSection)
                r.DrawGoldenSection(dc, c.p1, c.p2, kRatioColour);
            else if (c.tool == ToolPercentage)
                r.DrawPercentageLines(dc, c.p1, c.p2, kRatioColour);
            else
                r.DrawComplexPercentage(dc, c.p1, c.p2, kRatioColour);
        });
        for (int y : c.blankRows)
            EXPECT_EQ(f.InkedInRow(y), 0) << c.what << ": row " << y;
        for (const auto& [text, y] : c.labels)
            EXPECT_TRUE(f.ShowsLabel(QString::fromLatin1(text), {66, y})) << c.what << ": " << text;
        for (int y0 : c.noLabelAt)
            for (int y = y0; y < y0 + 10; ++y)
                for (int x = 66; x < 106; ++x)
                    ASSERT_TRUE(f.Blank(x, y)) << c.what << " at " << x << "," << y;
        // With equal heights the distance is 0 and the levels would all fall on the points' row.
        // The whole image is scanned to show that one solid row is the only ink.
        if (c.p1.y() == c.p2.y()) {
            for (int y = 0; y < f.layer.height(); ++y)
                ASSERT_EQ(f.InkedInRow(y), y == c.p1.y() ? f.plot.Width() : 0) << c.what << ": row " << y;
        }
    }
}

TEST(RatioLevels, LabelsShowTheObjectColourInEveryKindAndSkin)
{
    for (int skin : {0, 1}) {
        for (ChartKind kind : {kChartTimeSharing, kChartTick, kChartKLine}) {
            RatioFixture f(kind, skin);
            f.Draw(ToolGoldenSection, {150, 300}, {250, 700});  // 0.618 at 700 - 247 = 453
            int inObject = 0, other = 0;
            // Rows 454 to 467 lie below the line at 453 and above the 0.5 level at 500, so the
            // strip holds label ink alone.
            for (int y = 454; y < 468; ++y)
                for (int x = f.plot.left; x < f.plot.left + 40; ++x) {
                    inObject += f.Inked(x, y);
                    other += !f.Inked(x, y) && !f.Blank(x, y);
                }
            EXPECT_GT(inObject, 15) << kind << "/" << skin;
            // A pixel of a third colour would mean blended glyph edges or a wrongly combined
            // colour, so the count must be exactly 0.
            EXPECT_EQ(other, 0) << kind << "/" << skin;
        }
    }
}

TEST(RatioLevels, KLinePricesComeFromTheChartsAxis)
{
    // A logarithmic axis from 1000 at the pane top to 10 at its bottom.
    struct LogAxisHost : FakeDrawHost {
        float YToPrice(double y, int) const override
        {
            // Equal distances in y are equal ratios in price: y 200 gives 316.228, y 300 gives
            // 177.828 and y 400 gives 100. A price interpolated linearly would be 505 at y 400, so
            // the two axes cannot be confused.
            return float(std::exp(std::log(1000.0) - y / 800.0 * (std::log(1000.0) - std::log(10.0))));
        }
    };
    RatioFixture f(kChartKLine);
    LogAxisHost logHost;
    // Width and panes are copied so that the new owner yields the same plot rectangle, which keeps
    // f.plot valid for the label positions below.
    logHost.width = f.host.width;
    logHost.panes = f.host.panes;
    f.r.SetOwner(&logHost, 0);
    f.r.UpdatePlotRect();
    f.Draw(ToolPercentage, {100, 100}, {200, 500});  // levels at 200, 300, 400
    for (int y : {200, 300, 400}) {
        const QString price = QString::fromStdString(platform::FormatFixed(logHost.YToPrice(y, 0), 3));
        EXPECT_TRUE(f.ShowsLabel(price, {f.plot.right - 100, y + 1})) << y << " " << price.toStdString();
    }
}

TEST(RatioFans, WhereTheRaysGo)
{
    struct Case {
        const char* what;
        ChartKind kind;
        int tool;
        QPoint p1, p2;
        std::vector<QPoint> inked;  // on a solid ray
        std::vector<QPoint> blank;
    };
    // The sample points are on the ray through both points. For (200, 300) and (300, 400) that is
    // y = x + 100, so (250, 350) and (350, 450) are on it, and (150, 250) is on its extension to
    // the left of the starting point.
    const Case cases[] = {
        {"placed right to left: nothing in the time-sharing chart", kChartTimeSharing, ToolGannFan, {300, 400},
         {200, 300}, {}, {{250, 350}, {350, 450}}},
        {"placed right to left: from the left point in the K-line chart", kChartKLine, ToolGannFan, {300, 400},
         {200, 300}, {{250, 350}, {350, 450}}, {{150, 250}}},
        {"first point inside: rays on the second point's side only", kChartTimeSharing, ToolSpeedLines,
         {200, 400}, {300, 300}, {{250, 350}, {400, 200}}, {{150, 450}}},
        {"first point below the plot: the whole line, also away from the second", kChartTimeSharing,
         ToolGannFan, {300, 800}, {400, 900}, {{250, 750}, {100, 600}}, {}},
    };
    for (const Case& c : cases) {
        RatioFixture f(c.kind);
        f.Draw(c.tool, c.p1, c.p2);
        for (QPoint p : c.inked)
            EXPECT_TRUE(f.Inked(p.x(), p.y())) << c.what << " at " << p.x() << "," << p.y();
        for (QPoint p : c.blank)
            EXPECT_TRUE(f.Blank(p.x(), p.y())) << c.what << " at " << p.x() << "," << p.y();
        if (c.inked.empty()) {
            for (int y = 0; y < f.layer.height(); ++y)
                ASSERT_EQ(f.InkedInRow(y), 0) << c.what << ": row " << y;
        }
    }
}

TEST(RatioFans, HorizontalBaseDrawsEveryRayOnOneRowToTheRight)
{
    RatioFixture f(kChartTimeSharing);
    f.Draw(ToolGannFan, {200, 300}, {300, 300});
    // A height difference of 0 stays 0 whatever ratio it is multiplied by, so the rays coincide.
    // The run covers x 200 to 533, which is 534 - 200 = 334 pixels: the first point is included
    // and the right border is not.
    for (int y = 0; y < f.layer.height(); ++y)
        ASSERT_EQ(f.InkedInRow(y), y == 300 ? f.plot.right - 200 : 0) << y;
    EXPECT_TRUE(f.Blank(199, 300));
}

TEST(RatioFans, EveryPaintedPixelIsOnARayTheHitRuleFinds)
{
    for (int tool : {ToolGannFan, ToolSpeedLines}) {
        RatioFixture f(kChartKLine);
        const QPoint p1(150, 500), p2(260, 380);
        f.Draw(tool, p1, p2);
        DrawShape s;
        s.type = tool;
        s.x1 = p1.x(), s.y1 = p1.y(), s.x2 = p2.x(), s.y2 = p2.y();
        int painted = 0;
        // The check runs one way: painted pixels must be hits, but hits may be unpainted, since
        // the hit rule has a tolerance. The scan starts one column right of the first point, where
        // the rays have begun to separate.
        for (int y = f.plot.top; y < f.plot.bottom; ++y)
            for (int x = p1.x() + 1; x < f.plot.right; ++x)
                if (!f.Blank(x, y)) {
                    ++painted;
                    ASSERT_TRUE(f.r.HitTestShape(s, x, y)) << tool << " at " << x << "," << y;
                }
        // Without a minimum amount of ink, an empty picture would pass the loop above.
        EXPECT_GT(painted, 300) << tool;
    }
}
