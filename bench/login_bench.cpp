// The login from the click to the dictionary (notice 27) against the demo
// dealer on loopback: the trade login with the trade lists, the frame's test
// of the market-data servers, the libraries' binding and the dictionary
// (budget 1.5 s). Each round after the first restarts the libraries, which
// includes their one-second pause.
#include "login_bench_session.h"
#include "qt_widgets_benchmark_main.h"

#include <benchmark/benchmark.h>

namespace {

struct LoginBench : bench::LoginBenchSession {
    // One login: true once the dictionary arrived within the time.
    bool LogIn(int timeoutMs)
    {
        const int before = dialog->completions;
        return LoginBenchSession::LogIn(timeoutMs, [&] { return dialog->completions > before; });
    }

    void LogOut()
    {
        frame.ResetData();
        dialog->ShowProgress(false);
        QCoreApplication::processEvents();
    }
};

void BM_LoginClickToDictionary(benchmark::State& state)
{
    LoginBench b;
    if (!b.Start()) {
        state.SkipWithError(b.error.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        if (!b.LogIn(30000)) {
            state.SkipWithError("no dictionary within 30 s");
            break;
        }
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        b.LogOut();
    }
    state.counters["budget_ms"] = 1500;
}
BENCHMARK(BM_LoginClickToDictionary)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
