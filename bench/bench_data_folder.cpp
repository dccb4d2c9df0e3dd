// Linked into every benchmark program: the program runs in a data folder of
// its own, made before main and removed at exit, with the UserData/ folder a
// terminal has, so no benchmark reads or writes the user's real data folder.
// A benchmark that logs a user in makes UserData/<user>/ as the terminal does.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {
struct BenchDataFolder {
    BenchDataFolder()
    {
        if (!dir.isValid()) {
            std::fprintf(stderr, "no temporary data folder: %s\n", qPrintable(dir.errorString()));
            std::exit(1);
        }
        QDir(dir.path()).mkpath(QStringLiteral("UserData"));
        qputenv("TRADER_DATA_DIR", QFile::encodeName(dir.path()));
    }
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/trader-bench-XXXXXX")};
};
const BenchDataFolder g_benchDataFolder;
}  // namespace
