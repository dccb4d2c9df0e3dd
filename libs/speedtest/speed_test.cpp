#include "libs/speedtest/speed_test.h"

#include "app/log/log_writer.h"

namespace {
CTestServerPerformance* g_instance = nullptr;
}

void CTestServerPerformance::Start() { WriteLog(3, "speed test: not built yet"); }
void CTestServerPerformance::Stop() {}

ISpeedTestService* GetTestServerPerformanceInterface()
{
    if (!g_instance)
        g_instance = new CTestServerPerformance;
    return g_instance;
}

void ReleaseTestServerPerformanceInterface()
{
    delete g_instance;
    g_instance = nullptr;
}
