/*
 * Posts a small JSON record about the logged-in account to a configured log service.
 * ReadDeviceReportTarget supplies the address and the version text, BuildDeviceReportBody puts
 * that version beside the phone and login name, and SendDeviceReportInBackground takes the
 * finished address and body to a pool thread. The three share no state, so the caller carries the
 * values from one to the next.
 */
#include "trade/hub/hub_device_report.h"

#include "app/http/http_client.h"
#include "app/log/log_writer.h"
#include "platform/app_paths.h"
#include "platform/profile_ini.h"
#include "platform/thread_signal_stack.h"

#include <QRunnable>
#include <QThreadPool>

#include <json/writer.h>

namespace {
const char* const kReportPath = "/public/app/updateImei";
const char* const kAppName = "com.tebo.global";
}  // namespace

DeviceReportTarget ReadDeviceReportTarget()
{
    DeviceReportTarget t;
    const QString base = platform::ReadProfileString(QStringLiteral("log"), QStringLiteral("Url"), QString(),
                                                     platform::ConfigPathForRead(QStringLiteral("config/ziver.ini")));
    // Without a base link the url stays empty rather than becoming a bare path, and the sender
    // drops an empty url.
    if (!base.isEmpty())
        t.url = base + QLatin1String(kReportPath);
    const QString ini = platform::ConfigPathForRead(QStringLiteral("config/rurid.ini"));
    const QString section = QStringLiteral("Version");
    // The parts are joined without separators, a missing one counting as 0: 3, 1 and 24 give
    // "3124".
    t.version = QStringLiteral("%1%2%3")
                    .arg(platform::ReadProfileInt(section, QStringLiteral("Major"), 0, ini))
                    .arg(platform::ReadProfileInt(section, QStringLiteral("Minor"), 0, ini))
                    .arg(platform::ReadProfileInt(section, QStringLiteral("ThirdVer"), 0, ini));
    return t;
}

QByteArray BuildDeviceReportBody(const QString& phone, const QString& loginName, const QString& version)
{
    Json::Value v(Json::objectValue);
    v["phone"] = phone.toStdString();
    v["loginname"] = loginName.toStdString();
    v["appName"] = kAppName;
    v["appVersion"] = version.toStdString();
    v["deviceType"] = "Zeva";
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    return QByteArray::fromStdString(Json::writeString(b, v));
}

void SendDeviceReportInBackground(const QString& url, const QByteArray& body)
{
    if (url.isEmpty())
        return;
    // The task captures its own copies, because it may run after the caller's strings are gone.
    const std::string u = url.toStdString();
    const std::string text = body.toStdString();
    QThreadPool::globalInstance()->start([u, text] {
        platform::EnsureThreadSignalStack();
        std::string ansi;
        // If the conversion fails, the body is posted with its UTF-8 bytes unchanged.
        if (!CHttpClient::Utf8ToAnsi(text.data(), static_cast<int>(text.size()), ansi))
            ansi = text;
        std::string response;
        int length = 0;
        const int result = GetHttpClient()->HttpRequest({}, u, ansi, response, length, true, true, true);
        WriteLog(1, "Login last log (%d)", result);
    });
}
