#pragma once
// What the hub uses of the login subsystem's real/demo logic: the requests
// to the dealer's configuration centre, their answers, and the binding and
// password dialogs. Declared on the hub's side; the login subsystem
// implements it and registers it at start-up.
//
// Requests run on workers and answer only by posting to the reply window;
// the receiver owns the record. Everything else runs on the UI thread.
#include "platform/window_message.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

namespace realdemo {
// Messages the real/demo logic posts to the hub.
constexpr uint32_t kDemoToRealAnswer = 2032;    // BindingAnswer
constexpr uint32_t kRealToDemoAnswer = 2033;    // BindingAnswer
constexpr uint32_t kNewDemoAnswer = 2034;       // NewDemoAnswer
constexpr uint32_t kCentreDemoToReal = 8725;    // ConfigCentreReply, query type 2
constexpr uint32_t kCentreRealToDemo = 8726;    // ConfigCentreReply, query type 1
constexpr uint32_t kBindCustomerAnswer = 8727;  // BindingAnswer
constexpr uint32_t kCentreRegisterReal = 8728;  // ConfigCentreReply, query type 4

// Query types of the configuration centre.
constexpr int kQueryRealToDemo = 1;
constexpr int kQueryDemoToReal = 2;
constexpr int kQueryRegisterReal = 4;
}  // namespace realdemo

// A configuration-centre download's answer.
struct ConfigCentreReply : platform::MessagePayload {
    int result = 1;  // 200 when an HTTP answer came, 1 when the download failed
    int replyMessage = 0;
    int queryType = 0;
    QByteArray body;       // UTF-8 JSON text
    QByteArray errorText;  // never holds the password or the address's parameter
};

// One account of a phone identity as the configuration centre lists it.
struct CustomerAccountInfo {
    QString account;  // the customer number
    QString phone;
    QString uuid;     // empty for the accounts of the centre's context lists
    bool matchPassword = false;
    int kind = 0;  // 0 real, 1 demo
    int companyId = 0;
    uint32_t platformCustomerId = 0;
    bool ownAccount = false;  // the phone's own account, not one of the context lists
    QString phonePrefix;
};

// The centre's answer to a binding query or a binding.
struct BindingAnswer : platform::MessagePayload {
    int status = 0;
    QString account;
    QString password;  // kept only to hand to the switch
    QString uuid;
    int errorFlag = 0;
    QString errorCode;
    QString errorMessage;
    QString rawReply;  // set when the reply was not JSON
    QString rawDetail;
    int resultCode = 0;
    int skipQuestion = 0;
    bool matchPassword = false;  // of the real-to-demo answer itself
    std::vector<CustomerAccountInfo> entries;
};

struct NewDemoAnswer : platform::MessagePayload {
    int resultCode = 0;
    QString account;
    QString password;
    QString errorCode;
    QString errorMessage;
};

// The four plain functions the hub hands over: each posts its message with
// the record to the window (a null window drops the record).
struct RealDemoResultCallbacks {
    void (*demoToReal)(QObject* window, std::unique_ptr<BindingAnswer> answer) = nullptr;
    void (*realToDemo)(QObject* window, std::unique_ptr<BindingAnswer> answer) = nullptr;
    void (*newDemo)(QObject* window, std::unique_ptr<NewDemoAnswer> answer) = nullptr;
    void (*bindCustomer)(QObject* window, std::unique_ptr<BindingAnswer> answer) = nullptr;
};

struct ConfigCentreDownload {
    QString url;
    QPointer<QObject> replyWindow;
    uint32_t replyMessage = 0;
    int queryType = 0;
};

struct BindCustomerRequest {
    bool pendingNoRealAccount = true;
    int skipQuestion = 0;
    QString account;
    QString password;
    QPointer<QObject> replyWindow;
};

struct ConfirmPasswordRequest {
    QString realAccount;
    QString demoAccount;
    int resultCode = 0;
    int direction = 0;  // 0 demo to real (and bindings), 1 real to demo
    QString prompt;
    // Receives the confirmed binding as a SwitchLoginRequest (the hub).
    QPointer<QObject> forwardTo;
};

class IRealDemoLogic {
public:
    virtual ~IRealDemoLogic() = default;
    virtual void SetResultCallbacks(const RealDemoResultCallbacks& callbacks) = 0;
    // The centre's browser login address for that account (real: the
    // real-to-demo switch).
    virtual QString generanalloginconfigcenterurl(const QString& account, const QString& password, bool real) = 0;
    // Fetches the address on a worker and posts the reply message with a
    // ConfigCentreReply (wParam the query type).
    virtual void StartConfigCentreDownload(const ConfigCentreDownload& request) = 0;
    // The accounts bound to a phone; answered through demoToReal or realToDemo.
    virtual void QueryBindAccount(const QString& phone, const QString& password, int queryType,
                                  QObject* replyWindow) = 0;
    // A new demo account; answered through newDemo.
    virtual void RequestNewDemoAccount(const QString& uuid, const QString& account, const QString& phone) = 0;
    // Binds the current demo account; success comes back as a switch request.
    virtual void StartBindCustomer(const BindCustomerRequest& request) = 0;
    virtual QString GetPhone() const = 0;
    // The query text of the account-opening page.
    virtual QString AccountPageParameters(int companyId, const QString& login, const QString& phone,
                                          const QString& prefix, const QString& uuid) = 0;
    virtual QString FormatRealDemoError(const QString& code, const QString& message) const = 0;
    virtual QString FormatBindError(const QString& code, const QString& message) const = 0;

    // Modal dialogs. RunConfirmPassword returns 1 when the password was
    // confirmed and the binding posted. A confirmed binding reaches
    // forwardTo as a SwitchLoginRequest (platform::msg::SwitchLoginReal or
    // SwitchLoginDemo).
    virtual int RunConfirmPassword(const ConfirmPasswordRequest& request) = 0;
    virtual void RunBindDemoAccount(const std::vector<CustomerAccountInfo>& entries, const QString& loginAccount,
                                    int resultCode, QObject* forwardTo) = 0;
    virtual void RunBindRealAccount(const QString& account, const QString& password,
                                    const CustomerAccountInfo& firstEntry, const QString& loginAccount,
                                    int resultCode, QObject* forwardTo) = 0;
};

// The registered logic; null until one is registered.
IRealDemoLogic* GetRealDemoLogic();
void RegisterRealDemoLogic(IRealDemoLogic* logic);
// The four callbacks posting 2032, 2033, 2034 and 8727.
RealDemoResultCallbacks HubRealDemoCallbacks();

// What an account switch reads and leaves of the real/demo logic: the login
// it starts, the phone-login mode, and the flags the binding requests leave
// for the hub's switch messages. One per process; UI thread only.
struct RealDemoSwitchState {
    // Non-zero while the user logged in by phone.
    int phoneLoginMode = 0;
    // Left by the bind-customer request when the user has no real account:
    // the next demo-switch message opens the real-account page instead.
    bool pendingNoRealAccount = false;
    int skipQuestion = 0;
    // Busy words of the two binding requests; the hub clears them when their
    // switch message arrives.
    int statusWord[2] = {0, 0};

    // The login an account switch starts. The password stays in memory only.
    struct CurrentLogin {
        QString phone, account, password;
        int real = 0;
        int mode = 0;
    };
    CurrentLogin current;
    void SetCurrentLogin(const QString& phone, const QString& account, const QString& password, int real, int mode)
    {
        current = {phone, account, password, real, mode};
    }
};
RealDemoSwitchState& GetRealDemoSwitchState();
