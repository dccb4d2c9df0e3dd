#pragma once
// The application's login service: the login dialog of the login window
// holder as the application object and the main frame reach it.
// Registered by src/main.cpp. UI thread only.
#include "app/gui/app_services.h"

class CDlgLogin;

class LoginDialogService : public ILoginDialogService {
public:
    // The login windows go with the service, while the application still runs.
    ~LoginDialogService() override;

    // The holder's dialog, created on first use; null once the holder is gone.
    QWidget* GetLoginDlg(QWidget* mainWindow) override;
    // Hidden, the account combo focused, no progress.
    void ResetForShow() override;
    void Show() override;
    // A link's fields fill the dialog; the user starts the login.
    void ApplyUrlLogin(const QString& language, const QString& accountType, const QString& loginName,
                       const QString& password) override;

    void KillLoginTimers() override;
    bool IsVisible() override;
    void ShowForReLogin(const QString& message, int demo) override;
    void RestoreAfterCancelledLogin() override;
    void OnTypeStates(int state) override;
    void PostServerTestDone() override;
    QWidget* Window() override;
    bool DisclaimerVisible() override;

private:
    CDlgLogin* Dialog() const;   // the existing dialog or null
    CDlgLogin* EnsureDialog();  // created when missing and the holder lives
};
