#pragma once
// Stand-in of the login dialog until the login subsystem is built: a plain
// window saying so, which shows the account a link handed over.

#include "app/gui/app_services.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;

class LoginWindowStandIn : public QWidget {
    Q_OBJECT
public:
    explicit LoginWindowStandIn(QWidget* parent = nullptr);
    void Retranslate();
    void SetAccount(const QString& loginName);

private:
    QLabel* m_title = nullptr;
    QLabel* m_note = nullptr;
    QLabel* m_account = nullptr;
    QString m_loginName;
};

class LoginDialogStandIn : public ILoginDialogService {
public:
    ~LoginDialogStandIn() override;
    QWidget* GetLoginDlg(QWidget* mainWindow) override;
    void ResetForShow() override;
    void Show() override;
    void ApplyUrlLogin(const QString& language, const QString& accountType, const QString& loginName,
                       const QString& password) override;

    // What the last link filled in (the password is kept, never shown).
    QString m_language, m_accountType, m_loginName, m_password;
    int m_applyCount = 0;
    LoginWindowStandIn* Window() const { return m_window; }

private:
    QPointer<LoginWindowStandIn> m_window;
};
