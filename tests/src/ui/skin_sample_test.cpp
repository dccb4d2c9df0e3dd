// Renders what a person sees of each skin into the build tree, and checks
// that every picture of the generated installation is there at its size.
#include "app/color/color_manager.h"
#include "libs/controls/image_obj.h"
#include "platform/app_paths.h"
#include "platform/paint/fonts.h"
#include "platform/paint/images.h"
#include "ui/controls/draw_helpers.h"
#include "ui/images/image_painters.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// The fixture only points the program at the generated installation. The rendered samples are
// saved for a person to look at and are not compared with stored pictures, so the checks in the
// tests catch coarse failures only.
class SkinSample : public ::testing::Test {
protected:
    void SetUp() override { platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE)); }
    void TearDown() override { platform::SetInstallDirForTesting(QString()); }
};

QString OutPath(const QString& name) { return QDir(QStringLiteral(TRADER_TEST_BINARY_DIR)).filePath(name); }

}  // namespace

TEST_F(SkinSample, EveryGeneratedPictureExistsAtItsSize)
{
    for (const images::ImageSpec& spec : images::ImageTable()) {
        const QString path = platform::InstallPath(spec.file);
        QImageReader reader(path);
        // The reader goes by the bytes of the file and ignores its suffix, so a picture stored
        // under another extension still loads.
        reader.setDecideFormatFromContent(true);
        const QImage img = reader.read();
        // A missing picture ends the test here, while a wrong size below is reported and the loop
        // goes on to the next picture.
        ASSERT_FALSE(img.isNull()) << path.toStdString();
        EXPECT_EQ(img.size(), QSize(spec.width, spec.height)) << spec.file.toStdString();
    }
    EXPECT_TRUE(paint::LoadBitmapResource(999999).isNull()) << "a missing picture is an empty one";
}

TEST_F(SkinSample, RendersBothSkins)
{
    // Skin 0 is saved as the dark sample and skin 1 as the light one; the picture numbers below
    // are chosen by the same index.
    for (int skin : {0, 1}) {
        CColorManager* colors = GetColorManager();
        ASSERT_NE(colors, nullptr);
        const COLORREF back = colors->GetColor(CLR_DIALOG_BACK, skin);
        const COLORREF panel = colors->GetColor(CLR_DIALOG_PANEL, skin);
        const COLORREF text = colors->GetColor(CLR_DIALOG_TEXT, skin);
        const COLORREF border = colors->GetColor(CLR_BORDER, skin);

        QImage img(420, 260, QImage::Format_ARGB32_Premultiplied);
        {
            // The inner block ends the drawing before the image is saved and its pixels are read.
            paint::Dc dc(&img);
            // The order matters: the background covers the whole image, the panel lies on it, and
            // the border goes over the panel's edge.
            dc.FillSolidRect(paint::Rect(0, 0, 420, 260), back);
            dc.FillSolidRect(paint::Rect(10, 10, 410, 120), panel);
            dc.FrameRect(paint::Rect(10, 10, 410, 120), border);
            // Without this mode the text would be drawn on filled boxes that hide the panel.
            dc.SetBkMode(paint::TRANSPARENT);
            dc.SetTextColor(text);
            dc.SelectFont(paint::MakeFont(QStringLiteral("宋体"), 14, 700));
            dc.DrawText(QStringLiteral("行情报价 欧元/美元 1.08235"), paint::Rect(20, 16, 400, 40),
                        paint::DT_SINGLELINE | paint::DT_VCENTER);
            dc.SelectFont(paint::MakeFont(QStringLiteral("Arial"), 17, 400));
            dc.DrawText(QStringLiteral("Quotes EUR/USD 1.08235"), paint::Rect(20, 40, 400, 64),
                        paint::DT_SINGLELINE | paint::DT_VCENTER);
            dc.SelectFont(paint::MakeFont(QStringLiteral("宋体"), 12));
            dc.DrawText(QStringLiteral("右对齐 Right"), paint::Rect(20, 64, 400, 84),
                        paint::DT_SINGLELINE | paint::DT_RIGHT | paint::DT_VCENTER);
            // The rectangle is only 240 pixels wide, too narrow for this line, so the ellipsis has
            // to show.
            dc.DrawText(QStringLiteral("居中的一行很长很长的文字 centred and cut with an ellipsis"),
                        paint::Rect(20, 88, 260, 110),
                        paint::DT_SINGLELINE | paint::DT_CENTER | paint::DT_VCENTER | paint::DT_END_ELLIPSIS);

            // A nine-grid frame: the first state of the skin's tool-bar strip.
            const QImage frame = paint::LoadBitmapResource(skin == 1 ? 631 : 406);
            // A source of 97 by 21 pixels fills a target of 200 by 120, so a frame that is
            // stretched wrongly is easy to see.
            DrawNineGridBitmap(&dc, &frame, paint::Rect(10, 130, 210, 250), QRect(0, 0, 97, 21), false, 8, 8, true,
                               paint::kKeyMagenta);
            // An image strip: the skin's message-box button, three states.
            CImageObj button;
            ASSERT_TRUE(button.SetImage(skin == 1 ? 640 : 645, 3, 1));
            // Each state is 60 pixels wide in steps of 64. The last one ends at 220 + 128 + 60 =
            // 408, still inside the 420 pixels of the image.
            for (int state = 0; state < 3; ++state)
                button.DrawPng(&dc, paint::Rect(220 + state * 64, 140, 280 + state * 64, 166), state);
            // The collapse button strip of the skin folder, two states.
            CImageObj collapse;
            ASSERT_TRUE(collapse.SetImage(paint::SkinImageDir(skin) + QStringLiteral("Size_left.png"), 2, 1));
            // The two states stand side by side, each 12 by 24, with a gap of 8 pixels.
            collapse.DrawPng(&dc, paint::Rect(220, 180, 232, 204), 0);
            collapse.DrawPng(&dc, paint::Rect(240, 180, 252, 204), 1);
            // Message box icons.
            const int icons[] = {499, 501, 502};
            for (int i = 0; i < 3; ++i)
                dc.DrawImage(280 + i * 40, 180, paint::LoadPngResource(icons[i]));
        }
        const QString out = OutPath(skin == 1 ? QStringLiteral("skin_sample_light.png")
                                              : QStringLiteral("skin_sample_dark.png"));
        ASSERT_TRUE(img.save(out));
        // The text and frame drew something other than the background.
        EXPECT_NE(img.pixel(15, 200), img.pixel(415, 255));
    }
}

TEST_F(SkinSample, ContactSheetOfEveryPicture)
{
    // Every generated picture at twice its size on a checkerboard, so keyed
    // and transparent parts show.
    const int cols = 8, cell = 140;
    const auto& table = images::ImageTable();
    // The division rounds up so that a last row that is not full still gets its space: 17 pictures
    // need (17 + 7) / 8 = 3 rows.
    const int rows = static_cast<int>((table.size() + cols - 1) / cols);
    QImage sheet(cols * cell, rows * cell, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0x80, 0x80, 0x80));
    QPainter p(&sheet);
    // Odd rows start 8 pixels further right, and each row paints every second square, which gives
    // the pattern over the grey fill.
    for (int y = 0; y < sheet.height(); y += 8)
        for (int x = (y / 8) % 2 * 8; x < sheet.width(); x += 16)
            p.fillRect(x, y, 8, 8, QColor(0x99, 0x99, 0x99));
    p.setFont(paint::MakeFont(QStringLiteral("Arial"), 11));
    for (size_t i = 0; i < table.size(); ++i) {
        // Pictures run row by row: index 9 is column 1 of row 1, so its cell starts at (140, 140).
        const int x = static_cast<int>(i % cols) * cell, y = static_cast<int>(i / cols) * cell;
        QImage img(platform::InstallPath(table[i].file));
        // The picture is fitted into 132 by 118 pixels and then held to twice its own size. A 16
        // by 16 icon becomes 32 by 32, while one of 400 by 100 shrinks to 132 by 33. The 22 pixels
        // taken from the height leave room for the file name.
        const QSize s = img.size().scaled(cell - 8, cell - 22, Qt::KeepAspectRatio).boundedTo(img.size() * 2);
        p.drawImage(QRect(x + 4, y + 4, s.width(), s.height()), img);
        p.setPen(Qt::black);
        p.drawText(QRect(x + 2, y + cell - 18, cell - 4, 16), Qt::AlignLeft, QFileInfo(table[i].file).fileName());
    }
    // The painter has to finish before the sheet it draws on is saved.
    p.end();
    // Only the writing is checked here; a picture that cannot be read is caught by the size test
    // above.
    EXPECT_TRUE(sheet.save(OutPath(QStringLiteral("skin_pictures.png"))));
}
