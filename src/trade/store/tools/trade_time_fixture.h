#pragma once
// For galleries, benchmarks and tests: a product whose trading time is every
// minute of every day, so trade rules never refuse it for the clock.
#include "trade/store/trade_data.h"

#include <cstdint>

inline void OpenTradingAllWeek(CTradeData& store, uint32_t symbolId)
{
    for (uint8_t day = 0; day < 7; ++day) {
        QMR7_TRADETIME_INFO t;
        t.ID = symbolId * 10 + day;
        t.SymbolID = symbolId;
        t.weekday = day;
        t.startMinute = 0;
        t.endMinute = 1439;
        t.Enable = 1;
        store.SetTradeTime(&t);
    }
}
