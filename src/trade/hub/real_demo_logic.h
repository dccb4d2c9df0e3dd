#pragma once
// The real/demo account logic as the session hub sees it: the login an
// account switch starts, the phone-login mode, and the flags the binding
// requests leave for the hub. The login subsystem derives from it, adds its
// configuration-centre requests and registers its object; until then a
// plain one keeps the values.
#include <QString>

#include <memory>

class CRealDemoLogic {
public:
    virtual ~CRealDemoLogic() = default;

    // Remembers the login an account switch starts; `real` 1 for the real account.
    virtual void SetCurrentLogin(const QString& phone, const QString& account, const QString& password, int real,
                                 int mode);
    // The phone of the current phone or real/demo login.
    virtual QString GetPhone() const { return phone_; }
    void SetPhone(const QString& phone) { phone_ = phone; }

    // Non-zero while the user logged in by phone.
    int phoneLoginMode = 0;
    // Left by the bind-customer request when the user has no real account:
    // the next demo-switch message opens the real-account page instead.
    bool pendingNoRealAccount = false;
    int skipQuestion = 0;
    // Busy words of the two binding requests; the hub clears them when their
    // switch message arrives.
    int statusWord[2] = {0, 0};

    // What SetCurrentLogin remembered. The password stays in memory only.
    struct CurrentLogin {
        QString phone, account, password;
        int real = 0;
        int mode = 0;
    };
    const CurrentLogin& currentLogin() const { return current_; }

private:
    QString phone_;
    CurrentLogin current_;
};

// The process's object, created on first use.
CRealDemoLogic* GetRealDemoLogic();
// Replaces the process's object (the login subsystem at start-up, tests).
void SetRealDemoLogic(std::unique_ptr<CRealDemoLogic> logic);
