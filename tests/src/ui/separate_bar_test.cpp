// The layout split node: placement over the four directions with fixed,
// minimum and maximum sizes, the ratio floor and the bytes of a page.
#include "ui/virtual/separate_bar.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A business window stand-in: kind byte 1 and its index.
class Leaf : public ITreeNode {
public:
    int IsLeaf() override { return 1; }
    void Layout() override {}
    int Show(int) override { return 1; }
    int Size() override { return 5; }
    // Takes the next index from the shared counter and writes it after the kind byte. With less
    // than 5 bytes of room it returns 0 and leaves the counter as it was.
    int Serialize(std::span<uint8_t> out, int* counter) override
    {
        if (out.size() < 5)
            return 0;
        out[0] = 1;
        const int32_t index = (*counter)++;
        // The index starts at offset 1, which is not aligned for an int, so it is copied bytewise.
        std::memcpy(out.data() + 1, &index, 4);
        return 5;
    }
    // The test picks which leaf answers, to see whether the split node passes the answer on.
    int Activate() override { return active; }
    int active = 0;
};

// Rectangles are left, top, right, bottom, with right and bottom outside the area. A size of 0
// means no fixed size or limit.
struct Case {
    int direction;
    double ratio;
    int firstFixed, secondFixed, firstMin, firstMax;
    bool collapsed;
    paint::Rect first, bar, second;
};

// The first child lies on the right for direction 0, at the top for 1, on the left for 2 and at
// the bottom for 3. The ratio is its share: 0.3 of 1000 gives 0 to 300, then a bar of 4, then the
// second child from 304. From the far side the edge may be a pixel off: 0.3 gives 699 and 0.25 of
// 600 gives 451.
TEST(SeparateBar, LaysOutItsChildrenByDirectionAndSizes)
{
    const paint::Rect area(0, 0, 1000, 600);
    const Case cases[] = {
        {2, 0.3, 0, 0, 0, 0, false, {0, 0, 300, 600}, {300, 0, 304, 600}, {304, 0, 1000, 600}},
        {0, 0.3, 0, 0, 0, 0, false, {699, 0, 1000, 600}, {695, 0, 699, 600}, {0, 0, 695, 600}},
        {2, 0.7, 200, 0, 0, 0, false, {0, 0, 200, 600}, {200, 0, 204, 600}, {204, 0, 1000, 600}},
        {2, 0.3, 0, 100, 0, 0, false, {0, 0, 896, 600}, {896, 0, 900, 600}, {900, 0, 1000, 600}},
        {2, 0.1, 0, 0, 150, 0, false, {0, 0, 150, 600}, {150, 0, 154, 600}, {154, 0, 1000, 600}},
        {2, 0.1, 0, 0, 150, 0, true, {0, 0, 100, 600}, {100, 0, 104, 600}, {104, 0, 1000, 600}},
        {2, 0.9, 0, 0, 0, 400, false, {0, 0, 400, 600}, {400, 0, 404, 600}, {404, 0, 1000, 600}},
        // Direction 0 mirrors 2: the limits move the first child's left edge.
        {0, 0.1, 0, 0, 150, 0, false, {850, 0, 1000, 600}, {846, 0, 850, 600}, {0, 0, 846, 600}},
        {0, 0.9, 0, 0, 0, 400, false, {600, 0, 1000, 600}, {596, 0, 600, 600}, {0, 0, 596, 600}},
        {0, 0.9, 0, 0, 0, 400, true, {99, 0, 1000, 600}, {95, 0, 99, 600}, {0, 0, 95, 600}},
        {1, 0.25, 0, 0, 0, 0, false, {0, 0, 1000, 150}, {0, 150, 1000, 154}, {0, 154, 1000, 600}},
        {1, 0.25, 80, 0, 0, 0, false, {0, 0, 1000, 80}, {0, 80, 1000, 84}, {0, 84, 1000, 600}},
        {3, 0.25, 0, 0, 0, 0, false, {0, 451, 1000, 600}, {0, 447, 1000, 451}, {0, 0, 1000, 447}},
        {3, 0.25, 0, 100, 0, 0, false, {0, 104, 1000, 600}, {0, 100, 1000, 104}, {0, 0, 1000, 100}},
    };
    for (const Case& c : cases) {
        auto* a = new Leaf;
        auto* b = new Leaf;
        // Both sizes are set so that one number serves all directions. Only the one along the
        // split counts: a fixed 80 under direction 1 still leaves the child 1000 wide.
        a->m_nFixedWidth = a->m_nFixedHeight = c.firstFixed;
        b->m_nFixedWidth = b->m_nFixedHeight = c.secondFixed;
        a->m_nMinWidth = c.firstMin;
        a->m_nMaxWidth = c.firstMax;
        // A collapsed child ignores its limits: ratio 0.1 with a minimum of 150 gives 100 instead
        // of 150.
        a->m_bCollapsed = c.collapsed;
        // The constructor already places the children, so their sizes must be set before it.
        CSeparateBar split(c.ratio, area, c.direction, a, b, nullptr, 4);
        SCOPED_TRACE(testing::Message() << "direction " << c.direction << " ratio " << c.ratio << " fixed "
                                        << c.firstFixed << "/" << c.secondFixed << " min " << c.firstMin << " max "
                                        << c.firstMax << (c.collapsed ? " collapsed" : ""));
        EXPECT_EQ(a->m_rect, c.first);
        EXPECT_EQ(split.m_rcBar, c.bar);
        EXPECT_EQ(b->m_rect, c.second);
        EXPECT_EQ(a->m_pParent, &split);
        // A point on the bar answers with the split node itself, a point in a child with that
        // child. The bottom edge is outside, hence the 1 taken off below.
        EXPECT_EQ(split.HitTest(c.bar.left, c.bar.top), &split);
        EXPECT_EQ(split.HitTest(c.second.left, c.second.bottom - 1), b);
    }
}

TEST(SeparateBar, RatioHasAFloorAndRecomputeMovesTheFirstChild)
{
    auto* a = new Leaf;
    auto* b = new Leaf;
    CSeparateBar split(0.3, paint::Rect(0, 0, 1000, 600), 0, a, b, nullptr, 4);
    split.SetRatio(0.001, false);
    EXPECT_EQ(split.m_dRatio, 0.01);
    a->m_nFixedWidth = 300;
    // With true the new place is also written back to the fixed width. Otherwise the old 300 would
    // go on deciding the layout and the ratio would have no effect.
    split.SetRatio(0.25, true);
    EXPECT_EQ(a->m_rect.left, 1000 - 249);
    EXPECT_EQ(a->m_nFixedWidth, 249);
}

TEST(SeparateBar, FindActivateAndTheBytesOfATwoLeafPage)
{
    auto* a = new Leaf;
    auto* b = new Leaf;
    b->active = 1;
    CSeparateBar split(0.3, paint::Rect(0, 0, 1000, 600), 2, a, b, nullptr, 4);
    Leaf stranger;
    // Find answers with the node that holds the leaf, not with the leaf.
    EXPECT_EQ(split.Find(b), &split);
    EXPECT_EQ(split.Find(&stranger), nullptr);
    EXPECT_EQ(split.Activate(), 1);

    // The split node takes 41 bytes: kind 1, index 4, rectangle 16, direction 4, ratio 8 and two
    // child indexes of 4. Each leaf adds 5.
    ASSERT_EQ(split.Size(), 51);
    // The filler shows up in the comparison if a byte is left unwritten.
    std::vector<uint8_t> blob(51, 0xEE);
    int counter = 0;
    EXPECT_EQ(split.Serialize(blob, &counter), 51);
    // The node numbers itself before its children: split 0, first leaf 1, second leaf 2.
    EXPECT_EQ(counter, 3);
    const std::vector<uint8_t> head = {
        0,                                               // split node
        0,    0, 0, 0,                                   // index 0
        0,    0, 0, 0, 0, 0, 0, 0, 0xE8, 3, 0, 0, 0x58, 2, 0, 0,  // 0, 0, 1000, 600
        2,    0, 0, 0,                                   // direction
        0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0xD3, 0x3F,  // 0.3
        1,    0, 0, 0,                                   // first child's index
        2,    0, 0, 0,                                   // second child's index
    };
    EXPECT_EQ(std::vector<uint8_t>(blob.begin(), blob.begin() + 41), head);
    EXPECT_EQ(std::vector<uint8_t>(blob.begin() + 41, blob.end()),
              (std::vector<uint8_t>{1, 1, 0, 0, 0, 1, 2, 0, 0, 0}));

    // One byte less than the split node's own record, so not even that fits.
    std::vector<uint8_t> small(40);
    counter = 0;
    EXPECT_EQ(split.Serialize(small, &counter), 0);
}

}  // namespace
