/*
 * Checks where the application looks for its folders and files, how it creates them and which
 * access rights they get. The fixture gives a test its own temporary root with an install folder
 * and a data path that does not exist yet, and redirects the path functions to them. Those
 * redirections, the environment variables and the umask belong to the whole process, so they are
 * put back when a test is done. Cases that need another user or a writer killed halfway run in a
 * forked child, and the parent judges its exit status. Modes are compared exactly, with the umask
 * set to 022 where it matters.
 */
#include "platform/app_paths.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

using namespace platform;

namespace {

// The install folder is made and the data folder is not, so tests see whether the code under test
// creates it. The temporary root is removed with the fixture.
class AppPaths : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        m_install = m_root.filePath("install");
        m_data = m_root.filePath("data");
        QDir().mkpath(m_install + "/config");
    }
    void TearDown() override
    {
        // An empty path removes the override. The variables are cleared too, because the directory
        // test expects the built-in defaults at its start.
        SetInstallDirForTesting({});
        SetDataDirForTesting({});
        unsetenv("TRADER_INSTALL_DIR");
        unsetenv("TRADER_DATA_DIR");
    }

    static void Touch(const QString& path, const QByteArray& bytes = "x")
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Qt reports the owner's rights and those of the current user as separate flags. An exact
    // comparison needs both sets, and the absence of group and other flags is what makes it
    // owner-only.
    static QFile::Permissions OwnerOnly()
    {
        return QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser |
               QFile::ExeUser;
    }

    QTemporaryDir m_root;
    QString m_install, m_data;
};

}  // namespace

TEST_F(AppPaths, DirectoriesComeFromOverrideEnvironmentOrDefault)
{
    // Default install dir: the executable's folder.
    EXPECT_EQ(InstallDir(), QCoreApplication::applicationDirPath() + "/");
    EXPECT_TRUE(DataDir().endsWith("/trader/"));

    // One variable is set without a closing slash and one with it; both directories must come back
    // with exactly one.
    setenv("TRADER_INSTALL_DIR", m_install.toUtf8().constData(), 1);
    setenv("TRADER_DATA_DIR", (m_data + "/").toUtf8().constData(), 1);
    EXPECT_EQ(InstallDir(), m_install + "/");
    EXPECT_EQ(DataDir(), m_data + "/");

    SetDataDirForTesting(m_root.filePath("other"));
    EXPECT_EQ(DataDir(), m_root.filePath("other") + "/");
    // Without the override the environment variable counts again, which shows the order: override,
    // environment, default.
    SetDataDirForTesting({});
    EXPECT_EQ(DataDir(), m_data + "/");
}

TEST_F(AppPaths, ConfigFilesAreReadFromDataOnceWrittenThere)
{
    SetInstallDirForTesting(m_install);
    SetDataDirForTesting(m_data);
    Touch(m_install + "/config/client.ini");

    EXPECT_EQ(ConfigPathForRead("config/client.ini"), m_install + "/config/client.ini");
    EXPECT_EQ(InstallPath("config\\client.ini"), m_install + "/config/client.ini");

    // Asking for the write path already creates the missing folders, owner-only, but not the file.
    // Touch makes that below.
    const QString written = ConfigPathForWrite("config/demo/client.ini");
    EXPECT_EQ(written, m_data + "/config/demo/client.ini");
    EXPECT_EQ(QFileInfo(m_data).permissions(), OwnerOnly());
    EXPECT_EQ(QFileInfo(m_data + "/config/demo").permissions(), OwnerOnly());
    Touch(written);
    EXPECT_EQ(ConfigPathForRead("config/demo/client.ini"), written);
    // The choice is made file by file. The data folder now has a config folder, but not this file,
    // so the installed one is still read.
    EXPECT_EQ(ConfigPathForRead("config/client.ini"), m_install + "/config/client.ini");
}

// Only the matching files of the named folder go; other folders and other
// names stay.
TEST_F(AppPaths, RemoveDataFilesTakesOnlyMatchingNamesOfTheFolder)
{
    SetDataDirForTesting(m_data);
    QDir().mkpath(m_data + "/config/sub");
    for (const char* name : {"/weblogin-1-1.txt", "/config/weblogin-1-1.txt", "/config/.weblogin-2-2.txt",
                             "/config/weblogin.ini", "/config/sub/weblogin-3-1.txt"})
        Touch(m_data + name);

    // The leading star also takes the hidden .weblogin-2-2.txt. weblogin.ini does not fit the
    // pattern, and the search does not go down into config/sub.
    RemoveDataFiles("config", "*weblogin-*.txt");
    EXPECT_FALSE(QFile::exists(m_data + "/config/weblogin-1-1.txt"));
    EXPECT_FALSE(QFile::exists(m_data + "/config/.weblogin-2-2.txt"));
    EXPECT_TRUE(QFile::exists(m_data + "/config/weblogin.ini"));
    EXPECT_TRUE(QFile::exists(m_data + "/config/sub/weblogin-3-1.txt"));
    EXPECT_TRUE(QFile::exists(m_data + "/weblogin-1-1.txt"));

    // An empty folder name stands for the data directory itself.
    RemoveDataFiles({}, "weblogin-*.txt");
    EXPECT_FALSE(QFile::exists(m_data + "/weblogin-1-1.txt"));
}

// A log folder that exists but cannot be written makes the layout unusable,
// as a folder that cannot be made does. Checked in a child that runs as an
// unprivileged user when the tests run as root (root writes anywhere).
TEST_F(AppPaths, UnwritableLogFolderMakesTheLayoutUnusable)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString root = tmp.filePath(QStringLiteral("data"));
    // The temporary folder is in the list as well: QTemporaryDir makes it private to its owner,
    // and a child running as another user could not pass through it.
    std::vector<QString> dirs{tmp.path(), root};
    for (const char* sub : {"log", "UserData", "config", "KData"})
        dirs.push_back(root + QLatin1Char('/') + QLatin1String(sub));
    for (const QString& d : dirs)
        ASSERT_TRUE(QDir().mkpath(d));
    // Returns 0 when the child finds the layout usable, 1 when not, 9 when it could not change
    // user and -1 when it did not exit normally. The chmod calls set the modes outright, as those
    // from mkpath depend on the umask.
    const auto layoutIn = [&](mode_t logMode) {
        for (const QString& d : dirs)
            ::chmod(QFile::encodeName(d).constData(), 0777);
        ::chmod(QFile::encodeName(root + QStringLiteral("/log")).constData(), logMode);
        const pid_t child = fork();
        if (child == 0) {
            // Group before user: once the user id is given up, the process may no longer change
            // its group.
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                _exit(9);
            SetDataDirForTesting(root);
            // _exit ends the child without running the exit handlers or flushing the buffers it
            // inherited from the test program.
            _exit(EnsureDataLayout() ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    // The first call is the control. Both use the same folders and the same child, so the 1 below
    // comes from the missing write permission on the log folder.
    EXPECT_EQ(layoutIn(0777), 0);
    EXPECT_EQ(layoutIn(0555), 1);
}

TEST_F(AppPaths, DataLayoutIsCreatedOwnerOnlyAndIdempotent)
{
    SetDataDirForTesting(m_data);
    EXPECT_TRUE(EnsureDataLayout());
    EXPECT_TRUE(EnsureDataLayout());
    for (const char* sub : {"", "log", "UserData", "config", "KData"}) {
        const QFileInfo info(m_data + "/" + sub);
        EXPECT_TRUE(info.isDir()) << sub;
        EXPECT_EQ(info.permissions(), OwnerOnly()) << sub;
    }
    // A plain file where the folder should be is an error, and so is one in the middle of the
    // path.
    Touch(m_root.filePath("afile"));
    EXPECT_FALSE(MakeOwnerOnlyDir(m_root.filePath("afile")));
    EXPECT_FALSE(MakeOwnerOnlyDir(m_root.filePath("afile/below")));
}

TEST(AppPathsJoin, JoinsWithExactlyOneSlash)
{
    struct Case {
        const char *a, *b, *expected;
    };
    // Slashes are trimmed only at the seam: "//log/" keeps its last one. An empty side gives the
    // other side unchanged, without adding a slash.
    const Case cases[] = {
        {"/opt/t/", "config/x.ini", "/opt/t/config/x.ini"}, {"/opt/t", "config", "/opt/t/config"},
        {"/opt/t//", "//log/", "/opt/t/log/"},               {"", "rel", "rel"},
        {"/opt", "", "/opt"},                                 {"/", "etc", "/etc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JoinPath(c.a, c.b), c.expected) << c.a << " + " << c.b;

    EXPECT_EQ(EnvironmentFolderName("Real"), "real");
    EXPECT_EQ(EnvironmentFolderName("DEMO"), "demo");
}

TEST_F(AppPaths, AtomicWriteReplacesWholeOrNothing)
{
    const QString path = m_root.filePath("file.bin");
    EXPECT_TRUE(WriteFileAtomically(path, "first"));
    // The length is given because the text holds a zero byte, where a plain string would end: 6 +
    // 1 + 8 = 15 bytes.
    EXPECT_TRUE(WriteFileAtomically(path, QByteArray("second\0with nul", 15)));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("second\0with nul", 15));
    // Missing parent folders are not created by the write; it fails.
    EXPECT_FALSE(WriteFileAtomically(m_root.filePath("missing/dir/file"), "x"));
}

// The one rule the configuration and the local store both apply.
TEST(AppPathsAccountName, OneRuleForEveryAccountName)
{
    // Spaces and dots depend on their place: "a b" and "trader." pass, while a space at either end
    // or a leading dot fails. An error text must be there exactly when the name is refused.
    const struct {
        const char* name;
        bool valid;
    } cases[] = {
        {"8001234", true},      {"张三8001", true},     {"a.b", true},          {"trader.", true},
        {"a b", true},          {"", false},            {"   ", false},         {".", false},
        {"..", false},          {".hidden", false},     {"../x", false},        {"a/b", false},
        {"a\\b", false},        {"x:y", false},         {"a*", false},          {"a?", false},
        {"a\"b", false},        {"<a>", false},         {"a|b", false},         {"a\nb", false},
        {"a\tb", false},        {"a\x7f", false},       {" pad", false},        {"pad ", false},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_EQ(IsValidAccountName(QString::fromUtf8(c.name), &error), c.valid) << c.name;
        EXPECT_EQ(error.isEmpty(), c.valid) << c.name;
    }
    EXPECT_TRUE(IsValidAccountName(QString(64, u'a')));
    EXPECT_FALSE(IsValidAccountName(QString(65, u'a')));
}

namespace {
// A failed stat gives 07777, which no test expects, so a missing file shows up as a wrong mode.
mode_t ModeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 07777;
}

QStringList TempsBeside(const QString& path)
{
    const QFileInfo info(path);
    return info.absoluteDir().entryList({info.fileName() + ".tmp*"}, QDir::Files | QDir::Hidden);
}
}  // namespace

// A writer killed mid-save (here by the file-size limit) leaves its temporary
// file: it must be owner-only like the final file, and a later write of the
// same file removes it once it is clearly stale.
TEST_F(AppPaths, KilledWriterLeavesAnOwnerOnlyTempTheNextWriteRemoves)
{
    SetDataDirForTesting(m_data);
    ASSERT_TRUE(MakeOwnerOnlyDir(m_data + "/UserData/u1"));
    const QString path = m_data + "/UserData/u1/setting.ini";
    // With 022 an ordinary new file would be 0644, so the 0600 below has to come from the writer
    // itself.
    const mode_t oldMask = ::umask(022);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The default action makes the kernel end the process at the limit. If the signal were
        // ignored, the write would merely return an error and the writer could tidy up. The limit
        // is 4096 bytes and the content 1 MiB, so it is hit midway.
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        WriteFileAtomically(path, QByteArray(1 << 20, 'x'));
        ::_exit(0);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    const QStringList temps = TempsBeside(path);
    ASSERT_EQ(temps.size(), 1);
    const QString temp = m_data + "/UserData/u1/" + temps[0];
    EXPECT_EQ(ModeOf(temp), 0600u);

    // Young: it may belong to a writer still at work.
    ASSERT_TRUE(WriteFileAtomically(path, "a=1"));
    EXPECT_EQ(TempsBeside(path), temps);
    EXPECT_EQ(ModeOf(path), 0600u);

    // Sets the file's times back by a minute instead of waiting for it to grow old.
    const timeval old[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
    ASSERT_EQ(::utimes(QFile::encodeName(temp).constData(), old), 0);
    Touch(m_data + "/UserData/u1/setting.ini.tmp-not-ours");  // not a name the writer makes
    ASSERT_TRUE(WriteFileAtomically(path, "a=2"));
    EXPECT_EQ(TempsBeside(path), QStringList{"setting.ini.tmp-not-ours"});
    ::umask(oldMask);
}

// Outside the data directory a new file follows the umask and an existing
// one keeps its mode.
TEST_F(AppPaths, AtomicWriteModesOutsideTheDataDirectory)
{
    SetDataDirForTesting(m_data);
    const mode_t oldMask = ::umask(022);
    const QString path = m_install + "/config/x.ini";
    ASSERT_TRUE(WriteFileAtomically(path, "1"));
    // 0666 less the umask 022 gives 0644. The 0640 set next differs from that, so keeping it
    // cannot be mistaken for applying the umask again.
    EXPECT_EQ(ModeOf(path), 0644u);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    ASSERT_TRUE(WriteFileAtomically(path, "2"));
    EXPECT_EQ(ModeOf(path), 0640u);

    // A secret is owner-only wherever it lives, also over a wider old file.
    ASSERT_TRUE(WriteOwnerOnlyFileAtomically(path, "3"));
    EXPECT_EQ(ModeOf(path), 0600u);
    ::umask(oldMask);
}

// A database and its journals end up owner-only in a folder open to others:
// made so when missing, narrowed when an older version left them wider. A
// deliberately read-only file stays read-only; a pipe is refused, not waited on.
TEST_F(AppPaths, DatabaseFilesAreMadeOwnerOnly)
{
    const mode_t oldMask = ::umask(022);
    const QString db = m_install + "/store.db";
    // The journal exists beforehand with 0644 and must be narrowed. The -shm file does not exist,
    // and the call must not create it.
    Touch(db + "-wal");
    ASSERT_TRUE(MakeOwnerOnlyDatabaseFile(db));
    EXPECT_EQ(ModeOf(db), 0600u);
    EXPECT_EQ(ModeOf(db + "-wal"), 0600u);
    EXPECT_FALSE(QFile::exists(db + "-shm"));
    ASSERT_EQ(::chmod(QFile::encodeName(db).constData(), 0444), 0);
    ASSERT_TRUE(MakeOwnerOnlyDatabaseFile(db));
    // Rights are taken away and not added: 0444 loses group and others, and the owner does not
    // gain write access.
    EXPECT_EQ(ModeOf(db), 0400u);
    // A missing file has nothing to restrict and counts as success.
    EXPECT_TRUE(RestrictFileToOwner(m_install + "/missing"));

    const QString fifo = m_root.filePath("fifo.db");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    EXPECT_FALSE(MakeOwnerOnlyDatabaseFile(fifo));
    EXPECT_FALSE(RestrictFileToOwner(fifo));
    ::umask(oldMask);
}

// A pipe, a device or a folder where a file is expected: never waited on,
// never replaced, and reads are capped.
TEST_F(AppPaths, NonRegularFilesAreRefusedAndReadsCapped)
{
    const QString fifo = m_root.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Opening a pipe can block until someone takes the other end, and /dev/zero never ends, so a
    // plain read to the end would hang on either.
    for (const QString& path : {fifo, QStringLiteral("/dev/zero"), m_root.path()}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(ReadRegularFile(path, 1 << 20).has_value());
        EXPECT_FALSE(WriteFileAtomically(path, "x"));
    }
    const QString big = m_root.filePath("big");
    Touch(big, QByteArray(5000, 'b'));
    // The cap is inclusive, and a larger file is refused rather than cut: 5000 bytes fail at 4999
    // and pass at 5000.
    EXPECT_FALSE(ReadRegularFile(big, 4999).has_value());
    ASSERT_TRUE(ReadRegularFile(big, 5000).has_value());
    EXPECT_EQ(ReadRegularFile(big, 5000)->size(), 5000);
    EXPECT_FALSE(ReadRegularFile(m_root.filePath("missing"), 10).has_value());
}
