// The K-line painters' rules as tables: axis label texts, the placement of
// the price boxes, the time axis's labels, the data box's side, the tower
// line's turns, and the drawing-context shapes the chart adds.
#include "chart/kline/kline_paint_rules.h"
#include "data/price_format.h"
#include "data/server_clock.h"
#include "platform/paint/dc.h"
#include "platform/paint/dc_shapes.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <gtest/gtest.h>

#include <ctime>

using namespace kline_paint;

namespace {

TEST(KLineAxisText, LevelsAreCutToTheDigitsAndPercentDropsTrailingZeros)
{
    EXPECT_DOUBLE_EQ(CutToDigits(1.239, 2), 1.23);   // cut, not rounded
    EXPECT_DOUBLE_EQ(CutToDigits(-1.239, 2), -1.23); // toward zero
    EXPECT_DOUBLE_EQ(CutToDigits(2.99995, 2), 3.0);  // float noise within 0.01 of a step
    EXPECT_NEAR(CutToDigits(1234.0, -2), 1200.0, 1e-3);
    const struct {
        double value;
        int digits;
        bool percent;
        const char* text;
    } rows[] = {
        {12.5, 2, true, "12.5%"}, {3.0, 2, true, "3%"},     {-2.5, 2, true, "-2.5%"}, {5.0, 2, true, "5%"},
        {0.0, 2, true, "0%"},     {1.23, 2, false, "1.23"}, {1e-9, 3, false, "0.000"}, {1920.0, 0, false, "1920"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(PriceAxisText(r.value, r.digits, r.percent), QString::fromLatin1(r.text)) << r.value;
    EXPECT_EQ(PriceAxisText(double(g_fMissingValue), 2, false), QStringLiteral("---"));
}

TEST(KLinePriceBoxes, PlacementFollowsTheAxisSideAndTheLabelOption)
{
    // Left margin 0 / 60, plot right 739 / 799, axis 740..800 / 0..60.
    const auto side = [](bool right, bool option) {
        AxisSide s;
        s.axisRight = right;
        s.option286 = option;
        s.leftMargin = right ? 0 : 60;
        s.plotRight = right ? 739 : 799;
        s.axisLeft = right ? 740 : 0;
        s.axisRight_ = right ? 800 : 60;
        return s;
    };
    const int cx = 40, cy = 12, y = 200;
    const struct {
        bool right, option;
        int lastLeft, lastTop, bidAskLeft, askTop;
    } rows[] = {
        {true, true, 747, 194, 696, 187},
        {true, false, 0, 188, 0, 188},
        {false, true, 759, 188, 759, 188},
        {false, false, 13, 188, 13, 188},
    };
    for (const auto& r : rows) {
        const AxisSide s = side(r.right, r.option);
        EXPECT_EQ(LastPriceBoxLeft(s, cx), r.lastLeft) << r.right << r.option;
        EXPECT_EQ(LastPriceBoxTop(s, y, cy), r.lastTop) << r.right << r.option;
        EXPECT_EQ(BidAskBoxLeft(s, cx), r.bidAskLeft) << r.right << r.option;
        EXPECT_EQ(BidAskBoxTop(s, y, cy, true), r.askTop) << r.right << r.option;
        EXPECT_EQ(BidAskBoxTop(s, y, cy, false), y + 2) << r.right << r.option;
    }
    // Into the band: down when it starts above, else up when it ends below.
    paint::Rect above(0, 10, 40, 22);
    ClampBoxInto(above, 30, 300);
    EXPECT_EQ(above, paint::Rect(0, 30, 40, 42));
    paint::Rect below(0, 295, 40, 307);
    ClampBoxInto(below, 30, 300);
    EXPECT_EQ(below, paint::Rect(0, 288, 40, 300));
}

TimeInfo Day(int year, int month, int day, int hour = 0)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    const time_t t = timegm(&tm);
    std::tm out{};
    gmtime_r(&t, &out);
    TimeInfo info;
    info.year = year;
    info.month = month;
    info.day = day;
    info.hour = hour;
    info.dayOfYear = out.tm_yday;
    info.weekday = out.tm_wday;
    return info;
}

TEST(KLineTimeAxis, BoundaryLabelsByPeriodGroup)
{
    const struct {
        int period;
        TimeInfo previous, current;
        const char* label;
        bool weekTick;
    } rows[] = {
        {5, Day(2023, 12, 29), Day(2024, 1, 2), "2024/1", true},  // daily: year change
        {5, Day(2024, 1, 31), Day(2024, 2, 1), "2", false},       // month change in one week
        {5, Day(2024, 2, 2), Day(2024, 2, 5), "", true},          // Friday to Monday
        {5, Day(2024, 2, 5), Day(2024, 2, 6), "", false},
        {1, Day(2024, 3, 13, 23), Day(2024, 3, 14, 0), "3/14", false},  // minutes: new day
        {1, Day(2023, 12, 31, 23), Day(2024, 1, 2, 0), "2024/1/2", false},
        {1, Day(2024, 3, 14, 9), Day(2024, 3, 14, 10), "", false},
        {6, Day(2024, 1, 29), Day(2024, 2, 5), "2", false},  // weeks: month step
        {6, Day(2023, 12, 25), Day(2024, 1, 1), "2024/1", false},
        {7, Day(2023, 12, 1), Day(2024, 1, 1), "2024", false},  // months: year only
        {7, Day(2024, 1, 1), Day(2024, 2, 1), "", false},
        {8, Day(2023, 1, 1), Day(2024, 1, 1), "", false},  // years: none after the first
    };
    for (const auto& r : rows) {
        bool tick = false;
        EXPECT_EQ(BoundaryLabel(GroupOfPeriod(r.period), r.previous, r.current, tick), QString::fromLatin1(r.label))
            << r.period << " " << r.current.year << "/" << r.current.month << "/" << r.current.day;
        EXPECT_EQ(tick, r.weekTick) << r.period << " " << r.current.month << "/" << r.current.day;
    }
    EXPECT_EQ(FirstTimeLabel(GroupOfPeriod(5), Day(2024, 3, 1)), QStringLiteral("2024/3"));
    EXPECT_EQ(FirstTimeLabel(GroupOfPeriod(1), Day(2024, 3, 1)), QStringLiteral("2024/3/1"));
    EXPECT_EQ(FirstTimeLabel(GroupOfPeriod(7), Day(2024, 3, 1)), QStringLiteral("2024"));
}

TEST(KLineTimeAxis, OverlappingLabelsGetNothingAndLabelsPastThePlotOnlyATick)
{
    int nextFree = 100;
    EXPECT_EQ(PlaceTimeLabel(99, 30, 500, nextFree), TimeMark::None);
    EXPECT_EQ(nextFree, 100);
    EXPECT_EQ(PlaceTimeLabel(100, 30, 500, nextFree), TimeMark::Label);
    EXPECT_EQ(nextFree, 130);
    EXPECT_EQ(PlaceTimeLabel(480, 30, 500, nextFree), TimeMark::TickOnly);
    EXPECT_EQ(nextFree, 510);  // the text's room stays taken
    EXPECT_EQ(PlaceTimeLabel(505, 30, 500, nextFree), TimeMark::None);
}

TEST(KLineDataBox, JumpsSidesWhenTheCursorReachesItAndStaysThere)
{
    const int margin = 60, plotRight = 799, box = 60;
    int side = 1;  // left
    const struct {
        int cursorX;
        int left;
        int side;
    } path[] = {
        {400, 60, 1}, {121, 60, 1}, {120, 739, 0},  // within the box's width: to the right
        {300, 739, 0}, {700, 739, 0},               // stays while the cursor moves away
        {739, 60, 1},                               // the cursor reaches it: back to the left
    };
    for (const auto& step : path) {
        EXPECT_EQ(InfoBoxLeft(side, step.cursorX, margin, plotRight, box), step.left) << step.cursorX;
        EXPECT_EQ(side, step.side) << step.cursorX;
    }
}

TEST(KLineTower, TurnsKeepTheLevelRowInOneBlockAndTheCarryContinues)
{
    TowerState carry;
    TowerBlock blocks[2];
    ASSERT_EQ(TowerStep(carry, true, 10, 12, blocks), 1);  // rising first bar
    EXPECT_TRUE(blocks[0].rise);
    EXPECT_EQ(carry.state, 0);
    ASSERT_EQ(TowerStep(carry, false, 12, 13, blocks), 1);  // continues up from the block's top
    EXPECT_DOUBLE_EQ(blocks[0].from, 12);
    EXPECT_DOUBLE_EQ(blocks[0].to, 13);
    // A close under the low end of the last block turns down at that level.
    ASSERT_EQ(TowerStep(carry, false, 13, 11, blocks), 2);
    EXPECT_TRUE(blocks[0].rise);
    EXPECT_FALSE(blocks[1].rise);
    EXPECT_DOUBLE_EQ(blocks[0].to, 12);
    EXPECT_DOUBLE_EQ(blocks[1].to, 12);
    EXPECT_FALSE(blocks[0].trimTo);  // flag 0: the rise block keeps the level row
    EXPECT_TRUE(blocks[1].trimTo);
    EXPECT_EQ(carry.state, 2);
    EXPECT_DOUBLE_EQ(carry.level, 12);
    // Just turned down, a close at or over the level with flag 0 turns up again.
    ASSERT_EQ(TowerStep(carry, false, 11, 12.5, blocks), 2);
    EXPECT_EQ(carry.state, 3);
    // The trimmed end gives up its row toward the block's other end.
    EXPECT_EQ(TowerBlockRect(5, 4, 100, 80, true), paint::Rect(5, 81, 9, 101));
    EXPECT_EQ(TowerBlockRect(5, 4, 80, 100, true), paint::Rect(5, 80, 9, 100));
    EXPECT_EQ(TowerBlockRect(5, 4, 80, 100, false), paint::Rect(5, 80, 9, 101));
}

// The shapes the chart added to the drawing context keep its pixel rules.
TEST(KLineDcShapes, PolylineMatchesALineToChainAndRoundRectTrimsCorners)
{
    const QPoint points[] = {{2, 2}, {10, 2}, {14, 9}, {14, 14}, {3, 12}};
    QImage chain(20, 20, QImage::Format_ARGB32);
    QImage poly(20, 20, QImage::Format_ARGB32);
    chain.fill(Qt::black);
    poly.fill(Qt::black);
    {
        paint::Dc dc(&chain);
        dc.SelectPen(paint::Pen{paint::PenStyle::Solid, 1, 0xFFFFFF});
        dc.MoveTo(points[0].x(), points[0].y());
        for (int i = 1; i < 5; ++i)
            dc.LineTo(points[i].x(), points[i].y());
    }
    {
        paint::Dc dc(&poly);
        dc.SelectPen(paint::Pen{paint::PenStyle::Solid, 1, 0xFFFFFF});
        paint::Polyline(dc, points, 5);
    }
    EXPECT_EQ(poly.pixelColor(3, 12), QColor(Qt::black));  // the end pixel is left out
    EXPECT_EQ(poly.pixelColor(10, 2), QColor(Qt::white));  // a joint is set
    int differing = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            differing += chain.pixel(x, y) != poly.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0);

    // Moved and clipped painters: the same pixels as the chain, in both
    // 32-bit layer formats.
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        QImage movedChain(20, 20, format), movedPoly(20, 20, format);
        movedChain.fill(Qt::black);
        movedPoly.fill(Qt::black);
        for (QImage* image : {&movedChain, &movedPoly}) {
            QPainter painter(image);
            painter.setClipRegion(QRegion(0, 0, 12, 20) + QRegion(14, 0, 6, 8));
            painter.translate(3, 2);
            paint::Dc dc(&painter);
            dc.SelectPen(paint::Pen{paint::PenStyle::Solid, 1, 0x00FFFF});
            if (image == &movedPoly) {
                paint::Polyline(dc, points, 5);
                continue;
            }
            dc.MoveTo(points[0].x(), points[0].y());
            for (int i = 1; i < 5; ++i)
                dc.LineTo(points[i].x(), points[i].y());
        }
        EXPECT_EQ(movedPoly.pixelColor(5, 4), QColor(Qt::yellow));  // (2, 2) moved
        EXPECT_EQ(movedPoly.pixelColor(17, 11), QColor(Qt::black));  // clipped out
        EXPECT_EQ(movedPoly, movedChain);
    }

    QImage box(12, 10, QImage::Format_ARGB32);
    box.fill(Qt::black);
    {
        paint::Dc dc(&box);
        dc.SelectPen(paint::Pen{paint::PenStyle::Solid, 1, 0x0000FF});
        paint::RoundRect(dc, paint::Rect(1, 1, 11, 9), 2, 2, COLORREF(0x00FF00));
    }
    EXPECT_EQ(box.pixelColor(1, 1), QColor(Qt::black));  // corner cut
    EXPECT_EQ(box.pixelColor(2, 1), QColor(Qt::red));     // edge in the pen
    EXPECT_EQ(box.pixelColor(5, 5), QColor(Qt::green));   // inside with the brush
    EXPECT_EQ(box.pixelColor(11, 5), QColor(Qt::black));  // right edge excluded
}

}  // namespace
