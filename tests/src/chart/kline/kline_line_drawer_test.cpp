// The anti-aliased line drawer on a 16 x 16 buffer: exact rows and ends,
// blending, and clipping at the buffer's edges and the clip region.
#include "chart/kline/kline_line_drawer.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

constexpr int kSide = 16;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr COLORREF kRed = 0x0000FF;      // COLORREF 0x00BBGGRR
constexpr uint32_t kRedPixel = 0xFFFF0000u;  // 0xAARRGGBB

struct Buffer {
    // A guard row of sentinels on each side catches writes outside.
    std::array<uint32_t, kSide * (kSide + 2)> memory;
    VirtualLayerInfo info;

    explicit Buffer(int offsetX = 0, int offsetY = 0)
    {
        memory.fill(0x12345678u);
        for (int i = kSide; i < kSide * (kSide + 1); ++i)
            memory[size_t(i)] = kBlack;
        info.pixels = reinterpret_cast<uint8_t*>(memory.data() + kSide);
        info.width = kSide;
        info.height = kSide;
        info.reserved1 = offsetX;
        info.reserved2 = offsetY;
    }
    uint32_t At(int x, int y) const { return memory[size_t(kSide + y * kSide + x)]; }
    bool GuardsIntact() const
    {
        for (int i = 0; i < kSide; ++i)
            if (memory[size_t(i)] != 0x12345678u || memory[size_t(kSide * (kSide + 1) + i)] != 0x12345678u)
                return false;
        return true;
    }
    int Touched() const
    {
        int n = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                n += At(x, y) != kBlack;
        return n;
    }
};

TEST(LineDrawer, HorizontalAndDiagonalLinesAreExact)
{
    struct Case {
        const char* name;
        int x0, y0, x1, y1;
        int touched;
    };
    const Case cases[] = {
        {"horizontal", 2, 5, 12, 5, 11},
        {"45 degrees", 1, 1, 10, 10, 10},
        {"vertical", 7, 2, 7, 13, 12},
    };
    for (const Case& c : cases) {
        Buffer b;
        CTGraphics().DrawLine(b.info, c.x0, c.y0, c.x1, c.y1, kRed);
        EXPECT_EQ(b.Touched(), c.touched) << c.name;
        EXPECT_EQ(b.At(c.x0, c.y0), kRedPixel) << c.name;
        EXPECT_EQ(b.At(c.x1, c.y1), kRedPixel) << c.name;
        // Every pixel the line passes through holds the exact colour; the
        // neighbour row or column keeps black (f = 0).
        const int steps = std::max(std::abs(c.x1 - c.x0), std::abs(c.y1 - c.y0));
        for (int i = 0; i <= steps; ++i) {
            const int x = c.x0 + (c.x1 - c.x0) * i / steps;
            const int y = c.y0 + (c.y1 - c.y0) * i / steps;
            EXPECT_EQ(b.At(x, y), kRedPixel) << c.name << " step " << i;
        }
        EXPECT_TRUE(b.GuardsIntact()) << c.name;
    }
}

TEST(LineDrawer, ShallowLineBlendsTwoRowsAndTopByteIsSet)
{
    Buffer b;
    CTGraphics().DrawLine(b.info, 0, 0, 10, 5, kRed);  // slope 0.5
    // Column 1: r = 0.5: both rows half red (127 + 0 truncated).
    EXPECT_EQ(b.At(1, 0), 0xFF7F0000u);
    EXPECT_EQ(b.At(1, 1), 0xFF7F0000u);
    // Column 2: r = 1.0: row 1 exact, row 2 keeps black.
    EXPECT_EQ(b.At(2, 1), kRedPixel);
    EXPECT_EQ(b.At(2, 2), kBlack);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            EXPECT_EQ(b.At(x, y) >> 24, 0xFFu);
}

TEST(LineDrawer, DrawingTwiceMovesBlendedPixelsTowardTheColour)
{
    Buffer b;
    CTGraphics().DrawLine(b.info, 0, 0, 10, 3, kRed);
    const uint32_t once = b.At(1, 0);
    CTGraphics().DrawLine(b.info, 0, 0, 10, 3, kRed);
    const uint32_t twice = b.At(1, 0);
    EXPECT_GT((twice >> 16) & 0xFF, (once >> 16) & 0xFF);
    EXPECT_LE((twice >> 16) & 0xFF, 0xFFu);
}

TEST(LineDrawer, EndsOutsideTheBufferWriteNothingOutside)
{
    struct Case {
        const char* name;
        int x0, y0, x1, y1;
        int offsetX, offsetY;
    };
    const Case cases[] = {
        {"right end outside", 2, 3, 40, 9, 0, 0},
        {"left end outside", -30, 2, 10, 12, 0, 0},
        {"steep beyond the bottom", 3, 2, 9, 60, 0, 0},
        {"steep above the top", 3, -50, 9, 6, 0, 0},
        {"entirely outside", -40, -40, -20, -10, 0, 0},
        {"with offsets", -5, -5, 30, 30, 4, 6},
        {"huge coordinates", -2000000000, 5, 2000000000, 9, 0, 0},
    };
    for (const Case& c : cases) {
        Buffer b(c.offsetX, c.offsetY);
        CTGraphics().DrawLine(b.info, c.x0, c.y0, c.x1, c.y1, kRed);
        EXPECT_TRUE(b.GuardsIntact()) << c.name;
    }
}

TEST(LineDrawer, BufferEdgesCutTheLineAsAWindowOfALargerBuffer)
{
    // The 16 x 16 buffer must hold exactly what the same window of a larger
    // buffer holds: a write past a row's end would land in the next row
    // (inside the memory, so no guard or sanitizer sees it). Slopes are
    // exact in binary where a start is skipped, so both walks agree.
    constexpr int kBig = 64, kAt = 24;
    struct Case {
        const char* name;
        int x0, y0, x1, y1;
    };
    const Case cases[] = {
        {"right end outside", 2, 3, 40, 9},
        {"walked right to left", 40, 9, 2, 3},
        {"on the last row, past the right edge", 10, 15, 30, 15},
        {"down the last column, past the bottom", 15, 4, 17, 30},
        {"steep beyond the bottom", 3, 2, 9, 60},
        {"left end outside", -8, -2, 40, 10},
        {"steep above the top", 2, -8, 6, 8},
    };
    for (const Case& c : cases) {
        Buffer small;
        CTGraphics().DrawLine(small.info, c.x0, c.y0, c.x1, c.y1, kRed);
        std::vector<uint32_t> big(size_t(kBig * kBig), kBlack);
        VirtualLayerInfo info;
        info.pixels = reinterpret_cast<uint8_t*>(big.data());
        info.width = kBig;
        info.height = kBig;
        info.reserved1 = kAt;
        info.reserved2 = kAt;
        CTGraphics().DrawLine(info, c.x0, c.y0, c.x1, c.y1, kRed);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                ASSERT_EQ(small.At(x, y), big[size_t((y + kAt) * kBig + x + kAt)]) << c.name << " at " << x << "," << y;
        EXPECT_TRUE(small.GuardsIntact()) << c.name;
    }
}

TEST(LineDrawer, OffsetsMoveTheLineWithoutChangingIt)
{
    // The pane's origin inside the buffer: a line at negative pane rows or
    // columns is the same line moved (the exact row rounds down, so a
    // position of -5.75 blends rows -6 and -5 as 2.25 blends rows 2 and 3).
    struct Case {
        const char* name;
        int x0, y0, x1, y1;  // in buffer pixels
    };
    const Case cases[] = {
        {"shallow", 1, 2, 13, 5},
        {"steep", 3, 1, 6, 13},
        {"falling", 1, 12, 14, 7},
    };
    for (const Case& c : cases)
        for (const auto& [ox, oy] : {std::pair{0, 8}, std::pair{8, 0}, std::pair{9, 11}}) {
            Buffer moved(ox, oy);
            CTGraphics().DrawLine(moved.info, c.x0 - ox, c.y0 - oy, c.x1 - ox, c.y1 - oy, kRed);
            Buffer plain;
            CTGraphics().DrawLine(plain.info, c.x0, c.y0, c.x1, c.y1, kRed);
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x)
                    ASSERT_EQ(moved.At(x, y), plain.At(x, y)) << c.name << " offset " << ox << "," << oy << " at " << x
                                                              << "," << y;
        }
}

TEST(LineDrawer, StartLeftOfTheBufferKeepsTheLineRows)
{
    // y = x / 4 from (-8, -2): inside the buffer the line is the same as
    // the one drawn from (0, 0).
    Buffer cut;
    CTGraphics().DrawLine(cut.info, -8, -2, 12, 3, kRed);
    Buffer whole;
    CTGraphics().DrawLine(whole.info, 0, 0, 12, 3, kRed);
    for (int x = 1; x < 12; ++x)
        for (int y = 0; y < 5; ++y)
            EXPECT_EQ(cut.At(x, y), whole.At(x, y)) << x << "," << y;
}

TEST(LineDrawer, ClipRegionLimitsTheWrites)
{
    Buffer b;
    const QRegion region = QRegion(0, 0, 4, 16) + QRegion(10, 0, 6, 16);
    const LayerClip clip(&region);
    CTGraphics().DrawLine(b.info, 0, 8, 15, 8, kRed, clip);
    for (int x = 0; x < kSide; ++x)
        EXPECT_EQ(b.At(x, 8) == kRedPixel, x < 4 || x >= 10) << x;
}

TEST(LineDrawer, BlendsEachChannelAsTruncatedProductsOnAnyBackground)
{
    // A background of distinct channels, a colour of distinct channels and
    // slopes whose positions are not exact in binary: each blended pixel is
    // int(old x keep) + int(colour x (1 - keep)) per channel, the same
    // whether the walk checks every pixel (a clip of two rectangles) or
    // runs unchecked (inside the buffer, no clip).
    constexpr COLORREF kColour = 0x3C9DE7;  // r 0xE7, g 0x9D, b 0x3C
    const auto background = [](int x, int y) { return 0xFF000000u | uint32_t((x * 37 + y * 11) % 256) << 16 |
                                                      uint32_t((x * 5 + y * 53) % 256) << 8 | uint32_t((x * y) % 256); };
    const auto mix = [](uint32_t old, uint32_t c, float keep) {
        return uint32_t(std::clamp(int(float(old) * keep) + int(float(c) * (1.0f - keep)), 0, 255));
    };
    const struct {
        int x0, y0, x1, y1;
    } lines[] = {{1, 2, 14, 7}, {14, 9, 2, 1}, {3, 1, 8, 14}, {12, 14, 5, 2}, {0, 15, 15, 4}};
    const QRegion halves = QRegion(0, 0, 7, 16) + QRegion(7, 0, 9, 16);
    const LayerClip everywhere(&halves);
    for (const auto& l : lines) {
        Buffer plain, checked;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                plain.memory[size_t(kSide + y * kSide + x)] = background(x, y);
                checked.memory[size_t(kSide + y * kSide + x)] = background(x, y);
            }
        CTGraphics().DrawLine(plain.info, l.x0, l.y0, l.x1, l.y1, kColour);
        CTGraphics().DrawLine(checked.info, l.x0, l.y0, l.x1, l.y1, kColour, everywhere);
        const bool alongX = std::abs(l.y1 - l.y0) < std::abs(l.x1 - l.x0);
        int a0 = alongX ? l.x0 : l.y0, b0 = alongX ? l.y0 : l.x0, a1 = alongX ? l.x1 : l.y1,
            b1 = alongX ? l.y1 : l.x1;
        if (a1 < a0) {
            std::swap(a0, a1);
            std::swap(b0, b1);
        }
        const float slope = float(b1 - b0) / float(a1 - a0);
        float pos = float(b0) + slope;
        for (int a = a0 + 1; a < a1; ++a, pos += slope) {
            const float m = std::floor(pos);
            for (int side = 0; side < 2; ++side) {
                const float keep = side == 0 ? pos - m : 1.0f - (pos - m);
                const int minor = int(m) + side;
                const int x = alongX ? a : minor, y = alongX ? minor : a;
                const uint32_t old = background(x, y);
                const uint32_t expected = 0xFF000000u | mix((old >> 16) & 0xFF, 0xE7, keep) << 16 |
                                          mix((old >> 8) & 0xFF, 0x9D, keep) << 8 | mix(old & 0xFF, 0x3C, keep);
                EXPECT_EQ(plain.At(x, y), expected) << l.x0 << "," << l.y0 << " at " << x << "," << y;
            }
        }
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                EXPECT_EQ(checked.At(x, y), plain.At(x, y)) << l.x0 << "," << l.y0 << " at " << x << "," << y;
        EXPECT_TRUE(plain.GuardsIntact() && checked.GuardsIntact());
    }
}

TEST(LayerFills, WriteThePixelsThePainterWrites)
{
    // The same fills, lines (either direction, rows and columns) and frames
    // painted through the context's own calls into one picture and written
    // straight into another's pixels, with the pane moved inside the buffer
    // and a clip of two rectangles that cuts some of them.
    constexpr int kW = 24, kH = 20;
    QImage painted(kW, kH, QImage::Format_RGB32), written(kW, kH, QImage::Format_RGB32);
    painted.fill(Qt::black);
    written.fill(Qt::black);
    const QPoint offset(3, 2);
    const QRegion clip = QRegion(0, 0, 14, kH) + QRegion(16, 4, 8, 10);
    enum Kind { kFill, kLine, kFrame };
    const struct {
        Kind kind;
        int a, b, c, d;  // a rectangle, or a line from (a, b) to (c, d)
        COLORREF colour;
    } ops[] = {
        {kFill, 1, 1, 6, 4, 0x0000FF},
        {kFill, 5, 5, 5, 9, 0x00FF00},  // empty
        {kLine, 2, 6, 2, 12, 0xFF0000},
        {kLine, 4, 12, 4, 6, 0xFF00FF},
        {kLine, 6, 8, 19, 8, 0x00FFFF},
        {kLine, 18, 10, 7, 10, 0xFFFF00},
        {kLine, 9, 9, 9, 9, 0xFFFFFF},  // no pixel
        {kFrame, 10, 1, 19, 7, 0x808080},
        {kFrame, -2, 13, 30, 16, 0x404040},  // past the buffer's edges
    };
    {
        QPainter painter(&painted);
        painter.setClipRegion(clip);
        painter.translate(offset);
        paint::Dc dc(&painter);
        dc.SelectNullBrush();
        for (const auto& op : ops) {
            dc.SelectPen(paint::Pen{paint::PenStyle::Solid, 1, op.colour});
            if (op.kind == kFill)
                dc.FillSolidRect(paint::Rect(op.a, op.b, op.c, op.d), op.colour);
            else if (op.kind == kFrame)
                dc.Rectangle(paint::Rect(op.a, op.b, op.c, op.d));
            else {
                dc.MoveTo(op.a, op.b);
                dc.LineTo(op.c, op.d);
            }
        }
    }
    {
        QPainter painter(&written);
        paint::Dc dc(&painter);
        VirtualLayerInfo layer;
        layer.pixels = written.bits();
        layer.width = kW;
        layer.height = kH;
        layer.reserved1 = offset.x();
        layer.reserved2 = offset.y();
        LayerFills fills(&dc, &layer, &clip);
        for (const auto& op : ops) {
            if (op.kind == kFill)
                fills.Fill(paint::Rect(op.a, op.b, op.c, op.d), op.colour);
            else if (op.kind == kFrame)
                fills.Frame(paint::Rect(op.a, op.b, op.c, op.d), op.colour);
            else
                fills.Line(QPoint(op.a, op.b), QPoint(op.c, op.d), op.colour);
        }
    }
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            EXPECT_EQ(written.pixel(x, y), painted.pixel(x, y)) << x << "," << y;
}

TEST(LineDrawer, NoLayerDrawsNothing)
{
    // A layer without pixels, or with no width or height, leaves every
    // byte of the memory behind it as it was.
    const auto cut = [](Buffer& b, int which) {
        if (which == 0)
            b.info.pixels = nullptr;
        else if (which == 1)
            b.info.width = 0;
        else
            b.info.height = -1;
    };
    for (int which = 0; which < 3; ++which) {
        Buffer b;
        cut(b, which);
        CTGraphics().DrawLine(b.info, 0, 0, 10, 10, kRed);
        CTGraphics().DrawLine(b.info, 2, 5, 12, 5, kRed);
        EXPECT_EQ(b.Touched(), 0) << which;
        EXPECT_TRUE(b.GuardsIntact()) << which;
    }
}

}  // namespace
