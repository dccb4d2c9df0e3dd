// The market-data libraries against the dealer's quote and history servers
// on loopback, and the feeds they serve.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <atomic>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <span>

#include "dealer_fixture.h"
#include "libs/marketdata/kdata_interface.h"
#include "libs/marketdata/kline_cache_file.h"
#include "libs/marketdata/login_server_list.h"
#include "server/market/bar_summary_file.h"
#include "server/market/history_server.h"
#include "server/market/market_feeds.h"
#include "server/market/quote_server.h"
#include "src/platform/app_paths.h"
#include "tests/support/market_push_soak.h"

using namespace dealer;
using namespace dealer::market;
using namespace protocol::market;
using marketdata::RecordView;

namespace {

struct Call {
    int slot;
    QByteArray bytes;
    QThread* thread;
};

// Records every callback; optionally logs in when a server accepts a login.
class Recorder : public marketdata::IKDataCallBack {
public:
    std::function<void(const Call&)> onCall;

    std::vector<Call> Calls()
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    std::vector<Call> Of(int slot)
    {
        std::vector<Call> out;
        for (const Call& c : Calls())
            if (c.slot == slot) out.push_back(c);
        return out;
    }
    void Clear()
    {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }

#define RECORD_SLOT(n, name) \
    int name(RecordView r) override { return Add(n, r); }
    RECORD_SLOT(0, OnNotifyMarket)
    RECORD_SLOT(2, OnKLine)
    RECORD_SLOT(3, OnPriPriceFeed)
    RECORD_SLOT(4, OnTick)
    RECORD_SLOT(5, OnFinance)
    RECORD_SLOT(6, OnDict)
    RECORD_SLOT(7, OnUptrend)
    RECORD_SLOT(8, OnServerTime)
    RECORD_SLOT(9, OnServerState)
    RECORD_SLOT(10, OnBourseInfo)
    RECORD_SLOT(11, OnBuySell)
    RECORD_SLOT(12, OnSnapShotMarket)
    RECORD_SLOT(13, OnLoginState)
    RECORD_SLOT(14, OnSpreadInfo)
    RECORD_SLOT(15, OnNotifyMarketState)
    RECORD_SLOT(16, OnNotifySnapshot)
    RECORD_SLOT(17, OnPastDictNotify)
    RECORD_SLOT(18, OnNominalPrice)
    RECORD_SLOT(19, OnFairPrice)
    RECORD_SLOT(20, OnJiesuanPrice)
    RECORD_SLOT(21, OnDataSrcState)
    RECORD_SLOT(22, OnNetFlow)
    RECORD_SLOT(23, OnPackageNum)
    RECORD_SLOT(24, OnSessionInfo)
#undef RECORD_SLOT
    int OnMarket(RecordView r, int) override { return Add(1, r); }

private:
    int Add(int slot, RecordView r)
    {
        Call c{slot, QByteArray(reinterpret_cast<const char*>(r.data), static_cast<qsizetype>(r.size)),
               QThread::currentThread()};
        {
            std::lock_guard lock(mutex_);
            calls_.push_back(c);
        }
        if (onCall) onCall(c);
        return 0;
    }
    std::mutex mutex_;
    std::vector<Call> calls_;
};

bool WaitFor(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

int32_t StateOf(const Call& c) { return GetI32(reinterpret_cast<const uint8_t*>(c.bytes.constData()), 0); }

class MarketServers : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(ProductTable::Load(ProductsJson(), test::kWednesday, &table_, &error)) << error.toStdString();
        prices_ = std::make_unique<PriceEngine>(table_);
        feeds_ = std::make_unique<MarketFeeds>(table_, *prices_);
        const auto clock = [this] { return now_.load(); };
        QuoteServer::Options fast;
        fast.pushIntervalMs = 20;
        fast.refreshIntervalMs = 100;
        quote_ = std::make_unique<QuoteServer>(*feeds_, clock, fast);
        history_ = std::make_unique<HistoryServer>(*feeds_, clock);
        ASSERT_TRUE(quote_->Listen(0, &error)) << error.toStdString();
        ASSERT_TRUE(history_->Listen(0, &error)) << error.toStdString();
    }

    // The shipped table; a fixture may add products of its own.
    virtual QByteArray ProductsJson()
    {
        QFile f(QStringLiteral(TRADER_DEALER_PRODUCTS));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QByteArray ServerList()
    {
        // A placeholder host, then the history server (the wrong role for
        // quotes), then the quote server; and the reverse for history.
        return marketdata::BuildLoginServerList(true, {{1, "0.0.0.0", quote_->port()},
                                                       {2, "127.0.0.1", quote_->port()},
                                                       {1, "127.0.0.1", history_->port()},
                                                       {1, "127.0.0.1", quote_->port()}});
    }

    // Logs in from inside callback 9, as the terminal does.
    std::unique_ptr<marketdata::IKDataInterface> Open(ServerRole role, Recorder& rec)
    {
        auto lib = marketdata::MakeKDataInterface(role, cacheDir_.path());
        auto* raw = lib.get();
        rec.onCall = [raw](const Call& c) {
            if (c.slot == 9 && StateOf(c) == 1) raw->Login(QStringLiteral("trader"));
        };
        EXPECT_EQ(lib->Init(&rec, ServerList()), 0);
        EXPECT_TRUE(WaitFor([&] {
            for (const Call& c : rec.Of(9))
                if (StateOf(c) == 3) return true;
            return false;
        }));
        return lib;
    }

    std::atomic<int64_t> now_{test::kWednesday};
    ProductTable table_;
    std::unique_ptr<PriceEngine> prices_;
    std::unique_ptr<MarketFeeds> feeds_;
    std::unique_ptr<QuoteServer> quote_;
    std::unique_ptr<HistoryServer> history_;
    QTemporaryDir cacheDir_;
};

uint32_t Code(const char* market) { return CodeIdFromString(market); }

}  // namespace

TEST_F(MarketServers, QuoteLibraryLogsInThenGetsTheDictionaryPagesAndPushesOnItsOwnThread)
{
    Recorder rec;
    auto lib = Open(ServerRole::kQuote, rec);
    ASSERT_TRUE(WaitFor([&] { return !rec.Of(8).empty(); }));
    // States 1, then the login state, then 3; all on one thread that is not ours.
    std::vector<int> order;
    for (const Call& c : rec.Calls())
        if (c.slot == 9 || c.slot == 13) order.push_back(c.slot == 13 ? 13 : StateOf(c));
    EXPECT_EQ(order, (std::vector<int>{1, 13, 3}));
    std::vector<DictRecord> dict;
    ASSERT_TRUE(DecodeDict(rec.Of(6).at(0).bytes, dict));
    EXPECT_EQ(dict.size(), table_.products().size());
    EXPECT_EQ(rec.Of(24).size(), table_.products().size());
    EXPECT_EQ(rec.Of(14).size(), 1u);
    EXPECT_EQ(StateOf(rec.Of(21).at(0)), 1);

    // A page sorted by last price, then the same counted from the end.
    ASSERT_EQ(lib->ReqMarket({11, kKeyCurrencyPairs, 1, 0, 0, 800}), 0);
    ASSERT_EQ(lib->ReqMarket({12, kKeyCurrencyPairs, 1, 2, 0, 3}), 0);
    // The first page is pushed again while it stays asked for: each answer
    // is told by its order, not by where it came.
    MarketPage up, down;
    ASSERT_TRUE(WaitFor([&] {
        bool gotUp = false, gotDown = false;
        for (const Call& c : rec.Of(1)) {
            MarketPage page;
            if (!Decode(c.bytes, page)) continue;
            if (page.order == 2) {
                down = page;
                gotDown = true;
            } else if (!gotUp) {
                up = page;
                gotUp = true;
            }
        }
        return gotUp && gotDown;
    }));
    ASSERT_EQ(up.quotes.size(), feeds_->ProductsOfKey(kKeyCurrencyPairs).size());
    for (size_t i = 1; i < up.quotes.size(); ++i) EXPECT_LE(up.quotes[i - 1].last, up.quotes[i].last);
    ASSERT_EQ(down.quotes.size(), 3u);
    EXPECT_EQ(down.quotes[0].codeId, up.quotes.back().codeId);
    for (const QuoteRecord& q : up.quotes) {
        EXPECT_GE(q.buy, q.sell);
        EXPECT_EQ(q.marketKey >> 16, 8u);
    }
    // The newest request refreshes until cancelled.
    ASSERT_TRUE(WaitFor([&] { return rec.Of(1).size() >= 4; }));
    lib->ReqCancel({kKeyCurrencyPairs, 0, 12});
    // A favourites page answered after the cancel shows the server has it.
    auto pagesOf = [&](uint32_t key) {
        size_t n = 0;
        for (const Call& c : rec.Of(1)) n += GetU32(reinterpret_cast<const uint8_t*>(c.bytes.constData()), 0) == key;
        return n;
    };
    ASSERT_EQ(lib->ReqZiXuan({30, {{Code("101"), kKeyPreciousMetals}, {Code("????"), 0}}}), 0);
    ASSERT_TRUE(WaitFor([&] { return pagesOf(255) > 0; }));
    const size_t pages = pagesOf(kKeyCurrencyPairs);
    QThread::msleep(300);
    EXPECT_EQ(pagesOf(kKeyCurrencyPairs), pages);
    MarketPage favourites;
    ASSERT_TRUE(Decode(rec.Of(1).back().bytes, favourites));
    ASSERT_EQ(favourites.quotes.size(), 1u);  // the unknown code is skipped
    lib->ReqCancel({0, 0, 30});

    // Pushes of exactly the codes of the push set, as the price moves.
    PushSetRequest push;
    push.codeIds = {Code("101"), Code("1001"), Code("NOPE")};
    ASSERT_EQ(lib->SetPushCodes(push), 0);
    now_ += 5;
    ASSERT_TRUE(WaitFor([&] { return rec.Of(0).size() >= 2 && rec.Of(11).size() >= 2; }));
    now_ += 5;
    ASSERT_TRUE(WaitFor([&] { return rec.Of(0).size() >= 4; }));
    for (const Call& c : rec.Of(0)) {
        QuoteRecord q;
        ASSERT_TRUE(Decode(c.bytes, q));
        EXPECT_TRUE(q.codeId == Code("101") || q.codeId == Code("1001"));
        const Product* p = feeds_->FindByCodeId(q.codeId);
        // The buy price is what the trade server fills at.
        EXPECT_FLOAT_EQ(q.buy, static_cast<float>(prices_->QuoteAt(*p, q.time).ask));
    }
    push.codeIds.assign(129, Code("101"));
    EXPECT_EQ(lib->SetPushCodes(push), -1);

    QThread* libThread = rec.Calls().front().thread;
    EXPECT_NE(libThread, QThread::currentThread());
    for (const Call& c : rec.Calls()) EXPECT_EQ(c.thread, libThread);

    // After Exit nothing more arrives.
    EXPECT_EQ(lib->Exit(), 0);
    const size_t all = rec.Calls().size();
    now_ += 5;
    QThread::msleep(200);
    EXPECT_EQ(rec.Calls().size(), all);
    EXPECT_EQ(lib->ReqMarket({13, kKeyCurrencyPairs, 0, 0, 0, 5}), -1);
}

TEST_F(MarketServers, ADroppedLinkReportsFourThenOneAndLogsInAgain)
{
    Recorder rec;
    auto lib = Open(ServerRole::kQuote, rec);
    rec.Clear();
    quote_->DropAll();
    ASSERT_TRUE(WaitFor([&] {
        for (const Call& c : rec.Of(9))
            if (StateOf(c) == 3) return true;
        return false;
    }));
    std::vector<int> states;
    for (const Call& c : rec.Of(9)) states.push_back(StateOf(c));
    EXPECT_EQ(states, (std::vector<int>{4, 1, 3}));
}

// The shipped table has fewer products than a push set holds: this one
// adds currency pairs until it has more.
class MarketServersWideTable : public MarketServers {
protected:
    QByteArray ProductsJson() override { return market_soak::WideProductsJson(120); }
};

TEST_F(MarketServersWideTable, APushSetOf128CodesBringsPushesOfExactlyThose)
{
    ASSERT_GT(table_.products().size(), 129u);
    Recorder rec;
    auto lib = Open(ServerRole::kQuote, rec);
    PushSetRequest push;
    for (const Product& p : table_.products())
        if (push.codeIds.size() < kMaxPushCodes) push.codeIds.push_back(CodeIdOf(p));
    ASSERT_EQ(lib->SetPushCodes(push), 0);
    const std::set<uint32_t> asked(push.codeIds.begin(), push.codeIds.end());
    ASSERT_EQ(asked.size(), 128u);
    const auto pushed = [&] {
        std::set<uint32_t> codes;
        for (const Call& c : rec.Of(0)) codes.insert(GetU32(reinterpret_cast<const uint8_t*>(c.bytes.constData()), 96));
        return codes;
    };
    now_ += 5;
    ASSERT_TRUE(WaitFor([&] { return pushed().size() >= asked.size(); })) << pushed().size();
    EXPECT_EQ(pushed(), asked);
    push.codeIds.push_back(CodeIdOf(table_.products().back()));
    EXPECT_EQ(lib->SetPushCodes(push), -1);
    lib->Exit();
}

// Counted, not timed: every pushed quote arrives, each code's in time order,
// while other clients page and ask history; the connections close after.
TEST_F(MarketServersWideTable, AMillionPushesAtTheTopRateAllArriveInOrder)
{
    std::atomic<bool> moving{false};
    std::atomic<int64_t> clock{test::kWednesday};
    QuoteServer::Options top;
    top.pushIntervalMs = 0;
    top.refreshIntervalMs = 100;
    QuoteServer soak(*feeds_, [&] { return moving ? clock += PriceEngine::kQuoteStepSeconds : clock.load(); }, top);
    QString error;
    ASSERT_TRUE(soak.Listen(0, &error)) << error.toStdString();
    const int firstQuote = soak.liveConnections(), firstHistory = history_->liveConnections();

    market_soak::Setup setup;
    setup.quotePort = soak.port();
    setup.historyPort = history_->port();
    for (const Product& p : table_.products())
        if (setup.codes.size() < kMaxPushCodes && p.sessionGroup == kGeneratedPairGroup)
            setup.codes.push_back(CodeIdOf(p));
    setup.pushes = 1'000'000;
    setup.cacheRoot = cacheDir_.path();
    setup.setMoving = [&](bool on) { moving = on; };
    setup.serverPushed = [&] { return soak.pushedQuotes(); };
    const market_soak::Result r = market_soak::Run(setup);
    ASSERT_TRUE(r.logged);
    EXPECT_TRUE(r.reached) << r.received;
    EXPECT_TRUE(r.settled);
    EXPECT_GE(r.received, 1'000'000u);
    EXPECT_EQ(r.received, r.serverPushed);
    EXPECT_EQ(r.outOfOrder, 0u);
    EXPECT_GT(r.pages, 0u);
    EXPECT_GT(r.barBlocks, 0u);
    EXPECT_TRUE(market_soak::WaitUntil(
        [&] { return soak.liveConnections() == firstQuote && history_->liveConnections() == firstHistory; }, 10000));
}

TEST_F(MarketServers, ANewTradingDayIsAnnounced)
{
    now_ = test::kWednesday + 16 * 3600 - 1;  // 17:59:59 UTC: the last second of the date
    Recorder rec;
    auto lib = Open(ServerRole::kQuote, rec);
    QThread::msleep(250);
    EXPECT_TRUE(rec.Of(15).empty());
    now_ += 2;
    ASSERT_TRUE(WaitFor([&] { return !rec.Of(15).empty(); }));
    MarketStateNotice notice;
    ASSERT_TRUE(Decode(rec.Of(15)[0].bytes, notice));
    EXPECT_EQ(notice.type, 8);
    EXPECT_EQ(notice.state, 2);
}

TEST_F(MarketServers, HistoryAnswersAreTheSameTwiceAndFillTheCache)
{
    Recorder rec;
    auto lib = Open(ServerRole::kHistory, rec);
    const KLineRequest days{21, kKeyPreciousMetals, Code("101"), 0, -500, 5, 0};
    ASSERT_EQ(lib->ReqKLine(days), 0);
    ASSERT_EQ(lib->ReqKLine({22, kKeyPreciousMetals, Code("101"), 0, -500, 5, 0}), 0);
    ASSERT_TRUE(WaitFor([&] { return rec.Of(2).size() >= 2; }, 60000));
    const auto bars = rec.Of(2);
    EXPECT_EQ(bars[0].bytes, bars[1].bytes);
    BarBlock block;
    ASSERT_TRUE(Decode(bars[0].bytes, block));
    ASSERT_FALSE(block.bars.empty());
    EXPECT_LE(block.bars.size(), 500u);
    for (size_t i = 1; i < block.bars.size(); ++i) EXPECT_LT(block.bars[i - 1].time, block.bars[i].time);
    EXPECT_EQ(block.bars.back().time % 86400, 0u);
    const QString file = cacheDir_.path() + "/Demo/" + marketdata::CacheFileName(Code("101"), 5);
    ASSERT_TRUE(QFile::exists(file));
    lib->ClearData({0, 5, Code("101")});
    EXPECT_TRUE(WaitFor([&] { return !QFile::exists(file); }));

    // Ticks and trend points.
    ASSERT_EQ(lib->ReqTick({23, kKeyPreciousMetals, Code("101"), -1, -50, 0, 0}), 0);
    ASSERT_EQ(lib->ReqUptrend({24, kKeyPreciousMetals, Code("101"), 0, -2}), 0);
    ASSERT_TRUE(WaitFor([&] { return !rec.Of(4).empty() && rec.Of(7).size() >= 2; }, 30000));
    TickBlock ticks;
    ASSERT_TRUE(Decode(rec.Of(4)[0].bytes, ticks));
    ASSERT_EQ(ticks.ticks.size(), 50u);
    for (size_t i = 1; i < ticks.ticks.size(); ++i) EXPECT_EQ(ticks.ticks[i].index, ticks.ticks[i - 1].index + 1);
    EXPECT_EQ(ticks.ticks.back().time, static_cast<uint32_t>(test::kWednesday));
    DayBlock older, today;
    ASSERT_TRUE(Decode(rec.Of(7)[0].bytes, older));
    ASSERT_TRUE(Decode(rec.Of(7)[1].bytes, today));
    EXPECT_LT(older.day, today.day);
    EXPECT_EQ(today.day, static_cast<uint32_t>(TradingDate(test::kWednesday)));
    EXPECT_EQ(today.points.back().time, static_cast<uint32_t>(test::kWednesday + 60));
    lib->Exit();
}

namespace {

// Lines of every thread with any of `marks`, while it lives.
class LogLines {
public:
    explicit LogLines(QStringList marks)
    {
        marks_ = std::move(marks);
        previous_ = qInstallMessageHandler(&Keep);
    }
    ~LogLines() { qInstallMessageHandler(previous_); }
    QStringList Lines()
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    static void Keep(QtMsgType, const QMessageLogContext&, const QString& line)
    {
        std::lock_guard lock(mutex_);
        for (const QString& mark : marks_)
            if (line.contains(mark)) lines_ << line;
    }
    static inline std::mutex mutex_;
    static inline QStringList marks_, lines_;
    QtMessageHandler previous_ = nullptr;
};

}  // namespace

// A terminal with four charts asks bars of two periods, ticks and the trend
// day of each product at once (and a trend of a product the dealer lacks,
// answered by no frame), more than the history server takes in flight. The
// library keeps the rest back: every request is answered, the dealer
// refuses none, the link stays.
TEST_F(MarketServers, FourChartsAskingAtOnceAreAnsweredWithoutARefusal)
{
    LogLines log({QStringLiteral("refused"), QStringLiteral("bad frame")});
    Recorder rec;
    auto lib = Open(ServerRole::kHistory, rec);
    rec.Clear();
    uint32_t id = 100;
    std::size_t bars = 0, ticks = 0, days = 0;
    for (int round = 0; round < 2; ++round) {
        for (const char* market : {"101", "1001", "301", "501"}) {
            ASSERT_EQ(lib->ReqKLine({++id, kKeyPreciousMetals, Code(market), 0, -200, 1, 0}), 0);
            ASSERT_EQ(lib->ReqKLine({++id, kKeyPreciousMetals, Code(market), 0, -100, 5, 0}), 0);
            ASSERT_EQ(lib->ReqTick({++id, kKeyPreciousMetals, Code(market), -1, -50, 0, 0}), 0);
            ASSERT_EQ(lib->ReqUptrend({++id, kKeyPreciousMetals, Code(market), 0, -1}), 0);
            bars += 2, ++ticks, ++days;
        }
        ASSERT_EQ(lib->ReqUptrend({++id, kKeyPreciousMetals, Code("NOPE"), 0, -1}), 0);
    }
    ASSERT_TRUE(WaitFor([&] {
        return rec.Of(2).size() >= bars && rec.Of(4).size() >= ticks && rec.Of(7).size() >= days;
    }, 60000)) << rec.Of(2).size() << " bar blocks, " << rec.Of(4).size() << " tick blocks, " << rec.Of(7).size()
               << " days";
    EXPECT_TRUE(log.Lines().isEmpty()) << log.Lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(rec.Of(9).empty());  // no state 4: the link stayed
    EXPECT_EQ(history_->waitingRequests(), 0);
    lib->Exit();
}

namespace {

// Byte streams ending in a malformed frame: garbage before the login, and
// after a good login every request with a body of a wrong length, a second
// login, a heartbeat with a body and an unknown request.
std::vector<QByteArray> MalformedStreams()
{
    const QByteArray login = protocol::EncodeFrame(kReqLogin, 0, Encode(LoginRequest{QStringLiteral("fuzz")}));
    std::vector<QByteArray> out = {
        QByteArray(12, '\xff'),                                           // a body over the limit
        QByteArray::fromHex("00000000" "0130" "0200" "00000000"),         // an unknown flag
        protocol::EncodeFrame(kReqMarket, 1, QByteArray(16, '\0')),       // a request before the login
        protocol::EncodeFrame(kReqLogin, 0, QByteArray::fromHex("5000")),  // a name shorter than it says
        login + login,
        login + protocol::EncodeFrame(kReqHeartbeat, 0, "x"),
        login + protocol::EncodeFrame(0x7777, 0, {}),
    };
    const std::pair<uint16_t, int> fixed[] = {{kReqMarket, 16}, {kReqUptrend, 20}, {kReqKLine, 28},
                                              {kReqTick, 28},   {kReqCancel, 12},  {kReqZiXuan, -1},
                                              {kReqPushSet, -1}};
    for (const auto& [code, size] : fixed)
        for (int length = 0; length <= 48; ++length)
            if (length != size)  // filler bytes make every count far too large
                out.push_back(login + protocol::EncodeFrame(code, 7, QByteArray(length, static_cast<char>(0x80 | length))));
    return out;
}

}  // namespace

TEST_F(MarketServers, TenThousandMalformedFramesToEachListenerThenAGoodClientIsServed)
{
    const std::vector<QByteArray> streams = MalformedStreams();
    constexpr int kFrames = 10000;
    constexpr int kAtOnce = 50;  // under the listener's connection cap
    for (quint16 port : {quote_->port(), history_->port()}) {
        int sent = 0;
        while (sent < kFrames) {
            std::vector<std::unique_ptr<QTcpSocket>> batch;
            for (int i = 0; i < kAtOnce && sent < kFrames; ++i, ++sent) {
                batch.push_back(std::make_unique<QTcpSocket>());
                batch.back()->connectToHost(QHostAddress::LocalHost, port);
            }
            for (size_t i = 0; i < batch.size(); ++i) {
                ASSERT_TRUE(batch[i]->waitForConnected(5000));
                batch[i]->write(streams[(static_cast<size_t>(sent) + i) % streams.size()]);
                batch[i]->flush();
            }
            // Every connection is closed by the server, none left hanging.
            ASSERT_TRUE(WaitFor([&] {
                for (const auto& s : batch)
                    if (s->state() != QAbstractSocket::UnconnectedState) return false;
                return true;
            })) << "port " << port << " after " << sent << " frames";
        }
        EXPECT_EQ(sent, kFrames);
    }
    EXPECT_TRUE(WaitFor([&] { return quote_->liveConnections() == 0 && history_->liveConnections() == 0; }));
    Recorder quotes, history;
    auto quoteLib = Open(ServerRole::kQuote, quotes);
    EXPECT_TRUE(WaitFor([&] { return !quotes.Of(6).empty(); }));
    auto historyLib = Open(ServerRole::kHistory, history);
    ASSERT_EQ(historyLib->ReqKLine({1, kKeyPreciousMetals, Code("101"), 0, -10, 35, 0}), 0);
    EXPECT_TRUE(WaitFor([&] { return !history.Of(2).empty(); }));
}

TEST_F(MarketServers, FeedsAreDeterministicAndStillOutsideSessions)
{
    const Product* gold = table_.Find("XAUUSD");
    ASSERT_NE(gold, nullptr);
    PriceEngine otherPrices(table_);
    MarketFeeds other(table_, otherPrices);
    struct Case {
        uint32_t kind;
        int16_t count;
    };
    // Day-based periods reach far back: small counts keep them cheap.
    for (const Case c : {Case{35, -300}, Case{1, -300}, Case{2, -300}, Case{3, -300}, Case{4, -300}, Case{5, -20},
                         Case{6, -3}, Case{7, -2}, Case{8, -1}, Case{15 | (2u << 16), -4}, Case{16 | (7u << 16), -300},
                         Case{17 | (3u << 16), -100}, Case{36, -300}, Case{37, -100}, Case{38, -100}}) {
        const KLineRequest r{1, 0, Code("101"), 0, c.count, c.kind, 0};
        const auto a = feeds_->Bars(*gold, r, test::kWednesday);
        EXPECT_EQ(a.size(), static_cast<size_t>(-c.count)) << c.kind;
        for (size_t i = 1; i < a.size(); ++i) ASSERT_LT(a[i - 1].time, a[i].time) << c.kind;
        if ((c.kind & 0xFFFF) <= 5 || (c.kind & 0xFFFF) >= 16) {  // a second dealer gives the same bytes
            EXPECT_EQ(Encode(BarBlock{1, c.kind, 0, a}),
                      Encode(BarBlock{1, c.kind, 0, other.Bars(*gold, r, test::kWednesday)}))
                << c.kind;
        }
    }
    // The minute bar's close is the quote pushed last in that minute.
    const auto minutes = feeds_->Bars(*gold, {1, 0, 0, 0, -5, 35, 0}, test::kWednesday);
    ASSERT_EQ(minutes.size(), 5u);
    for (const BarRecord& b : minutes)
        EXPECT_FLOAT_EQ(b.close, feeds_->QuoteAt(*gold, std::min<int64_t>(b.time - 1, test::kWednesday)).last) << b.time;
    // Forward from a start time, and from the newest bar the client holds.
    const auto fwd = feeds_->Bars(*gold, {1, 0, 0, minutes[0].time - 60, 3, 35, 0}, test::kWednesday);
    ASSERT_EQ(fwd.size(), 3u);
    EXPECT_EQ(fwd[0].time, minutes[0].time);
    const auto newer = feeds_->Bars(*gold, {1, 0, 0, 0, 5, 35, minutes[2].time}, test::kWednesday);
    ASSERT_EQ(newer.size(), 3u);
    EXPECT_EQ(newer[0].time, minutes[2].time);

    // Today's figures grown tick by tick equal those counted in one go.
    feeds_->QuoteAt(*gold, test::kWednesday - 3 * 3600);
    const QuoteRecord grown = feeds_->QuoteAt(*gold, test::kWednesday + 7);
    MarketFeeds fresh(table_, *prices_);
    const QuoteRecord once = fresh.QuoteAt(*gold, test::kWednesday + 7);
    EXPECT_EQ(grown.open, once.open);
    EXPECT_EQ(grown.high, once.high);
    EXPECT_EQ(grown.low, once.low);
    EXPECT_EQ(grown.volume, once.volume);
    EXPECT_FLOAT_EQ(grown.amount, once.amount);

    // Saturday and Christmas: the quote stands at the last trading moment.
    const auto sat = feeds_->QuoteAt(*gold, test::kSaturday);
    EXPECT_EQ(Encode(sat), Encode(feeds_->QuoteAt(*gold, test::kSaturday + 3600)));
    EXPECT_EQ(Encode(feeds_->QuoteAt(*gold, test::kChristmas)), Encode(feeds_->QuoteAt(*gold, test::kChristmas + 7200)));
    // Tick indexes never restart: the first tick after the weekend follows the last before it.
    const auto before = feeds_->Ticks(*gold, {1, 0, 0, -1, -1, 0, 0}, test::kSaturday);
    const auto after = feeds_->Ticks(*gold, {1, 0, 0, -1, -1, 0, 0}, test::kSaturday + 3 * 86400);
    ASSERT_EQ(before.size(), 1u);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_GT(after[0].index, before[0].index);
    const auto next = feeds_->Ticks(*gold, {1, 0, 0, static_cast<int32_t>(before[0].index), 2, 0, 0},
                                    test::kSaturday + 3 * 86400);
    ASSERT_EQ(next.size(), 2u);
    EXPECT_EQ(next[1].index, before[0].index + 1);
    EXPECT_GT(next[1].time, before[0].time + 86400);
    // Ticks the client holds are left out.
    const auto gap = feeds_->Ticks(*gold, {1, 0, 0, -1, -4, before[0].index - 1, before[0].index - 2}, test::kSaturday);
    ASSERT_EQ(gap.size(), 4u);
    EXPECT_EQ(gap[3].index, before[0].index);
    EXPECT_EQ(gap[2].index, before[0].index - 3);
    // Unknown period kinds get nothing.
    EXPECT_TRUE(feeds_->Bars(*gold, {1, 0, 0, 0, -5, 12, 0}, test::kWednesday).empty());
}

// Every period answers the same bars computed afresh, from the caches and, on
// a restarted dealer, from the bars the first one kept in its data folder.
TEST_F(MarketServers, ColdWarmAndKeptBarsAreEqual)
{
    const Product* gold = table_.Find("XAUUSD");
    ASSERT_NE(gold, nullptr);
    struct Case {
        uint32_t kind;
        int16_t count;  // enough walked minutes for the bars to be kept
        bool kept;      // multiples of minutes and hours stay in memory only
    };
    for (const Case c : {Case{35, -10000, true}, Case{1, -2000, true}, Case{2, -700, true}, Case{3, -350, true},
                         Case{4, -200, true}, Case{5, -10, true}, Case{6, -3, true}, Case{7, -2, true},
                         Case{8, -1, true}, Case{15 | (3u << 16), -4, true}, Case{16 | (7u << 16), -1500, false},
                         Case{17 | (3u << 16), -60, false}, Case{36, -4000, false}, Case{37, -100, false},
                         Case{38, -50, false}}) {
        QTemporaryDir data;
        const KLineRequest r{1, 0, Code("101"), 0, c.count, c.kind, 0};
        MarketFeeds first(table_, *prices_, data.path());
        const QByteArray cold = Encode(BarBlock{1, c.kind, 0, first.Bars(*gold, r, test::kWednesday)});
        EXPECT_EQ(cold, Encode(BarBlock{1, c.kind, 0, first.Bars(*gold, r, test::kWednesday)})) << c.kind;
        EXPECT_EQ(QDir(data.path()).entryList(QDir::Files).isEmpty(), !c.kept) << c.kind;
        MarketFeeds restarted(table_, *prices_, data.path());
        EXPECT_EQ(cold, Encode(BarBlock{1, c.kind, 0, restarted.Bars(*gold, r, test::kWednesday)})) << c.kind;
    }
}

// Bars folded from the kept minute bars are the bytes of bars walked minute by
// minute: every period, backwards and forwards, across a weekend, a holiday,
// trading-date, month and year ends, daily session breaks, a contract's span,
// a minute in progress and an admin path, with the minutes kept, kept for
// about one day at a time, or not kept at all (the walk every answer made).
TEST_F(MarketServers, BarsFoldedFromKeptMinutesEqualBarsWalkedMinuteByMinute)
{
    std::vector<const Product*> products{table_.Find("XAUUSD"), table_.Find("HSI"), table_.Find("BTCUSD")};
    for (const Product& p : table_.products())
        if (p.symbolType == 2 && p.startTime < test::kWednesday && p.endTime > test::kWednesday) {
            products.push_back(&p);  // a contract: nothing before its start
            break;
        }
    ASSERT_EQ(products.size(), 4u);
    for (const Product* p : products) ASSERT_NE(p, nullptr);
    MarketFeeds walked(table_, *prices_, {}, 0);
    MarketFeeds kept(table_, *prices_);
    MarketFeeds oneDay(table_, *prices_, {}, 100'000);
    struct Moment {
        const char* what;
        int64_t now;
        uint32_t start;
    };
    constexpr uint32_t kMonthStart = 1796083200;     // 2026-12-01 00:00 UTC
    constexpr uint32_t kYearStart = 1767225600;      // 2026-01-01 00:00 UTC
    constexpr uint32_t kDateBoundary = 1797271200;   // 2026-12-14 18:00 UTC, Tuesday's trading date begins
    constexpr int64_t kAfterChristmas = 1798423200;  // 2026-12-28 02:00 UTC, Monday
    const Moment allMoments[] = {
        {"now", test::kWednesday, 0},
        {"a minute in progress", test::kWednesday + 37, 0},
        {"from the weekend", test::kWednesday, static_cast<uint32_t>(test::kSaturday - 7 * 86400)},
        {"month end", test::kWednesday, kMonthStart},
        {"year end", test::kWednesday, kYearStart},
        {"trading-date boundary", test::kWednesday, kDateBoundary},
        {"after the holiday", kAfterChristmas + 23, 0},
    };
    struct Period {
        uint32_t kind;
        int16_t count;
    };
    const Period periods[] = {
        {35, -300}, {35, 300}, {1, -200}, {2, -100}, {3, -60}, {4, -50}, {4, 40}, {16 | (7u << 16), -100},
        {16 | (45u << 16), -30}, {17 | (2u << 16), -30}, {17 | (5u << 16), -12}, {36, -60}, {37, -20},
        {38, -10}, {5, -12}, {5, 8}, {6, -3}, {7, -2}, {15 | (3u << 16), -4},
    };
    const auto compare = [&](const char* what, std::span<const Moment> moments) {
        for (const Product* p : products)
            for (const Moment& m : moments)
                for (const Period& period : periods) {
                    const KLineRequest r{1, 0, CodeIdOf(*p), m.start, period.count, period.kind, 0};
                    const QByteArray expected = Encode(BarBlock{1, period.kind, 0, walked.Bars(*p, r, m.now)});
                    EXPECT_EQ(expected, Encode(BarBlock{1, period.kind, 0, kept.Bars(*p, r, m.now)}))
                        << what << ' ' << p->code << ' ' << m.what << " kind " << period.kind << " count " << period.count;
                    EXPECT_EQ(expected, Encode(BarBlock{1, period.kind, 0, oneDay.Bars(*p, r, m.now)}))
                        << what << ' ' << p->code << ' ' << m.what << " kind " << period.kind << " count " << period.count;
                }
        for (const Product* p : products)
            for (const Moment& m : moments) {
                const UptrendRequest r{1, 0, CodeIdOf(*p), m.start, -3};
                const auto encoded = [&](const MarketFeeds& feeds) {
                    QByteArray all;
                    for (const DayBlock& day : feeds.TrendDays(*p, r, m.now)) all += Encode(day);
                    return all;
                };
                const QByteArray expected = encoded(walked);
                if (p->symbolType != 2) EXPECT_FALSE(expected.isEmpty()) << p->code << ' ' << m.what;
                EXPECT_EQ(expected, encoded(kept)) << what << ' ' << p->code << ' ' << m.what;
                EXPECT_EQ(expected, encoded(oneDay)) << what << ' ' << p->code << ' ' << m.what;
            }
    };
    compare("walk", allMoments);
    // A path set after the minutes were kept: its minutes are the path's.
    for (const Product* p : products) {
        const double price = feeds_->QuoteAt(*p, test::kWednesday - 3 * 3600).last;
        prices_->SetPricePath(p->code, {{test::kWednesday - 3 * 3600 - 7, price}, {test::kWednesday, price * 1.01}});
    }
    compare("path", std::span(allMoments).first(2));  // the path changes the last hours only
}

// A kept file is read back as it stands, unless it no longer matches the walk.
TEST_F(MarketServers, KeptBarsNotMatchingTheWalkAreRecomputed)
{
    const Product* gold = table_.Find("XAUUSD");
    ASSERT_NE(gold, nullptr);
    QTemporaryDir data;
    const KLineRequest r{1, 0, Code("101"), 0, -200, 4, 0};
    const auto bars = MarketFeeds(table_, *prices_, data.path()).Bars(*gold, r, test::kWednesday);
    ASSERT_EQ(bars.size(), 200u);
    const QString path = QDir(data.path()).filePath(QStringLiteral("product-%1-period-3600.bars").arg(gold->id));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray kept = file.readAll();
    file.close();
    const auto answerWith = [&](const QByteArray& bytes) {
        EXPECT_TRUE(platform::WriteFileAtomically(path, bytes));
        return MarketFeeds(table_, *prices_, data.path()).Bars(*gold, r, test::kWednesday);
    };
    const auto recordOf = [&](int64_t time) {
        for (qsizetype at = 28; at + 72 <= kept.size(); at += 72)
            if (qFromLittleEndian<int64_t>(kept.constData() + at) == time) return at;
        return qsizetype{-1};
    };
    const qsizetype middle = recordOf(bars[100].time);
    ASSERT_GT(middle, 0);
    // A changed volume inside the file is what the restarted dealer answers.
    QByteArray volume = kept;
    qToLittleEndian(std::bit_cast<uint64_t>(static_cast<double>(bars[100].volume) + 1), volume.data() + middle + 40);
    EXPECT_EQ(answerWith(volume)[100].volume, bars[100].volume + 1);
    // Opening prices the walk does not give, or a truncated file: computed afresh.
    QByteArray walk = kept;
    for (qsizetype at = 28; at + 72 <= walk.size(); at += 72)
        qToLittleEndian(std::bit_cast<uint64_t>(qFromLittleEndian<double>(walk.constData() + at + 8) * 1.001),
                        walk.data() + at + 8);
    for (const QByteArray& bad : {walk, kept.left(kept.size() - 1), QByteArray("TBSM")})
        EXPECT_EQ(Encode(BarBlock{1, 4, 0, answerWith(bad)}), Encode(BarBlock{1, 4, 0, bars}));
}

TEST(BarSummaryFile, RejectsInconsistentFiles)
{
    OhlcBar bar;
    bar.time = 1797386400;
    bar.Add(bar.time - 3000, 2000.5, 3);
    bar.Add(bar.time - 5, 2001.25, 4);
    OhlcBar closed;
    closed.time = bar.time + 3600;
    const QByteArray good = EncodeBarSummaries(42, 3600, {bar, closed});
    std::vector<OhlcBar> out;
    ASSERT_TRUE(DecodeBarSummaries(good, 42, 3600, &out));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].amount, bar.amount);
    EXPECT_EQ(out[0].firstTick, bar.firstTick);
    EXPECT_TRUE(out[1].empty());
    const auto patched = [&](qsizetype at, auto value) {
        QByteArray b = good;
        qToLittleEndian(value, b.data() + at);
        return b;
    };
    struct Case {
        const char* what;
        QByteArray bytes;
        uint64_t fingerprint = 42;
        int64_t period = 3600;
    };
    const Case cases[] = {
        {"another product or table", good, 43},
        {"another period", good, 42, 300},
        {"short header", good.left(20)},
        {"record cut", good.left(good.size() - 8)},
        {"count beyond the records", patched(24, uint32_t{3})},
        {"bad magic", patched(0, uint32_t{0})},
        {"another version", patched(4, uint32_t{9})},
        {"stamp off the hour", patched(28, int64_t{bar.time + 60})},
        {"last tick before the first", patched(28 + 64, int64_t{bar.time - 4000})},
        {"tick after the bar", patched(28 + 64, int64_t{bar.time})},
        {"not a number", patched(28 + 24, std::bit_cast<uint64_t>(std::nan("")))},
        {"high under the close", patched(28 + 16, std::bit_cast<uint64_t>(1999.0))},
        {"closed bar with a tick", patched(28 + 72 + 56, int64_t{5})},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(DecodeBarSummaries(c.bytes, c.fingerprint, c.period, &out)) << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
    }
}

// The admin's drop-market: both servers drop their clients and send new ones
// away, without a hello, until the seconds are over.
TEST_F(MarketServers, ADropWithRefusalKeepsNewClientsOutForItsSeconds)
{
    const auto helloOf = [](quint16 port) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (!socket.waitForConnected(3000)) return false;
        WaitFor([&] { return socket.bytesAvailable() > 0 || socket.state() != QAbstractSocket::ConnectedState; }, 3000);
        return socket.bytesAvailable() > 0;
    };
    ASSERT_TRUE(helloOf(quote_->port()));
    Recorder rec;
    auto lib = Open(ServerRole::kQuote, rec);
    rec.Clear();
    quote_->DropAndRefuse(1);
    history_->DropAndRefuse(1);
    ASSERT_TRUE(WaitFor([&] { return !rec.Of(9).empty() && StateOf(rec.Of(9).front()) == 4; }));
    EXPECT_FALSE(helloOf(quote_->port()));
    EXPECT_FALSE(helloOf(history_->port()));
    QThread::msleep(1100);
    EXPECT_TRUE(helloOf(quote_->port()));
    EXPECT_TRUE(helloOf(history_->port()));
    lib->Exit();
}
