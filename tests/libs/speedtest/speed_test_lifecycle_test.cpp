// The object's life: whom it posts to and when, tests replaced, stopped and
// released while their probes run, and the server marked current.
#include "libs/speedtest/server_in_use.h"
#include "tests/libs/speedtest/speed_test_fixture.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

namespace {

using Posts = std::vector<std::pair<uint32_t, int>>;
// Both objects run in one process at the same time, each with its own kind of list, window and
// message number. Mixing up any of these would show in the exact posts compared below.
TEST(SpeedTestLifecycle, TwoObjectsTestAtOnceAndEachPostsToItsOwnWindow)
{
    TestPeer hello(TestPeer::Behaviour::kHello);
    // A trade test needs no hello; the accepted connection is enough, so a silent peer serves.
    TestPeer trade(TestPeer::Behaviour::kSilent);
    TempInstallation install;
    install.WriteList(kSpeedTestMarketServers, {{kLoopback, hello.port()}});
    install.WriteList(kSpeedTestTradeServers, {{kLoopback, trade.port()}});
    RecordingWindow frame, hub;
    auto a = MakeSpeedTest(&frame);
    auto b = MakeSpeedTest(&hub);
    // Replaces the message number that MakeSpeedTest has set, so the two objects post different
    // ones.
    b->SetNotifyWindow(&hub, platform::msg::SpeedTestResult);
    std::list<ServerSpeedResult> none;
    a->TestServers(kSpeedTestStart, kSpeedTestMarketServers, none);
    b->TestServers(kSpeedTestStart, kSpeedTestTradeServers, none);
    EXPECT_TRUE(none.empty());
    ASSERT_TRUE(WaitFor([&] { return !frame.posts.empty() && !hub.posts.empty(); }));
    // Gives a surplus or misdirected post time to arrive before the lists are compared.
    RunEventsFor(50);
    EXPECT_EQ(frame.posts, (Posts{{kTestMessage, kSpeedTestMarketServers}}));
    EXPECT_EQ(hub.posts, (Posts{{platform::msg::SpeedTestResult, kSpeedTestTradeServers}}));
    // Each keeps its own results: neither sees the other's kind.
    std::list<ServerSpeedResult> aTrade, bMarket, aMarket;
    a->TestServers(kSpeedTestCollect, kSpeedTestTradeServers, aTrade);
    b->TestServers(kSpeedTestCollect, kSpeedTestMarketServers, bMarket);
    a->TestServers(kSpeedTestCollect, kSpeedTestMarketServers, aMarket);
    EXPECT_TRUE(aTrade.empty());
    EXPECT_TRUE(bMarket.empty());
    ASSERT_EQ(aMarket.size(), 1u);
    EXPECT_EQ(aMarket.front().connected, 1);
}

// The second start comes before the first can finish, because a market-data probe of a silent peer
// lasts until its time-out.
TEST(SpeedTestLifecycle, ASecondStartOfAKindReplacesTheFirstAndPostsOnce)
{
    TestPeer silent(TestPeer::Behaviour::kSilent);
    TempInstallation install;
    install.WriteList(kSpeedTestMarketServers, {{kLoopback, silent.port()}});
    RecordingWindow window;
    auto test = MakeSpeedTest(&window, 200);
    std::list<ServerSpeedResult> none;
    test->TestServers(kSpeedTestStart, kSpeedTestMarketServers, none);
    test->TestServers(kSpeedTestStart, kSpeedTestMarketServers, none);
    ASSERT_TRUE(WaitFor([&] { return !window.posts.empty(); }));
    // 500 ms is well beyond the 200 ms time-out, so a first test that was still alive would have
    // posted its own end by now.
    RunEventsFor(500);
    EXPECT_EQ(window.posts, (Posts{{kTestMessage, kSpeedTestMarketServers}}));
}

TEST(SpeedTestLifecycle, StopTestClosesTheProbesAndPostsNothing)
{
    TestPeer silent(TestPeer::Behaviour::kSilent);
    TempInstallation install;
    install.WriteList(kSpeedTestMarketServers, {{kLoopback, silent.port()}});
    install.WriteList(kSpeedTestTradeServers, {{kLoopback, silent.port()}});
    RecordingWindow window;
    // Probes that would wait ten seconds for a hello.
    auto test = MakeSpeedTest(&window, 10000);
    std::list<ServerSpeedResult> none;
    test->TestServers(kSpeedTestStart, kSpeedTestMarketServers, none);
    // One server with the default three probes makes three connections. Waiting for them ensures
    // that the stop meets open sockets and not probes still about to connect.
    ASSERT_TRUE(WaitFor([&] { return silent.accepted() == 3; }));
    test->StopTest();
    // The 2 s wait is far shorter than the probes' 10 s time-out, so the sockets can only have
    // been closed by the stop.
    EXPECT_TRUE(WaitFor([&] { return silent.open() == 0; }, 2000)) << "the probes' sockets are closed";
    RunEventsFor(100);
    EXPECT_TRUE(window.posts.empty());
    std::list<ServerSpeedResult> results;
    test->TestServers(kSpeedTestCollect, kSpeedTestMarketServers, results);
    EXPECT_TRUE(results.empty()) << "a cancelled test leaves no results";
    // The object tests again after a stop.
    const auto trade = RunSpeedTest(*test, window, kSpeedTestTradeServers);
    ASSERT_EQ(trade.size(), 1u);
    // The only post is the trade test's; the stopped market-data test has added none, even after
    // the object was used again.
    EXPECT_EQ(window.posts, (Posts{{kTestMessage, kSpeedTestTradeServers}}));
}

// Creates and releases the object repeatedly with 20 servers of each kind under test, varying the
// moment of release. The window outlives all rounds, so a post from a released object would still
// be recorded.
TEST(SpeedTestLifecycle, ReleaseDuringATestJoinsItsThreads)
{
    TestPeer silent(TestPeer::Behaviour::kSilent);
    TempInstallation install;
    std::vector<SpeedTestServer> many(20, {kLoopback, silent.port()});
    install.WriteList(kSpeedTestMarketServers, many);
    install.WriteList(kSpeedTestTradeServers, many);
    RecordingWindow window;
    for (int round = 0; round < 5; ++round) {
        SpeedTestTimings t;
        t.timeoutMs = 10000;
        // A plain pointer, since the release function below ends the object's life; a smart
        // pointer would delete it a second time.
        auto* test = new CTestServerPerformance(nullptr, t);
        ITestServerPerformance* object = test;
        object->Init();
        object->SetNotifyWindow(&window, kTestMessage);
        object->SetDemo(1);
        std::list<ServerSpeedResult> none;
        object->TestServers(kSpeedTestStart, kSpeedTestMarketServers, none);
        object->TestServers(kSpeedTestStart, kSpeedTestTradeServers, none);
        // Odd rounds make sure that the peer has accepted a connection by the time of the release;
        // even rounds go on without waiting, while probes may still be starting.
        if (round % 2)
            WaitFor([&] { return silent.accepted() > 0; });
        // The last round shuts the object down first, so the release must also cope with one that
        // is already uninitialised.
        if (round == 4)
            object->Uninit();
        ReleaseTestServerPerformanceInterface(object);
    }
    RunEventsFor(50);
    // A trade test ends as soon as the silent peer accepts, so it may have
    // finished before the release; a market-data test of silent peers waits
    // out its 10 s time-out and must never report.
    for (const auto& post : window.posts)
        EXPECT_NE(post.second, kSpeedTestMarketServers);
}

TEST(SpeedTestLifecycle, ADestroyedWindowGetsNothingAndTheResultsStay)
{
    // The hello comes 100 ms after the connection, well within the 2 s time-out, so the test
    // succeeds, but only after the window is gone.
    TestPeer slow(TestPeer::Behaviour::kSlowHello, 100);
    TempInstallation install;
    install.WriteList(kSpeedTestMarketServers, {{kLoopback, slow.port()}});
    auto window = std::make_unique<RecordingWindow>();
    auto test = MakeSpeedTest(window.get(), 2000);
    std::list<ServerSpeedResult> results;
    test->TestServers(kSpeedTestStart, kSpeedTestMarketServers, results);
    // The peer answers from this thread's event loop, which has not run since the start, so no
    // result can have come in before the window is destroyed.
    window.reset();
    // The results arrive although nobody is told.
    ASSERT_TRUE(WaitFor([&] {
        // With no post to wait for, the results are polled until they appear.
        test->TestServers(kSpeedTestCollect, kSpeedTestMarketServers, results);
        return !results.empty();
    }));
    EXPECT_EQ(results.front().connected, 1);
    RunEventsFor(50);

    // A window given up for another: its end no longer concerns the object.
    auto old = std::make_unique<RecordingWindow>();
    // Declared after the object, so it is destroyed first: the object once more outlives its
    // window, this time at the end of the test.
    RecordingWindow now;
    test->SetNotifyWindow(old.get(), kTestMessage);
    test->SetNotifyWindow(&now, kTestMessage);
    // The old window must have been detached by the second SetNotifyWindow; if its destruction
    // cleared the current target, the run below would get no message.
    old.reset();
    EXPECT_EQ(RunSpeedTest(*test, now, kSpeedTestMarketServers).size(), 1u);
    EXPECT_EQ(now.posts, (Posts{{kTestMessage, kSpeedTestMarketServers}}));
}

TEST(SpeedTestLifecycle, AnEmptyListStillReportsTheEndOfItsTest)
{
    TempInstallation install;
    RecordingWindow window;
    auto test = MakeSpeedTest(&window);
    // No list file is written, so there is nothing to probe. RunSpeedTest also returns an empty
    // list when no message arrives, so the post compared next is what proves that the end was
    // reported.
    EXPECT_TRUE(RunSpeedTest(*test, window, kSpeedTestTradeServers).empty());
    EXPECT_EQ(window.posts, (Posts{{kTestMessage, kSpeedTestTradeServers}}));
    // Kinds the library does not know start nothing.
    std::list<ServerSpeedResult> none;
    test->TestServers(kSpeedTestStart, 2, none);
    RunEventsFor(50);
    // The count is still the one post from before.
    EXPECT_EQ(window.posts.size(), 1u);
}

// The mark is worked out on each collect and not stored when the test runs: one test is run, and
// the record is then changed between the reads.
TEST(SpeedTestLifecycle, TheServerInUseIsCurrentWhenTheResultsAreRead)
{
    TestPeer first(TestPeer::Behaviour::kSilent), second(TestPeer::Behaviour::kSilent);
    TempInstallation install;
    // Both entries share a host and differ only in port, so the port has to take part in the
    // match. A name with letters is used to try upper and lower case.
    install.WriteList(kSpeedTestTradeServers, {{QStringLiteral("localhost"), first.port()},
                                               {QStringLiteral("localhost"), second.port()}});
    RecordingWindow window;
    auto test = MakeSpeedTest(&window, 2000, 1);
    auto currentPorts = [&] {
        std::list<ServerSpeedResult> out;
        test->TestServers(kSpeedTestCollect, kSpeedTestTradeServers, out);
        std::vector<int> ports;
        for (const ServerSpeedResult& r : out)
            if (r.current)
                ports.push_back(r.port);
        return ports;
    };
    // The record belongs to the process and not to the test object, so it is cleared before use
    // and again at the end, for both kinds, to keep it from reaching other tests.
    SetServerInUse(kSpeedTestTradeServers, {}, 0);
    ASSERT_EQ(RunSpeedTest(*test, window, kSpeedTestTradeServers).size(), 2u);
    EXPECT_TRUE(currentPorts().empty()) << "without a record no result is current";
    // "LocalHost" still matches the listed "localhost": case does not count in host names.
    SetServerInUse(kSpeedTestTradeServers, QStringLiteral("LocalHost"), second.port());
    EXPECT_EQ(currentPorts(), std::vector<int>{second.port()});
    SetServerInUse(kSpeedTestMarketServers, QStringLiteral("localhost"), first.port());
    EXPECT_EQ(currentPorts(), std::vector<int>{second.port()}) << "a record counts for its own kind only";
    SetServerInUse(kSpeedTestTradeServers, {}, 0);
    SetServerInUse(kSpeedTestMarketServers, {}, 0);
    EXPECT_TRUE(currentPorts().empty());
}

}  // namespace
