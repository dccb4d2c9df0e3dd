/*
 * Takes the terminal from a lost link or an outside activation to a window the user can act on. A
 * net break first sends the trading module back and then joins the common re-login path, which
 * resets the session through the timers object, hides the frame, clears the pop-ups and shows the
 * login dialog last. An activation raises whatever window is already up and takes that path only
 * when it finds none. One walk over the top-level windows serves both the re-login and the session
 * hub's request, with a flag choosing how much it closes.
 */
#include "shell/main_frame_relogin.h"

#include "app/config/config.h"
#include "app/config_blobs/config_blob_io.h"
#include "app/config_blobs/config_store.h"
#include "app/gui/app_services.h"
#include "app/gui/morante_app.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "shell/main_frame.h"
#include "shell/main_frame_timers.h"
#include "trade/gui/trade_module_windows.h"
#include "trade/hub/session_hub.h"
#include "trade/hub/trading_module.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

namespace {

// False as well when no trade hub service is registered.
bool ReloginMiniModeActive()
{
    ITradeHubService* hub = GetAppServices().tradeHub;
    return hub && hub->IsMiniMode();
}

}  // namespace

// The timers are held by reference and must outlive this object; the frame is held weakly, so its
// deletion just turns the frame steps off.
MainFrameRelogin::MainFrameRelogin(MainFrameTimers& timers, CMainFrame* frame) : m_timers(timers), m_frame(frame) {}

void MainFrameRelogin::ShowReLoginDlg(const QString& message)
{
    WriteLogText(4, QStringLiteral("ShowReLoginDlg %1").arg(message));
    ILoginDialogService* login = GetAppServices().login;
    if (login && m_frame)
        login->GetLoginDlg(m_frame);
    CConfig* config = GetConfig();
    if (IConfigStore* store = GetConfigStore())
        SaveConfigVersionBlob(*store, config->m_nSettingsVersion);
    m_timers.ResetData();
    if (m_frame) {
        // Leaving full screen lifts this refusal for its own changes and then puts it back, and it
        // shows the frame again, so hide() has to come after it.
        m_frame->SetSizingAllowed(false);
        if (m_frame->m_bFullScreen)
            m_frame->LeaveFullScreen();
        m_frame->hide();
    }
    HidePopupsForReLogin();
    if (login)
        login->ShowForReLogin(message, config->m_bDemo);
}

void MainFrameRelogin::OnNetBreakProcess(int textId)
{
    WriteLog(4, "OnNetBreakProcess");
    // A menu or drag still holding the mouse would keep taking the input meant for the login
    // dialog.
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    // Only looked up: an unknown id gives an empty message.
    const QString text = LoadLangString(textId);
    // This pass runs before the log-out; ShowReLoginDlg walks the windows once more and catches
    // those opened in between.
    HidePopupsForReLogin();
    TradingModuleState& module = TradingModule();
    if (CPelmoraDlg* hub = module.hub.get()) {
        if (module.loginWindow)
            module.loginWindow->SetLoginStep(-1, 1, 0);
        hub->LogoutAndReset();
        hub->KillReloginTimer();
        // Read after the reset. Only states below 4 are passed on: 3 is set on the login window, 4
        // leaves it as it is.
        if (module.loginWindow && hub->loginUiState() < 4)
            module.loginWindow->SetLoginUiState(hub->loginUiState());
    }
    WriteLog(1, "MainFrm NetBreakProcess ");
    ShowReLoginDlg(text);
}

void MainFrameRelogin::RestoreAndRaise(QWidget* window)
{
    // A hidden window stays hidden: the re-login dialog may be up.
    if (window->isMinimized() && window->isVisible())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

// Code 100 acts only after a completed login and never opens the login dialog. Other codes do
// nothing in mini mode; otherwise they try the visible frame, then the disclaimer, then the
// visible login window, and start a re-login with an empty message when none is up.
void MainFrameRelogin::OnActivateInstance(int code)
{
    IMainFrameService* service = GetAppServices().mainFrame;
    ITradeHubService* hub = GetAppServices().tradeHub;
    if (code == kActivateRaise) {
        CMoranteApp* app = GetMoranteApp();
        if (!app || !app->m_bLoggedIn)
            return;  // nothing before a completed login
        WriteLogText(1, QStringLiteral("recv active [%1]...m_bExitApp=%2")
                            .arg(g_strWndClassName)
                            .arg(m_frame && m_frame->m_bExitApp ? 1 : 0));
        const bool mini = ReloginMiniModeActive();
        if (hub && hub->HasMiniModeWindow() && service)
            service->ShowMiniMode(mini ? 1 : 0);
        if (!mini && m_frame)
            RestoreAndRaise(m_frame);
        WriteLog(1, "recv active end...");
        return;
    }
    if (ReloginMiniModeActive())
        return;
    ILoginDialogService* login = GetAppServices().login;
    if (m_frame && m_frame->isVisible()) {
        RestoreAndRaise(m_frame);
        return;
    }
    // The post-login disclaimer keeps the screen as it is.
    if (login && login->DisclaimerVisible())
        return;
    if (QWidget* loginWindow = login ? login->Window() : nullptr; loginWindow && loginWindow->isVisible()) {
        RestoreAndRaise(loginWindow);
        return;
    }
    WriteLog(1, "MainFrm OnActiveShow.");
    ShowReLoginDlg(QString());
}

int MainFrameRelogin::OnPopupControl(int code)
{
    if (code == 0)
        HideOwnPopups();
    else if (code == 1 && m_frame && m_frame->m_bFullScreen)
        m_frame->ShowFloatingToolBar();
    return 1;
}

void MainFrameRelogin::HideOwnPopups() { WalkPopups(false); }

void MainFrameRelogin::HidePopupsForReLogin() { WalkPopups(true); }

// Closes the print preview in both modes; the frame's panes only for a re-login.
void MainFrameRelogin::WalkPopups(bool forReLogin)
{
    if (m_frame && m_frame->m_bPrintPreview)
        m_frame->ClosePrintPreview();
    if (forReLogin && m_frame)
        m_frame->ClosePanesForReLogin();
    // With the frame minimised the visibility test is dropped, so hidden windows are handled too.
    const bool frameIconic = m_frame && m_frame->isMinimized();
    ILoginDialogService* login = GetAppServices().login;
    QWidget* loginWindow = login ? login->Window() : nullptr;
    IMainFrameService* service = GetAppServices().mainFrame;
    // Ending a dialog may close or delete others: each is looked at through a guard.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        windows.append(w);
    for (const QPointer<QWidget>& w : windows) {
        if (!w || w == m_frame || w == loginWindow || (!w->isVisible() && !frameIconic))
            continue;
        // The floating tool bar belongs to full-screen mode, which shows and hides it itself.
        if (w->windowType() == Qt::Desktop || (service && service->IsFloatingToolWindow(w)))
            continue;
        auto* dialog = qobject_cast<QDialog*>(w.data());
        if (!forReLogin) {
            // The session hub's request: only dialogs that are not the program's own.
            if (dialog && IsForeignDialog(dialog))
                dialog->done(kEndedByReLogin);
            continue;
        }
        // done() makes a running exec() return 1013, which its caller can tell from Qt's accepted
        // (1) and rejected (0).
        if (dialog)
            dialog->done(kEndedByReLogin);
        else
            w->hide();
    }
}
