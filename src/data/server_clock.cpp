/*
 * Runs two server clocks and converts times in seconds to calendar, display, local and trading-day
 * forms. A setter stores a server time with the tick at its receipt, and the getter adds the whole
 * seconds ticked since, so a clock advances between updates. The UTC conversions rest on FloorDiv,
 * DaysFromCivil and CivilFromDays, while the local ones ask the C library. The data shift and the
 * display zone are process-wide atomics that the conversions read at call time.
 */
#include "data/server_clock.h"

#include "app/config/user_usage_habit.h"
#include "app/log/log_writer.h"
#include "data/data_settings.h"
#include "data/market_stores.h"
#include "platform/clock.h"
#include "platform/notice_codes.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace {

// Whole seconds are all the clocks extrapolate, so the coarse tick does.
std::atomic<uint32_t (*)()> g_tickSource{&platform::CoarseTickCount};

uint32_t Tick() { return g_tickSource.load(std::memory_order_relaxed)(); }

// Market clock as one word: time in the high half, receipt tick in the low
// half, so a reader never pairs a new time with an old tick.
std::atomic<uint64_t> g_marketClock{0};

// Trade clock: a 64-bit time and its tick, written and read under one lock.
std::mutex g_tradeMutex;
int64_t g_tradeTime = 0;
uint32_t g_tradeTick = 0;

std::atomic<int> g_timeShift{0};
std::atomic<int> g_dataSeason{-1};
std::atomic<int> g_displayZone{0};

constexpr int64_t kYear3001 = 32535216000;  // 3001-01-01 00:00:00 UTC

// Rounds down where plain division rounds towards zero, so times before 1970 land in the right
// day: -1 over 86400 gives -1, and FillUtcFields then gets second 86399 of that day.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

void FillUtcFields(int64_t time, TimeInfo& out)
{
    const int64_t days = FloorDiv(time, 86400);
    const int64_t secs = time - days * 86400;
    CivilFromDays(days, out.year, out.month, out.day);
    out.hour = static_cast<int>(secs / 3600);
    out.minute = static_cast<int>(secs / 60 % 60);
    out.second = static_cast<int>(secs % 60);
    out.dayOfYear = static_cast<int>(days - DaysFromCivil(out.year, 1, 1));
    // days % 7 lies in -6 to 6, so adding 11 keeps the sum positive; day 0 gives 11 % 7 = 4.
    out.weekday = static_cast<int>((days % 7 + 11) % 7);  // 1970-01-01 was a Thursday
}

bool LocalFields(int64_t time, tm& parts)
{
    const time_t t = static_cast<time_t>(time);
    return localtime_r(&t, &parts) != nullptr;
}

}  // namespace

// Counts in years that begin on 1 March, which puts the leap day last, and in eras of 400 years or
// 146097 days. For 1970-01-01 y becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 584388 +
// 135080 - 719468 = 0.
int64_t DaysFromCivil(int y, int m, int d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t days, int& y, int& m, int& d)
{
    days += 719468;
    // Subtracting 146096 first makes the truncating division round down for negative days.
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February close the March-based year, so they belong to the next civil year.
    y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
}

void SetMarketServerTime(uint32_t serverTime)
{
    if (serverTime == 0)
        return;
    g_marketClock.store(static_cast<uint64_t>(serverTime) << 32 | Tick(), std::memory_order_release);
}

uint32_t GetMarketTimeNow()
{
    const uint64_t clock = g_marketClock.load(std::memory_order_acquire);
    const auto time = static_cast<uint32_t>(clock >> 32);
    if (time == 0)
        return 0;
    // Unsigned subtraction stays right across one wrap of the tick: from 0xFFFFFF00 to 0x300 is
    // 1024, one second. A new server time must arrive before the tick has gone full circle.
    return time + (Tick() - static_cast<uint32_t>(clock)) / 1000;
}

void SetTradeServerTime(int64_t serverTime)
{
    if (serverTime == 0)
        return;
    // Read before the lock, so a wait for the mutex does not make the receipt look later.
    const uint32_t tick = Tick();
    std::lock_guard lock(g_tradeMutex);
    g_tradeTime = serverTime;
    g_tradeTick = tick;
}

int64_t GetServerTimeNow()
{
    int64_t time;
    uint32_t tick;
    {
        std::lock_guard lock(g_tradeMutex);
        time = g_tradeTime;
        tick = g_tradeTick;
    }
    if (time == 0)
        return 0;
    // Tick() is called after the pair was copied. Called earlier, it could be older than a tick
    // stored meanwhile, and the unsigned difference would wrap to some 4.29 million seconds.
    return time + static_cast<uint32_t>((Tick() - tick) / 1000);
}

int GetDataTimeShift() { return g_timeShift.load(std::memory_order_relaxed); }
int GetDataSeason() { return g_dataSeason.load(std::memory_order_relaxed); }

void ResetDataTimeShift()
{
    g_timeShift.store(0, std::memory_order_relaxed);
    g_dataSeason.store(-1, std::memory_order_relaxed);
}

int GetDataMinute(int64_t time)
{
    if (time == 0)
        return -1;
    const int64_t t = time + GetDataTimeShift();
    return static_cast<int>((t - FloorDiv(t, 3600) * 3600) / 60);
}

int GetDataHour(int64_t time)
{
    if (time == 0)
        return -1;
    const int64_t t = time + GetDataTimeShift();
    return static_cast<int>((t - FloorDiv(t, 86400) * 86400) / 3600);
}

int GetDataWeekday(int64_t time)
{
    if (time == 0)
        return -1;
    const int64_t days = FloorDiv(time + GetDataTimeShift(), 86400);
    return static_cast<int>(((days % 7) + 11) % 7);
}

namespace {

// The local zone's offset from UTC for the hour holding time. Asking the C
// library for every pushed quote or bar costs a file check each time; zone
// changes fall on hour boundaries, so one answer serves the whole hour.
bool LocalOffset(int64_t time, int64_t& offset)
{
    // One cached hour per thread needs no lock. INT64_MIN cannot result from a division by 3600,
    // so the first call misses the cache.
    thread_local int64_t cachedHour = INT64_MIN;
    thread_local int64_t cachedOffset = 0;
    const int64_t hour = FloorDiv(time, 3600);
    if (hour != cachedHour) {
        tm parts{};
        if (!LocalFields(hour * 3600, parts))
            return false;
        cachedOffset = parts.tm_gmtoff;
        cachedHour = hour;
    }
    offset = cachedOffset;
    return true;
}

}  // namespace

int GetLocalMinute(int64_t time)
{
    int64_t offset = 0;
    if (time == 0 || !LocalOffset(time, offset))
        return 0;
    // The remainder can be negative before 1970, hence + 60 and the second % 60. A failed
    // conversion reads as minute 0, whereas GetLocalHour returns -1.
    return static_cast<int>(FloorDiv(time + offset, 60) % 60 + 60) % 60;
}

int GetLocalHour(int64_t time)
{
    int64_t offset = 0;
    if (time == 0 || !LocalOffset(time, offset))
        return -1;
    return static_cast<int>(FloorDiv(time + offset, 3600) % 24 + 24) % 24;
}

int64_t GetLocalDayStart(int64_t time)
{
    tm parts{};
    if (!LocalFields(time, parts))
        return 0;
    parts.tm_hour = 0;
    parts.tm_min = 0;
    parts.tm_sec = 0;
    // Makes mktime work out whether summer time holds at midnight; on the day of a change the flag
    // taken from time may differ and move the result by an hour.
    parts.tm_isdst = -1;
    const time_t start = mktime(&parts);
    return start == static_cast<time_t>(-1) ? 0 : static_cast<int64_t>(start);
}

int GetTimeFields(int64_t time, TimeInfo& out)
{
    if (time == 0)
        return 0;
    FillUtcFields(time, out);
    return out.weekday;
}

void GetDisplayTimeFields(int64_t time, TimeInfo& out)
{
    FillUtcFields(time + int64_t{GetDisplayTimeZone()} * 3600, out);
}

QString FormatDisplayTime(int64_t time)
{
    const int64_t shifted = time + int64_t{GetDisplayTimeZone()} * 3600;
    if (shifted >= kYear3001)
        return {};
    TimeInfo f;
    FillUtcFields(shifted, f);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", f.year, f.month, f.day, f.hour, f.minute,
                  f.second);
    return QString::fromLatin1(text);
}

int GetDisplayTimeZone() { return g_displayZone.load(std::memory_order_relaxed); }

int LoadDisplayTimeZone()
{
    const int stored = GetUserUsageHabit()->GetTimeZone();
    if (stored >= -12 && stored <= 12)
        g_displayZone.store(stored, std::memory_order_relaxed);
    else
        WriteLog(1, "stored time zone %d out of range, keeping %d", stored, GetDisplayTimeZone());
    // Returned even when it was refused, so it can differ from GetDisplayTimeZone().
    return stored;
}

void SetDisplayTimeZone(int hours)
{
    if (hours < -12 || hours > 12) {
        WriteLog(1, "time zone %d out of range, ignored", hours);
        return;
    }
    if (hours != GetDisplayTimeZone()) {
        // Stored before the notice goes out, so an observer that reads the zone in response gets
        // the new one.
        g_displayZone.store(hours, std::memory_order_relaxed);
        GetData()->NotifyObservers(platform::notice::TimesRedraw, 0);
        GetUserUsageHabit()->SetTimeZone(hours);
        return;
    }
    GetData()->NotifyObservers(platform::notice::TimesRedraw, 0);
}

// The sum already counts the leap day of y, which suits months from March on; the calls here pass
// 3 and 11. For March 2024 it is 2524, and 2524 % 7 = 4, Thursday 29 February.
int UsDstWeekdayBefore(int y, int m) { return (y + y / 4 + (3 * m + 3) / 5 + y / 400 + 2 * m - y / 100 + 1) % 7; }

int IsUsStandardTime(int64_t time)
{
    if (time == 0)
        return -1;
    int y, m, d;
    CivilFromDays(FloorDiv(time - 18000, 86400), y, m, d);
    // 14 less a weekday of 0 to 6 gives 8 to 14, the second Sunday: 14 - 4 is 10 March 2024. The
    // November line gets the first Sunday from 7 in the same way.
    const int64_t start = DaysFromCivil(y, 3, 14 - UsDstWeekdayBefore(y, 3)) * 86400 + 7200;
    const int64_t end = DaysFromCivil(y, 11, 7 - UsDstWeekdayBefore(y, 11)) * 86400 + 7200;
    return time <= start || time > end ? 1 : 0;
}

int64_t GetTradingDate(int64_t time)
{
    if (time == 0)
        return 0;
    const int64_t shift = GetDataTimeShift();
    // With no shift and a span of 21600, 18:00 (64800) reaches 86400 and counts as the next day,
    // while 64799 stays in day 0. The shift is taken off again so that the result is on the same
    // scale as time.
    return FloorDiv(time + shift + GetForeignTimeSpan(), 86400) * 86400 - shift;
}

int GetForeignTimeSpan() { return GetForeignTimeSpanSetting(); }

void SetClockTickSourceForTesting(uint32_t (*tickSource)())
{
    g_tickSource.store(tickSource ? tickSource : &platform::CoarseTickCount, std::memory_order_relaxed);
}

void ResetServerClocksForTesting()
{
    g_marketClock.store(0);
    std::lock_guard lock(g_tradeMutex);
    g_tradeTime = 0;
    g_tradeTick = 0;
}
