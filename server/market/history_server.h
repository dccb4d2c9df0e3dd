#pragma once
// The history server (17004 in the demo): after the hello and a login by
// name it answers REQ KLine, REQ Tick and REQ Uptrend from the feeds. The
// answers are made on a worker pool, each connection taking its turn, and
// sent back on the server's thread; large answers come as several blocks,
// oldest first. A connection has a few requests in flight at most: more are
// refused with the error frame, and a closed connection's waiting ones dropped.
// It runs on its own thread, so floods of the dealer's other listeners do
// not hold its answers up.

#include <QObject>
#include <QPointer>
#include <QThread>

#include <cstdint>
#include <functional>

#include "server/fair_task_queue.h"
#include "server/market/market_connection.h"
#include "server/market/market_feeds.h"

namespace dealer::market {

struct HistoryWork {
    int inFlight = wire::kHistoryRequestsInFlight;  // requests of one connection waiting or worked on; more are refused
    int inFlightPerPrefix = 128;  // the same of one address prefix's connections together
    int queued = 512;             // the same of every connection together
    int runningPerConnection = 1;
    int threads = 0;   // 0: half the cores, at least 2
};

class HistoryServer : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t kBarsPerBlock = wire::kBarsPerBlock;
    static constexpr std::size_t kTicksPerBlock = 8192;

    HistoryServer(const MarketFeeds& feeds, std::function<int64_t()> clock, MarketLimits limits = {},
                  HistoryWork work = {});
    ~HistoryServer() override;

    // These from any thread but the server's own.
    bool Listen(quint16 port, QString* error);
    quint16 port() const { return port_; }
    int liveConnections() const { return listener_.liveConnections(); }
    // Drops every connection and refuses new ones for `seconds` (the drop
    // itself runs on the server's thread).
    void DropAndRefuse(int seconds);
    int waitingRequests();  // all connections, waiting or worked on

private:
    void DropAll();
    void OnFrame(MarketConnection* c, const protocol::Frame& f);
    // Runs `make` on the pool and sends what it returns on this thread.
    void Answer(MarketConnection* c, std::function<std::vector<std::pair<uint16_t, QByteArray>>()> make,
                uint32_t seq);

    QThread thread_;  // first made, last gone
    const MarketFeeds& feeds_;
    std::function<int64_t()> clock_;
    MarketListener listener_;
    quint16 port_ = 0;
    HistoryWork work_;
    FairTaskQueue queue_;
    std::vector<QPointer<MarketConnection>> connections_;
};

}  // namespace dealer::market
