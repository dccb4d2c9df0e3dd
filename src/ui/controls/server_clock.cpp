/*
 * Holds the registered clock in an atomic pointer, so registering and reading may happen on
 * different threads.
 */
#include "ui/controls/server_clock.h"

#include <atomic>

namespace {
std::atomic<ServerClockFunction> g_clock{nullptr};
}

void SetServerClock(ServerClockFunction clock) { g_clock.store(clock); }

int64_t ServerTimeNow()
{
    const ServerClockFunction clock = g_clock.load();
    return clock ? clock() : 0;
}
