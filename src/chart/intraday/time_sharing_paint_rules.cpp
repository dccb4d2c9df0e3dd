/*
 * Works out positions, boxes and texts for intraday charts without drawing anything or keeping
 * state between calls. Callers pass in the scale, plot edges and text sizes and get back marks,
 * rows or rectangles to paint. The session and day planners add up the minutes already placed and
 * turn them into columns through MinuteX, so consecutive sessions or days join without a gap. The
 * tick window also uses the paintable-value test and the sub-pane grid values.
 */
#include "chart/intraday/time_sharing_paint_rules.h"

#include "chart/kline/kline_geometry.h"
#include "data/price_format.h"
#include "platform/locale_numbers.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace time_sharing_paint {

bool IsPaintableValue(double v) { return std::isfinite(v) && !IsMissingValue(float(v)); }

namespace {

// An hour offset can leave 0 to 23, and % keeps the sign in C++: -1 becomes 23, and 26 becomes 2.
int Mod24(int hour) { return ((hour % 24) + 24) % 24; }

// Half-hour lines closer than this fill a narrow chart (a day of 24 hours
// in a side column) with grid: the lines then keep to the first clock step
// that leaves this much room.
constexpr int kMinGridSpacing = 12;
constexpr int kGridSteps[] = {30, 60, 120, 240, 360, 720, 1440};

// At 0.15 pixels per minute, 30 and 60 minutes give 4.5 and 9 pixels, so 120 with 18 is taken. If
// no step is wide enough, the result is 1440.
int GridStepMinutes(double pixelsPerMinute)
{
    for (int step : kGridSteps)
        if (step * pixelsPerMinute >= kMinGridSpacing)
            return step;
    return kGridSteps[std::size(kGridSteps) - 1];
}

// Rounds down for negative values too: -30 by 60 gives -1, where plain division gives 0. An open
// moved before midnight needs this.
int FloorDiv(int a, int b) { return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0); }

QString ClockText(int hour, int minute)
{
    return QString::fromStdString(platform::FormatC("%02d:%02d", Mod24(hour), minute));
}

QString PercentText(double percent) { return QString::fromStdString(platform::FormatC("%0.2f%%", percent)); }

}  // namespace

int MinuteX(int minute, double pixelsPerMinute, int plotLeft)
{
    return kline_geometry::RoundFloat(float(plotLeft + minute * pixelsPerMinute));
}

// With sessions 9:30 to 11:30 and 13:00 to 15:00, base is 120 after the first, so 13:00 shares the
// column of the 11:30 close and gets no mark of its own. At a 30-minute step the first inner mark
// is 10:00, at minute 30.
std::vector<TimeAxisMark> PlanSessionAxis(const std::vector<intraday_minutes::TradingSession>& sessions,
                                          int offsetHours, double pixelsPerMinute, int plotLeft)
{
    std::vector<TimeAxisMark> marks;
    if (sessions.empty())
        return marks;
    const int left = plotLeft;
    marks.push_back({left, ClockText(sessions.front().openHour + offsetHours, sessions.front().openMinute)});
    int lastLabel = left;
    int base = 0;
    // Less than 40 pixels after the last label the text stays empty, but the caller still adds the
    // mark, so its grid line remains.
    const auto labelIfRoom = [&](int x, int hour, int minute) {
        if (x - lastLabel < 40)
            return QString();
        lastLabel = x;
        return ClockText(hour, minute);
    };
    const int step = GridStepMinutes(pixelsPerMinute);
    for (const intraday_minutes::TradingSession& s : sessions) {
        const int hh = s.openHour + offsetHours;
        const int open = hh * 60 + s.openMinute;
        const int close = (s.closeHour + offsetHours) * 60 + s.closeMinute;
        // The first clock step after the open: hh:30 or the next hour at half-hour steps.
        for (int mark = (FloorDiv(open, step) + 1) * step; mark < close; mark += step) {
            const int x = MinuteX(mark - open + base, pixelsPerMinute, plotLeft);
            const bool fullHour = ((mark % 60) + 60) % 60 == 0;
            marks.push_back({x, fullHour ? labelIfRoom(x, mark / 60, 0) : QString()});
        }
        const int x = MinuteX(close - open + base, pixelsPerMinute, plotLeft);
        marks.push_back({x, labelIfRoom(x, s.closeHour + offsetHours, s.closeMinute)});
        base += close - open;
    }
    return marks;
}

std::vector<TimeAxisMark> PlanDayAxis(const std::vector<AxisDay>& oldestFirst, double pixelsPerMinute, int plotLeft)
{
    std::vector<TimeAxisMark> marks;
    int month = 0;
    int day = 0;
    int base = 0;
    for (const AxisDay& d : oldestFirst) {
        // A month of 0 means no date of its own: the entry repeats the previous one, or shows
        // 00/00 when none came before.
        if (d.month != 0) {
            month = d.month;
            day = d.day;
        }
        marks.push_back({MinuteX(base, pixelsPerMinute, plotLeft),
                         QString::fromStdString(platform::FormatC("%02d/%02d", month, day))});
        base += std::max(0, d.points);
    }
    return marks;
}

// PlanPriceGrid divides by prevClose without testing it, so this must hold first. With 2 digits
// the smallest accepted size is 0.0001.
bool HasPriceGrid(float prevClose, int digits)
{
    return std::isfinite(prevClose) && std::fabs(prevClose) >= std::pow(10.0, -(digits + 2));
}

// Rows run from the minimum at index 0 through prevClose at 5 to the maximum at 10. With prevClose
// 10 and minimum 9, row 4 is 9.8 and shows 2.00%, unsigned, computed from the rounded value.
std::array<PriceGridRow, 11> PlanPriceGrid(float prevClose, double minValue, double maxValue, int digits)
{
    using kline_geometry::RoundToDigitsDir;
    std::array<PriceGridRow, 11> rows;
    const double pc = prevClose;
    for (int k = 5; k >= 1; --k) {
        PriceGridRow& row = rows[size_t(5 - k)];
        row.value = RoundToDigitsDir(float(pc - (pc - minValue) * k / 5), digits, 0);
        if (IsMissingValue(row.value))
            row.left = QStringLiteral("---");
        else
            row.left = QString::fromStdString(
                platform::FormatFixed(std::fabs(row.value) < 1e-8 ? 0.0 : double(row.value), digits));
        row.right = PercentText(std::fabs((row.value - pc) * 100 / pc));
        row.tone = -1;
    }
    PriceGridRow& middle = rows[5];
    middle.value = prevClose;
    middle.left = FormatPrice(prevClose, digits, false);
    middle.right = QStringLiteral("0.00%");
    middle.tone = 0;
    for (int k = 1; k <= 5; ++k) {
        PriceGridRow& row = rows[size_t(5 + k)];
        row.value = RoundToDigitsDir(float(pc + (maxValue - pc) * k / 5), digits, 0);
        row.left = FormatPrice(row.value, digits, false);
        row.right = PercentText((row.value - pc) * 100 / pc);
        row.tone = 1;
    }
    return rows;
}

paint::Rect LastPriceTag(int width, int y, QSize text, int plotTop, int plotBottom, int axisWidth)
{
    const int left = width - axisWidth + 3;
    paint::Rect r(left, y - text.height(), left + text.width(), y);
    // The tag stands on its row and is shifted, not cut, at the plot's edge: 88 to 100 with
    // plotTop 95 becomes 95 to 107.
    if (r.top < plotTop)
        r.Offset(0, plotTop - r.top);
    else if (r.bottom > plotBottom)
        r.Offset(0, plotBottom - r.bottom);
    r.right += 5;
    return r;
}

// The ask tag sits above its row and the bid tag 2 below, so equal prices do not overlap: at row
// 100 and height 12, left-aligned, they take 88 to 100 and 102 to 114.
BidAskTags PlaceBidAskTags(bool rightEdge, int width, int askY, QSize askText, int bidY, QSize bidText, int plotLeft)
{
    BidAskTags tags;
    const int left = plotLeft;
    if (rightEdge) {
        tags.ask.left = width - left - 3 - askText.width();
        tags.ask.top = askY - askText.height() - 1;
        tags.bid.left = width - left - 3 - bidText.width();
    } else {
        tags.ask.left = left;
        tags.ask.top = askY - askText.height();
        tags.bid.left = left;
    }
    tags.ask.right = tags.ask.left + askText.width() + 5;
    tags.ask.bottom = tags.ask.top + askText.height();
    tags.bid.right = tags.bid.left + bidText.width() + 5;
    tags.bid.top = bidY + 2;
    tags.bid.bottom = tags.bid.top + bidText.height();
    return tags;
}

bool TagOverlapsPlot(const paint::Rect& tag, int plotTop, int plotBottom)
{
    return tag.bottom > plotTop && tag.top < plotBottom;
}

MinuteSpan MinutesReaching(int left, int right, double pixelsPerMinute, int n, int plotLeft)
{
    if (!(pixelsPerMinute > 0.0) || n <= 0)
        return {0, std::max(0, n)};
    // An ellipse reaches 2 pixels beside its minute, a segment spans to the
    // next minute.
    constexpr int kPixelMargin = 3;
    const double first = std::floor((left - kPixelMargin - plotLeft) / pixelsPerMinute) - 1;
    const double end = std::floor((right + kPixelMargin - plotLeft) / pixelsPerMinute) + 2;
    MinuteSpan span;
    // Clamped while still double, because converting an out-of-range double to int is undefined.
    // At 2 pixels per minute, plotLeft 0 and columns 100 to 110, the span is 47 to 58, end
    // excluded.
    span.first = int(std::clamp(first, 0.0, double(n)));
    span.end = int(std::clamp(end, double(span.first), double(n)));
    return span;
}

paint::Rect StickBox(int x, float width, int y1, int y2)
{
    // At least 1 pixel wide, also for a non-finite width; a negative width counts by its size.
    const int w = std::isfinite(width) ? std::max(1, std::abs(int(std::clamp(width, -1e4f, 1e4f)))) : 1;
    paint::Rect r;
    r.left = x - w / 2;
    r.right = r.left + w;
    r.top = std::min(y1, y2);
    r.bottom = r.top + std::max(1, std::abs(y1 - y2));
    return r;
}

std::vector<double> SubPaneGridValues(const float* tableLevels, int tableLevelCount, const float* recordLevels,
                                      int recordLevelCount, double minValue, double maxValue, int rows)
{
    std::vector<double> values;
    if (tableLevels && tableLevelCount > 0) {
        values.assign(tableLevels, tableLevels + tableLevelCount);
        return values;
    }
    // A value below -1e20 ends the record's list; in first place it means no levels, and the even
    // split applies.
    if (recordLevels && recordLevelCount > 0 && !(recordLevels[0] < -1e20f)) {
        for (int i = 0; i < recordLevelCount && !(recordLevels[i] < -1e20f); ++i)
            values.push_back(recordLevels[i]);
        return values;
    }
    // A single row yields minValue, which avoids dividing by rows - 1 = 0.
    for (int k = 0; k < rows; ++k)
        values.push_back(rows > 1 ? minValue + (maxValue - minValue) * k / (rows - 1) : minValue);
    return values;
}

}  // namespace time_sharing_paint
