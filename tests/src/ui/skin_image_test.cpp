// Skin and GIF images (links and mouse pass-through), the select-day
// dialog's opening day and the screenshot cut.
#include "app/desktop/link_opener.h"
#include "platform/app_paths.h"
#include "tests/src/ui/widget_test_support.h"
#include "ui/controls/screenshot.h"
#include "ui/controls/select_day_dlg.h"
#include "ui/controls/server_clock.h"
#include "ui/controls/skin_image.h"
#include "ui/images/gif_writer.h"

#include <QCalendarWidget>
#include <QDateTime>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The launcher set here only records the address and reports success, so no test starts a real
// browser. The recorder widget serves as the parent window of the images.
class SkinImage : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE));
        SetLinkLauncherForTesting([this](const QString& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override
    {
        // The launcher lambda holds a pointer to this fixture, so it has to be removed before the
        // fixture is destroyed.
        SetLinkLauncherForTesting({});
        platform::SetInstallDirForTesting(QString());
    }
    QString Picture() const { return QStringLiteral(TRADER_INSTALL_TREE "/res/img/png/499.png"); }
    MessageRecorder parent;
    std::vector<QString> opened;
};

}  // namespace

TEST_F(SkinImage, OnlyWebLinksReachTheOpener)
{
    struct Case {
        const char* link;
        bool opens;
    } cases[] = {
        {"https://example.com/help", true},
        {"http://example.com/a?b=c", true},
        {"file:///etc/passwd", false},
        {"/bin/sh", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/x", false},
        {"https://", false},
    };
    for (const Case& c : cases) {
        CSkinImage image;
        ASSERT_TRUE(image.LoadImage(Picture()));
        image.m_strLink = QString::fromLatin1(c.link);
        // With zero width and height the window takes the size of the picture, here 32 by 32.
        ASSERT_TRUE(image.Create(&parent, 10, 10, 0, 0));
        EXPECT_EQ(image.Window()->size(), QSize(32, 32)) << "its own size";
        // The hand cursor depends only on a link being set. Whether that link may open is decided
        // at the click, so refused links show the hand as well.
        EXPECT_EQ(image.Window()->cursor().shape(), Qt::PointingHandCursor);
        opened.clear();
        Click(image.Window(), QPoint(5, 5));
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.link;
    }
    // Installed files open (the help document, for example).
    EXPECT_FALSE(ResolveOpenableLink(Picture()).isEmpty());
}

TEST_F(SkinImage, WithoutALinkClicksPassToTheWindowBelow)
{
    CSkinImage image;
    ASSERT_TRUE(image.LoadImage(Picture()));
    ASSERT_TRUE(image.Create(&parent, 10, 10, 40, 40));
    EXPECT_FALSE(image.Create(&parent, 10, 10, 40, 40)) << "already created";
    // The image covers (10, 10) to (50, 50) of the parent. Qt's childAt skips widgets that are
    // transparent for the mouse, so it finds no child there.
    EXPECT_EQ(parent.childAt(20, 20), nullptr);
    EXPECT_NE(image.Window()->cursor().shape(), Qt::PointingHandCursor);
    // The window sits at (10, 10), so parent pixel 25 is its own pixel 15.
    EXPECT_EQ(PixelOf(parent, 25, 25), PixelOf(*image.Window(), 15, 15));

    CSkinImage missing;
    EXPECT_FALSE(missing.LoadImage(QStringLiteral("/nonexistent.png")));
    // A size alone is not enough: without a loaded picture there is no window.
    EXPECT_FALSE(missing.Create(&parent, 0, 0, 10, 10));
}

TEST_F(SkinImage, GifImageTakesFramesAndDelaysFromTheFile)
{
    QTemporaryDir dir;
    std::vector<images::GifFrame> frames(2);
    for (int i = 0; i < 2; ++i) {
        frames[i].width = frames[i].height = 4;
        frames[i].pixels.assign(16, static_cast<uint8_t>(i));
        // GIF delays count hundredths of a second, so 10 becomes the 100 ms expected below, and
        // the second frame would give 500.
        frames[i].delay = i == 0 ? 10 : 50;
    }
    const QString path = dir.filePath(QStringLiteral("a.gif"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(images::EncodeGif(4, 4, {qRgb(255, 0, 0), qRgb(0, 0, 255)}, frames));
    // Closing writes out the buffered bytes before the image is loaded from the same path.
    file.close();
    CGifImage gif;
    ASSERT_TRUE(gif.LoadImage(path));
    ASSERT_TRUE(gif.Create(&parent, 0, 0, 0, 0));
    EXPECT_EQ(gif.FrameCount(), 2);
    EXPECT_EQ(gif.CurrentDelayMs(), 100);
}

TEST(SelectDay, OpensOnTheDealersDayOrToday)
{
    // One minute before a local midnight: 90 seconds later it is the next day.
    static int64_t serverNow = 0;
    const QDateTime midnight(QDate(2026, 5, 20), QTime(0, 0));
    // This comes to 30 seconds past local midnight. A dialog that took the UTC day instead would
    // open on the 19th in zones ahead of UTC.
    serverNow = midnight.toSecsSinceEpoch() - 60 + 90;
    // The lambda reads the static variable at each call, so assigning serverNow later changes the
    // clock without setting it again.
    SetServerClock([] { return serverNow; });
    {
        CSelectDayDlg dlg;
        EXPECT_EQ(dlg.Calendar()->selectedDate(), QDate(2026, 5, 20));
    }
    serverNow = 0;
    {
        CSelectDayDlg dlg;
        EXPECT_EQ(dlg.Calendar()->selectedDate(), QDate::currentDate()) << "no server time yet";
        dlg.Calendar()->setSelectedDate(QDate(2026, 1, 2));
        dlg.OkButton()->click();
        EXPECT_EQ(dlg.m_day, QDate(2026, 1, 2));
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    // The clock is global, so it is taken out again for the tests that follow.
    SetServerClock(nullptr);
}

TEST(Screenshot, CutsTheMarkedRectangleOrNothing)
{
    QImage picture(100, 80, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    // The single red pixel marks the corner where the drag below ends, which must become pixel (0,
    // 0) of the cut.
    picture.setPixel(20, 10, qRgb(255, 0, 0));
    CScreenshot shot;
    EXPECT_FALSE(shot.FinishCapture().has_value()) << "no capture running";

    shot.BeginCapture(picture);
    EXPECT_FALSE(shot.FinishCapture().has_value()) << "nothing marked";
    EXPECT_EQ(shot.CaptureWindow(), nullptr) << "the capture window is gone anyway";

    CCaptureWindow* window = shot.BeginCapture(picture);
    // The drag runs from the lower right to the upper left, so the rectangle has to be put in
    // order first: 60 - 20 by 50 - 10 gives 40 by 40. No release is needed before the capture is
    // finished.
    MousePress(window, QPoint(60, 50));
    MouseMove(window, QPoint(20, 10), Qt::LeftButton);
    const std::optional<QImage> cut = shot.FinishCapture();
    ASSERT_TRUE(cut.has_value());
    EXPECT_EQ(cut->size(), QSize(40, 40));
    EXPECT_EQ(cut->pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(shot.CaptureWindow(), nullptr);
}
