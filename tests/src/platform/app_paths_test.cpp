#include "platform/app_paths.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>

using namespace platform;

namespace {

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

    setenv("TRADER_INSTALL_DIR", m_install.toUtf8().constData(), 1);
    setenv("TRADER_DATA_DIR", (m_data + "/").toUtf8().constData(), 1);
    EXPECT_EQ(InstallDir(), m_install + "/");
    EXPECT_EQ(DataDir(), m_data + "/");

    SetDataDirForTesting(m_root.filePath("other"));
    EXPECT_EQ(DataDir(), m_root.filePath("other") + "/");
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

    const QString written = ConfigPathForWrite("config/demo/client.ini");
    EXPECT_EQ(written, m_data + "/config/demo/client.ini");
    EXPECT_EQ(QFileInfo(m_data).permissions(), OwnerOnly());
    EXPECT_EQ(QFileInfo(m_data + "/config/demo").permissions(), OwnerOnly());
    Touch(written);
    EXPECT_EQ(ConfigPathForRead("config/demo/client.ini"), written);
    EXPECT_EQ(ConfigPathForRead("config/client.ini"), m_install + "/config/client.ini");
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
    Touch(m_root.filePath("afile"));
    EXPECT_FALSE(MakeOwnerOnlyDir(m_root.filePath("afile")));
    EXPECT_FALSE(MakeOwnerOnlyDir(m_root.filePath("afile/below")));
}

TEST(AppPathsJoin, JoinsWithExactlyOneSlash)
{
    struct Case {
        const char *a, *b, *expected;
    };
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
    EXPECT_TRUE(WriteFileAtomically(path, QByteArray("second\0with nul", 15)));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("second\0with nul", 15));
    EXPECT_FALSE(WriteFileAtomically(m_root.filePath("missing/dir/file"), "x"));
}
