#pragma once
// The chart's period codes: bar duration, the index of per-period formula
// parameters and title-strip buttons, and the class that picks date formats
// and linkage. Custom periods 16 (minutes), 17 (hours) and 15 (days) take a
// multiple.

#include <cstdint>

namespace kline_period {

enum class PeriodClass { kIntraday, kDayBased, kMonth, kYear };

struct CustomMultiples {
    int minutes = 8;  // code 16
    int hours = 2;    // code 17
    int days = 5;     // code 15
};

// A configured or restored multiple below 1 reads as the default (0 would
// divide by zero in the overlay's period count).
CustomMultiples SanitizeMultiples(const CustomMultiples& m);
// Seconds of one bar (0 for an unknown code).
int64_t PeriodDuration(uint32_t code, const CustomMultiples& m);
// 0..13 in the order 35, 36, 1, 2, 3, 4, 37, 38, 5, 6, 7, 16, 17, 15; 14 else.
int GetPeriodIndex(uint32_t code);
PeriodClass GetPeriodClass(uint32_t code);
// Not 5, 6, 7, 8 or 15: the periods that take part in linkage.
bool IsIntradayPeriod(uint32_t code);
// The multiple the bar store gets: minutes for 16, hours for 17, days for 15, else 0.
int MultipleOf(uint32_t code, const CustomMultiples& m);

}  // namespace kline_period
