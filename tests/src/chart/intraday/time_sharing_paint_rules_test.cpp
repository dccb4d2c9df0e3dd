// The time-sharing chart's painting rules without a host: the time axis of
// one session and of several days, the price grid's rows and texts, the
// price tags' places, stick boxes and a sub-pane's grid values.
#include "chart/intraday/time_sharing_paint_rules.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace time_sharing_paint;

namespace {

struct Marks {
    std::vector<int> lines;
    std::vector<std::pair<int, QString>> labels;
};

Marks Split(const std::vector<TimeAxisMark>& marks)
{
    Marks out;
    for (const TimeAxisMark& m : marks) {
        out.lines.push_back(m.x);
        if (!m.label.isEmpty())
            out.labels.emplace_back(m.x, m.label);
    }
    return out;
}

using Labels = std::vector<std::pair<int, QString>>;

}  // namespace

TEST(TimeSharingPaintRules, OneSessionLabelsFullHoursFortyPixelsApartAndLinesEveryHalfHour)
{
    const std::vector<intraday_minutes::TradingSession> morning = {{9, 0, 11, 30}};
    const struct {
        double pixelsPerMinute;
        int offset;
        std::vector<int> lines;
        Labels labels;
    } cases[] = {
        // The close label 11:30 at 216 is 30 pixels right of 11:00: left out.
        {1.0, 0, {66, 96, 126, 156, 186, 216}, {{66, "09:00"}, {126, "10:00"}, {186, "11:00"}}},
        // 10:00 at 96 is too close to 09:00; 11:00 at 126 is not.
        {0.5, 0, {66, 81, 96, 111, 126, 141}, {{66, "09:00"}, {126, "11:00"}}},
        // The display offset moves the clock, not the places; hours wrap at 24.
        {1.0, -10, {66, 96, 126, 156, 186, 216}, {{66, "23:00"}, {126, "00:00"}, {186, "01:00"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pixelsPerMinute);
        const Marks m = Split(PlanSessionAxis(morning, c.offset, c.pixelsPerMinute));
        EXPECT_EQ(m.lines, c.lines);
        EXPECT_EQ(m.labels, c.labels);
    }
}

TEST(TimeSharingPaintRules, ASecondSessionContinuesFromTheFirstsMinutesAndAnOpenAtHalfPastStartsOnTheHour)
{
    // 09:00-10:00 then 13:30-14:30: the second open lies at minute 60.
    const Marks m = Split(PlanSessionAxis({{9, 0, 10, 0}, {13, 30, 14, 30}}, 0, 1.0));
    EXPECT_EQ(m.lines, (std::vector<int>{66, 96, 126, 156, 186}));
    EXPECT_EQ(m.labels, (Labels{{66, "09:00"}, {126, "10:00"}, {186, "14:30"}}));
}

TEST(TimeSharingPaintRules, ADayOfTwentyFourHoursInANarrowColumnKeepsItsLinesApart)
{
    // 16:00 to 16:00 the next day at the widths of a side column, a half
    // page and a page: a line every 30 minutes would stand 3.5 pixels apart
    // in the column.
    const std::vector<intraday_minutes::TradingSession> day = {{16, 0, 40, 0}};
    const struct {
        int width;
        int stepMinutes;
    } cases[] = {{300, 120}, {600, 60}, {1332, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const double ppm = intraday_minutes::PixelsPerMinute(c.width, 1441);
        const Marks m = Split(PlanSessionAxis(day, 0, ppm));
        ASSERT_EQ(m.lines.size(), size_t(1440 / c.stepMinutes + 1));
        for (size_t i = 1; i + 1 < m.lines.size(); ++i) {
            EXPECT_EQ(m.lines[i], MinuteX(int(i) * c.stepMinutes, ppm));
            EXPECT_GE(m.lines[i] - m.lines[i - 1], 12);
        }
        EXPECT_EQ(m.labels.front(), (std::pair<int, QString>{66, QStringLiteral("16:00")}));
    }
}

TEST(TimeSharingPaintRules, SeveralDaysLabelEveryDayStartHoweverCloseAndKeepTheDateOfAnUnknownDay)
{
    const Marks m = Split(PlanDayAxis({{12, 29, 10}, {1, 2, 10}, {0, 0, 1}, {1, 4, 5}}, 1.0));
    EXPECT_EQ(m.lines, (std::vector<int>{66, 76, 86, 87}));
    EXPECT_EQ(m.labels, (Labels{{66, "12/29"}, {76, "01/02"}, {86, "01/02"}, {87, "01/04"}}));
}

TEST(TimeSharingPaintRules, ThePriceGridHasElevenRowsWithUnsignedPercentagesBelowTheClose)
{
    const auto rows = PlanPriceGrid(10.0f, 9.0, 11.0, 2);
    const char* left[] = {"9.00",  "9.20",  "9.40",  "9.60",  "9.80", "10.00",
                          "10.20", "10.40", "10.60", "10.80", "11.00"};
    const char* right[] = {"10.00%", "8.00%", "6.00%", "4.00%", "2.00%", "0.00%",
                           "2.00%",  "4.00%", "6.00%", "8.00%", "10.00%"};
    for (int i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[size_t(i)].left, QLatin1String(left[i]));
        EXPECT_EQ(rows[size_t(i)].right, QLatin1String(right[i]));
        EXPECT_EQ(rows[size_t(i)].tone, i < 5 ? -1 : i == 5 ? 0 : 1);
        EXPECT_NEAR(rows[size_t(i)].value, 9.0 + 0.2 * i, 1e-5);
    }
    // Rows are cut to the decimals; a previous close too close to 0 has none.
    EXPECT_EQ(PlanPriceGrid(10.0f, 9.013, 10.987, 2)[4].left, QLatin1String("9.80"));
    EXPECT_TRUE(HasPriceGrid(0.00011f, 2));
    EXPECT_FALSE(HasPriceGrid(0.00009f, 2));
    EXPECT_FALSE(HasPriceGrid(0.0f, 2));
    EXPECT_FALSE(HasPriceGrid(std::nanf(""), 2));
}

TEST(TimeSharingPaintRules, PriceTagsStayInThePlotAndTheBidTagHangsBelowItsLine)
{
    const QSize text(40, 12);
    // Plot rows 13 to 300 of a chart 800 wide.
    const struct {
        int y;
        paint::Rect tag;
    } last[] = {
        {100, {738, 88, 783, 100}},  // on its line
        {15, {738, 13, 783, 25}},    // near the top: moved down to the plot top
        {305, {738, 288, 783, 300}}, // below: moved up
    };
    for (const auto& c : last) {
        SCOPED_TRACE(c.y);
        const paint::Rect r = LastPriceTag(800, c.y, text, 13, 300);
        EXPECT_EQ(r, c.tag);
    }

    const BidAskTags right = PlaceBidAskTags(true, 800, 100, text, 120, QSize(30, 12));
    EXPECT_EQ(right.ask, paint::Rect(691, 87, 736, 99));
    EXPECT_EQ(right.bid, paint::Rect(701, 122, 736, 134));
    const BidAskTags left = PlaceBidAskTags(false, 800, 100, text, 120, QSize(30, 12));
    EXPECT_EQ(left.ask, paint::Rect(66, 88, 111, 100));
    EXPECT_EQ(left.bid, paint::Rect(66, 122, 101, 134));

    EXPECT_TRUE(TagOverlapsPlot(paint::Rect(0, 5, 10, 14), 13, 300));
    EXPECT_FALSE(TagOverlapsPlot(paint::Rect(0, 1, 10, 13), 13, 300));
    EXPECT_FALSE(TagOverlapsPlot(paint::Rect(0, 300, 10, 312), 13, 300));
}

TEST(TimeSharingPaintRules, StickBoxesAreAtLeastOnePixelAndNormalised)
{
    const struct {
        float width;
        int y1, y2;
        paint::Rect box;
    } cases[] = {
        {0.5f, 50, 80, {100, 50, 101, 80}},  // width 0.5: one pixel
        {6.0f, 80, 50, {97, 50, 103, 80}},   // rows in either order
        {5.9f, 60, 60, {98, 60, 103, 61}},   // truncated; a flat box one row high
        {-4.0f, 10, 20, {98, 10, 102, 20}},
        {std::nanf(""), 10, 20, {100, 10, 101, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(StickBox(100, c.width, c.y1, c.y2), c.box);
    }
}

TEST(TimeSharingPaintRules, SubPaneRowsComeFromTheTableElseTheRecordElseTheRange)
{
    const float table[] = {30.0f, 70.0f};
    const float record[7] = {20.0f, 50.0f, 80.0f, -1e30f, 5.0f, 6.0f, 7.0f};
    const float none[7] = {-1e30f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
    EXPECT_EQ(SubPaneGridValues(table, 2, record, 7, 0, 100, 3), (std::vector<double>{30, 70}));
    EXPECT_EQ(SubPaneGridValues(nullptr, 0, record, 7, 0, 100, 3), (std::vector<double>{20, 50, 80}));
    EXPECT_EQ(SubPaneGridValues(nullptr, 0, none, 7, -2, 4, 3), (std::vector<double>{-2, 1, 4}));
    EXPECT_EQ(SubPaneGridValues(nullptr, 0, nullptr, 0, -2, 4, 3), (std::vector<double>{-2, 1, 4}));
}

TEST(TimeSharingPaintRules, AClipReachesTheMinutesWhoseSegmentsCrossIt)
{
    // 2 pixels a minute: columns 166..176 hold minutes 50..55.
    const MinuteSpan span = MinutesReaching(166, 176, 2.0, 1000);
    EXPECT_LE(span.first, 48);
    EXPECT_GE(span.end, 57);
    EXPECT_GE(span.first, 40);
    EXPECT_LE(span.end, 65);
    const MinuteSpan none = MinutesReaching(0, 800, 0.0, 30);
    EXPECT_EQ(none.first, 0);
    EXPECT_EQ(none.end, 30);
    const MinuteSpan right = MinutesReaching(2000, 2100, 1.0, 30);
    EXPECT_EQ(right.first, 30);
    EXPECT_EQ(right.end, 30);
}
