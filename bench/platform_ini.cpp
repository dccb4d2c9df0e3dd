// Profile reads. Budget: a repeated read of one key stays under 5 us (the
// parse is cached; what is left is one stat() of the file to notice outside
// edits); a first read of a 400-key file under 1 ms.
#include "platform/profile_ini.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

struct IniFixture {
    IniFixture()
    {
        path = dir.filePath("bench.ini");
        QByteArray text = "; benchmark settings\n";
        for (int s = 0; s < 20; ++s) {
            text += "[Section" + QByteArray::number(s) + "]\n";
            for (int k = 0; k < 20; ++k)
                text += "Key" + QByteArray::number(k) + "=value of key " + QByteArray::number(k) + "\n";
        }
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text);
    }
    QTemporaryDir dir;
    QString path;
};

void BM_IniReadRepeated(benchmark::State& state)
{
    state.counters["budget_us"] = 5;
    IniFixture fx;
    const QString section = QStringLiteral("section17"), key = QStringLiteral("KEY9");
    platform::ReadProfileString(section, key, QString(), fx.path);
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::ReadProfileString(section, key, QString(), fx.path));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IniReadRepeated);

void BM_IniReadFirst(benchmark::State& state)
{
    state.counters["budget_ms"] = 1;
    IniFixture fx;
    const QString section = QStringLiteral("section17"), key = QStringLiteral("KEY9");
    for (auto _ : state) {
        platform::ClearProfileCache();
        benchmark::DoNotOptimize(platform::ReadProfileInt(section, key, 0, fx.path));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IniReadFirst);

}  // namespace
