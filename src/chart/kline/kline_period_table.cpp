/*
 * Maps a period code to its bar length, table index, class and multiple. The lookups keep no
 * state, and those that use a multiple pass it through SanitizeMultiples first, so raw configured
 * values may be handed in.
 */
#include "chart/kline/kline_period_table.h"

namespace kline_period {

namespace {

constexpr uint32_t kOrder[] = {35, 36, 1, 2, 3, 4, 37, 38, 5, 6, 7, 16, 17, 15};

}  // namespace

// Each field is judged alone: {0, 3, -1} becomes {8, 3, 5}. There is no upper limit.
CustomMultiples SanitizeMultiples(const CustomMultiples& m)
{
    const CustomMultiples defaults;
    CustomMultiples out = m;
    if (out.minutes < 1)
        out.minutes = defaults.minutes;
    if (out.hours < 1)
        out.hours = defaults.hours;
    if (out.days < 1)
        out.days = defaults.days;
    return out;
}

int64_t PeriodDuration(uint32_t code, const CustomMultiples& m)
{
    const CustomMultiples s = SanitizeMultiples(m);
    switch (code) {
    case 35: return 60;
    case 36: return 180;
    case 1: return 300;
    case 2: return 900;
    case 3: return 1800;
    case 4: return 3600;
    case 37: return 7200;
    case 38: return 14400;
    case 5: return 86400;
    case 6: return 604800;
    // Nominal lengths: a month counts as 28 days here, and a year (code 8) as 365.
    case 7: return 2419200;
    // Widened before the multiplication, so a large multiple does not overflow int.
    case 16: return int64_t(s.minutes) * 60;
    case 17: return int64_t(s.hours) * 3600;
    case 15: return int64_t(s.days) * 86400;
    case 8: return 31536000;
    default: return 0;
    }
}

int GetPeriodIndex(uint32_t code)
{
    for (int i = 0; i < int(sizeof(kOrder) / sizeof(kOrder[0])); ++i)
        if (kOrder[i] == code)
            return i;
    // One past the last index of kOrder; code 8 ends up here too.
    return 14;
}

PeriodClass GetPeriodClass(uint32_t code)
{
    switch (code) {
    case 5:
    case 6:
    case 15:
        return PeriodClass::kDayBased;
    case 7:
        return PeriodClass::kMonth;
    case 8:
        return PeriodClass::kYear;
    // Unknown codes count as intraday, although PeriodDuration gives them 0.
    default:
        return PeriodClass::kIntraday;
    }
}

bool IsIntradayPeriod(uint32_t code) { return GetPeriodClass(code) == PeriodClass::kIntraday; }

int MultipleOf(uint32_t code, const CustomMultiples& m)
{
    const CustomMultiples s = SanitizeMultiples(m);
    switch (code) {
    case 16: return s.minutes;
    case 17: return s.hours;
    case 15: return s.days;
    default: return 0;
    }
}

}  // namespace kline_period
