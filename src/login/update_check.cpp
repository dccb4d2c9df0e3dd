/*
 * Holds the computing side of the login window's update check and start log. One path turns a
 * version text into a comparable number and a checked launch request into the updater's argument
 * list. The other reads the profile files, builds a JSON body with ReadStartLogReport and posts it
 * with SendStartLog. Reading and sending are separate steps, so the blocking request can run on a
 * worker thread with a finished report.
 */
#include "login/update_check.h"

#include "app/http/http_client.h"
#include "app/log/log_writer.h"
#include "platform/app_paths.h"
#include "platform/locale_numbers.h"
#include "platform/profile_ini.h"
#include "trade/hub/hub_device_report.h"

#include <QRegularExpression>
#include <QUrl>

#include <json/writer.h>

#include <map>

namespace updatecheck {
namespace {
const char* const kStartLogPath = "/public/app/startLog";
// This build's own names, as the device report sends them.
const char* const kStartLogPackage = "com.tebo.global";
const char* const kStartLogDevice = "Zeva";
}  // namespace

// "2.5.13" gives (2 * 65536 + 5) * 100 + 13 = 13107713, so a later version compares higher while
// the third part stays below 100. A missing third part counts as 0.
uint32_t VersionTextToNumber(const QString& version)
{
    const QStringList parts = version.split(QLatin1Char('.'));
    if (parts.size() < 2)
        return 0;
    const auto part = [&](int i) { return static_cast<uint32_t>(platform::LeadingInt(parts[i])); };
    const uint32_t third = parts.size() >= 3 ? part(2) : 0;
    return (part(0) * 65536u + part(1) % 65536u) * 100u + third;
}

QString& ServerVersionText()
{
    // Returned by reference: callers both set and read this one text.
    static QString text;
    return text;
}

std::optional<QStringList> UpdaterArguments(const UpdaterLaunch& launch)
{
    static const QRegularExpression versionForm(QStringLiteral("^[0-9]+(\\.[0-9]+){0,2}$"));
    if (!versionForm.match(launch.version).hasMatch())
        return std::nullopt;
    // Strict mode rejects a malformed address, where the default mode would try to correct it.
    // QUrl gives the scheme in lower case, so "HTTPS" passes too.
    const QUrl url(launch.url, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return std::nullopt;
    return QStringList{QStringLiteral("-first"),
                       QStringLiteral("-lang:%1").arg(launch.languageIndex),
                       QStringLiteral("-version:") + launch.version,
                       QStringLiteral("-url:") + launch.url,
                       QStringLiteral("-restart_exe:") + launch.restartExe,
                       QStringLiteral("-comment:") + launch.comment};
}

QString UpdaterProgram() { return platform::InstallPath(QStringLiteral("Update")); }

std::string BuildStartLogBody(const QString& version, const QString& regRealLink)
{
    std::map<std::string, std::string> query;
    // Only the part after the first question mark is parsed. Without one the map stays empty and
    // the campaign fields are sent as empty strings.
    const qsizetype mark = regRealLink.indexOf(QLatin1Char('?'));
    if (mark >= 0)
        ParseQueryString(query, regRealLink.mid(mark + 1).toStdString());
    const auto value = [&](const char* key) {
        // Uses find because operator[] would add the missing key to the map.
        const auto it = query.find(key);
        return it == query.end() ? std::string() : it->second;
    };
    Json::Value v(Json::objectValue);
    v["package_name"] = kStartLogPackage;
    v["version"] = version.toStdString();
    v["source"] = value("utm_source");
    v["deviceType"] = kStartLogDevice;
    v["media"] = value("utm_medium");
    v["brand_series"] = value("utm_campaign");
    v["brand_word"] = value("utm_content");
    v["key_word"] = value("utm_term");
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, v);
}

StartLogReport ReadStartLogReport()
{
    StartLogReport report;
    const QString base = platform::ReadProfileString(QStringLiteral("log"), QStringLiteral("Url"), QString(),
                                                     platform::ConfigPathForRead(QStringLiteral("config/ziver.ini")));
    // Without a configured base the address stays empty and does not become a bare path. The path
    // starts with a slash, so the base should end without one.
    if (!base.isEmpty())
        report.url = base.toStdString() + kStartLogPath;
    const QString regReal = platform::ReadProfileString(
        QStringLiteral("URL"), QStringLiteral("RegReal"), QString(),
        platform::ConfigPathForRead(QStringLiteral("config/rurid%1.ini").arg(platform::EnvironmentFolderName(QStringLiteral("Real")))));
    report.body = BuildStartLogBody(ReadDeviceReportTarget().version, regReal);
    return report;
}

int SendStartLog(const StartLogReport& report)
{
    std::string response;
    int length = 0;
    // The answer's text is dropped; only the result code is logged when it is not 0, and returned.
    const int result = GetHttpClient()->HttpRequest({}, report.url, report.body, response, length, true, true, true);
    if (result != 0)
        WriteLog(1, "CBehaviorStats curl error(%d)", result);
    return result;
}

}  // namespace updatecheck
