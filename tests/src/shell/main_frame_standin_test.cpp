// The main-frame stand-in tells hot keys which receivers are grids and open
// grid editors.
#include "shell/main_frame_standin.h"
#include "ui/grid/grid_ctrl.h"
#include "ui/grid/in_place_edit.h"

#include <QLineEdit>

#include <gtest/gtest.h>

TEST(MainFrameStandIn, KnowsTheGridAndItsOpenEditor)
{
    MainFrameServiceStandIn frame;
    CGridCtrl grid(3, 3, 1, 1);
    auto* editor = new CInPlaceEdit(&grid, QRect(0, 0, 50, 20), 1, 1, 1, QStringLiteral("1"), 13, false);
    QLineEdit plain;
    EXPECT_TRUE(frame.IsGridControl(&grid));
    EXPECT_FALSE(frame.IsGridControl(editor));
    EXPECT_TRUE(frame.IsOpenGridEditor(editor));
    EXPECT_FALSE(frame.IsOpenGridEditor(&plain));
    EXPECT_FALSE(frame.IsOpenGridEditor(nullptr));
}
