/*
 * Keeps one host and port per server kind behind a mutex, so different threads can record a server
 * and ask about it.
 */
#include "libs/speedtest/server_in_use.h"

#include "libs/speedtest/speed_test.h"

#include <mutex>

namespace {

struct InUse {
    QString host;
    int port = 0;
};

std::mutex g_mutex;
InUse g_inUse[2];

// The kinds double as array indices 0 and 1; any other gives null, which setting ignores and
// asking answers with false.
InUse* Slot(int kind)
{
    return kind == kSpeedTestTradeServers || kind == kSpeedTestMarketServers ? &g_inUse[kind] : nullptr;
}

}  // namespace

void SetServerInUse(int kind, const QString& host, int port)
{
    std::lock_guard lock(g_mutex);
    if (InUse* slot = Slot(kind))
        *slot = {host, host.isEmpty() ? 0 : port};
}

bool IsServerInUse(int kind, const QString& host, int port)
{
    std::lock_guard lock(g_mutex);
    const InUse* slot = Slot(kind);
    return slot && !slot->host.isEmpty() && slot->port == port &&
           slot->host.compare(host, Qt::CaseInsensitive) == 0;
}
