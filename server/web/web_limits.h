#pragma once
// Bounds of the web services and the admin interface.

#include <cstddef>
#include <cstdint>

namespace dealer::web {

struct WebLimits {
    size_t maxBody = 20 * 1024 * 1024;  // uploads
    size_t maxAdminBody = 256 * 1024;
    int readTimeoutSeconds = 5;
    int writeTimeoutSeconds = 5;
    int threads = 8;
    int adminThreads = 4;  // a pool of its own: the admin stays reachable while the web pool is busy
    // The TLS handshake and the request head together, from the connection or
    // the end of the previous answer on it; not a time-out per read.
    int headDeadlineMs = 10'000;
    size_t maxHeadBytes = 64 * 1024;  // request line and header lines; past it or the count: 431
    int maxHeaderCount = 100;
    int keepAliveRequests = 100;  // per connection
    int connectionsPerPeer = 16;
    int maxConnections = 256;  // each front; when full the one that got least far is closed
    // Admin connections only the dealer's own host (127.0.0.1, ::1) may
    // take: other peers fill the rest at most.
    int adminOwnHostSlots = 16;
    // What clients leave on disk: log uploads and statistics records, each
    // within a total and an age.
    int64_t uploadQuotaBytes = int64_t{1} << 30;
    int64_t recordQuotaBytes = int64_t{256} << 20;
    int maxAgeDays = 30;
};

}  // namespace dealer::web
