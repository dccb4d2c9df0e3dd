// The end of a login: the hand-over to the workspace (or the end of a
// re-login), the exit path and the resets the frame and the disclaimer use.
#include "login/login_dialog.h"

#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/gui/app_services.h"
#include "app/gui/morante_app.h"
#include "app/log/log_writer.h"
#include "app/stats/behavior_stats.h"
#include "app/stats/stats_events.h"
#include "data/market_stores.h"
#include "data/server_clock.h"
#include "libs/controls/new_combo_box.h"
#include "login/first_login_settings.h"
#include "login/login_disclaimer.h"
#include "login/login_windows.h"
#include "login/real_demo_logic.h"
#include "ui/controls/skin_edit_menu.h"

#include <QCheckBox>
#include <QScreen>

namespace {

IFirstLoginSettingsDialog* g_firstLoginSettings = nullptr;

IMainFrameService* Frame() { return GetAppServices().mainFrame; }

// True only when both the frame and its main window exist, so callers may use both without another
// null test after a true result.
bool FrameHidden(IMainFrameService* frame)
{
    return frame && frame->MainWindow() && !frame->MainWindow()->isVisible();
}

}  // namespace

void RegisterFirstLoginSettingsDialog(IFirstLoginSettingsDialog* dialog) { g_firstLoginSettings = dialog; }
IFirstLoginSettingsDialog* RegisteredFirstLoginSettingsDialog() { return g_firstLoginSettings; }

void CDlgLogin::OnLoginCompleted()
{
    CState* state = GetState();
    const int quote = state->m_nQuoteState;
    // In any other quote state the call changes nothing, so the wait timer keeps running too.
    if (quote != kQuoteAcceptsLogin && quote != kQuoteLoggedIn)
        return;
    m_timers.Kill(kTimerDictionaryWait);

    CConfig* config = GetConfig();
    // The empty test matters when no guest number is configured: otherwise an empty account would
    // equal it and count as the guest.
    if (!m_strAccount.isEmpty() && m_strAccount == GuestAccountNumber()) {
        config->m_nProductType = config->m_nPrdTypeNonAct;
    } else {
        // Answers on the UI thread when it comes; the login never waits on it.
        CRealDemoLogic::Instance().CheckAccountActivateTime();
    }

    // On a fast link the quote login is done before the dictionary comes, so
    // state 3 marks a re-login only while the workspace is on the screen.
    IMainFrameService* frame = Frame();
    const bool workspaceShown = frame && frame->MainWindow() && frame->MainWindow()->isVisible();
    if (state->m_nTradeReconnect == 1 || (quote == kQuoteLoggedIn && workspaceShown)) {
        // Cleared once used, so the next completed login is judged afresh. This path returns
        // before any settings are loaded or windows are changed.
        state->m_nTradeReconnect = 0;
        WriteLog(4, "[login]: completed a re-login of the running workspace.");
        return;
    }
    HandOverToWorkspace();
}

// Loads the user's settings, tells the observers, then hides the login and brings up the next
// window. The order counts: observers and dialogs must find the loaded settings, not the defaults.
void CDlgLogin::HandOverToWorkspace()
{
    CUserUsageHabit* habit = GetUserUsageHabit();
    habit->LoadRiskNoticeNoShowAgain();
    // Into the habits object: the colour scheme applied below stores the
    // theme it holds, so a stale one would overwrite the user's choice.
    habit->LoadDefaultMode(habit->m_nTheme, habit->m_nChartMode, habit->m_nUpDownColorMode);

    CConfig* config = GetConfig();
    config->LoadUserSettings();
    GetData()->ZiXuan().RemoveUnknownCodes();

    IMainFrameService* frame = Frame();
    if (frame && frame->MainWindow())
        frame->LoadLayoutList();

    config->NotifyObservers24();
    config->NotifyObservers17();
    config->NotifyObservers16();

    hide();
    ShowProgress(false);

    if (habit->IsFirstUse() && FrameHidden(frame)) {
        if (IFirstLoginSettingsDialog* settings = RegisteredFirstLoginSettingsDialog()) {
            // The flag is held exactly for the modal run. The non-null frame follows from
            // FrameHidden above.
            frame->SetFirstLoginDialogOpen(true);
            settings->RunModal(frame->MainWindow());
            frame->SetFirstLoginDialogOpen(false);
            // If the workspace appeared during the dialog, the block below is skipped, so the
            // colours are applied here; otherwise they are applied there. Either way it happens
            // once.
            if (!FrameHidden(frame))
                frame->ApplyColorScheme();
        } else {
            WriteLog(4, "[login]: no first-login settings dialog; the defaults stay.");
        }
    }

    // Asked again because the modal dialog ran its own event loop and the workspace may have been
    // shown meanwhile.
    if (FrameHidden(frame)) {
        frame->ApplyColorScheme();
        // Wanted when the user has not switched it off, no mini mode was shown and the marker is
        // 0, or when this dialog is visible again despite the hide() above.
        const bool disclaimer = (!habit->GetDisclaimerNoShowAgain() && GetState()->m_nMiniModeShown == 0 &&
                                 frame->DefaultModeMarker() == 0) ||
                                isVisible();
        // ShowDisclaimer returns false when there are no login windows; the workspace then opens
        // directly. While the disclaimer is up, neither the time is saved nor the main frame shown
        // here.
        if (!disclaimer || !ShowDisclaimer()) {
            habit->SaveDisclaimerTime();
            if (CMoranteApp* app = GetMoranteApp())
                app->ShowMainFrame();
        }
    }

    // A stored zone out of range is refused; the combo shows the zone in use.
    LoadDisplayTimeZone();
    // Reads the zone back after loading instead of using the stored value.
    if (frame)
        frame->SyncTimeZoneCombo(GetDisplayTimeZone());

    // From here on the steps run for a visible frame, a hidden one and none at all.
    RememberLoggedInAccount();
    if (CMoranteApp* app = GetMoranteApp())
        app->m_bLoggedIn = 1;
    GetBehaviorStats()->ReportEvent(stats::kCategoryMain, stats::kActionLogin, std::string(), std::string());
    ResetReloginAttempts();
}

bool CDlgLogin::ShowDisclaimer()
{
    CLoginWindows* windows = GetLoginWindows();
    if (!windows)
        return false;
    CDlgLoginSM* disclaimer = windows->GetLoginSMDlg();
    // The same window is used again, so an earlier tick is removed before it is shown.
    disclaimer->SetNoShowAgainChecked(false);
    disclaimer->ApplySkinAndPage();
    if (QScreen* screen = disclaimer->screen())
        disclaimer->move(screen->availableGeometry().center() - disclaimer->rect().center());
    disclaimer->show();
    disclaimer->raise();
    disclaimer->activateWindow();
    WriteLog(4, "[login]: the disclaimer is shown.");
    return true;
}

void CDlgLogin::RememberLoggedInAccount()
{
    CConfig* config = GetConfig();
    // Without the tick an empty name is stored, which wipes the one remembered earlier. Only the
    // slot of the current mode, demo or real, is touched.
    const QString remembered = IsRememberChecked() ? m_strAccount : QString();
    if (config->m_bDemo)
        config->SetLastDemoAccount(remembered);
    else
        config->SetLastRealAccount(remembered);
}

// Leaves the exit to the frame and does not close the dialog itself; without a main window nothing
// happens.
void CDlgLogin::OnCancel()
{
    IMainFrameService* frame = Frame();
    if (frame && frame->MainWindow())
        frame->RequestExit();
}

// Ends with the dialog hidden, its inputs enabled again and the focus asked for the account box.
void CDlgLogin::ResetForShow()
{
    if (m_pAccount)
        m_pAccount->setFocus();
    ShowProgress(false);
    hide();
}

void CDlgLogin::ResetAccountFields()
{
    // The guest number is taken out of the box, so it is not offered as the user's own account.
    if (!m_strAccount.isEmpty() && m_strAccount == GuestAccountNumber()) {
        m_strAccount.clear();
        m_strPassword.clear();
        m_pAccount->setEditText(QString());
    }
    m_pPassword->clear();
    // textChanged also clears this, but it is not sent when the edit was already empty.
    m_strPassword.clear();
    m_pRemember->setChecked(false);
    m_bRemember = false;
    // The stored index can be -1 or point past the end after a deletion; the fields then stay
    // empty of a password and unticked.
    if (m_nSelectedAccount >= 0 && m_nSelectedAccount < m_pAccount->count()) {
        m_strAccount = m_pAccount->itemText(m_nSelectedAccount);
        m_pAccount->setEditText(m_strAccount);
        TakeRememberedRecordOf(m_strAccount);
    }
    update();
}
