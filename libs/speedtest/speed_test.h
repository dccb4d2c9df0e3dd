#pragma once
// The server speed-test library's interface. Stand-in: probes nothing until
// the library is built, so no test ever finishes and no result is posted.
// It reports through the callback its owner hands in and posts finished
// tests to the window its caller registers, so it needs nothing of the
// terminal.
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <list>

// What the speed test tells its owner.
class ISpeedTestCallback {
public:
    virtual ~ISpeedTestCallback() = default;
    // A line for the owner's log at the given level (1 most important).
    virtual void OnSpeedTestLog(int level, const char* text) = 0;
};

// One probed server of a finished test.
struct SpeedTestEntry {
    QString host;
    uint16_t port = 0;
    uint32_t roundTripMs = 0;
    uint32_t failedProbes = 0;
    uint32_t probesSent = 0;  // failedProbes * 100 / probesSent is the loss in per cent
    int32_t flag = 0;         // non-zero: the server may be chosen
    int32_t lastValue = 0;
};
// Filled by Collect; owned and emptied by the caller.
using SpeedTestEntryList = std::list<SpeedTestEntry>;

// Server kinds of Collect.
constexpr int kSpeedTestTradeServers = 0;
// Modes of Collect.
constexpr int kSpeedTestCollectFinished = 0;

class ITestServerPerformance {
public:
    virtual ~ITestServerPerformance() = default;
    virtual void Start() = 0;  // initialise
    virtual void Stop() = 0;   // shut down
    // Where a finished test is reported: message posted with the server
    // kind in lParam.
    virtual void SetReceiver(QObject* window, uint32_t message) = 0;
    // 1 probes the demo environment's servers, 0 the real ones.
    virtual void SetEnvironment(int demo) = 0;
    // Mode 0 appends the results of the finished test of serverKind to
    // results, which must not be null. Returns the number appended.
    virtual int Collect(int mode, int serverKind, SpeedTestEntryList* results) = 0;
};

class CTestServerPerformance : public ITestServerPerformance {
public:
    explicit CTestServerPerformance(ISpeedTestCallback* callback) : m_callback(callback) {}
    void Start() override;
    void Stop() override;
    void SetReceiver(QObject* window, uint32_t message) override;
    void SetEnvironment(int demo) override { m_demo = demo != 0; }
    int Collect(int mode, int serverKind, SpeedTestEntryList* results) override;

    bool demo() const { return m_demo; }

private:
    ISpeedTestCallback* m_callback;  // not owned; may be null
    QPointer<QObject> m_receiver;
    uint32_t m_message = 0;
    bool m_demo = false;
    bool m_started = false;
};

// The library's one instance, created on first use with the callback it
// keeps (a later caller's callback is not taken).
ITestServerPerformance* GetTestServerPerformanceInterface(ISpeedTestCallback* callback = nullptr);
void ReleaseTestServerPerformanceInterface();
