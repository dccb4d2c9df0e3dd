#pragma once
// The quote server (17003 in the demo): after the hello and a login by name
// it sends the login state, server state 3, the dictionary, the exchange,
// session and spread records, the data-source state and the server time
// (again every 10 s). Market pages and favourites pages are answered and
// refreshed once a second until cancelled or replaced; the push set brings
// the quotes of its codes at the push rate with their buy/sell reports. It
// runs on its own thread; a client that lags gets the latest quote of each
// code when it catches up, never a growing queue.

#include <QObject>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <functional>

#include "server/market/market_connection.h"
#include "server/market/market_feeds.h"

namespace dealer::market {

class QuoteServerWorker;

class QuoteServer {
public:
    struct Options {
        int pushIntervalMs = 250;
        int refreshIntervalMs = 1000;
        int serverTimeIntervalMs = 10000;
    };

    QuoteServer(const MarketFeeds& feeds, std::function<int64_t()> clock);
    QuoteServer(const MarketFeeds& feeds, std::function<int64_t()> clock, Options options,
                MarketLimits limits = {});
    ~QuoteServer();
    QuoteServer(const QuoteServer&) = delete;
    QuoteServer& operator=(const QuoteServer&) = delete;

    bool Listen(quint16 port, QString* error);
    quint16 port() const { return port_; }
    int liveConnections() const;
    // Quotes pushed since the start, all clients together.
    uint64_t pushedQuotes() const;
    // Drops every connection (an admin or a test cutting the link).
    void DropAll();
    // Drops every connection and refuses new ones for `seconds` (any thread).
    void DropAndRefuse(int seconds);

private:
    QThread thread_;
    QuoteServerWorker* worker_ = nullptr;
    quint16 port_ = 0;
};

// The sort of a market page: by column, then by code; products a column does
// not apply to by code.
std::vector<const Product*> SortForPage(const MarketFeeds& feeds, std::vector<const Product*> products,
                                        uint16_t column, int64_t now);

}  // namespace dealer::market
