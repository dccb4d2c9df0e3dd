/*
 * Checks which pixels count as touching a drawn object, and which handle squares a selected object
 * gets. Most cases build a DrawShape with ShapeOf and put it straight to HitTestShape on a plot
 * fixed by OnSquare, so no host or chart is needed. The list test goes through HitTest, which adds
 * the plot border check, remembers the shape found and writes the program-wide selection. The
 * handle tests depend on order: DrawHandles stores the squares and HitHandle answers from them.
 */
#include "chart/draw/draw_kind_state.h"
#include "chart/draw/shape_hit_test.h"
#include "chart/draw/shape_renderer.h"
#include "platform/paint/dc.h"
#include "tests/support/fake_draw_host.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

// Plot rectangle (10, 20) - (210, 220): local x = x - 10, local y = 220 - y.
void OnSquare(CShapeRenderer& r)
{
    r.SetPlotRect(paint::Rect(10, 20, 210, 220));
}

// The text and font keep their defaults, so a caller testing a text object has to set them itself.
// For types placed by one point, the second is passed as 0, 0 or as a value that must have no
// effect.
DrawShape ShapeOf(int type, int x1, int y1, int x2, int y2)
{
    DrawShape s;
    s.type = type;
    s.x1 = x1;
    s.y1 = y1;
    s.x2 = x2;
    s.y2 = y2;
    s.colour = 0x0000FF;
    return s;
}

struct HitCase {
    const char* what;
    DrawShape shape;
    int x, y;
    bool hit;
};

void ExpectHits(CShapeRenderer& r, std::initializer_list<HitCase> cases)
{
    for (const HitCase& c : cases)
        EXPECT_EQ(r.HitTestShape(c.shape, c.x, c.y), c.hit) << c.what << " at " << c.x << "," << c.y;
}

}  // namespace

TEST(ShapeHitTest, LineFamily)
{
    CFenShiDrawLine r;
    OnSquare(r);
    const DrawShape horizontal = ShapeOf(ToolHorizontal, 50, 120, 80, 60);
    const DrawShape segment = ShapeOf(ToolSegment, 30, 50, 130, 100);  // local slope -0.5
    const DrawShape steep = ShapeOf(ToolSegment, 50, 30, 60, 130);     // local slope -10
    const DrawShape upright = ShapeOf(ToolSegment, 100, 50, 100, 150);
    const DrawShape parallels = ShapeOf(ToolParallel, 50, 150, 100, 100);
    // Sloping lines have a tolerance of 3 pixels, while horizontal and vertical ones must be met
    // exactly. The flat segment is at y 75 for x 80, so 78 hits and 79 misses. For the steep one
    // the distance counts sideways: at y 80 it is at x 55, so 58 hits although the line is 30
    // pixels lower in that column. The parallels are shifted by the points' height difference, 50:
    // at x 150 the line is at y 50 and its lower copy at 100.
    ExpectHits(r, {
        {"horizontal on its row", horizontal, 200, 120, true},
        {"horizontal one above", horizontal, 200, 119, false},
        {"horizontal one below", horizontal, 200, 121, false},
        {"vertical on its column", ShapeOf(ToolVertical, 80, 60, 0, 0), 80, 200, true},
        {"vertical one right", ShapeOf(ToolVertical, 80, 60, 0, 0), 81, 200, false},
        {"segment 3 px below", segment, 80, 78, true},
        {"segment 4 px below", segment, 80, 79, false},
        {"segment on its end", segment, 130, 100, true},
        {"segment beyond its end", segment, 140, 105, false},
        {"steep segment 3 px right", steep, 58, 80, true},
        {"steep segment 4 px right", steep, 59, 80, false},
        {"upright segment 3 px right", upright, 103, 100, true},
        {"upright segment 4 px right", upright, 104, 100, false},
        {"upright segment beyond its end", upright, 100, 160, false},
        {"segment of one point", ShapeOf(ToolSegment, 60, 60, 60, 60), 60, 60, false},
        {"straight line beyond the points", ShapeOf(ToolStraightLine, 30, 50, 130, 100), 140, 105, true},
        {"upright straight line anywhere", ShapeOf(ToolStraightLine, 100, 50, 100, 60), 97, 200, true},
        {"up 45 right of its point", ShapeOf(ToolUp45, 50, 150, 0, 0), 80, 120, true},
        {"up 45 on its mirror left", ShapeOf(ToolUp45, 50, 150, 0, 0), 20, 180, false},
        {"down 45 right of its point", ShapeOf(ToolDown45, 50, 50, 0, 0), 80, 80, true},
        {"parallels through both points", parallels, 150, 50, true},
        {"parallels shifted down", parallels, 150, 100, true},
        {"parallels shifted up", parallels, 60, 90, true},
        {"parallels between the lines", parallels, 150, 75, false},
        {"parallels of one x", ShapeOf(ToolParallel, 50, 150, 50, 100), 50, 150, false},
    });
}

TEST(ShapeHitTest, FansLevelsAndCycles)
{
    CFenShiDrawLine r;
    OnSquare(r);
    const DrawShape fan = ShapeOf(ToolGannFan, 50, 150, 100, 100);  // local slope 1
    const DrawShape percentUp = ShapeOf(ToolPercentage, 100, 50, 120, 150);
    const DrawShape percentDown = ShapeOf(ToolPercentage, 100, 150, 120, 50);
    const DrawShape cycles = ShapeOf(ToolCycleLines, 50, 100, 80, 100);
    // Cycle lines repeat the points' distance of 30 from x 50, so 140 is the third; 143 hits and
    // 144 misses. The next position near 228 would be 230, past the border at 210, so it does not
    // count. The Fibonacci pitch is 8 pixels: 50 + 13 x 8 = 154, while 130 lies between the lines
    // at 8 and 13 pitches. The golden 161.8% level is at about 150 - 81 = 69, within 3 of 72.
    // Levels are probed at x 0, left of the plot, which HitTestShape does not reject.
    ExpectHits(r, {
        {"fan half-slope ray", fan, 150, 100, true},
        {"fan steepest ray", fan, 61, 60, true},
        {"fan mirror of a ray left of its point", fan, 30, 170, false},
        {"fan of one x", ShapeOf(ToolGannFan, 50, 150, 50, 100), 50, 120, false},
        {"speed line of ratio 0.333", ShapeOf(ToolSpeedLines, 50, 150, 100, 100), 150, 117, true},
        {"speed lines between rays", ShapeOf(ToolSpeedLines, 50, 150, 100, 100), 150, 90, false},
        {"golden 161.8% level", ShapeOf(ToolGoldenSection, 100, 100, 100, 150), 0, 72, true},
        {"golden between levels", ShapeOf(ToolGoldenSection, 100, 100, 100, 150), 0, 95, false},
        {"complex percentage 33.3% level", ShapeOf(ToolComplexPercentage, 0, 50, 0, 150), 0, 84, true},
        {"percentage between lines", percentUp, 0, 62, false},
        {"cycle line 3 px right of 140", cycles, 143, 30, true},
        {"cycle lines 4 px off", cycles, 144, 30, false},
        {"cycle position past the right border", cycles, 228, 30, false},
        {"cycle lines of one point", ShapeOf(ToolCycleLines, 50, 100, 50, 100), 50, 30, false},
        {"Fibonacci cycle at 13 pitches", ShapeOf(ToolFibCycle, 50, 0, 0, 0), 154, 30, true},
        {"Fibonacci cycle between lines", ShapeOf(ToolFibCycle, 50, 0, 0, 0), 130, 30, false},
    });
    // Whichever point is higher, each of the five lines is hit 3 px away.
    for (const DrawShape& s : {percentUp, percentDown}) {
        // The rows are the ends and quarters of the span from 50 to 150. Both shapes have the same
        // five rows with their points swapped, so a rule that relied on the first point being
        // higher would fail for one of them.
        for (int level : {50, 75, 100, 125, 150}) {
            EXPECT_TRUE(r.HitTestShape(s, 0, level - 3)) << s.y1 << " level " << level;
            EXPECT_TRUE(r.HitTestShape(s, 0, level + 3)) << s.y1 << " level " << level;
        }
    }
}

TEST(ShapeHitTest, MarksCurvesAndCodesWithoutShape)
{
    CFenShiDrawLine r;
    OnSquare(r);
    DrawShape text = ShapeOf(ToolText, 50, 50, 0, 0);
    text.text = QStringLiteral("ABC");
    text.font = DefaultDrawTextFont();
    const DrawShape reversedBox = ShapeOf(ToolRectangle, 150, 150, 50, 50);
    const DrawShape arc = ShapeOf(ToolArc, 50, 100, 90, 140);  // centre (90, 100), radius 40
    const DrawShape sine = ShapeOf(ToolSineCurve, 50, 100, 90, 60);
    // Arrow images are open intervals: x 50, on the point itself, misses, and 51 hits. Rectangle
    // edges allow 1 pixel, and the inside does not count. The sine has its crest at the second
    // point, so a quarter period is 90 - 50 = 40 and the curve is back on row 100 at x 130. The
    // arc covers x 50 to 130, both halves of the circle; at x 130 its height above the centre row
    // is 0, hence the hit at 101.
    ExpectHits(r, {
        {"arrow inside its image", ShapeOf(ToolUpArrow, 50, 50, 0, 0), 51, 65, true},
        {"arrow on its point (open interval)", ShapeOf(ToolDownLeftArrow, 50, 50, 0, 0), 50, 55, false},
        {"arrow past its image", ShapeOf(ToolUpRightArrow, 50, 50, 0, 0), 66, 55, false},
        {"rectangle top edge", reversedBox, 100, 49, true},
        {"rectangle bottom edge", reversedBox, 100, 151, true},
        {"rectangle left edge", reversedBox, 49, 100, true},
        {"rectangle right edge", reversedBox, 151, 100, true},
        {"rectangle inside", reversedBox, 100, 100, false},
        {"rectangle 2 px off", reversedBox, 100, 48, false},
        {"text inside its extent", text, 52, 55, true},
        {"text left of it", text, 49, 55, false},
        {"sine at the second point", sine, 90, 60, true},
        {"sine half a period on", sine, 130, 100, true},
        {"sine off the curve", sine, 130, 90, false},
        {"sine of one x is level", ShapeOf(ToolSineCurve, 50, 100, 50, 150), 150, 100, true},
        {"sine of one x off its level", ShapeOf(ToolSineCurve, 50, 100, 50, 150), 150, 104, false},
        {"arc through the second point", arc, 90, 140, true},
        {"arc's other half", arc, 90, 60, true},
        {"arc's centre", arc, 90, 100, false},
        {"arc's end on the centre row", arc, 130, 101, true},
        {"arc right of its range", arc, 140, 100, false},
        {"arc of one x", ShapeOf(ToolArc, 50, 50, 50, 100), 50, 100, false},
    });
    // These codes have no hit rule, and -1 and 99 stand for values out of range. The point tested
    // is the middle of the diagonal, where a segment would be hit, so a fallback to line handling
    // would show up.
    for (int code : {6, 9, 13, 16, 17, 18, 23, 33, 34, -1, 99})
        EXPECT_FALSE(r.HitTestShape(ShapeOf(code, 50, 50, 150, 150), 100, 100)) << code;
}

TEST(ShapeHitTest, HitTestOverTheList)
{
    CFenShiDrawLine r;
    OnSquare(r);
    // The colours 1, 2 and 3 serve as tags that tell which entry of the list was found.
    r.AddShape({30, 50}, {130, 100}, ToolStraightLine, 0x01, 0, nullptr);
    r.AddShape({20, 100}, {200, 100}, ToolHorizontal, 0x02, 0, nullptr);
    r.AddShape({20, 100}, {200, 100}, ToolSegment, 0x03, 0, nullptr);

    // The straight line reaches x = 0 at y = 35, outside the plot.
    EXPECT_TRUE(r.HitTestShape(r.Shapes()[0], 0, 35));
    // The same point and the same shape as above, but x 0 is left of the plot's border at 10, and
    // HitTest refuses it before the shape can count.
    EXPECT_FALSE(r.HitTest(0, 35));

    ASSERT_TRUE(r.HitTest(150, 100));  // on both overlapping shapes
    // Both the horizontal line and the segment run through (150, 100), and the one added first
    // wins. The straight line is at y 110 there, 10 pixels off, so it does not compete.
    EXPECT_EQ(r.m_hitShape.colour, 0x02u);
    EXPECT_EQ(r.m_hitShape.type, ToolHorizontal);
    EXPECT_TRUE(GetDrawKindState(kChartTimeSharing).selectedShape.SameObject(r.m_hitShape));

    EXPECT_FALSE(r.HitTest(150, 180));  // a miss keeps the last hit
    EXPECT_EQ(r.m_hitShape.type, ToolHorizontal);
    EXPECT_TRUE(r.HitTest(210, 100));   // the borders belong to the plot
    GetDrawKindState(kChartTimeSharing).selectedShape = {};  // the program-wide selection, for the tests after
}

TEST(ShapeHitTest, HandleSquares)
{
    CFenShiDrawLine r;
    OnSquare(r);
    const QRgb magenta = qRgb(255, 0, 255);
    struct Case {
        const char* what;
        DrawShape shape;
        int squares;
    };
    const Case cases[] = {
        {"horizontal line", ShapeOf(ToolHorizontal, 50, 100, 150, 60), 1},
        {"Fibonacci cycle", ShapeOf(ToolFibCycle, 50, 100, 150, 60), 1},
        {"segment of one point", ShapeOf(ToolSegment, 50, 100, 50, 100), 1},
        {"segment", ShapeOf(ToolSegment, 50, 100, 150, 60), 2},
        {"text", ShapeOf(ToolText, 50, 100, 150, 60), 0},
        {"arrow", ShapeOf(ToolDownArrow, 50, 100, 150, 60), 0},
    };
    // The stored squares are overwritten with small marker values before each case, so an
    // unchanged pair proves that DrawHandles did not touch them for texts and arrows.
    for (const Case& c : cases) {
        r.m_rcHandle[0] = paint::Rect(1, 2, 3, 4);
        r.m_rcHandle[1] = paint::Rect(5, 6, 7, 8);
        QImage layer(220, 230, QImage::Format_RGB32);
        layer.fill(Qt::black);
        {
            paint::Dc dc(&layer);
            r.DrawHandles(&dc, c.shape);
        }
        // A square reaches 3 pixels left and up from its point and ends before +3, so for (50,
        // 100) the corner pixels are (47, 97) and (52, 102). A one-point segment has its second
        // handle on the first, and nothing appears at (147, 57).
        const bool first = layer.pixel(47, 97) == magenta && layer.pixel(52, 102) == magenta;
        const bool second = layer.pixel(147, 57) == magenta;
        EXPECT_EQ(int(first) + int(second), c.squares) << c.what;
        EXPECT_NE(layer.pixel(50, 100), magenta) << c.what << ": hollow";
        if (c.squares == 0) {
            EXPECT_EQ(r.m_rcHandle[0], paint::Rect(1, 2, 3, 4)) << c.what;
            EXPECT_EQ(r.m_rcHandle[1], paint::Rect(5, 6, 7, 8)) << c.what;
            int which = -1;
            // The point (2, 3) lies inside the marker square stored above, so the refusal must
            // come from the shape's type and not from the position.
            EXPECT_FALSE(r.HitHandle(which, c.shape, 2, 3)) << c.what;
        } else {
            EXPECT_EQ(r.m_rcHandle[0], paint::Rect(47, 97, 53, 103)) << c.what;
        }
    }

    // HitHandle answers for the squares last painted, left and top edges
    // inside, right and bottom outside, until they are painted again.
    DrawShape segment = ShapeOf(ToolSegment, 50, 100, 150, 60);
    // A null Dc paints nothing but still stores the squares, as the hits below show. The segment
    // then moves 40 pixels right without a new DrawHandles, which separates the stored squares
    // from the shape's present points: (47, 97) still hits, and the new point (90, 100) does not.
    r.DrawHandles(nullptr, segment);
    segment.x1 += 40;
    segment.x2 += 40;
    int which = -1;
    EXPECT_TRUE(r.HitHandle(which, segment, 47, 97));
    EXPECT_EQ(which, 0);
    EXPECT_TRUE(r.HitHandle(which, segment, 152, 62));
    EXPECT_EQ(which, 1);
    EXPECT_FALSE(r.HitHandle(which, segment, 53, 100));
    EXPECT_FALSE(r.HitHandle(which, segment, 50, 103));
    EXPECT_FALSE(r.HitHandle(which, segment, 90, 100));

    // Painted twice with NOTXOR the handles are gone and the pen is back.
    QImage layer(220, 230, QImage::Format_RGB32);
    layer.fill(QColor(0x1A, 0x1A, 0x1A));
    const QImage before = layer.copy();
    {
        paint::Dc dc(&layer);
        r.DrawHandlesXor(&dc, segment);
        // Guards the final comparison: if nothing were painted the first time, the image would
        // trivially match `before` at the end.
        EXPECT_NE(layer, before);
        r.DrawHandlesXor(&dc, segment);
        EXPECT_EQ(dc.GetROP2(), paint::R2_COPYPEN);
    }
    EXPECT_EQ(layer, before);
}
