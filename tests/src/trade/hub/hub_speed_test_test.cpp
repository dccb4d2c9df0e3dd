// The hub's link to the speed-test library: the calls it makes at start and
// how a finished test reaches the configuration's result list.
#include "trade/hub/session_hub.h"
#include "trade/store/trade_data.h"

#include "app/config/config.h"
#include "libs/speedtest/speed_test.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>

namespace {

struct QuietLoginView : IHubLoginView {
    void SetLoginStep(int, int, int) override {}
    void SetLoginUiState(int) override {}
    QString AccountText() const override { return {}; }
    QString PasswordText() const override { return {}; }
};

// Records the calls and hands out the results it was given per server kind.
struct FakeSpeedTest : ITestServerPerformance {
    void Init() override { calls << QStringLiteral("init"); }
    void Uninit() override { calls << QStringLiteral("uninit"); }
    void SetNotifyWindow(QObject* w, uint32_t m) override
    {
        window = w;
        calls << QStringLiteral("window %1").arg(m);
    }
    void SetDemo(int demo) override { calls << QStringLiteral("demo %1").arg(demo); }
    void SetServerIndex(int) override {}
    void SetUserName(const QString&) override {}
    void SetTestOption(int) override {}
    // The results are appended, so entries already in out would stay. Kind 0 gets the trade
    // servers' list and the other kinds get the second one.
    void TestServers(int mode, int kind, std::list<ServerSpeedResult>& out) override
    {
        calls << QStringLiteral("test %1 %2").arg(mode).arg(kind);
        const std::list<ServerSpeedResult>& list = kind == 0 ? trade : other;
        out.insert(out.end(), list.begin(), list.end());
    }
    void StopTest() override { calls << QStringLiteral("stop"); }
    QStringList calls;
    QObject* window = nullptr;
    std::list<ServerSpeedResult> trade, other;
};

ServerSpeedResult Entry(const char* host, int port, uint32_t ms)
{
    return {QString::fromLatin1(host), port, ms, 1, 10, 1, 1};
}

std::vector<QString> Hosts(const CConfig& config)
{
    std::vector<QString> out;
    for (const SpeedTestResult& r : config.m_speedResults)
        out.push_back(r.host);
    return out;
}

class HubSpeedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // InitSpeedTest hands this value to the library, where it is recorded as "demo 1".
        config_.m_bDemo = 1;
        hub_.SetConfig(&config_);
        StoreFiveOld();
    }
    // Five entries that none of the fakes hands out, so an untouched list can be told from a
    // replaced one by its hosts.
    void StoreFiveOld()
    {
        config_.m_speedResults.clear();
        for (int i = 1; i <= 5; ++i)
            config_.m_speedResults.push_back({QStringLiteral("old%1").arg(i), 1, 1, 0, 1, 1});
    }

    // The objects the hub gets pointers to are declared before it, so they are destroyed after it.
    FakeSpeedTest fake_;
    CConfig config_;
    CTradeData store_;
    QuietLoginView view_;
    CPelmoraDlg hub_{&store_, &view_};
};

TEST_F(HubSpeedTest, StartsTheLibraryAndNamesTheHubAsReceiver)
{
    // The hub gets the library through this function and not as a pointer, so a test can also
    // supply none.
    hub_.SetSpeedTestSource([this] { return &fake_; });
    hub_.InitSpeedTest();
    // Init has to come first, then the receiver and the demo flag; the list comparison fixes this
    // order.
    EXPECT_EQ(fake_.calls, (QStringList{"init", "window 1246", "demo 1"}));
    EXPECT_EQ(fake_.window, &hub_);
    hub_.ShutDownSpeedTest();
    EXPECT_EQ(fake_.calls.last(), QStringLiteral("uninit"));
}

TEST_F(HubSpeedTest, WithoutAnInterfaceNothingIsCalledAndTheListStays)
{
    hub_.SetSpeedTestSource([] { return nullptr; });
    hub_.InitSpeedTest();
    // Without an interface a result message is answered with 0 and the stored list is left alone.
    EXPECT_EQ(hub_.OnSpeedTestResult(0), 0);
    hub_.ShutDownSpeedTest();
    EXPECT_EQ(config_.m_speedResults.size(), 5u);
}

TEST_F(HubSpeedTest, OnlyAFilledTradeServerResultReplacesTheList)
{
    struct Case {
        const char* name;
        platform::LPARAM kind;
        bool tradeFilled;
        std::vector<QString> hosts;
    };
    const std::vector<QString> old{"old1", "old2", "old3", "old4", "old5"};
    const Case cases[] = {
        {"another kind", 1, true, old},
        {"nothing probed", 0, false, old},
        {"three servers", 0, true, {"c", "a", "b"}},
    };
    for (const Case& c : cases) {
        StoreFiveOld();
        // A new fake for each case starts with an empty call list. The hub is shut down at the end
        // of the pass, while this fake still exists.
        FakeSpeedTest fake;
        fake.other = {Entry("x", 1, 1)};
        if (c.tradeFilled)
            fake.trade = {Entry("c", 7001, 30), Entry("a", 7002, 10), Entry("b", 7003, 20)};
        hub_.SetSpeedTestSource([&fake] { return &fake; });
        hub_.InitSpeedTest();
        // The library posts from its own thread; the hub takes it on its own.
        platform::PostWindowMessage(&hub_, platform::msg::SpeedTestResult, 0, c.kind);
        QCoreApplication::processEvents();
        // The results are fetched with the kind from the message in every case, even when they are
        // then not used for the list.
        EXPECT_EQ(fake.calls.last(), QStringLiteral("test 0 %1").arg(c.kind)) << c.name;
        // The three servers stay in the order the library gave, c, a, b, and are not sorted by
        // their times of 30, 10 and 20 ms.
        EXPECT_EQ(Hosts(config_), c.hosts) << c.name;
        hub_.ShutDownSpeedTest();
    }
    // The last case filled the list, so its first entry is "c"; the checks show which field each
    // probe figure ends up in.
    const SpeedTestResult& first = config_.m_speedResults.front();
    EXPECT_EQ(first.port, 7001);
    EXPECT_EQ(first.roundTripMs, 30u);
    EXPECT_EQ(first.failedProbes, 1u);
    EXPECT_EQ(first.probesSent, 10u);
    EXPECT_EQ(first.flag, 1);
}

}  // namespace
