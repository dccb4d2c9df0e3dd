/*
 * Turns a time in seconds since 1970 into calendar fields: the offset in FormulaTimeZoneHours is
 * added, the sum is split into days and seconds of the day, and the day number goes through a
 * Gregorian date conversion.
 */
#include "formula/formula_calendar.h"


int FormulaTimeZoneHours = 0;

namespace {
// Days since 1970-01-01 to civil date (proleptic Gregorian).
void CivilFromDays(int64_t z, int& y, int& m, int& d)
{
    // Rebases the count to 0000-03-01. With years starting in March the leap day comes last, so
    // January and February (mp 10 and 11) belong to the next civil year.
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
}  // namespace

void ToCalendarFields(CalendarFields& f, uint32_t time)
{
    if (FormulaTimeZoneHours < -15 || FormulaTimeZoneHours > 15)
        return;
    const int64_t t = int64_t(time) + int64_t(FormulaTimeZoneHours) * 3600;
    int64_t days = t / 86400;
    int64_t secs = t % 86400;
    // Division truncates towards zero, so a negative sum needs a borrow: time 0 at -5 hours gives
    // -18000, which becomes day -1, second 68400.
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    f.hour = int(secs / 3600);
    f.minute = int(secs / 60 % 60);
    f.second = int(secs % 60);
    CivilFromDays(days, f.year, f.month, f.day);
    f.weekday = int(((days % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
    static const int cumulative[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    f.dayOfYear = cumulative[f.month - 1] + f.day - 1 + (f.month > 2 && IsLeap(f.year) ? 1 : 0);
    f.daylight = 0;
}
