#pragma once
// The server speed-test library's interface. Stand-in: starts and stops
// nothing until the library is built. It reports through the callback its
// owner hands in, so it needs nothing of the terminal.

// What the speed test tells its owner.
class ISpeedTestCallback {
public:
    virtual ~ISpeedTestCallback() = default;
    // A line for the owner's log at the given level (1 most important).
    virtual void OnSpeedTestLog(int level, const char* text) = 0;
};

class CTestServerPerformance {
public:
    explicit CTestServerPerformance(ISpeedTestCallback* callback) : m_callback(callback) {}
    void Start();
    void Stop();

private:
    ISpeedTestCallback* m_callback;  // not owned; may be null
};

// The library's one instance, created on first use with the callback it keeps.
CTestServerPerformance* GetTestServerPerformanceInterface(ISpeedTestCallback* callback);
void ReleaseTestServerPerformanceInterface();
