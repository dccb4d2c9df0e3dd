/*
 * Checks drawing through a Dc pixel by pixel on small images, and also the off-screen surface,
 * nine-part scaling, colour keys and font choice. Many tests make the same picture twice, once
 * through a Dc on a 32-bit image and once with plain QPainter calls or on a 16-bit image, and
 * compare the results. A Dc is opened on an image or on a live painter, is given a pen, brush or
 * font, and draws; its block usually ends before the pixels are read. Clip and offset live in the
 * painter, so tests set them there and the Dc has to honour them.
 */
#include "platform/paint/dc.h"
#include "platform/paint/dc_shapes.h"
#include "platform/paint/fonts.h"
#include "platform/paint/images.h"
#include "platform/paint/memory_dc.h"
#include "platform/paint/nine_grid.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

using namespace paint;

namespace {

// QRgb keeps red above blue, while the RGB() values given to a Dc keep red in the lowest byte, so
// these constants are for reading pixels and not for pens.
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kBlue = 0xFF0000FF;

QImage Canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    return img;
}

// What draw paints through a Dc on a 32-bit image (the direct pixel
// writers) and on a 16-bit one (left to the raster engine): true when the
// pixels agree. The painter is moved and clipped first when asked.
bool SameAsRasterEngine(const std::function<void(Dc&, QPainter&)>& draw, const QRegion& clip = {}, QPoint offset = {})
{
    // The formats differ on purpose, as the format decides which drawing path the Dc takes.
    QImage ours = Canvas(40, 40);
    QImage theirs(40, 40, QImage::Format_RGB16);
    theirs.fill(Qt::white);
    for (QImage* img : {&ours, &theirs}) {
        QPainter p(img);
        // The offset is set before the clip, so the clip region is read in moved coordinates and
        // shifts with the drawing.
        p.translate(offset);
        if (!clip.isEmpty())
            p.setClipRegion(clip);
        Dc dc(&p);
        draw(dc, p);
    }
    // The 16-bit picture is widened for the comparison, so draw may only use colours that 16 bits
    // hold exactly, such as pure red; others would differ by rounding alone.
    return ours == theirs.convertToFormat(ours.format());
}

// Bounding box of every pixel that is not white.
QRect Ink(const QImage& img)
{
    // Starts as a null rectangle, which uniting leaves out, so an all-white image gives an empty
    // box.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != kWhite)
                box |= QRect(x, y, 1, 1);
    return box;
}

}  // namespace

TEST(PaintDc, LinesExcludeTheirEndPixel)
{
    // lastIn is the last pixel that must be painted, and endOut the end point itself, which must
    // stay white.
    struct Case {
        QPoint from, to, lastIn, endOut;
    } cases[] = {
        {{1, 5}, {10, 5}, {9, 5}, {10, 5}},   // rightwards
        {{10, 6}, {1, 6}, {2, 6}, {1, 6}},    // leftwards
        {{3, 1}, {3, 9}, {3, 8}, {3, 9}},     // downwards
        {{4, 9}, {4, 1}, {4, 2}, {4, 1}},     // upwards
        {{1, 1}, {8, 8}, {7, 7}, {8, 8}},     // diagonal
    };
    for (const Case& c : cases) {
        QImage img = Canvas(12, 12);
        {
            Dc dc(&img);
            dc.SelectPen(Pen{PenStyle::Solid, 1, RGB(255, 0, 0)});
            dc.MoveTo(c.from.x(), c.from.y());
            dc.LineTo(c.to.x(), c.to.y());
            // The position moves to the end point although that pixel is not painted, so a
            // following LineTo would start there and fill it.
            EXPECT_EQ(dc.GetCurrentPosition(), c.to);
        }
        EXPECT_EQ(img.pixel(c.from), kRed) << c.from.x() << "," << c.from.y();
        EXPECT_EQ(img.pixel(c.lastIn), kRed) << c.lastIn.x() << "," << c.lastIn.y();
        EXPECT_EQ(img.pixel(c.endOut), kWhite) << c.endOut.x() << "," << c.endOut.y();
    }
}

TEST(PaintDc, AntialiasingSmoothsOneScopesSolidLinesOnlyAndEllipsesStayOutlines)
{
    // Counts pixels that are neither background nor pen colour. Only smoothing gives such blends
    // when a red line is drawn on white.
    const auto mixed = [](const QImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixel(x, y) != kWhite && img.pixel(x, y) != kRed ? 1 : 0;
        return n;
    };
    const QPoint polyline[] = {{1, 1}, {14, 6}, {2, 12}};
    for (const bool smooth : {false, true}) {
        SCOPED_TRACE(smooth);
        QImage img = Canvas(16, 16);
        {
            Dc dc(&img);
            dc.SelectPen(Pen{PenStyle::Solid, 1, RGB(255, 0, 0)});
            {
                // Switches smoothing for this block only; the check after the block expects it to
                // be off again.
                const ScopedAntialias scope(dc, smooth);
                Polyline(dc, polyline, 3);
                EXPECT_EQ(dc.GetAntialias(), smooth);
            }
            EXPECT_FALSE(dc.GetAntialias());
        }
        EXPECT_EQ(mixed(img) > 0, smooth);
        // The points span x 1 to 14 and y 1 to 12, and smoothing must not spread ink beyond them.
        EXPECT_EQ(Ink(img), QRect(1, 1, 14, 12));
    }
    // A dotted pen stays aliased while the scope is on.
    QImage dotted = Canvas(16, 16);
    {
        Dc dc(&dotted);
        const ScopedAntialias scope(dc, true);
        // The pen is chosen after the scope has begun, so the dotted style itself has to keep
        // smoothing out.
        dc.SelectPen(Pen{PenStyle::Dot, 1, RGB(255, 0, 0)});
        dc.MoveTo(1, 1);
        dc.LineTo(14, 9);
    }
    EXPECT_EQ(mixed(dotted), 0);

    QImage ring = Canvas(16, 16);
    {
        Dc dc(&ring);
        dc.SelectPen(Pen{PenStyle::Solid, 1, RGB(0, 0, 255)});
        // The numbers are left, top, right and bottom with the last two left out, so the ring
        // covers pixels 2 to 11 both ways, a box of 10 by 10. The centre stays white because no
        // brush is selected.
        Ellipse(dc, Rect(2, 2, 12, 12));
    }
    EXPECT_EQ(Ink(ring), QRect(2, 2, 10, 10));
    EXPECT_EQ(ring.pixel(7, 2), kBlue);
    EXPECT_EQ(ring.pixel(7, 7), kWhite);
}

TEST(PaintDc, DashPatternRunsItsPixelsOnAndOff)
{
    QImage img = Canvas(40, 3);
    {
        Dc dc(&img);
        // Seven pixels on and four off repeat every 11, so the 33-pixel line holds three full
        // periods, with dashes starting at x 0, 11 and 22.
        dc.SelectPen(Pen{PenStyle::Dash, 1, RGB(255, 0, 0), 7, 4});
        dc.MoveTo(0, 1);
        dc.LineTo(33, 1);
    }
    QString row;
    // Reads two pixels past the last painted column to show that the line stops at 33. A question
    // mark would betray a blended colour.
    for (int x = 0; x < 35; ++x)
        row += img.pixel(x, 1) == kRed ? QLatin1Char('#') : img.pixel(x, 1) == kWhite ? QLatin1Char('.') : QLatin1Char('?');
    EXPECT_EQ(row, QStringLiteral("#######....#######....#######......"));
}

// Dotted rows and columns are set pixel by pixel: the same pixels as the
// raster engine's dotted 1-pixel pen, in every direction and length.
TEST(PaintDc, DottedRowsAndColumnsMatchTheRasterEnginesDots)
{
    int mismatches = 0;
    for (int len = 2; len < 40; ++len)
        for (const QPoint dir : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
            // The longest line is 39 pixels, so from the middle at 50 it stays within 11 to 89 and
            // never meets the image's edge.
            const QPoint from(50, 50), to = from + dir * len;
            QImage ours = Canvas(100, 100), theirs = Canvas(100, 100);
            {
                Dc dc(&ours);
                dc.SelectPen(Pen{PenStyle::Dot, 1, RGB(255, 0, 0)});
                dc.MoveTo(from.x(), from.y());
                dc.LineTo(to.x(), to.y());
            }
            {
                QPainter p(&theirs);
                const QPointF a(from.x() + 0.5, from.y() + 0.5);
                // Steps back one pixel because LineTo leaves out its end. For a length of 5 to the
                // right, the engine's line runs from 50.5 to 54.5, between pixel centres.
                const QPointF b = QPointF(to.x() + 0.5, to.y() + 0.5) - QPointF(dir);
                QPen pen(QColor(255, 0, 0), 1, Qt::DotLine, Qt::FlatCap);
                p.setPen(pen);
                p.drawLine(a, b);
            }
            if (ours != theirs)
                ++mismatches;
        }
    EXPECT_EQ(mismatches, 0);
}

// Solid rows and columns are written straight into the image: the same
// pixels as the raster engine's fill under every clip and offset the
// painter may hold.
TEST(PaintDc, SolidRowsAndColumnsMatchTheRasterEnginesFill)
{
    // A column at x 15 crosses both rectangles and the gap in rows 12 to 19, while a row at y 25
    // meets only the lower one.
    const QRegion twoRects = QRegion(10, 0, 30, 12) | QRegion(5, 20, 20, 15);
    const QRegion sideBySide = QRegion(0, 10, 10, 10) | QRegion(20, 5, 10, 20);
    // The hole covers 10 to 29 both ways, so a line through the middle must be painted as two
    // separate pieces.
    const QRegion ring = QRegion(0, 0, 40, 40) - QRegion(10, 10, 20, 20);
    const struct {
        const char* what;
        QRegion clip;  // empty: no clip
        QPoint offset;
        QPoint from, to;
    } cases[] = {
        {"down, no clip", {}, {}, {12, 2}, {12, 38}},
        {"up, no clip", {}, {}, {12, 38}, {12, 2}},
        {"past the image's edges", {}, {}, {0, -10}, {0, 60}},
        {"off the image", {}, {}, {-3, 5}, {-3, 30}},
        {"rectangle clip", QRegion(8, 6, 10, 10), {}, {12, 0}, {12, 40}},
        {"clip beside the column", QRegion(20, 0, 10, 40), {}, {12, 0}, {12, 40}},
        {"two-rectangle clip", twoRects, {}, {15, 0}, {15, 40}},
        {"moved painter", QRegion(0, 0, 20, 20), {7, 3}, {4, -2}, {4, 30}},
        {"row rightwards, no clip", {}, {}, {2, 12}, {38, 12}},
        {"row leftwards past the edges", {}, {}, {60, 0}, {-10, 0}},
        {"row, rectangle clip", QRegion(8, 6, 10, 10), {}, {0, 12}, {40, 12}},
        {"row, two-rectangle clip", twoRects, {}, {40, 25}, {0, 25}},
        {"row, moved painter", QRegion(0, 0, 20, 20), {7, 3}, {-2, 4}, {30, 4}},
        {"row across side-by-side rectangles", sideBySide, {}, {-5, 12}, {45, 12}},
        {"row through a ring's hole", ring, {}, {2, 20}, {38, 20}},
        {"column through a ring's hole", ring, {}, {20, 39}, {20, 1}},
        {"column, moved painter, ring", ring, {5, -4}, {10, 0}, {10, 44}},
    };
    for (const auto& c : cases) {
        QImage ours = Canvas(40, 40), theirs = Canvas(40, 40);
        {
            QPainter p(&ours);
            // Both painters are moved before they are clipped, so the clip shifts with the offset:
            // with (7, 3) a region starting at 0, 0 begins at pixel 7, 3.
            p.translate(c.offset);
            if (!c.clip.isEmpty())
                p.setClipRegion(c.clip);
            Dc dc(&p);
            dc.SelectPen(Pen{PenStyle::Solid, 1, RGB(255, 0, 0)});
            dc.MoveTo(c.from.x(), c.from.y());
            dc.LineTo(c.to.x(), c.to.y());
        }
        {
            QPainter p(&theirs);
            p.translate(c.offset);
            if (!c.clip.isEmpty())
                p.setClipRegion(c.clip);
            // Turns the line into the rectangle of its pixels, with the start in and the end out
            // whichever way it runs. From y 2 to 38 this gives rows 2 to 37; from 38 to 2 it gives
            // rows 3 to 38.
            const int top = std::min(c.from.y(), c.to.y() + 1), bottom = std::max(c.from.y() + 1, c.to.y());
            // When x does not change, this leaves a width of one: for x 12, left is min(12, 13)
            // and right is max(13, 12).
            const int left = std::min(c.from.x(), c.to.x() + 1), right = std::max(c.from.x() + 1, c.to.x());
            p.fillRect(QRect(left, top, right - left, bottom - top), QColor(255, 0, 0));
        }
        EXPECT_EQ(ours, theirs) << c.what;
    }
}

// An exclusive-or copy written straight into the image has the raster
// engine's pixels, under clips and offsets and past the image's edges.
TEST(PaintDc, InvertingCopyMatchesTheRasterEngine)
{
    // The colours vary along both axes, so a source read from the wrong place shows. The largest
    // part is 8 * 29 = 232, which still fits a byte.
    QImage mark(9, 7, QImage::Format_RGB32);
    for (int y = 0; y < mark.height(); ++y)
        for (int x = 0; x < mark.width(); ++x)
            mark.setPixel(x, y, qRgb(x * 29, y * 37, (x ^ y) * 13));
    const struct {
        const char* what;
        QRegion clip;
        QPoint offset;
        QPoint at;
        // The part of mark to copy, as left, top, width and height; at is where its top-left
        // corner lands.
        QRect source;
    } cases[] = {
        {"no clip", {}, {}, {5, 6}, {0, 0, 9, 7}},
        {"part of the source", {}, {}, {5, 6}, {2, 1, 5, 4}},
        {"past the image's edges", {}, {}, {-4, 36}, {0, 0, 9, 7}},
        {"rectangle clip", QRegion(7, 7, 5, 20), {}, {5, 6}, {0, 0, 9, 7}},
        {"two-rectangle clip", QRegion(0, 0, 8, 8) | QRegion(10, 9, 8, 8), {}, {5, 6}, {0, 0, 9, 7}},
        {"moved painter", QRegion(0, 0, 30, 30), {3, -2}, {5, 6}, {0, 0, 9, 7}},
    };
    for (const auto& c : cases) {
        // Exclusive-or depends on what is already there, so both images start from the same
        // gradient instead of plain white.
        QImage ours(40, 40, QImage::Format_RGB32), theirs(40, 40, QImage::Format_RGB32);
        for (QImage* img : {&ours, &theirs})
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 40; ++x)
                    img->setPixel(x, y, qRgb(x * 6, 255 - y * 5, 90));
        {
            QPainter p(&ours);
            p.translate(c.offset);
            if (!c.clip.isEmpty())
                p.setClipRegion(c.clip);
            Dc dc(&p);
            // The target position and size come first, then the image and the corner to read from.
            // The size is that of the source part, so nothing is scaled.
            dc.BitBltInvert(c.at.x(), c.at.y(), c.source.width(), c.source.height(), mark, c.source.x(), c.source.y());
        }
        {
            QPainter p(&theirs);
            p.translate(c.offset);
            if (!c.clip.isEmpty())
                p.setClipRegion(c.clip);
            // Makes plain QPainter combine the bits of source and target by exclusive-or, as the
            // reference for BitBltInvert.
            p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            p.drawImage(c.at, mark, c.source);
        }
        EXPECT_EQ(ours, theirs) << c.what;
    }
}

// A polyline written straight into a 32-bit image has the pixels the raster
// engine's points give on a 16-bit one, its segments inside the clip, across
// it and outside it.
TEST(PaintDc, PolylineInTheImageMatchesTheRasterEnginesPoints)
{
    // The fifth point lies outside the 40 by 40 image, so the segments to and from it have to be
    // cut at the edge even without a clip.
    const QPoint points[] = {{2, 3}, {30, 9}, {36, 36}, {5, 20}, {-8, 44}, {14, 14}};
    const struct {
        const char* what;
        QRegion clip;
        QPoint offset;
    } cases[] = {
        {"no clip", {}, {}},
        {"rectangle clip", QRegion(4, 4, 25, 25), {}},
        {"two-rectangle clip", QRegion(0, 0, 20, 12) | QRegion(10, 18, 25, 15), {}},
        {"moved painter", QRegion(0, 0, 30, 30), {3, -2}},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(SameAsRasterEngine(
            [&](Dc& dc, QPainter&) {
                // Pure red survives the 16-bit format unchanged, which the comparison relies on.
                dc.SelectPen(Pen{PenStyle::Solid, 1, RGB(255, 0, 0)});
                Polyline(dc, points, int(std::size(points)));
            },
            c.clip, c.offset))
            << c.what;
}

// Dotted and dashed slanted lines are written straight into the image:
// the raster engine's stroker's pixels (a 16-bit image is painted through
// it) in every direction and length, under clips and offsets.
TEST(PaintDc, DashedSlantedLinesMatchTheRasterEnginesStroker)
{
    // The first two pens leave the dash lengths at their defaults. The last one, one pixel on and
    // one off, is the most sensitive to a pattern that slips by a pixel.
    const Pen pens[] = {{PenStyle::Dot, 1, RGB(255, 0, 0)},
                        {PenStyle::Dash, 1, RGB(255, 0, 0)},
                        {PenStyle::Dash, 1, RGB(255, 0, 0), 5, 3},
                        {PenStyle::Dash, 1, RGB(255, 0, 0), 1, 1}};
    const struct {
        const char* what;
        QRegion clip;
        QPoint offset;
    } settings[] = {
        {"no clip", {}, {}},
        {"rectangle clip", QRegion(6, 4, 30, 33), {}},
        {"two-rectangle clip", QRegion(0, 0, 20, 20) | QRegion(20, 20, 20, 20), {}},
        {"moved painter", QRegion(0, 0, 36, 38), {-3, 2}},
    };
    int mismatches = 0;
    for (const Pen& pen : pens)
        for (const auto& c : settings)
            for (int dx = -19; dx <= 19; ++dx)
                for (int dy = -19; dy <= 19; ++dy) {
                    // Leaves 38 * 38 = 1444 directions for each of the 16 pairs of pen and
                    // setting.
                    if (dx == 0 || dy == 0)
                        continue;  // rows and columns have their own test
                    const bool same = SameAsRasterEngine(
                        [&](Dc& dc, QPainter&) {
                            dc.SelectPen(pen);
                            // From the centre, 19 steps reach at most 1 to 39, so without an
                            // offset the lines stay within the image.
                            dc.MoveTo(20, 20);
                            dc.LineTo(20 + dx, 20 + dy);
                        },
                        c.clip, c.offset);
                    // The counter goes up on every mismatch, but only the first five are
                    // described, so a broad failure does not flood the log. The total is checked
                    // at the end.
                    if (!same && ++mismatches <= 5)
                        ADD_FAILURE() << c.what << ", pen " << int(pen.style) << " " << pen.dashOn << "/" << pen.dashOff
                                      << ", to " << dx << "," << dy;
                }
    EXPECT_EQ(mismatches, 0);
}

// The direct writers keep the painter's clip between calls: every way it
// changes, through the Dc or on the painter itself, gives the raster
// engine's pixels (a 16-bit image is painted through it).
TEST(PaintDc, KeptClipFollowsEveryChangeOfThePaintersClip)
{
    // The order matters: each step changes the clip that the one before it left, and the saves are
    // undone by later steps.
    const struct {
        const char* what;
        std::function<void(QPainter&, Dc&)> change;
    } steps[] = {
        {"Dc's rectangle", [](QPainter&, Dc& dc) { dc.SetClipRect(Rect(5, 5, 25, 25)); }},
        {"narrowed", [](QPainter&, Dc& dc) { dc.IntersectClipRect(Rect(10, 0, 40, 40)); }},
        {"saved and narrowed",
         [](QPainter&, Dc& dc) {
             // RestoreClip in the next step takes this back, so the two entries must stay together
             // and in this order.
             dc.SaveClip();
             dc.IntersectClipRect(Rect(0, 12, 40, 16));
         }},
        {"put back", [](QPainter&, Dc& dc) { dc.RestoreClip(); }},
        {"painter's own rectangle", [](QPainter& p, Dc&) { p.setClipRect(QRect(2, 2, 8, 30)); }},
        {"painter moved", [](QPainter& p, Dc&) { p.translate(3, 4); }},
        {"narrowed in a saved state",
         [](QPainter& p, Dc& dc) {
             // The Dc narrows the clip inside the painter's saved state, and the next step
             // restores the painter directly. A clip remembered by the Dc would then be out of
             // date.
             p.save();
             dc.IntersectClipRect(Rect(0, 0, 6, 40));
         }},
        {"state restored", [](QPainter& p, Dc&) { p.restore(); }},
        {"painter's own region",
         [](QPainter& p, Dc&) { p.setClipRegion(QRegion(0, 0, 12, 9) | QRegion(20, 18, 9, 9)); }},
        {"Dc's rectangle again", [](QPainter&, Dc& dc) { dc.SetClipRect(Rect(1, 1, 30, 30)); }},
        {"cleared", [](QPainter&, Dc& dc) { dc.ClearClip(); }},
    };
    // All steps run on one Dc and one painter, so a clip kept from an earlier step can do damage
    // in a later one.
    EXPECT_TRUE(SameAsRasterEngine([&](Dc& dc, QPainter& p) {
        int colour = 0;
        for (const auto& step : steps) {
            step.change(p, dc);
            // A colour of its own per step, one the 16-bit image holds exactly.
            const int red[] = {0, 132, 255}, green[] = {0, 130, 255};
            // Reads the step number as three base-3 digits, one per colour part: step 4 gives 132,
            // 130, 0. Green has its own middle value because it has six bits in the 16-bit format
            // and the others have five.
            dc.SelectPen(Pen{PenStyle::Solid, 1, RGB(red[colour % 3], green[colour / 3 % 3], red[colour / 9 % 3])});
            ++colour;
            // A row, a column and a slanted line cover the separate drawing paths. They shift with
            // the step, from row 8 and column 7 in the first, so the steps leave their marks in
            // different places.
            for (const QLine& l : {QLine(-5, 7 + colour, 45, 7 + colour), QLine(4 + colour * 3, -5, 4 + colour * 3, 45),
                                   QLine(-2, 1 + colour, 41, 30 + colour)}) {
                dc.MoveTo(l.x1(), l.y1());
                dc.LineTo(l.x2(), l.y2());
            }
        }
    }));
}

TEST(PaintDc, RectanglesExcludeRightAndBottomEdges)
{
    QImage img = Canvas(12, 12);
    {
        Dc dc(&img);
        // Covers pixels 2 to 5 only, so it stops short of the rectangle drawn from 6 on.
        dc.FillSolidRect(Rect(2, 2, 6, 6), RGB(0, 0, 255));
        dc.SelectPen(Pen{PenStyle::Solid, 1, RGB(255, 0, 0)});
        dc.SelectBrush(RGB(0, 0, 255));
        dc.Rectangle(Rect(6, 6, 11, 11));
    }
    // The copy cuts out the part before x 6 and y 6, so the outlined rectangle cannot add to the
    // measured box.
    EXPECT_EQ(Ink(img.copy(0, 0, 6, 6)), QRect(2, 2, 4, 4));
    EXPECT_EQ(img.pixel(6, 6), kRed);
    // The border's last pixel is 10, one inside the given edge of 11.
    EXPECT_EQ(img.pixel(10, 10), kRed);
    EXPECT_EQ(img.pixel(11, 11), kWhite);
    EXPECT_EQ(img.pixel(8, 8), kBlue);
}

TEST(PaintDc, TextAlignmentInRectangle)
{
    // The box is 100 by 40 with its middle at (60, 30), which the centred case is compared with.
    const Rect box(10, 10, 110, 50);
    struct Case {
        uint32_t format;
        const char* what;
    } cases[] = {
        {DT_LEFT | DT_TOP | DT_SINGLELINE, "left top"},
        {DT_CENTER | DT_VCENTER | DT_SINGLELINE, "centre"},
        {DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, "right bottom"},
    };
    for (const Case& c : cases) {
        QImage img = Canvas(120, 60);
        int textWidth = 0, textHeight = 0;
        {
            Dc dc(&img);
            dc.SetBkMode(TRANSPARENT);
            dc.SelectFont(MakeFont(QStringLiteral("Arial"), 14, 700));
            // Measures with the font the Dc really holds, so the bounds below fit whatever face
            // the machine supplies.
            QFontMetrics fm(dc.GetFont());
            textWidth = fm.horizontalAdvance(QStringLiteral("HHHH"));
            textHeight = fm.height();
            dc.DrawText(QStringLiteral("HHHH"), box, c.format);
        }
        const QRect ink = Ink(img);
        ASSERT_FALSE(ink.isEmpty()) << c.what;
        EXPECT_TRUE(box.ToQRect().contains(ink)) << c.what;
        const int cx = ink.center().x(), cy = ink.center().y();
        // Left top is the case that remains once centre and right are ruled out.
        if (c.format & DT_CENTER) {
            EXPECT_NEAR(cx, 60, 2) << c.what;
            // The vertical tolerance is wider because capital letters leave the space below the
            // baseline empty, so their ink is not centred in the line.
            EXPECT_NEAR(cy, 30, 4) << c.what;
        } else if (c.format & DT_RIGHT) {
            // The last column inside the box is 109; the allowance covers the blank margin a glyph
            // may have at its side.
            EXPECT_GE(ink.right(), 110 - 3) << c.what;
            EXPECT_GE(ink.bottom(), 50 - textHeight / 2) << c.what;
        } else {
            EXPECT_LE(ink.left(), 12) << c.what;
            EXPECT_LE(ink.top(), 10 + textHeight / 2) << c.what;
        }
        // Ink wider than the advance would mean that more than the one text was drawn.
        EXPECT_LE(ink.width(), textWidth) << c.what;
    }
}

TEST(PaintDc, MeasureOnlyEllipsisAndWordBreak)
{
    QImage img = Canvas(200, 100);
    Dc dc(&img);
    dc.SelectFont(MakeFont(QStringLiteral("宋体"), 12));
    QFontMetrics fm(dc.GetFont());
    const QString text = QStringLiteral("alpha beta gamma delta");

    // Starts as an empty rectangle at (5, 5), so the size found afterwards comes from the
    // measuring alone.
    Rect measured(5, 5, 5, 5);
    int h = dc.DrawText(text, measured, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(measured.Width(), fm.horizontalAdvance(text));
    // The returned height and the rectangle's new height have to agree.
    EXPECT_EQ(measured.Height(), h);
    EXPECT_TRUE(Ink(img).isEmpty()) << "measuring draws nothing";

    // A narrow box: one line with an ellipsis, kept inside the box.
    Rect narrow(0, 0, 60, 20);
    dc.DrawText(text, narrow, DT_SINGLELINE | DT_END_ELLIPSIS);
    // The right edge of 60 is not part of the box, so 59 is the last column allowed. Nothing else
    // is on the image, as the measuring before it left no ink.
    EXPECT_LE(Ink(img).right(), 59);

    // Word breaks: several lines, and the count of characters that fit.
    Rect wrapped(0, 0, 70, 200);
    // The call returns the height of the wrapped text, and dividing by the height of one line
    // gives the number of lines.
    int lines = dc.DrawText(text, wrapped, DT_WORDBREAK | DT_CALCRECT) / fm.height();
    EXPECT_GE(lines, 2);
    int drawn = 0;
    // Exactly one line high, so the text, which needs at least two at this width, cannot fit
    // whole.
    Rect oneLine(0, 30, 70, 30 + fm.height());
    // The last argument receives how many characters were drawn, which must be some but not all of
    // them.
    dc.DrawText(text, oneLine, DT_WORDBREAK | DT_EDITCONTROL, &drawn);
    EXPECT_GT(drawn, 0);
    EXPECT_LT(drawn, text.size());
    EXPECT_EQ(text.left(drawn).trimmed().split(u' ').size(), 1 + text.left(drawn).trimmed().count(u' '));
}

TEST(PaintDc, ClippedTextMatchesUnclippedTextCutAtItsRectangle)
{
    // What the rectangle's clip gives: the unclipped drawing with every
    // pixel outside the rectangle left alone; whether the drawing needed
    // the clip or not. The painter's own font and pen come back unchanged.
    struct Case {
        const char* text;
        Rect rect;
        uint32_t format;
        int bkMode;
    } cases[] = {
        {"2030.05", Rect(10, 10, 110, 40), DT_CENTER | DT_VCENTER | DT_SINGLELINE, TRANSPARENT},  // well inside
        {"2030.05", Rect(10, 10, 110, 40), DT_RIGHT | DT_VCENTER | DT_SINGLELINE, OPAQUE},
        {"a text far wider than its box", Rect(10, 10, 60, 40), DT_LEFT | DT_VCENTER | DT_SINGLELINE, TRANSPARENT},
        {"Hg", Rect(10, 10, 110, 16), DT_CENTER | DT_VCENTER | DT_SINGLELINE, OPAQUE},  // shorter than a line
        {"Wide", Rect(10, 10, 40, 40), DT_CENTER | DT_TOP | DT_SINGLELINE, TRANSPARENT},
    };
    for (const Case& c : cases) {
        // Draws the same text on a fresh image each time; extra is the only difference between the
        // clipped and the unclipped run.
        const auto draw = [&](uint32_t extra) {
            QImage img = Canvas(120, 50);
            QPainter painter(&img);
            // The painter's font and pen differ from those the Dc selects, so a setting left
            // behind would be noticed in the checks after the Dc's block.
            const QFont painterFont = MakeFont(QStringLiteral("Arial"), 9);
            painter.setFont(painterFont);
            painter.setPen(QColor(1, 2, 3));
            {
                Dc dc(&painter);
                dc.SelectFont(MakeFont(QStringLiteral("Arial"), 16, 700));
                dc.SetBkMode(c.bkMode);
                dc.SetBkColor(RGB(0, 0, 255));
                dc.SetTextColor(RGB(255, 0, 0));
                dc.DrawText(QString::fromLatin1(c.text), c.rect, c.format | extra);
            }
            EXPECT_EQ(painter.font(), painterFont) << c.text;
            EXPECT_EQ(painter.pen().color(), QColor(1, 2, 3)) << c.text;
            // The image must not be handed back while a painter is still active on it.
            painter.end();
            return img;
        };
        const QImage clipped = draw(0);
        QImage expected = draw(DT_NOCLIP);
        // Whitens everything outside the rectangle in the unclipped picture, which is exactly what
        // a clip should have kept blank.
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x)
                if (!c.rect.ToQRect().contains(x, y))
                    expected.setPixel(x, y, kWhite);
        EXPECT_TRUE(clipped == expected) << c.text;
        // Two blank images would also be equal, so this makes sure that some text was drawn.
        EXPECT_FALSE(Ink(clipped).isEmpty()) << c.text;
    }
}

TEST(PaintDc, TransparentAndOpaqueTextBackground)
{
    for (int mode : {TRANSPARENT, OPAQUE}) {
        QImage img = Canvas(80, 30);
        {
            Dc dc(&img);
            dc.SetBkMode(mode);
            dc.SetBkColor(RGB(0, 0, 255));
            dc.SetTextColor(RGB(255, 0, 0));
            // Full stops sit on the baseline, which leaves the top of the cell free to show the
            // background alone.
            dc.DrawText(QStringLiteral("..."), Rect(0, 0, 80, 30), DT_SINGLELINE);
        }
        // The top-left pixel lies in the text's cell but not on a glyph.
        EXPECT_EQ(img.pixel(0, 0), mode == OPAQUE ? kBlue : kWhite);
    }
}

TEST(PaintDc, MemorySurfaceCopiesBackAtScopeEnd)
{
    QImage img = Canvas(20, 20);
    Dc target(&img);
    {
        // The surface has its own origin: its pixel (0, 0) goes to (5, 5) on the target, and its
        // size is 10 by 10.
        MemoryDc mem(&target, Rect(5, 5, 15, 15));
        mem.FillSolidRect(Rect(0, 0, 10, 10), RGB(255, 0, 0));
        EXPECT_EQ(img.pixel(6, 6), kWhite) << "nothing reaches the target before the end";
    }
    // Pixels 5 to 14 are copied back, and the right and bottom edges at 15 stay untouched.
    EXPECT_EQ(img.pixel(5, 5), kRed);
    EXPECT_EQ(img.pixel(14, 14), kRed);
    EXPECT_EQ(img.pixel(15, 15), kWhite);
    EXPECT_EQ(img.pixel(4, 4), kWhite);
}

TEST(PaintNineGrid, CornersUnscaledEdgesStretchedOneWay)
{
    // 30 x 30 source: every pixel a distinct colour, so any scaling shows.
    QImage src(30, 30, QImage::Format_ARGB32_Premultiplied);
    // Red grows with the column and green with the row, so the colour of an output pixel tells
    // which source position it came from.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            src.setPixel(x, y, qRgb(x * 8, y * 8, 100));
    // Borders of 8 leave source corners at 0 to 7 and 22 to 29. In the output the far corners
    // start at 200 - 8 = 192 and 100 - 8 = 92.
    const QImage out = NineGridImage(src, src.rect(), 200, 100, 8, 8);
    ASSERT_EQ(out.size(), QSize(200, 100));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(out.pixel(x, y), src.pixel(x, y));
            EXPECT_EQ(out.pixel(192 + x, y), src.pixel(22 + x, y));
            EXPECT_EQ(out.pixel(x, 92 + y), src.pixel(x, 22 + y));
            EXPECT_EQ(out.pixel(192 + x, 92 + y), src.pixel(22 + x, 22 + y));
        }
    // Top edge: rows unscaled (row y keeps source row y), columns stretched.
    for (int x = 8; x < 192; x += 23)
        EXPECT_EQ(qGreen(out.pixel(x, 3)), qGreen(src.pixel(15, 3)));
    // Left edge: columns unscaled, rows stretched.
    for (int y = 8; y < 92; y += 13)
        EXPECT_EQ(qRed(out.pixel(5, y)), qRed(src.pixel(5, 15)));
    // Centre comes from the source's centre in both directions.
    const QRgb c = out.pixel(100, 50);
    // The source's centre covers 8 to 21 both ways, so red and green must each lie from 64 up to
    // but not including 176.
    EXPECT_GE(qRed(c), 8 * 8);
    EXPECT_LT(qRed(c), 22 * 8);
    EXPECT_GE(qGreen(c), 8 * 8);
    EXPECT_LT(qGreen(c), 22 * 8);
}

TEST(PaintImages, ColourKeysBecomeTransparent)
{
    // Each key goes through a row of four pixels: the key, another colour, a near miss, and the
    // key again, so that a match at the end of the row is tested too.
    for (COLORREF key : {kKeyMagenta, kKeyWhite, kKeyGrey60}) {
        // This format carries no alpha of its own, so the transparency found below was put there
        // by ApplyColorKey.
        QImage img(4, 1, QImage::Format_RGB32);
        img.setPixel(0, 0, qRgb(GetRValue(key), GetGValue(key), GetBValue(key)));
        img.setPixel(1, 0, qRgb(10, 20, 30));
        // Only blue is off by one, which shows that the match is exact. For white the sum wraps
        // from 256 to 0, which still differs from the key.
        img.setPixel(2, 0, qRgb(GetRValue(key), GetGValue(key), (GetBValue(key) + 1) & 0xFF));  // near miss
        img.setPixel(3, 0, qRgb(GetRValue(key), GetGValue(key), GetBValue(key)));
        const QImage keyed = ApplyColorKey(img, key);
        EXPECT_EQ(qAlpha(keyed.pixel(0, 0)), 0) << std::hex << key;
        EXPECT_EQ(qAlpha(keyed.pixel(1, 0)), 255) << std::hex << key;
        EXPECT_EQ(qAlpha(keyed.pixel(2, 0)), 255) << std::hex << key;
        EXPECT_EQ(qAlpha(keyed.pixel(3, 0)), 0) << std::hex << key;
    }
    // A file that cannot be opened gives a null image, not an error the caller has to catch.
    EXPECT_TRUE(LoadImageFile(QStringLiteral("/nonexistent/x.png"), kKeyMagenta).isNull());
}

TEST(PaintFonts, ChineseFacesNameTheSimplifiedFamily)
{
    // value(0) returns an empty string for an empty list, so a missing family fails the comparison
    // instead of reading out of range.
    EXPECT_EQ(FamiliesForFace(QStringLiteral("宋体")).value(0), QStringLiteral("Noto Sans CJK SC"));
    // The default font table names the CJK family itself.
    EXPECT_EQ(FamiliesForFace(QStringLiteral("Noto Sans CJK SC")).value(0), QStringLiteral("Noto Sans CJK SC"));
    const QStringList arial = FamiliesForFace(QStringLiteral("arial"));
    EXPECT_TRUE(arial.contains(QStringLiteral("Noto Sans CJK SC"))) << "Han text in Latin faces";
    for (int height : {12, 14, 17, 29}) {
        QFontMetrics fm(MakeFont(QStringLiteral("宋体"), height, 700));
        // The requested height has to cover ascent and descent together: for 12 the sum may be 9
        // to 13. The slack allows for rounding to whole pixels.
        EXPECT_LE(fm.ascent() + fm.descent(), height + 1) << height;
        EXPECT_GE(fm.ascent() + fm.descent(), height - 3) << height;
    }
}
