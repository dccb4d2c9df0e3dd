#pragma once
// Server clocks, the display time zone and calendar helpers.
//
// Market and trade times are server times in seconds since 1970 UTC. Each
// clock keeps the last server time with the tick count at its receipt and
// extrapolates with the tick count; both read 0 until their first time.

#include <QString>

#include <cstdint>

// Calendar fields of a time; a new one is all zero.
struct TimeInfo {
    int year = 0;       // four digits
    int month = 0;      // 1 to 12
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int dayOfYear = 0;  // 0 to 365
    int weekday = 0;    // 0 Sunday
};

// Market clock: fed by the quote library's server time; 0 is ignored.
void SetMarketServerTime(uint32_t serverTime);
uint32_t GetMarketTimeNow();
// Trade clock: fed by the trade server's server-time command; 0 is ignored.
void SetTradeServerTime(int64_t serverTime);
int64_t GetServerTimeNow();

// Data time shift (seconds) and data season; every server time resets them
// to 0 and -1.
int GetDataTimeShift();
int GetDataSeason();
void ResetDataTimeShift();

// UTC minute, hour and weekday of time + the data time shift; -1 for time 0.
int GetDataMinute(int64_t time);
int GetDataHour(int64_t time);
int GetDataWeekday(int64_t time);
// Minute of the local time; 0 for time 0.
int GetLocalMinute(int64_t time);
// Hour of the local time; -1 for time 0.
int GetLocalHour(int64_t time);
// Local midnight of the local date of time; 0 when the date is out of range.
int64_t GetLocalDayStart(int64_t time);

// UTC fields of time; returns the weekday. Time 0 returns 0 and leaves out as it was.
int GetTimeFields(int64_t time, TimeInfo& out);
// UTC fields of time shifted by the display zone.
void GetDisplayTimeFields(int64_t time, TimeInfo& out);
// "YYYY-MM-DD hh:mm:ss" of time shifted by the display zone; empty from the year 3001 on.
QString FormatDisplayTime(int64_t time);

int GetDisplayTimeZone();
// Takes the user's stored zone when it lies in -12..12; returns the stored value.
int LoadDisplayTimeZone();
// Sets and saves the zone when it changed; posts notice 40 to CData's observers in both cases.
void SetDisplayTimeZone(int hours);

// Weekday (0 Sunday) of the last day before month m of year y.
int UsDstWeekdayBefore(int y, int m);
// 1 outside US daylight saving, 0 inside, -1 for time 0.
int IsUsStandardTime(int64_t time);
// 00:00 UTC of the trading date of time (a day begins the foreign time span before midnight); 0 for 0.
int64_t GetTradingDate(int64_t time);
// [CONFIGVALUE] timespan-foreign, default 21600.
int GetForeignTimeSpan();

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int y, int m, int d);
void CivilFromDays(int64_t days, int& y, int& m, int& d);

// Tests: the tick source of both clocks (nullptr restores the real one).
void SetClockTickSourceForTesting(uint32_t (*tickSource)());
// Tests: both clocks back to "no server time yet".
void ResetServerClocksForTesting();
