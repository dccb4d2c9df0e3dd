#pragma once
// The time-sharing chart's painting rules that need no drawing context, so
// tables test them alone: the marks and labels of the time axis, the eleven
// rows of the price grid with their texts, the price tags' rectangles, the
// minutes a clip rectangle can show, a stick box and a sub-pane's grid
// values. Every double that becomes a pixel goes through RoundFloat.

#include "chart/intraday/intraday_minutes.h"
#include "platform/paint/gdi_rect.h"

#include <QSize>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace time_sharing_paint {

// A value a line or label can show: finite and not the missing mark.
bool IsPaintableValue(double v);

// Minute m of the shown data at RoundFloat(plotLeft + m * pixels per
// minute); `plotLeft` is 66 unless a price label needs a wider axis.
int MinuteX(int minute, double pixelsPerMinute, int plotLeft = intraday_minutes::kPlotLeft);

// One mark of the time axis: a vertical grid line at x, with its label
// (empty: the line alone).
struct TimeAxisMark {
    int x = 0;
    QString label;
};
// One shown day: the sessions' open, every half hour and the close, the
// display offset (hours) applied; full hours and the close are labelled
// when they stand at least 40 pixels right of the last label. Where half
// hours lie closer than 12 pixels, lines keep to whole clock steps of 1, 2,
// 4, 6, 12 or 24 hours instead, the first that leaves that room.
std::vector<TimeAxisMark> PlanSessionAxis(const std::vector<intraday_minutes::TradingSession>& sessions,
                                          int offsetHours, double pixelsPerMinute,
                                          int plotLeft = intraday_minutes::kPlotLeft);
// Several days, oldest first: "MM/DD" and a line at each day's first minute.
struct AxisDay {
    int month = 0;  // 0: the date is unknown (the previous day's fields stand)
    int day = 0;
    int points = 0;
};
std::vector<TimeAxisMark> PlanDayAxis(const std::vector<AxisDay>& oldestFirst, double pixelsPerMinute,
                                      int plotLeft = intraday_minutes::kPlotLeft);

// The price pane's rows from the bottom: five below the previous close, the
// previous close, five above. `tone` -1 fall, 0 flat, 1 rise.
struct PriceGridRow {
    float value = 0.0f;
    QString left;
    QString right;
    int tone = 0;
};
std::array<PriceGridRow, 11> PlanPriceGrid(float prevClose, double minValue, double maxValue, int digits);
// The grid is drawn only for a previous close at least 10^-(digits+2) away
// from zero.
bool HasPriceGrid(float prevClose, int digits);

// The last-price tag: right of the plot on its line, moved into the plot
// rows [plotTop, plotBottom]; 5 pixels of padding on the right. It starts
// 3 pixels into the right axis of `axisWidth`.
paint::Rect LastPriceTag(int width, int y, QSize text, int plotTop, int plotBottom,
                         int axisWidth = intraday_minutes::kAxisWidth);
// The ask tag above its line and the bid tag below: at the plot's right
// edge with option [286], else at its left edge.
struct BidAskTags {
    paint::Rect ask;
    paint::Rect bid;
};
BidAskTags PlaceBidAskTags(bool rightEdge, int width, int askY, QSize askText, int bidY, QSize bidText,
                           int plotLeft = intraday_minutes::kPlotLeft);
// A tag shows when it overlaps the plot rows.
bool TagOverlapsPlot(const paint::Rect& tag, int plotTop, int plotBottom);

// The minutes [first, end) whose marks or segments can reach pixels in
// columns [left, right), n minutes shown: a few pixels and a minute of
// margin on both sides. All of them without a scale.
struct MinuteSpan {
    int first = 0;
    int end = 0;
};
MinuteSpan MinutesReaching(int left, int right, double pixelsPerMinute, int n,
                           int plotLeft = intraday_minutes::kPlotLeft);

// A stick line's box at column x: `width` as stored (truncated, at least
// one pixel), rows y1 and y2 in either order (at least one row), centred
// on x by width / 2.
paint::Rect StickBox(int x, float width, int y1, int y2);

// The values of a sub-pane's grid rows: the indicator table's levels, else
// the record's reference levels (ended by a value below -1e20), else rows
// evenly from the minimum to the maximum.
std::vector<double> SubPaneGridValues(const float* tableLevels, int tableLevelCount, const float* recordLevels,
                                      int recordLevelCount, double minValue, double maxValue, int rows);

}  // namespace time_sharing_paint
