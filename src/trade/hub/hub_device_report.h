#pragma once
// The device report sent once after a trade login: where it goes and its
// JSON body. Sent off the UI thread; the answer is not used.
#include <QByteArray>
#include <QString>

#include <functional>

struct DeviceReportTarget {
    QString url;      // the log service's base link plus the report path; empty: nothing is sent
    QString version;  // "Major" "Minor" "ThirdVer" run together
};

// Reads [log] Url of config/ziver.ini and [Version] of config/rurid.ini.
DeviceReportTarget ReadDeviceReportTarget();

// The body; a quote or backslash in a phone or name stays inside its string.
QByteArray BuildDeviceReportBody(const QString& phone, const QString& loginName, const QString& version);

// Sends url and body as a JSON POST on a worker thread and logs the result
// code; the body is never logged.
void SendDeviceReportInBackground(const QString& url, const QByteArray& body);
