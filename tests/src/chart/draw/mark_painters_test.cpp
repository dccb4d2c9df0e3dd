#include "app/color/color_manager.h"
#include "chart/draw/shape_renderer.h"
#include "platform/colorref_qcolor.h"
#include "platform/paint/dc.h"
#include "tests/support/fake_draw_host.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>

#include <climits>
#include <vector>

namespace {

QRgb MarkRgb(COLORREF c)
{
    return platform::ToQColor(c).rgb();
}

// A pane on a layer of the background colour. The plot rectangle is the
// kind's: time-sharing (66, 13) - (234, 121), tick (61, 13) - (295, 121),
// K-line (61, 22) - (300, 109).
struct MarkFixture {
    explicit MarkFixture(ChartKind kind = kChartTimeSharing, COLORREF background = 0x1A1A1A) : r(kind)
    {
        host.width = 300;
        host.panes[0] = {0, 140, 0};
        r.SetOwner(&host, 0);
        r.UpdatePlotRect();
        plot = r.PlotRect();
        layer = QImage(320, 140, QImage::Format_RGB32);
        layer.fill(platform::ToQColor(background));
    }
    // Through the dispatch, which clips to the plot rectangle.
    void Draw(const DrawShape& s)
    {
        paint::Dc dc(&layer);
        r.DrawObject(&dc, s);
    }
    FakeDrawHost host;
    CShapeRenderer r;
    paint::Rect plot;
    QImage layer;
};

DrawShape MarkShape(int type, int x, int y, COLORREF colour, const QString& text = {})
{
    DrawShape s;
    s.type = type;
    s.x1 = x, s.y1 = y;
    s.colour = colour;
    s.text = text;
    s.hasText = text.isEmpty() ? 0 : 1;
    s.font = DefaultDrawTextFont();
    return s;
}

// The renderer reads the skin's chart background; each test sets the skin
// it paints on and gives back the one it found.
class MarkSkinScope {
public:
    explicit MarkSkinScope(int skin) : m_old(GetColorManager()->m_nSkin) { GetColorManager()->m_nSkin = skin; }
    ~MarkSkinScope() { GetColorManager()->m_nSkin = m_old; }

private:
    int m_old;
};

}  // namespace

TEST(MarkPainters, ArrowsShowInkXorBackgroundInsideTheirPolygonOnly)
{
    const COLORREF background = 0x1A1A1A, colour = 0x3060E0;
    struct Case {
        int code;
        QPoint inside, outside;  // within the 16 x 16 image
    };
    const Case cases[] = {
        {ToolUpArrow, {8, 8}, {2, 12}},       {ToolDownArrow, {8, 6}, {2, 2}},
        {ToolUpRightArrow, {12, 4}, {2, 2}},  {ToolUpLeftArrow, {4, 4}, {13, 2}},
        {ToolDownRightArrow, {11, 12}, {13, 2}}, {ToolDownLeftArrow, {4, 12}, {2, 2}},
    };
    for (const Case& c : cases) {
        MarkFixture f(kChartTimeSharing, background);
        const QImage before = f.layer.copy();
        const QPoint at(100, 50);
        f.Draw(MarkShape(c.code, at.x(), at.y(), colour));
        EXPECT_EQ(f.layer.pixel(at + c.inside), MarkRgb(XorColor(colour, background))) << c.code;
        EXPECT_EQ(f.layer.pixel(at + c.outside), MarkRgb(background)) << c.code;
        f.Draw(MarkShape(c.code, at.x(), at.y(), colour));
        EXPECT_EQ(f.layer, before) << c.code << ": painted twice";
    }
}

TEST(MarkPainters, ArrowPaintedOnlyFromInsideAndCutAtTheBorder)
{
    struct Case {
        const char* what;
        QPoint at;
        bool painted;
    };
    // Time-sharing plot (66, 13) - (234, 121): left and top edges are inside.
    const Case cases[] = {
        {"one pixel left of the right border", {233, 50}, true},
        {"on the right border", {234, 50}, false},
        {"on the bottom border", {100, 121}, false},
        {"on the top-left corner", {66, 13}, true},
        {"left of the plot", {65, 50}, false},
    };
    for (const Case& c : cases) {
        // Called directly, without the dispatch's clip: the painter's own test.
        MarkFixture f;
        const QImage before = f.layer.copy();
        {
            paint::Dc dc(&f.layer);
            f.r.DrawUpArrow(dc, c.at, 0xFFFFFF);
        }
        EXPECT_EQ(f.layer != before, c.painted) << c.what;
    }
    // Through the dispatch the image stops at the border.
    MarkFixture f;
    f.Draw(MarkShape(ToolUpArrow, 226, 50, 0xFFFFFF));
    EXPECT_NE(f.layer.pixel(233, 58), MarkRgb(0x1A1A1A));  // shaft column 7 of the image
    for (int y = 50; y < 66; ++y)
        for (int x = 234; x < 242; ++x)
            ASSERT_EQ(f.layer.pixel(x, y), MarkRgb(0x1A1A1A)) << x << "," << y;
}

TEST(MarkPainters, TextIsCutToThePlotFromTheMatchingPartOfItsImage)
{
    const MarkSkinScope skin(0);
    const QString text = QStringLiteral("Note 文本 Wg");
    // Time-sharing plot (66, 13) - (234, 121).
    struct Case {
        const char* what;
        QPoint at;
    };
    const Case cases[] = {
        {"inside", {80, 40}},
        {"half out at the bottom", {80, 113}},
        {"half out on the left", {56, 40}},
        {"out on the right", {200, 40}},
        {"above the plot, its lower part inside", {80, 5}},
    };
    for (const Case& c : cases) {
        // The whole text painted where nothing cuts it, to compare with.
        // (The tick kind writes its ink as the time-sharing kind does and
        // takes its plot's left edge from the chart.)
        MarkFixture whole(kChartTick);
        whole.host.leftMargin = -1000;
        whole.host.width = 2000;
        whole.host.panes[0] = {-500, 1000, 0};
        whole.r.UpdatePlotRect();
        whole.Draw(MarkShape(ToolText, c.at.x(), c.at.y(), 0x00FFFF, text));
        MarkFixture f;
        f.Draw(MarkShape(ToolText, c.at.x(), c.at.y(), 0x00FFFF, text));
        int shown = 0;
        for (int y = 0; y < f.layer.height(); ++y) {
            for (int x = 0; x < f.layer.width(); ++x) {
                const bool inPlot = f.plot.Contains(x, y);
                const QRgb expected = inPlot ? whole.layer.pixel(x, y) : MarkRgb(0x1A1A1A);
                ASSERT_EQ(f.layer.pixel(x, y), expected) << c.what << " at " << x << "," << y;
                shown += inPlot && expected != MarkRgb(0x1A1A1A);
            }
        }
        EXPECT_GT(shown, 20) << c.what;
    }
}

TEST(MarkPainters, TextTwiceDisappearsAndOutsideNothingIsPainted)
{
    const MarkSkinScope skin(1);
    for (ChartKind kind : {kChartTimeSharing, kChartKLine, kChartTick}) {
        MarkFixture f(kind, 0xFBFBFB);
        // Something under the text besides the background.
        for (int x = 70; x < 130; ++x)
            f.layer.setPixel(x, 45, qRgb(200, 30, 30));
        const QImage before = f.layer.copy();
        const DrawShape s = MarkShape(ToolText, 80, 40, 0x0000FF, QStringLiteral("twice"));
        f.Draw(s);
        EXPECT_NE(f.layer, before) << kind;
        f.Draw(s);
        EXPECT_EQ(f.layer, before) << kind;
        for (QPoint outside : {QPoint(f.plot.right, 40), QPoint(80, f.plot.bottom), QPoint(-200, 40),
                               QPoint(80, -40)}) {
            f.Draw(MarkShape(ToolText, outside.x(), outside.y(), 0x0000FF, QStringLiteral("twice")));
            EXPECT_EQ(f.layer, before) << kind << " at " << outside.x() << "," << outside.y();
        }
    }
}

TEST(MarkPainters, SeenColourOfTextsPerKindAndSkin)
{
    // The time-sharing and tick painters write the colour they are given,
    // so a label painter passes XorColor(object, B); the K-line painter
    // combines the colour with B itself and is passed the object colour.
    // Both show the object colour on the background. The label font has
    // no smoothing, so its pixels are exactly that colour.
    const COLORREF object = 0x20C0F0;
    for (int skinIndex : {0, 1}) {
        const MarkSkinScope skin(skinIndex);
        const COLORREF background = skinIndex == 0 ? 0x1A1A1A : 0xFBFBFB;
        ASSERT_EQ(CShapeRenderer::ChartBackground(), background);
        for (ChartKind kind : {kChartTimeSharing, kChartTick, kChartKLine}) {
            MarkFixture f(kind, background);
            const COLORREF passed = kind == kChartKLine ? object : XorColor(object, background);
            {
                paint::Dc dc(&f.layer);
                f.r.DrawTextInFont(dc, {80, 30}, QStringLiteral("61.8%"), f.r.m_labelFont, passed);
            }
            int inObject = 0, other = 0;
            for (int y = 30; y < 50; ++y)
                for (int x = 80; x < 130; ++x) {
                    const QRgb p = f.layer.pixel(x, y);
                    inObject += p == MarkRgb(object);
                    other += p != MarkRgb(object) && p != MarkRgb(background);
                }
            EXPECT_GT(inObject, 15) << kind << "/" << skinIndex;
            EXPECT_EQ(other, 0) << kind << "/" << skinIndex;
        }
    }
}

TEST(MarkPainters, HostileTextsAndFontsStayBoundedToThePane)
{
    const MarkSkinScope skin(0);
    MarkFixture f;
    // A long text is measured once and only its visible part is made.
    const QString longText(100000, QLatin1Char('x'));
    f.Draw(MarkShape(ToolText, 80, 30, 0xFFFFFF, longText));
    EXPECT_LE(f.r.MarkImages().ImageBytes(), qsizetype(f.plot.Width()) * f.plot.Height() * 4);
    int nearBorder = 0, pastBorder = 0;
    for (int y = 30; y < 50; ++y) {
        for (int x = f.plot.right - 15; x < f.plot.right + 20; ++x)
            (x < f.plot.right ? nearBorder : pastBorder) += f.layer.pixel(x, y) != MarkRgb(0x1A1A1A);
    }
    EXPECT_GT(nearBorder, 0);
    EXPECT_EQ(pastBorder, 0);

    // A line break is written as a blank: one line, as high as any other.
    const QFont font = f.r.TextObjectFont(nullptr);
    EXPECT_EQ(f.r.TextExtent(QStringLiteral("ab\ncd\r\nef"), font).height(),
              f.r.TextExtent(QStringLiteral("ab cd  ef"), font).height());
    EXPECT_EQ(f.r.TextExtent(QStringLiteral("ab\ncd"), font).width(),
              f.r.TextExtent(QStringLiteral("ab cd"), font).width());

    // More fonts in turn than the renderer keeps keyed: each text is still
    // measured in its own font, never found under another's.
    std::vector<QFont> fonts;
    for (int size : {8, 14, 22}) {
        QFont sized = font;
        sized.setPixelSize(size);
        fonts.push_back(sized);
    }
    for (int round = 0; round < 2; ++round)
        for (const QFont& sized : fonts)
            EXPECT_EQ(f.r.TextExtent(QStringLiteral("Wide text"), sized).height(), QFontMetrics(sized).height())
                << sized.pixelSize();

    // Absurd heights and unknown faces fall back; nothing outgrows the pane.
    for (int height : {0, -1, 1, 10000, -10000, INT_MIN, INT_MAX}) {
        DrawShape s = MarkShape(ToolText, 70, 15, 0xFFFFFF, QStringLiteral("Big"));
        s.font.lfHeight = height;
        s.font.lfWeight = height;
        for (char16_t& c : s.font.lfFaceName)
            c = u'Q';
        const QSize extent = f.r.TextExtent(s.text, f.r.TextObjectFont(&s.font));
        EXPECT_GT(extent.height(), 0) << height;
        EXPECT_LE(extent.height(), 2 * f.plot.Height()) << height;
        f.Draw(s);
    }
    // The hit rule measures the text as it is written.
    DrawShape huge = MarkShape(ToolText, 70, 15, 0xFFFFFF, QStringLiteral("Big"));
    huge.font.lfHeight = 10000;
    const QSize extent = f.r.TextExtent(huge.text, f.r.TextObjectFont(&huge.font));
    EXPECT_TRUE(f.r.HitTestShape(huge, 70 + extent.width() - 1, 16));
    EXPECT_FALSE(f.r.HitTestShape(huge, 70 + extent.width(), 16));
}
