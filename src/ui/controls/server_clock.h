#pragma once
// The dealer's clock as windows of this folder read it: a function the
// market-data side registers at start-up, answering the server time now
// (seconds since 1970, UTC), or 0 while none has arrived.

#include <cstdint>

using ServerClockFunction = int64_t (*)();

void SetServerClock(ServerClockFunction clock);
// 0 without a registered clock or before the first server time.
int64_t ServerTimeNow();
