// The skinned dialog base: dragging by the caption strip, the close button
// that hides, Escape; and the edit stepping of the trade dialogs.
#include "platform/app_paths.h"
#include "tests/src/ui/widget_test_support.h"
#include "ui/controls/skin_dialog.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// Each test starts with the trade dialog resources loaded and a visible dialog 300 pixels wide,
// from which the press points are worked out. The dialog is a member, so it exists before SetUp
// runs and is destroyed after TearDown has freed the resources. The edit is its child, and Qt
// deletes it together with the dialog.
class SkinDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE));
        LoadTradeDialogResources();
        dialog.resize(300, 200);
        dialog.setWindowTitle(QStringLiteral("Order"));
        edit = new QLineEdit(&dialog);
        edit->setGeometry(40, 60, 80, 20);
        edit->setText(QStringLiteral("1.25"));
        dialog.show();
    }
    void TearDown() override
    {
        FreeTradeDialogResources();
        platform::SetInstallDirForTesting(QString());
    }
    IBaseSkinDialog dialog{0};
    QLineEdit* edit = nullptr;
};

}  // namespace

TEST_F(SkinDialog, CaptionStripDragsTheWindow)
{
    // For a width of 300 the button runs from 300 - 20 to 300 - 5, so a test that resizes the
    // dialog must move its press points too.
    EXPECT_EQ(dialog.CloseRect(), paint::Rect(280, 3, 295, 18));
    // The three presses hit the caption strip, the area below it, and the close button, which lies
    // in the strip but must not start a drag.
    struct Case {
        QPoint press;
        bool moves;
    } cases[] = {{{100, 10}, true}, {{100, 25}, false}, {{285, 10}, false}};
    for (const Case& c : cases) {
        // Going back to the same place keeps the drag of one case out of the comparison of the
        // next.
        dialog.move(50, 50);
        const QPoint before = dialog.pos();
        MouseMove(&dialog, c.press);
        MousePress(&dialog, c.press);
        MouseMove(&dialog, c.press + QPoint(30, 20), Qt::LeftButton);
        MouseRelease(&dialog, c.press + QPoint(30, 20));
        EXPECT_EQ(dialog.pos() != before, c.moves) << c.press.x() << "," << c.press.y();
        if (!dialog.isVisible())
            dialog.show();
    }
}

TEST_F(SkinDialog, CloseButtonHidesOnlyWhenReleasedOverIt)
{
    const QPoint close(285, 10);
    MouseMove(&dialog, close);
    MousePress(&dialog, close);
    EXPECT_TRUE(dialog.m_bPressed);
    // The press only arms the button. Letting go at (150, 100), outside the button, cancels the
    // click.
    MouseMove(&dialog, QPoint(150, 100), Qt::LeftButton);
    MouseRelease(&dialog, QPoint(150, 100));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.m_nHotItem, -1) << "the button is back to its normal image";

    // The new text differs from the one set in SetUp, so finding it after the hide proves that the
    // same edit survived.
    edit->setText(QStringLiteral("2.50"));
    MouseMove(&dialog, close);
    MousePress(&dialog, close);
    MouseRelease(&dialog, close);
    EXPECT_FALSE(dialog.isVisible());
    dialog.show();
    EXPECT_EQ(edit->text(), QStringLiteral("2.50")) << "hidden, not destroyed";

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&dialog, &escape);
    EXPECT_FALSE(dialog.isVisible());
    dialog.show();
    EXPECT_EQ(edit->text(), QStringLiteral("2.50"));
}

TEST_F(SkinDialog, LeavingDisarmsTheCloseButton)
{
    MouseMove(&dialog, QPoint(285, 10));
    MousePress(&dialog, QPoint(285, 10));
    MouseLeave(&dialog);
    // The release is over the button again, so only the leave before it can explain that the
    // dialog stays open.
    MouseRelease(&dialog, QPoint(285, 10));
    EXPECT_TRUE(dialog.isVisible());
}

TEST(StepEditValue, StepsLikeTheOrderDialogsExpect)
{
    // Empty text acts as the step below zero: up from empty gives 0.00, and down from 0 or 0.00
    // empties the field. Text that is not a number counts as zero, and negative values step on
    // normally.
    struct Case {
        const char* text;
        bool up;
        const char* expected;
    } cases[] = {
        {"", true, "0.00"},    {"", false, ""},        {"0", false, ""},       {"0", true, "0.01"},
        {"0.01", false, "0.00"}, {"0.00", false, ""},  {"1.5", true, "1.51"},  {"abc", true, "0.01"},
        {"-0.5", false, "-0.51"},
    };
    for (const Case& c : cases) {
        QLineEdit edit;
        edit.setText(QString::fromUtf8(c.text));
        IBaseSkinDialog::StepEditValue(&edit, c.up, 2, 0.01);
        EXPECT_EQ(edit.text().toStdString(), c.expected) << "'" << c.text << "' " << (c.up ? "up" : "down");
    }
}

TEST(TradeDialogResources, LoadAndFreeTwice)
{
    platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE));
    LoadTradeDialogResources();
    const TradeDialogResources& r = GetTradeDialogResources();
    EXPECT_EQ(r.closeImages.Count(), 3);
    EXPECT_EQ(r.upArrowImages.Count(), 2);
    EXPECT_EQ(r.downArrowImages.Count(), 2);
    EXPECT_TRUE(r.captionFont.bold());
    EXPECT_EQ(r.textLogFont.lfHeight, 14);
    EXPECT_EQ(r.textLogFont.lfCharSet, 136);
    FreeTradeDialogResources();
    // The second call finds the resources already gone and must cope with that.
    FreeTradeDialogResources();
    EXPECT_TRUE(GetTradeDialogResources().closeImages.IsEmpty());
    platform::SetInstallDirForTesting(QString());
}
