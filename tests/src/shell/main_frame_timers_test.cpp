// The main frame's timers and market-data source: the speed-test results as
// the login dialog sees them, the daily clearing on the market clock, and
// the connection-state and data-source notices.
#include "app/config/config.h"
#include "app/gui/app_services.h"
#include "data/market_stores.h"
#include "login/server_list_markers.h"
#include "platform/notice_codes.h"
#include "platform/window_message.h"
#include "shell/main_frame_timers.h"
#include "tests/support/wait_for.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <list>
#include <map>
#include <vector>

namespace {

// Records what the frame asks of the speed test; results are set per kind.
class TimersSpeedTest : public ITestServerPerformance {
public:
    void Init() override {}
    void Uninit() override {}
    void SetNotifyWindow(QObject*, uint32_t) override {}
    void SetDemo(int demo) override { calls.push_back("demo" + std::to_string(demo)); }
    void SetServerIndex(int index) override { calls.push_back("index" + std::to_string(index)); }
    void SetUserName(const QString&) override {}
    void SetTestOption(int option) override { calls.push_back("option" + std::to_string(option)); }
    // One method serves both directions. With mode kSpeedTestStart only the kind is logged and out
    // stays untouched; with another mode the canned results for that kind are appended behind
    // whatever out already holds. Reading a kind that no test has set creates an empty list, so it
    // looks like a speed test without results.
    void TestServers(int mode, int kind, std::list<ServerSpeedResult>& out) override
    {
        if (mode == kSpeedTestStart) {
            calls.push_back("start" + std::to_string(kind));
            return;
        }
        out.insert(out.end(), results[kind].begin(), results[kind].end());
    }
    void StopTest() override {}

    std::map<int, std::list<ServerSpeedResult>> results;
    // Kept in order of arrival, so a test can compare a whole sequence such as index, demo, start.
    // The setters with empty bodies leave no trace here.
    std::vector<std::string> calls;
};

class TimersRecordingLogin : public ILoginDialogService {
public:
    QWidget* GetLoginDlg(QWidget*) override { return nullptr; }
    void ResetForShow() override {}
    void Show() override {}
    void ApplyUrlLogin(const QString&, const QString&, const QString&, const QString&) override {}
    bool IsVisible() override { return visible; }
    void OnTypeStates(int state) override { states.push_back(state); }
    void PostServerTestDone() override { ++testsDone; }

    // Set by a test to choose what IsVisible tells the frame; the Show and ResetForShow stubs do
    // not change it.
    bool visible = false;
    std::vector<int> states;
    int testsDone = 0;
};

// Counts the notices the quote store posts to it.
class TimersNoticeCounter : public platform::MessageWindow<QObject> {
public:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        // wParam carries the notice code, and each code is counted on its own. Other window
        // messages are ignored.
        if (m.message == platform::msg::Notify)
            ++counts[int(m.wParam)];
        return 0;
    }
    std::map<int, int> counts;
};

ServerSpeedResult TimersEntry(const QString& host, int port, int connected)
{
    ServerSpeedResult r;
    r.host = host;
    r.port = port;
    r.connected = connected;
    return r;
}

// Turns each server into "host:port" text, so one comparison covers host, port and order, and a
// failure prints readable names.
QStringList TimersHosts(const std::vector<DataSourceServer>& servers)
{
    QStringList out;
    for (const DataSourceServer& s : servers)
        out << QStringLiteral("%1:%2").arg(s.host).arg(s.port);
    return out;
}

class FrameTimersTest : public testing::Test {
protected:
    // The services are process-wide, so they are saved first and replaced by an empty set in which
    // only the login service is filled. State, login flags and server-list markers are reset too,
    // because values left by an earlier test would steer the result handling.
    void SetUp() override
    {
        m_saved = GetAppServices();
        GetAppServices() = AppServices{};
        GetAppServices().login = &m_login;
        GetState()->Clear();
        GetState()->m_bSkipReconnect = 0;
        GetConfig()->m_bLoggedIn = 0;
        GetConfig()->m_bDemo = 0;
        GetServerListMarkers() = ServerListMarkers{};
    }
    void TearDown() override
    {
        // Has to happen here, while the fixture still exists: the replaced services point at
        // m_login, which is destroyed after TearDown.
        GetAppServices() = m_saved;
        GetState()->Clear();
        GetConfig()->m_bLoggedIn = 0;
        GetServerListMarkers() = ServerListMarkers{};
    }

    AppServices m_saved;
    TimersRecordingLogin m_login;
    TimersSpeedTest m_speed;
};

// Each row feeds one market-server result through a new MainFrameTimers and checks every outcome
// together: server list, quote state, login notifications and the two timers.
TEST_F(FrameTimersTest, MarketServerResultsAsTheLoginDialogSeesThem)
{
    const ServerSpeedResult a = TimersEntry(QStringLiteral("10.0.0.1"), 17003, 1);
    const ServerSpeedResult b = TimersEntry(QStringLiteral("10.0.0.2"), 17003, 0);
    const ServerSpeedResult c = TimersEntry(QStringLiteral("10.0.0.3"), 17013, 0);
    struct Case {
        const char* name;
        std::list<ServerSpeedResult> results;
        bool retry;
        QString quoteText;
        bool skipReconnect;
        QStringList servers;
        bool released;  // state 5 recorded and the libraries let go
        int testsDone;
        std::vector<int> states;
        bool retryTimer;
        bool flushTimer;
    };
    // The first two rows show the selection rule. From {b, a, c} only a has connected set, so only
    // a is kept; from {b, c} none has it, so both stay in their given order. The retry rows then
    // show that a reconnect needs results, a quote server text and a clear skip flag: with one of
    // them missing, testsDone stays 0 and the state does not become 5.
    const std::vector<Case> cases = {
        {"connected first, others left out", {b, a, c}, false, {}, false, {"10.0.0.1:17003"}, false, 1, {}, false, true},
        {"none connected: all, in order", {b, c}, false, {}, false, {"10.0.0.2:17003", "10.0.0.3:17013"}, false, 1, {}, false, true},
        {"empty with retry: the 20 s timer", {}, true, QStringLiteral("h"), false, {}, false, 0, {}, true, true},
        {"retry with results reconnects", {a}, true, QStringLiteral("h"), false, {"10.0.0.1:17003"}, true, 1, {}, false, true},
        {"retry with the skip-reconnect flag", {a}, true, QStringLiteral("h"), true, {"10.0.0.1:17003"}, false, 0, {}, false, true},
        {"retry with no quote server yet", {a}, true, QString(), false, {"10.0.0.1:17003"}, false, 0, {}, false, true},
        {"none at login: state 6, flush stopped", {}, false, {}, false, {}, false, 0, {6}, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Assigned in place, not replaced by a new object, so the pointer stored in the services
        // stays valid while the recorded states and counts start again from nothing.
        m_login = TimersRecordingLogin{};
        GetState()->Clear();
        GetState()->m_bSkipReconnect = k.skipReconnect ? 1 : 0;
        MainFrameTimers timers(&m_speed);
        // Start comes before the result, so the flush column can tell a timer that was left
        // running from one that the result handling stopped.
        timers.Start();
        timers.SetRetry(k.retry);
        timers.SetQuoteServerText(k.quoteText);
        // The frame fetches results through TestServers, so they must be in place before
        // OnSpeedTestResult announces them.
        m_speed.results[kSpeedTestMarketServers] = k.results;
        timers.OnSpeedTestResult(kSpeedTestMarketServers);
        EXPECT_EQ(TimersHosts(timers.Servers()), k.servers);
        // Comparing two booleans checks both directions: state 5 where a release is expected, and
        // some other state in all remaining rows.
        EXPECT_EQ(GetState()->m_nQuoteState.load() == 5, k.released);
        EXPECT_EQ(m_login.testsDone, k.testsDone);
        EXPECT_EQ(m_login.states, k.states);
        EXPECT_EQ(timers.TimerActive(MainFrameTimers::kTimerDataSourceRetry), k.retryTimer);
        EXPECT_EQ(timers.TimerActive(MainFrameTimers::kTimerPostQuotes), k.flushTimer);
        // The login's completion posts notice 16, which re-arms the flush.
        timers.OnDataUpdate(platform::notice::ConfigChanged, 0);
        EXPECT_TRUE(timers.TimerActive(MainFrameTimers::kTimerPostQuotes));
    }
}

TEST_F(FrameTimersTest, TheRetryTimerTestsAgainWithTheRememberedIndex)
{
    MainFrameTimers timers(&m_speed);
    timers.ConnectDataSource(2);
    // Drops the calls made by ConnectDataSource itself, so the comparison below holds only what
    // the timer causes.
    m_speed.calls.clear();
    // Cleared on purpose: Retry() being true afterwards then shows that the timer handler set it.
    timers.SetRetry(false);
    timers.OnTimer(MainFrameTimers::kTimerDataSourceRetry);
    EXPECT_TRUE(timers.Retry());
    EXPECT_EQ(m_speed.calls, (std::vector<std::string>{"index2", "demo0", "start1"}));
}

TEST_F(FrameTimersTest, UnusableServerEntriesAreNeverHandedOn)
{
    MainFrameTimers timers(&m_speed);
    // A usable entry has a non-empty host shorter than 1024 characters and a port from 1 to 65535.
    // Four entries break one limit each: empty host, 1024 characters, port 0, port 65536. The last
    // sits exactly on both upper limits. It is also the only one not connected, so it survives
    // only if unusable entries are dropped before connected ones are preferred; otherwise the four
    // bad ones would push it out.
    m_speed.results[kSpeedTestMarketServers] = {
        TimersEntry(QString(), 17003, 1), TimersEntry(QString(1024, QLatin1Char('h')), 17003, 1),
        TimersEntry(QStringLiteral("10.0.0.4"), 0, 1), TimersEntry(QStringLiteral("10.0.0.5"), 65536, 1),
        TimersEntry(QString(1023, QLatin1Char('k')), 65535, 0)};
    timers.OnSpeedTestResult(kSpeedTestMarketServers);
    ASSERT_EQ(timers.Servers().size(), 1u);
    EXPECT_EQ(timers.Servers()[0].host.size(), 1023);
    // Nothing usable at all is a test without results.
    m_speed.results[kSpeedTestTradeServers] = {TimersEntry(QStringLiteral("10.0.0.6"), -1, 1)};
    timers.OnSpeedTestResult(kSpeedTestTradeServers);
    // Port -1 leaves nothing, and the login dialog hears 13, the same state as for an empty
    // trade-server result.
    EXPECT_EQ(m_login.states, std::vector<int>{13});
}

TEST_F(FrameTimersTest, TradeServerResults)
{
    MainFrameTimers timers(&m_speed);
    // Both servers are connected, so the saved host and port show that the first in the list wins.
    m_speed.results[kSpeedTestTradeServers] = {TimersEntry(QStringLiteral("10.0.1.1"), 17001, 1),
                                               TimersEntry(QStringLiteral("10.0.1.2"), 17011, 1)};
    timers.OnSpeedTestResult(kSpeedTestTradeServers);
    EXPECT_EQ(GetConfig()->m_strSavedTradeHost, QStringLiteral("10.0.1.1"));
    EXPECT_EQ(GetConfig()->m_nSavedTradePort, 17001);
    EXPECT_EQ(m_login.states, std::vector<int>{0});

    // Nothing answered: the backup marker is consumed, the user-list marker
    // next; the login dialog hears 13 both times instead of spinning.
    m_login.states.clear();
    m_speed.results[kSpeedTestTradeServers].clear();
    GetServerListMarkers().backupList = true;
    GetServerListMarkers().userServerList = true;
    // Both markers are set, but one result consumes only one of them, which is why the second
    // marker needs a second call.
    timers.OnSpeedTestResult(kSpeedTestTradeServers);
    EXPECT_FALSE(GetServerListMarkers().backupList);
    EXPECT_TRUE(GetServerListMarkers().userServerList);
    timers.OnSpeedTestResult(kSpeedTestTradeServers);
    EXPECT_FALSE(GetServerListMarkers().userServerList);
    EXPECT_EQ(m_login.states, (std::vector<int>{13, 13}));
}

// The clearing is due when 04:05:00 UTC lies after the previous tick and no later than the current
// one. It depends on passing that instant, not on elapsed time or on the date: 04:06 to 04:04 the
// next day is almost 24 hours and is not due, and neither is crossing midnight.
TEST(FrameDayClear, ClearsOnceWhenTheMarketClockPasses0405Utc)
{
    const auto at = [](const char* utc) {
        // The trailing Z makes Qt read the text as UTC, so the time zone of the machine running
        // the test has no influence.
        return uint32_t(QDateTime::fromString(QString::fromLatin1(utc), Qt::ISODate).toSecsSinceEpoch());
    };
    struct Case {
        const char* previous;
        const char* now;
        bool due;
    };
    const Case cases[] = {
        {"2026-12-15T04:04:59Z", "2026-12-15T04:05:30Z", true},
        {"2026-12-15T04:05:30Z", "2026-12-15T04:06:30Z", false},  // not twice
        {"2026-12-15T04:04:00Z", "2026-12-15T04:07:00Z", true},   // a late tick
        {"2026-12-15T04:05:00Z", "2026-12-15T04:06:00Z", false},  // the instant itself was the last tick
        {"2026-12-14T23:59:30Z", "2026-12-15T00:00:30Z", false},
        {"2026-12-14T04:06:00Z", "2026-12-15T04:04:00Z", false},
        {"2026-12-14T03:00:00Z", "2026-12-15T03:00:00Z", true},   // a day without ticks still clears
    };
    for (const Case& c : cases)
        EXPECT_EQ(DayClearDue(at(c.previous), at(c.now)), c.due) << c.previous << " -> " << c.now;
    // A previous time of 0 means there was no earlier tick. Taken as a real time it would lie far
    // before every 04:05 and force a clearing.
    EXPECT_FALSE(DayClearDue(0, at("2026-12-15T04:05:30Z")));
}

TEST_F(FrameTimersTest, TheDailyClearingStartsQuietAndComesBackAfterAReset)
{
    uint32_t clock = uint32_t(QDateTime::fromString(QStringLiteral("2026-12-15T10:00:00Z"), Qt::ISODate).toSecsSinceEpoch());
    // Midnight of the starting day: 10:00 less 36000 seconds. The later times are built from it,
    // so day + 86400 + 4 * 3600 + 5 * 60 + 30 is 04:05:30 on the next day.
    const uint32_t day = clock - 10 * 3600;
    TimersNoticeCounter counter;
    // The counter is a local object and must be taken out of the shared store before it goes. The
    // checks below are EXPECT ones for that reason: an ASSERT would return early and skip
    // RemoveObserver.
    GetData()->MarketData().AddObserver(&counter);
    MainFrameTimers timers(&m_speed);
    // Captured by reference, so assigning to clock moves the frame's market time without waiting.
    timers.SetMarketClock([&clock] { return clock; });
    timers.Start();
    // Moves the clock, runs the timer handler directly and pumps the event loop so posted notices
    // arrive. It returns the running total, not the count for this tick, so the expected values go
    // 0, 0, 1, 1, 2.
    const auto tickAt = [&](uint32_t t) {
        clock = t;
        timers.OnTimer(MainFrameTimers::kTimerDayClear);
        PumpEvents();
        return counter.counts[platform::notice::DayDataCleared];
    };
    EXPECT_EQ(tickAt(clock + 60), 0) << "a start at 10:00 clears nothing";
    EXPECT_EQ(tickAt(day + 86400 + 4 * 3600 + 4 * 60 + 59), 0);
    EXPECT_EQ(tickAt(day + 86400 + 4 * 3600 + 5 * 60 + 30), 1);
    EXPECT_EQ(tickAt(day + 86400 + 4 * 3600 + 6 * 60 + 30), 1);

    timers.ResetData();
    EXPECT_FALSE(timers.TimerActive(MainFrameTimers::kTimerDayClear));
    // Set to 04:04:00 before the restart, so that 04:05 falls between the restart and the next
    // tick at 04:05:01. A restart after 04:05 would leave nothing to clear on that tick.
    clock = day + 2 * 86400 + 4 * 3600 + 4 * 60;
    timers.StartDayClear();  // the workspace is shown again
    EXPECT_TRUE(timers.TimerActive(MainFrameTimers::kTimerDayClear));
    EXPECT_EQ(tickAt(day + 2 * 86400 + 4 * 3600 + 5 * 60 + 1), 2);
    GetData()->MarketData().RemoveObserver(&counter);
}

// A net break is reported for quote state 4 once the workspace is shown, or for state 2 before it
// is, and not while the login dialog is up. A lost market source starts a reconnect with the quote
// server at state 3 but not at 1.
TEST_F(FrameTimersTest, ConnectionStateAndDataSourceNotices)
{
    struct Case {
        const char* name;
        int code;
        int quoteState;
        bool workspaceShown;
        bool loginVisible;
        bool netBreak;
        bool reconnect;
    };
    const Case cases[] = {
        {"quote link lost", platform::notice::ServerStateChanged, 4, true, false, true, false},
        {"failure before the first show", platform::notice::ServerStateChanged, 2, false, false, true, false},
        {"failure after the show", platform::notice::ServerStateChanged, 2, true, false, false, false},
        {"lost while the login dialog is up", platform::notice::ServerStateChanged, 4, true, true, false, false},
        {"connected", platform::notice::ServerStateChanged, 3, true, false, false, false},
        {"source lost", platform::notice::MarketSourceLost, 3, true, false, false, true},
        {"source lost, quote server at 1", platform::notice::MarketSourceLost, 1, true, false, false, false},
        {"another code", platform::notice::TrafficUpdated, 4, true, false, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        MainFrameTimers timers(&m_speed);
        std::vector<int> breaks;
        timers.SetNetBreakHandler([&breaks](int textId) { breaks.push_back(textId); });
        // The notice itself carries only its code; the frame has to take the quote state, the
        // logged-in flag and the dialog's visibility from the globals, so all are set before the
        // call.
        GetState()->m_nQuoteState = k.quoteState;
        GetConfig()->m_bLoggedIn = k.workspaceShown ? 1 : 0;
        m_login.visible = k.loginVisible;
        m_speed.calls.clear();
        // lParam is a value; a pointer-sized garbage value must not matter.
        EXPECT_EQ(timers.OnDataUpdate(k.code, platform::LPARAM(0x7fff0000dead)), -1);
        PumpEvents();
        EXPECT_EQ(breaks, k.netBreak ? std::vector<int>{MainFrameTimers::kTextQuoteLinkLost} : std::vector<int>{});
        EXPECT_EQ(timers.Retry(), k.reconnect);
        // Only the last call is compared, because a reconnect may set index and demo before it
        // starts the test.
        EXPECT_EQ(!m_speed.calls.empty() && m_speed.calls.back() == "start1", k.reconnect);
    }
}

}  // namespace
