/*
 * Checks the bar-by-bar arithmetic of ARRAY_BE lines on small buffers with known numbers. The
 * operations are called on the result line, which writes into the storage it already points to and
 * also settles its kind, text and attached arrays. The last test compares DivideLines with a plain
 * loop, including results written over an operand.
 */
#include "formula/array_be.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {
// Pairs an ARRAY_BE with the vector that stores its numbers. be.values points into buffer, so
// growing buffer later could leave it dangling.
struct Line {
    std::vector<double> buffer;
    ARRAY_BE be;
    // size counts only while v is empty; otherwise the buffer is as long as v, and last must stay
    // below that.
    Line(int first, int last, std::vector<double> v = {}, int size = 10)
    {
        buffer = v.empty() ? std::vector<double>(size_t(size), 0.0) : v;
        be.values = buffer.data();
        be.firstBar = first;
        be.lastBar = last;
    }
    // The vector owns the numbers, so be lets go of them before its own destructor runs.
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
    // No sum here gives -7, so bars 19 and 81 show that nothing is written outside 20 to 80, the
    // overlap of 5..99 and 20..80.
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
    // Bar 1 (6/0) carries the 0 of bar 0, bar 2 is 8/2 = 4 and bar 3 (9/0) carries it. Bar 4 has a
    // numerator near 0, and bar 5 carries that 0 because 1e-8 counts as a zero denominator.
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

    // The result takes kind 6 from the right operand and gets a box. An ordinary product would
    // have written 1, 2, 3 over the sum.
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
    // The widths are copied into an array of dst's own, so neither line depends on the other's
    // lifetime.
    EXPECT_NE(dst.be.stickWidths, src.be.stickWidths);
    EXPECT_EQ(dst.be.stickWidths[2], 3.f);
    EXPECT_EQ(dst.buffer, (std::vector<double>{0, 5, 6}));
    EXPECT_EQ(dst.be.hollow, 1);

    // Assigning a kind-0 line resets the kind but leaves the old widths attached, so a non-null
    // stickWidths does not prove kind 3.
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

// Long divisions go piece by piece: the carry over zero denominators must
// cross piece edges, and a result written over either operand must read
// each bar before writing it.
TEST(ArrayBeLine, LongDivisionCarriesAcrossPiecesAndInPlace)
{
    // The counts fall on both sides of the 256-bar edge and just past the second one, at 513.
    for (int count : {1, 2, 255, 256, 257, 513, 700}) {
        std::vector<double> x(static_cast<size_t>(count)), y(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            x[size_t(i)] = i % 7 == 3 ? 1e-9 : (i % 11 == 5 ? NAN : 1.0 + i * 0.37);
            // Zero denominators in runs, some across 256-bar edges.
            const bool zero = i % 97 == 1 || (i >= 254 && i <= 258) || (i >= 510 && i <= 514);
            y[size_t(i)] = zero ? (i % 2 ? 0.0 : -5e-8) : (i % 13 == 4 ? NAN : 0.5 + i * 0.11);
        }
        std::vector<double> want(static_cast<size_t>(count));
        double prev = 0.0;
        for (int i = 0; i < count; ++i) {
            const double a = x[size_t(i)], b = y[size_t(i)];
            // The numerator is tested first, so 0 over 0 resets the carry to 0. NaN fails both
            // comparisons and reaches the division, and its NaN result is then carried too.
            want[size_t(i)] = prev = std::fabs(a) < kFormulaZero ? 0.0 : (std::fabs(b) < kFormulaZero ? prev : a / b);
        }
        for (int into : {0, 1, 2}) {  // a separate line, over the numerator, over the denominator
            // The operands are rebuilt for each target because an in-place division destroys one
            // of them.
            Line a(0, count - 1, x), b(0, count - 1, y), r(0, 0, {}, count);
            Line& out = into == 1 ? a : (into == 2 ? b : r);
            out.be.DivideLines(a.be, b.be);
            for (int i = 0; i < count; ++i) {
                const double got = out.buffer[size_t(i)];
                // NaN never equals itself, so a pair of NaNs is accepted separately; other values
                // must match exactly.
                ASSERT_TRUE((std::isnan(got) && std::isnan(want[size_t(i)])) || got == want[size_t(i)])
                    << count << " bars, into " << into << ", bar " << i;
            }
        }
    }
}
