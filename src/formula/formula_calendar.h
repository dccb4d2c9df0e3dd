#pragma once
// Calendar fields of bar times in the user's display time zone.

#include <cstdint>

struct CalendarFields {
    int second = 0;
    int minute = 0;
    int hour = 0;
    int day = 0;       // 1-31
    int month = 0;     // 1-12
    int year = 0;      // full year
    int weekday = 0;   // 0 = Sunday
    int dayOfYear = 0; // 0-365
    int daylight = 0;
};

// Hours east of UTC that the calendar words use; the chart view copies the
// display time zone here when it starts and whenever the user changes it.
extern int FormulaTimeZoneHours;

// Shifts the time by FormulaTimeZoneHours and splits it as UTC. Leaves the
// fields as they are when the offset lies outside -15..15.
void ToCalendarFields(CalendarFields& fields, uint32_t time);
