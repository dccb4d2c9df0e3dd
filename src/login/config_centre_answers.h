#pragma once
// The configuration centre's answers read into this service's records: the
// phone-account query with its account lists and situation, the completions
// of its five modes, the binding, the two forms of the demo-account answer
// and the activation check. Every answer is outside input: a wrong type
// reads as missing, nothing throws. Pure functions; safe on any thread.
#include "trade/hub/real_demo_logic.h"

#include "platform/window_message.h"

#include <QString>

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>

namespace realdemo {
// Messages of this service to the login windows.
constexpr uint32_t kPhoneLoginResult = platform::WM_USER + 907;  // PhoneLoginResult
constexpr uint32_t kBindRealResult = platform::WM_USER + 4301;   // BindCustomerResult, wParam the parse result
constexpr uint32_t kBindDemoResult = platform::WM_USER + 4302;   // BindCustomerResult, wParam the parse result

// The modes of a phone-account query; the hub's query types are modes 1, 2 and 4.
constexpr int kModePhoneLogin = 0;
constexpr int kModeRealToDemo = 1;
constexpr int kModeDemoToReal = 2;
constexpr int kModeRelatedReal = 3;
constexpr int kModeRelatedDemo = 4;
}  // namespace realdemo

// Library texts the answers carry, read on the UI thread before a request starts.
struct CentreTexts {
    QString noAnswer;  // 26057
    QString network;   // 26264
    static CentreTexts Load();
};

struct PhoneAccountLists {
    std::list<CustomerAccountInfo> ownReal, ownDemo, realList, demoList;
    void Clear() { ownReal.clear(), ownDemo.clear(), realList.clear(), demoList.clear(); }
};

// What one phone-account answer holds besides its lists.
struct PhoneAccountAnswer {
    PhoneAccountLists lists;
    bool hasOwnObject = false;  // "result"."result" was an object
    std::string uuid, mobilePhone;
    uint32_t platformCustomerId = 0;
    std::string errorCode, errorMessage;
};

// -1 not JSON, 1 the centre refused the call, 2 the query failed (lists
// empty), 5 answered with an error object, 0 answered.
int parsephoneaccountjson(std::string_view answer, const QString& noAnswerText, PhoneAccountAnswer& out);

// 4100..4114 from the sizes of the four lists.
int ComputeAccountSituation(size_t ownReal, size_t ownDemo, size_t realList, size_t demoList);
int ComputeAccountSituation(const PhoneAccountLists& lists);

// The current real and demo account, carried from answer to answer: an
// answer without own accounts leaves the previous ones.
struct CurrentAccounts {
    CustomerAccountInfo real, demo;
    void Refresh(const PhoneAccountLists& lists);
};

// The answer to a phone login (mode 0), as the login dialog reads it.
struct PhoneLoginResult : platform::MessagePayload {
    int environment = 0;  // 1 when the phone has an own real account
    int loginByPhone = 1;
    std::string account;
    std::string password;
    int status = 0;  // 16, 512, 2048, 4096 or 4098
    bool passwordMatches = false;
    int queryResult = 0;
    std::string errorCode, errorMessage;
    int networkResultCode = 0;  // 3000 when the transport worked
    std::string networkErrorText;
    bool realPasswordMatches = false, demoPasswordMatches = false;
    int situation = 0;
    std::string realAccount, demoAccount;
};

// A binding requested by a binding dialog (also the state kept between bindings).
struct BindCustomerResult : platform::MessagePayload {
    bool isReal = false;
    int bindResult = -1;  // 0 bound
    std::string customerNumber;
    std::string password;
    std::string errorCode, errorMessage;
    std::string uuid, mobilePhone;
    bool passwordMatches = false;
};

// How one query ended, beside its lists.
struct PhoneQueryOutcome {
    int result = 0;  // 0, a transport code, -10 or the parse result
    bool transportFailed = false;
    std::string errorCode, errorMessage;
    int networkResultCode = 3000;
    std::string networkErrorText;
    std::string uuid;
    std::string queryPhone, queryPassword;
};

std::unique_ptr<PhoneLoginResult> OnLoginByPhoneResult(const PhoneQueryOutcome& q, const PhoneAccountLists& lists,
                                                     const CurrentAccounts& current);
// Modes 1 (real to demo), 2 (demo to real), 3 and 4 (related real accounts),
// as the hub's binding answers; the situation is the answer's resultCode.
std::unique_ptr<BindingAnswer> querydemobyreal(const PhoneQueryOutcome& q, const PhoneAccountLists& lists,
                                                  const CurrentAccounts& current);
std::unique_ptr<BindingAnswer> QueryRealForDemo(const PhoneQueryOutcome& q, const PhoneAccountLists& lists,
                                                  const CurrentAccounts& current);
// Entries of the real customer list with exactly this phone.
size_t CountRealAccountsOfPhone(const PhoneAccountLists& lists, const std::string& phone);
std::unique_ptr<BindingAnswer> OnRelatedAccountsResult(const PhoneQueryOutcome& q, const PhoneAccountLists& lists);

// -1 not JSON, -3 the centre refused the call, -2 no result object, -5 an
// error object with a code or message, else 0 bound or -1. Updates the state
// as far as the answer goes.
int ParseBindCustomerJson(std::string_view answer, BindCustomerResult& state);

// Demo creation, companies 1 and 8: 255 not JSON, 254 refused, 253 no
// account object, 252 an account number of another type, 0 made.
int parsenewdemojson(std::string_view answer, NewDemoAnswer& state);
// Company 2: 255 not JSON, 254 no code, 253 refused or no account, 0 made.
int parsenewdemojson2(std::string_view answer, NewDemoAnswer& state);

struct ActivationOutcome {
    bool answered = false;   // the centre answered with an account list
    bool activated = false;  // its first account has an activation time
    std::string errorMessage;
};
// -1 not JSON, 1 refused or no account list, 2 answered.
int parseAccountActivateTimeInfoJsonResult(std::string_view answer, const QString& noAnswerText, ActivationOutcome& out);
