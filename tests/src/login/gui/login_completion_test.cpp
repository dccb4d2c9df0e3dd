// The login's completion over a recording frame, a recording first-login
// dialog and the real account service: which steps run for which state.
#include "login_dialog_fixture.h"
#include "login_frame_fixture.h"

#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/gui/morante_app.h"
#include "app/log/log_writer.h"
#include "data/market_stores.h"
#include "libs/controls/new_combo_box.h"
#include "login/explorer.h"
#include "login/first_login_settings.h"
#include "login/login_disclaimer.h"
#include "login/login_windows.h"
#include "login/real_demo_logic.h"
#include "platform/profile_ini.h"
#include "ui/controls/skin_edit_menu.h"

#include <QCheckBox>

using namespace logintest;

namespace {

// Drives the login dialog's completion against a frame that records its calls, and checks what
// follows for each starting state: the frame calls, the visible windows, the app flags and the
// stored settings. SetUp puts the recording frame and the market data into the shared app
// services; OpenWith then builds a dialog holding an account and a remember choice. A test sets
// the quote state and the config before it calls OnLoginCompleted. The recording first-login
// dialog writes into the frame's own call list, so one sequence shows its place among the frame's
// steps. TearDown takes the global registrations back.
class RecordingFirstLogin : public IFirstLoginSettingsDialog {
public:
    explicit RecordingFirstLogin(CompletionRecordingFrame& frame) : m_frame(frame) {}
    void RunModal(QWidget* parent) override
    {
        m_frame.calls << "FirstLoginDialog";
        parents.push_back(parent);
    }
    std::vector<QWidget*> parents;

private:
    CompletionRecordingFrame& m_frame;
};

// Each setting.ini a test puts down lies under this account's folder, even in the guest's case,
// because the config's user name stays this one.
constexpr char kUser[] = "900123";
constexpr char kGuest[] = "900000001";  // the fixture's guest account

}  // namespace

class LoginCompletionTest : public LoginDialogFixture {
protected:
    void SetUp() override
    {
        LoginDialogFixture::SetUp();
        QDir().mkpath(Data("log"));
        ASSERT_TRUE(SetLogFileName(QStringLiteral("completion.txt")));
        SetLogLevel(4);
        GetState()->Clear();
        GetConfig()->m_strUserName = kUser;
        // Differs from the product type 0 set next, so the guest's case can tell that the
        // completion copied this value over.
        GetConfig()->m_nPrdTypeNonAct = 7;
        GetConfig()->m_nProductType = 0;
        // With the demo environment chosen, a remembered account is looked for as the last demo
        // account.
        GetConfig()->m_bDemo = 1;
        GetAppServices().mainFrame = &m_frame;
        GetAppServices().marketData = &m_market;
        m_app = std::make_unique<CMoranteApp>();
        // The disclaimer's page is not looked at here.
        CExplorer::SetWebViewsEnabled(false);
    }
    void TearDown() override
    {
        ResetLoginWindowsForTesting();
        CExplorer::SetWebViewsEnabled(true);
        // The registered dialog is a local of the test body and no longer exists here, so the
        // global pointer must not outlive it.
        RegisterFirstLoginSettingsDialog(nullptr);
        m_app.reset();
        GetAppServices().mainFrame = nullptr;
        GetAppServices().marketData = nullptr;
        CRealDemoLogic::DestroyInstance();
        DestroyUserUsageHabit();
        LoginDialogFixture::TearDown();
    }
    // Uses the plain dialog, not the fixture's recording one, whose login and cancel entries are
    // replaced. A second call destroys the dialog of the first, so an earlier reference must not
    // be kept.
    CDlgLogin& OpenWith(const QString& account, bool remember)
    {
        m_plain = std::make_unique<CDlgLogin>(LoginDialogStyle::Classic);
        m_plain->OnInitDialog();
        m_plain->show();
        m_plain->AccountCombo()->setEditText(account);
        // Qt does not emit textEdited for text set by code, so the signal is raised by hand to
        // make the dialog treat the account as typed.
        QMetaObject::invokeMethod(m_plain->AccountCombo()->lineEdit(), "textEdited", Q_ARG(QString, account));
        m_plain->RememberBox()->setChecked(remember);
        // setChecked does not emit clicked either, so the handler is called directly.
        m_plain->OnRememberClicked();
        Pump();
        return *m_plain;
    }
    // The fallback text lets a caller tell a key that was not written from a stored value.
    QString Setting(const char* section, const char* key) const
    {
        return platform::ReadProfileString(section, key, QStringLiteral("<none>"), CUserUsageHabit::SettingPath());
    }
    QString LogText() const { return QString::fromUtf8(configtest::ReadText(GetLogFilePath())); }

    CompletionRecordingFrame m_frame;
    StateMarketData m_market;
    std::unique_ptr<CMoranteApp> m_app;
    std::unique_ptr<CDlgLogin> m_plain;
};

TEST_F(LoginCompletionTest, StatesDecideHowFarTheCompletionGoes)
{
    // The fields up to firstLoginRegistered set up the case; those from calls on are the expected
    // result.
    struct Case {
        // More than a label: a name containing "workspace shown" makes the frame's window visible
        // before the completion runs.
        const char* name;
        int quote;
        int reconnect;
        const char* account;
        const char* settingIni;  // null: no setting.ini
        int miniMode;
        int defaultMode;
        bool firstLoginRegistered;
        QStringList calls;
        // The login window is hidden and the app counts as logged in.
        bool handedOver;
        bool activationAsked;
        bool disclaimerShown;
    };
    // The 8 is the time zone that the loop writes into the settings for each case.
    const QStringList shown{"LoadLayoutList", "ApplyColorScheme", "ShowMaximized", "SyncTimeZoneCombo 8"};
    // The disclaimer shows the workspace only when the user agrees.
    const QStringList disclaimer{"LoadLayoutList", "ApplyColorScheme", "SyncTimeZoneCombo 8"};
    // Two separate conditions are met here: a flag of 1 skips the disclaimer, and a LastTime that
    // is not empty skips the first-login dialog. The "empty LastTime" case splits them: the dialog
    // runs, yet the workspace is shown without a disclaimer.
    const char* agreed = "[MZSM]\nNotShowAgain=1\n[DefaultMode]\nLastTime=1700000000\n";
    const char* notAgreed = "[MZSM]\nNotShowAgain=0\n[DefaultMode]\nLastTime=1700000000\n";
    // Quote states 0 and 2 do nothing. State 1 with the reconnect marker, and state 3 with the
    // window already visible, stop after the activation check without a frame call. The others
    // hand over, and the disclaimer appears only where the flag is not 1 and neither mini mode nor
    // default mode is set. The guest skips the activation check.
    const std::vector<Case> cases{
        {"quote state 0", 0, 0, kUser, agreed, 0, 0, false, {}, false, false, false},
        {"quote state 2", 2, 0, kUser, agreed, 0, 0, false, {}, false, false, false},
        {"re-login marker", 1, 1, kUser, agreed, 0, 0, false, {}, false, true, false},
        {"quote state 3, workspace shown", 3, 0, kUser, agreed, 0, 0, false, {}, false, true, false},
        {"quote state 3, first login", 3, 0, kUser, agreed, 0, 0, false, shown, true, true, false},
        {"guest, agreed before", 1, 0, kGuest, agreed, 0, 0, false, shown, true, false, false},
        {"not agreed", 1, 0, kUser, notAgreed, 0, 0, false, disclaimer, true, true, true},
        {"not agreed, mini mode", 1, 0, kUser, notAgreed, 1, 0, false, shown, true, true, false},
        {"not agreed, default mode", 1, 0, kUser, notAgreed, 0, 1, false, shown, true, true, false},
        {"hand-edited flag", 1, 0, kUser, "[MZSM]\nNotShowAgain=yes\n[DefaultMode]\nLastTime=1\n", 0, 0, false,
         disclaimer, true, true, true},
        {"first use",
         1,
         0,
         kUser,
         nullptr,
         0,
         0,
         true,
         {"LoadLayoutList", "FirstLoginOpen", "FirstLoginDialog", "FirstLoginClosed", "ApplyColorScheme",
          "SyncTimeZoneCombo 8"},
         true,
         true,
         true},
        {"first use, no settings dialog", 1, 0, kUser, nullptr, 0, 0, false, disclaimer, true, true, true},
        {"empty LastTime", 1, 0, kUser, "[MZSM]\nNotShowAgain=1\n[DefaultMode]\nLastTime=\n", 0, 0, true,
         {"LoadLayoutList", "FirstLoginOpen", "FirstLoginDialog", "FirstLoginClosed", "ApplyColorScheme",
          "ShowMaximized", "SyncTimeZoneCombo 8"},
         true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A setting.ini left by the previous case would turn a first use into a later one.
        QDir(Data("UserData")).removeRecursively();
        if (c.settingIni)
            PutData(QStringLiteral("UserData/%1/setting.ini").arg(kUser), c.settingIni);
        // The user's zone; without setting.ini it is still a first use (no disclaimer flag).
        platform::WriteProfileString("GMT", "TimeZone", "8", CUserUsageHabit::SettingPath());
        // The activation check is recognised by its log line, so lines of earlier cases must go.
        QFile::resize(GetLogFilePath(), 0);
        // The disclaimer belongs to the login windows' holder and outlives a case; left visible,
        // it would count as shown by the next one.
        if (CDlgLoginSM* shownBefore = GetLoginWindows()->PeekLoginSMDlg())
            shownBefore->hide();
        m_frame.calls.clear();
        m_frame.window.setVisible(QString(c.name).contains("workspace shown"));
        m_frame.defaultMode = c.defaultMode;
        m_app->m_bMainFrameShown = 0;
        m_app->m_bLoggedIn = 0;
        GetState()->m_nQuoteState = c.quote;
        GetState()->m_nTradeReconnect = c.reconnect;
        GetState()->m_nMiniModeShown = c.miniMode;
        GetConfig()->m_nProductType = 0;
        // Made anew for each case, so its parents list starts empty.
        RecordingFirstLogin firstLogin(m_frame);
        RegisterFirstLoginSettingsDialog(c.firstLoginRegistered ? &firstLogin : nullptr);
        CDlgLogin& dialog = OpenWith(c.account, true);

        dialog.OnLoginCompleted();
        Pump();

        EXPECT_EQ(m_frame.calls, c.calls);
        EXPECT_EQ(dialog.isVisible(), !c.handedOver);
        // For "first use" this is false, as the disclaimer stands in front, and m_bMainFrameShown
        // stays 0; for "empty LastTime" it is true and the flag becomes 1.
        const bool workspace = c.handedOver && !c.disclaimerShown;
        // The second half covers the case whose window was visible from the start although nothing
        // was handed over.
        EXPECT_EQ(m_frame.window.isVisible(), workspace || QString(c.name).contains("workspace shown"));
        if (c.handedOver) {
            EXPECT_EQ(m_app->m_bLoggedIn, 1);
        }
        EXPECT_EQ(m_app->m_bMainFrameShown, workspace ? 1 : 0);
        CDlgLoginSM* shownNow = GetLoginWindows()->PeekLoginSMDlg();
        EXPECT_EQ(shownNow && shownNow->isVisible(), c.disclaimerShown);
        // Both states clear the marker, even when the completion stops there; the "re-login
        // marker" case starts with 1.
        if (c.quote == 1 || c.quote == 3) {
            EXPECT_EQ(GetState()->m_nTradeReconnect, 0);
        }
        const QString log = LogText();
        EXPECT_EQ(log.contains("CheckAccountActivateTime"), c.activationAsked) << log.toStdString();
        // The prepared files hold LastTime under DefaultMode only, so a value under MZSM must have
        // been written by the completion.
        if (workspace) {
            EXPECT_NE(Setting("MZSM", "LastTime"), "<none>");
        } else if (c.disclaimerShown && !c.settingIni) {
            EXPECT_EQ(Setting("MZSM", "LastTime"), "<none>");  // written when the user agrees
        }
        if (c.handedOver) {
            EXPECT_EQ(GetConfig()->GetLastDemoAccount(), c.account);
        }
        if (QString(c.account) == kGuest && c.handedOver) {
            EXPECT_EQ(GetConfig()->m_nProductType, 7);
        }
        // Exactly one run is expected, with the frame's window as parent and not the login dialog.
        if (c.firstLoginRegistered && c.handedOver) {
            EXPECT_EQ(firstLogin.parents, std::vector<QWidget*>{&m_frame.window});
        }
    }
}

// Only the account of the chosen environment is emptied: with demo 1, "111" goes and "222" stays;
// with demo 0 it is the other way round.
TEST_F(LoginCompletionTest, UncheckedRememberBoxEmptiesTheEnvironmentsAccount)
{
    PutData(QStringLiteral("UserData/%1/setting.ini").arg(kUser), "[MZSM]\nNotShowAgain=1\n[DefaultMode]\nLastTime=1\n");
    for (int demo : {1, 0}) {
        SCOPED_TRACE(demo);
        GetConfig()->m_bDemo = demo;
        CDlgLogin& dialog = OpenWith(kUser, false);
        // Set after OpenWith, which already runs the remember handler, so that any emptying seen
        // below comes from the completion.
        GetConfig()->SetLastDemoAccount("111");
        GetConfig()->SetLastRealAccount("222");
        GetState()->m_nQuoteState = 1;
        m_frame.window.hide();
        dialog.OnLoginCompleted();
        EXPECT_EQ(GetConfig()->GetLastDemoAccount(), demo ? "" : "111");
        EXPECT_EQ(GetConfig()->GetLastRealAccount(), demo ? "222" : "");
    }
}

TEST_F(LoginCompletionTest, CloseRequestExitsThroughTheFrameAndResetsKeepTheDialogUsable)
{
    CDlgLogin& dialog = OpenWith(kGuest, true);
    dialog.PasswordEdit()->setText("secret");
    // The request must reach the frame as its only call, which leaves the decision to exit with
    // the frame.
    platform::SendWindowMessage(&dialog, CDlgLogin::kCloseRequestMessage, 0, 0);
    EXPECT_EQ(m_frame.calls, QStringList{"RequestExit"});

    dialog.ResetAccountFields();
    EXPECT_TRUE(dialog.AccountText().isEmpty());
    EXPECT_TRUE(dialog.AccountCombo()->currentText().isEmpty());
    EXPECT_TRUE(dialog.PasswordEdit()->text().isEmpty());
    EXPECT_FALSE(dialog.RememberBox()->isChecked());

    // Busy is switched on first, so the reset has to end the progress state as well as hide the
    // window.
    dialog.ShowProgress(true);
    dialog.ResetForShow();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.IsBusy());
}
