/*
 * Gathers recent daily logs, packs them into a temporary zip and posts it, blocking until the
 * answer is in. UploadLogs drives the steps in order and turns the first one that fails into the
 * outcome's result; having no files is checked before the address, and both before anything is
 * written to disk. The zip lives only for the length of the call. The customer number goes to the
 * dealer in full, but into the local log only masked.
 */
#include "shell/log_upload.h"

#include "app/http/http_client.h"
#include "app/log/log_writer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <zip.h>

#include <vector>

namespace logupload {

namespace {

bool IsSendableLog(const QFileInfo& info)
{
    // isFile follows links, so a link needs its own test. The size is that of this moment;
    // AddEntry applies the limit again while reading.
    return info.exists() && info.isFile() && !info.isSymLink() && info.size() <= kMaxFileBytes;
}

zip_fileinfo EntryInfo(const QFileInfo& file)
{
    // The zeroed dosDate makes minizip use the separate date fields. Its months count from 0 and
    // Qt's from 1, so December is 11.
    zip_fileinfo info{};
    const QDateTime t = file.lastModified();
    info.tmz_date.tm_year = static_cast<uInt>(t.date().year());
    info.tmz_date.tm_mon = static_cast<uInt>(t.date().month() - 1);
    info.tmz_date.tm_mday = static_cast<uInt>(t.date().day());
    info.tmz_date.tm_hour = static_cast<uInt>(t.time().hour());
    info.tmz_date.tm_min = static_cast<uInt>(t.time().minute());
    info.tmz_date.tm_sec = static_cast<uInt>(t.time().second());
    return info;
}

// Copies one file into the open archive in blocks of up to 64 KiB. error must not be null. Once
// the entry is open, failures leave the loop instead of returning, so the entry is closed on every
// path.
bool AddEntry(zipFile zip, const QFileInfo& file, QString* error)
{
    QFile in(file.filePath());
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(file.fileName());
        return false;
    }
    const QByteArray name = (QStringLiteral("log/") + file.fileName()).toUtf8();
    const zip_fileinfo info = EntryInfo(file);
    if (zipOpenNewFileInZip64(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, 1) != ZIP_OK) {
        *error = QStringLiteral("cannot add %1").arg(file.fileName());
        return false;
    }
    bool ok = true;
    qint64 total = 0;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const qint64 n = in.read(buffer.data(), static_cast<qint64>(buffer.size()));
        if (n < 0) {
            *error = QStringLiteral("cannot read %1").arg(file.fileName());
            ok = false;
            break;
        }
        if (n == 0)
            break;
        // A log that grows while it is read is sent as far as the limit.
        total += n;
        // The block that would cross the limit is dropped whole and the entry still counts as
        // good: after 256 full blocks, 16 MiB, the next one ends the copy.
        if (total > kMaxFileBytes)
            break;
        if (zipWriteInFileInZip(zip, buffer.data(), static_cast<unsigned>(n)) != ZIP_OK) {
            *error = QStringLiteral("cannot write %1").arg(file.fileName());
            ok = false;
            break;
        }
    }
    if (zipCloseFileInZip(zip) != ZIP_OK && ok) {
        *error = QStringLiteral("cannot close %1").arg(file.fileName());
        ok = false;
    }
    return ok;
}

bool IsHttpsUrl(const QString& url) { return url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive); }

}  // namespace

QStringList CollectLogFiles(const QString& logDir, const QDate& today)
{
    QStringList found;
    const QDir dir(logDir);
    for (int offset = 0; offset < kMaxDays; ++offset) {
        const QDate day = today.addDays(-offset);
        // Month and day get no leading zero: March is 3, not 03.
        const QString stem = QStringLiteral("%1-%2-%3").arg(day.year()).arg(day.month()).arg(day.day());
        for (const QString& name : {stem + QStringLiteral(".txt"), stem + QStringLiteral("_con.txt")})
            if (IsSendableLog(QFileInfo(dir.filePath(name))))
                found << name;
        // Tested once both names of a day are done: with two files a day it stops after the second
        // day, with one a day after the fourth.
        if (found.size() > kEnoughFiles)
            break;
    }
    return found;
}

bool ZipLogFiles(const QString& logDir, const QStringList& names, const QString& zipPath, QString* error)
{
    QString reason;
    zipFile zip = zipOpen64(QFile::encodeName(zipPath).constData(), APPEND_STATUS_CREATE);
    if (!zip) {
        if (error)
            *error = QStringLiteral("cannot create the zip");
        return false;
    }
    bool ok = true;
    const QDir dir(logDir);
    for (const QString& name : names) {
        if (!AddEntry(zip, QFileInfo(dir.filePath(name)), &reason)) {
            ok = false;
            break;
        }
    }
    // Also closed after a failed entry, to release the archive handle; the earlier reason is then
    // kept.
    if (zipClose(zip, nullptr) != ZIP_OK && ok) {
        reason = QStringLiteral("cannot finish the zip");
        ok = false;
    }
    if (!ok && error)
        *error = reason;
    return ok;
}

QString MaskCustomerNo(const QString& customerNo)
{
    const qsizetype n = customerNo.size();
    // Up to four characters are hidden completely; longer numbers keep two at each end, so
    // 10023456 becomes 10****56.
    if (n <= 4)
        return QString(n, QLatin1Char('*'));
    return customerNo.left(2) + QString(n - 4, QLatin1Char('*')) + customerNo.right(2);
}

Outcome UploadLogs(const Inputs& in)
{
    Outcome out;
    out.files = CollectLogFiles(in.logDir, in.today);
    const QString url = in.baseUrl.trimmed() + QLatin1String(kUploadPath);
    const QString masked = MaskCustomerNo(QString::fromStdString(in.customerNo));
    // Captures out by reference, so each call logs what is known by then; an exit before the zip
    // exists logs no file name. The texts share one arg call, so a percent sequence in the address
    // is not taken for a place marker.
    auto logLine = [&] {
        WriteLogText(2, QStringLiteral("log upload: ret = %1, url = %2, file = %3, customer = %4")
                            .arg(out.transferCode)
                            .arg(url, out.zipPath, masked));
    };
    if (out.files.isEmpty()) {
        out.result = Result::NoLogs;
        logLine();
        return out;
    }
    if (!IsHttpsUrl(in.baseUrl.trimmed())) {
        out.result = Result::NoAddress;
        logLine();
        return out;
    }

    // Created owner-only; minizip writes into it, so the mode stays.
    QTemporaryFile temp(QDir(in.tempDir).filePath(QStringLiteral("logXXXXXX.zip")));
    // The file is removed by hand at the end of the function; the early returns come before it
    // exists.
    temp.setAutoRemove(false);
    if (!temp.open()) {
        out.result = Result::ZipFailed;
        logLine();
        return out;
    }
    out.zipPath = temp.fileName();
    temp.close();

    QString error;
    if (!ZipLogFiles(in.logDir, out.files, out.zipPath, &error)) {
        out.result = Result::ZipFailed;
        WriteLogText(2, QStringLiteral("log upload: %1").arg(error));
    } else {
        std::vector<HttpFormField> fields = {
            {"companyId", "1", {}, {}},
            {"customerNo", in.customerNo, {}, {}},
            {"deviceType", in.deviceType, {}, {}},
            {"platform", "1", {}, {}},
            {"appVerCode", in.appVersion, {}, {}},
            {"file", {}, out.zipPath, kZipFileName},
        };
        // Our dealer takes uploads only within a web session.
        if (!in.webToken.empty())
            fields.push_back({"token", in.webToken, {}, {}});
        std::string answer;
        int length = 0;
        out.transferCode =
            GetHttpClient()->PostMultipart(url.toStdString(), fields, answer, length, &out.httpStatus);
        // Zero means only that the transfer worked; the dealer's verdict comes from a text search
        // of the answer, and httpStatus is passed out without deciding anything.
        if (out.transferCode != 0)
            out.result = Result::PostFailed;
        else
            out.result = answer.find("\"code\":\"0\"") != std::string::npos ? Result::Sent : Result::Refused;
    }
    logLine();
    QFile::remove(out.zipPath);
    return out;
}

}  // namespace logupload
