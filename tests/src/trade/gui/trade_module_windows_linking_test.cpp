// The module's windows as the account linking drives them: the waiting box
// shown and hidden with its animation, questions answered no while boxes
// are not modal.
#include "trade/gui/trade_module_windows.h"
#include "trade/gui/waiting_box.h"

#include <gtest/gtest.h>

TEST(TradeModuleWindowsLinking, WaitingBoxAndQuestions)
{
    TradeModuleWindows windows;
    windows.SetModalBoxes(false);
    windows.ShowWaitingBox(false);  // nothing to hide yet
    EXPECT_EQ(windows.WaitingBox(), nullptr);
    windows.ShowWaitingBox(true);
    ASSERT_NE(windows.WaitingBox(), nullptr);
    EXPECT_TRUE(windows.WaitingBox()->isVisible());
    EXPECT_TRUE(windows.WaitingBox()->Player().IsPlaying() || !windows.WaitingBox()->HasAnimation());
    windows.ShowWaitingBox(false);
    EXPECT_FALSE(windows.WaitingBox()->isVisible());

    EXPECT_FALSE(windows.AskOkCancel(QStringLiteral("linked elsewhere"), QString()));
    windows.ShowMessage(QStringLiteral("refused"));
    EXPECT_EQ(windows.shownTexts(), (QStringList{QStringLiteral("linked elsewhere"), QStringLiteral("refused")}));
    windows.DestroyWindows();
    EXPECT_EQ(windows.WaitingBox(), nullptr);
}
