// The waiting box: 80 x 80 playing the installation's loading animation,
// blank without it; Enter, Escape and a close request only hide it.
#include "trade/gui/waiting_box.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

QString InstallGif() { return QStringLiteral(TRADER_INSTALL_TREE "/img/loading.gif"); }

void SendKey(QWidget* box, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &press);
}

// Tells a drawn picture from a blank one without knowing its content: a plainly filled box has
// exactly one colour.
int DistinctColours(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

TEST(WaitingBoxTest, PlaysTheLoadingAnimationWhileShown)
{
    QWidget owner;
    owner.setGeometry(100, 100, 400, 300);
    // Declared after its parent so that it is destroyed first; otherwise the parent would try to
    // delete an object on the stack.
    CDlgWaiting box(&owner, InstallGif());
    ASSERT_TRUE(box.HasAnimation());
    EXPECT_EQ(box.size(), QSize(80, 80));
    // The owner's centre is (299, 249), so the 80 x 80 box has its corner at (260, 210). The owner
    // need not be shown for this.
    EXPECT_EQ(box.frameGeometry().center(), owner.frameGeometry().center());
    EXPECT_FALSE(box.isVisible());
    // Making the box neither shows it nor starts the animation; showing starts it and hiding stops
    // it.
    EXPECT_FALSE(box.Player().IsPlaying());

    box.show();
    EXPECT_TRUE(box.Player().IsPlaying());
    const QImage picture = box.grab().toImage();
    EXPECT_EQ(picture.size(), QSize(80, 80));
    EXPECT_GT(DistinctColours(picture), 2);
    picture.save(QStringLiteral(TRADER_TEST_BINARY_DIR "/waiting_box.png"));
    box.hide();
    EXPECT_FALSE(box.Player().IsPlaying());
}

TEST(WaitingBoxTest, EnterEscapeAndCloseOnlyHide)
{
    // The guarded pointer turns null if the box is deleted, which lets the checks below tell
    // hiding from destroying. The box has no parent, so the case deletes it itself.
    QPointer<CDlgWaiting> box = new CDlgWaiting(nullptr, InstallGif());
    for (int key : {int(Qt::Key_Escape), int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        box->show();
        SendKey(box, key);
        ASSERT_TRUE(box);
        EXPECT_FALSE(box->isVisible()) << key;
    }
    box->show();
    EXPECT_TRUE(box->close());
    ASSERT_TRUE(box);
    EXPECT_FALSE(box->isVisible());
    box->show();  // still usable
    EXPECT_TRUE(box->isVisible());
    delete box;
}

TEST(WaitingBoxTest, MissingAnimationLeavesTheBoxBlank)
{
    // A missing file is no error: the box keeps its size and can still be shown, painted in a
    // single colour.
    CDlgWaiting box(nullptr, QDir::temp().filePath(QStringLiteral("no-such-loading.gif")));
    EXPECT_FALSE(box.HasAnimation());
    box.show();
    EXPECT_EQ(box.size(), QSize(80, 80));
    EXPECT_EQ(DistinctColours(box.grab().toImage()), 1);
}

}  // namespace
