// The session hub's link to the server speed-test library: its own object,
// whose trade-server results the configuration keeps.
#include "trade/hub/session_hub.h"

#include "app/config/config.h"
#include "app/log/log_writer.h"
#include "libs/speedtest/speed_test.h"

namespace {
class HubSpeedTestLog : public ISpeedTestCallback {
public:
    void OnSpeedTestLog(int level, const char* text) override { WriteLog(level, "%s", text); }
};
HubSpeedTestLog g_speedTestLog;
}  // namespace

void CPelmoraDlg::InitSpeedTest()
{
    speedTest_ = speedTestSource_ ? speedTestSource_() : GetTestServerPerformanceInterface(&g_speedTestLog);
    if (!speedTest_) {
        WriteLog(1, "speed test: no interface");
        return;
    }
    speedTest_->Init();
    speedTest_->SetNotifyWindow(this, platform::msg::SpeedTestResult);
    const CConfig* config = ConfigOrGlobal();
    speedTest_->SetDemo(config->m_bDemo ? 1 : 0);
}

platform::LRESULT CPelmoraDlg::OnSpeedTestResult(platform::LPARAM serverKind)
{
    if (!speedTest_)
        return 0;
    std::list<ServerSpeedResult> results;
    const int kind = static_cast<int>(serverKind);
    speedTest_->TestServers(kSpeedTestCollect, kind, results);
    // A test that reached no server keeps the previous results.
    if (kind != kSpeedTestTradeServers || results.empty())
        return 0;
    std::vector<SpeedTestResult> copied;
    copied.reserve(results.size());
    for (const ServerSpeedResult& r : results)
        copied.push_back({r.host, static_cast<uint16_t>(r.port), r.delayMs, r.lostCount, r.sentCount, r.current});
    CConfig* config = ConfigOrGlobal();
    config->m_speedResults = std::move(copied);
    return 0;
}

void CPelmoraDlg::ShutDownSpeedTest()
{
    if (!speedTest_)
        return;
    speedTest_->Uninit();
    // An object handed in by the source stays its giver's.
    if (!speedTestSource_)
        ReleaseTestServerPerformanceInterface(speedTest_);
    speedTest_ = nullptr;
}
