#pragma once
// Which server of each kind the process uses now, for the `current` field of
// speed-test results: the library cannot see the connections itself. The
// login names the first market-data server it hands the market-data
// libraries, the session hub the trade server it logged in to. Thread-safe.
#include <QString>

// An empty host clears the record of that kind.
void SetServerInUse(int kind, const QString& host, int port);
// Host names compare without case.
bool IsServerInUse(int kind, const QString& host, int port);
