#include "platform/app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::mutex g_overrideMutex;
QString g_installOverride;
QString g_dataOverride;

QString WithSlash(QString dir)
{
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString ExecutableDir()
{
    if (QCoreApplication::instance() != nullptr)
        return QCoreApplication::applicationDirPath();
    // No application object yet (early start-up, tools): the running binary.
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return QDir::currentPath();
    return QFileInfo(QString::fromLocal8Bit(buf, static_cast<qsizetype>(n))).absolutePath();
}

// Callers ported from the Windows layout may still write "config\\x.ini".
QString Relative(const QString& relative)
{
    QString r = relative;
    r.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return r;
}

// The test override, else the environment variable, else the default.
QString ResolveDir(const QString& override, const char* envName, QString (*fallback)())
{
    {
        std::lock_guard lock(g_overrideMutex);
        if (!override.isEmpty())
            return WithSlash(override);
    }
    const QByteArray raw = qgetenv(envName);
    if (raw.isEmpty())
        return WithSlash(fallback());
    // Paths are built per trade notice: an absolute value is resolved once
    // while it stays the same (a relative one follows the working folder).
    struct Resolved {
        QByteArray raw;
        QString dir;
    };
    static std::mutex cacheMutex;
    static std::map<std::string, Resolved, std::less<>> cache;
    const bool absolute = raw.startsWith('/');
    if (absolute) {
        std::lock_guard lock(cacheMutex);
        const auto it = cache.find(std::string_view(envName));
        if (it != cache.end() && it->second.raw == raw)
            return it->second.dir;
    }
    const QString dir = WithSlash(QDir::cleanPath(QDir(QString::fromLocal8Bit(raw)).absolutePath()));
    if (absolute) {
        std::lock_guard lock(cacheMutex);
        cache[envName] = {raw, dir};
    }
    return dir;
}

QString DefaultDataDir()
{
    return WithSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) + QStringLiteral("trader");
}

}  // namespace

QString InstallDir()
{
    return ResolveDir(g_installOverride, "TRADER_INSTALL_DIR", ExecutableDir);
}

QString DataDir()
{
    return ResolveDir(g_dataOverride, "TRADER_DATA_DIR", DefaultDataDir);
}

void SetInstallDirForTesting(const QString& dir)
{
    std::lock_guard lock(g_overrideMutex);
    g_installOverride = dir.isEmpty() ? QString() : QDir::cleanPath(QDir(dir).absolutePath());
}

void SetDataDirForTesting(const QString& dir)
{
    std::lock_guard lock(g_overrideMutex);
    g_dataOverride = dir.isEmpty() ? QString() : QDir::cleanPath(QDir(dir).absolutePath());
}

bool MakeOwnerOnlyDir(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    // Create each missing level with 0700; levels that exist stay as they are.
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current;
    for (const QString& part : parts) {
        current += QLatin1Char('/') + part;
        const QByteArray native = QFile::encodeName(current);
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return QFileInfo(clean).isDir();
}

bool EnsureDataLayout()
{
    // A folder that exists but cannot be written (an unwritable log/ would
    // silently lose every log line) is as unusable as a missing one.
    const auto usable = [](const QString& dir) {
        return MakeOwnerOnlyDir(dir) && ::access(QFile::encodeName(dir).constData(), W_OK | X_OK) == 0;
    };
    const QString root = DataDir();
    bool ok = usable(root);
    for (const char* sub : {"log", "UserData", "config", "KData"})
        ok = usable(root + QLatin1String(sub)) && ok;
    return ok;
}

QString InstallPath(const QString& relative)
{
    return JoinPath(InstallDir(), Relative(relative));
}

QString DataPath(const QString& relative)
{
    return JoinPath(DataDir(), Relative(relative));
}

void RemoveDataFiles(const QString& folder, const QString& pattern)
{
    QDir dir(DataPath(folder));
    for (const QString& name : dir.entryList({pattern}, QDir::Files | QDir::Hidden))
        dir.remove(name);
}

QString ConfigPathForRead(const QString& relative)
{
    const QString written = DataPath(relative);
    if (QFileInfo::exists(written))
        return written;
    return InstallPath(relative);
}

QString ConfigPathForWrite(const QString& relative)
{
    const QString path = DataPath(relative);
    MakeOwnerOnlyDir(QFileInfo(path).absolutePath());
    return path;
}

QString JoinPath(const QString& a, const QString& b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    qsizetype end = a.size();
    while (end > 1 && a.at(end - 1) == QLatin1Char('/'))
        --end;
    qsizetype start = 0;
    while (start < b.size() && b.at(start) == QLatin1Char('/'))
        ++start;
    QString joined = a.left(end);
    if (!joined.endsWith(QLatin1Char('/')))
        joined += QLatin1Char('/');
    return joined + b.mid(start);
}

QString EnvironmentFolderName(const QString& environment)
{
    return environment.trimmed().toLower();
}

namespace {

constexpr char kTempInfix[] = ".tmp";
// A temporary file this old is left from a writer that died mid-save; a
// younger one may belong to a writer still at work.
constexpr int kStaleTempSeconds = 10;

bool IsUnderDataDir(const QString& path)
{
    const auto real = [](const QString& dir) {
        const QFileInfo info(dir);
        const QString canonical = info.canonicalFilePath();
        return WithSlash(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
    };
    return real(QFileInfo(path).absolutePath()).startsWith(real(DataDir()));
}

// Removes "<name>.tmp<base36>" files beside target left by a killed writer.
void RemoveStaleTemps(const QByteArray& target)
{
    const QFileInfo info(QFile::decodeName(target));
    const QString prefix = info.fileName() + QLatin1String(kTempInfix);
    const QDir dir = info.absoluteDir();
    const time_t now = ::time(nullptr);
    for (const QString& name : dir.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System)) {
        const QString rest = name.mid(prefix.size());
        if (rest.isEmpty() || !std::all_of(rest.begin(), rest.end(), [](QChar c) {
                return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z');
            }))
            continue;
        const QByteArray temp = QFile::encodeName(dir.filePath(name));
        struct stat st {};
        if (::lstat(temp.constData(), &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime >= kStaleTempSeconds)
            ::unlink(temp.constData());
    }
}

}  // namespace

std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 maxBytes)
{
    // One line for a file that is there but refused; a missing file is the
    // normal case of most callers and says nothing.
    auto refuse = [&](const char* why) -> std::optional<QByteArray> {
        qWarning("file %s not read: %s", qUtf8Printable(path), why);
        return std::nullopt;
    };
    // Non-blocking open: a pipe in place of the file must not hang the caller.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return std::nullopt;
        return refuse(std::strerror(errno));
    }
    struct stat st {};
    const bool statted = ::fstat(fd, &st) == 0;
    if (!statted || !S_ISREG(st.st_mode) || st.st_size > maxBytes) {
        ::close(fd);
        return refuse(!statted ? "no status" : !S_ISREG(st.st_mode) ? "not a regular file" : "larger than its cap");
    }
    QByteArray bytes;
    bytes.resize(static_cast<qsizetype>(st.st_size));
    qsizetype have = 0;
    bool ok = true;
    // The file may grow while it is read: never past the cap.
    while (ok) {
        if (have == bytes.size()) {
            if (have >= maxBytes)
                break;
            bytes.resize(static_cast<qsizetype>(std::min<qint64>(maxBytes, have + 65536)));
        }
        const ssize_t n = ::read(fd, bytes.data() + have, static_cast<size_t>(bytes.size() - have));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = false;
        else if (n == 0)
            break;
        else
            have += n;
    }
    ::close(fd);
    if (!ok)
        return refuse("read error");
    bytes.truncate(have);
    return bytes;
}

namespace {

// ownerOnly: 0600 whatever the old file's mode; else the old file's mode,
// never wider than the owner's under the data directory.
bool WriteAtomically(const QString& path, const QByteArray& bytes, bool ownerOnly)
{
    // Plain POSIX rather than QSaveFile: on Qt 6.4 a write cut short by the
    // file system (EFBIG after a partial write) still commits the cut file.
    QString targetPath = path;
    struct stat st {};
    const bool exists = ::lstat(QFile::encodeName(path).constData(), &st) == 0;
    if (exists && S_ISLNK(st.st_mode)) {  // replace the file the link names, keep the link
        targetPath = QFileInfo(path).canonicalFilePath();
        if (targetPath.isEmpty() || ::stat(QFile::encodeName(targetPath).constData(), &st) != 0)
            return false;
    }
    if (exists && !S_ISREG(st.st_mode))
        return false;
    const QByteArray target = QFile::encodeName(targetPath);
    RemoveStaleTemps(target);

    // The temporary file is born with the final file's mode, never wider:
    // under the data directory nothing is readable by others.
    mode_t mode = exists ? (st.st_mode & 07777) : 0666;
    if (ownerOnly)
        mode = 0600;
    else if (IsUnderDataDir(targetPath))
        mode &= 0700;

    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = target + kTempInfix + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0777);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;

    bool ok = true;
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (ok && left > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        data += n;
        left -= n;
    }
    if (ok && (exists || mode != 0666))
        ok = ::fchmod(fd, mode) == 0;
    if (ok)
        ok = ::fsync(fd) == 0;
    if (::close(fd) != 0)
        ok = false;
    if (ok)
        ok = ::rename(temp.constData(), target.constData()) == 0;
    if (!ok) {
        ::unlink(temp.constData());
        return false;
    }
    // The rename itself must survive a power cut, or the old file comes back.
    const QByteArray folder = QFile::encodeName(QFileInfo(targetPath).absolutePath());
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

// Removes the group and other bits of a regular file; creates it 0600 when
// asked and missing. A missing file that need not exist is fine.
bool NarrowToOwner(const QByteArray& path, bool create)
{
    // Non-blocking: a pipe in the file's place must not hang the caller.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
    if (fd < 0)
        return !create && errno == ENOENT;
    struct stat st {};
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                    ((st.st_mode & 077) == 0 || ::fchmod(fd, st.st_mode & 07700) == 0);
    ::close(fd);
    return ok;
}

}  // namespace

bool WriteFileAtomically(const QString& path, const QByteArray& bytes)
{
    return WriteAtomically(path, bytes, false);
}

bool WriteOwnerOnlyFileAtomically(const QString& path, const QByteArray& bytes)
{
    return WriteAtomically(path, bytes, true);
}

bool RestrictFileToOwner(const QString& path)
{
    return NarrowToOwner(QFile::encodeName(path), false);
}

bool MakeOwnerOnlyDatabaseFile(const QString& path)
{
    const QByteArray file = QFile::encodeName(path);
    bool ok = NarrowToOwner(file, true);
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        ok = ok && NarrowToOwner(file + suffix, false);
    return ok;
}

bool IsValidAccountName(const QString& name, QString* error)
{
    const auto refuse = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (name.trimmed().isEmpty())
        return refuse(QStringLiteral("The account name is empty."));
    if (name.size() > 64)
        return refuse(QStringLiteral("The account name is longer than 64 characters."));
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return refuse(QStringLiteral("The account name \"%1\" cannot be used.").arg(name));
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || QStringLiteral("/\\:*?\"<>|").contains(c))
            return refuse(QStringLiteral("The account name contains a character that cannot be used: '%1'.")
                              .arg(c.unicode() < 0x20 || c.unicode() == 0x7F
                                       ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'))
                                       : QString(c)));
    }
    if (name != name.trimmed())
        return refuse(QStringLiteral("The account name begins or ends with a blank."));
    // A leading dot hides the folder and its files from the user.
    if (name.startsWith(QLatin1Char('.')))
        return refuse(QStringLiteral("The account name cannot begin with '.'."));
    return true;
}

}  // namespace platform
