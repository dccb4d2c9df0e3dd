#pragma once
// Ticks and clocks.

#include <cstdint>

namespace platform {

// Milliseconds since an arbitrary start, 32 bits, wrapping like GetTickCount.
uint32_t TickCount();
// The same tick at the resolution of the scheduler tick (a few ms), about
// five times cheaper: for clocks that only need whole seconds.
uint32_t CoarseTickCount();
// Elapsed milliseconds from `earlier` to `later`, correct across one wrap.
inline uint32_t TickElapsed(uint32_t earlier, uint32_t later) { return later - earlier; }

struct LocalTime {  // as SYSTEMTIME
    int year = 0, month = 0, day = 0, dayOfWeek = 0;  // dayOfWeek: 0 = Sunday
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};
LocalTime LocalTimeNow();

uint32_t CurrentProcessId();
uint32_t CurrentThreadId();  // kernel thread id

}  // namespace platform
