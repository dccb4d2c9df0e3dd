// The server lists sent for the user. Budget: ApplyServerList of a
// 256-server answer (192 trade servers, 64 market-data servers) into the
// data copies of both server files, each written once atomically when the
// lists changed: 5 ms for the lists of the last login, 10 ms for changed ones.
#include "login/server_list_answer.h"

#include "platform/app_paths.h"
#include "platform/profile_ini.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// `shift` moves every port, so answers of two shifts differ in every server.
QByteArray ServerListBenchAnswer(int shift = 0)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Result Code=\"AMS_OK\">\n";
    for (int i = 0; i < 256; ++i)
        xml += "  <Server Ip=\"trade-" + QByteArray::number(i) + ".dealer.example\" Port=\"" +
               QByteArray::number(17000 + i + shift) + "\" Type=\"" + (i < 192 ? "QVGAMESVR" : "KDATA") + "\"/>\n";
    return xml + "</Result>\n";
}

// Argument 0: the lists the data copies already hold (a login like the one
// before: nothing to write); 1: lists changed since the last login, both
// files written each time.
void BM_ApplyServerList256(benchmark::State& state)
{
    QTemporaryDir install, data;
    QDir(install.path()).mkpath("config/real");
    QFile shipped(install.filePath("config/ruridreal.ini"));
    if (!shipped.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write the installation");
        return;
    }
    QByteArray links = "[QVGAMESVR]\ncount=0\n[URL]\n";
    for (int i = 0; i < 40; ++i)
        links += "Link" + QByteArray::number(i) + "=https://dealer.example/page" + QByteArray::number(i) + "\n";
    shipped.write(links);
    shipped.close();
    platform::SetInstallDirForTesting(install.path() + "/");
    platform::SetDataDirForTesting(data.path() + "/");
    const QByteArray answers[] = {ServerListBenchAnswer(0), ServerListBenchAnswer(1)};
    const bool changed = state.range(0) != 0;
    if (serverlist::ApplyServerList(answers[0], {}) != serverlist::kWritten) {
        state.SkipWithError("not written");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        if (serverlist::ApplyServerList(answers[changed ? ++n % 2 : 0], {}) != serverlist::kWritten) {
            state.SkipWithError("not written");
            break;
        }
    }
    // A changed list waits for four flushes to disk (each file and its
    // folder), once per change of the dealer's lists: see bench/README.md.
    state.counters["budget_ms"] = changed ? 10 : 5;
    platform::SetInstallDirForTesting({});
    platform::SetDataDirForTesting({});
}
BENCHMARK(BM_ApplyServerList256)->ArgName("changed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The parse alone: the share of the above that is not the disk's.
void BM_ParseServerList256(benchmark::State& state)
{
    const QByteArray answer = ServerListBenchAnswer();
    for (auto _ : state)
        benchmark::DoNotOptimize(serverlist::ParseAnswer(answer));
}
BENCHMARK(BM_ParseServerList256)->Unit(benchmark::kMillisecond);

}  // namespace
