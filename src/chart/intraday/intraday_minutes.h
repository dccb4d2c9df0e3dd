#pragma once
// The time-sharing chart's arithmetic over its minute data as free
// functions, so tables test it without a host: the trading sessions of the
// shown day, the horizontal scale, the running average and the price pane's
// range. Counts from the store are never trusted past the points held nor
// past the day's 1,540 slots.

#include "data/trend_store.h"

#include <vector>

struct DaySessions;

namespace intraday_minutes {

constexpr int kPlotLeft = 66;       // minute 0 lies here
constexpr int kAxisWidth = 65;      // a price axis on either side

// One session of the day; the close hour is past 24 when it runs over midnight.
struct TradingSession {
    int openHour = 0;
    int openMinute = 0;
    int closeHour = 0;
    int closeMinute = 0;
};

// Points of a day the chart may read.
int PointsHeld(const TrendDay& day);

// The sessions of a lookup, or the 03:00 to 27:00 day when the lookup failed
// (null) or a session byte lies outside the clock.
std::vector<TradingSession> SessionsOfDay(const DaySessions* looked);

// Minutes across the chart: the newest day's whole session length plus one,
// and the points of every older loaded day.
int ScaleMinutes(const std::vector<TradingSession>& sessions, const TrendDays& days);
// `plotLeft`: minute 0's column, the price axis' width plus one (the same
// margin on the right).
double PixelsPerMinute(int width, int minutes, int plotLeft = kPlotLeft);
// The minute under x: truncated, but snapped to the next minute within 0.01
// of it. 0 without a scale; may lie outside the shown minutes.
int XToMinute(double x, double pixelsPerMinute, int plotLeft = kPlotLeft);

// Oldest day first, every point's average field becomes the running mean of
// the prices so far (across days, not volume weighted); `shown` gets the
// points in that order.
void RunningAverage(TrendDays& days, std::vector<UptrendItem*>& shown);

// Half-width of the price pane's range in units of the last decimal: the
// largest distance from the previous close rounded up (0.02 tolerance) and
// raised to a multiple of 5.
int HalfRangeUnits(double distance, int digits);

}  // namespace intraday_minutes
