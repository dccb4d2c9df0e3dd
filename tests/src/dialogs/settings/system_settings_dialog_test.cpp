// The system settings dialog against the desktop layer's folders under a
// temporary XDG home.
#include "dialogs/settings/default_setting_page.h"
#include "dialogs/settings/settings_shell_dialogs.h"
#include "tests/src/dialogs/settings/settings_test_support.h"
#include "dialogs/settings/system_settings_dialog.h"

#include "app/desktop/desktop_integration.h"
#include "ui/controls/png_button.h"
#include "ui/controls/skin_button.h"
#include "ui/controls/tab_bar.h"

#include <QApplication>
#include <QDirIterator>
#include <QTimer>
#include <QKeyEvent>
#include <QTest>

#include <functional>
#include <map>

using namespace settings_test;

// Outside the anonymous namespace: the tests derive from it in unity builds too.
class SystemSettingsDialogTest : public SettingsFixture {
protected:
    QString UserAutostart() const { return m_data.filePath(QStringLiteral("xdg-home/autostart")); }
    QString CommonAutostart() const { return m_data.filePath(QStringLiteral("xdg-common/autostart")); }
    // The default cannot be confused with a stored value, so a missing key is told apart from a
    // recorded "0".
    static QString Autorun()
    {
        return platform::ReadProfileString(QStringLiteral("system"), QStringLiteral("autorun"), QStringLiteral("<absent>"),
                                           RuridPath());
    }
    static void SwitchTab(CDlgSysSetting& dialog, int tab)
    {
        dialog.TabBar()->SetCurSel(tab);
        // Lets anything the tab change has queued run before the caller looks at the pages.
        QCoreApplication::processEvents();
    }
    // Every file under the data folder, by path.
    std::map<QString, QByteArray> Snapshot() const
    {
        std::map<QString, QByteArray> files;
        // Hidden files are skipped unless asked for, and a change there would go unnoticed. Since
        // the map holds path and content, comparing two of them shows added, removed and altered
        // files, though not an empty folder.
        QDirIterator it(m_data.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files[path] = ReadAll(path);
        }
        return files;
    }
};

TEST_F(SystemSettingsDialogTest, HandMadeCommonEntryShowsTheOptionOnAndRewritesAutorun)
{
    QDir().mkpath(CommonAutostart());
    // The entry has a file name of its own choosing and is recognised all the same, because it
    // starts the current executable.
    ASSERT_TRUE(CreateShortcutFile(CurrentExecutablePath(), QDir::currentPath(),
                                   CommonAutostart() + QStringLiteral("/by-hand.desktop")));
    // The stored value says off while the entry exists. Building the dialog is enough to settle it
    // in favour of the entry; it is never shown or confirmed here.
    CConfig::SetAutorun(false);
    CDlgSysSetting dialog;
    EXPECT_EQ(dialog.AutorunBox()->m_nCheck, 1);
    EXPECT_EQ(Autorun(), QStringLiteral("1"));
    EXPECT_EQ(dialog.size(), QSize(410, 350));
}

TEST_F(SystemSettingsDialogTest, TabsSwitchBetweenThePageAndTheOptions)
{
    CDlgSysSetting dialog;
    dialog.show();
    EXPECT_TRUE(dialog.Page()->isVisible());
    EXPECT_FALSE(dialog.AutorunBox()->isVisible());
    // The page fills what the tab bar and the buttons leave: 46 at the top and 50 at the bottom,
    // so 350 - 96 = 254 high.
    EXPECT_EQ(dialog.Page()->geometry(), QRect(0, 46, 410, 350 - 96));
    SwitchTab(dialog, 1);
    EXPECT_FALSE(dialog.Page()->isVisible());
    EXPECT_TRUE(dialog.AutorunBox()->isVisible());
    EXPECT_TRUE(dialog.TrayBox()->isVisible());
    // A plain QDialog closes on Escape and may press its default button on Return. This one has to
    // stay open on both.
    for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
        QTest::keyClick(&dialog, static_cast<Qt::Key>(key));
        EXPECT_TRUE(dialog.isVisible()) << key;
    }
}

TEST_F(SystemSettingsDialogTest, TurningTheOptionOnAndOffWritesAndRemovesTheEntry)
{
    {
        // Each dialog lives in a block of its own, so the second one is built from what the first
        // has written and not from anything kept in memory.
        CDlgSysSetting dialog;
        dialog.show();
        SwitchTab(dialog, 1);
        ASSERT_EQ(dialog.AutorunBox()->m_nCheck, 0);
        Click(dialog.AutorunBox());
        Click(dialog.OkButton());
        // Accepted shows that OK closed the dialog, so the checks below look at finished work.
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(HasAutorunValue(QStringLiteral("TraderTest")));
    EXPECT_EQ(Autorun(), QStringLiteral("1"));
    {
        CDlgSysSetting dialog;
        dialog.show();
        SwitchTab(dialog, 1);
        ASSERT_EQ(dialog.AutorunBox()->m_nCheck, 1);
        Click(dialog.AutorunBox());
        Click(dialog.OkButton());
    }
    EXPECT_FALSE(HasAutorunValue(QStringLiteral("TraderTest")));
    // Switching off removes the entry file itself; a file left behind but disabled would fail
    // here.
    EXPECT_TRUE(QDir(UserAutostart()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(Autorun(), QStringLiteral("0"));
    EXPECT_TRUE(messages.texts.isEmpty());
}

// Neither entry can be written: autorun records "off" and the user is told.
TEST_F(SystemSettingsDialogTest, UnwritableAutostartRecordsOffAndSaysSo)
{
    struct Case {
        const char* what;
        // Puts the obstacle in place before the dialog is built.
        std::function<void()> breakIt;
    };
    const Case cases[] = {
        {"autostart is a file", [this] {
             QDir().mkpath(m_data.filePath(QStringLiteral("xdg-home")));
             // A plain file where the folder should be, so the folder cannot be created and no
             // entry can be put in it.
             QFile blocker(UserAutostart());
             ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
         }},
        {"name with a separator", [] {
             // The entry's file is named after this value, and a slash cannot be part of a file
             // name.
             platform::WriteProfileString(QStringLiteral("system"), QStringLiteral("autorun_name"),
                                          QStringLiteral("a/b"), RuridPath());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.breakIt();
        messages.texts.clear();
        CDlgSysSetting dialog;
        dialog.show();
        SwitchTab(dialog, 1);
        // The first case leaves autorun at "0", so in both cases this click turns the option on.
        Click(dialog.AutorunBox());
        Click(dialog.OkButton());
        EXPECT_EQ(Autorun(), QStringLiteral("0"));
        // Exactly one message, even though more than one place for the entry may have been tried.
        ASSERT_EQ(messages.texts.size(), 1);
        EXPECT_EQ(messages.texts[0], LoadTextRes(60791));
        // Takes the first case's obstacle away, so that the second case fails because of its name
        // alone.
        QFile::remove(UserAutostart());
    }
}

TEST_F(SystemSettingsDialogTest, CancelAfterChangesLeavesEveryFileAsItWas)
{
    WriteSetting(QStringLiteral("ChartMode"), QStringLiteral("2"));
    CConfig::SetTrayMode(true);
    // Stored explicitly, so that a rewrite of the same value while the dialog is being built would
    // not show up as a difference.
    CConfig::SetAutorun(false);
    // Taken before the dialog exists, so anything the constructor changes would be caught too.
    const std::map<QString, QByteArray> before = Snapshot();
    CDlgSysSetting dialog;
    dialog.show();
    // Boxes are changed on both tabs, as cancelling has to discard the page's changes as well as
    // the options.
    Click(dialog.Page()->Box(4001));
    Click(dialog.Page()->Box(4005));
    SwitchTab(dialog, 1);
    Click(dialog.AutorunBox());
    Click(dialog.TrayBox());
    SwitchTab(dialog, 0);
    Click(dialog.CancelButton());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(Snapshot(), before);
    // The frame must not have been told to change its colours either.
    EXPECT_EQ(frame.colourSchemes, 0);
}

TEST_F(SystemSettingsDialogTest, OkWithoutTheGeneralTabAppliesThePageAndRewritesTheOptions)
{
    CConfig::SetTrayMode(true);
    // With the file gone, the ChartMode and LastTime read below can only have been written by this
    // OK.
    QFile::remove(SettingPath());
    frame.window->show();
    CDlgSysSetting dialog(frame.window.get());
    dialog.show();
    Click(dialog.Page()->Box(4004));
    // The options tab was never opened, yet its values are saved as well. The tray mode has to
    // keep the stored true and not fall back to a default.
    Click(dialog.OkButton());
    EXPECT_EQ(ReadSetting(QStringLiteral("ChartMode")), QStringLiteral("2"));
    EXPECT_NE(ReadSetting(QStringLiteral("LastTime")), QStringLiteral("<absent>"));
    EXPECT_EQ(Autorun(), QStringLiteral("0"));
    EXPECT_TRUE(CConfig::GetTrayMode());
    // Once by the page (the frame is visible), once by the dialog.
    EXPECT_EQ(frame.colourSchemes, 2);
}

// The shell's entry and the login's seam run the real dialogs modally.
TEST_F(SystemSettingsDialogTest, ShellEntryAndFirstLoginSeamRunTheDialogsModally)
{
    // Clicks the named button of the modal dialog once it runs.
    auto clickWhenModal = [](const char* button) {
        // The call that runs the dialog blocks until it closes, so the click is queued beforehand.
        // A timer of 0 fires once the dialog's own event loop turns, and by then the dialog is the
        // active modal widget.
        QTimer::singleShot(0, [button] {
            QWidget* modal = QApplication::activeModalWidget();
            ASSERT_NE(modal, nullptr);
            auto* target = modal->findChild<QWidget*>(QLatin1String(button));
            ASSERT_NE(target, nullptr) << button;
            Click(target);
        });
    };
    SettingsShellDialogs entries;
    frame.window->show();
    // Runs with no owner and with the frame as owner. The cast gives both list items the same
    // type, which a bare nullptr would not.
    for (QWidget* owner : {static_cast<QWidget*>(nullptr), frame.window.get()}) {
        clickWhenModal("cancel");
        // Cancel gives 0 and OK gives 1.
        EXPECT_EQ(entries.RunSystemSettings(owner), 0);
        clickWhenModal("ok");
        EXPECT_EQ(entries.RunSystemSettings(owner), 1);
    }
    frame.window->hide();
    // The runs above have already saved settings. Removing the file makes sure that the LastTime
    // found below comes from the first login dialog.
    QFile::remove(SettingPath());
    clickWhenModal("confirm");
    FirstLoginSettingsDialog seam;
    seam.RunModal(frame.window.get());
    EXPECT_NE(ReadSetting(QStringLiteral("LastTime")), QStringLiteral("<absent>"));
}
