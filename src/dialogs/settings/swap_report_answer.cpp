#include "dialogs/settings/swap_report_answer.h"

#include "app/xml/xml_document.h"

#include <QUrl>
#include <QUrlQuery>

#include <cstdint>
#include <limits>

QString BuildSwapReportAddress(const QString& base, const QString& login, int page, const QDate& first,
                               const QDate& last)
{
    if (base.isEmpty())
        return {};
    const QString day = QStringLiteral("yyyy-MM-dd");
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("Login"), login);
    query.addQueryItem(QStringLiteral("page_no"), QString::number(page));
    query.addQueryItem(QStringLiteral("page_count"), QString::number(kSwapReportPageRows));
    query.addQueryItem(QStringLiteral("BeginTime"), first.toString(day));
    query.addQueryItem(QStringLiteral("EndTime"), last.toString(day));
    query.addQueryItem(QStringLiteral("by"), QStringLiteral("desc"));
    // The query keeps a literal "+", which a server reads as a space.
    QString text = query.toString(QUrl::FullyEncoded);
    text.replace(QLatin1Char('+'), QLatin1String("%2B"));
    return base + QStringLiteral("/rpt_swap.ucs?") + text;
}

SwapReportAnswer ReadSwapReportAnswer(const QString& path)
{
    SwapReportAnswer answer;
    CXmlDocument doc;
    QString result;
    if (!ReadXmlTextFile(doc, &result, path))
        return answer;
    answer.read = true;
    // An ill-formed answer is indexed as far as it goes: what arrived is shown.
    doc.ParseDoc();
    if (doc.FindElem(QStringLiteral("Result"))) {
        if (doc.GetAttrib(QStringLiteral("Code")) != QLatin1String("QM_RET_OK")) {
            answer.refused = true;
            return answer;
        }
        bool ok = false;
        const qlonglong total = doc.GetAttrib(QStringLiteral("TotalCount")).toLongLong(&ok);
        if (ok)
            answer.totalCount = total;
        if (ok && total > 0 && total <= std::numeric_limits<int32_t>::max())
            answer.pageCount = static_cast<int>((int64_t{total} + kSwapReportPageRows - 1) / kSwapReportPageRows);
    }
    static const QString kNames[] = {QStringLiteral("time"), QStringLiteral("code"), QStringLiteral("swap_long"),
                                     QStringLiteral("swap_short"), QStringLiteral("interest_mode")};
    while (doc.FindChildElem(QStringLiteral("Swap"))) {
        doc.IntoElem();
        SwapReportRow row;
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = doc.GetAttrib(kNames[i]);
        doc.OutOfElem();
        answer.rows.push_back(std::move(row));
    }
    return answer;
}
