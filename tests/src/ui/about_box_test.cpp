// The about box closes through the dialogs' skinned PNG button: the theme's
// picture is what the box shows in the corner, and a real click ends it.
#include "app/color/color_manager.h"
#include "app/config/user_usage_habit.h"
#include "app/lang/lang_public.h"
#include "libs/langtext/text_res.h"
#include "platform/app_paths.h"
#include "platform/colorref_qcolor.h"
#include "tests/src/ui/widget_test_support.h"
#include "ui/controls/about_dlg.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

class AboutBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE));
        // Drops texts an earlier test may have loaded, so that they are read from the install tree
        // set above.
        CTextRes::DestroyInstance();
        ASSERT_TRUE(GetLangPublic()->SetLanguage(2));
    }
    void TearDown() override
    {
        // Theme and skin are put back here and not in the test, which a failed ASSERT may leave
        // halfway.
        GetUserUsageHabit()->m_nTheme = 0;
        GetColorManager()->m_nSkin = 0;
        GetLangPublic()->Clear();
        CTextRes::DestroyInstance();
        platform::SetInstallDirForTesting(QString());
    }
};

TEST_F(AboutBox, ClosesThroughTheThemesPngButton)
{
    std::vector<COLORREF> faces;
    for (int theme : {0, 1}) {
        GetUserUsageHabit()->m_nTheme = theme;
        GetColorManager()->m_nSkin = theme;
        CAboutDlg box;
        box.show();
        CPngButtonEx& close = box.CloseButton();
        ASSERT_TRUE(close.IsCreated());
        EXPECT_EQ(close.m_image.Count(), 3) << theme;
        EXPECT_EQ(close.windowTitle(), QStringLiteral("OK"));
        EXPECT_EQ(box.NoticeText(), LoadLangString(4084));
        // topRight() is the last column inside the rectangle, so width - 3 leaves two free columns
        // at the right, as y = 2 leaves two free rows above.
        EXPECT_EQ(close.geometry().topRight(), QPoint(box.width() - 3, 2));
        // The box shows the button's own picture where the button sits.
        const QImage shown = box.grab().toImage();
        // The same point is read twice: here in the box's coordinates, below in the button's own.
        const QPoint face = close.geometry().topLeft() + QPoint(3, close.height() / 2);
        const COLORREF own = PixelOf(close, 3, close.height() / 2);
        EXPECT_EQ(shown.pixelColor(face), platform::ToQColor(own)) << theme;
        faces.push_back(own);

        // exec() blocks, so the click is queued first and runs once its event loop turns. If the
        // click did not close the box, the test would wait there.
        QTimer::singleShot(0, &box, [&] {
            MouseMove(&close, QPoint(5, 5));
            Click(&close, QPoint(5, 5));
        });
        EXPECT_EQ(box.exec(), QDialog::Accepted) << theme;
    }
    EXPECT_NE(faces[0], faces[1]) << "each theme its own picture";
}

}  // namespace
