/*
 * Checks the shared drawing helpers by calling them and reading back returned pointers, sizes,
 * colours and pixels. A fixture points the install directory at the test tree, starts each test
 * without a shared draw object and puts the language index back afterwards. The font, bitmap and
 * colour tests go through the object from GetPublicDraw, while the label, text, line and image
 * tests call free functions on small white canvases. A drawing counts as present when some pixel
 * is no longer white.
 */
#include "app/gui/shared_draw/public_draw.h"

#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "platform/app_paths.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

class PublicDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The install directory is set before GetPublicDraw runs, because the object loads its
        // pictures from there. The old object is destroyed so that one built under other settings
        // is not carried in.
        platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE));
        savedLang_ = g_nLangIndex;
        DestroyPublicDraw();
    }
    void TearDown() override
    {
        // The object goes first, while the settings it was built under still hold; then the
        // language and the install directory are put back for whatever test runs next.
        DestroyPublicDraw();
        g_nLangIndex = savedLang_;
        platform::SetInstallDirForTesting(QString());
    }
    int savedLang_ = 0;
};

QImage Canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    return img;
}

// Rows [from, to) hold a pixel that is not white.
bool InkInRows(const QImage& img, int from, int to)
{
    // The bound on img.height() lets callers pass an end past the image. An empty range such as
    // from == to reports no ink.
    for (int y = from; y < to && y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != 0xFFFFFFFFu)
                return true;
    return false;
}

}  // namespace

TEST_F(PublicDrawTest, FontsByKindAndLanguage)
{
    g_nLangIndex = 0;
    CPublicDraw* draw = GetPublicDraw();
    ASSERT_NE(draw, nullptr);
    QFont mine;
    // Kinds without a font of their own, here 12 and 24, hand the caller's fallback pointer back;
    // kind 0 ignores it.
    EXPECT_EQ(draw->GetFont(&mine, 12), &mine);
    EXPECT_EQ(draw->GetFont(&mine, 24), &mine);
    EXPECT_NE(draw->GetFont(&mine, 0), &mine);
    EXPECT_EQ(draw->GetFont(nullptr, 7)->underline(), true);

    // Copies, not pointers: the later calls are compared with the font as it was under language 0.
    const QFont chinese3 = *draw->GetFont(nullptr, 3);
    const QFont chinese1 = *draw->GetFont(nullptr, 1);
    g_nLangIndex = 2;  // English after construction
    EXPECT_EQ(*draw->GetFont(nullptr, 3), chinese3) << "kind 3 keeps the language of construction";
    EXPECT_NE(*draw->GetFont(nullptr, 1), chinese1) << "kind 1 follows the language";
    EXPECT_NE(draw->GetFont(nullptr, 2)->families(), draw->GetFont(nullptr, 15)->families());
    // Pixel sizes are whole numbers, so greater than size - 1 means at least as large as kind 1.
    EXPECT_GT(draw->GetFont(nullptr, 10)->pixelSize(), chinese1.pixelSize() - 1);
}

TEST_F(PublicDrawTest, BitmapsColoursAndImageList)
{
    CPublicDraw* draw = GetPublicDraw();
    ASSERT_NE(draw, nullptr);
    QImage mine;
    EXPECT_EQ(draw->GetBitmap(&mine, 16), &mine) << "not a member";
    // Number 18 does belong to the object, so the fallback is not used even though the image
    // behind it is null. Callers therefore have to expect a null image as well as their own
    // pointer.
    const QImage* empty = draw->GetBitmap(&mine, 18);
    ASSERT_NE(empty, &mine);
    EXPECT_TRUE(empty->isNull()) << "member never loaded";
    EXPECT_EQ(draw->GetBitmap(nullptr, 73)->size(), QSize(10, 26));
    EXPECT_EQ(draw->GetBitmap(nullptr, 3)->size(), QSize(94, 248));
    EXPECT_EQ(draw->GetBitmap(nullptr, 61)->size(), QSize(10, 10)) << "tile icon: tradable";
    EXPECT_EQ(draw->GetBitmap(nullptr, 62)->size(), QSize(10, 10)) << "tile icon: closed";
    EXPECT_NE(*draw->GetBitmap(nullptr, 61), *draw->GetBitmap(nullptr, 62));
    // Compares pointers, not pixels: both numbers lead to the same image object.
    EXPECT_EQ(draw->GetBitmap(nullptr, 92), draw->GetBitmap(nullptr, 86));
    EXPECT_EQ(draw->GetBitmap(&mine, 99), &mine);
    EXPECT_EQ(draw->GetImageList().size(), 8u);

    EXPECT_EQ(draw->GetColor(0), 0x494949u);
    EXPECT_EQ(draw->GetColor(25), 0x5543FFu);
    EXPECT_EQ(draw->GetColor(38), 0x7D7D7Du);
    CConfig* config = GetConfig();
    ASSERT_NE(config, nullptr);
    // The config is shared by the whole process and the fixture does not restore it, so the old
    // colour is kept here and written back at the end. The check between is an EXPECT, so a
    // mismatch cannot skip the restore.
    const COLORREF saved = config->m_colors[35];
    config->m_colors[35] = 0x123456;
    EXPECT_EQ(draw->GetColor(12), 0x123456u) << "follows the chart colour scheme";
    config->m_colors[35] = saved;
}

TEST_F(PublicDrawTest, LabelFormats)
{
    // The last hex digit follows align: 6 for 0, 5 for 2, and 4 for both 1 and 7. multiLine turns
    // the digit before it from 2 into 1, so {2, 0} gives 0x8025 and {2, 1} gives 0x8015.
    struct Case {
        int align;
        uint8_t multi;
        uint32_t format;
    } cases[] = {{0, 0, 0x8026}, {2, 0, 0x8025}, {1, 0, 0x8024}, {0, 1, 0x8016}, {2, 1, 0x8015}, {7, 1, 0x8014}};
    for (const Case& c : cases) {
        LabelInfo label;
        label.align = c.align;
        label.multiLine = c.multi;
        EXPECT_EQ(LabelTextFormat(label), c.format) << c.align << " " << int(c.multi);
    }
    QImage img = Canvas(100, 30);
    {
        paint::Dc dc(&img);
        LabelInfo label{QStringLiteral("标签 Label"), paint::Rect(0, 0, 100, 30), 2, 9, 0};
        DrawLabelText(label, RGB(255, 0, 0), &dc);
        EXPECT_EQ(dc.GetBkMode(), paint::TRANSPARENT);
    }
    EXPECT_TRUE(InkInRows(img, 0, 30));
    EXPECT_EQ(img.pixel(0, 0), 0xFFFFFFFFu) << "transparent background";
}

TEST_F(PublicDrawTest, WrappedTextLinesOfTwentyPixels)
{
    const QString text = QStringLiteral("a long notice text that needs several lines to be shown in full here");
    QImage one = Canvas(120, 60), two = Canvas(120, 60), none = Canvas(120, 60), tiny = Canvas(120, 60);
    {
        paint::Dc a(&one), b(&two), c(&none), d(&tiny);
        // Only whole lines of 20 pixels are drawn: 39 / 20 leaves one, 40 / 20 gives two and 19 /
        // 20 gives none.
        DrawWrappedText(&a, text, paint::Rect(0, 0, 120, 39));
        DrawWrappedText(&b, text, paint::Rect(0, 0, 120, 40));
        DrawWrappedText(&c, QString(), paint::Rect(0, 0, 120, 60));
        DrawWrappedText(&d, text, paint::Rect(0, 0, 120, 19));
    }
    EXPECT_TRUE(InkInRows(one, 0, 20));
    EXPECT_FALSE(InkInRows(one, 20, 60)) << "39 pixels: one line";
    EXPECT_TRUE(InkInRows(two, 0, 20));
    EXPECT_TRUE(InkInRows(two, 20, 40)) << "40 pixels: two lines";
    EXPECT_FALSE(InkInRows(two, 40, 60));
    EXPECT_FALSE(InkInRows(none, 0, 60));
    EXPECT_FALSE(InkInRows(tiny, 0, 60)) << "below one line nothing is drawn";
}

TEST_F(PublicDrawTest, SolidLineAndImageHelpers)
{
    QImage img = Canvas(10, 10);
    {
        paint::Dc dc(&img);
        DrawSolidLine(&dc, RGB(0, 0, 255), QPoint(1, 1), QPoint(8, 1));
    }
    // The end point is left out: the line from x = 1 to x = 8 colours pixel 7 but not pixel 8.
    EXPECT_EQ(img.pixel(7, 1), 0xFF0000FFu);
    EXPECT_EQ(img.pixel(8, 1), 0xFFFFFFFFu);

    // The two loaders differ on failure. LoadPngResource leaves the caller's image in place, while
    // LoadImageFile resets the pointer to null.
    auto sentinel = std::make_unique<QImage>(3, 3, QImage::Format_RGB32);
    QImage* before = sentinel.get();
    EXPECT_FALSE(LoadPngResource(123456, sentinel));
    EXPECT_EQ(sentinel.get(), before) << "left as it was";
    std::unique_ptr<QImage> icon;
    ASSERT_TRUE(LoadPngResource(502, icon));
    EXPECT_EQ(icon->size(), QSize(32, 32));

    std::unique_ptr<QImage> file = std::make_unique<QImage>();
    EXPECT_FALSE(LoadImageFile(QStringLiteral("/nonexistent.png"), file));
    EXPECT_EQ(file, nullptr);
    QImage target = Canvas(40, 40);
    paint::Dc dc(&target);
    // A null image must be accepted and simply not drawn.
    DrawImage(&dc, nullptr, 0, 0);
    DrawImagePart(&dc, icon.get(), 0, 0, 40, 40);
    // Pixel (20, 20) lies inside both the 32-pixel icon and the 40-pixel target area.
    EXPECT_NE(target.pixel(20, 20), 0xFFFFFFFFu);
}
