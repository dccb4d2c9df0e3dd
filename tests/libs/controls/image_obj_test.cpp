/*
 * Builds small strips of three coloured states in memory, hands them to a CImageObj and reads
 * single pixels back from a white canvas to see which state was painted. Strip makes the source
 * and Drawn does the painting, so a test only picks the layout, the target rectangle and the
 * index. Refused input and Release are checked by the canvas staying equal to an untouched
 * Background.
 */
#include "libs/controls/image_obj.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QRgb kStates[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};

// Three 4 x 4 states, each a solid colour with a transparent top-left pixel.
QImage Strip(bool vertical)
{
    QImage img(vertical ? 4 : 12, vertical ? 12 : 4, QImage::Format_ARGB32);
    for (int i = 0; i < 3; ++i) {
        QRect r = vertical ? QRect(0, i * 4, 4, 4) : QRect(i * 4, 0, 4, 4);
        // QRect's bottom() and right() are the last pixels inside, hence <=; the three squares
        // cover the whole image, which QImage leaves uninitialised.
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                img.setPixel(x, y, kStates[i]);
        img.setPixel(r.left(), r.top(), 0);
    }
    return img;
}

QImage Background()
{
    QImage img(8, 8, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    return img;
}

// One state of the strip drawn into rect on a white 8 x 8 canvas.
QImage Drawn(const CImageObj& obj, const paint::Rect& rect, int index)
{
    QImage canvas = Background();
    QPainter p(&canvas);
    obj.DrawPng(&p, rect, index);
    p.end();
    return canvas;
}

}  // namespace

TEST(ImageObjStrip, DrawsTheStateAskedForWithTransparency)
{
    for (bool vertical : {true, false}) {
        CImageObj obj;
        ASSERT_TRUE(obj.SetImage(Strip(vertical), 3, vertical ? 1 : 0));
        EXPECT_EQ(obj.ImageWidth(), 4);
        EXPECT_EQ(obj.ImageHeight(), 4);
        for (int state = 0; state < 3; ++state) {
            // The rectangle is given by its edges, right and bottom excluded: 2 to 6 covers pixels
            // 2 to 5, so (6, 6) must stay white.
            const QImage canvas = Drawn(obj, paint::Rect(2, 2, 6, 6), state);
            EXPECT_EQ(canvas.pixel(4, 4), kStates[state]) << vertical << " state " << state;
            EXPECT_EQ(canvas.pixel(2, 2), 0xFFFFFFFFu) << "transparent pixel keeps the background";
            EXPECT_EQ(canvas.pixel(6, 6), 0xFFFFFFFFu) << "nothing outside the rectangle";
        }
        // Stretched into a larger rectangle: still the one state.
        EXPECT_EQ(Drawn(obj, paint::Rect(0, 0, 8, 8), 1).pixel(6, 6), kStates[1]);
    }
}

TEST(ImageObjStrip, BadIndexMissingFileAndReleaseDrawNothing)
{
    CImageObj obj;
    ASSERT_TRUE(obj.SetImage(Strip(true), 3, 1));
    for (int index : {-1, 3})
        EXPECT_EQ(Drawn(obj, paint::Rect(0, 0, 8, 8), index), Background()) << index;
    obj.Release();
    EXPECT_TRUE(obj.IsEmpty());
    EXPECT_EQ(obj.Count(), 0);

    EXPECT_FALSE(obj.SetImage(QStringLiteral("/nonexistent/Size_left.png"), 2, 1));
    EXPECT_FALSE(obj.SetImage(Strip(true), 0, 1));
    EXPECT_FALSE(obj.SetImage(Strip(true), 13, 1)) << "more states than rows";
    EXPECT_EQ(Drawn(obj, paint::Rect(0, 0, 8, 8), 0), Background());
}

TEST(ImageObjStrip, LoadsPngFileAndUnreadableFileFails)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("strip.png"));
    ASSERT_TRUE(Strip(true).save(good));
    CImageObj obj;
    EXPECT_TRUE(obj.SetImage(good, 3, 1, QStringLiteral("png")));
    EXPECT_EQ(obj.Count(), 3);

    const QString bad = dir.filePath(QStringLiteral("bad.png"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    // The object still holds the good strip here, and a failed load must empty it instead of
    // keeping the old picture.
    EXPECT_FALSE(obj.SetImage(bad, 3, 1, QStringLiteral("png")));
    EXPECT_TRUE(obj.IsEmpty());
}
