// The library against a server that misbehaves.
#include "libs/marketdata/kdata_interface.h"
#include "libs/marketdata/login_server_list.h"
#include "libs/protocol/command_bodies.h"
#include "libs/protocol/command_codes.h"
#include "libs/protocol/frame_codec.h"
#include "libs/protocol/result_codes.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <mutex>

using namespace protocol::market;
using marketdata::RecordView;

namespace {

// Keeps the link states in the order they came and counts server times and bar answers; the other
// callbacks just return 0. The mutex guards the list and the counters are atomic, so a test can
// read them while callbacks are still coming in.
class StateRecorder : public marketdata::IKDataCallBack {
public:
    // Returns a copy, so the caller can walk it without holding the lock.
    std::vector<int> States()
    {
        std::lock_guard lock(mutex_);
        return states_;
    }
    int OnServerState(RecordView r) override
    {
        std::lock_guard lock(mutex_);
        // The state is the 32-bit integer at the start of the record.
        states_.push_back(GetI32(r.data, 0));
        return 0;
    }
    int OnServerTime(RecordView) override
    {
        ++times;
        return 0;
    }
    std::atomic<int> times{0};
    int OnNotifyMarket(RecordView) override { return 0; }
    int OnMarket(RecordView, int) override { return 0; }
    int OnKLine(RecordView) override
    {
        ++klines;
        return 0;
    }
    std::atomic<int> klines{0};
    int OnPriPriceFeed(RecordView) override { return 0; }
    int OnTick(RecordView) override { return 0; }
    int OnFinance(RecordView) override { return 0; }
    int OnDict(RecordView) override { return 0; }
    int OnUptrend(RecordView) override { return 0; }
    int OnBourseInfo(RecordView) override { return 0; }
    int OnBuySell(RecordView) override { return 0; }
    int OnSnapShotMarket(RecordView) override { return 0; }
    int OnLoginState(RecordView) override { return 0; }
    int OnSpreadInfo(RecordView) override { return 0; }
    int OnNotifyMarketState(RecordView) override { return 0; }
    int OnNotifySnapshot(RecordView) override { return 0; }
    int OnPastDictNotify(RecordView) override { return 0; }
    int OnNominalPrice(RecordView) override { return 0; }
    int OnFairPrice(RecordView) override { return 0; }
    int OnJiesuanPrice(RecordView) override { return 0; }
    int OnDataSrcState(RecordView) override { return 0; }
    int OnNetFlow(RecordView) override { return 0; }
    int OnPackageNum(RecordView) override { return 0; }
    int OnSessionInfo(RecordView) override { return 0; }

private:
    std::mutex mutex_;
    std::vector<int> states_;
};

// Polls until the condition holds, or gives up with false after ten seconds. It has to run the
// event loop meanwhile: the test's server lives in this thread, and its connection and read
// handlers run only while events are processed.
bool WaitFor(const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 10000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// Runs the event loop for the whole time given, with no condition to end it early. It gives a
// frame that must not come the time to show up before the test counts.
void Settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

}  // namespace

// Each connection gets a quote hello, then one bad frame of a kind; the
// library drops the link (state 4), comes back (state 1), and never calls
// back with the bad record.
TEST(KDataClient, AMalformedAnswerClosesTheLinkAndTheLibraryComesBack)
{
    const QByteArray bad[] = {
        protocol::EncodeFrame(kAnsServerTime, 0, QByteArray(3, '\0')),              // short record
        protocol::EncodeFrame(kAnsDict, 0, QByteArray::fromHex("05000000")),        // count beyond the bytes
        protocol::EncodeFrame(0x31FF, 0, {}),                                        // unknown code
        QByteArray(12, '\xff'),                                                      // frame over the limit
    };
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    int served = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        // Takes each waiting connection until none is left, so connections that came close
        // together are all served.
        while (QTcpSocket* s = server.nextPendingConnection()) {
            s->write(protocol::EncodeFrame(kAnsHello, 0, Encode(HelloRecord{HelloRecord::kMagic, 1, 1})));
            // The kinds take turns: with four of them, connections 0 to 3 get one each and the
            // fifth starts over with the short record. The frame follows the hello directly, so
            // the library may find both in one read.
            s->write(bad[served++ % std::size(bad)]);
        }
    });
    QTemporaryDir cache;
    StateRecorder rec;
    auto lib = marketdata::MakeKDataInterface(ServerRole::kQuote, cache.path());
    ASSERT_EQ(lib->Init(&rec, marketdata::BuildLoginServerList(false, {{1, "127.0.0.1", server.serverPort()}})), 0);
    // Nine states are four pairs of 1 and 4 and the 1 of the fifth link, so each of the four bad
    // frames has closed a link by then.
    ASSERT_TRUE(WaitFor([&] { return served >= 5 && rec.States().size() >= 9; }));
    lib->Exit();
    const std::vector<int> states = rec.States();
    // Walks the states in pairs, up at even places and down at odd ones; a last state without a
    // partner is not looked at.
    for (size_t i = 0; i + 1 < states.size(); i += 2) {
        EXPECT_EQ(states[i], 1) << i;
        EXPECT_EQ(states[i + 1], 4) << i;
    }
    // The short server time record would have been counted here had it reached the callback.
    EXPECT_EQ(rec.times.load(), 0);
    EXPECT_EQ(lib->Login("x"), -1);  // after Exit nothing is sent
}

TEST(KDataClient, RefusesWhatItCannotSend)
{
    QTemporaryDir cache;
    StateRecorder rec;
    auto quotes = marketdata::MakeKDataInterface(ServerRole::kQuote, cache.path());
    EXPECT_EQ(quotes->Init(&rec, QByteArray(5, '\0')), -1);  // not a server list
    // The refused block before this did not use up the one Init allowed. The list names no server,
    // so a 0 from the calls below says that the request was taken, not that anyone received it.
    ASSERT_EQ(quotes->Init(&rec, marketdata::BuildLoginServerList(false, {})), 0);
    EXPECT_EQ(quotes->Init(&rec, marketdata::BuildLoginServerList(false, {})), -1);  // once only
    EXPECT_EQ(quotes->ReqKLine({}), -1);  // a history request
    EXPECT_EQ(quotes->ClearData({}), -1);
    // A user name may have 80 characters and a push set 128 codes; both limits are tried on either
    // side.
    EXPECT_EQ(quotes->Login(QString(81, QLatin1Char('u'))), -1);
    EXPECT_EQ(quotes->Login(QString(80, QLatin1Char('u'))), 0);
    PushSetRequest push;
    push.codeIds.assign(129, 1);
    EXPECT_EQ(quotes->SetPushCodes(push), -1);
    push.codeIds.resize(128);
    EXPECT_EQ(quotes->SetPushCodes(push), 0);
    EXPECT_EQ(quotes->Exit(), 0);
    // A second Exit is harmless and returns 0 again.
    EXPECT_EQ(quotes->Exit(), 0);
}

// A history server holding its answers back: the library never has more
// requests in flight than the server takes, sends the next as each answer
// comes, and reads the error frame as the refusal of one request (a busy
// server's asked again, any other dropped), keeping the link.
TEST(KDataClient, HistoryRequestsKeepToTheLimitAndARefusalIsReadAsOne)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QTcpSocket* peer = nullptr;
    // Lives outside the handlers because a frame may be spread over several reads, and the reader
    // holds the first part until the rest arrives.
    protocol::FrameReader reader;
    std::vector<uint32_t> received;  // request ids in the order they came
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        peer = server.nextPendingConnection();
        peer->write(protocol::EncodeFrame(kAnsHello, 0, Encode(HelloRecord{HelloRecord::kMagic, 2, 1})));
        QObject::connect(peer, &QTcpSocket::readyRead, [&] {
            reader.append(peer->readAll());
            protocol::Frame f;
            // One read may bring several requests, so frames are taken until the reader has no
            // whole one left. Frames other than bar requests are passed over.
            while (reader.next(f) == protocol::FrameReader::Result::kFrame)
                if (f.code == kReqKLine) received.push_back(f.seq);
        });
    });
    QTemporaryDir cache;
    StateRecorder rec;
    auto lib = marketdata::MakeKDataInterface(ServerRole::kHistory, cache.path());
    ASSERT_EQ(lib->Init(&rec, marketdata::BuildLoginServerList(false, {{1, "127.0.0.1", server.serverPort()}})), 0);
    ASSERT_TRUE(WaitFor([&] { return !rec.States().empty(); }));
    constexpr uint32_t kRequests = 20;
    // All twenty are accepted at once, although fewer may be in flight; the library holds the
    // others back. The waits below go up to limit + 3 and only 21 requests ever arrive, so the
    // limit can be 18 at most for this number of requests.
    for (uint32_t id = 1; id <= kRequests; ++id) ASSERT_EQ(lib->ReqKLine({id, 0, 7, 0, -10, 5, 0}), 0);
    const auto limit = static_cast<std::size_t>(kHistoryRequestsInFlight);
    ASSERT_TRUE(WaitFor([&] { return received.size() >= limit; }));
    // A request beyond the limit would arrive only after the wait above has ended, so the count is
    // checked after a pause.
    Settle(300);
    EXPECT_EQ(received.size(), limit);

    std::size_t answered = 0;
    // An answer carries the id of its request as the frame's sequence number; a block without bars
    // is enough to free the place. Refusals are not counted in answered.
    const auto answer = [&](uint32_t id) {
        peer->write(protocol::EncodeFrame(kAnsKLine, id, Encode(BarBlock{7, 5, 0, {}})));
        ++answered;
    };
    const auto refuse = [&](uint32_t id, int32_t code) {
        peer->write(protocol::EncodeFrame(protocol::kCmdError, id, protocol::EncodeRecord(protocol::ErrorBody{code, QStringLiteral("no")})));
    };
    answer(1);
    ASSERT_TRUE(WaitFor([&] { return received.size() == limit + 1; }));
    refuse(2, protocol::kResultServerBusy);  // asked again
    ASSERT_TRUE(WaitFor([&] { return std::count(received.begin(), received.end(), 2u) == 2; }));
    // The busy refusal brought the count to limit + 2 with the repeat of request 2; this one adds
    // a new request, not a second 3.
    refuse(3, protocol::kResultServerBusy + 1);  // dropped: its place goes to the next
    ASSERT_TRUE(WaitFor([&] { return received.size() == limit + 3; }));
    // The rest answered in the order they came; never more than the limit waits.
    for (std::size_t i = 3; answered < kRequests - 1; ++i) {
        ASSERT_TRUE(WaitFor([&] { return received.size() > i; })) << i;
        // What is in flight is what came, less the answers and the two refusals. In the first
        // round that is at least limit + 3 - 1 - 2, which is exactly the limit.
        EXPECT_LE(received.size() - answered - 2, limit);  // the two refused are never answered
        answer(received[i]);
    }
    ASSERT_TRUE(WaitFor([&] { return rec.klines.load() == static_cast<int>(kRequests - 1); }));
    Settle(100);
    // Twenty requests and one repeat. The pause before this would let a wrongly repeated request 3
    // show up.
    EXPECT_EQ(received.size(), kRequests + 1);
    lib->Exit();
    EXPECT_EQ(rec.States(), std::vector<int>{1});  // the link never dropped
}
