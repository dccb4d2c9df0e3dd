// What a test reports for each kind of peer: the demo dealer's own servers,
// local listeners that misbehave, entries that must never be connected to,
// and the order of the results.
#include "libs/speedtest/server_probe_run.h"
#include "tests/libs/speedtest/speed_test_fixture.h"
#include "tests/support/in_process_dealer.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// The dealer runs inside this test, so the probes meet its real quote, history and trade servers.
// One test object serves both runs, which also shows that a finished run leaves it ready for the
// next kind.
TEST(SpeedTestProbe, TheDealersServersAnswerAndBothMarketDataServersSayHello)
{
    // Locals are destroyed in reverse order: the server goes first, then the core, then the folder
    // they were started on. Keep the three declarations in this order.
    QTemporaryDir dealerDir;
    std::unique_ptr<dealer::DealerCore> core;
    std::unique_ptr<dealer::DealerServer> server;
    ASSERT_NO_FATAL_FAILURE(StartInProcessDealer(dealerDir.path(), core, server));
    const dealer::DealerPorts ports = server->ports();

    // The lists can be written only now, because the ports are known once the dealer has started.
    TempInstallation install;
    install.WriteList(kSpeedTestMarketServers, {{kLoopback, ports.quote}, {kLoopback, ports.history}});
    install.WriteList(kSpeedTestTradeServers, {{kLoopback, ports.trade}});
    RecordingWindow window;
    auto test = MakeSpeedTest(&window, 2000);

    const auto market = RunSpeedTest(*test, window, kSpeedTestMarketServers);
    ASSERT_EQ(market.size(), 2u);
    // Both servers must have connected set to 1, which a market-data server earns by its hello and
    // not by accepting the connection alone.
    for (const ServerSpeedResult& r : market) {
        EXPECT_EQ(r.connected, 1) << r.port;
        EXPECT_LT(r.delayMs, kSpeedTestNoAnswerMs) << r.port;
        EXPECT_EQ(r.lostCount, 0u) << r.port;
        EXPECT_EQ(r.sentCount, 3u) << r.port;
    }
    const auto trade = RunSpeedTest(*test, window, kSpeedTestTradeServers);
    ASSERT_EQ(trade.size(), 1u);
    EXPECT_EQ(trade[0].port, ports.trade);
    EXPECT_EQ(trade[0].connected, 1);
    EXPECT_LT(trade[0].delayMs, kSpeedTestNoAnswerMs);
    // Each run posts one message, in the order of the runs: 1 for the market-data list, then 0 for
    // the trade list. An extra post would fail the comparison too.
    EXPECT_EQ(window.posts, (std::vector<std::pair<uint32_t, int>>{{kTestMessage, 1}, {kTestMessage, 0}}));
}

// Every peer in one list, probed side by side, once as market-data servers
// and once as trade servers.
TEST(SpeedTestProbe, EachPeerIsReportedByWhatItDid)
{
    // Long enough that an answering peer is never late on a loaded machine.
    constexpr int kTimeoutMs = 2000;
    using B = TestPeer::Behaviour;
    // The two expectations are separate because a peer can accept and still send no usable hello.
    // Such a peer has a delay and no loss, yet is not connected as a market-data server.
    struct Case {
        const char* name;
        B behaviour;
        bool answered;        // the connection was accepted
        int marketConnected;  // a hello of a known role came
    };
    const Case cases[] = {
        {"hello", B::kHello, true, 1},
        {"silent", B::kSilent, true, 0},
        {"unknown role", B::kUnknownRole, true, 0},
        {"another frame", B::kOtherFrame, true, 0},
        {"garbage", B::kGarbage, true, 0},
        {"too much", B::kTooMuch, true, 0},
        {"hello after the time-out", B::kSlowHello, true, 0},
    };
    // The peers are held here so that they keep listening through both runs, and peers[i] stays
    // the peer of cases[i] when the results are checked.
    std::vector<std::unique_ptr<TestPeer>> peers;
    std::vector<SpeedTestServer> list;
    for (const Case& c : cases) {
        // With the time-out at 2000 ms this passes 6000 ms, well past the end of a probe, which
        // the row with the late hello depends on.
        peers.push_back(std::make_unique<TestPeer>(c.behaviour, 3 * kTimeoutMs));
        list.push_back({kLoopback, peers.back()->port()});
    }
    // A port nobody listens on any more: refused.
    quint16 refusedPort = 0;
    {
        // Port 0 lets the system choose a free port. The number is noted before the block ends,
        // where the listener is destroyed and the port closes.
        QTcpServer gone;
        gone.listen(QHostAddress::LocalHost, 0);
        refusedPort = gone.serverPort();
    }
    list.push_back({kLoopback, refusedPort});

    TempInstallation install;
    install.WriteList(kSpeedTestMarketServers, list);
    install.WriteList(kSpeedTestTradeServers, list);
    RecordingWindow window;
    auto test = MakeSpeedTest(&window, kTimeoutMs);

    for (int kind : {kSpeedTestMarketServers, kSpeedTestTradeServers}) {
        const auto results = RunSpeedTest(*test, window, kind);
        ASSERT_EQ(results.size(), list.size()) << kind;
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            // Results come back sorted by how the servers did, so a row is looked up by its port
            // and not by its place in the list.
            const ServerSpeedResult* r = Find(results, kLoopback, peers[i]->port());
            ASSERT_TRUE(r) << c.name;
            EXPECT_EQ(r->sentCount, 3u) << c.name << " kind " << kind;
            // A peer here loses none of its three probes or all of them, because it behaves the
            // same way each time.
            EXPECT_EQ(r->lostCount, c.answered ? 0u : 3u) << c.name << " kind " << kind;
            EXPECT_EQ(r->delayMs < kSpeedTestNoAnswerMs, c.answered) << c.name << " kind " << kind;
            // The kind decides what connected means. The silent peer gives 0 in the market-data
            // run, where a hello is needed, and 1 in the trade run, where accepting the connection
            // is enough.
            EXPECT_EQ(r->connected, kind == kSpeedTestMarketServers ? c.marketConnected : 1) << c.name;
        }
        const ServerSpeedResult* refused = Find(results, kLoopback, refusedPort);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->delayMs, kSpeedTestNoAnswerMs);
        EXPECT_EQ(refused->lostCount, 3u);
        EXPECT_EQ(refused->sentCount, 3u);
        EXPECT_EQ(refused->connected, 0);
        EXPECT_EQ(results.back().port, refusedPort) << "the one unanswered server comes last";
    }
}

TEST(SpeedTestProbe, UnusableEntriesAreNeverConnectedToAndReportedUnanswered)
{
    // Listening on every address: a connection to "0.0.0.0" would reach it.
    TestPeer counting(TestPeer::Behaviour::kHello, 0, QHostAddress::AnyIPv4);
    const int port = counting.port();
    TempInstallation install;
    // A port above 65535 cut to 16 bits would reach the listener.
    const std::vector<SpeedTestServer> list{{QStringLiteral("0.0.0.0"), port},
                                            {QString(), port},
                                            {kLoopback, 0},
                                            {kLoopback, 70000},
                                            {kLoopback, port + 65536}};
    install.WriteList(kSpeedTestMarketServers, list);
    install.WriteList(kSpeedTestTradeServers, list);
    RecordingWindow window;
    auto test = MakeSpeedTest(&window);
    for (int kind : {kSpeedTestMarketServers, kSpeedTestTradeServers}) {
        const auto results = RunSpeedTest(*test, window, kind);
        ASSERT_EQ(results.size(), list.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            // All five entries share the same delay and the same loss, so the sort must leave them
            // as listed, and index i can be compared directly.
            EXPECT_EQ(results[i].host, list[i].host) << "ties keep the list's order";
            EXPECT_EQ(results[i].port, list[i].port);
            EXPECT_EQ(results[i].delayMs, kSpeedTestNoAnswerMs);
            EXPECT_EQ(results[i].lostCount, 3u);
            EXPECT_EQ(results[i].sentCount, 3u);
            EXPECT_EQ(results[i].connected, 0);
        }
    }
    // A connection still waiting in the event loop would not be counted yet. Handling pending
    // events first keeps the zero below from passing too early.
    QCoreApplication::processEvents();
    EXPECT_EQ(counting.accepted(), 0);
}

// Builds a row for the sorting cases. Port and connected are left as they are, since the cases
// tell rows apart by host.
ServerSpeedResult Result(const char* host, uint32_t delay, uint32_t lost, uint32_t sent)
{
    ServerSpeedResult r;
    r.host = QString::fromLatin1(host);
    r.delayMs = delay;
    r.lostCount = lost;
    r.sentCount = sent;
    return r;
}

TEST(SpeedTestProbe, ResultsComeBestFirst)
{
    struct Case {
        const char* name;
        std::vector<ServerSpeedResult> in;
        std::vector<QString> order;
    };
    // Delay counts before loss: "a" with 12 ms and one lost probe beats "b" with 40 ms and none.
    // Loss is a share: 2 of 4 is 0.5 and 1 of 3 about 0.33, so "third" leads.
    const Case cases[] = {
        {"answered before unanswered, whatever the delay",
         {Result("none", 10000, 3, 3), Result("slow", 1900, 2, 3)},
         {"slow", "none"}},
        {"then the shorter delay",
         {Result("b", 40, 0, 3), Result("a", 12, 1, 3), Result("c", 400, 0, 3)},
         {"a", "b", "c"}},
        {"equal delays: the lower loss",
         {Result("most", 20, 2, 3), Result("less", 20, 1, 3), Result("none", 20, 0, 3)},
         {"none", "less", "most"}},
        {"loss as a share of the probes sent",
         {Result("half", 20, 2, 4), Result("third", 20, 1, 3)},
         {"third", "half"}},
        {"full ties keep the list's order",
         {Result("first", 20, 0, 3), Result("second", 20, 0, 3), Result("x", 10000, 3, 3), Result("y", 10000, 3, 3)},
         {"first", "second", "x", "y"}},
    };
    for (const Case& c : cases) {
        // The sort works in place and the cases are const, so each case sorts a copy.
        std::vector<ServerSpeedResult> results = c.in;
        SortBestFirst(results);
        std::vector<QString> order;
        for (const ServerSpeedResult& r : results)
            order.push_back(r.host);
        EXPECT_EQ(order, c.order) << c.name;
    }
}

// The frame takes the first trade server: with a dead one listed first, the
// first result is the one that answers.
TEST(SpeedTestProbe, TheFirstResultIsAnAnsweringServer)
{
    // A silent peer is enough here, because a trade server only has to accept the connection to
    // count as answering.
    TestPeer alive(TestPeer::Behaviour::kSilent);
    TempInstallation install;
    // The unusable entry stands first on purpose: if the results kept the list's order, the check
    // on the first result would fail.
    install.WriteList(kSpeedTestTradeServers, {{QStringLiteral("0.0.0.0"), 17001}, {kLoopback, alive.port()}});
    RecordingWindow window;
    auto test = MakeSpeedTest(&window);
    const auto results = RunSpeedTest(*test, window, kSpeedTestTradeServers);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results.front().port, alive.port());
    EXPECT_EQ(results.front().lostCount, 0u);
}

}  // namespace
