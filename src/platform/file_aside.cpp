/*
 * Moves a file out of the way by renaming it to the first free dated name beside it.
 */
#include "platform/file_aside.h"

#include <QDate>
#include <QFile>

#include <cstdio>

#include <sys/stat.h>

namespace platform {

QString SetFileAside(const QString& path)
{
    const QString base = path + QLatin1Char('.') + QDate::currentDate().toString(Qt::ISODate);
    QString candidate = base;
    struct stat st {};
    // lstat also counts a dangling link as a taken name, which rename would otherwise replace.
    for (int n = 2; ::lstat(QFile::encodeName(candidate).constData(), &st) == 0; ++n)
        candidate = base + QLatin1Char('-') + QString::number(n);
    // rename(2) rather than QFile::rename, which copies what a link names.
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(candidate).constData()) != 0)
        return QString();
    return candidate;
}

}  // namespace platform
