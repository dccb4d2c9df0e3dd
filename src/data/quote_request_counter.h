#pragma once
// Request ids of the market-data libraries: one program-wide counter from 1.

#include <cstdint>

class QuoteRequestCounter {
public:
    // The next id, from any thread.
    static uint32_t Next();
};

// A window's outstanding request: a store cancels previousId before it sends
// a request with newId.
struct RequestIds {
    uint32_t previousId = 0;
    uint32_t previousMarketKey = 0;  // the market key the previous request asked
    uint32_t newId = 0;
};
