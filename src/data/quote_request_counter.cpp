/*
 * Draws ids from one atomic counter; adding 1 to the old value makes the first id 1.
 */
#include "data/quote_request_counter.h"

#include <atomic>

uint32_t QuoteRequestCounter::Next()
{
    static std::atomic<uint32_t> counter{0};
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}
