#include "formula/array_be.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
struct Line {
    std::vector<double> buffer;
    ARRAY_BE be;
    Line(int first, int last, std::vector<double> v = {}, int size = 10)
    {
        buffer = v.empty() ? std::vector<double>(size_t(size), 0.0) : v;
        be.values = buffer.data();
        be.firstBar = first;
        be.lastBar = last;
    }
    ~Line() { be.values = nullptr; }
};
}  // namespace

TEST(ArrayBeLine, NewLineDefaults)
{
    ARRAY_BE a;
    EXPECT_EQ(a.values, nullptr);
    EXPECT_EQ(a.firstBar, 0);
    EXPECT_EQ(a.lastBar, 0);
    EXPECT_EQ(a.kind, 0);
    EXPECT_EQ(a.wordA, 1);
    EXPECT_EQ(a.wordB, 0);
    EXPECT_TRUE(a.text.isEmpty());
    EXPECT_EQ(a.box.data, nullptr);
}

TEST(ArrayBeLine, AddIntersectsRangesAndLeavesOtherBarsAlone)
{
    Line a(5, 99, std::vector<double>(100, 1.0), 100), b(20, 80, std::vector<double>(100, 2.0), 100);
    Line r(0, 0, std::vector<double>(100, -7.0), 100);
    r.be.AddLines(a.be, b.be);
    EXPECT_EQ(r.be.firstBar, 20);
    EXPECT_EQ(r.be.lastBar, 80);
    EXPECT_EQ(r.buffer[19], -7.0);
    EXPECT_EQ(r.buffer[20], 3.0);
    EXPECT_EQ(r.buffer[80], 3.0);
    EXPECT_EQ(r.buffer[81], -7.0);
}

TEST(ArrayBeLine, DivisionRules)
{
    // numerator ~0 gives 0 even over 0; zero denominator carries the previous
    // result (0 at the first bar).
    Line a(0, 5, {0.0, 6.0, 8.0, 9.0, 1e-8, 4.0});
    Line b(0, 5, {0.0, 0.0, 2.0, 0.0, 0.0, 1e-8});
    Line r(0, 0, {}, 6);
    r.be.DivideLines(a.be, b.be);
    const std::vector<double> want{0.0, 0.0, 4.0, 4.0, 0.0, 0.0};
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(r.buffer[size_t(i)], want[size_t(i)]) << i;

    Line s(0, 2, {3.0, 4.0, 5.0});
    Line q(0, 0, {9, 9, 9});
    q.be.DivideByScalar(s.be, 0.0f);
    EXPECT_EQ(q.buffer, (std::vector<double>{0, 0, 0}));
    q.be.DivideByScalar(s.be, 2.0f);
    EXPECT_EQ(q.buffer, (std::vector<double>{1.5, 2, 2.5}));
}

TEST(ArrayBeLine, KindAndTextOfResults)
{
    Line a(0, 2, {1, 2, 3}), b(0, 2, {1, 1, 1}), r(0, 0, {7, 7, 7});
    a.be.kind = 2;
    a.be.text = QStringLiteral("left");
    b.be.text = QStringLiteral("right");
    r.be.AddLines(a.be, b.be);
    EXPECT_EQ(r.be.kind, 2);
    EXPECT_EQ(r.be.text, QStringLiteral("right"));

    b.be.kind = 6;
    r.be.MultiplyLines(a.be, b.be);
    EXPECT_EQ(r.be.kind, 6);
    EXPECT_NE(r.be.box.data, nullptr);
    EXPECT_EQ(r.buffer, (std::vector<double>{2, 3, 4}));  // untouched by the kind-6 product
}

TEST(ArrayBeLine, AssignCopiesStickWidthsButKeepsOtherKindsExtras)
{
    Line src(1, 2, {0, 5, 6}), dst(0, 0, {0, 0, 0});
    src.be.kind = 3;
    src.be.stickWidths = new float[3]{1.f, 2.f, 3.f};
    src.be.hollow = 1;
    dst.be.Assign(src.be);
    ASSERT_NE(dst.be.stickWidths, nullptr);
    EXPECT_NE(dst.be.stickWidths, src.be.stickWidths);
    EXPECT_EQ(dst.be.stickWidths[2], 3.f);
    EXPECT_EQ(dst.buffer, (std::vector<double>{0, 5, 6}));
    EXPECT_EQ(dst.be.hollow, 1);

    float* kept = dst.be.stickWidths;
    Line plain(0, 2, {1, 1, 1});
    dst.be.Assign(plain.be);
    EXPECT_EQ(dst.be.kind, 0);
    EXPECT_EQ(dst.be.stickWidths, kept);
}

TEST(ArrayBeLine, AssignKeepsThePriceDistributionCells)
{
    Line src(0, 2, {0, 0, 0}), dst(0, 0, {0, 0, 0});
    src.be.kind = kLineDistribution;
    src.be.box.Renew();
    src.be.box.data[1234] = 2.5f;
    dst.be.Assign(src.be);
    ASSERT_NE(dst.be.box.data, nullptr);
    EXPECT_NE(dst.be.box.data, src.be.box.data);
    EXPECT_EQ(dst.be.box.data[1234], 2.5f);
    EXPECT_EQ(dst.be.box.data[0], 0.f);
}
