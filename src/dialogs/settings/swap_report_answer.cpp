/*
 * Builds the address of a swap report page and turns the downloaded answer into rows, a total and
 * a page count. Both functions work on their arguments alone and report trouble through empty or
 * default results.
 */
#include "dialogs/settings/swap_report_answer.h"

#include "app/xml/xml_document.h"

#include <QByteArray>
#include <QUrl>

#include <cstdint>
#include <limits>
#include <utility>

QString BuildSwapReportAddress(const QString& base, const QString& login, int page, const QDate& first,
                               const QDate& last)
{
    if (base.isEmpty())
        return {};
    const QString day = QStringLiteral("yyyy-MM-dd");
    const std::pair<const char*, QString> items[] = {
        {"Login", login},
        {"page_no", QString::number(page)},
        {"page_count", QString::number(kSwapReportPageRows)},
        {"BeginTime", first.toString(day)},
        {"EndTime", last.toString(day)},
        {"by", QStringLiteral("desc")},
    };
    // Every value encoded whole: a "%41" or "+" typed in a login stays what it is.
    QByteArray query;
    for (const auto& [name, value] : items) {
        if (!query.isEmpty())
            query += '&';
        query += name;
        query += '=';
        // A login "a+b&c" becomes "a%2Bb%26c", so it cannot end its value or start another item.
        query += QUrl::toPercentEncoding(value);
    }
    return base + QStringLiteral("/rpt_swap.ucs?") + QString::fromLatin1(query);
}

SwapReportAnswer ReadSwapReportAnswer(const QString& path)
{
    SwapReportAnswer answer;
    CXmlDocument doc;
    QString result;
    // An unreadable file gives the default answer: no rows, no page count and a total of -1.
    if (!ReadXmlTextFile(doc, &result, path))
        return answer;
    // An ill-formed answer is indexed as far as it goes: what arrived is shown.
    doc.ParseDoc();
    // Without a Result root the code and total are skipped, but Swap children are still read.
    if (doc.FindElem(QStringLiteral("Result"))) {
        if (doc.GetAttrib(QStringLiteral("Code")) != QLatin1String("QM_RET_OK"))
            return answer;
        bool ok = false;
        const qlonglong total = doc.GetAttrib(QStringLiteral("TotalCount")).toLongLong(&ok);
        if (ok)
            answer.totalCount = total;
        // Rounds up: 21 rows give (21 + 9) / 10 = 3 pages. The sum is made in 64 bits because a
        // total near the limit plus 9 would overflow an int. A total of 0 is recorded but gives no
        // page count.
        if (ok && total > 0 && total <= std::numeric_limits<int32_t>::max())
            answer.pageCount = static_cast<int>((int64_t{total} + kSwapReportPageRows - 1) / kSwapReportPageRows);
    }
    static const QString kNames[] = {QStringLiteral("time"), QStringLiteral("code"), QStringLiteral("swap_long"),
                                     QStringLiteral("swap_short"), QStringLiteral("interest_mode")};
    while (doc.FindChildElem(QStringLiteral("Swap"))) {
        // Attributes are read from the current element, so the child is entered first and left
        // again before the search for the next one.
        doc.IntoElem();
        SwapReportRow row;
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = doc.GetAttrib(kNames[i]);
        doc.OutOfElem();
        answer.rows.push_back(std::move(row));
    }
    return answer;
}
