/*
 * Passes the application's login calls on to the dialog kept by the login windows holder. Two
 * lookups decide what a call may do: Dialog peeks, so showing, hiding and state queries leave an
 * absent dialog absent, while EnsureDialog creates it for calls that fill, restore or hand it
 * over. Both can yield null, and each caller then does nothing or reports false or null.
 */
#include "login/login_dialog_service.h"

#include "libs/controls/new_combo_box.h"
#include "login/login_dialog.h"
#include "login/login_disclaimer.h"
#include "login/login_windows.h"
#include "platform/window_message.h"

LoginDialogService::~LoginDialogService() { DestroyLoginWindows(); }

CDlgLogin* LoginDialogService::Dialog() const
{
    // The destroyed check comes first, so a late query during shutdown does not reach for the
    // holder again.
    CLoginWindows* holder = LoginWindowsDestroyed() ? nullptr : GetLoginWindows();
    return holder ? holder->PeekLoginDlg() : nullptr;
}

CDlgLogin* LoginDialogService::EnsureDialog()
{
    CLoginWindows* holder = GetLoginWindows();
    return holder ? holder->GetLoginDlg() : nullptr;
}

QWidget* LoginDialogService::GetLoginDlg(QWidget*) { return EnsureDialog(); }

QWidget* LoginDialogService::Window() { return Dialog(); }

bool LoginDialogService::DisclaimerVisible()
{
    CLoginWindows* holder = LoginWindowsDestroyed() ? nullptr : GetLoginWindows();
    CDlgLoginSM* disclaimer = holder ? holder->PeekLoginSMDlg() : nullptr;
    return disclaimer && disclaimer->isVisible();
}

void LoginDialogService::ResetForShow()
{
    CDlgLogin* dialog = Dialog();
    if (!dialog)
        return;
    dialog->ResetForShow();
}

// Has no effect until some other call, such as GetLoginDlg, has created the dialog.
void LoginDialogService::Show()
{
    CDlgLogin* dialog = Dialog();
    if (!dialog)
        return;
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void LoginDialogService::ApplyUrlLogin(const QString& language, const QString& accountType, const QString& loginName,
                                       const QString& password)
{
    if (CDlgLogin* dialog = EnsureDialog())
        dialog->PrefillFromLink(language, accountType, loginName, password);
}

void LoginDialogService::KillLoginTimers()
{
    if (CDlgLogin* dialog = EnsureDialog())
        dialog->KillLoginTimers();
}

bool LoginDialogService::IsVisible()
{
    CDlgLogin* dialog = Dialog();
    return dialog && dialog->isVisible();
}

void LoginDialogService::ShowForReLogin(const QString& message, int demo)
{
    CDlgLogin* dialog = EnsureDialog();
    if (!dialog)
        return;
    // A dialog already on screen keeps its texts and demo choice; the preparation is for one
    // coming back from hiding or just created.
    if (!dialog->isVisible()) {
        ResetForShow();
        dialog->ReloadTexts();
        dialog->SetDemoSelected(demo);
    }
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    if (dialog->AccountCombo())
        dialog->AccountCombo()->setFocus();
    dialog->ShowProgress(false);
    // Set last, so neither the reset nor the end of the progress display can overwrite the
    // message.
    dialog->SetStatusText(message);
}

void LoginDialogService::RestoreAfterCancelledLogin()
{
    CDlgLogin* dialog = EnsureDialog();
    if (!dialog)
        return;
    dialog->KillLoginTimers();
    dialog->SetStatusText(QString());
    if (dialog->AccountCombo())
        dialog->AccountCombo()->setFocus();
    dialog->ShowProgress(false);
    // showNormal also brings the dialog back from the minimised state, which show alone would
    // keep.
    dialog->showNormal();
    dialog->raise();
}

void LoginDialogService::OnTypeStates(int state)
{
    if (CDlgLogin* dialog = EnsureDialog())
        dialog->OnTypeStates(state);
}

void LoginDialogService::PostServerTestDone()
{
    // A finished server test is reported to an existing dialog and is no reason to create one.
    if (CDlgLogin* dialog = Dialog())
        platform::PostWindowMessage(dialog, CDlgLogin::kMarketServersTestedMessage, 2, 0);
}
