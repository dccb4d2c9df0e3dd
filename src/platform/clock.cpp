/*
 * Takes ticks from the monotonic clock, which setting the system time does not move, and local
 * dates from the real-time clock.
 */
#include "platform/clock.h"

#include <ctime>
#include <sys/types.h>
#include <unistd.h>

namespace platform {

uint32_t TickCount()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Widened to 64 bits before multiplying: 5 s and 250000000 ns give 5250.
    const uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);  // wraps like the 32-bit tick count
}

uint32_t CoarseTickCount()
{
#ifdef CLOCK_MONOTONIC_COARSE
    timespec ts{};
    // May lag TickCount by a few ms, so an elapsed time mixing both can wrap to a huge value.
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    const uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
#else
    return TickCount();
#endif
}

LocalTime LocalTimeNow()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm parts{};
    const time_t seconds = ts.tv_sec;
    localtime_r(&seconds, &parts);
    LocalTime t;
    // tm counts years from 1900, months from 0: 124 and 0 become 2024 and 1.
    t.year = parts.tm_year + 1900;
    t.month = parts.tm_mon + 1;
    t.day = parts.tm_mday;
    t.dayOfWeek = parts.tm_wday;
    t.hour = parts.tm_hour;
    t.minute = parts.tm_min;
    t.second = parts.tm_sec;
    t.millisecond = static_cast<int>(ts.tv_nsec / 1000000);
    return t;
}

uint32_t CurrentProcessId()
{
    return static_cast<uint32_t>(getpid());
}

uint32_t CurrentThreadId()
{
    return static_cast<uint32_t>(gettid());
}

}  // namespace platform
