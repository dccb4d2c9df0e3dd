// Outside bytes as a pushed notice's HTML and as a version answer: the
// notice's reduction never grows and its third line stays cut; a version
// answer that is read gives a page whose only script is its own.
#include "web/notice_text.h"
#include "web/version_notice.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const QString html = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    const QString reduced = ReduceNoticeHtml(html);
    if (reduced.size() > html.size())
        std::abort();
    if (CutThirdNoticeLine(reduced).size() > 23)
        std::abort();

    versionnotice::VersionAnswer answer;
    if (versionnotice::ReadVersionAnswer(bytes, answer)) {
        static const qsizetype kOwnScripts = QString::fromUtf8(versionnotice::BuildVersionPage({}, {}))
                                                 .count(QStringLiteral("<script"), Qt::CaseInsensitive);
        const QString page = QString::fromUtf8(versionnotice::BuildVersionPage(answer.version, answer.comment));
        if (page.count(QStringLiteral("<script"), Qt::CaseInsensitive) != kOwnScripts)
            std::abort();
    }
    return 0;
}
