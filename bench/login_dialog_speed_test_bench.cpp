// The server speed-test dialog and the connection balloon offscreen: a
// result of 50 trade servers applied to the grid and sorted (budget 5 ms),
// a full repaint of the dialog (budget 5 ms) and of the balloon (budget
// 1 ms). The server list lives in a throw-away data folder only while the
// dialog reads it; pictures and texts come from the built installation.
#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "data/market_stores.h"
#include "libs/speedtest/speed_test.h"
#include "login/net_tip_popup.h"
#include "login/server_speed_dialog.h"
#include "platform/app_paths.h"
#include "platform/profile_ini.h"
#include "ui/grid/grid_ctrl.h"
#include "ui/grid/grid_skin_handlers.h"

#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kBenchSpeedServers = 50;

// Stands in for the speed-test library: it answers from plain arithmetic without any network, so
// each run gets the same rows. The other calls do nothing.
class BenchSpeedResults : public ITestServerPerformance {
public:
    void Init() override {}
    void Uninit() override {}
    void SetNotifyWindow(QObject*, uint32_t) override {}
    void SetDemo(int) override {}
    void SetServerIndex(int) override {}
    void SetUserName(const QString&) override {}
    void SetTestOption(int) override {}
    void StopTest() override {}
    void TestServers(int mode, int kind, std::list<ServerSpeedResult>& out) override
    {
        // Other modes and server kinds add nothing to the caller's list.
        if (mode != kSpeedTestCollect || kind != kSpeedTestTradeServers)
            return;
        // Delays in every class, many equal ones, every tenth server silent.
        for (int i = 0; i < kBenchSpeedServers; ++i) {
            // Skips i = 9, 19, 29, 39 and 49, so 45 results come back for the 50 servers listed.
            if (i % 10 == 9)
                continue;
            ServerSpeedResult r;
            r.host = QStringLiteral("127.0.0.1");
            // All hosts are the same, so the port alone tells the servers apart. It has to agree
            // with the list written below, where port1 is 20000, the port of i = 0 here.
            r.port = 20000 + i;
            // Gives steps of 60 from 0 to 600 in mixed order: i = 0, 1, 2, 3 yield 0, 240, 480,
            // 60. The pattern repeats after 11 servers, so i = 11 is 0 again and the sort meets
            // many ties.
            r.delayMs = static_cast<uint32_t>((i * 37) % 11) * 60;
            r.lostCount = static_cast<uint32_t>(i % 4);
            r.sentCount = 200;
            r.current = i == 3;
            r.connected = 1;
            out.push_back(r);
        }
    }
};

// A dialog over a list of 50 trade servers and no market-data servers.
std::unique_ptr<CDlgTestServerSpeed> MakeBenchSpeedDialog(ITestServerPerformance* library)
{
    platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
    RegisterGridDrawingHandlers();
    GetLangPublic()->SetLanguage(0);
    GetConfig()->m_bDemo = 1;
    QTemporaryDir data;
    // Set before the paths are asked for, so that both files land in the temporary folder.
    platform::SetDataDirForTesting(data.path() + QLatin1Char('/'));
    const QString trade = platform::ConfigPathForWrite(QStringLiteral("config/ruriddemo.ini"));
    const QString market = platform::ConfigPathForWrite(QStringLiteral("config/demo/kdatadown.ini"));
    platform::WriteProfileString("stocksvr", "count", "0", market);
    platform::WriteProfileString("QVGAMESVR", "count", QString::number(kBenchSpeedServers), trade);
    for (int i = 1; i <= kBenchSpeedServers; ++i) {
        platform::WriteProfileString("QVGAMESVR", QStringLiteral("host%1").arg(i), "127.0.0.1", trade);
        // Key numbers start at 1 but ports at 20000, hence the minus one.
        platform::WriteProfileString("QVGAMESVR", QStringLiteral("port%1").arg(i), QString::number(20000 + i - 1), trade);
    }
    auto dialog = std::make_unique<CDlgTestServerSpeed>(library);
    dialog->OnInitDialog();
    // The temporary folder vanishes when this function returns, so the override is lifted first.
    // Clearing the cache then keeps later reads from finding entries of the deleted files.
    platform::SetDataDirForTesting(QString());
    platform::ClearProfileCache();
    return dialog;
}

void BM_SpeedResultApplyAndSort(benchmark::State& state)
{
    // Declared before the dialog, which is given a plain pointer to it, so it is destroyed after
    // the dialog.
    BenchSpeedResults library;
    auto dialog = MakeBenchSpeedDialog(&library);
    CGridCtrl* grid = dialog->Grid(1);
    for (auto _ : state) {
        // Without this step every pass after the first would sort rows already in delay order. The
        // clock is stopped so that the preparation isn't counted.
        state.PauseTiming();
        grid->SortItems(CDlgTestServerSpeed::kColServer, false);  // out of delay order again
        state.ResumeTiming();
        dialog->OnTestResult(kSpeedTestTradeServers);
        benchmark::DoNotOptimize(grid->GetItemText(1, CDlgTestServerSpeed::kColDelay));
    }
    state.counters["budget_ms"] = 5;
}
BENCHMARK(BM_SpeedResultApplyAndSort)->Unit(benchmark::kMillisecond);

void BM_SpeedDialogRepaint(benchmark::State& state)
{
    BenchSpeedResults library;
    auto dialog = MakeBenchSpeedDialog(&library);
    // Applied once before the loop, so the repaint is measured with a filled grid.
    dialog->OnTestResult(kSpeedTestTradeServers);
    QImage image(dialog->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        dialog->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["budget_ms"] = 5;
}
BENCHMARK(BM_SpeedDialogRepaint)->Unit(benchmark::kMillisecond);

void BM_NetTipRepaint(benchmark::State& state)
{
    platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
    GetLangPublic()->SetLanguage(0);
    CDlgNetTip tip;
    tip.CreatePopup(nullptr);
    // A fixed size keeps the painted area, and with it the figure, the same from run to run.
    tip.resize(180, 108);
    // The states are set before the texts are refreshed, so the balloon is painted with texts made
    // for them.
    GetState()->m_nQuoteState = 4;
    GetState()->m_nHistoryState = 3;
    tip.RefreshTexts();
    QImage image(tip.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // The picture is reused, so the last balloon is wiped first; otherwise see-through parts
        // would be blended over it. The wipe is timed too.
        image.fill(Qt::transparent);
        tip.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    // The state is shared by the whole process; clearing it keeps these values from reaching
    // benchmarks that run later.
    GetState()->Clear();
    state.counters["budget_ms"] = 1;
}
// Times are shown in microseconds while the counter is in milliseconds, so the budget of 1 is
// reached at 1000.
BENCHMARK(BM_NetTipRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace
