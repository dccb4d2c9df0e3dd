#include "chart/draw/draw_kind_state.h"
#include "platform/app_paths.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

// The pictures are loaded once per kind, so each case uses its own kind.
TEST(DrawKindState, CursorsComeFromTheInstallationAndFallBackToTheArrow)
{
    // The build's installation tree holds the generated pictures.
    platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
    LoadDrawCursors(kChartKLine);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(DrawCursorOf(kChartKLine, DrawCursor(i)).shape(), Qt::BitmapCursor) << i;
    EXPECT_EQ(DrawCursorOf(kChartKLine, kCursorMove).hotSpot(), QPoint(16, 16));

    // A lost file gives the arrow, never a hidden pointer.
    QTemporaryDir empty;
    platform::SetInstallDirForTesting(empty.path() + QLatin1Char('/'));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(DrawCursorOf(kChartTick, DrawCursor(i)).shape(), Qt::ArrowCursor) << i;
    platform::SetInstallDirForTesting(QString());

    // The selection starts all zero.
    const DrawKindState& state = GetDrawKindState(kChartTimeSharing);
    EXPECT_EQ(state.selectedShape.type | state.selectedShape.x1 | state.selectedShape.y2, 0);
    EXPECT_TRUE(state.selectedShape.text.isEmpty());
}
