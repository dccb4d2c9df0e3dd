// Budgets for stored pages and the mouse over the page, on the default page
// with four chart panes at 1920 x 1080: writing its layout blob and parsing
// it again at most 20 us each; clearing the page and rebuilding it from the
// blob (placeholder views) at most 10 ms; one mouse move over the page (the
// edge and separator test and the tool strip's hover check, as the event
// reaches the view through the frame's filter) at most 2 us.
#include "shell/layout_blob.h"
#include "shell/main_frame.h"
#include "shell/main_view.h"
#include "ui/virtual/separate_bar.h"

#include "shell_bench_workspace.h"

#include <QApplication>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

std::vector<uint8_t> ShellLayoutBenchBlob(CMainView& view)
{
    ITreeNode* root = view.PageRoot();
    if (!root)
        return {};
    std::vector<uint8_t> blob(static_cast<size_t>(root->Size()));
    int counter = 0;
    if (root->Serialize(blob, &counter) != static_cast<int>(blob.size()))
        return {};
    return blob;
}

void BM_LayoutSerialize(benchmark::State& state)
{
    CMainView& view = *ShellBenchWorkspace().MainView();
    for (auto _ : state) {
        std::vector<uint8_t> blob = ShellLayoutBenchBlob(view);
        benchmark::DoNotOptimize(blob.data());
        if (blob.empty()) {
            state.SkipWithError("the page wrote no blob");
            break;
        }
    }
    state.counters["blob_bytes"] = static_cast<double>(ShellLayoutBenchBlob(view).size());
    state.counters["budget_us"] = 20;
}
BENCHMARK(BM_LayoutSerialize)->Unit(benchmark::kMicrosecond);

void BM_LayoutParse(benchmark::State& state)
{
    const std::vector<uint8_t> blob = ShellLayoutBenchBlob(*ShellBenchWorkspace().MainView());
    for (auto _ : state) {
        auto parsed = layout_blob::Parse(blob);
        benchmark::DoNotOptimize(parsed);
        if (!parsed) {
            state.SkipWithError("the page's blob did not parse");
            break;
        }
    }
    state.counters["budget_us"] = 20;
}
BENCHMARK(BM_LayoutParse)->Unit(benchmark::kMicrosecond);

void BM_LoadLayout(benchmark::State& state)
{
    CMainView& view = *ShellBenchWorkspace().MainView();
    const std::vector<uint8_t> blob = ShellLayoutBenchBlob(view);
    for (auto _ : state) {
        if (!view.LoadLayout(blob.data(), static_cast<int>(blob.size()), QStringLiteral("bench"))) {
            state.SkipWithError("the page's blob did not load");
            break;
        }
        // The panes of the page before go with the deferred deletes.
        QApplication::processEvents();
    }
    view.InitDefaultPage();
    QApplication::processEvents();
    state.counters["budget_ms"] = 10;
}
BENCHMARK(BM_LoadLayout)->Unit(benchmark::kMillisecond);

void BM_MouseMoveHitTest(benchmark::State& state)
{
    CMainView& view = *ShellBenchWorkspace().MainView();
    auto* root = dynamic_cast<CSeparateBar*>(view.PageRoot());
    if (!root) {
        state.SkipWithError("the default page has no root bar");
        return;
    }
    // Across the quote list's bar and along the bottom edge, mostly over panes.
    std::vector<QPoint> path;
    const int barX = root->m_rcBar.left;
    for (int x = barX - 40; x <= barX + 40; ++x)
        path.emplace_back(x, view.height() / 2);
    for (int x = 10; x < view.width(); x += 40)
        path.emplace_back(x, view.height() - 4);
    size_t i = 0;
    for (auto _ : state) {
        const QPoint at = path[i];
        QMouseEvent move(QEvent::MouseMove, at, view.mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(&view, &move);
        i = i + 1 == path.size() ? 0 : i + 1;
    }
    state.counters["budget_us"] = 2;
}
BENCHMARK(BM_MouseMoveHitTest)->Unit(benchmark::kMicrosecond);

}  // namespace
