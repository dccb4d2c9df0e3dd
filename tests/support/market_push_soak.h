#pragma once
// The quote-push soak shared by its test and its benchmark: one client with a
// push set counts every pushed quote and checks that each code's come in time
// order, while a second pages the market and a third asks the history server
// for bars. A product table widened with generated currency pairs gives the
// push set its full 128 codes.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "libs/marketdata/kdata_interface.h"
#include "libs/marketdata/login_server_list.h"
#include "server/product_table.h"
#include "tools/trader-probe/probe_market.h"

namespace market_soak {

// The shipped product table with `extra` generated currency pairs added.
inline QByteArray WideProductsJson(int extra)
{
    QFile f(QStringLiteral(TRADER_DEALER_PRODUCTS));
    QByteArray out;
    QString error;
    if (!f.open(QIODevice::ReadOnly) || !dealer::AddGeneratedCurrencyPairs(f.readAll(), extra, &out, &error))
        return {};
    return out;
}

// Counts what one library hands over; logs in when a server accepts.
class Counter : public probe::QuietCallBack {
public:
    explicit Counter(marketdata::IKDataInterface* lib) : lib_(lib) {}

    std::atomic<bool> ready{false};
    std::atomic<uint64_t> quotes{0}, outOfOrder{0}, pages{0}, barBlocks{0};

    int OnServerState(marketdata::RecordView r) override
    {
        const int32_t state = protocol::market::GetI32(r.data, 0);
        if (state == 1) lib_->Login(QStringLiteral("soak"));
        if (state == 3) ready = true;
        return 0;
    }
    int OnNotifyMarket(marketdata::RecordView r) override
    {
        const uint32_t code = protocol::market::GetU32(r.data, 96), time = protocol::market::GetU32(r.data, 52);
        uint32_t& last = lastTime_[code];
        if (time <= last) ++outOfOrder;
        last = time;
        ++quotes;
        return 0;
    }
    int OnMarket(marketdata::RecordView, int) override
    {
        ++pages;
        return 0;
    }
    int OnKLine(marketdata::RecordView) override
    {
        ++barBlocks;
        return 0;
    }

private:
    marketdata::IKDataInterface* lib_;
    std::unordered_map<uint32_t, uint32_t> lastTime_;  // touched on the library's thread only
};

// Waits while handling the calling thread's events (a server may live there).
inline bool WaitUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

struct Client {
    std::unique_ptr<marketdata::IKDataInterface> lib;
    std::unique_ptr<Counter> counter;
};

inline Client Connect(protocol::market::ServerRole role, int port, const QString& cacheRoot)
{
    Client c;
    c.lib = marketdata::MakeKDataInterface(role, cacheRoot);
    c.counter = std::make_unique<Counter>(c.lib.get());
    c.lib->Init(c.counter.get(), marketdata::BuildLoginServerList(false, {{1, QStringLiteral("127.0.0.1"), port}}));
    return c;
}

struct Result {
    bool logged = false;    // every client logged in
    bool reached = false;   // the pushing client got the pushes asked for
    bool settled = false;   // and then every quote the server pushed
    uint64_t received = 0, serverPushed = 0, outOfOrder = 0, pages = 0, barBlocks = 0;
};

struct Setup {
    int quotePort = 0, historyPort = 0;
    std::vector<uint32_t> codes;  // the push set
    uint64_t pushes = 0;
    QString cacheRoot;
    std::function<void(bool)> setMoving;       // the quote server's clock runs or stands
    std::function<uint64_t()> serverPushed;     // quotes the server pushed so far
    std::function<void(uint64_t)> progress;     // quotes received so far, now and then
    int timeoutMs = 300000;
};

inline Result Run(const Setup& s)
{
    using namespace protocol::market;
    Result r;
    Client pusher = Connect(ServerRole::kQuote, s.quotePort, s.cacheRoot);
    Client pager = Connect(ServerRole::kQuote, s.quotePort, s.cacheRoot);
    Client historian = Connect(ServerRole::kHistory, s.historyPort, s.cacheRoot);
    r.logged = WaitUntil([&] { return pusher.counter->ready && pager.counter->ready && historian.counter->ready; },
                         30000);
    if (r.logged) {
        pusher.lib->SetPushCodes(PushSetRequest{s.codes});
        pager.lib->ReqMarket({1, 0x80301, 1, 0, 0, 500});
        pager.lib->ReqZiXuan({2, {{s.codes.front(), 0}, {s.codes.back(), 0}}});
        s.setMoving(true);
        QElapsedTimer sinceBars;
        sinceBars.start();
        uint32_t requestId = 10;
        r.reached = WaitUntil([&] {
            if (sinceBars.elapsed() >= 100) {  // well under the server's request rate
                historian.lib->ReqKLine({requestId++, 0, s.codes.front(), 0, -300, 35, 0});
                sinceBars.restart();
            }
            if (s.progress) s.progress(pusher.counter->quotes);
            return pusher.counter->quotes >= s.pushes;
        }, s.timeoutMs);
        s.setMoving(false);
        QElapsedTimer stood;  // a push round already under way still lands
        stood.start();
        WaitUntil([&] { return stood.elapsed() >= 200; }, 1000);
        r.settled = WaitUntil([&] { return pusher.counter->quotes == s.serverPushed(); }, 30000);
    }
    for (Client* c : {&pusher, &pager, &historian}) c->lib->Exit();
    r.received = pusher.counter->quotes;
    r.serverPushed = s.serverPushed();
    r.outOfOrder = pusher.counter->outOfOrder;
    r.pages = pager.counter->pages;
    r.barBlocks = historian.counter->barBlocks;
    return r;
}

}  // namespace market_soak
