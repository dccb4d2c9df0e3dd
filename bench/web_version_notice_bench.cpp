// The version notice: a version answer with a few KB of release notes
// written to the answer file, read, removed and its page written into the
// data folder, as the login window's check does; budget 2 ms.
#include "platform/app_paths.h"
#include "web/version_notice.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>

namespace {

std::string VersionAnswer()
{
    std::string notes;
    for (int i = 1; notes.size() < 4000; ++i)
        notes +=
            std::to_string(i) + "、修复了行情列表在切换语言后 <列宽> 不更新的问题 & improved the chart's redraw.\\r\\n";
    return "{\"code\":\"success\",\"msg\":\"\",\"data\":{\"comment\":\"" + notes +
           "\",\"isForce\":\"1\",\"url\":\"https://127.0.0.1:17080/download/setup-2.1.6.exe\",\"version\":\"2.1.6\"}}";
}

void BM_ParseVersionInfo(benchmark::State& state)
{
    QTemporaryDir dir;
    platform::SetDataDirForTesting(dir.path() + QLatin1Char('/'));
    QDir().mkpath(dir.filePath(QStringLiteral("config")));
    const std::string answer = VersionAnswer();
    const QString file = versionnotice::VersionAnswerFile();
    QString version, page, url;
    int force = 0;
    for (auto _ : state) {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(answer.data(), static_cast<qint64>(answer.size())) < 0) {
            state.SkipWithError("the answer file cannot be written");
            break;
        }
        out.close();
        if (!versionnotice::ParseVersionInfo(versionnotice::kVersionRequestType, version, page, url, force)) {
            state.SkipWithError("the answer was refused");
            break;
        }
        benchmark::DoNotOptimize(page);
    }
    platform::SetDataDirForTesting(QString());
    state.counters["answer_KB"] = static_cast<double>(answer.size()) / 1024.0;
    state.counters["budget_ms"] = 2;
}
BENCHMARK(BM_ParseVersionInfo)->Unit(benchmark::kMicrosecond);

}  // namespace
