#pragma once
// The history server (17004 in the demo): after the hello and a login by
// name it answers REQ KLine, REQ Tick and REQ Uptrend from the feeds. The
// answers are made on a worker pool and sent back on the server's thread;
// large answers come as several blocks, oldest first.

#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <cstdint>
#include <functional>

#include "server/market/market_connection.h"
#include "server/market/market_feeds.h"

namespace dealer::market {

class HistoryServer : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t kBarsPerBlock = wire::kBarsPerBlock;
    static constexpr std::size_t kTicksPerBlock = 8192;

    HistoryServer(const MarketFeeds& feeds, std::function<int64_t()> clock, QObject* parent = nullptr);
    ~HistoryServer() override;

    bool Listen(quint16 port, QString* error);
    quint16 port() const { return listener_.serverPort(); }
    int liveConnections() const { return listener_.liveConnections(); }
    void DropAll();

private:
    void OnFrame(MarketConnection* c, const protocol::Frame& f);
    // Runs `make` on the pool and sends what it returns on this thread.
    void Answer(MarketConnection* c, std::function<std::vector<std::pair<uint16_t, QByteArray>>()> make,
                uint32_t seq);

    const MarketFeeds& feeds_;
    std::function<int64_t()> clock_;
    MarketListener listener_;
    QThreadPool pool_;
    std::vector<QPointer<MarketConnection>> connections_;
};

}  // namespace dealer::market
