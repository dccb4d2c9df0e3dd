#pragma once
// The three modal dialogs that bind an account to the customer's phone
// identity: the password confirmation of an account pair (CDlgConfirmPwd),
// the real account (CDlgBindRealAccount) and the choice of a demo account
// (CDLgBindDemoAccount). Each starts a binding on the account service with
// itself as the result window and waits for WM_USER+4301 / +4302; a
// confirmed binding goes to the opener's forward target (the session hub or
// the login dialog) as a SwitchLoginRequest with the same message, and the
// dialog ends with OK. Cancel or Escape means nothing was bound.
// UI thread only.
#include "platform/window_message.h"
#include "trade/hub/real_demo_logic.h"

#include <QDialog>
#include <QFont>
#include <QPointer>
#include <QString>

#include <functional>
#include <list>
#include <memory>
#include <vector>

class CMySkinRadioButton;
class CPngButtonEx;
class CSkinEdit;
class QScrollArea;
struct BindCustomerResult;
struct SwitchLoginRequest;

// Starts one binding: account number, password, real (else demo), result
// window. The account service's StartBinding unless a test sets another.
using BindingStarter =
    std::function<void(const QString& number, const QString& password, bool real, QObject* resultWindow)>;
void SetBindingStarterForTesting(BindingStarter starter);

class CBindingDialog : public platform::MessageWindow<QDialog> {
public:
    static constexpr uint32_t kOkMessage = platform::WM_USER + 111;
    static constexpr uint32_t kCancelMessage = platform::WM_USER + 112;
    static constexpr int kOkButtonId = 1;
    static constexpr int kCancelButtonId = 2011;
    static constexpr int kMaxPasswordLength = 64;

    // parent: the widget the dialog centres on; forwardTo: who receives the
    // confirmed binding (may differ from the parent).
    CBindingDialog(QWidget* parent, QObject* forwardTo, bool withPasswordEdit);
    ~CBindingDialog() override;

    void SetSituation(int situation) { m_nSituation = situation; }
    int Situation() const { return m_nSituation; }
    void SetPromptText(const QString& prompt);
    QString Prompt() const { return m_strPrompt; }
    QString ErrorText() const { return m_strError; }
    CPngButtonEx* OkButton() const { return m_pOk; }
    CPngButtonEx* CancelButton() const { return m_pCancel; }
    CSkinEdit* PasswordEdit() const { return m_pPassword; }

    // Title, buttons, size, centring; the dialog is ready to show or exec.
    void OnInitDialog();

    virtual void OnOkButton() = 0;

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    // WM_USER+4301 / +4302 posted to this dialog.
    virtual void OnBindingResult(const platform::WindowMessage& m) = 0;
    // Other messages of a derived dialog; 0 when not handled.
    virtual platform::LRESULT OnOtherMessage(const platform::WindowMessage&) { return 0; }
    virtual QSize InitialSize() const = 0;
    virtual void LayoutExtra(int /*width*/, int /*height*/) {}

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void LayoutControls();
    void keyPressEvent(QKeyEvent* event) override;

    // The trimmed password of the edit (empty without one).
    QString TypedPassword() const;
    void StartBinding(const QString& number, const QString& password, bool real);
    void SetErrorText(const QString& text);
    // A failed binding: the error under the password, the password selected.
    void ShowBindError(const platform::WindowMessage& m);
    // Posts the confirmed binding to the forward target and ends with OK.
    void ForwardAndAccept(uint32_t message, const SwitchLoginRequest* request);
    const QFont& DialogFont() const { return m_font; }
    QObject* ForwardTarget() const { return m_forwardTo.data(); }

    int m_nSituation = 0;
    QString m_strPrompt;
    QString m_strError;

private:
    QPointer<QObject> m_forwardTo;
    QFont m_font;
    CPngButtonEx* m_pOk = nullptr;
    CPngButtonEx* m_pCancel = nullptr;
    CSkinEdit* m_pPassword = nullptr;
};

// The password of an account pair; binds the real account first when asked.
class CDlgConfirmPwd : public CBindingDialog {
public:
    explicit CDlgConfirmPwd(QWidget* parent, QObject* forwardTo = nullptr);

    void SetDemoAccount(const QString& account) { m_strDemo = account; }
    void SetRealAccount(const QString& account) { m_strReal = account; }
    // 0 both numbers, 1 the real number, 2 the demo number; others keep the prompt.
    void SetPromptKind(int kind);
    // Set: OK binds the real account first.
    void SetBindReal(bool on) { m_bBindReal = on; }
    // Set: a success is reported as the real account.
    void SetReportReal(bool on) { m_bReportReal = on; }
    QString DemoAccount() const { return m_strDemo; }
    QString RealAccount() const { return m_strReal; }
    bool BindReal() const { return m_bBindReal; }
    bool ReportReal() const { return m_bReportReal; }

    void OnOkButton() override;

protected:
    void OnBindingResult(const platform::WindowMessage& m) override;
    QSize InitialSize() const override { return {320, 240}; }

private:
    QString m_strDemo, m_strReal, m_strSentPassword;
    bool m_bBindReal = false;
    bool m_bReportReal = false;
};

// The password of a real account; for 4103 and 4110 the demo account the
// customer is logged in with is bound after it.
class CDlgBindRealAccount : public CBindingDialog {
public:
    explicit CDlgBindRealAccount(QWidget* parent, QObject* forwardTo = nullptr);

    void SetRealAccount(const QString& account) { m_strReal = account; }
    void SetDemoAccount(const QString& account) { m_strDemo = account; }
    // The prompt naming the real account.
    void SetPrompt();

    void OnOkButton() override;

protected:
    void OnBindingResult(const platform::WindowMessage& m) override;
    QSize InitialSize() const override { return {325, 240}; }

private:
    QString m_strReal, m_strDemo, m_strSentPassword;
};

// The choice of one demo account, then its password through CDlgConfirmPwd.
// Up to ten accounts show at once; more scroll in a list of ten rows.
class CDLgBindDemoAccount : public CBindingDialog {
public:
    static constexpr int kFirstAccountId = 1500;
    static constexpr uint32_t kFirstAccountMessage = platform::WM_USER + 580;
    static constexpr int kVisibleAccounts = 10;
    // A longer list from the centre is cut here.
    static constexpr int kMaxAccounts = 1000;

    explicit CDLgBindDemoAccount(QWidget* parent, QObject* forwardTo = nullptr);

    void SetAccounts(const std::list<CustomerAccountInfo>& accounts);
    void SetAccounts(const std::vector<CustomerAccountInfo>& accounts);
    void SetRealAccount(const QString& account) { m_strReal = account; }
    int AccountCount() const { return static_cast<int>(m_accounts.size()); }
    CMySkinRadioButton* AccountButton(int index) const;
    // The account of the first checked button, or empty.
    QString ChosenAccount() const;
    void OnSelectAccount(int index);

    void OnOkButton() override;

protected:
    void OnBindingResult(const platform::WindowMessage& m) override;
    platform::LRESULT OnOtherMessage(const platform::WindowMessage& m) override;
    QSize InitialSize() const override;
    void LayoutExtra(int width, int height) override;

private:
    void CreateAccountButtons();

    QString m_strReal;
    std::vector<CustomerAccountInfo> m_accounts;
    std::vector<CMySkinRadioButton*> m_buttons;
    QScrollArea* m_pList = nullptr;
    QWidget* m_pListBody = nullptr;
};

// Situations of the account service in which the demo account is bound
// after the real one.
bool BindsRealFirst(int situation);
