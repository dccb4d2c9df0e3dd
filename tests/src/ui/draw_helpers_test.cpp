#include "ui/controls/draw_helpers.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

QImage Canvas()
{
    QImage img(40, 40, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    return img;
}

}  // namespace

TEST(DrawHelpersMemDc, CopiesFromOriginUnlessSourceOffsetIsSet)
{
    for (bool offset : {false, true}) {
        QImage img = Canvas();
        {
            paint::Dc target(&img);
            CMemDCLy mem(&target, paint::Rect(10, 10, 30, 30));
            mem.SetSourceOffset(offset);
            mem.FillSolidRect(paint::Rect(0, 0, 20, 20), RGB(255, 0, 0));
            mem.FillSolidRect(paint::Rect(10, 10, 20, 20), RGB(0, 0, 255));
        }
        if (!offset) {
            // The surface's (0, 0) lands on the rectangle's top-left.
            EXPECT_EQ(img.pixel(10, 10), 0xFFFF0000u);
            EXPECT_EQ(img.pixel(20, 20), 0xFF0000FFu);
        } else {
            // The copy reads at (10, 10): the blue quarter lands at the
            // top-left; what lies beyond the surface is not copied.
            EXPECT_EQ(img.pixel(10, 10), 0xFF0000FFu);
            EXPECT_EQ(img.pixel(19, 19), 0xFF0000FFu);
            EXPECT_EQ(img.pixel(25, 25), 0xFFFFFFFFu);
        }
        EXPECT_EQ(img.pixel(30, 30), 0xFFFFFFFFu);
    }
}

TEST(DrawHelpersNineGrid, TransparentAlphaAndCopyModes)
{
    // 20 x 20 picture: magenta key in the centre, half-transparent corner.
    QImage src(20, 20, QImage::Format_ARGB32);
    src.fill(qRgb(0, 128, 0));
    for (int y = 8; y < 12; ++y)
        for (int x = 8; x < 12; ++x)
            src.setPixel(x, y, qRgb(255, 0, 255));
    src.setPixel(0, 0, qRgba(0, 0, 0, 0));
    const QImage premul = src.convertToFormat(QImage::Format_ARGB32_Premultiplied);

    struct Case {
        bool alpha, transparent;
        QRgb centre, corner;
    } cases[] = {
        {false, true, 0xFFFFFFFF, 0xFFFFFFFF},   // key left out; alpha-0 corner shows nothing
        {true, false, 0xFFFF00FF, 0xFFFFFFFF},   // alpha blend: key drawn, clear corner shows white
        {false, false, 0xFFFF00FF, 0x00000000},  // plain copy replaces, alpha and all
    };
    for (const Case& c : cases) {
        QImage img = Canvas();
        {
            paint::Dc dc(&img);
            DrawNineGridBitmap(&dc, &premul, paint::Rect(0, 0, 40, 40), premul.rect(), c.alpha, 4, 4, c.transparent,
                               RGB(255, 0, 255));
        }
        EXPECT_EQ(img.pixel(20, 20), c.centre) << c.alpha << c.transparent;
        EXPECT_EQ(img.pixel(0, 0), c.corner) << c.alpha << c.transparent;
        EXPECT_EQ(img.pixel(2, 30), 0xFF008000u);
    }
    // Without a surface or bitmap: nothing, no crash.
    DrawNineGridBitmap(nullptr, &premul, paint::Rect(0, 0, 4, 4), premul.rect(), false, 1, 1, false, 0);
    QImage img = Canvas();
    paint::Dc dc(&img);
    DrawNineGridBitmap(&dc, nullptr, paint::Rect(0, 0, 4, 4), QRect(), false, 1, 1, false, 0);
}

TEST(DrawHelpersScrollBarSkin, SetAndRelease)
{
    EXPECT_FALSE(ReleaseScrollBarSkin());
    QImage bitmap(4, 4, QImage::Format_RGB32);
    SetScrollBarSkin(&bitmap, true);
    EXPECT_TRUE(GetScrollBarSkin().set);
    EXPECT_EQ(GetScrollBarSkin().colors[3], 0x737373u);
    SetScrollBarSkin(&bitmap, false);
    EXPECT_EQ(GetScrollBarSkin().colors[0], 0xEAE6F9u);
    EXPECT_TRUE(ReleaseScrollBarSkin());
    EXPECT_FALSE(ReleaseScrollBarSkin());
}
