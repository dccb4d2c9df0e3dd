// Any bytes as a product-session file, read through the file as the
// configuration reads it.
#include "app/config/config.h"
#include "app/sessions/product_sessions.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString path = QDir::temp().filePath(QStringLiteral("product-sessions-fuzz-%1.xml").arg(getpid()));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    // The bytes must be on disk before the loader opens the file by its path.
    file.close();
    // A new configuration for each input: sessions loaded from one cannot change what the next one
    // does, so a crash depends on a single input.
    CConfig config;
    LoadProductTablesFromFile(config, path);
    std::vector<SessionRecord> sessions;
    FindSessionList(config, QStringLiteral("EURUSD"), sessions, false);
    // This lookup gets the vector as the first one left it.
    FindSessionList(config, QStringLiteral("XAUUSD"), sessions, true);
    return 0;
}
