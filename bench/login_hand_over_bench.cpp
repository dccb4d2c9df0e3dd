// From the login click to the shown workspace against the demo dealer on
// loopback, through the completion into the stand-in main frame; the user's
// settings are present and the disclaimer was agreed before. The first round
// is the process's first login (budget 2 s); the second follows the frame's
// session reset, whose restart of the libraries pauses a second (budget 3 s).
#include "app/gui/morante_app.h"
#include "data/market_data_app_service.h"
#include "platform/profile_ini.h"

#include "login_bench_session.h"
#include "qt_widgets_benchmark_main.h"

#include <QDir>
#include <QFileInfo>

#include <benchmark/benchmark.h>

namespace {

struct HandOverBench : bench::LoginBenchSession {
    MarketDataAppService market;
    std::unique_ptr<CMoranteApp> app;

    bool Start()
    {
        if (!LoginBenchSession::Start())
            return false;
        // The user's settings: the defaults chosen and the disclaimer agreed.
        const QString setting = platform::DataPath(QStringLiteral("UserData/%1/setting.ini").arg(dealer.account));
        QDir().mkpath(QFileInfo(setting).path());
        platform::WriteProfileString("MZSM", "NotShowAgain", "1", setting);
        platform::WriteProfileString("MZSM", "LastTime", "1700000000", setting);
        platform::WriteProfileString("DefaultMode", "LastTime", "1700000000", setting);
        if (!frame.CreateFrame()) {
            error = "no main frame";
            return false;
        }
        app = std::make_unique<CMoranteApp>();
        GetAppServices().marketData = &market;
        dialog->handOver = true;
        return true;
    }

    // One login: true once the workspace is shown within the time.
    bool LogIn(int timeoutMs)
    {
        app->m_bMainFrameShown = 0;
        return LoginBenchSession::LogIn(timeoutMs, [&] { return app->m_bMainFrameShown == 1; });
    }

    // The frame's re-login: session reset, frame hidden, dialog shown.
    void BackToLogin()
    {
        frame.ShowReLoginDlg(QString());
        QCoreApplication::processEvents();
    }

    ~HandOverBench()
    {
        GetAppServices().marketData = nullptr;
        app.reset();
    }
};

// Both logins in one round, so that the first is the process's first; each
// figure is printed beside its budget.
void BM_LoginClickToWorkspace(benchmark::State& state)
{
    HandOverBench b;
    if (!b.Start()) {
        state.SkipWithError(b.error.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        if (!b.LogIn(30000)) {
            state.SkipWithError("no workspace within 30 s");
            break;
        }
        const double firstMs = clock.nsecsElapsed() / 1e6;
        b.BackToLogin();
        clock.restart();
        if (!b.LogIn(30000)) {
            state.SkipWithError("no workspace within 30 s after the reset");
            break;
        }
        const double secondMs = clock.nsecsElapsed() / 1e6;
        state.SetIterationTime(firstMs / 1e3);
        state.counters["first_ms"] = firstMs;
        state.counters["budget_first_ms"] = 2000;
        state.counters["second_ms"] = secondMs;
        state.counters["budget_second_ms"] = 3000;
    }
}
BENCHMARK(BM_LoginClickToWorkspace)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
