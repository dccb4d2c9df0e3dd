// The main of the benchmarks that need a Qt application object (events,
// timers, sockets).
#include <benchmark/benchmark.h>

#include <QCoreApplication>

int main(int argc, char** argv)
{
    // As the terminal does: the plain Unix event dispatcher, whose wake-ups
    // coalesce (the glib one writes a wake-up per posted event).
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
