// The first page of a report view (view made, the calendar page loaded to
// its end), budget 1 s, with the process's first view (the engine's start)
// as its own counter; percent-encoding a 2 KB query value, budget 20 us.
#include "login/explorer.h"
#include "platform/app_paths.h"
#include "qt_widgets_benchmark_main.h"
#include "web/gui/html_view.h"
#include "web/gui/tools/web_page_driver.h"
#include "web/web_text.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QString>

#include <chrono>
#include <cstdlib>

namespace {

// Before the application object exists.
const bool kWebEnginePrepared = [] {
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 0);
    return PrepareWebEngineBeforeApplication();
}();

// Makes a view, loads the calendar page to its end; seconds taken.
double FirstPageSeconds()
{
    QElapsedTimer clock;
    clock.start();
    auto* view = new CReportHtmlView();
    view->resize(900, 320);
    view->show();
    web_driver::LoadCounter loads(view);
    view->Navigate(CQVHtmlView::CalendarPageUrl());
    const bool loaded = loads.WaitFor(1, 30000) && loads.lastOk;
    const double seconds = clock.nsecsElapsed() / 1e9;
    delete view;
    return loaded ? seconds : -1;
}

void BM_WebViewFirstPage(benchmark::State& state)
{
    (void)kWebEnginePrepared;
    platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
    static const double firstView = FirstPageSeconds();
    if (firstView < 0) {
        state.SkipWithError("the calendar page did not load");
        return;
    }
    for (auto _ : state) {
        const double seconds = FirstPageSeconds();
        if (seconds < 0) {
            state.SkipWithError("the calendar page did not load");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["first_view_ms"] = firstView * 1000;
    state.counters["budget_ms"] = 1000;
}
BENCHMARK(BM_WebViewFirstPage)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_UrlEncodeUtf8(benchmark::State& state)
{
    // A JSON query document of 2 KB, with Chinese text, as the notice requests carry.
    QString value;
    while (value.size() < 2048)
        value += QStringLiteral("{\"companyId\":1,\"lang\":\"zh_CN\",\"title\":\"公告 notice\"},");
    value.truncate(2048);
    for (auto _ : state)
        benchmark::DoNotOptimize(UrlEncodeUtf8(value));
    state.counters["budget_us"] = 20;
}
BENCHMARK(BM_UrlEncodeUtf8)->Unit(benchmark::kMicrosecond);

}  // namespace
