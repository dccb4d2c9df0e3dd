#include "libs/speedtest/speed_test.h"

namespace {
CTestServerPerformance* g_instance = nullptr;
}

void CTestServerPerformance::Start()
{
    if (m_callback)
        m_callback->OnSpeedTestLog(3, "speed test: not built yet");
}

void CTestServerPerformance::Stop() {}

CTestServerPerformance* GetTestServerPerformanceInterface(ISpeedTestCallback* callback)
{
    if (!g_instance)
        g_instance = new CTestServerPerformance(callback);
    return g_instance;
}

void ReleaseTestServerPerformanceInterface()
{
    delete g_instance;
    g_instance = nullptr;
}
