/*
 * Manages a single shared object, created on the first request and kept until release, that holds
 * a started flag and a message target.
 */
#include "libs/speedtest/speed_test.h"

namespace {
CTestServerPerformance* g_instance = nullptr;
}

void CTestServerPerformance::Start()
{
    // Repeated starts do nothing until Stop clears the flag.
    if (m_started)
        return;
    m_started = true;
    if (m_callback)
        m_callback->OnSpeedTestLog(3, "speed test: not built yet");
}

void CTestServerPerformance::Stop() { m_started = false; }

void CTestServerPerformance::SetReceiver(QObject* window, uint32_t message)
{
    m_receiver = window;
    m_message = message;
}

int CTestServerPerformance::Collect(int mode, int serverKind, SpeedTestEntryList* results)
{
    // No test has run, so there is nothing to collect.
    (void)mode, (void)serverKind, (void)results;
    return 0;
}

ITestServerPerformance* GetTestServerPerformanceInterface(ISpeedTestCallback* callback)
{
    if (!g_instance)
        g_instance = new CTestServerPerformance(callback);
    return g_instance;
}

void ReleaseTestServerPerformanceInterface()
{
    delete g_instance;
    // Cleared so that a later request creates a new object and a second release only deletes null.
    g_instance = nullptr;
}
