#pragma once
// Bar period kinds and the pure time functions of the bar store. Times are
// unsigned seconds since 1970-01-01 UTC; intraday bars carry the end of
// their interval, day bars 00:00 of the trading day.

#include <cstdint>

namespace kline {

// Period kinds; 15, 16 and 17 take a multiple N.
constexpr uint32_t kMinute5 = 1;
constexpr uint32_t kMinute15 = 2;
constexpr uint32_t kMinute30 = 3;
constexpr uint32_t kMinute60 = 4;
constexpr uint32_t kDay = 5;
constexpr uint32_t kWeek = 6;
constexpr uint32_t kMonth = 7;
constexpr uint32_t kYear = 8;
constexpr uint32_t kDaysN = 15;
constexpr uint32_t kMinutesN = 16;
constexpr uint32_t kHoursN = 17;
constexpr uint32_t kMinute1 = 35;
constexpr uint32_t kMinute3 = 36;  // kMinutesN with N = 3
constexpr uint32_t kHour2 = 37;    // kHoursN with N = 2
constexpr uint32_t kHour4 = 38;    // kHoursN with N = 4

// The base periods that follow the pushed quotes, in update order.
constexpr uint32_t kLiveBaseKinds[4] = {kMinute1, kMinute5, kDay, kMinute60};

// Kinds 36-38 become 16/17 with their N; others stay as they are.
void MapKind(uint32_t& kind, uint32_t& n);
bool IsCompositeKind(uint32_t kind);
// The period map key: kind in the low 16 bits, N in the high 16 bits.
inline uint32_t PeriodKey(uint32_t kind, uint32_t n) { return (kind & 0xFFFF) | n << 16; }

uint32_t PeriodSeconds(uint32_t n, uint32_t kind);  // 0 for kinds without a length
uint32_t BaseKindOf(uint32_t kind);
uint32_t BaseBarsPerBar(uint32_t n, uint32_t kind);
uint32_t BarStartTime(uint32_t t, uint32_t n, uint32_t kind);  // floor; t for other kinds and N = 0
uint32_t BarEndTime(uint32_t t, uint32_t n, uint32_t kind);    // ceiling; t for other kinds
// Month 1..12 and year of the UTC date of t plus the data time shift; -1 for 0.
int GetDataMonth(uint32_t t);
int GetDataYear(uint32_t t);

}  // namespace kline
