/*
 * Turns a period kind and its N into plain numbers: the length in seconds, the base kind it is
 * folded from, the base bars that fill it, and where an interval starts and ends. MapKind has to
 * come first, since PeriodSeconds, BaseKindOf and the rounding have no cases for kinds 36 to 38.
 * Nothing is stored here; the month and year getters read the clock's shift.
 */
#include "data/kline_periods.h"

#include "data/server_clock.h"

namespace kline {

void MapKind(uint32_t& kind, uint32_t& n)
{
    switch (kind) {
    case kMinute3: kind = kMinutesN; n = 3; break;
    case kHour2: kind = kHoursN; n = 2; break;
    case kHour4: kind = kHoursN; n = 4; break;
    default: break;
    }
}

bool IsCompositeKind(uint32_t kind)
{
    switch (kind) {
    case kMinute15: case kMinute30: case kWeek: case kMonth: case kYear:
    case kDaysN: case kMinutesN: case kHoursN: case kMinute3: case kHour2: case kHour4:
        return true;
    default:
        return false;
    }
}

uint32_t PeriodSeconds(uint32_t n, uint32_t kind)
{
    switch (kind) {
    case kMinute5: return 300;
    case kMinute15: return 900;
    case kMinute30: return 1800;
    case kMinute60: return 3600;
    case kDay: return 86400;
    case kWeek: return 604800;
    case kMonth: return 2592000;
    case kYear: return 31536000;
    case kDaysN: return n * 86400;
    case kMinutesN: return n * 60;
    case kHoursN: return n * 3600;
    case kMinute1: return 60;
    default: return 0;
    }
}

uint32_t BaseKindOf(uint32_t kind)
{
    switch (kind) {
    case kMinute15: case kMinute30: return kMinute5;
    case kWeek: case kMonth: case kYear: case kDaysN: return kDay;
    case kMinutesN: return kMinute1;
    case kHoursN: return kMinute60;
    default: return kind;
    }
}

uint32_t BaseBarsPerBar(uint32_t n, uint32_t kind)
{
    switch (kind) {
    case kMinute15: return 3;
    case kMinute30: return 6;
    case kWeek: return 5;
    case kMonth: return 22;
    case kYear: return 264;
    case kDaysN: case kMinutesN: case kHoursN: return n;
    default: return 1;
    }
}

namespace {

// The step BarStartTime and BarEndTime round to; 0 when they leave t alone.
uint32_t RoundingStep(uint32_t n, uint32_t kind, bool forEnd)
{
    switch (kind) {
    case kMinute5: return 300;
    case kMinute15: return 900;
    case kMinute30: return 1800;
    case kMinute60: return forEnd ? 0 : 3600;
    // A closed N-day bar keeps the time of its last day, so only the start is rounded. With N = 3
    // the step is 259200 seconds, counted from 1970 and not from the first bar.
    case kDaysN: return forEnd ? 0 : n * 86400;
    case kMinutesN: return n * 60;
    case kHoursN: return n * 3600;
    default: return 0;
    }
}

}  // namespace

uint32_t BarStartTime(uint32_t t, uint32_t n, uint32_t kind)
{
    const uint32_t step = RoundingStep(n, kind, false);
    return step == 0 ? t : t - t % step;
}

uint32_t BarEndTime(uint32_t t, uint32_t n, uint32_t kind)
{
    const uint32_t step = RoundingStep(n, kind, true);
    // At t = 1000 with kMinute5 the remainder is 100, which gives 1200; 1200 itself is already an
    // end and stays.
    if (step == 0 || t % step == 0)
        return t;
    return t - t % step + step;
}

int GetDataMonth(uint32_t t)
{
    if (t == 0)
        return -1;
    TimeInfo fields;
    // Added in 64 bits, so the shift can't wrap a time near either end of the 32-bit range.
    GetTimeFields(static_cast<int64_t>(t) + GetDataTimeShift(), fields);
    return fields.month;
}

int GetDataYear(uint32_t t)
{
    if (t == 0)
        return -1;
    TimeInfo fields;
    GetTimeFields(static_cast<int64_t>(t) + GetDataTimeShift(), fields);
    return fields.year;
}

}  // namespace kline
