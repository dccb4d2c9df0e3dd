// Outside bytes as the swap report's answer file: read into the rows and the
// page count the window shows, which must keep their shape whatever arrives.
#include "dialogs/settings/swap_report_answer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    static const QString path = QDir(dir.path()).filePath(QStringLiteral("answer.xml"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    const SwapReportAnswer answer = ReadSwapReportAnswer(path);
    // The grid model: each row five cells.
    for (const SwapReportRow& row : answer.rows)
        Check(row.size() == 5);
    // The bar: a page count given is one of the pages a 32-bit TotalCount makes.
    if (answer.pageCount) {
        Check(*answer.pageCount >= 1 && *answer.pageCount <= 214748365);
        Check(answer.totalCount > 0);
    }
    return 0;
}
