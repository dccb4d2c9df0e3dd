// The main of the benchmarks that paint windows.
#include "qt_widgets_benchmark_main.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

namespace {
std::vector<std::function<void()>>& Cleanups()
{
    static std::vector<std::function<void()>> cleanups;
    return cleanups;
}
}  // namespace

void AtBenchmarkEnd(std::function<void()> cleanup) { Cleanups().push_back(std::move(cleanup)); }

int main(int argc, char** argv)
{
    // QApplication picks its platform plugin while being constructed, so this has to come first.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Last registered runs first. A cleanup must not call AtBenchmarkEnd, as growing the vector
    // would invalidate these iterators.
    for (auto it = Cleanups().rbegin(); it != Cleanups().rend(); ++it)
        (*it)();
    // The static vector outlives app, so whatever the callbacks captured is released here.
    Cleanups().clear();
    return 0;
}
