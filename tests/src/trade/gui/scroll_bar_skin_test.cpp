// The module's windows load the skinned scroll bars' picture from the
// installation when they are made and release it with them.
#include "tests/src/trade/gui/hub_module_windows_fixture.h"

#include "platform/app_paths.h"
#include "ui/controls/draw_helpers.h"

#include <QImage>
#include <QTemporaryDir>

namespace {

class ScrollBarSkinTest : public HubModuleWindowsFixture {
protected:
    // The windows made with the installation in `install`, which is then
    // the test binary's again.
    void CreateWindowsInstalledIn(const QString& install)
    {
        platform::SetInstallDirForTesting(install);
        windows_.CreateWindows(hub_);
        platform::SetInstallDirForTesting({});
    }
};

TEST_F(ScrollBarSkinTest, TheWindowsLoadTheInstallationsPictureAndReleaseItWithThem)
{
    QTemporaryDir install;
    ASSERT_TRUE(install.isValid());
    QImage picture(17, 51, QImage::Format_RGB32);
    picture.fill(Qt::darkGray);
    ASSERT_TRUE(picture.save(install.filePath(QStringLiteral("ScrollBar.bmp")), "BMP"));
    ReleaseScrollBarSkin();

    CreateWindowsInstalledIn(install.path());
    const ScrollBarSkin& skin = GetScrollBarSkin();
    EXPECT_TRUE(skin.set);
    EXPECT_EQ(skin.bitmap.size(), QSize(17, 51));
    EXPECT_EQ(skin.colors[0], 0xD2D2D2u);  // the grey set
    EXPECT_EQ(skin.colors[3], 0x737373u);
    windows_.DestroyWindows();
    EXPECT_FALSE(GetScrollBarSkin().set);

    // Without the file the bars go without a picture; nothing is reported.
    ASSERT_TRUE(QFile::remove(install.filePath(QStringLiteral("ScrollBar.bmp"))));
    CreateWindowsInstalledIn(install.path());
    EXPECT_TRUE(GetScrollBarSkin().set);
    EXPECT_TRUE(GetScrollBarSkin().bitmap.isNull());
}

}  // namespace
