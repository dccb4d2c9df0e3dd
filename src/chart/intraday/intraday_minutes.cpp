/*
 * Works out the figures behind a minute chart from stored days and a session lookup. The sessions
 * set the minute count, that count sets the pixel scale, and the scale maps a column back to a
 * minute, with 0 standing for no scale at each step. Day 0 is the newest throughout.
 */
#include "chart/intraday/intraday_minutes.h"

#include "chart/kline/kline_geometry.h"
#include "data/day_sessions.h"

#include <algorithm>
#include <cmath>

namespace intraday_minutes {

int PointsHeld(const TrendDay& day)
{
    return std::clamp(day.filled, 0, std::min(int(day.points.size()), TrendDay::kSlots));
}

std::vector<TradingSession> SessionsOfDay(const DaySessions* looked)
{
    std::vector<TradingSession> out;
    const int count = looked ? std::min(looked->count, DaySessions::kMaxSessions) : 0;
    for (int i = 0; i < count; ++i) {
        const DaySession& s = looked->sessions[i];
        // One bad session drops those already gathered too, so the fallback day replaces the whole
        // list.
        if (!IsValidSession(s)) {
            out.clear();
            break;
        }
        TradingSession t{s.beginHour, s.beginMinute, s.endHour, s.endMinute};
        // A close at or before the open belongs to the next day: 21:00 to 02:30 becomes 21:00 to
        // 26:30, and equal times span 24 hours.
        if (t.closeHour * 60 + t.closeMinute <= t.openHour * 60 + t.openMinute)
            t.closeHour += 24;
        out.push_back(t);
    }
    if (out.empty())
        out.push_back({3, 0, 27, 0});
    return out;
}

int ScaleMinutes(const std::vector<TradingSession>& sessions, const TrendDays& days)
{
    int minutes = 1;
    for (const TradingSession& s : sessions)
        minutes += (s.closeHour - s.openHour) * 60 + s.closeMinute - s.openMinute;
    const int loaded = std::clamp(days.dayCount, 0, TrendDays::kMaxDays);
    // Starts at 1 because the sessions above already cover day 0 in full.
    for (int d = 1; d < loaded; ++d)
        minutes += PointsHeld(days.days[d]);
    return minutes;
}

double PixelsPerMinute(int width, int minutes, int plotLeft)
{
    if (minutes == 0 || width < 2 * plotLeft)
        return 0.0;
    return double(width - 2 * plotLeft) / minutes;
}

int XToMinute(double x, double pixelsPerMinute, int plotLeft)
{
    if (pixelsPerMinute == 0.0)
        return 0;
    return kline_geometry::RoundFloat(float((x - plotLeft) / pixelsPerMinute));
}

void RunningAverage(TrendDays& days, std::vector<UptrendItem*>& shown)
{
    shown.clear();
    double sum = 0.0;
    int k = 0;
    for (int d = std::clamp(days.dayCount, 0, TrendDays::kMaxDays) - 1; d >= 0; --d) {
        TrendDay& day = days.days[d];
        const int held = PointsHeld(day);
        for (int i = 0; i < held; ++i) {
            UptrendItem& point = day.points[size_t(i)];
            sum += point.price;
            point.avgPrice = float(sum / ++k);
            // These pointers lead into `days` and hold only while its points stay in place.
            shown.push_back(&point);
        }
    }
}

int HalfRangeUnits(double distance, int digits)
{
    if (!std::isfinite(distance))
        return 0;
    const double s = std::pow(10.0, digits);
    // In units of the last decimal, rounded up with a 0.02 tolerance.
    const double n = kline_geometry::RoundRangeMax(distance, digits, 0.02) * s;
    // The cap keeps a huge range within int before the conversion.
    int k = kline_geometry::RoundFloat(float(std::min(n, 1e9)));
    // 12 leaves 2, so 3 is added to reach 15.
    if (k % 5 != 0)
        k += 5 - ((k % 5) + 5) % 5;
    return k;
}

}  // namespace intraday_minutes
