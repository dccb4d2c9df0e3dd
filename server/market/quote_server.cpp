/*
 * Runs the quote service on a worker thread of its own, while QuoteServer passes calls across to
 * it. Each connection has a QuoteClient entry holding the pages and push codes it last asked for.
 * Frames change that entry, and three timers read it to refresh pages, push quotes and send the
 * time. Quotes are computed from MarketFeeds at the clock's current time, so nothing is queued for
 * a slow client. The client list is touched only on the worker thread and has no lock. Listen must
 * succeed before anything is served.
 */
#include "server/market/quote_server.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <map>
#include <set>

#include "server/market/market_connection.h"

namespace dealer::market {

namespace {

// Measured per connection before timed pages and pushes. Direct answers to requests and the server
// time go out regardless.
constexpr qint64 kLagBytes = 256 * 1024;  // pushes wait while this much is unsent

// What one connection has subscribed to. At most one market page and one favourites page are live
// at a time: a new request overwrites the old one, and the has flags tell whether the stored
// request still counts.
struct QuoteClient {
    QPointer<MarketConnection> conn;
    std::vector<uint32_t> pushSet;
    std::map<uint32_t, uint32_t> pushedTime;  // code -> time of the quote last pushed
    bool hasMarket = false;
    wire::MarketRequest market;
    bool hasZiXuan = false;
    wire::ZiXuanRequest zixuan;
};

std::vector<wire::DictRecord> Dictionary(const MarketFeeds& feeds)
{
    std::vector<wire::DictRecord> out;
    // Company ids 1 to 64 map to bits 0 to 63, so id 5 gives bit 4 and a mask of 16. Ids outside
    // that range fall back to bit 0, which keeps the shift below within 64 bits.
    const uint32_t companyBit = feeds.table().group().companyId >= 1 && feeds.table().group().companyId <= 64
                                    ? feeds.table().group().companyId - 1
                                    : 0;
    for (const Product& p : feeds.table().products()) {
        wire::DictRecord d;
        d.codeId = CodeIdOf(p);
        d.marketKey = MarketKeyOf(p);
        d.digits = p.digits;
        // Saturates instead of wrapping: a contract size of 100000 is sent as 65535, where a plain
        // cast would give 34464.
        d.unit = static_cast<uint16_t>(std::min<uint32_t>(p.contractSize, 0xFFFF));
        // This and the three names are cut to one unit less than their field's size.
        d.code = QString::fromStdString(p.code).left(wire::DictRecord::kCodeUnits - 1);
        d.simplifiedName = QString::fromStdString(p.names.zhCN).left(wire::DictRecord::kSimplifiedUnits - 1);
        d.traditionalName = QString::fromStdString(p.names.zhTW).left(wire::DictRecord::kTraditionalUnits - 1);
        d.englishName = QString::fromStdString(p.names.en).left(wire::DictRecord::kEnglishUnits - 1);
        d.companyMask = uint64_t{1} << companyBit;
        out.push_back(d);
    }
    return out;
}

std::vector<wire::SessionRecord> Sessions(const MarketFeeds& feeds)
{
    // The trading day opens where the trading date begins, not at the first
    // session: the terminal lays a day's minute slots out from this minute,
    // so the minutes of one date (its trend points, its day bar) are the
    // slots of one day, the sessions' breaks flat within it.
    std::vector<wire::SessionRecord> out;
    // Both minutes are 1080, the same for every product. A product without sessions gets no record
    // at all.
    for (const Product& p : feeds.table().products())
        if (!p.sessions.empty()) out.push_back({CodeIdOf(p), kTradingDateOpenMinute, kTradingDateOpenMinute});
    return out;
}

wire::SpreadBlock Spreads(const MarketFeeds& feeds)
{
    wire::SpreadBlock b;
    // Three group ids are announced but only the first group is filled, in table order. Products
    // past kMaxItems are left out.
    b.ids = {1, 2, 3};
    for (const Product& p : feeds.table().products())
        if (b.groups[0].size() < wire::SpreadBlock::kMaxItems)
            b.groups[0].push_back({static_cast<double>(p.spread), CodeIdOf(p)});
    return b;
}

// The number a page column sorts by. `applies` turns false for a column without a case here, and
// the caller then sorts by code. Column 8 never depends on this, as SortForPage handles it first.
float SortValue(const wire::QuoteRecord& q, uint16_t column, bool* applies)
{
    *applies = true;
    // The base of the two ratio columns: the previous close, or the open when there is none. If
    // both are 0 the ratios return 0 instead of dividing. With a previous close of 100 and a last
    // of 105, column 14 gives 0.05.
    const float ref = q.prevClose != 0 ? q.prevClose : q.open;
    switch (column) {
    case 1: return q.last;
    case 2: return q.buy;
    case 3: return q.sell;
    case 4: return q.change;
    case 5: return static_cast<float>(q.time);
    case 6: return q.currentVolume;
    case 7: return q.volume;
    case 9: return q.open;
    case 10: return q.high;
    case 11: return q.low;
    case 12: return q.prevClose;
    case 14: return ref != 0 ? (q.last - ref) / ref : 0;
    case 17: return ref != 0 ? (q.high - q.low) / ref : 0;
    default: *applies = false; return 0;
    }
}

// Shorter codes come first, then byte order, so "9" sorts before "10". It also breaks ties in the
// other sorts, which keeps rows with equal values in the same order from one refresh to the next.
bool CodeBefore(const Product* a, const Product* b)
{
    if (a->code.size() != b->code.size()) return a->code.size() < b->code.size();
    return a->code < b->code;
}

}  // namespace

std::vector<const Product*> SortForPage(const MarketFeeds& feeds, std::vector<const Product*> products,
                                        uint16_t column, int64_t now)
{
    // The English name is text and has no float value, so this column is sorted apart from
    // SortValue.
    if (column == 8) {
        std::sort(products.begin(), products.end(), [](const Product* a, const Product* b) {
            return a->names.en != b->names.en ? a->names.en < b->names.en : CodeBefore(a, b);
        });
        return products;
    }
    bool applies = false;
    // Probes with an empty quote just to learn whether the column is known, before any real quote
    // is computed.
    SortValue({}, column, &applies);
    if (!applies) {
        std::sort(products.begin(), products.end(), CodeBefore);
        return products;
    }
    // Each product's value is computed once up front. Calling QuoteAt inside the comparison would
    // repeat the work many times over.
    std::vector<std::pair<float, const Product*>> keyed;
    for (const Product* p : products) {
        bool ok = false;
        keyed.push_back({SortValue(feeds.QuoteAt(*p, now), column, &ok), p});
    }
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : CodeBefore(a.second, b.second);
    });
    for (std::size_t i = 0; i < keyed.size(); ++i) products[i] = keyed[i].second;
    return products;
}

// Owns the listener, the timers and the client list, all used on the thread it was moved to. The
// two atomic counters are the exception, since QuoteServer reads them from the caller's thread.
class QuoteServerWorker : public QObject {
public:
    QuoteServerWorker(const MarketFeeds& feeds, std::function<int64_t()> clock, QuoteServer::Options options,
                      MarketLimits limits)
        : feeds_(feeds), clock_(std::move(clock)), options_(options), limits_(limits)
    {
    }

    // Must run on the worker's thread, because the listener and timers created here belong to the
    // thread that creates them. If the port can't be opened it returns before any timer starts.
    bool Start(quint16 port, QString* error)
    {
        listener_ = new MarketListener(wire::ServerRole::kQuote, "quote", limits_, this);
        connect(listener_, &MarketListener::connectionOpened, this, [this](MarketConnection* c) { OnOpened(c); });
        if (!listener_->Open(port, error)) return false;
        auto every = [this](int ms, auto fn) {
            auto* t = new QTimer(this);
            // Qt's default coarse timers may be off by about 5 percent; precise ones hold the push
            // rate more closely.
            t->setTimerType(Qt::PreciseTimer);
            connect(t, &QTimer::timeout, this, fn);
            t->start(ms);
        };
        every(options_.pushIntervalMs, [this] { Push(); });
        every(options_.refreshIntervalMs, [this] { Refresh(); });
        every(options_.serverTimeIntervalMs, [this] { SendServerTime(); });
        // Seeded with today's date so that the first Refresh doesn't take the start for a new
        // trading day.
        tradingDate_ = TradingDate(clock_());
        return true;
    }

    quint16 port() const { return listener_ ? listener_->serverPort() : 0; }
    std::atomic<int> live{0};
    std::atomic<uint64_t> pushed{0};

    MarketListener* listener() const { return listener_; }

    void DropAll()
    {
        // Walks a copy, because Abort can lead to the closed handler, which erases from clients_
        // and would invalidate the loop. A connection deleted meanwhile shows as null in the copy.
        for (QuoteClient& c : std::vector<QuoteClient>(clients_))
            if (c.conn) c.conn->Abort(QStringLiteral("dropped by the dealer"));
    }

private:
    void OnOpened(MarketConnection* c)
    {
        ++live;
        clients_.push_back({c, {}, {}, false, {}, false, {}});
        connect(c, &MarketConnection::frameReceived, this, [this, c](const protocol::Frame& f) { OnFrame(c, f); });
        // Removes the entry by pointer and also sweeps out any whose connection is already gone.
        // The erase moves later entries, so pointers into clients_ don't survive it.
        connect(c, &MarketConnection::closed, this, [this, c] {
            --live;
            clients_.erase(std::remove_if(clients_.begin(), clients_.end(),
                                          [c](const QuoteClient& q) { return q.conn.isNull() || q.conn == c; }),
                           clients_.end());
        });
    }

    // The result points into the vector, so use it only within the current call: the next
    // connection opened or closed may move the entries.
    QuoteClient* Find(MarketConnection* c)
    {
        for (QuoteClient& q : clients_)
            if (q.conn == c) return &q;
        return nullptr;
    }

    // Handles one request of a client. A body that doesn't decode, or an unknown code, ends the
    // connection instead of being answered with an error.
    void OnFrame(MarketConnection* c, const protocol::Frame& f)
    {
        QuoteClient* q = Find(c);
        if (!q) return;
        const auto bad = [c, &f] { c->Abort(QStringLiteral("bad body of request 0x%1").arg(f.code, 0, 16)); };
        switch (f.code) {
        case wire::kReqHeartbeat:
            if (!f.body.isEmpty()) return bad();
            c->Send(wire::kReqHeartbeat, f.seq, {});
            return;
        case wire::kReqLogin: {
            wire::LoginRequest r;
            // A second login on the same connection is treated like a malformed one.
            if (!wire::Decode(f.body, r) || c->loggedIn()) return bad();
            if (listener_->TakeLogin(c, r.userName)) SendWelcome(*q);
            return;
        }
        case wire::kReqMarket: {
            wire::MarketRequest r;
            if (!wire::Decode(f.body, r)) return bad();
            // The stored count is capped as well, so the later refreshes of this page keep to the
            // same limit.
            r.count = std::min<uint16_t>(r.count, wire::kMaxPageCount);
            q->market = r;
            q->hasMarket = true;
            SendMarketPage(*q, clock_());
            return;
        }
        case wire::kReqZiXuan: {
            wire::ZiXuanRequest r;
            if (!wire::Decode(f.body, r)) return bad();
            q->zixuan = r;
            q->hasZiXuan = true;
            SendZiXuanPage(*q, clock_());
            return;
        }
        case wire::kReqCancel: {
            wire::CancelRequest r;
            if (!wire::Decode(f.body, r)) return bad();
            // The id is checked against both subscriptions, and one that matches neither is
            // ignored. Only the flag is cleared; the stored request stays but is no longer read.
            if (q->hasMarket && q->market.requestId == r.requestId) q->hasMarket = false;
            if (q->hasZiXuan && q->zixuan.requestId == r.requestId) q->hasZiXuan = false;
            return;
        }
        case wire::kReqPushSet: {
            wire::PushSetRequest r;
            if (!wire::Decode(f.body, r)) return bad();
            // The new set replaces the old one whole. Unknown and repeated codes are dropped here,
            // and Push relies on that when it dereferences the product lookup.
            q->pushSet.clear();
            for (uint32_t code : r.codeIds)
                if (feeds_.FindByCodeId(code) && std::find(q->pushSet.begin(), q->pushSet.end(), code) == q->pushSet.end())
                    q->pushSet.push_back(code);
            // Forgetting the times makes the next Push send the current quote of each code, even
            // if it hasn't changed since the previous set.
            q->pushedTime.clear();
            return;
        }
        default:
            c->Abort(QStringLiteral("unexpected request 0x%1").arg(f.code, 0, 16));
        }
    }

    void SendWelcome(QuoteClient& q)
    {
        MarketConnection* c = q.conn;
        c->Send(wire::kAnsLoginState, 0, wire::Encode(wire::LoginStateRecord{0, 0, 0}));
        c->Send(wire::kAnsServerState, 0, wire::Encode(wire::ServerStateRecord{3, 1, 0}));
        c->Send(wire::kAnsDict, 0, wire::EncodeDict(Dictionary(feeds_)), true);
        wire::BourseRecord bourse;
        // Cut by bytes of UTF-8, not characters, to at most 19.
        const QByteArray name = QByteArray::fromStdString(feeds_.table().group().company).left(19);
        std::copy(name.begin(), name.end(), bourse.info.begin());
        bourse.bourseId = 1;
        c->Send(wire::kAnsBourse, 0, wire::EncodeBourses({bourse}));
        c->Send(wire::kAnsSessions, 0, wire::EncodeSessions(Sessions(feeds_)));
        c->Send(wire::kAnsSpread, 0, wire::Encode(Spreads(feeds_)));
        c->Send(wire::kAnsDataSourceState, 0, wire::EncodeInt(1));
        c->Send(wire::kAnsServerTime, 0, wire::EncodeInt(static_cast<int32_t>(clock_())));
    }

    void SendMarketPage(QuoteClient& q, int64_t now)
    {
        const wire::MarketRequest& r = q.market;
        // The top byte of the key is masked off, so 0x01080301 selects 0x80301, and the page
        // echoes the masked key.
        std::vector<const Product*> sorted =
            SortForPage(feeds_, feeds_.ProductsOfKey(r.marketKey & 0xFFFFFF), r.sequence, now);
        // Reverses the full list before the page is cut, so descending pages start from the
        // largest value. Ties come out in reverse code order too.
        if (r.order == 2) std::reverse(sorted.begin(), sorted.end());
        wire::MarketPage page{r.marketKey & 0xFFFFFF, r.sequence, r.order, r.start, {}};
        // With 25 products, a start of 20 and a count of 10, rows 20 to 24 are sent. A start past
        // the end sends an empty page.
        for (std::size_t i = r.start; i < sorted.size() && page.quotes.size() < r.count; ++i)
            page.quotes.push_back(feeds_.QuoteAt(*sorted[i], now));
        q.conn->Send(wire::kAnsMarketPage, r.requestId, wire::Encode(page), true);
    }

    void SendZiXuanPage(QuoteClient& q, int64_t now)
    {
        wire::MarketPage page{255, 0, 0, 0, {}};
        // Keeps the client's own order. Unknown codes are skipped, so the page can hold fewer
        // quotes than pairs were asked for.
        for (const wire::CodeTypePair& pair : q.zixuan.pairs) {
            if (page.quotes.size() >= wire::kMaxPageCount) break;
            if (const Product* p = feeds_.FindByCodeId(pair.codeId)) page.quotes.push_back(feeds_.QuoteAt(*p, now));
        }
        q.conn->Send(wire::kAnsMarketPage, q.zixuan.requestId, wire::Encode(page), true);
    }

    void Refresh()
    {
        const int64_t now = clock_();
        const int64_t date = TradingDate(now);
        // TradingDate moves on at 18:00 UTC, so the first round at or after that time sees the
        // change, and only that round does.
        const bool newDay = date != tradingDate_;
        tradingDate_ = date;
        for (QuoteClient& q : clients_) {
            if (!q.conn || !q.conn->loggedIn() || q.conn->closing()) continue;
            // Sent ahead of the lag check: tradingDate_ has already moved on, so a lagging client
            // skipped here would not get the notice later.
            if (newDay) q.conn->Send(wire::kAnsMarketState, 0, wire::Encode(wire::MarketStateNotice{8, 2}));
            if (q.conn->bytesToWrite() > kLagBytes) continue;
            if (q.hasMarket) SendMarketPage(q, now);
            if (q.hasZiXuan) SendZiXuanPage(q, now);
        }
    }

    // Sends each client the quotes of its push set that changed since its last round. A skipped
    // client's pushedTime stays as it was, so when it catches up it gets one current quote per
    // code, not the ones in between.
    void Push()
    {
        const int64_t now = clock_();
        std::map<uint32_t, wire::QuoteRecord> quotes;  // one computation per code a round
        for (QuoteClient& q : clients_) {
            if (!q.conn || !q.conn->loggedIn() || q.conn->closing() || q.pushSet.empty()) continue;
            if (q.conn->bytesToWrite() > kLagBytes) continue;  // latest wins once it catches up
            std::vector<wire::QuoteRecord> batch;
            for (uint32_t code : q.pushSet) {
                const Product& product = *feeds_.FindByCodeId(code);
                // Checked every round, so a product withdrawn while it is in a push set simply
                // stops being sent.
                if (feeds_.Withdrawn(product)) continue;
                auto it = quotes.find(code);
                if (it == quotes.end()) it = quotes.emplace(code, feeds_.QuoteAt(product, now)).first;
                uint32_t& sent = q.pushedTime[code];
                // The quote's time stands for its version: if 1000 was sent and the quote still
                // says 1000, nothing goes out. A code not yet pushed starts at 0.
                if (sent == it->second.time) continue;
                sent = it->second.time;
                batch.push_back(it->second);
            }
            if (batch.empty()) continue;
            q.conn->Send(wire::kAnsPushQuotes, 0, wire::EncodeQuotes(batch));
            // Counts quotes only, not the buy/sell reports that follow them.
            pushed += batch.size();
            for (const wire::QuoteRecord& rec : batch)
                q.conn->Send(wire::kAnsBuySell, 0, wire::Encode(feeds_.DepthAt(*feeds_.FindByCodeId(rec.codeId), now)));
        }
    }

    void SendServerTime()
    {
        // Encoded once, then sent to every logged-in client, even one over kLagBytes.
        const QByteArray body = wire::EncodeInt(static_cast<int32_t>(clock_()));
        for (QuoteClient& q : clients_)
            if (q.conn && q.conn->loggedIn()) q.conn->Send(wire::kAnsServerTime, 0, body);
    }

    // Held by reference, so the feeds must outlive the server.
    const MarketFeeds& feeds_;
    std::function<int64_t()> clock_;
    QuoteServer::Options options_;
    MarketLimits limits_;
    MarketListener* listener_ = nullptr;
    std::vector<QuoteClient> clients_;
    int64_t tradingDate_ = 0;
};

QuoteServer::QuoteServer(const MarketFeeds& feeds, std::function<int64_t()> clock)
    : QuoteServer(feeds, std::move(clock), Options{})
{
}

QuoteServer::QuoteServer(const MarketFeeds& feeds, std::function<int64_t()> clock, Options options,
                         MarketLimits limits)
{
    thread_.setObjectName(QStringLiteral("quote-server"));
    // Created without a parent, since Qt won't move an object that has one to another thread.
    worker_ = new QuoteServerWorker(feeds, std::move(clock), options, limits);
    worker_->moveToThread(&thread_);
    thread_.start();
}

QuoteServer::~QuoteServer()
{
    // The worker is deleted on its own thread, where its timers and listener live. This has to
    // come before quit, because the queued call needs the event loop still running. Destroying the
    // server from that same thread would deadlock.
    QMetaObject::invokeMethod(worker_, [this] { delete worker_; }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

bool QuoteServer::Listen(quint16 port, QString* error)
{
    bool ok = false;
    // Blocks until Start has finished, which is why the lambda may capture locals by reference and
    // why port_ is set by the time this returns.
    QMetaObject::invokeMethod(
        worker_, [&] { ok = worker_->Start(port, error); port_ = worker_->port(); }, Qt::BlockingQueuedConnection);
    return ok;
}

int QuoteServer::liveConnections() const { return worker_->live.load(); }

uint64_t QuoteServer::pushedQuotes() const { return worker_->pushed.load(); }

void QuoteServer::DropAndRefuse(int seconds)
{
    // Refusal starts before the drop, so clients that reconnect at once are already turned away.
    // Seconds become milliseconds: 5 gives 5000.
    if (MarketListener* l = worker_->listener()) l->RefuseFor(seconds * 1000);
    DropAll();
}

void QuoteServer::DropAll()
{
    // Returns once the worker has gone through all its connections. Calling it from the worker's
    // thread would deadlock.
    QMetaObject::invokeMethod(worker_, [this] { worker_->DropAll(); }, Qt::BlockingQueuedConnection);
}

}  // namespace dealer::market
