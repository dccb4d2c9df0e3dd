// The main frame's re-login: the workspace and its pop-ups go and the login
// dialog comes back with its message; the session hub's pop-up tidying; and
// activation by a second start.
#include "app/config/config.h"
#include "app/config_blobs/config_store.h"
#include "app/gui/app_services.h"
#include "app/gui/morante_app.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "data/market_stores.h"
#include "platform/app_paths.h"
#include "platform/window_message.h"
#include "shell/main_frame.h"
#include "shell/main_frame_relogin.h"
#include "shell/main_frame_service.h"
#include "shell/main_frame_timers.h"
#include "tests/support/memory_config_store.h"
#include "tests/support/wait_for.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <cstring>
#include <map>
#include <vector>

namespace {

// Drives a real main frame through posted window messages, with recording services around it. The
// fixture puts these services into the global set, creates the frame through its service and
// restores the old set afterwards. A test brings windows into a known state, posts a message, lets
// the event loop run, and then reads the window flags, dialog results and recorded calls. Posted
// messages act only once events are processed, so the checks have to come after the pumping.
class ReloginRecordingLogin : public ILoginDialogService {
public:
    QWidget* GetLoginDlg(QWidget*) override { return window; }
    void ResetForShow() override {}
    void Show() override {}
    void ApplyUrlLogin(const QString&, const QString&, const QString&, const QString&) override {}
    // With no window set, the dialog counts as not visible; only the activation test supplies one.
    bool IsVisible() override { return window && window->isVisible(); }
    // Nothing is shown: the number of entries tells how often a re-login was asked for, and the
    // entry itself which message it carried.
    void ShowForReLogin(const QString& message, int) override { messages << message; }
    QWidget* Window() override { return window; }

    QWidget* window = nullptr;
    QStringList messages;
};

class ReloginMiniHub : public ITradeHubService {
public:
    bool HubExists() override { return false; }
    void SendLayoutRefresh() override {}
    // Both mini mode answers come from one flag, so the mode and its window cannot disagree in a
    // test.
    bool IsMiniMode() override { return mini; }
    bool HasMiniModeWindow() override { return mini; }
    void DeleteDataInterface() override {}
    bool mini = false;
};

class ReloginFrameService : public MainFrameService {
public:
    // Replaces the real switch by a record of its argument, so a test sees both the call and its
    // value.
    void ShowMiniMode(int on) override { miniCalls.push_back(on); }
    std::vector<int> miniCalls;
};

// One of the program's own skinned dialogs.
class ReloginOwnDialog : public QDialog {};

class FrameReloginTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
        platform::SetDataDirForTesting(m_data.path() + QLatin1Char('/'));
        QDir().mkpath(m_data.filePath(QStringLiteral("log")));
        SetLogFileName(QStringLiteral("relogin.txt"));
        GetLangPublic()->SetLanguage(2);
        m_saved = GetAppServices();
        // Starts from an empty set, so nothing left by an earlier test answers in place of the
        // three services below.
        GetAppServices() = AppServices{};
        GetAppServices().login = &m_login;
        GetAppServices().mainFrame = &m_service;
        GetAppServices().tradeHub = &m_hub;
        ASSERT_TRUE(m_service.CreateFrame());
        m_frame = m_service.Frame();
    }
    void TearDown() override
    {
        // The global set points at members of this fixture, so the saved one must return before
        // they are destroyed.
        GetAppServices() = m_saved;
        // The store of the net break test is a local variable and already gone here, so the global
        // pointer to it has to be dropped.
        SetConfigStore(nullptr);
        GetConfig()->m_bLoggedIn = 0;
        GetState()->Clear();
    }

    QTemporaryDir m_data;
    AppServices m_saved;
    ReloginRecordingLogin m_login;
    ReloginMiniHub m_hub;
    ReloginFrameService m_service;
    CMainFrame* m_frame = nullptr;
};

TEST_F(FrameReloginTest, ANetBreakHidesTheWorkspaceEndsItsDialogsAndShowsTheLogin)
{
    MemoryConfigBlobStore store;
    SetConfigStore(&store);
    // A recognisable value, looked for again below in the blob that the re-login writes.
    GetConfig()->m_nSettingsVersion = 9;
    m_frame->showMaximized();
    m_frame->m_bFullScreen = true;
    QWidget tool(nullptr, Qt::Tool);
    tool.show();
    QMessageBox box(QMessageBox::Information, QStringLiteral("t"), QStringLiteral("x"));
    box.show();
    QDialog modal;
    modal.setModal(true);
    // The link drops while a modal dialog runs its own loop.
    QTimer::singleShot(0, m_frame, [this] {
        // Posted from a timer because exec() blocks this function: the message has to arrive while
        // the dialog's own loop is running.
        platform::PostWindowMessage(m_frame, CMainFrame::kNetBreak, MainFrameTimers::kTextQuoteLinkLost, 0);
    });
    // Returns only when something ends the dialog, so the code shows that the re-login did it, not
    // a user's answer.
    EXPECT_EQ(modal.exec(), MainFrameRelogin::kEndedByReLogin);
    PumpEvents();

    EXPECT_FALSE(m_frame->isVisible());
    EXPECT_FALSE(m_frame->SizingAllowed());
    EXPECT_FALSE(m_frame->SysCommandAllowed(sc::Minimize));
    EXPECT_FALSE(m_frame->m_bFullScreen);
    EXPECT_FALSE(tool.isVisible());
    EXPECT_FALSE(box.isVisible());
    // The box was opened with show() and has no loop of its own, yet it receives the same end code
    // as the modal dialog.
    EXPECT_EQ(box.result(), MainFrameRelogin::kEndedByReLogin);
    ASSERT_EQ(m_login.messages.size(), 1);
    EXPECT_FALSE(m_login.messages[0].isEmpty());
    EXPECT_EQ(m_login.messages[0], LoadLangString(MainFrameTimers::kTextQuoteLinkLost));
    const int32_t version = 9;
    // The blob is the bare 32-bit number in the machine's byte order, 09 00 00 00 on a
    // little-endian one.
    const std::vector<unsigned char> expected(reinterpret_cast<const unsigned char*>(&version),
                                              reinterpret_cast<const unsigned char*>(&version) + 4);
    EXPECT_EQ(store.blobs[DB_CONFIG_VERSION], expected);

    // An unknown text id is only looked up: the message is empty.
    m_frame->Relogin()->OnNetBreakProcess(987654321);
    // The login is still asked for, so an unknown id costs only the text and not the re-login.
    ASSERT_EQ(m_login.messages.size(), 2);
    EXPECT_TRUE(m_login.messages[1].isEmpty());
}

TEST_F(FrameReloginTest, TheHubsTidyingEndsOnlyForeignDialogs)
{
    m_frame->show();
    ReloginOwnDialog own;
    own.show();
    QMessageBox box(QMessageBox::Warning, QStringLiteral("t"), QStringLiteral("x"));
    box.show();
    // Unlike a net break, this message leaves the frame and the program's own dialog open; just
    // the message box is ended, with the re-login's code.
    platform::PostWindowMessage(m_frame, CMainFrame::kPopupControl, 0, 0);
    PumpEvents();
    EXPECT_TRUE(own.isVisible());
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.result(), MainFrameRelogin::kEndedByReLogin);
    EXPECT_TRUE(m_frame->isVisible());
}

TEST_F(FrameReloginTest, ActivationBySecondStart)
{
    QWidget loginWindow;
    m_login.window = &loginWindow;
    struct Case {
        const char* name;
        int code;
        bool loggedIn;
        bool mini;
        bool frameMinimised;  // else hidden
        bool loginVisible;
        bool frameUp;
        std::vector<int> miniCalls;
        int reLogins;
    };
    // The raise code restores the frame only after a completed login, and in mini mode calls
    // ShowMiniMode(1) instead. Code 7 leads to a re-login when the login is done and neither the
    // login dialog nor mini mode is up.
    const Case cases[] = {
        {"before a completed login", MainFrameRelogin::kActivateRaise, false, false, true, false, false, {}, 0},
        {"after the login: restored", MainFrameRelogin::kActivateRaise, true, false, true, false, true, {}, 0},
        {"mini mode: its window instead", MainFrameRelogin::kActivateRaise, true, true, false, false, false, {1}, 0},
        {"other code, nothing visible", 7, true, false, false, false, false, {}, 1},
        {"other code, login dialog up", 7, true, false, false, true, false, {}, 0},
        {"other code in mini mode", 7, true, true, false, false, false, {}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CMoranteApp app;
        app.m_bLoggedIn = k.loggedIn ? 1 : 0;
        m_hub.mini = k.mini;
        m_service.miniCalls.clear();
        m_login.messages.clear();
        loginWindow.setVisible(k.loginVisible);
        if (k.frameMinimised)
            m_frame->showMinimized();
        else
            m_frame->hide();
        // Lets the show or hide take effect first, so that a change seen later comes from the
        // activation.
        PumpEvents();
        platform::PostWindowMessage(m_frame, platform::msg::Activate, platform::WPARAM(k.code), 0);
        PumpEvents();
        // Qt counts a minimised window as visible, so being up needs both tests.
        EXPECT_EQ(m_frame->isVisible() && !m_frame->isMinimized(), k.frameUp);
        EXPECT_EQ(m_service.miniCalls, k.miniCalls);
        EXPECT_EQ(m_login.messages.size(), k.reLogins);
        if (k.reLogins) {
            EXPECT_TRUE(m_login.messages[0].isEmpty());
        }
        // A re-login leaves sizing refused, and the frame is shared by all cases; without this the
        // next one would start with a locked frame.
        m_frame->SetSizingAllowed(true);
    }
}

}  // namespace
