// The tile host's mouse routing, driven by window-system input: hover,
// clicks and double clicks on a tile's button, the right button, and the
// row-drag handler's calls.
#include "tile_host_fixture.h"

#include <QLineEdit>

#include <gtest/gtest.h>

using tiles_test::RecordingTile;
using tiles_test::TileHostFixture;

namespace {

using Log = std::vector<std::string>;

// Drives the host through its top-level window, so Qt does the routing, hover and mouse grab as it
// would for real input. Points are given in host coordinates and converted by InWindow.
struct MouseFixture : TileHostFixture {
    MouseFixture() : TileHostFixture(10)
    {
        // The test pointer stays where the last test left it, and a move to
        // that place sends nothing: park it in the gap between tiles 0 and 1.
        Move(QPoint(205, 49));
        Move(QPoint(205, 50));
        // Parking the pointer may itself have crossed a tile, so those calls are dropped.
        log.clear();
    }
    QWindow* window() { return parent.windowHandle(); }
    void Move(QPoint onHost) { QTest::mouseMove(window(), InWindow(onHost)); }
    void Press(QPoint onHost, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mousePress(window(), b, {}, InWindow(onHost));
    }
    void Release(QPoint onHost, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mouseRelease(window(), b, {}, InWindow(onHost));
    }
    void Click(QPoint onHost, Qt::MouseButton b = Qt::LeftButton)
    {
        // The pointer is moved first, so the tile is entered before it is pressed and the log
        // starts with enter.
        Move(onHost);
        Press(onHost, b);
        Release(onHost, b);
    }
    // Only the tile-level calls, in order.
    Log TileCalls()
    {
        // Hands over the log and empties it, so a second call returns just what came in between.
        Log out = log;
        log.clear();
        return out;
    }
};

TEST(TileHostMouse, EnterAndLeaveFollowThePointerInOrder)
{
    MouseFixture f;
    f.Move(f.OnBare(0));
    // A move inside the same tile must log nothing, which is why enter 0 appears once in the
    // expected list.
    f.Move(f.OnBare(0) + QPoint(1, 1));
    f.Move(f.OnBare(1));
    // Tile 0 ends at x 204 and tile 1 begins at 210, so 205 is on neither: the tile is left and
    // none is entered.
    f.Move(QPoint(205, 50));  // the gap between tiles 0 and 1
    EXPECT_EQ(f.host.m_nHoverIndex, -1);
    f.Move(f.OnBare(1));
    MouseLeave(&f.host);
    EXPECT_EQ(f.TileCalls(), (Log{"enter 0", "leave 0", "enter 1", "leave 1", "enter 1", "leave 1"}));
    EXPECT_EQ(f.host.m_nHoverIndex, -1);
}

TEST(TileHostMouse, AClickOnAButtonClicksOnceAndSelectsTheTile)
{
    MouseFixture f;
    f.Click(f.OnButton(2));
    EXPECT_EQ(f.tiles[2]->clicks, 1);
    EXPECT_EQ(f.host.m_nSelectedIndex, 2);
    // The release must clear the pressed index, or later input would still be tied to tile 2.
    EXPECT_EQ(f.host.m_nPressedIndex, -1);
    EXPECT_TRUE(f.host.hasFocus());
    EXPECT_EQ(f.TileCalls(), (Log{"enter 2", "down 2", "up 2"}));
}

// Hover and press are tracked apart: the tile loses the hover first and still gets the release,
// because it was the one pressed. The button does not count a release away from it as a click.
TEST(TileHostMouse, AReleaseOutsideTheWindowReachesThePressedTileWithoutAClick)
{
    MouseFixture f;
    f.Move(f.OnButton(0));
    f.Press(f.OnButton(0));
    EXPECT_TRUE(f.tiles[0]->button.IsPressed());
    f.Release(QPoint(2000, -300));  // the window system moves the pointer there first
    EXPECT_EQ(f.tiles[0]->clicks, 0);
    EXPECT_EQ(f.TileCalls(), (Log{"enter 0", "down 0", "leave 0", "up 0"}));
}

TEST(TileHostMouse, ADoubleClickIsOneClickAndOneDoubleClick)
{
    MouseFixture f;
    f.Move(f.OnButton(1));
    // Qt's test call sends two pairs of press and release. The first makes the click, and the
    // second must count as a double click only.
    QTest::mouseDClick(f.window(), Qt::LeftButton, {}, f.InWindow(f.OnButton(1)));
    EXPECT_EQ(f.tiles[1]->clicks, 1);
    EXPECT_EQ(f.tiles[1]->doubleClicks, 1);
    // On the button: no double-click notice for the list.
    for (const auto& s : f.parent.seen)
        EXPECT_NE(s.message, CTradeVirtualWnd::kNotifyMessage);
}

// Off the button the double click belongs to the list: the parent gets the notice with wParam 0
// and the tile as payload, and the button's handler is not called.
TEST(TileHostMouse, ADoubleClickOnTheBareSurfaceSendsTheTile)
{
    MouseFixture f;
    f.Move(f.OnBare(3));
    QTest::mouseDClick(f.window(), Qt::LeftButton, {}, f.InWindow(f.OnBare(3)));
    // Stops here when nothing arrived, since back() on an empty vector is undefined.
    ASSERT_FALSE(f.parent.seen.empty());
    const auto& last = f.parent.seen.back();
    EXPECT_EQ(last.message, CTradeVirtualWnd::kNotifyMessage);
    EXPECT_EQ(last.wParam, 0u);
    EXPECT_EQ(last.tile, f.tiles[3].get());
    EXPECT_EQ(f.host.m_nSelectedIndex, 3);
    EXPECT_EQ(f.tiles[3]->doubleClicks, 0);
}

TEST(TileHostMouse, ADisabledButtonPaintsItsLastRowAndTakesNoPress)
{
    MouseFixture f;
    RecordingTile& tile = *f.tiles[0];
    const QPoint centre = f.OnButton(0);
    EXPECT_EQ(PixelOf(f.host, centre.x(), centre.y()), tiles_test::kRowColours[0]);
    f.Move(centre);
    EXPECT_EQ(PixelOf(f.host, centre.x(), centre.y()), tiles_test::kRowColours[1]);  // hovered
    // The pointer is still on the button, so the disabled row must win over the hovered one.
    tile.button.Enable(0);
    EXPECT_EQ(tile.button.StateRow(), 3);
    EXPECT_EQ(PixelOf(f.host, centre.x(), centre.y()), tiles_test::kRowColours[3]);
    f.Press(centre);
    EXPECT_FALSE(tile.button.IsPressed());
    f.Release(centre);
    QTest::mouseDClick(f.window(), Qt::LeftButton, {}, f.InWindow(centre));
    EXPECT_EQ(tile.clicks, 0);
    EXPECT_EQ(tile.doubleClicks, 0);
}

// The right button selects the tile and reaches it as a press and a release, yet the parent must
// get just one notification for the pair.
TEST(TileHostMouse, TheRightButtonReachesTheTileAndNotifiesTheParent)
{
    MouseFixture f;
    f.Click(f.OnBare(4), Qt::RightButton);
    EXPECT_EQ(f.TileCalls(), (Log{"enter 4", "rdown 4", "rup 4"}));
    EXPECT_EQ(f.host.m_nSelectedIndex, 4);
    int notices = 0;
    for (const auto& s : f.parent.seen) {
        if (s.message != gridmsg::WM_NOTIFY)
            continue;
        ++notices;
        EXPECT_EQ(s.notifyCode, gridmsg::NmRClick);
        EXPECT_EQ(s.from, &f.host);
        EXPECT_EQ(int(s.wParam), CTradeVirtualWnd::kControlId);
    }
    EXPECT_EQ(notices, 1);
    // Off the tiles the parent still hears of it.
    f.Click(QPoint(840, 590), Qt::RightButton);
    // The parent's record was not cleared, so the notice from tile 4 is counted too, giving 2.
    EXPECT_EQ(std::count_if(f.parent.seen.begin(), f.parent.seen.end(),
                            [](const auto& s) { return s.message == gridmsg::WM_NOTIFY; }),
              2);
}

TEST(TileHostMouse, APressOffTheButtonsBeginsADragThatFollowsAndEnds)
{
    MouseFixture f;
    f.Click(f.OnButton(0));
    // The button's area refuses a drag, so a click there must not reach the handler at all.
    EXPECT_TRUE(f.drag.calls.empty());

    f.Move(f.OnBare(1));
    f.Press(f.OnBare(1));
    EXPECT_EQ(f.drag.calls, (Log{"begin"}));
    // The grab point is relative to tile 1, while the start point is in screen coordinates.
    EXPECT_EQ(f.drag.grab, QPoint(150, 110));
    EXPECT_EQ(f.drag.start, f.host.mapToGlobal(f.OnBare(1)));

    QTest::mouseMove(f.window(), f.InWindow(f.OnBare(1) + QPoint(30, 20)));
    ASSERT_EQ(f.drag.calls.back(), "move");
    const QPoint corner = f.host.mapToGlobal(QPoint(210, 6));
    // The rectangle passed on is tile 1's own place on the screen, drawn in by one pixel on each
    // side: from 210, 6 with size 198 by 130 it runs from +1 to +197 and +129.
    EXPECT_EQ(f.drag.moved, paint::Rect(corner.x() + 1, corner.y() + 1, corner.x() + 197, corner.y() + 129));

    f.Release(f.OnBare(1) + QPoint(30, 20));
    EXPECT_EQ(f.drag.calls.back(), "end");
    EXPECT_EQ(f.drag.end, f.host.mapToGlobal(f.OnBare(1) + QPoint(30, 20)));
    EXPECT_FALSE(f.drag.dragging);
}

TEST(TileHostMouse, ALostGrabEndsTheDrag)
{
    MouseFixture f;
    f.Move(f.OnBare(2));
    f.Press(f.OnBare(2));
    ASSERT_TRUE(f.drag.dragging);
    // Hiding the host takes the mouse grab away without a release, and the drag must be ended then
    // or it would stay open.
    f.host.hide();
    EXPECT_EQ(f.drag.calls, (Log{"begin", "end"}));
    EXPECT_EQ(f.host.m_nPressedIndex, -1);
    f.Release(f.OnBare(2));  // the test's pointer lets go again
    // The late release must not end the drag a second time.
    EXPECT_EQ(f.drag.calls.size(), 2u);
}

TEST(TileHostMouse, TheHoveredTileChoosesTheCursor)
{
    MouseFixture f;
    f.tiles[1]->handCursor = true;
    f.Move(f.OnBare(1));
    EXPECT_EQ(f.host.cursor().shape(), Qt::PointingHandCursor);
    // Tile 0 returns 0 from OnSetCursor, so the host has to put the arrow back instead of leaving
    // tile 1's hand.
    f.Move(f.OnBare(0));  // a tile that leaves it to the host
    EXPECT_EQ(f.host.cursor().shape(), Qt::ArrowCursor);
}

TEST(TileHostMouse, EnablingUnderThePointerShowsTheHoverAtOnce)
{
    MouseFixture f;
    RecordingTile& tile = *f.tiles[0];
    tile.button.Enable(0);
    QCursor::setPos(f.host.mapToGlobal(f.OnButton(0)));
    // Enabling has to look up where the pointer is, because no further mouse move comes to set the
    // hover.
    tile.button.Enable(1);
    EXPECT_TRUE(tile.button.IsHover());
    EXPECT_EQ(tile.button.StateRow(), 1);
}

TEST(TileHostMouse, TabStaysInTheHost)
{
    MouseFixture f;
    // Gives Tab another widget to go to; without one the focus would stay in the host anyway and
    // the test would prove nothing.
    QLineEdit next(&f.parent);
    next.show();
    f.host.setFocus();
    QTest::keyClick(&f.host, Qt::Key_Tab);
    EXPECT_TRUE(f.host.hasFocus());
    QTest::keyClick(&f.host, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(f.host.hasFocus());
}

}  // namespace
