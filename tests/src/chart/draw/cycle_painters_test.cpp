#include "app/color/color_manager.h"
#include "chart/draw/shape_renderer.h"
#include "platform/colorref_qcolor.h"
#include "platform/paint/dc.h"
#include "platform/paint/dc_shapes.h"
#include "tests/support/fake_draw_host.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <set>
#include <vector>

namespace {

constexpr COLORREF kCycleColour = 0x30D0F0;

// A 600 x 800 price pane. Plot rectangles: time-sharing (66, 13) - (534, 781),
// tick (61, 13) - (595, 781), K-line (61, 22) - (600, 769).
struct CycleFixture {
    explicit CycleFixture(ChartKind kind, int skin = 0) : r(kind), skinBefore(GetColorManager()->m_nSkin)
    {
        GetColorManager()->m_nSkin = skin;
        background = CShapeRenderer::ChartBackground();
        host.width = 600;
        host.panes[0] = {0, 800, 0};
        r.SetOwner(&host, 0);
        r.UpdatePlotRect();
        plot = r.PlotRect();
        layer = QImage(1200, 820, QImage::Format_RGB32);
        layer.fill(platform::ToQColor(background));
    }
    ~CycleFixture() { GetColorManager()->m_nSkin = skinBefore; }

    // Through the dispatch, with its clip.
    void Draw(int type, QPoint p1, QPoint p2 = {})
    {
        DrawShape s;
        s.type = type;
        s.x1 = p1.x(), s.y1 = p1.y(), s.x2 = p2.x(), s.y2 = p2.y();
        s.colour = kCycleColour;
        paint::Dc dc(&layer);
        r.DrawObject(&dc, s);
    }
    // The painter called straight: its own border tests alone.
    template <typename Paint>
    void Direct(Paint paint)
    {
        paint::Dc dc(&layer);
        paint(r, dc);
    }
    bool Inked(int x, int y) const { return layer.pixel(x, y) == platform::ToQColor(kCycleColour).rgb(); }
    bool ColumnInked(int x) const
    {
        for (int y = 400; y < 420; ++y)
            if (Inked(x, y))
                return true;
        return false;
    }
    // The columns with ink on rows 400-419, away from any label.
    std::vector<int> InkedColumns() const
    {
        std::vector<int> xs;
        for (int x = 0; x < layer.width(); ++x)
            if (ColumnInked(x))
                xs.push_back(x);
        return xs;
    }

    FakeDrawHost host;
    CShapeRenderer r;
    int skinBefore;
    COLORREF background = 0;
    paint::Rect plot;
    QImage layer;
};

std::vector<int> CycleColumnsEvery(int from, int step, int below)
{
    std::vector<int> xs;
    for (int x = from; x < below; x += step)
        xs.push_back(x);
    return xs;
}

TEST(CyclePaintersTest, CycleLinesRepeatUpToButNotOnTheRightBorder)
{
    // x1 = right - 300: the eleventh line would stand on the border itself.
    for (ChartKind kind : {kChartTimeSharing, kChartKLine, kChartTick}) {
        CycleFixture f(kind);
        const int x1 = f.plot.right - 300;
        f.Direct([&](CShapeRenderer& r, paint::Dc& dc) {
            r.DrawCycleLines(dc, {x1, 400}, {x1 + 30, 300}, kCycleColour);
        });
        EXPECT_EQ(f.InkedColumns(), CycleColumnsEvery(x1, 30, f.plot.right)) << "kind " << kind;
        // Solid from the top to the bottom of the plot.
        EXPECT_TRUE(f.Inked(x1, f.plot.top + 1));
        EXPECT_TRUE(f.Inked(x1, f.plot.bottom - 2));
    }
}

TEST(CyclePaintersTest, CycleLinesPlacedRightToLeft)
{
    CycleFixture fenShi(kChartTimeSharing);
    fenShi.Draw(ToolCycleLines, {230, 400}, {200, 400});
    EXPECT_TRUE(fenShi.InkedColumns().empty());

    CycleFixture tick(kChartTick);
    tick.Draw(ToolCycleLines, {230, 400}, {200, 400});
    EXPECT_TRUE(tick.InkedColumns().empty());

    CycleFixture kline(kChartKLine);
    kline.Draw(ToolCycleLines, {230, 400}, {200, 400});
    EXPECT_EQ(kline.InkedColumns(), CycleColumnsEvery(200, 30, kline.plot.right));
}

TEST(CyclePaintersTest, CycleLinesFromFarLeftAndOneLineForEqualX)
{
    CycleFixture f(kChartTimeSharing);
    // The first point far left of the plot: the lines inside still show,
    // each on its own step (-1000000 + k * 7).
    f.Draw(ToolCycleLines, {-1000000, 400}, {-999993, 400});
    EXPECT_EQ(f.InkedColumns(), CycleColumnsEvery(69, 7, f.plot.right));  // 1000069 = 7 x 142867

    CycleFixture one(kChartTimeSharing);
    one.Draw(ToolCycleLines, {300, 400}, {300, 200});
    EXPECT_EQ(one.InkedColumns(), std::vector<int>{300});
    CycleFixture same(kChartTimeSharing);
    same.Draw(ToolCycleLines, {300, 400}, {300, 400});
    EXPECT_TRUE(same.InkedColumns().empty());
}

TEST(CyclePaintersTest, FibonacciCycleLinesAtTheTableTimesThePitch)
{
    CycleFixture f(kChartTimeSharing);
    f.host.pitch = 8.0;
    const int x = 100;
    f.Draw(ToolFibCycle, {x, 400});
    // 0, 1, 2, 3, 5, 8, 13, 21, 34, 55 x 8 = 440 is past the border (534).
    std::vector<int> expected;
    for (int fib : {0, 1, 2, 3, 5, 8, 13, 21, 34})
        expected.push_back(x + fib * 8);
    EXPECT_EQ(f.InkedColumns(), expected);
    EXPECT_EQ(f.r.Pitch(), 8.0);  // kept for the hit rule
    // "0" solid, the others dotted.
    int solid = 0, dotted = 0;
    for (int y = 300; y < 400; ++y) {
        solid += f.Inked(x, y);
        dotted += f.Inked(x + 104, y);
    }
    EXPECT_EQ(solid, 100);
    EXPECT_GT(dotted, 20);
    EXPECT_LT(dotted, 80);
}

TEST(CyclePaintersTest, FibonacciCycleLeftRightAndWithoutPitch)
{
    CycleFixture left(kChartTimeSharing);
    left.host.pitch = 10.0;
    left.Draw(ToolFibCycle, {0, 400});  // 0, 10, 20, 30, 50 left of 66
    EXPECT_EQ(left.InkedColumns(), (std::vector<int>{80, 130, 210, 340}));

    CycleFixture right(kChartTimeSharing);
    right.Draw(ToolFibCycle, {right.plot.right + 1, 400});
    EXPECT_TRUE(right.InkedColumns().empty());

    CycleFixture none(kChartTimeSharing);
    none.host.pitch = 0.0;
    none.Draw(ToolFibCycle, {200, 400});
    EXPECT_EQ(none.InkedColumns(), std::vector<int>{200});

    // A pitch so wide that 6765 steps leave the int range: the "0" line
    // alone inside, no wrapped position coming back into the plot.
    CycleFixture wide(kChartTimeSharing);
    wide.host.pitch = 1.0e6;
    wide.Draw(ToolFibCycle, {200, 400});
    EXPECT_EQ(wide.InkedColumns(), std::vector<int>{200});

    // The K-line pitch is whole: bar width plus gap.
    CycleFixture kline(kChartKLine);
    kline.host.pitch = 7.6;
    kline.Draw(ToolFibCycle, {100, 400});
    EXPECT_EQ(kline.r.Pitch(), 7.0);
    EXPECT_TRUE(kline.ColumnInked(100 + 13 * 7));
}

TEST(CyclePaintersTest, FibonacciLabelsShowInTheObjectColour)
{
    for (int skin : {0, 1}) {
        for (ChartKind kind : {kChartTimeSharing, kChartKLine, kChartTick}) {
            CycleFixture f(kind, skin);
            f.host.pitch = 8.0;
            f.Draw(ToolFibCycle, {100, 400});
            // The "13" label right of its line, below the plot top.
            std::set<QRgb> seen;
            int ink = 0;
            for (int y = f.plot.top + 1; y < f.plot.top + 15; ++y) {
                for (int x = 205; x < 220; ++x) {
                    seen.insert(f.layer.pixel(x, y));
                    ink += f.Inked(x, y);
                }
            }
            EXPECT_GT(ink, 5) << "skin " << skin << " kind " << kind;
            EXPECT_EQ(seen,
                      (std::set<QRgb>{platform::ToQColor(f.background).rgb(), platform::ToQColor(kCycleColour).rgb()}))
                << "skin " << skin << " kind " << kind;
        }
    }
}

TEST(CyclePaintersTest, SineCurve)
{
    // Equal x: the horizontal line at y1 across the plot.
    CycleFixture flat(kChartTimeSharing);
    flat.Draw(ToolSineCurve, {300, 500}, {300, 200});
    for (int x = flat.plot.left; x < flat.plot.right - 1; ++x)
        ASSERT_TRUE(flat.Inked(x, 500)) << x;
    EXPECT_FALSE(flat.Inked(300, 499));

    // Through the first point, reaching the second a quarter period later,
    // and back down the other side of the first.
    CycleFixture f(kChartKLine);
    const QPoint p1(200, 400), p2(260, 300);
    f.Draw(ToolSineCurve, p1, p2);
    EXPECT_TRUE(f.Inked(p1.x(), p1.y()));
    EXPECT_TRUE(f.Inked(p2.x(), p2.y()));
    // A quarter period left of the first point, the sine a hair short of
    // 1 truncates to 499.
    EXPECT_TRUE(f.Inked(140, 499));

    // A plot without width draws nothing.
    CycleFixture empty(kChartTimeSharing);
    empty.r.SetPlotRect(paint::Rect(300, 13, 300, 781));
    empty.Direct([](CShapeRenderer& r, paint::Dc& dc) { r.DrawSineCurve(dc, {300, 400}, {330, 300}, kCycleColour); });
    EXPECT_TRUE(empty.InkedColumns().empty());
}

// The curve's pixels are those of the library's sine in every case: a
// long period, a short one (large angles), steep and flat, right to left.
TEST(CyclePaintersTest, SineCurveHasTheLibrarySinesPixels)
{
    const struct {
        QPoint p1, p2;
    } cases[] = {
        {{300, 400}, {400, 200}}, {{300, 400}, {301, 100}}, {{250, 300}, {252, 310}},
        {{500, 400}, {380, 700}}, {{-60000, 400}, {-59998, 30}}, {{-90000, 400}, {-89999, 30}}, {{200, 400}, {260, 399}},
    };
    for (const auto& c : cases) {
        CycleFixture ours(kChartKLine), theirs(kChartKLine);
        ours.Draw(ToolSineCurve, c.p1, c.p2);
        std::vector<QPoint> points;
        const double rise = double(c.p2.y() - c.p1.y()), span = double(c.p2.x() - c.p1.x());
        for (int x = theirs.plot.left; x < theirs.plot.right; ++x) {
            const float t = float(double(x - c.p1.x()) / span);
            points.emplace_back(x, CShapeRenderer::Trunc(rise * std::sin(double(t * 3.14159f * 0.5f)) + c.p1.y()));
        }
        {
            paint::Dc dc(&theirs.layer);
            dc.SetClipRect(theirs.plot);
            dc.SelectPen({paint::PenStyle::Solid, 1, kCycleColour});
            paint::Polyline(dc, points.data(), int(points.size()));
        }
        EXPECT_EQ(ours.layer, theirs.layer) << c.p1.x() << "," << c.p1.y() << " " << c.p2.x() << "," << c.p2.y();
    }
}

TEST(CyclePaintersTest, ArcPassesTheSecondPointInEachCase)
{
    struct Case {
        QPoint p1, p2;
        QPoint mirror;   // the arc's end: the first point mirrored
        QPoint outside;  // a point of the other half: not drawn
    };
    const Case cases[] = {
        {{200, 300}, {260, 340}, {320, 300}, {260, 260}},  // down right: lower half
        {{260, 300}, {200, 340}, {260, 380}, {320, 340}},  // down left: left half
        {{320, 400}, {260, 360}, {200, 400}, {260, 440}},  // up left: upper half
        {{200, 400}, {260, 360}, {200, 320}, {140, 360}},  // up right: right half
    };
    for (const Case& c : cases) {
        CycleFixture f(kChartTimeSharing);
        f.Draw(ToolArc, c.p1, c.p2);
        EXPECT_TRUE(f.Inked(c.p2.x(), c.p2.y())) << c.p1.x() << "," << c.p1.y();
        EXPECT_TRUE(f.Inked(c.p1.x(), c.p1.y())) << c.p1.x() << "," << c.p1.y();
        EXPECT_TRUE(f.Inked(c.mirror.x(), c.mirror.y())) << c.p1.x() << "," << c.p1.y();
        EXPECT_FALSE(f.Inked(c.outside.x(), c.outside.y())) << c.p1.x() << "," << c.p1.y();
    }
    // A flat ellipse is the line through both ends.
    CycleFixture flat(kChartTimeSharing);
    flat.Draw(ToolArc, {300, 400}, {250, 400});
    for (int x = 200; x <= 300; ++x)
        ASSERT_TRUE(flat.Inked(x, 400)) << x;
    CycleFixture same(kChartTimeSharing);
    same.Draw(ToolArc, {300, 400}, {300, 400});
    EXPECT_TRUE(same.InkedColumns().empty());
}

}  // namespace
