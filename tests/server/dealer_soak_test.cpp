// A soak of mixed operations from several terminals, counted, not timed:
// every request gets its answer and the connections return to their first
// count. The database sits in memory-backed storage when there is one, so
// the count is bounded by the dealer's work and not by the disk.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>

#include <array>

#include "libs/protocol/command_bodies.h"
#include "server/dealer_secrets.h"
#include "tests/server/in_process_dealer.h"
#include "tests/support/web_soak.h"
#include "tools/trader-probe/probe_client.h"

namespace dealer::test {
namespace {

using namespace protocol;

class DealerSoak : public InProcessDealer {
protected:
    static void SetUpTestSuite()
    {
        savedTmp_ = qgetenv("TMPDIR");
        if (QDir(QStringLiteral("/dev/shm")).exists()) qputenv("TMPDIR", "/dev/shm");
    }
    static void TearDownTestSuite()
    {
        if (savedTmp_.isEmpty()) qunsetenv("TMPDIR");
        else qputenv("TMPDIR", savedTmp_);
    }
    void SetUp() override
    {
        now_ = QDateTime::currentSecsSinceEpoch();
        InProcessDealer::SetUp();
    }
    static QByteArray savedTmp_;
};
QByteArray DealerSoak::savedTmp_;

TEST_F(DealerSoak, HundredThousandMixedOperationsAllAnswered)
{
    constexpr int kOperations = 100000;
    const int before = LiveConnections();
    std::array<probe::ProbeClient, 4> clients;
    // One account each: a client reads the answers of its own account's
    // trades only, never another session's position as its own.
    for (size_t k = 0; k < clients.size(); ++k) {
        probe::ProbeClient& c = clients[k];
        uint32_t id = account_;
        QByteArray secret = password_;
        QString error;
        if (k > 0) {
            ASSERT_TRUE(core_->CreateAccount("1380000000" + std::to_string(k), 10000, &id, &secret, &error))
                << error.toStdString();
        }
        ASSERT_TRUE(c.Connect(ports_.trade, certificate())) << c.error().toStdString();
        ASSERT_TRUE(c.Login(QString::number(id), QString::fromUtf8(secret))) << c.error().toStdString();
    }
    std::array<uint32_t, 4> open{};
    int answered = 0, refused = 0;
    for (int i = 0; i < kOperations; ++i) {
        probe::ProbeClient& c = clients[i % 4];
        uint32_t& position = open[i % 4];
        switch ((i / 4) % 5) {
        case 0:
        case 2: {  // open, or close what the previous turn opened
            const auto a = position ? c.Close(position) : c.Buy(QStringLiteral("BTCUSD"), 0.01);
            ASSERT_TRUE(a) << i << ": " << c.error().toStdString();
            ASSERT_EQ(a->result, 0) << i;
            position = position ? 0 : a->position.posid;
            ++answered;
            break;
        }
        case 1: {  // a refusal
            const auto a = c.Close(999999);
            ASSERT_TRUE(a) << i << ": " << c.error().toStdString();
            EXPECT_EQ(a->result, kResultPositionNotFound);
            ++refused;
            break;
        }
        case 3: {
            ASSERT_TRUE(c.Send(kCmdKeepAlive, 0, EncodeRecord(IdBody{account_})));
            std::optional<Frame> f;
            do f = c.Next();
            while (f && f->code != kCmdKeepAlive);
            ASSERT_TRUE(f) << i << ": " << c.error().toStdString();
            ++answered;
            break;
        }
        default: {
            ASSERT_TRUE(c.Positions()) << i << ": " << c.error().toStdString();
            ++answered;
        }
        }
    }
    EXPECT_EQ(answered + refused, kOperations);
    for (probe::ProbeClient& c : clients) c.Disconnect();
    QElapsedTimer t;
    t.start();
    while (LiveConnections() != before && t.elapsed() < 5000) QThread::msleep(20);
    EXPECT_EQ(LiveConnections(), before);
}


// The web services and the admin interface: 100,000 mixed calls from four
// kept-alive clients, each answered with the status it expects.
TEST_F(DealerSoak, HundredThousandMixedWebAndAdminCallsAllAnswered)
{
    web_soak::Target target;
    target.webPort = ports_.web;
    target.adminPort = ports_.admin;
    target.caPath = certificate().toStdString();
    target.adminToken = ReadAdminToken(dir_.path()).toStdString();
    target.account = account_;
    const web_soak::Result r = web_soak::Run(target, 100000, 4);
    EXPECT_EQ(r.answered, 100000) << r.firstWrong;
    EXPECT_EQ(r.wrong, 0) << r.firstWrong;
}

}  // namespace
}  // namespace dealer::test
