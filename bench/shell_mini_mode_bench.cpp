// Budgets: a repaint of the mini-mode window (240 x 560, expanded) at most
// 1 ms; its account summary's refresh at most 20 us (it runs on every
// account notice and every quote of a position's product); one slide step
// of the docked window at most 0.1 ms.
#include "app/config/config.h"
#include "app/gui/wave_player.h"
#include "data/market_stores.h"
#include "shell/mini_mode_window.h"
#include "trade/store/trade_data.h"

#include "shell_bench_workspace.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

std::unique_ptr<CDlgMiniMode> MiniWindow()
{
    ShellBenchWorkspace();
    SetWavePlayerHookForTesting([](const QString&) {});
    QMR7_ACCOUNT_INFO account;
    account.Balance = 10000;
    account.Margin = 2000;
    account.SetWarningAmount(1000);
    GetTradeData()->SetCurrentAccount(account);
    GetTradeData()->m_openProfitTotal = -250.46;
    GetState()->m_nTradeLoginState = 3;
    GetState()->m_nQuoteState = 3;
    auto window = std::make_unique<CDlgMiniMode>(nullptr);
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->OnInitDialog();
    window->RefreshAccountInfo();
    window->show();
    QCoreApplication::processEvents();
    return window;
}

void BM_MiniWindowPaint(benchmark::State& state)
{
    auto window = MiniWindow();
    QImage target(window->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&target);
        window->render(&p);
    }
    state.counters["budget_ms"] = 1;
}
BENCHMARK(BM_MiniWindowPaint)->Unit(benchmark::kMillisecond);

void BM_RefreshAccountInfo(benchmark::State& state)
{
    auto window = MiniWindow();
    double profit = -250;
    for (auto _ : state) {
        GetTradeData()->m_openProfitTotal = profit;
        profit = profit < -9000 ? -250 : profit - 1.25;  // crosses the warning amount now and then
        window->RefreshAccountInfo();
    }
    state.counters["budget_us"] = 20;
}
BENCHMARK(BM_RefreshAccountInfo)->Unit(benchmark::kMicrosecond);

void BM_MiniSlideStep(benchmark::State& state)
{
    auto window = MiniWindow();
    window->SetScreenForTesting(QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040));
    window->SetCursorSourceForTesting([] { return QPoint(1500, 900); });
    window->MoveTo(window->OnMoving({1, 300, 241, 860}));
    for (auto _ : state) {
        if (window->DockState().idle) {
            // Slid all the way: start the other direction (the mouse over
            // the strip, then away again).
            state.PauseTiming();
            if (window->DockState().watching)
                window->OnTimer(CDlgMiniMode::kWatchTimer);
            else
                window->OnNcHitTest(QPoint(1, 100));
            state.ResumeTiming();
        }
        window->OnTimer(CDlgMiniMode::kSlideTimer);
    }
    state.counters["budget_ms"] = 0.1;
}
BENCHMARK(BM_MiniSlideStep)->Unit(benchmark::kMillisecond);

}  // namespace
