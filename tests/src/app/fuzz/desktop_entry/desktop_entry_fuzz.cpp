// Any bytes as a desktop-entry file whose program is read back.
#include "app/desktop/desktop_integration.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The process id keeps fuzzers running side by side off each other's file; being static, the
    // path is built once and reused for every input.
    static const QString path = QDir::temp().filePath(QStringLiteral("desktop-entry-fuzz-%1.desktop").arg(getpid()));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    // Closing flushes the buffered bytes before the entry is read by its path.
    file.close();
    QString target;
    ResolveShortcutTarget(path, target);
    return 0;
}
