// The swap report's answer: a ten-row answer file read into the grid and
// the paging bar, budget 2 ms.
#include "dialogs/settings/swap_report_dlg.h"

#include "settings_bench_support.h"
#include "trade/store/trade_data.h"
#include "ui/grid/grid_ctrl.h"
#include "ui/grid/grid_skin_handlers.h"

#include <QDir>
#include <QFile>

namespace {

void BM_SwapReportAnswer(benchmark::State& state)
{
    static QTemporaryDir data;
    settings_bench::UseFolders(data);
    RegisterGridDrawingHandlers();
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Result Code=\"QM_RET_OK\" TotalCount=\"2620\">\n";
    // The digit completes the day, so the rows run from 2026-12-10 to 2026-12-19.
    for (int i = 0; i < 10; ++i)
        xml += "<Swap time=\"2026-12-1" + QByteArray::number(i) +
               "\" code=\"EURUSD\" swap_long=\"-6.50\" "
               "swap_short=\"1.20\" interest_mode=\"1\"/>\n";
    xml += "</Result>\n";
    const QString path = QDir(data.path()).filePath(QStringLiteral("answer.xml"));
    QFile file(path);
    // A short write counts as a failure too, since a cut-off answer would not be the ten rows
    // being measured.
    if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size())
        return state.SkipWithError("cannot write the answer");
    // Closing flushes the buffered text, which ParseReport then reads through the path.
    file.close();
    CDlgIntrest window;
    window.show();
    for (auto _ : state) {
        window.ParseReport(path);
        window.Grid()->repaint();
    }
    // Ten swaps and one further row. The count is taken after all the rounds, so it also fails if
    // repeated answers pile up instead of replacing each other.
    if (window.Grid()->GetRowCount() != 11)
        state.SkipWithError("the rows did not arrive");
    state.counters["budget_ms"] = 2;
}
BENCHMARK(BM_SwapReportAnswer)->Unit(benchmark::kMicrosecond);

}  // namespace
