#pragma once
// The server speed-test library: measures the installation's market-data
// servers (kind 1) and trade servers (kind 0) on threads of its own and
// reports each finished test by posting a message to the window its caller
// registered. It needs nothing of the terminal: it logs through the callback
// its owner hands in at creation.
//
// How a test works (our choices, the callers rely only on the fields):
// - The servers come from ReadSpeedTestServers (speed_test_servers.h) with
//   the demo flag, user name and server index set on the object.
// - Every server gets SpeedTestTimings::probesPerServer probes, all servers
//   and probes side by side, so a silent server never delays the others.
//   A probe is one TCP connection with a time-out. Trade servers: the
//   connect time. Market-data servers: the probe waits for the server's
//   hello (one frame at most); the time is that of the hello when a hello of
//   a known role came, else the connect time.
// - delayMs is the mean time of the answered (connected) probes, 10000 when
//   none answered; lostCount the unanswered probes; sentCount the probes
//   made, never 0 for a listed server. connected is 1 when a market-data
//   server said hello with a known role; a trade server that answered is
//   always connected. An entry without a usable host ("0.0.0.0" or empty)
//   or port (1..65535) is never connected to and is reported unanswered.
// - Results come best first: answered before unanswered, then by delay,
//   then by loss; ties keep the list's order.
// - current is 1 for the server SetServerInUse (server_in_use.h) names.
// - The test option: 1 (probe by connection) is the only one; every other
//   value acts as 1.
#include <QObject>
#include <QString>

#include <cstdint>
#include <list>

// What the speed test tells its owner.
class ISpeedTestCallback {
public:
    virtual ~ISpeedTestCallback() = default;
    // A line for the owner's log at the given level (1 most important).
    // Called from the library's threads too.
    virtual void OnSpeedTestLog(int level, const char* text) = 0;
};

// Server kinds of TestServers and of the posted message's lParam.
inline constexpr int kSpeedTestTradeServers = 0;
inline constexpr int kSpeedTestMarketServers = 1;
// Modes of TestServers.
inline constexpr int kSpeedTestCollect = 0;
inline constexpr int kSpeedTestStart = 1;
// A delay of this or more means the server never answered.
inline constexpr uint32_t kSpeedTestNoAnswerMs = 10000;

// One server of a finished test.
struct ServerSpeedResult {
    QString host;
    int port = 0;  // as listed
    uint32_t delayMs = kSpeedTestNoAnswerMs;
    uint32_t lostCount = 0;
    uint32_t sentCount = 0;  // lostCount * 100 / sentCount is the loss in per cent
    int32_t current = 0;     // non-zero: the server in use
    int32_t connected = 0;   // 1: the server's data source answered
};

// Every operation is called on the thread that created the object.
class ITestServerPerformance {
public:
    virtual void Init() = 0;    // after creation
    virtual void Uninit() = 0;  // before release: stops every test, forgets the window
    // Where finished tests are reported: message posted with lParam = kind.
    // A destroyed window gets nothing.
    virtual void SetNotifyWindow(QObject* window, uint32_t message) = 0;
    virtual void ReservedSlot() {}  // never called
    virtual void SetDemo(int demo) = 0;        // 1: the demo environment's lists
    virtual void SetServerIndex(int index) = 0;  // 0: the user's list when there is one; else the environment's
    virtual void SetUserName(const QString& userName) = 0;  // empty: no user list
    virtual void SetTestOption(int option) = 0;
    // Mode 1 stops a running test of that kind and starts a new one; results
    // stays untouched. Mode 0 appends copies of the last finished results of
    // that kind, best first.
    virtual void TestServers(int mode, int kind, std::list<ServerSpeedResult>& results) = 0;
    // Cancels every running test (sockets closed, threads joined); nothing
    // is posted for them.
    virtual void StopTest() = 0;
    // Destroyed through ReleaseTestServerPerformanceInterface.
    virtual ~ITestServerPerformance() = default;
};

// A new object on every call: each owner (the application, the session hub,
// every open speed-test dialog) has its own. callback may be null and must
// outlive the object.
ITestServerPerformance* GetTestServerPerformanceInterface(ISpeedTestCallback* callback = nullptr);
// Joins the object's threads and destroys it; null is ignored.
void ReleaseTestServerPerformanceInterface(ITestServerPerformance* object);
