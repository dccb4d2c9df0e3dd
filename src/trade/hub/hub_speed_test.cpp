// The session hub's link to the server speed-test library.
#include "trade/hub/session_hub.h"

#include "app/config/config.h"
#include "app/log/log_writer.h"
#include "libs/speedtest/speed_test.h"

void CPelmoraDlg::InitSpeedTest()
{
    speedTest_ = speedTestSource_ ? speedTestSource_() : GetTestServerPerformanceInterface();
    if (!speedTest_) {
        WriteLog(1, "speed test: no interface");
        return;
    }
    speedTest_->Start();
    speedTest_->SetReceiver(this, platform::msg::SpeedTestResult);
    const CConfig* config = ConfigOrGlobal();
    speedTest_->SetEnvironment(config->m_bDemo ? 1 : 0);
}

platform::LRESULT CPelmoraDlg::OnSpeedTestResult(platform::LPARAM serverKind)
{
    if (!speedTest_)
        return 0;
    SpeedTestEntryList results;
    const int kind = static_cast<int>(serverKind);
    speedTest_->Collect(kSpeedTestCollectFinished, kind, &results);
    // A test that reached no server keeps the previous results.
    if (kind != kSpeedTestTradeServers || results.empty())
        return 0;
    std::vector<SpeedTestResult> copied;
    copied.reserve(results.size());
    for (const SpeedTestEntry& e : results)
        copied.push_back({e.host, e.port, e.roundTripMs, e.failedProbes, e.probesSent, e.flag});
    CConfig* config = ConfigOrGlobal();
    config->m_speedResults = std::move(copied);
    return 0;
}

void CPelmoraDlg::ShutDownSpeedTest()
{
    // The library's owner releases the instance; the hub only stops using it.
    if (speedTest_)
        speedTest_->Stop();
    speedTest_ = nullptr;
}
