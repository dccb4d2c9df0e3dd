#include "login/login_hot_regions.h"

#include <gtest/gtest.h>

namespace {
struct Case {
    bool newStyle;
    int width;
    QPoint point;
    int region;
    bool drags;
};

// Points on region edges: left and top belong to the region, right and bottom do not.
const Case kCases[] = {
    {false, 516, {300, 20}, -1, true},   // the top band drags
    {false, 516, {470, 20}, 0, false},   // minimise does not
    {false, 516, {485, 10}, 1, false},   // close, its top-left corner
    {false, 516, {481, 20}, -1, true},   // right edge of minimise is outside
    {false, 516, {100, 40}, -1, false},  // below the band
    {false, 516, {300, 98}, 11, false},  // account combo's corner
    {false, 516, {310, 185}, 13, false}, // remember box
    {false, 516, {310, 175}, 8, false},  // an earlier region wins where two overlap
    {false, 516, {440, 60}, 4, false},   // language button at width 516 ...
    {false, 600, {440, 60}, -1, false},  // ... moves with the width
    {false, 600, {530, 60}, 4, false},
    {false, 516, {240, 290}, 19, false},
    {true, 654, {600, 60}, 21, false},   // the new style's language region answers 21
    {true, 654, {320, 95}, 21, false},   // so does the environment label
    {true, 654, {440, 95}, 5, false},    // 5 lies inside 21's band but comes first
    {true, 654, {577, 8}, 0, false},
    {true, 654, {611, 20}, 1, false},    // the shared edge belongs to close
    {true, 754, {611, 20}, -1, true},    // at another width the buttons moved away
    {true, 754, {700, 20}, 0, false},
    {true, 654, {170, 255}, 13, false},
    {true, 654, {300, 370}, -1, false},  // between the two links
    {true, 654, {200, 370}, 18, false},
    {true, 654, {(654 - 450) / 2, 340}, 15, false},
};
}  // namespace

TEST(LoginHotRegionsTest, HitTestAndDragBothStyles)
{
    for (const Case& c : kCases) {
        const HotRegions regions = c.newStyle ? LayoutNewStyle(c.width) : LayoutClassic(c.width);
        EXPECT_EQ(HitTest(regions, c.point, c.newStyle), c.region)
            << (c.newStyle ? "new " : "classic ") << c.width << " at " << c.point.x() << "," << c.point.y();
        EXPECT_EQ(IsCaptionPoint(regions, c.point), c.drags)
            << (c.newStyle ? "new " : "classic ") << c.width << " at " << c.point.x() << "," << c.point.y();
    }
}

TEST(LoginHotRegionsTest, ClassicLinksMakeRoomForTheirCaptions)
{
    using namespace login_region;
    const HotRegions laid = LayoutClassic(516);
    const struct {
        std::array<int, 3> needed;  // first, guest, second
        bool moved;
        bool whole;  // each at least as wide as it needs
    } cases[] = {
        {{80, 85, 60}, false, true},    // Chinese: as laid out
        {{95, 100, 60}, true, true},    // wider, still room in the band
        {{135, 145, 110}, true, false}, // more than the band: narrowed alike
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.needed[0] << " " << c.needed[1] << " " << c.needed[2]);
        HotRegions regions = laid;
        FitClassicLinks(regions, 516, c.needed);
        EXPECT_EQ(regions != laid, c.moved);
        const int order[] = {FirstLink, GuestLink, SecondLink};
        int right = regions[AccountLabel].left;
        for (size_t k = 0; k < 3; ++k) {
            const HotRect& r = regions[size_t(order[k])];
            EXPECT_GE(r.left, right) << "over the link before it";
            EXPECT_LE(r.right, 516 - 5) << "past the window's edge";
            EXPECT_EQ(r.right - r.left >= c.needed[k], c.whole) << k;
            EXPECT_EQ(r.top, laid[size_t(order[k])].top);
            right = r.right;
        }
    }
}
