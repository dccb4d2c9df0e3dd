#include "data/kdata_file.h"

#include "app/log/log_writer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

void CKDataFile::SetDirectory(const QString& directory) { m_directory = directory; }

void CKDataFile::DeleteOldKData()
{
    if (m_directory.isEmpty())
        return;
    const QDateTime limit = QDateTime::currentDateTime().addDays(-180);
    for (const auto& [folder, label] : {std::pair{"Real", "real"}, std::pair{"Demo", "demo"}}) {
        const QDir dir(QDir(m_directory).filePath(QLatin1String(folder)));
        for (const QFileInfo& info : dir.entryInfoList(QDir::Files)) {
            if (info.lastModified() >= limit)
                continue;
            const bool ok = QFile::remove(info.absoluteFilePath());
            WriteLogText(1, QStringLiteral("delete kdata %1 file: %2 %3")
                                .arg(QLatin1String(label), info.absoluteFilePath(),
                                     ok ? QStringLiteral("OK") : QStringLiteral("Fail")));
        }
    }
}

void CKDataFile::Clear() { m_directory.clear(); }
