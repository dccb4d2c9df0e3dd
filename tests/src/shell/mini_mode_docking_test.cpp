// The mini window's docking geometry on a fixed 1920 x 1080 screen with a
// 40-pixel task bar: snapping, the slide steps, the hit zones and the
// smallest size.
#include "shell/mini_mode_docking.h"

#include <gtest/gtest.h>

namespace {

// The whole screen, task bar included; the work height of 1040 comes from the state's
// taskBarHeight.
const QSize kScreen(1920, 1080);

// Returns the corrected rectangle and leaves the new side and saved height in the state, so
// successive calls act as one drag. The stop flag is dropped; a test that needs it calls
// SnapToScreenEdge itself.
paint::Rect Snap(MiniDockState& s, paint::Rect r, int height)
{
    bool stop = false;
    return SnapToScreenEdge(s, r, height, kScreen, &stop);
}

// Only the task bar is set. The other defaults count as idle and undocked, which the hit zone and
// undocking tests rely on.
MiniDockState State()
{
    MiniDockState s;
    s.taskBarHeight = 40;
    return s;
}

// Slides until the step reports idle; the number of steps taken.
int SlideToEnd(MiniDockState& s, paint::Rect& r, bool out)
{
    // Clearing idle is what starts a slide. The loop ends when a step sets idle again or returns
    // false, and the limit of 100 keeps a slide that never arrives from hanging the test.
    s.slidingOut = out;
    s.idle = false;
    int steps = 0;
    while (!s.idle && steps < 100 && MiniSlideStep(s, r, kScreen))
        ++steps;
    return steps;
}

TEST(MiniModeDocking, TaskBarHeightFromTheScreenOr30)
{
    // 1080 - 1040 is 40. When the work area fills the screen the difference is 0, and 30 is used
    // instead.
    EXPECT_EQ(MiniTaskBarHeight(1080, 1040), 40);
    EXPECT_EQ(MiniTaskBarHeight(1080, 1080), 30);
}

TEST(MiniModeDocking, LeftAndRightStretchToTheWorkHeightAndUndockingRestoresTheHeight)
{
    MiniDockState s = State();
    // One pixel from the left edge is near enough to snap. The width of 240 stays, while top and
    // bottom become -2 and 1040.
    paint::Rect r = Snap(s, {1, 300, 241, 860}, 560);
    EXPECT_EQ(r, paint::Rect(0, -2, 240, 1040));
    EXPECT_EQ(s.side, kDockLeft);
    EXPECT_TRUE(s.stretched);
    // Along the edge the saved height stays the one before stretching.
    r = Snap(s, {2, 10, 242, 1052}, r.Height());
    // The height passed in is now the stretched 1042, and saving it would lose the 560 that
    // undocking needs.
    EXPECT_EQ(s.savedHeight, 560);
    // The window goes from left to right without undocking between, and the right side at 1940 is
    // pulled back to 1920.
    r = Snap(s, {1700, 20, 1940, 1062}, r.Height());
    EXPECT_EQ(r, paint::Rect(1680, -2, 1920, 1040));
    EXPECT_EQ(s.side, kDockRight);
    // The dragged rectangle is still 1042 high; undocking cuts it to 200 + 560 = 760.
    r = Snap(s, {600, 200, 840, 1242}, r.Height());
    EXPECT_EQ(r, paint::Rect(600, 200, 840, 760));
    EXPECT_EQ(s.side, kDockNone);
    EXPECT_FALSE(s.stretched);
}

TEST(MiniModeDocking, TopKeepsTheHeightAndUndockingStopsTheWatch)
{
    MiniDockState s = State();
    const paint::Rect r = Snap(s, {500, 1, 740, 561}, 560);
    EXPECT_EQ(r, paint::Rect(500, -2, 740, 558));
    EXPECT_EQ(s.side, kDockTop);
    EXPECT_FALSE(s.stretched);
    s.watching = true;
    bool stop = false;
    // Called directly for its stop flag. A top of 40 is too far from the edge to stay docked, so a
    // running watch has to end.
    SnapToScreenEdge(s, {500, 40, 740, 600}, 560, kScreen, &stop);
    EXPECT_TRUE(stop);
    EXPECT_EQ(s.side, kDockNone);
}

TEST(MiniModeDocking, SlidesLeaveTwoPixelsAndComeBack)
{
    // Each slide leaves 2 pixels on the screen: the top window travels 556 of its 560, from -2 to
    // -558, and the side windows 238 of their 240.
    struct Case {
        int side;
        paint::Rect docked, out;
    } cases[] = {
        {kDockTop, {500, -2, 740, 558}, {500, -558, 740, 2}},
        {kDockLeft, {0, -2, 240, 1040}, {-238, -2, 2, 1040}},
        {kDockRight, {1680, -2, 1920, 1040}, {1918, -2, 2158, 1040}},
    };
    for (const Case& c : cases) {
        MiniDockState s = State();
        s.side = c.side;
        s.stretched = c.side != kDockTop;
        paint::Rect r = c.docked;
        const int outSteps = SlideToEnd(s, r, true);
        EXPECT_EQ(r, c.out) << c.side;
        EXPECT_GE(outSteps, 9) << c.side;  // a tenth of the size a step
        EXPECT_LE(outSteps, 11) << c.side;
        SlideToEnd(s, r, false);
        // The way back must end exactly on the docked rectangle. Ten steps of 56 make 560, more
        // than the 556 to travel, so the last step has to be cut short.
        EXPECT_EQ(r, c.docked) << c.side;
    }
    MiniDockState undocked = State();
    paint::Rect r(10, 10, 250, 570);
    // With no side to slide to, the step returns false and the rectangle stays as it was.
    EXPECT_FALSE(MiniSlideStep(undocked, r, kScreen));
    EXPECT_EQ(r, paint::Rect(10, 10, 250, 570));
}

TEST(MiniModeDocking, HitZonesOnlyWhileIdleAndEdgesOnlyUndocked)
{
    const QSize client(240, 560);
    struct Case {
        QPoint point;
        // One expected zone for each of the three states built below: idle and undocked, docked,
        // and sliding.
        MiniHitZone idleUndocked, docked, sliding;
    } cases[] = {
        {{20, 10}, MiniHitZone::Caption, MiniHitZone::Caption, MiniHitZone::Client},
        {{200, 10}, MiniHitZone::Client, MiniHitZone::Client, MiniHitZone::Client},  // the back button
        {{239, 10}, MiniHitZone::Caption, MiniHitZone::Caption, MiniHitZone::Client},  // right of the close button
        {{238, 558}, MiniHitZone::BottomRight, MiniHitZone::Client, MiniHitZone::Client},
        {{239, 300}, MiniHitZone::Right, MiniHitZone::Client, MiniHitZone::Client},
        {{239, 99}, MiniHitZone::Client, MiniHitZone::Client, MiniHitZone::Client},
        {{100, 559}, MiniHitZone::Bottom, MiniHitZone::Client, MiniHitZone::Client},
        {{100, 300}, MiniHitZone::Client, MiniHitZone::Client, MiniHitZone::Client},
    };
    // The bottom right corner wins over both edges, the caption wins over the right edge at y 10,
    // and the right edge does not size at y 99.
    MiniDockState idle = State(), docked = State(), sliding = State();
    docked.side = kDockLeft;
    sliding.idle = false;
    for (const Case& c : cases) {
        EXPECT_EQ(MiniHitTest(idle, c.point, client), c.idleUndocked) << c.point.x() << "," << c.point.y();
        EXPECT_EQ(MiniHitTest(docked, c.point, client), c.docked) << c.point.x() << "," << c.point.y();
        EXPECT_EQ(MiniHitTest(sliding, c.point, client), c.sliding) << c.point.x() << "," << c.point.y();
    }
}

TEST(MiniModeDocking, ClampBySide)
{
    // The smallest size is 200 x 400, and only the dragged side gives way. For kSizeLeft a width
    // of 150 moves the left from 150 back to 100 and keeps the right at 300.
    struct Case {
        int side;
        paint::Rect proposed, clamped;
    } cases[] = {
        {kSizeLeft, {150, 0, 300, 500}, {100, 0, 300, 500}},
        {kSizeRight, {100, 0, 250, 500}, {100, 0, 300, 500}},
        {kSizeTop, {0, 200, 300, 500}, {0, 100, 300, 500}},
        {kSizeBottom, {0, 100, 300, 350}, {0, 100, 300, 500}},
        // Corners correct only the short direction.
        {kSizeTopLeft, {150, 200, 300, 500}, {100, 100, 300, 500}},
        {kSizeTopLeft, {50, 200, 300, 500}, {50, 100, 300, 500}},
        {kSizeTopRight, {100, 0, 250, 500}, {100, 0, 300, 500}},
        {kSizeBottomLeft, {0, 0, 300, 300}, {0, 0, 300, 400}},
        {kSizeBottomRight, {100, 100, 250, 350}, {100, 100, 300, 500}},
        {kSizeBottomRight, {100, 100, 400, 600}, {100, 100, 400, 600}},  // large enough: untouched
    };
    for (const Case& c : cases) {
        paint::Rect r = c.proposed;
        ClampMiniModeSize(c.side, r);
        EXPECT_EQ(r, c.clamped) << c.side;
    }
}

}  // namespace
