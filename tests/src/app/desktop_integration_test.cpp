/*
 * Runs the desktop-integration calls against real files in a temporary home and reads the results
 * back, through ResolveShortcutTarget, the profile reader or the raw text of an entry. The fixture
 * points the XDG variables into that home before a test and unsets them afterwards, so entries of
 * one test are not there for the next. Within a test the steps build on each other: later
 * expectations rely on the files that earlier calls left behind.
 */
#include "app/desktop/desktop_integration.h"
#include "platform/profile_ini.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Every test runs in a temporary home: XDG folders point into it.
class DesktopIntegrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The path of an invalid QTemporaryDir is empty, and the variables below would then name
        // folders at the file system root such as /data.
        ASSERT_TRUE(home.isValid());
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
        qputenv("XDG_CONFIG_DIRS", (home.path() + "/etc").toUtf8());
        platform::ClearProfileCache();
    }
    void TearDown() override
    {
        // The variables are removed, not put back to earlier values, so a later test that needs
        // them must set them itself.
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_CONFIG_DIRS");
    }
    QTemporaryDir home;
};


TEST_F(DesktopIntegrationTest, SchemeRegistrationResults)
{
    // The result has three values: 0 for a refused path, 1 for a registration just written, 2 when
    // a handler is already there.
    EXPECT_EQ(RegisterUrlProtocol(QString()), 0);
    EXPECT_EQ(RegisterUrlProtocol(QStringLiteral("/opt/my trader/trader")), 1);
    const DesktopDirs dirs = GetDesktopDirs();
    EXPECT_EQ(platform::ReadProfileString(QStringLiteral("Default Applications"),
                                          QStringLiteral("x-scheme-handler/qvqmr7"), QString(), dirs.mimeappsList),
              QStringLiteral("trader-qvqmr7-handler.desktop"));
    QString target;
    // The space in the path forces quotes in the Exec line; reading back has to remove them again.
    ASSERT_TRUE(ResolveShortcutTarget(dirs.applications + "trader-qvqmr7-handler.desktop", target));
    EXPECT_EQ(target, QStringLiteral("/opt/my trader/trader"));
    // Already registered: nothing is written, even for another path.
    EXPECT_EQ(RegisterUrlProtocol(QStringLiteral("/elsewhere/trader")), 2);
    ASSERT_TRUE(ResolveShortcutTarget(dirs.applications + "trader-qvqmr7-handler.desktop", target));
    EXPECT_EQ(target, QStringLiteral("/opt/my trader/trader"));
}

TEST_F(DesktopIntegrationTest, AutorunSetHasDelete)
{
    EXPECT_FALSE(HasAutorunValue(QStringLiteral("Trader")));
    EXPECT_TRUE(SetAutorunValue(QStringLiteral("Trader")));
    EXPECT_TRUE(HasAutorunValue(QStringLiteral("Trader")));
    QString target;
    ASSERT_TRUE(ResolveShortcutTarget(GetRunKeyPath() + "Trader.desktop", target));
    // Only a name was passed in: the target of an autorun entry is the running program, here the
    // test binary itself.
    EXPECT_EQ(target, CurrentExecutablePath());

    // An entry pointing elsewhere is rewritten.
    CreateShortcutFile(QStringLiteral("/old/path"), QStringLiteral("/old"), GetRunKeyPath() + "Trader.desktop");
    EXPECT_TRUE(SetAutorunValue(QStringLiteral("Trader")));
    ASSERT_TRUE(ResolveShortcutTarget(GetRunKeyPath() + "Trader.desktop", target));
    EXPECT_EQ(target, CurrentExecutablePath());

    EXPECT_TRUE(DeleteAutorunValue(QStringLiteral("Trader")));
    EXPECT_FALSE(HasAutorunValue(QStringLiteral("Trader")));
    // The result tells whether there was an entry to remove, so the second delete answers false.
    EXPECT_FALSE(DeleteAutorunValue(QStringLiteral("Trader")));
    // A name that would leave the folder is refused.
    EXPECT_FALSE(SetAutorunValue(QStringLiteral("../escape")));
    // A folder in the entry's place: nothing can be written, and it says so.
    ASSERT_TRUE(QDir().mkpath(GetRunKeyPath() + "Blocked.desktop"));
    EXPECT_FALSE(SetAutorunValue(QStringLiteral("Blocked")));
}

TEST_F(DesktopIntegrationTest, StartupShortcutOnlyCommonFolderIsSearched)
{
    EXPECT_TRUE(CreateStartupShortcut(QStringLiteral("Trader")));
    EXPECT_FALSE(FindStartupShortcut());  // the user's folder is not searched

    const QString common = GetDesktopDirs().commonAutostart;
    ASSERT_TRUE(QDir().mkpath(common));
    CreateShortcutFile(CurrentExecutablePath(), QStringLiteral("/"), common + "Trader.desktop");
    EXPECT_TRUE(FindStartupShortcut());

    DeleteStartupShortcut(QStringLiteral("Trader"));
    DeleteStartupShortcut(QStringLiteral("Trader"));  // missing: nothing happens
    EXPECT_FALSE(QFile::exists(GetRunKeyPath() + "Trader.desktop"));
}

// Paths that need escaping round-trip through the entry; control characters
// (which would add lines such as a second Exec) are refused.
TEST_F(DesktopIntegrationTest, EntriesEscapeWhatTheFormatNeedsAndRefuseControlCharacters)
{
    const QString dir = home.path() + "/entries/";
    const struct {
        const char* target;
        // The expected line carries two layers of escaping. Quoting puts a backslash before $, `,
        // " and \, then the string rule of the format doubles each backslash: $ ends up behind two
        // backslashes, and one backslash in the path becomes four in the file. A percent sign is
        // doubled because a single one starts a field code.
        const char* execLine;
    } cases[] = {
        {"/opt/a b/trader", "Exec=\"/opt/a b/trader\""},
        {"/opt/$HOME/trader", "Exec=\"/opt/\\\\$HOME/trader\""},
        {"/opt/`id`/trader", "Exec=\"/opt/\\\\`id\\\\`/trader\""},
        {"/opt/q\"uote/trader", "Exec=\"/opt/q\\\\\"uote/trader\""},
        {"/opt/back\\slash/trader", "Exec=\"/opt/back\\\\\\\\slash/trader\""},
        {"/opt/100%/trader", "Exec=\"/opt/100%%/trader\""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const QString link = dir + QStringLiteral("e%1.desktop").arg(++n);
        // The working folder passes only the string layer: its single backslash is doubled in the
        // Path line, not made four.
        CreateShortcutFile(QString::fromUtf8(c.target), QStringLiteral("/opt/w\\d"), link);
        QFile f(link);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        // The newline belongs to the match, so extra text behind the closing quote fails the test.
        EXPECT_TRUE(text.contains(QByteArray(c.execLine) + "\n")) << text.constData();
        EXPECT_TRUE(text.contains("Path=/opt/w\\\\d\n")) << text.constData();
        QString target;
        ASSERT_TRUE(ResolveShortcutTarget(link, target));
        EXPECT_EQ(target, QString::fromUtf8(c.target));
    }

    for (const char* bad : {"/opt/x\nExec=/bin/evil", "/opt/x\r", "/opt/\tx", "/opt/x\x7f"}) {
        SCOPED_TRACE(bad);
        const QString link = dir + "bad.desktop";
        CreateShortcutFile(QString::fromUtf8(bad), QStringLiteral("/"), link);
        EXPECT_FALSE(QFile::exists(link));
        // The same text is now tried as working folder. One link name serves every round, which
        // works only because no call may create the file.
        CreateShortcutFile(QStringLiteral("/opt/t"), QString::fromUtf8(bad), link);
        EXPECT_FALSE(QFile::exists(link));
        EXPECT_EQ(RegisterUrlProtocol(QString::fromUtf8(bad)), 0);
    }
    EXPECT_FALSE(SetAutorunValue(QStringLiteral("Tra\nder")));
    EXPECT_FALSE(CreateStartupShortcut(QStringLiteral("Tra\nder")));
}

}  // namespace
