// Feeds arbitrary bytes to the profile reader and writer, and checks that a
// write changes only what it names: every other key reads the same after it.
#include "platform/profile_ini.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <unistd.h>

namespace {

QString FuzzFile()
{
    // Memory-backed when there is one: every write syncs the file.
    const QString dir = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    static const QString path = dir + QStringLiteral("/ini_reader_fuzz_%1.ini").arg(static_cast<qint64>(getpid()));
    return path;
}

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

using Snapshot = std::map<std::pair<QString, QString>, QString>;

Snapshot Read(const QString& file)
{
    Snapshot all;
    for (const QString& section : platform::ReadProfileSectionNames(file)) {
        Check(platform::ProfileSectionExists(section, file));
        for (const auto& [key, value] : platform::ReadProfileSection(section, file)) {
            const QString folded = key.toCaseFolded();
            // The first copy of a key wins, in the section listing as in a read.
            const auto k = std::make_pair(section.toCaseFolded(), folded);
            if (all.count(k) == 0)
                all[k] = value;
            Check(platform::ReadProfileString(section, key, QStringLiteral("\x01"), file) == all[k]);
            Check(platform::ReadProfileString(section, key, QString(), file, 3).size() <= 2);
            platform::ReadProfileInt(section, key, 0, file);
        }
    }
    return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString file = FuzzFile();
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    platform::ClearProfileCache();
    const Snapshot before = Read(file);

    const QString section = QStringLiteral("FuzzSection"), key = QStringLiteral("FuzzKey");
    Check(platform::WriteProfileString(section, key, QStringLiteral("v=1;[x]"), file));
    Check(platform::ReadProfileString(section, key, QString(), file) == QStringLiteral("v=1;[x]"));
    Snapshot after = Read(file);
    after.erase({section.toCaseFolded(), key.toCaseFolded()});
    Snapshot expected = before;
    expected.erase({section.toCaseFolded(), key.toCaseFolded()});
    Check(after == expected);

    if (!before.empty()) {
        const QString victim = before.begin()->first.first;
        Check(platform::DeleteProfileSection(victim, file));
        Check(!platform::ProfileSectionExists(victim, file));
    }
    QFile::remove(file);
    return 0;
}
