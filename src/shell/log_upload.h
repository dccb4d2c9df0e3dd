#pragma once
// Sending the recent daily logs to the dealer for a support case: the files
// of the last days are collected from the log folder, zipped in-process into
// an owner-only temporary file and posted as one multipart form to the
// configured log address. Model code on Qt Core: UploadLogs blocks and is
// meant for a worker thread; its inputs are copied in, nothing is shared.
#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>

namespace logupload {

// Daily logs of more days than this are never sent.
constexpr int kMaxDays = 10;
// Collection stops after the first day that brings the count above this.
constexpr int kEnoughFiles = 3;
// A bigger log file is left out (the form must stay within what the
// dealer and the HTTP client take).
constexpr int64_t kMaxFileBytes = 16 * 1024 * 1024;
constexpr char kUploadPath[] = "/public/app/uploadLog";
constexpr char kZipFileName[] = "log.zip";

// The names (no folder) of the daily logs "<y>-<m>-<d>.txt" and
// "<y>-<m>-<d>_con.txt" of today and the days before it, newest first.
// Only regular files within the size limit count.
QStringList CollectLogFiles(const QString& logDir, const QDate& today);

// Zips the named files of logDir as entries "log/<name>" into zipPath
// (which must exist, so its permissions stay); false with a reason.
bool ZipLogFiles(const QString& logDir, const QStringList& names, const QString& zipPath, QString* error);

// A customer number as the log may show it: only its ends readable.
QString MaskCustomerNo(const QString& customerNo);

struct Inputs {
    QString logDir;        // the data directory's log/
    QDate today;
    QString baseUrl;       // [log] Url; the upload path is appended
    QString tempDir;       // where the zip is made
    std::string customerNo;
    std::string deviceType;
    std::string appVersion;
    std::string webToken;  // the login's web session, sent when there is one
};

enum class Result {
    Sent,       // the dealer answered "code":"0"
    NoLogs,     // nothing to send: no request made
    NoAddress,  // no https log address configured: no request made
    ZipFailed,
    PostFailed,  // transfer failed or timed out
    Refused,     // the dealer answered without "code":"0"
};

struct Outcome {
    Result result = Result::PostFailed;
    int transferCode = 0;  // the HTTP client's result, 0 when none was made
    int32_t httpStatus = 0;
    QStringList files;     // what was (to be) sent
    QString zipPath;       // the temporary zip, removed before UploadLogs returns
};

// Collects, zips, posts and removes the zip; writes one log line with the
// result, the address, the zip and the masked customer number.
Outcome UploadLogs(const Inputs& in);

}  // namespace logupload
