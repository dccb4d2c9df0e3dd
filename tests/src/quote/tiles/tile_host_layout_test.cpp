// The tile host's cells, rows and bar, and its scrolling by whole rows.
#include "tile_host_fixture.h"

#include "app/color/color_manager.h"

#include <QScrollBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <climits>

using tiles_test::TileHostFixture;

namespace {

// Sends the wheel event straight to the widget and returns after it is handled. Only the angle is
// filled in, in the usual units of 120 per notch, negative for scrolling down.
void Wheel(QWidget* w, int delta)
{
    const QPoint pos(100, 100);
    QWheelEvent e(pos, w->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &e);
}

struct LayoutCase {
    const char* name;
    QSize client;
    int count;
    int columns;
    int rows;
    bool bar;
};

TEST(TileHostLayout, CellsRowsAndBarFollowTheClientArea)
{
    // A row takes 136 pixels and the list 6 more. Height 278 holds exactly two rows, so twelve
    // tiles in four columns count 3 rows; 280 leaves two pixels over and the count becomes 4. The
    // extra row comes only when the bar is needed: ten tiles in 600 pixels stay at 3, while a
    // client without size gives 10 + 1.
    const LayoutCase cases[] = {
        {"ten tiles in 850 x 600", {850, 600}, 10, 4, 3, false},
        {"three rows in two rows' height", {850, 278}, 12, 4, 3, true},
        {"two pixels more: a partial fourth row", {850, 280}, 12, 4, 4, true},
        {"one row: as many columns as tiles", {850, 600}, 3, 3, 1, false},
        {"narrower than one tile", {100, 600}, 2, 1, 2, false},
        {"zero-size client", {0, 0}, 10, 1, 11, true},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        // No child tiles are made, since the grid is worked out from the product count and the
        // client size.
        TileHostFixture f(c.count, c.client, 0);
        EXPECT_EQ(f.host.m_nColumns, c.columns);
        EXPECT_EQ(f.host.m_nRows, c.rows);
        EXPECT_EQ(f.host.IsScrollBarShown(), c.bar);
        EXPECT_EQ(f.host.m_nHorzGap, 6);
        EXPECT_EQ(f.host.m_nVertGap, 6);
    }
}

TEST(TileHostLayout, TheBarTakesSixteenPixelsAtTheRightBelowTheInset)
{
    TileHostFixture f(40);
    f.host.m_nScrollBarTopInset = 12;
    // The inset is set after the host was laid out, so the layout must be run again for the bar to
    // move.
    f.host.RecalcLayout();
    ASSERT_TRUE(f.host.IsScrollBarShown());
    // The left edge is 850 - 16 = 834 and the height 600 - 12 = 588.
    EXPECT_EQ(f.host.ScrollBar()->geometry(), QRect(834, 12, 16, 588));
    // Only the bar's width is taken off; the inset moves the bar, not the tile area.
    EXPECT_EQ(f.host.VisibleClientRect(), paint::Rect(0, 0, 834, 600));
    EXPECT_EQ(f.host.ScrollMax(), 11 * 136 + 6);  // ten rows and the partial one
    EXPECT_EQ(f.host.ScrollPage(), 600);
}

TEST(TileHostLayout, TheBarFollowsTheSkin)
{
    GetColorManager()->m_nSkin = 0;
    TileHostFixture f(40);
    EXPECT_TRUE(f.host.ScrollBar()->styleSheet().contains(QStringLiteral("#1a1a1a")));
    // With the list at the top, a point 30 pixels above the bar's lower end lies clear of the
    // handle and shows the groove.
    const QPoint groove(f.host.ScrollBar()->width() / 2, f.host.ScrollBar()->height() - 30);
    EXPECT_EQ(PixelOf(*f.host.ScrollBar(), groove.x(), groove.y()), 0x1A1A1Au);
    GetColorManager()->m_nSkin = 1;
    // The host is not told of the new skin; a repaint alone must bring the bar to the new colours.
    f.host.repaint();
    EXPECT_EQ(PixelOf(*f.host.ScrollBar(), groove.x(), groove.y()), 0xEEEEEEu);
    // Puts the process-wide skin back for later tests.
    GetColorManager()->m_nSkin = 0;
}

// Children are places on screen, not products. When the list scrolls, child 0 keeps its rectangle
// and stands for another product.
TEST(TileHostLayout, ChildIShowsTheProductAtFirstVisiblePlusI)
{
    TileHostFixture f(40, {850, 600}, 24);
    EXPECT_EQ(f.tiles[0]->GetRect(), paint::Rect(6, 6, 204, 136));
    // Child 5 is in column 1 of row 1: left is 6 + 204 = 210 and top is 6 + 136 = 142.
    EXPECT_EQ(f.tiles[5]->GetRect(), paint::Rect(210, 142, 408, 272));
    EXPECT_EQ(f.host.m_nLastPlaced, 23);  // every child holds a product

    f.host.OnVScroll(SB_THUMBTRACK, 2 * 136);
    EXPECT_EQ(f.host.m_nFirstVisible, 8);
    EXPECT_EQ(f.tiles[0]->GetRect(), paint::Rect(6, 6, 204, 136));  // recycled in place
    // Two rows down the first product is 8, so the last of the 24 children holds 8 + 23 = 31.
    EXPECT_EQ(f.host.m_nLastPlaced, 31);

    f.host.OnVScroll(SB_BOTTOM, 0);
    EXPECT_EQ(f.host.m_nScrollPos, f.host.ScrollMax() - 600);
    // The end position is 1502 - 600 = 902, which falls in row 6, so the first product is 6 * 4 =
    // 24. Sixteen products are left and children 16 to 23 have none.
    EXPECT_EQ(f.host.m_nFirstVisible, 24);
    EXPECT_EQ(f.host.m_nLastPlaced, 39);
    // Children past the last product are hidden and empty.
    EXPECT_TRUE(f.tiles[15]->IsVisible());
    EXPECT_FALSE(f.tiles[16]->IsVisible());
    EXPECT_TRUE(f.tiles[16]->GetRect().IsEmpty());
}

TEST(TileHostLayout, AHundredThousandTilesKeepTheRangeInsideInt)
{
    TileHostFixture f(100000, {850, 600}, 0);
    EXPECT_EQ(f.host.m_nRows, 25001);
    EXPECT_EQ(f.host.ScrollMax(), 25001 * 136 + 6);
    // The largest int must be cut down to the limit without overflowing on the way; with 25001
    // rows that limit is 3399542.
    f.host.OnVScroll(SB_THUMBTRACK, INT_MAX);
    EXPECT_EQ(f.host.m_nScrollPos, f.host.ScrollMax() - 600);
    EXPECT_EQ(f.host.ScrollBar()->value(), f.host.m_nScrollPos);
    f.host.OnVScroll(SB_THUMBTRACK, -5);
    EXPECT_EQ(f.host.m_nScrollPos, 0);
}

// The steps run in sequence, each from the position the last one left: a line is 136 and a page
// 600, so 136 becomes 736, then 600, then 0. Both ends hold. Thumb tracking takes 300 as it is,
// without rounding to a row, and the end of scrolling changes nothing.
TEST(TileHostScroll, RequestsMoveByRowsAndPagesWithinTheRange)
{
    TileHostFixture f(40, {850, 600}, 0);
    const int limit = f.host.ScrollMax() - 600;
    struct Step {
        int code;
        int track;
        int expected;
    } steps[] = {
        {SB_LINEDOWN, 0, 136}, {SB_PAGEDOWN, 0, 736}, {SB_LINEUP, 0, 600}, {SB_PAGEUP, 0, 0},
        {SB_LINEUP, 0, 0},     {SB_BOTTOM, 0, limit}, {SB_LINEDOWN, 0, limit}, {SB_TOP, 0, 0},
        {SB_THUMBPOSITION, 0, 0}, {SB_THUMBTRACK, 300, 300}, {SB_ENDSCROLL, 0, 300},
    };
    for (const Step& s : steps) {
        f.host.OnVScroll(s.code, s.track);
        EXPECT_EQ(f.host.m_nScrollPos, s.expected) << "code " << s.code;
        // The bar must follow the host's position, also when a request was cut off at an end.
        EXPECT_EQ(f.host.ScrollBar()->value(), s.expected);
    }
}

// Here the movement starts at the bar and the host must follow. A single step has to come out as
// one row, and each action posts one notice.
TEST(TileHostScroll, TheBarsOwnButtonsScrollByRows)
{
    TileHostFixture f(40, {850, 600}, 0);
    f.host.ScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(f.host.m_nScrollPos, 136);
    EXPECT_EQ(f.host.ScrollBar()->value(), 136);
    f.host.ScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(f.host.m_nScrollPos, f.host.ScrollMax() - 600);
    EXPECT_EQ(f.parent.Notifies().size(), 2u);
}

TEST(TileHostScroll, AWheelNotchMovesOneRowAndPostsOneNotice)
{
    TileHostFixture f(40, {850, 600}, 0);
    Wheel(&f.host, -120);
    EXPECT_EQ(f.host.m_nScrollPos, 136);
    EXPECT_EQ(f.parent.Notifies(), (std::vector<std::pair<int, int>>{{1, 0}}));
    // Two notches would go from 136 to -136, so the position stops at 0.
    Wheel(&f.host, 240);  // two notches up, stopped at the top
    EXPECT_EQ(f.host.m_nScrollPos, 0);
}

// Eight steps of 15 make the 120 of a notch, so seven must not move anything.
TEST(TileHostScroll, SmallWheelStepsAddUpToANotch)
{
    TileHostFixture f(40, {850, 600}, 0);
    for (int i = 0; i < 7; ++i)
        Wheel(&f.host, -15);
    EXPECT_EQ(f.host.m_nScrollPos, 0);
    Wheel(&f.host, -15);
    EXPECT_EQ(f.host.m_nScrollPos, 136);
    // Turning back starts a new count.
    for (int i = 0; i < 4; ++i)
        Wheel(&f.host, -15);
    // The 60 left over from the other direction is dropped: seven steps back give 105 and no move,
    // the eighth gives 120 and one row up. Had the rest been kept, eight steps would not be
    // enough.
    for (int i = 0; i < 7; ++i)
        Wheel(&f.host, 15);
    EXPECT_EQ(f.host.m_nScrollPos, 136);
    Wheel(&f.host, 15);
    EXPECT_EQ(f.host.m_nScrollPos, 0);
}

TEST(TileHostScroll, MovesOfTwoPixelsOrLessPostNothing)
{
    TileHostFixture f(40, {850, 600}, 0);
    f.host.OnVScroll(SB_THUMBTRACK, 2);
    EXPECT_TRUE(f.parent.Notifies().empty());
    // From 2 to 5 is three pixels, just over the threshold.
    f.host.OnVScroll(SB_THUMBTRACK, 5);
    EXPECT_EQ(f.parent.Notifies().size(), 1u);
    // A wheel on a host without a bar moves nothing.
    TileHostFixture small(4, {850, 600}, 0);
    Wheel(&small.host, -120);
    EXPECT_TRUE(small.parent.Notifies().empty());
}

// Each move posts its own notice with lParam 0 at once; the delayed one carries 1. Moves within
// the delay must not add delayed notices of their own.
TEST(TileHostScroll, TheDelayedNoticeFollowsOnceAfterTheLastMove)
{
    TileHostTimings quick;
    quick.requeryDelayMs = 40;
    TileHostFixture f(40, {850, 600}, 0, quick);
    f.host.m_bDelayedRequery = 1;
    for (int i = 0; i < 3; ++i)
        f.host.OnVScroll(SB_LINEDOWN, 0);
    EXPECT_EQ(f.parent.Notifies().size(), 3u);
    // Well beyond the 40 ms delay, so a second delayed notice would have arrived too.
    QTest::qWait(150);
    const auto notices = f.parent.Notifies();
    EXPECT_EQ(std::count(notices.begin(), notices.end(), std::make_pair(1, 1)), 1);
    EXPECT_EQ(notices.back(), std::make_pair(1, 1));
}

TEST(TileHostScroll, ASizeChangeLaysOutAndNotifies)
{
    TileHostFixture f(40, {850, 600}, 0);
    f.host.resize(440, 600);
    QCoreApplication::processEvents();
    // A width of 440 holds two columns of 204, with or without the 16 pixel bar.
    EXPECT_EQ(f.host.m_nColumns, 2);
    EXPECT_EQ(f.parent.Notifies(), (std::vector<std::pair<int, int>>{{1, 0}}));
}

}  // namespace
