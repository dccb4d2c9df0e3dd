#pragma once
// What the dealer's listeners allow one client and all of them together, so
// a hostile or broken client slows only itself. Read from [limits] of
// dealer.ini; tests scale them down.

#include "server/login_gate.h"
#include "server/market/market_feeds.h"
#include "server/web/web_limits.h"

namespace dealer {

struct DealerLimits {
    LoginLimits logins;
    int connectionsPerListener = 64;  // a full listener drops its oldest connection without a login
    // Trade connections whose login waits for its check: the rest of the
    // listener stays for logged-in clients and new handshakes.
    int waitingLogins = 56;
    int loginDeadlineMs = 30'000;     // trade, message, quote and history connections
    int idleMs = 180'000;
    int marketConnectionsPerName = 16;  // quote or history connections logged in under one name
    // A full market listener's newcomer of the network holding most replaces
    // its own quietest login past this; a connection has as long to log in.
    int marketEvictQuietMs = 2'000;
    int marketConnectionsPerPrefix = 48;  // of one address prefix, each market listener
    int messageEvictQuietMs = 60'000;   // a full message listener closes its quietest login past this
    int historyInFlight = 8;            // requests of one history connection waiting or worked on
    int historyRunningPerConnection = 1;  // so one connection never takes every worker
    int historyInFlightPerPrefix = 128;   // the same of all connections of one address prefix
    int historyQueued = 512;              // of every connection: past it requests are refused at once
    // Minute bars kept in memory for the history answers.
    int64_t historyMinuteBytes = market::MarketFeeds::kDefaultMinuteBytes;
    web::WebLimits web;
};

}  // namespace dealer
