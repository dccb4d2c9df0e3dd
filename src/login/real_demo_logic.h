#pragma once
// The real/demo account service: the client's one contact with the dealer's
// configuration centre for phone accounts and for linking a customer's real
// and demo accounts. It serves the login windows (phone login, binding
// dialogs, activation check) and, through IRealDemoLogic, the session hub.
//
// Login data is the hub's record (GetRealDemoSwitchState().current); the
// password stays in memory. Requests run on workers this object owns and
// joins: each copies its inputs when it starts, so two requests never share
// inputs or reply state. What carries from one answer to the next (current
// accounts, uuid, platform customer id, activated flag, bind and new-demo
// state) sits behind one lock. Results reach their window as owned payloads
// on the UI thread; one for a window that is gone is freed.
#include "login/config_centre_answers.h"
#include "trade/hub/real_demo_logic.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

// The login dialog's delivery of a phone-login result (WM_USER+907).
using PhoneLoginDelivery = void (*)(QObject* window, std::unique_ptr<PhoneLoginResult> result);
// Posts kPhoneLoginResult with the record; a null window drops it.
void PostPhoneLoginResult(QObject* window, std::unique_ptr<PhoneLoginResult> result);

class CRealDemoLogic : public IRealDemoLogic {
public:
    CRealDemoLogic();
    ~CRealDemoLogic() override;  // joins the workers
    CRealDemoLogic(const CRealDemoLogic&) = delete;
    CRealDemoLogic& operator=(const CRealDemoLogic&) = delete;

    // The process's object, made on first use; DestroyInstance at exit.
    static CRealDemoLogic& Instance();
    static void DestroyInstance();

    // --- login data (UI thread) ---
    void SetLoginMode(int mode, const QString& text);
    // phone, account, password, real flag, login-by-phone flag. A login
    // without a phone forgets the platform customer id of an earlier phone
    // and the customer numbers of the earlier account.
    void SetLoginInfo(const QString& phone, const QString& account, const QString& password, int real = 1,
                      int byPhone = 0);
    QString GetPhone() const override;
    QString GetAccount() const;
    QString GetPassword() const;
    QString GetQueryPhone() const { return m_queryPhone; }
    int GetLoginMode() const;
    void SetCompanyId(int companyId) { m_companyId = companyId; }
    int GetCompanyId() const { return m_companyId; }
    void SetPhoneLoginDelivery(PhoneLoginDelivery delivery) { m_phoneLoginDelivery = delivery; }

    // --- requests (UI thread) ---
    // Starts a mode-0 query when the phone is a mobile number.
    void LoginByPhone(const QString& phone, const QString& password, QObject* window);
    // -1 (nothing started) for a phone that is not a mobile number or a mode
    // outside 0..4, else 0.
    int StartPhoneQuery(const QString& phone, const QString& password, int mode, QObject* window);
    // A binding dialog's binding: WM_USER+4301 (real) or +4302 (demo) to the
    // result window, wParam the parse result, a BindCustomerResult.
    void StartBinding(const QString& customerNumber, const QString& password, bool real, QObject* resultWindow);
    // A demo account for the phone identity; answered to the window of the
    // last phone query through the hub's newDemo callback.
    int StartNewDemoAccount(const QString& uuid, const QString& login, const QString& phone);
    // The account's activation; skipped (false) while no platform customer
    // id is known. Its outcome is applied on the UI thread when it arrives
    // (activated flag, CConfig::m_nProductType), then `done` gets the result.
    bool CheckAccountActivateTime(std::function<void(int result)> done = {});
    bool IsAccountActivated() const;
    uint32_t PlatformCustomerId() const;
    // The customer numbers the web login answers with, by environment.
    void SetCustomerNumber(bool demo, int64_t number);
    int64_t CustomerNumber(bool demo) const;

    // Requests still running.
    int Running() const { return m_running.load(); }

    // --- IRealDemoLogic (UI thread) ---
    void SetResultCallbacks(const RealDemoResultCallbacks& callbacks) override { m_callbacks = callbacks; }
    QString generanalloginconfigcenterurl(const QString& account, const QString& password, bool real) override;
    void StartConfigCentreDownload(const ConfigCentreDownload& request) override;
    void QueryBindAccount(const QString& phone, const QString& password, int queryType, QObject* replyWindow) override;
    void RequestNewDemoAccount(const QString& uuid, const QString& account, const QString& phone) override;
    void StartBindCustomer(const BindCustomerRequest& request) override;
    QString AccountPageParameters(int companyId, const QString& login, const QString& phone, const QString& prefix,
                                  const QString& uuid) override;
    QString FormatRealDemoError(const QString& code, const QString& message) const override;
    QString FormatBindError(const QString& code, const QString& message) const override;
    // The binding dialogs, run modally over the active window (binding_dialogs.cpp).
    int RunConfirmPassword(const ConfirmPasswordRequest& request) override;
    void RunBindDemoAccount(const std::vector<CustomerAccountInfo>& entries, const QString& loginAccount,
                            int resultCode, QObject* forwardTo) override;
    void RunBindRealAccount(const QString& account, const QString& password, const CustomerAccountInfo& firstEntry,
                            const QString& loginAccount, int resultCode, QObject* forwardTo) override;

    // One exchange with the centre (worker thread): 0 with the answer, -10
    // when the parameter could not be encrypted, else the HTTP client's code.
    struct CentreCall {
        std::string centreUrl;
        QString apiUser;
        std::string paramText;
    };
    static int postcenterurlparam(const CentreCall& call, std::string& answer);

private:
    struct Carried;
    struct PhoneQuery;
    struct Binding;

    void StartWorker(std::function<void()> work);
    void getcustomerbymobile(const PhoneQuery& q);
    void BindCustomer(const Binding& b);
    using NewDemoDelivery = void (*)(QObject*, std::unique_ptr<NewDemoAnswer>);
    void newdemoaccount(const std::string& url, const std::string& body, int company, QPointer<QObject> window,
                        NewDemoDelivery deliver);
    static void threaddownload(const std::string& url, uint32_t message, int queryType, QPointer<QObject> window,
                               const CentreTexts& texts);
    CentreCall NewCentreCall() const;

    mutable std::mutex m_lock;  // guards *m_carried
    std::unique_ptr<Carried> m_carried;

    // UI thread only.
    RealDemoResultCallbacks m_callbacks;
    PhoneLoginDelivery m_phoneLoginDelivery = nullptr;
    QPointer<QObject> m_askingWindow;
    QString m_queryPhone;
    QString m_loginModeText;
    int m_companyId = 1;

    std::mutex m_workersLock;
    std::list<std::thread> m_workers;
    std::set<std::thread::id> m_finished;  // workers that ended, joined at the next start
    std::atomic<int> m_running{0};
};
