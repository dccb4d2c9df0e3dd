// The library against a server that misbehaves.
#include "libs/marketdata/kdata_interface.h"
#include "libs/marketdata/login_server_list.h"
#include "libs/protocol/frame_codec.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <mutex>

using namespace protocol::market;
using marketdata::RecordView;

namespace {

class StateRecorder : public marketdata::IKDataCallBack {
public:
    std::vector<int> States()
    {
        std::lock_guard lock(mutex_);
        return states_;
    }
    int OnServerState(RecordView r) override
    {
        std::lock_guard lock(mutex_);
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
    int OnKLine(RecordView) override { return 0; }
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
        while (QTcpSocket* s = server.nextPendingConnection()) {
            s->write(protocol::EncodeFrame(kAnsHello, 0, Encode(HelloRecord{HelloRecord::kMagic, 1, 1})));
            s->write(bad[served++ % std::size(bad)]);
        }
    });
    QTemporaryDir cache;
    StateRecorder rec;
    auto lib = marketdata::MakeKDataInterface(ServerRole::kQuote, cache.path());
    ASSERT_EQ(lib->Init(&rec, marketdata::BuildLoginServerList(false, {{1, "127.0.0.1", server.serverPort()}})), 0);
    ASSERT_TRUE(WaitFor([&] { return served >= 5 && rec.States().size() >= 9; }));
    lib->Exit();
    const std::vector<int> states = rec.States();
    for (size_t i = 0; i + 1 < states.size(); i += 2) {
        EXPECT_EQ(states[i], 1) << i;
        EXPECT_EQ(states[i + 1], 4) << i;
    }
    EXPECT_EQ(rec.times.load(), 0);
    EXPECT_EQ(lib->Login("x"), -1);  // after Exit nothing is sent
}

TEST(KDataClient, RefusesWhatItCannotSend)
{
    QTemporaryDir cache;
    StateRecorder rec;
    auto quotes = marketdata::MakeKDataInterface(ServerRole::kQuote, cache.path());
    EXPECT_EQ(quotes->Init(&rec, QByteArray(5, '\0')), -1);  // not a server list
    ASSERT_EQ(quotes->Init(&rec, marketdata::BuildLoginServerList(false, {})), 0);
    EXPECT_EQ(quotes->Init(&rec, marketdata::BuildLoginServerList(false, {})), -1);  // once only
    EXPECT_EQ(quotes->ReqKLine({}), -1);  // a history request
    EXPECT_EQ(quotes->ClearData({}), -1);
    EXPECT_EQ(quotes->Login(QString(81, QLatin1Char('u'))), -1);
    EXPECT_EQ(quotes->Login(QString(80, QLatin1Char('u'))), 0);
    PushSetRequest push;
    push.codeIds.assign(129, 1);
    EXPECT_EQ(quotes->SetPushCodes(push), -1);
    push.codeIds.resize(128);
    EXPECT_EQ(quotes->SetPushCodes(push), 0);
    EXPECT_EQ(quotes->Exit(), 0);
    EXPECT_EQ(quotes->Exit(), 0);
}
