/*
 * Checks how CMoranteApp starts, shows the main frame, goes back to the login and shuts down, by
 * recording the calls it makes to its services. One RecordingServices object fills eight service
 * slots and writes to a single list, so the order across services can be compared as a whole. The
 * fixture supplies temporary install and data folders and empties the services again after each
 * test. Further tests cover the plain message box and run the built program twice as real
 * processes.
 */
#include "app/config/config.h"
#include "app/gui/app_services.h"
#include "app/lang/lang_public.h"
#include "app/gui/morante_app.h"
#include "app/log/log_writer.h"
#include "data/market_data_app_service.h"
#include "data/market_stores.h"
#include "platform/app_paths.h"
#include "platform/profile_ini.h"

#include <QDir>
#include <QDirIterator>
#include <QMessageBox>
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using Calls = QStringList;

// Questions such as HubExists or IsMiniMode give a fixed answer and leave no record. A new
// override that acts should add its name to the list, or the order checks cannot see it.
struct RecordingServices : ILoginDialogService, IMainFrameService, ITradeHubService, IKeyboardWizardService,
                           ISpeedTestService, ITradeDialogResources, ILocalStoreService, ICrashReportService {
    explicit RecordingServices(Calls& calls) : calls(calls) {}
    Calls& calls;
    QWidget main;
    QWidget login;
    // Set to false to play a main window that cannot be created; InitInstance then has to fail.
    bool frameCreates = true;

    QWidget* GetLoginDlg(QWidget*) override { calls << "login.Get"; return &login; }
    void ResetForShow() override { calls << "login.ResetForShow"; }
    void Show() override { calls << "login.Show"; }
    void ApplyUrlLogin(const QString& l, const QString& t, const QString& n, const QString& p) override
    {
        // The form of arg with several strings replaces all markers in one pass, so a value that
        // itself contains %1 is recorded unchanged.
        calls << QStringLiteral("login.Apply %1 %2 %3 %4").arg(l, t, n, p);
    }
    bool CreateFrame() override { calls << "frame.Create"; return frameCreates; }
    QWidget* MainWindow() override { return &main; }
    void Hide() override { calls << "frame.Hide"; }
    void ShowMaximized() override { calls << "frame.ShowMaximized"; }
    void Activate() override { calls << "frame.Activate"; }
    void ShowReLoginDlg(const QString& m) override { calls << "frame.ShowReLoginDlg " + m; }
    void SetShownMarker(int s) override { calls << QStringLiteral("frame.Shown %1").arg(s); }
    void RestoreLastPage() override { calls << "frame.RestoreLastPage"; }
    void ShowMiniMode(int) override { calls << "frame.ShowMiniMode"; }
    void UpdateFrameMenu() override { calls << "frame.UpdateFrameMenu"; }
    bool HubExists() override { return true; }
    void SendLayoutRefresh() override { calls << "hub.LayoutRefresh"; }
    bool IsMiniMode() override { return false; }
    bool HasMiniModeWindow() override { return false; }
    void DeleteDataInterface() override { calls << "hub.DeleteDataInterface"; }
    void Create() override { calls << "wizard.Create"; }
    bool Exists() override { return false; }
    void ShowKeyboardWizard(QChar) override {}
    void Destroy() override { calls << "wizard.Destroy"; }
    void Start() override { calls << "speed.Start"; }
    void Stop() override { calls << "speed.Stop"; }
    void FreeTradeDialogResources() override { calls << "tradeDialogs.Free"; }
    void CreateStore() override { calls << "store.Create"; }
    void ReleaseStore() override { calls << "store.Release"; }
    bool Install(const QString& folder, const QString&) override
    {
        // Only the last folder name is recorded, because the path before it is temporary and
        // differs in every run.
        calls << "crash.Install " + QDir(folder).dirName();
        return true;
    }
};

class MoranteAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetInstallDirForTesting(m_install.path());
        platform::SetDataDirForTesting(m_data.path());
        platform::ClearProfileCache();
        // An application starts without a configuration; an earlier test
        // of the program may have made one.
        DestroyConfig();
        qputenv("XDG_CONFIG_HOME", (m_data.path() + "/xdg-config").toUtf8());
        qputenv("XDG_DATA_HOME", (m_data.path() + "/xdg-data").toUtf8());
        AppServices& s = GetAppServices();
        s.login = &m_services;
        s.mainFrame = &m_services;
        s.tradeHub = &m_services;
        s.keyboardWizard = &m_services;
        s.speedTest = &m_services;
        s.tradeDialogs = &m_services;
        s.localStore = &m_services;
        s.crashReport = &m_services;
        s.marketData = &m_marketData;
    }
    void TearDown() override
    {
        // The services point into this fixture and would dangle once it is destroyed.
        GetAppServices() = AppServices();
        platform::SetInstallDirForTesting(QString());
        platform::SetDataDirForTesting(QString());
        platform::ClearProfileCache();
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DATA_HOME");
    }
    // A window-class name of this test's own: the instance socket is named
    // after it, and the default one belongs to a terminal the user may run.
    static QString OwnWindowClassName()
    {
        static int n = 0;
        // The process id separates test programs running at the same time, the counter separates
        // the applications within one program, such as the two in the workspace test.
        return QStringLiteral("test-morante-%1-%2").arg(getpid()).arg(++n);
    }
    QString Log() const
    {
        QFile f(GetLogFilePath());
        // A log that cannot be opened reads as empty, so expecting some text to be absent means
        // something only next to a check that other text is there, as in the startup test.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir m_install;
    QTemporaryDir m_data;
    // Declared before m_services, which keeps a reference to this list.
    Calls m_calls;
    RecordingServices m_services{m_calls};
    MarketDataAppService m_marketData;
};

TEST_F(MoranteAppTest, StartupAndShutdownOrderAgainstTheSeams)
{
    CMoranteApp app;
    EXPECT_EQ(g_strWndClassName, QStringLiteral("B11A6AC2-8CCD-49ad-A021-CD18669B7685"));
    // Has to happen before InitInstance, because the instance socket takes its name from this
    // value.
    g_strWndClassName = OwnWindowClassName();
    ASSERT_TRUE(app.InitInstance({QStringLiteral("trader"),
                                  QStringLiteral("qvqmr7://rgs/?login_name=ann&pwd=pw1&lang=zh_CN&x=1")}));
    EXPECT_EQ(app.m_bStartupDone, 1);
    EXPECT_EQ(g_lstTickIndicators.size(), 13);
    // The login window is shown first and filled from the link afterwards. The link gives
    // language, name and password; "real" is passed although the link does not mention it, and the
    // unknown x=1 has no effect here.
    EXPECT_EQ(m_calls, (Calls{"speed.Start", "store.Create", "crash.Install log", "frame.Create", "frame.Hide", "login.Get", "login.ResetForShow",
                              "login.Show", "login.Apply zh_CN real ann pw1"}));
    const QString log = Log();
    EXPECT_TRUE(log.contains(QStringLiteral("] It is starting...\n"))) << log.toStdString();
    EXPECT_LT(log.indexOf("7.8..."), log.indexOf("initinstance 16.1.."));
    // The password did reach ApplyUrlLogin, as the list above shows, but must not be written to
    // the log.
    EXPECT_FALSE(log.contains(QStringLiteral("pw1")));

    m_calls.clear();
    EXPECT_EQ(app.ExitInstance(), 0);
    // Not a mirror of the start: the store, created second, is released first, while the speed
    // test, started first, is stopped last.
    EXPECT_EQ(m_calls,
              (Calls{"store.Release", "hub.DeleteDataInterface", "wizard.Destroy", "tradeDialogs.Free", "speed.Stop"}));
}

TEST_F(MoranteAppTest, NoLinkNoFrameAndTheWorkspaceRules)
{
    {
        CMoranteApp app;
        g_strWndClassName = OwnWindowClassName();
        m_services.frameCreates = false;
        EXPECT_FALSE(app.InitInstance({QStringLiteral("trader"), QStringLiteral("QVQMR7://rgs/?login_name=a&pwd=b")}));
        EXPECT_EQ(app.m_bStartupDone, 0);
        EXPECT_FALSE(m_calls.contains(QStringLiteral("login.Show")));
        // ExitInstance is called after a failed start too, and the block ends the first
        // application before the second one is made.
        app.ExitInstance();
    }
    m_calls.clear();
    m_services.frameCreates = true;
    CMoranteApp app;
    g_strWndClassName = OwnWindowClassName();
    ASSERT_TRUE(app.InitInstance({QStringLiteral("trader")}));
    EXPECT_FALSE(m_calls.join(u'|').contains(QStringLiteral("login.Apply")));

    // Without a usable market-data connection the login window comes back.
    m_calls.clear();
    EXPECT_EQ(app.ShowMainFrame(), 0);
    // The trailing blank is the separator the recorder adds before the message, which is empty
    // here.
    EXPECT_EQ(m_calls, (Calls{"frame.ShowReLoginDlg "}));
    m_calls.clear();
    // With this state the connection counts as usable, and the same call now shows the frame.
    GetState()->m_nQuoteState = 3;
    EXPECT_EQ(app.ShowMainFrame(), 1);
    EXPECT_EQ(app.m_bMainFrameShown, 1);
    // The shown marker is set before the window is maximised, and the activation comes last, after
    // the page, the menu and the wizard are ready.
    EXPECT_EQ(m_calls, (Calls{"frame.Shown 1", "hub.LayoutRefresh", "frame.ShowMaximized", "frame.RestoreLastPage",
                              "frame.UpdateFrameMenu", "wizard.Create", "frame.Activate"}));
    m_calls.clear();
    GetState()->m_nSessionMarker = 5;
    app.BackToLogin(QStringLiteral("bye"));
    // Any value other than 0 would have done above; going back to the login must clear it.
    EXPECT_EQ(GetState()->m_nSessionMarker, 0);
    EXPECT_EQ(m_calls, (Calls{"frame.ShowReLoginDlg bye"}));
    GetState()->m_nQuoteState = 0;
    app.ExitInstance();
}

// The configuration caches texts when it is created: the language must be
// loaded by then, in every language.
TEST_F(MoranteAppTest, ConfigurationTextsAreLoadedInEveryLanguage)
{
    // The fixture's own install folder is empty; language texts and product tables come from the
    // real tree, while the data folder stays temporary.
    platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE));
    ASSERT_TRUE(platform::EnsureDataLayout());
    for (int lang : {0, 1, 2}) {
        SCOPED_TRACE(lang);
        // Written before the application exists, since InitInstance takes the language from this
        // file; g_nLangIndex below confirms that it did.
        platform::WriteProfileString(QStringLiteral("INFO"), QStringLiteral("nLang"), QString::number(lang),
                                     platform::DataPath(QStringLiteral("UserData/User.ini")));
        CMoranteApp app;
        g_strWndClassName = OwnWindowClassName();
        ASSERT_TRUE(app.InitInstance({QStringLiteral("trader")}));
        EXPECT_EQ(g_nLangIndex, lang);
        const CConfig* config = GetConfig();
        for (int i : {0, 2, 3, 4, 5, 6})
            EXPECT_FALSE(config->m_indicatorNames[size_t(i)].isEmpty()) << "indicator name " << i;
        // Two different names must differ, which a lookup answering the same filler text for both
        // would not pass.
        EXPECT_NE(config->m_indicatorNames[0], config->m_indicatorNames[2]);
        // Adds up the sessions of every season and group: it does not matter which of them has
        // some, only that the tables were not left empty.
        size_t sessions = 0;
        for (const auto& season : config->m_sessions)
            for (const auto& group : season)
                sessions += group.size();
        EXPECT_GT(sessions, 0u);
        app.ExitInstance();
    }
}

// Answers 1 at once, so a message never waits for a user, and keeps the texts for the test.
struct RecordingMessageBox : IMessageBoxService {
    int DoModal(const QString& text, const QString&, uint32_t, QWidget*, const QString&, const QString&) override
    {
        texts << text;
        return 1;
    }
    QStringList texts;
};

// A data folder that cannot be made: the user is told and the program ends
// with a failure code, before anything else runs.
TEST_F(MoranteAppTest, UnusableDataFolderIsReportedAndFails)
{
    // A plain file in the place of the parent folder makes creating the data folder fail whatever
    // rights the user has, even for root.
    const QString blocker = m_data.filePath(QStringLiteral("a-file"));
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE));
    platform::SetDataDirForTesting(blocker + QStringLiteral("/data"));
    RecordingMessageBox box;
    GetAppServices().messageBox = &box;
    CMoranteApp app;
    g_strWndClassName = OwnWindowClassName();
    EXPECT_FALSE(app.InitInstance({QStringLiteral("trader")}));
    EXPECT_EQ(app.m_bStartupDone, 0);
    ASSERT_EQ(box.texts.size(), 1);
    EXPECT_TRUE(box.texts[0].contains(blocker + QStringLiteral("/data"))) << box.texts[0].toStdString();
    // Not even the speed test has started, which is the first call of a normal start.
    EXPECT_TRUE(m_calls.isEmpty()) << m_calls.join(u',').toStdString();
    EXPECT_EQ(app.ExitInstance(), 1);
}

// ---- two real processes ----

void CopyTree(const QString& from, const QString& to)
{
    // Lists files only, so empty folders are not copied. The part of each path behind "from" is
    // appended to "to": with from /a/config and to /t/config, /a/config/x/y.ini becomes
    // /t/config/x/y.ini. Both arguments are therefore given without a trailing slash.
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        // QFile::copy does not create missing folders, and it leaves a file that already exists as
        // it is.
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(file, target);
    }
}

// Sleeps between looks: the processes watched run on their own.
template <class Pred>
bool PollUntil(Pred pred, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred() && timer.elapsed() < ms)
        QThread::msleep(50);
    // Asks once more after the time is up, so a change during the last sleep still counts. The
    // predicate must therefore bear being called again after it has answered true.
    return pred();
}

TEST(PlainMessageBox, QuestionsOfferTheirSecondButton)
{
    // Without the skinned box: an OK/Cancel question must still be
    // declinable, so Escape answers 2 wherever a second button belongs.
    ASSERT_EQ(GetAppServices().messageBox, nullptr);
    // As in the Win32 styles, the low four bits choose the buttons and the next ones the icon:
    // 0x30 has low bits 0 and gives one button, 0x21 has low bits 1 and gives OK and Cancel.
    struct Case {
        uint32_t style;
        int buttons;
        int escapeAnswer;
    } cases[] = {{0, 1, 1}, {0x30, 1, 1}, {0x21, 2, 2}, {kMessageBoxTwoButtons, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // Stays -1 when no box was seen, which no expected count matches.
        int buttons = -1;
        // The call below blocks in the event loop of the box, so the click is queued first and
        // runs inside that loop, when the box is the active modal widget.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            buttons = int(box->buttons().size());
            // Stands for pressing Escape. Qt takes the only button of a one-button box as its
            // escape button, hence the answer 1 there.
            box->escapeButton()->click();
        });
        EXPECT_EQ(ShowMessageBoxWithCaption(QStringLiteral("text"), QStringLiteral("caption"), c.style), c.escapeAnswer);
        EXPECT_EQ(buttons, c.buttons);
    }
}

TEST(MoranteAppProcesses, SecondStartActivatesTheFirstAndExits)
{
    const QString bin = QStringLiteral(TRADER_INSTALL_TREE);
    if (!QFile::exists(bin + "/trader"))
        GTEST_SKIP() << "bin/trader is not built";
    QTemporaryDir install, data;
    // An installation of its own, so the instance socket is ours alone.
    CopyTree(bin + "/config", install.path() + "/config");
    CopyTree(bin + "/res", install.path() + "/res");
    // Comes after the copy, because QFile::copy would not replace a file already written here and
    // the other settings in it would be missing.
    platform::WriteProfileString(QStringLiteral("TEXT"), QStringLiteral("wndclass-name"),
                                 QStringLiteral("test-%1").arg(getpid()), install.path() + "/config/ziver.ini");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Both processes get the same folders: they read the same window-class name, so the second can
    // find the first, and they write to the same log folder.
    env.insert("TRADER_INSTALL_DIR", install.path());
    env.insert("TRADER_DATA_DIR", data.path());
    env.insert("XDG_CONFIG_HOME", data.path() + "/xdg-config");
    env.insert("XDG_DATA_HOME", data.path() + "/xdg-data");
    // Reads every log file again on each call, since the processes keep writing while the test
    // polls.
    auto logText = [&] {
        QString all;
        for (const QString& f : QDir(data.path() + "/log").entryList({"*.txt"})) {
            QFile file(data.path() + "/log/" + f);
            if (file.open(QIODevice::ReadOnly))
                all += QString::fromUtf8(file.readAll());
        }
        return all;
    };

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(bin + "/trader", {QStringLiteral("qvqmr7://rgs/?login_name=ann&pwd=pw1&lang=zh_CN")});
    ASSERT_TRUE(first.waitForStarted());
    // Waits until the first process has finished starting; otherwise either of the two could
    // become the first instance.
    ASSERT_TRUE(PollUntil([&] { return logText().contains("initinstance 16.1.."); }, 15000)) << logText().toStdString();
    EXPECT_TRUE(logText().contains("login: link account applied"));
    EXPECT_FALSE(logText().contains("pw1"));

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(bin + "/trader", {QStringLiteral("qvqmr7://rgs/?login_name=bob&pwd=pw2")});
    // A whole start of the program: generous for a loaded machine.
    ASSERT_TRUE(second.waitForFinished(30000));
    // The exit code means something only after a normal exit, so this is checked before it.
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    // Before a completed login the activation changes nothing in the first.
    EXPECT_FALSE(PollUntil([&] { return logText().contains("recv active ["); }, 1000)) << logText().toStdString();
    // The second start's link never reaches the first instance.
    EXPECT_EQ(logText().count("login: link account applied"), 1);

    // Asks the process to end and kills it if it has not done so within three seconds, so that it
    // is gone before its temporary folders are removed.
    first.terminate();
    if (!first.waitForFinished(3000)) {
        first.kill();
        first.waitForFinished(3000);
    }
}

}  // namespace
