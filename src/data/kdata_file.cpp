/*
 * Deletes K-line cache files that hold at least one bar past the age limit. DeleteOldKData walks
 * the Real and Demo folders under the directory set before, and KDataDecode reads each file and
 * judges its age. Decoding is done by a reader registered for the process or set on the object.
 * Whatever cannot be read or decoded is kept.
 */
#include "data/kdata_file.h"

#include "app/log/log_writer.h"
#include "platform/app_paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <atomic>
#include <new>

namespace {
Q_LOGGING_CATEGORY(lcKData, "trader.kdata", QtInfoMsg)  // debug lines off unless enabled

std::atomic<const IKDataCacheReader*> g_reader{nullptr};

QByteArray Local(const QString& text) { return text.toUtf8(); }  // the log takes UTF-8
}  // namespace

// Release and acquire let a thread that gets the pointer see the finished reader. The pointer is
// not owned, so the reader must outlive its use.
void RegisterKDataCacheReader(const IKDataCacheReader* reader) { g_reader.store(reader, std::memory_order_release); }
const IKDataCacheReader* GetKDataCacheReader() { return g_reader.load(std::memory_order_acquire); }

CKDataFile::CKDataFile() : m_now([] { return QDateTime::currentSecsSinceEpoch(); }) {}

void CKDataFile::SetDirectory(const QString& directory) { m_directory = directory; }

QString CKDataFile::FolderPath(bool real) const
{
    return QDir(m_directory).filePath(real ? QStringLiteral("Real") : QStringLiteral("Demo"));
}

// Appends to names. Links are left out, so a deletion cannot start from one.
void CKDataFile::FindFiles(bool real, QStringList& names) const
{
    if (m_directory.isEmpty())
        return;
    const QDir dir(FolderPath(real));
    names += dir.entryList({QStringLiteral("K_*")}, QDir::Files | QDir::NoSymLinks, QDir::Name);
}

// True means the file may be deleted. Every failure gives false, so an unreadable file or a lack
// of memory does not cost the user data.
bool CKDataFile::KDataDecode(bool real, const QString& name)
{
    const QString path = QDir(FolderPath(real)).filePath(name);
    m_file = {};
    std::optional<QByteArray> read;
    try {
        read = platform::ReadRegularFile(path, marketdata::kMaxCacheFileBytes);
    } catch (const std::bad_alloc&) {
        WriteLog(1, "KDataDecode: new error, file=%s", Local(path).constData());
        return false;
    }
    if (!read) {
        WriteLog(1, "KDataDecode: read file error. file=%s", Local(path).constData());
        return false;
    }
    const QByteArray& bytes = *read;
    // A reader set on the object goes before the registered one.
    const IKDataCacheReader* reader = m_reader ? m_reader : GetKDataCacheReader();
    if (reader == nullptr) {
        WriteLog(1, "KDataDecode: no cache reader, file kept. file=%s", Local(path).constData());
        return false;
    }
    // The answer is not needed: m_file was emptied above, and without decoded bars the file does
    // not count as old.
    reader->Decode(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()), m_file);
    const int64_t now = m_now();
    bool old = false;
    for (size_t i = 0; i < m_file.sections.size(); ++i) {
        const KDataCacheSection& section = m_file.sections[i];
        WriteLog(1, "KDataDecode: section index=%d, num=%d, file=%s", static_cast<int>(i), section.declaredCount,
                 Local(path).constData());
        for (const KLineItem& bar : section.records) {
            // One bar at or past the limit condemns the whole file. A bar dated after now has a
            // negative age and does not count. The loop goes on so that every section is logged,
            // but only the first old bar.
            if (!old && now - static_cast<int64_t>(bar.time) >= kMaxAgeSeconds) {
                WriteLog(1, "KDataDecode: find old data, real=%d, ntime=%u, filename=%s", real ? 1 : 0, bar.time,
                         Local(name).constData());
                old = true;
            }
        }
    }
    return old;
}

void CKDataFile::DeleteOldKData()
{
    if (m_directory.isEmpty())
        return;
    // Checked once up front; otherwise every file would be read and logged just to be kept.
    if (!m_reader && !GetKDataCacheReader()) {
        WriteLog(1, "KDataDecode: no cache reader, cache files kept. dir=%s", Local(m_directory).constData());
        return;
    }
    for (const bool real : {true, false}) {
        QStringList names;
        FindFiles(real, names);
        const char* label = real ? "real" : "demo";
        for (const QString& name : names) {
            if (!KDataDecode(real, name))
                continue;
            const QString path = QDir(FolderPath(real)).filePath(name);
            qCDebug(lcKData, "delete kdata %s file: %s", label, Local(path).constData());
            const bool ok = QFile::remove(path);
            WriteLog(1, "KDataDecode: clear %s file %s. filename=%s", label, ok ? "OK" : "Fail",
                     Local(name).constData());
        }
    }
}

// With the directory empty, DeleteOldKData does nothing until SetDirectory is called again.
void CKDataFile::Clear()
{
    m_file = {};
    m_directory.clear();
}
