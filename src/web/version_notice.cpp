/*
 * Turns a downloaded version answer into a page on disk and the values that go with it.
 * ParseVersionInfo drives the work: it takes the bytes from VersionAnswerFile(), has
 * ReadVersionAnswer check and read them into a VersionAnswer, and writes the result of
 * BuildVersionPage to VersionPageFile(). Apart from the early reset of force, its outputs are
 * filled only after the page is written. VersionQueryUrl stands apart and only forms the request
 * address.
 */
#include "web/version_notice.h"

#include "app/log/log_writer.h"
#include "platform/app_paths.h"
#include "trade/hub/hub_json_text.h"
#include "web/dealer_answer.h"
#include "web/json_fields.h"

#include <QDir>
#include <QFileInfo>

#include <json/value.h>

#include <optional>

namespace versionnotice {

QString VersionQueryUrl(const QString& link, const QString& companyId)
{
    // The two-argument arg() fills both places in one pass, so a "%2F" inside link is not taken
    // for the second place, as it would be with chained calls.
    return QStringLiteral("%1/queryVersion?plat_type_key=zeva2&company_id=%2").arg(link, companyId);
}

bool ReadVersionAnswer(std::string_view bytes, VersionAnswer& out)
{
    // The look at the first bytes comes before the parser, so an answer that does not report
    // success is refused unparsed.
    if (!dealeranswer::BeginsWithSuccess(bytes))
        return false;
    Json::Value root;
    if (!ParseOutsideJson(bytes, root) || !root.isObject())
        return false;
    const Json::Value& data = jsonfields::Member(root, "data");
    if (!data.isObject())
        return false;
    VersionAnswer answer;
    answer.force = jsonfields::LenientInt(jsonfields::Member(data, "isForce"));
    answer.version = jsonfields::LenientText(jsonfields::Member(data, "version"));
    answer.comment = jsonfields::LenientText(jsonfields::Member(data, "comment"));
    answer.url = jsonfields::LenientText(jsonfields::Member(data, "url"));
    out = std::move(answer);
    return true;
}

QByteArray BuildVersionPage(const QString& version, const QString& comment)
{
    // The dealer's texts are escaped before the line breaks become markup:
    // the login window shows this page.
    QString notes = comment.toHtmlEscaped();
    // Only the CR LF pair becomes markup; a lone line feed stays and shows as a blank in HTML.
    // "<b>", CR LF, "x" ends as "&lt;b&gt;<p/>x"; escaping after this step would turn the "<p/>"
    // into visible text too.
    notes.replace(QLatin1String("\r\n"), QLatin1String("<p/>"));
    QString page = QStringLiteral(
        "<html>\r\n"
        "<head>\r\n"
        "<meta http-equiv=Content-Type content=\"text/html; charset=utf-8\">\r\n"
        "<title>无标题文档</title>\r\n"
        // No style rule keeps the context menu away in this engine.
        "<script>document.oncontextmenu=function(){return false;};</script>\r\n"
        "<style>\r\n"
        "body {\r\n"
        "scrollbar-face-color: #cfb35d;\r\n"
        "scrollbar-highlight-color: #cfb35d;\r\n"
        "scrollbar-shadow-color: #cfb35d;\r\n"
        "scrollbar-base-color: #cfb35d;\r\n"
        "scrollbar-3dlight-color: #e7cd7c;\r\n"
        "scrollbar-track-color: #e7cd7c;\r\n"
        "scrollbar-darkshadow-color: #e7cd7c;\r\n"
        "scrollbar-arrow-color: black;\r\n"
        "-webkit-user-select: none;\r\n"
        "user-select: none;\r\n"
        "overflow: auto;\r\n"
        "font-family: \"宋体\";\r\n"
        "}\r\n"
        "::-webkit-scrollbar { width: 16px; height: 16px; background-color: #e7cd7c; }\r\n"
        "::-webkit-scrollbar-thumb { background-color: #cfb35d; }\r\n"
        "</style>\r\n"
        "</head>\r\n"
        "<body bgcolor=\"#FFF5D9\" lang=ZH-CN style='tab-interval:21.0pt'>\r\n"
        "<div class=Section1>\r\n"
        "<p>版本号：<span lang=EN-US>\r\n");
    // The texts are appended, not put in with arg(), so a "%1" in a version or comment stays as
    // written.
    page += version.toHtmlEscaped();
    page += QStringLiteral(
        "</span></p>\r\n"
        "<p><span lang=EN-US>-------------------------------------------------</span></p>\r\n"
        "<p>");
    page += notes;
    page += QStringLiteral("<o:p></o:p></span></p>\r\n</div>\r\n</body>\r\n</html>\r\n");
    return page.toUtf8();
}

QString VersionAnswerFile()
{
    return platform::DataPath(QStringLiteral("config/MsgVersion.txt"));
}

QString VersionPageFile()
{
    return platform::DataPath(QStringLiteral("updateInfo.html"));
}

bool ParseVersionInfo(int type, QString& version, QString& page, QString& url, int& force)
{
    // Set before the first return, so a caller that ignores a false result does not go on with an
    // old force value.
    force = 0;
    if (type != kVersionRequestType)
        return false;
    const QString file = VersionAnswerFile();
    if (!QFileInfo::exists(file))
        return false;
    const std::optional<QByteArray> bytes = dealeranswer::TakeAnswerFile(file, true, kMaxAnswerBytes);
    VersionAnswer answer;
    if (!bytes ||
        !ReadVersionAnswer(std::string_view(bytes->constData(), static_cast<size_t>(bytes->size())), answer)) {
        WriteLog(1, "Version check: the version answer was refused.");
        return false;
    }
    const QString pagePath = VersionPageFile();
    // The folder must exist before the write; if it cannot be made, the write is not tried, and
    // both failures share one log line.
    if (!QDir().mkpath(QFileInfo(pagePath).absolutePath()) ||
        !platform::WriteFileAtomically(pagePath, BuildVersionPage(answer.version, answer.comment))) {
        WriteLogText(1, QStringLiteral("Version check: the page %1 could not be written.").arg(pagePath));
        return false;
    }
    version = answer.version;
    page = QFileInfo(pagePath).absoluteFilePath();
    url = answer.url;
    force = answer.force;
    return true;
}

}  // namespace versionnotice
