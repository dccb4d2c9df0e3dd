// The message centre's model: a 100-notice and a 20-message answer parsed and
// both lists' HTML built, budget 5 ms; one message's detail page from the
// template to the written file, budget 2 ms.
#include "web/message_centre_html.h"
#include "web/message_centre_model.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <string>

namespace {

// Builds a success answer with count records whose dataid runs up from firstId, so Answer(20,
// 5000000000, 9) holds 5000000000 to 5000000019. The column number is written as a JSON string,
// and each record carries a body of 600 letters inside a paragraph.
std::string Answer(int count, int64_t firstId, int column)
{
    std::string s = "{\"code\":\"success\",\"data\":[";
    for (int i = 0; i < count; ++i) {
        const std::string id = std::to_string(firstId + i);
        // The comma goes before every record but the first, which keeps the array valid JSON. The
        // explicit std::string is needed because two plain literals cannot be joined with +.
        s += (i ? "," : "") + std::string("{\"dataid\":") + id + ",\"title\":\"每周交易时间安排调整通知 " + id +
             "\",\"content\":\"<p>" + std::string(600, 'x') +
             "</p>\",\"url\":\"\",\"updatetime\":\"2024-01-01\","
             "\"updatetimestamp\":1704067200000,\"type\":{\"column\":\"" +
             std::to_string(column) + "\",\"subcolumn\":\"2\"},\"isvalid\":true,\"deleted\":false}";
    }
    return s + "]}";
}

void BM_MessageListsHtml(benchmark::State& state)
{
    // Both answers are built before the loop, so the time covers parsing and HTML building but not
    // this string work.
    const std::string messages = Answer(20, 5000000000LL, 9);
    const std::string notices = Answer(100, 6000000000LL, 1);
    // One id falls in each list: the second message (first id + 1) and the fourth notice (first id
    // + 3).
    const QString readIds = QStringLiteral("|5000000001||6000000003|");
    for (auto _ : state) {
        const msgcentre::ParsedList p = msgcentre::ParseMessageList(messages, true, readIds, 0, 8, 20);
        const msgcentre::ParsedList n = msgcentre::ParseMessageList(notices, false, readIds, 0, 8, 100);
        msgcentre::ListHtmlInputs in;
        // The inputs only point at the records, so p and n must outlive the BuildListHtml call
        // below.
        in.privateRecords = &p.records;
        in.noticeRecords = &n.records;
        in.pageLanguage = QStringLiteral("zh");
        in.newMarkSrc = QStringLiteral("file:///opt/trader/webdlg/images/new.png");
        in.nowText = QStringLiteral("2024-01-01 00:00:00");
        benchmark::DoNotOptimize(msgcentre::BuildListHtml(in));
    }
    state.counters["budget_ms"] = 5;
}
BENCHMARK(BM_MessageListsHtml)->Unit(benchmark::kMillisecond);

void BM_DetailPage(benchmark::State& state)
{
    QTemporaryDir dir;
    // The page file goes into this folder, and opening a file for writing does not create its
    // parent.
    QDir().mkpath(dir.filePath(QStringLiteral("webdlg")));
    msgcentre::DetailFiles files;
    files.templatePath = QStringLiteral(TRADER_INSTALL_TREE "/webdlg/right_template.html");
    files.pagePath = dir.filePath(QStringLiteral("webdlg/right.html"));
    msgcentre::NoticeRecord r;
    r.dataId = 5000000000LL;
    r.title = QStringLiteral("每周交易时间安排调整通知 <第 2 期>");
    r.timeText = QStringLiteral("2024-01-01 08:00:00");
    r.content = QStringLiteral("<p>%1</p>").arg(QString(8000, QLatin1Char('x')));
    unsigned serial = 0;
    for (auto _ : state) {
        // The serial is raised before the call, so the first page gets 1 and no two iterations
        // pass the same number.
        const auto pane = msgcentre::BuildDetailPane(&r, false, files, ++serial);
        if (!pane) {
            state.SkipWithError("no template");
            break;
        }
        benchmark::DoNotOptimize(pane->html);
    }
    state.counters["budget_ms"] = 2;
}
// Times are shown in microseconds while the counter is in milliseconds: the budget of 2 reads as
// 2000 here.
BENCHMARK(BM_DetailPage)->Unit(benchmark::kMicrosecond);

}  // namespace
