// Closing the main frame and its tray, with recording calls: the login
// branch, hide to tray (or minimise without one), the question, the exit
// sequence's order; the tray menu per account kind and bringing the
// workspace back.
#include "app/config/config.h"
#include "app/config_blobs/config_store.h"
#include "app/lang/lang_public.h"
#include "data/market_stores.h"
#include "platform/app_paths.h"
#include "shell/main_frame.h"
#include "shell/main_frame_close.h"
#include "shell/main_view.h"
#include "shell/exit_dialog.h"
#include "shell/png_menu.h"
#include "shell/shell_command_calls.h"
#include "shell/tray_icon.h"
#include "tests/support/wait_for.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// Checks which calls a main frame makes, and in what order, when it is closed, sent to the tray or
// brought back. The close calls answer the frame's questions from plain flags and append a name
// for most actions, so a table row sets flags, triggers one event and compares the whole list. The
// fixture registers these calls and an in-memory layout store before it makes the frame, and
// removes them after the frame is gone. Other tests cover the tray menu, its commands and the exit
// question.
class RecordingCloseCalls : public IFrameCloseCalls {
public:
    bool WorkspaceShown() override { return workspaceShown; }
    bool HubExists() override { return hub; }
    bool MiniModeActive() override { return mini; }
    bool HasMiniModeWindow() override { return miniWindow; }
    void ShowMiniMode() override { calls << QStringLiteral("ShowMiniMode"); }
    void HideMiniModeWindow() override { calls << QStringLiteral("HideMiniMode"); }
    QWidget* HubWindow() override { return nullptr; }
    bool HubWindowVisible() override { return false; }
    void HideHubWindow() override { calls << QStringLiteral("HideHub"); }
    void StopTradeSession() override { calls << QStringLiteral("StopTradeSession"); }
    void InformExit() override { calls << QStringLiteral("InformExit"); }
    void RestoreLoginDialog() override { calls << QStringLiteral("RestoreLogin"); }
    bool LoginDisclaimerVisible() override { return disclaimer; }
    void ShowLoginDialog() override { calls << QStringLiteral("ShowLogin"); }
    bool TrayMode() override { return trayMode; }
    bool SystemTrayAvailable() override { return trayAvailable; }
    // Answers from the flag without opening a dialog, and keeps the owner so a test can check that
    // the question belongs to the frame.
    int AskExit(QWidget* owner) override
    {
        calls << QStringLiteral("Ask");
        askedOwner = owner;
        return answer;
    }
    // Records the call and then runs the base version too, so the real page save ends in the
    // test's layout store.
    bool SaveLatestPage(CMainView* view) override
    {
        calls << QStringLiteral("SavePage");
        return IFrameCloseCalls::SaveLatestPage(view);
    }
    void SaveLayoutList(CMainView*) override { calls << QStringLiteral("SaveLayouts"); }
    void ClearData() override { calls << QStringLiteral("ClearData"); }
    void DestroyTradingModule() override { calls << QStringLiteral("DestroyTrading"); }
    void SaveUserConfig() override { calls << QStringLiteral("SaveConfig"); }
    void DestroyLoginWindows() override { calls << QStringLiteral("DestroyLogin"); }
    void Quit() override { calls << QStringLiteral("Quit"); }

    // The defaults describe a running workspace with a hub, no mini window and no tray.
    bool workspaceShown = true, hub = true, mini = false, miniWindow = false, disclaimer = false;
    bool trayMode = false, trayAvailable = false;
    // 1 confirms the exit and 2 cancels it, the same values the real dialog returns in the last
    // test.
    int answer = 1;
    QWidget* askedOwner = nullptr;
    QStringList calls;
};

// Layouts in memory; refuses saves when told to.
class CloseTestLayoutStore : public IConfigStore {
public:
    int LoadUserConfigParamBlobInfo(int, unsigned char*, int&) override { return 0; }
    int LoadDefaultConfigParamBlobInfo(int, unsigned char*, int&) override { return 0; }
    int SavUserConfigParamBlobInfo(int, const unsigned char*, int) override { return 0; }
    // Reports success but adds no layouts, so the frame starts from an empty list.
    int LoadUserAllLayoutBlobInfo(int, std::vector<_LayoutInfo>&) override { return 1; }
    int LoadDefaultAllLayoutBlobInfo(int, std::vector<_LayoutInfo>&) override { return 0; }
    int LoadUserLayoutBlobInfo(int, const QString&, unsigned char*, int&) override { return 0; }
    int LoadDefaultLayoutBlobInfo(int, const QString&, unsigned char*, int&) override { return 0; }
    int SavUserLayoutBlobInfo(int, const QString& name, int, int, const unsigned char* data, int size) override
    {
        // The refusal comes before the blob is touched, so whatever was stored under that name
        // stays whole.
        if (failSaves)
            return 0;
        // assign replaces the old bytes under this name, or creates the entry if there is none.
        blobs[name].assign(data, data + size);
        return 1;
    }
    int SaveUserAllLayoutBlobInfo(int, const std::vector<_LayoutInfo>*) override { return 1; }
    std::map<QString, std::vector<uint8_t>> blobs;
    bool failSaves = false;
};

// Records the account pages the tray opens.
class RecordingShellCalls : public DefaultShellCommandCalls {
public:
    bool HubExists() override { return hub; }
    // Keeps the caption instead of opening a page, so a test can compare which pages were asked
    // for and in what order.
    void OpenAccountMenuLink(const QString& caption) override { pages << caption; }
    bool hub = true;
    QStringList pages;
};

class FrameCloseTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
        platform::SetDataDirForTesting(m_data.path() + QLatin1Char('/'));
        // Language 0 gives the Chinese captions that the menu and dialog checks compare with.
        GetLangPublic()->SetLanguage(0);
        GetConfig()->m_bDemo = 0;
        // Both registrations come before the frame is made, so that creating it already meets the
        // recording calls and the in-memory store.
        SetFrameCloseCalls(&m_calls);
        SetConfigStore(&m_store);
        m_frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(m_frame->OnCreate());
        m_frame->show();
        PumpEvents();
    }
    void TearDown() override
    {
        // The frame goes first, while the calls and the store it may still use are registered.
        m_frame.reset();
        SetConfigStore(nullptr);
        SetFrameCloseCalls(nullptr);
        SetShellCommandCalls(nullptr);
        GetConfig()->m_bDemo = 0;
    }

    QTemporaryDir m_data;
    RecordingCloseCalls m_calls;
    CloseTestLayoutStore m_store;
    // Declared last, so that even without TearDown the frame would be destroyed before the calls
    // and the store it uses.
    std::unique_ptr<CMainFrame> m_frame;
};

TEST_F(FrameCloseTest, CloseTable)
{
    // The full order for a workspace that was shown. Page and layouts are saved before ClearData
    // and DestroyTrading take away what they rest on, and Quit comes last.
    const QStringList exitSequence{"InformExit", "SavePage",   "SaveLayouts",  "ClearData",
                                   "DestroyTrading", "SaveConfig", "DestroyLogin", "Quit"};
    // The rows pair up. With workspaceShown false, closing the window returns to the login, while
    // the exit command leaves for good but skips SavePage and SaveLayouts. With the tray setting
    // on, a missing tray turns hiding into minimising. The exit command row carries answer 2,
    // which would cancel the exit if the question were asked.
    struct Case {
        const char* name;
        bool workspaceShown, trayMode, trayAvailable, exitCommand;
        int answer;
        QStringList calls;
        bool closed, visible, minimised;
    } cases[] = {
        {"during a login", false, false, false, false, 1,
         {"HideHub", "StopTradeSession", "InformExit", "RestoreLogin"}, false, false, false},
        {"tray", true, true, true, false, 1, {"HideMiniMode"}, false, false, false},
        {"tray setting without a tray", true, true, false, false, 1, {"HideMiniMode"}, false, true, true},
        {"cancelled question", true, false, false, false, 2, {"Ask"}, false, true, false},
        {"confirmed question", true, false, false, false, 1, QStringList{"Ask"} + exitSequence, true, false, false},
        {"exit command skips question and tray", true, true, true, true, 2, exitSequence, true, false, false},
        {"workspace never shown", false, false, false, true, 1,
         {"InformExit", "ClearData", "DestroyTrading", "SaveConfig", "DestroyLogin", "Quit"}, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Some rows end with the frame exited, so each row gets a new one.
        m_frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(m_frame->OnCreate());
        m_frame->show();
        PumpEvents();
        // Cleared after the old frame was destroyed and the new one shown, so the list holds just
        // what this row's close causes.
        m_calls.calls.clear();
        m_calls.workspaceShown = c.workspaceShown;
        m_calls.trayMode = c.trayMode;
        m_calls.trayAvailable = c.trayAvailable;
        m_calls.answer = c.answer;
        // Both states start at 1, so that the zeros checked below can come only from the close
        // under test.
        GetState()->m_nMiniModeShown = 1;
        GetState()->m_bDataEnabled = 1;
        if (c.exitCommand)
            m_frame->Commands().Route(57665);
        else
            m_frame->close();
        PumpEvents();
        EXPECT_EQ(m_calls.calls, c.calls);
        // Exited() tells a real exit from a frame that is merely hidden; both leave isVisible()
        // false.
        EXPECT_EQ(m_frame->ClosePath()->Exited(), c.closed);
        EXPECT_EQ(m_frame->isVisible(), c.visible);
        // Qt counts a minimised window as visible, which is why the row without a tray expects
        // both flags true.
        EXPECT_EQ(m_frame->isMinimized(), c.minimised);
        // Holds for the minimised row too: the state is cleared whether or not a tray exists.
        if (c.trayMode && !c.exitCommand) {
            EXPECT_EQ(GetState()->m_nMiniModeShown.load(), 0);
            EXPECT_EQ(GetState()->m_nMainWindowShown.load(), 0);
        }
        // The exit command row has answer 2 as well but never asks, so it is left out here.
        if (c.answer == 2 && !c.exitCommand)
            EXPECT_EQ(m_calls.askedOwner, m_frame.get());
        // Data stays enabled after a cancel, a hide or a return to the login; a completed exit
        // alone switches it off.
        EXPECT_EQ(GetState()->m_bDataEnabled.load(), c.closed ? 0 : 1);
    }
    // The state is global and outlives the frame, so the preset value is taken back for later
    // tests.
    GetState()->m_nMiniModeShown = 0;
}

TEST_F(FrameCloseTest, LatestPageIsOneUpsertSoAFailedSaveKeepsTheStoredOne)
{
    const QString name = CMainView::LatestPageName();
    m_frame->MainView()->BuildEmptyPage();
    // Three known bytes play the page from an earlier run.
    m_store.blobs[name] = {1, 2, 3};
    m_store.failSaves = true;
    // The qualified name skips the recording override and runs the base save directly, so its
    // return value is tested without a close.
    EXPECT_FALSE(m_calls.IFrameCloseCalls::SaveLatestPage(m_frame->MainView()));
    // Had the save deleted the old page before writing the new one, a refused write would have
    // lost it; the three bytes must still be there.
    EXPECT_EQ(m_store.blobs[name], (std::vector<uint8_t>{1, 2, 3}));
    m_store.failSaves = false;
    EXPECT_TRUE(m_calls.IFrameCloseCalls::SaveLatestPage(m_frame->MainView()));
    // The blob is now longer than the three preset bytes, so the page really was written over
    // them.
    EXPECT_GT(m_store.blobs[name].size(), 3u);
}

TEST_F(FrameCloseTest, TrayMenuHasFourItemsOnARealAccountTwoOnDemoAndFollowsTheNextLogin)
{
    CMainFrameTray* tray = m_frame->Tray();
    ASSERT_NE(tray, nullptr);
    EXPECT_FALSE(tray->IconShown()) << "no system tray offscreen";
    // Collects the command ids in menu order, so a comparison checks the order as well as the set.
    const auto commands = [](CPngMenu* menu) {
        std::vector<int> ids;
        for (int i = 0; i < menu->ItemCount(); ++i)
            ids.push_back(menu->Item(i)->id);
        return ids;
    };
    CPngMenu* real = tray->BuildTrayMenu();
    EXPECT_EQ(commands(real), (std::vector<int>{8525, 8526, 8527, 8528}));
    EXPECT_EQ(real->Item(0)->text, QStringLiteral("主界面"));
    EXPECT_FALSE(real->Item(0)->icon.isNull());
    // The same pointer comes back, so asking again for an unchanged account kind does not build a
    // second menu.
    EXPECT_EQ(tray->BuildTrayMenu(), real) << "kept while the kind stays";
    // The account kind is read at each BuildTrayMenu call, so changing the setting is enough to go
    // from four items to two and back, with no new frame.
    GetConfig()->m_bDemo = 1;
    EXPECT_EQ(commands(tray->BuildTrayMenu()), (std::vector<int>{8525, 8528}));
    GetConfig()->m_bDemo = 0;
    EXPECT_EQ(commands(tray->BuildTrayMenu()).size(), 4u);
    // A language switch reaches the menu built before it.
    GetLangPublic()->SetLanguage(2);
    EXPECT_EQ(tray->BuildTrayMenu()->Item(0)->text, QStringLiteral("Main window"));
    GetLangPublic()->SetLanguage(0);
}

TEST_F(FrameCloseTest, TrayCommandsOpenAccountPagesOnlyWithAHubAndExitLeaves)
{
    RecordingShellCalls shell;
    SetShellCommandCalls(&shell);
    CMainFrameTray* tray = m_frame->Tray();
    tray->OnTrayCommand(CMainFrameTray::kCmdClientCentre);
    tray->OnTrayCommand(CMainFrameTray::kCmdDeposit);
    // Without a hub the second deposit command must add nothing, which is why two pages are
    // expected from three commands.
    shell.hub = false;
    tray->OnTrayCommand(CMainFrameTray::kCmdDeposit);
    EXPECT_EQ(shell.pages, (QStringList{"客户中心", "存款"}));

    // With the tray setting on, an ordinary close would hide the frame; the exit item has to leave
    // all the same.
    m_calls.trayMode = true;
    tray->BuildTrayMenu();
    tray->OnTrayCommand(CMainFrameTray::kCmdExit);
    // Checked before events are pumped: the menu is already gone when the command returns.
    EXPECT_EQ(tray->Menu(), nullptr);
    PumpEvents();
    EXPECT_TRUE(m_frame->ClosePath()->Exited()) << "exit goes past the tray setting";
    // The last call is enough here, since the close table checks the whole order.
    EXPECT_EQ(m_calls.calls.last(), QStringLiteral("Quit"));
}

TEST_F(FrameCloseTest, RestoreFromTrayTable)
{
    enum FrameState { Shown, Minimised, Hidden };
    // The last two rows differ in miniWindow alone: a hidden frame comes back if the mini window
    // exists and stays hidden if it does not. In the same way the disclaimer flag decides whether
    // a workspace never shown brings up the login dialog.
    struct Case {
        const char* name;
        bool firstLoginDialog, workspaceShown, disclaimer, mini, miniWindow;
        FrameState state;
        QStringList calls;
        bool visibleAfter;
    } cases[] = {
        {"first-login dialog open", true, false, false, false, false, Hidden, {}, false},
        {"never shown", false, false, false, false, false, Hidden, {"ShowLogin"}, false},
        {"never shown, disclaimer up", false, false, true, false, false, Hidden, {}, false},
        {"minimised", false, true, false, false, false, Minimised, {}, true},
        {"minimised in mini mode", false, true, false, true, true, Minimised, {"ShowMiniMode"}, true},
        {"hidden to the tray", false, true, false, false, true, Hidden, {}, true},
        {"hidden, no mini-mode window yet", false, true, false, false, false, Hidden, {}, false},
    };
    m_calls.trayMode = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one frame, so each starts from the normal shown state before it is
        // minimised or hidden.
        m_frame->showNormal();
        if (c.state == Minimised)
            m_frame->showMinimized();
        else if (c.state == Hidden)
            m_frame->hide();
        PumpEvents();
        m_frame->m_bFirstLoginDlgOpen = c.firstLoginDialog;
        m_calls.workspaceShown = c.workspaceShown;
        m_calls.disclaimer = c.disclaimer;
        m_calls.mini = c.mini;
        m_calls.miniWindow = c.miniWindow;
        // Cleared after the frame was put in its state, so calls caused by that step are not
        // counted as the tray command's.
        m_calls.calls.clear();
        m_frame->Tray()->OnTrayCommand(CMainFrameTray::kCmdMainWindow);
        PumpEvents();
        EXPECT_EQ(m_calls.calls, c.calls);
        EXPECT_EQ(m_frame->isVisible(), c.visibleAfter);
        // A minimised frame passes the visibility check even if nothing happened, so this one
        // shows that it was really restored. The mini mode row is left out because there the mini
        // window is asked for instead.
        if (c.state == Minimised && !c.mini)
            EXPECT_FALSE(m_frame->isMinimized());
    }
    m_frame->m_bFirstLoginDlgOpen = false;
}

TEST_F(FrameCloseTest, ExitQuestionAnswersOneOnlyForOk)
{
    struct Case {
        const char* name;
        std::function<void(CExitMarket&)> act;
        int result;
    } cases[] = {
        {"OK", [](CExitMarket& d) { QTest::mouseClick(&d.OkButton(), Qt::LeftButton); }, 1},
        {"Cancel", [](CExitMarket& d) { QTest::mouseClick(&d.CancelButton(), Qt::LeftButton); }, 2},
        {"Escape", [](CExitMarket& d) { QTest::keyClick(&d, Qt::Key_Escape); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CExitMarket dialog(m_frame.get());
        // DoModal blocks until the dialog ends, so the action is queued first and runs once the
        // dialog's own event loop turns. With the dialog as context object, a pending shot is
        // dropped if the dialog goes away.
        QTimer::singleShot(0, &dialog, [&] { c.act(dialog); });
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("退出"));
        // The x position follows the width in whole numbers: a dialog 300 wide would put the icon
        // at 300 / 3 - 5 = 95, and y stays at 40.
        EXPECT_EQ(dialog.IconPosition(), QPoint(dialog.width() / 3 - 5, 40));
    }
}

}  // namespace
