/*
 * Asks the configuration centre over HTTP to look up, link and create a phone user's real and demo
 * accounts and to check activation. A call on the UI thread copies settings, texts, callbacks and
 * inputs into a request, which StartWorker runs on its own thread. The worker posts it, parses the
 * reply, merges what later requests need into the carried state under m_lock and builds a record.
 * OnUiThread queues that record, so windows and the shared switch state are touched from the UI
 * thread. A phone query comes before a new demo account or an activation check, which use the
 * window and customer id it leaves behind.
 */
#include "login/real_demo_logic.h"

#include "login/config_centre_request.h"
#include "trade/hub/account_switch_request.h"

#include "app/config/client_config.h"
#include "app/crypto/aes.h"
#include "app/config/config.h"
#include "app/http/http_client.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "platform/thread_signal_stack.h"

#include <QCoreApplication>
#include <QDateTime>

#include <json/writer.h>

#include <curl/curl.h>

namespace {

// These paths go into BuildInvokeParamText, not into the posted address: postcenterurlparam sends
// all three to the same /invokeApi/invoke endpoint.
const char* const kApiQueryByPhone = "/related_account/getCustomerByMobileNoAndPassword";
const char* const kApiBindCustomer = "/related_account/bindCustomer";
const char* const kApiActivateTime = "/account_ro/getAccountInfoActivateTimeByQmr7CustomerId";

std::string ToUtf8(const QString& s)
{
    return s.toStdString();
}

int64_t UtcSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

// Nothing is cached here, so a changed setting reaches the next request, while a request already
// started keeps the value it copied.
QString ReadPhoneAccount(const char* key)
{
    return GetClientConfig()->ReadString(QStringLiteral("PhoneAccount"), QLatin1String(key));
}
QString GetPhoneAccountCenterUrl()
{
    return ReadPhoneAccount("CenterUrl");
}
QString GetPhoneAccountWebUrl()
{
    return ReadPhoneAccount("WebUrl");
}
QString GetPhoneAccountLoginName()
{
    return ReadPhoneAccount("LoginName");
}

// Hands a record to `deliver` on the UI thread. When the application is
// gone or the call is dropped, the record is freed with it.
template <class Record, class Deliver>
void OnUiThread(std::unique_ptr<Record> record, Deliver deliver)
{
    // The record is still owned by the parameter at this point, so returning early frees it.
    QObject* app = QCoreApplication::instance();
    if (!app)
        return;
    // The extra shared_ptr keeps the closure copyable, which a captured unique_ptr would prevent.
    // The closure is mutable because it moves the record out of the holder, so it can deliver only
    // once.
    auto held = std::make_shared<std::unique_ptr<Record>>(std::move(record));
    QMetaObject::invokeMethod(
        app, [held, deliver]() mutable { deliver(std::move(*held)); }, Qt::QueuedConnection);
}

// Lets a log line tell whether a value is present without writing the value itself.
const char* SetOrEmpty(const std::string& s)
{
    return s.empty() ? "empty" : "set";
}

// Created and deleted without a lock, so Instance's first call and DestroyInstance must not run at
// the same time on different threads.
CRealDemoLogic* g_instance = nullptr;

}  // namespace

// The braces fill the struct by position, so the two texts must stay in the order its fields are
// declared. Callers load them before starting a worker, which then works on its own copy.
CentreTexts CentreTexts::Load()
{
    return {LoadTextRes(26057), LoadTextRes(26264)};
}

// Matches the PhoneLoginDelivery signature, so it can be handed to SetPhoneLoginDelivery. With a
// null window the record is freed on return.
void PostPhoneLoginResult(QObject* window, std::unique_ptr<PhoneLoginResult> result)
{
    if (window)
        platform::PostWindowMessage(window, realdemo::kPhoneLoginResult, 0, 0, std::move(result));
}

// State that outlives a single answer. Workers and the UI thread both use it, so every access
// holds m_lock, and records for the windows are copied out of it instead of pointing into it.
struct CRealDemoLogic::Carried {
    CurrentAccounts current;
    std::string uuid;
    // 0 means that no id is known, which makes CheckAccountActivateTime decline to start.
    uint32_t platformCustomerId = 0;
    int64_t customerNumber[2] = {0, 0};  // real, demo
    int activated = 0;
    BindCustomerResult bind;
    NewDemoAnswer newDemo;
    // Written by each phone query, even a failed one, and preferred by StartNewDemoAccount over
    // the phone it is given.
    std::string lastQueryPhone;
};

// Inputs of one phone query, filled completely before the worker starts and only read afterwards.
// The worker's closure shares ownership, so the object lives until the query ends.
struct CRealDemoLogic::PhoneQuery {
    std::string phone, password;
    int mode = 0;
    int companyId = 1;
    QPointer<QObject> window;
    CentreCall call;
    CentreTexts texts;
    RealDemoResultCallbacks callbacks;
    PhoneLoginDelivery phoneLoginDelivery = nullptr;
};

// Inputs of one binding. forHub selects how the result travels: a message to a dialog when false,
// a switch request or a failure callback when true.
struct CRealDemoLogic::Binding {
    std::string customerNumber, password;
    bool real = false;
    bool forHub = false;  // the hub's binding of the current demo account
    QPointer<QObject> window;
    CentreCall call;
    CentreTexts texts;
    RealDemoResultCallbacks callbacks;
};

CRealDemoLogic::CRealDemoLogic() : m_carried(std::make_unique<Carried>()) {}

CRealDemoLogic::~CRealDemoLogic()
{
    // The list is swapped out so that the joins run without m_workersLock. Each worker takes that
    // lock as its last step, so joining while holding it would deadlock.
    std::list<std::thread> workers;
    {
        std::lock_guard lock(m_workersLock);
        workers.swap(m_workers);
    }
    // Workers use `this`, so the members must survive until all of them have ended; destruction
    // can therefore last as long as the slowest exchange. Closures already queued for the UI
    // thread do not capture `this` and may run later.
    for (std::thread& t : workers)
        if (t.joinable())
            t.join();
}

CRealDemoLogic& CRealDemoLogic::Instance()
{
    if (!g_instance)
        g_instance = new CRealDemoLogic;
    return *g_instance;
}

void CRealDemoLogic::DestroyInstance()
{
    // Waits for running workers through the destructor. Clearing the pointer afterwards lets a
    // later Instance call build a fresh object.
    delete g_instance;
    g_instance = nullptr;
}

void CRealDemoLogic::StartWorker(std::function<void()> work)
{
    // Counted before the thread exists, so Running includes the request as soon as this call
    // returns.
    ++m_running;
    std::lock_guard lock(m_workersLock);
    // Workers that ended are joined here; the rest at destruction.
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        // A listed id means the worker has finished its work and released m_workersLock, since it
        // adds the id under that lock. The join below then waits only for the thread to exit, and
        // holding the lock here cannot deadlock.
        if (it->joinable() && m_finished.count(it->get_id())) {
            // Erase before joining: after join, get_id returns the empty id, and the old one would
            // stay in the set. The system may give that id to a new thread, which would then be
            // taken for finished while still running.
            m_finished.erase(it->get_id());
            it->join();
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
    // The new thread may finish at once, but it has to wait for the lock held here before it can
    // report itself, so its list entry is in place by then.
    m_workers.emplace_back([this, work = std::move(work)] {
        platform::EnsureThreadSignalStack();
        work();
        std::lock_guard done(m_workersLock);
        m_finished.insert(std::this_thread::get_id());
        --m_running;
    });
}

// ---------------------------------------------------------------- login data

void CRealDemoLogic::SetLoginMode(int mode, const QString& text)
{
    GetRealDemoSwitchState().phoneLoginMode = mode;
    m_loginModeText = text;
}

// With a phone given, the carried id and customer numbers stay, so the id that a phone query
// brought is still there for the activation check after login.
void CRealDemoLogic::SetLoginInfo(const QString& phone, const QString& account, const QString& password, int real,
                                  int byPhone)
{
    GetRealDemoSwitchState().SetCurrentLogin(phone, account, password, real, byPhone);
    if (phone.isEmpty()) {
        // An account-number login: no phone identity, no activation check,
        // and no customer number of the account logged in before.
        std::lock_guard lock(m_lock);
        m_carried->platformCustomerId = 0;
        m_carried->customerNumber[0] = m_carried->customerNumber[1] = 0;
    }
}

QString CRealDemoLogic::GetPhone() const
{
    return GetRealDemoSwitchState().current.phone;
}
QString CRealDemoLogic::GetAccount() const
{
    return GetRealDemoSwitchState().current.account;
}
QString CRealDemoLogic::GetPassword() const
{
    return GetRealDemoSwitchState().current.password;
}
int CRealDemoLogic::GetLoginMode() const
{
    return GetRealDemoSwitchState().phoneLoginMode;
}

bool CRealDemoLogic::IsAccountActivated() const
{
    std::lock_guard lock(m_lock);
    return m_carried->activated != 0;
}

uint32_t CRealDemoLogic::PlatformCustomerId() const
{
    std::lock_guard lock(m_lock);
    return m_carried->platformCustomerId;
}

void CRealDemoLogic::SetCustomerNumber(bool demo, int64_t number)
{
    std::lock_guard lock(m_lock);
    // Slot 0 is the real account and slot 1 the demo one, the same order as statusWord in the
    // switch state.
    m_carried->customerNumber[demo ? 1 : 0] = number;
}

int64_t CRealDemoLogic::CustomerNumber(bool demo) const
{
    std::lock_guard lock(m_lock);
    return m_carried->customerNumber[demo ? 1 : 0];
}

// ---------------------------------------------------------------- the centre

CRealDemoLogic::CentreCall CRealDemoLogic::NewCentreCall() const
{
    CentreCall call;
    call.centreUrl = ToUtf8(GetPhoneAccountCenterUrl());
    call.apiUser = GetPhoneAccountLoginName();
    return call;
}

// Writes to `answer` only when it returns 0; on failure the caller's string is unchanged. Callers
// treat any other code, including -10 for a failed encryption, as a network failure.
int CRealDemoLogic::postcenterurlparam(const CentreCall& call, std::string& answer)
{
    const std::optional<std::string> param = EncryptCenterParam(call.paramText, call.apiUser);
    if (!param) {
        WriteLog(1, "logic:postcenterurlparam encrypt NULL.");
        return -10;
    }
    // Only the login name is URL-encoded here. The encrypted parameter is appended just as
    // EncryptCenterParam returned it.
    const std::string body = "loginName=" + UrlEncodeText(ToUtf8(call.apiUser)) + "&param=" + *param;
    const std::string url = call.centreUrl + "/invokeApi/invoke";
    WriteLog(1, "posturl:[%s]", url.c_str());
    std::string reply;
    int length = 0;
    const int rc = GetHttpClient()->HttpRequest({}, url, body, reply, length, true, true, false);
    if (rc != 0) {
        WriteLog(1, "posturl:error[%d]", rc);
        return rc;
    }
    answer = std::move(reply);
    WriteLog(1, "[realdemo] logic::postrecenterurlparam len=%d", length);
    return 0;
}

// Only builds the address and sends nothing. The company id and the time are those of this call.
// If an empty result is passed on to StartConfigCentreDownload, the window there gets a failed
// reply.
QString CRealDemoLogic::generanalloginconfigcenterurl(const QString& account, const QString& password, bool real)
{
    WriteLog(1, "[realdemo] logic::generanalloginconfigcenterurl account=%s,breal=%d", ToUtf8(account).c_str(),
             real ? 1 : 0);
    const QString url = BuildConfigCentreLoginUrl(GetConfig()->GetWebApiUrl(), GetPhoneAccountLoginName(), account,
                                                  password, real, m_companyId, UtcSeconds());
    if (url.isEmpty())
        WriteLog(1, "[realdemo] logic::generanalloginconfigcenterurl no address (base or key unusable)");
    return url;
}

// ---------------------------------------------------------------- phone query

void CRealDemoLogic::LoginByPhone(const QString& phone, const QString& password, QObject* window)
{
    // A phone login starts without the id of an earlier identity.
    {
        std::lock_guard lock(m_lock);
        m_carried->platformCustomerId = 0;
    }
    // A number that is refused here ends the call without any delivery to the window, and the
    // earlier identity's id has already been dropped by then.
    if (!IsMobileNumber(phone))
        return;
    StartPhoneQuery(phone, password, realdemo::kModePhoneLogin, window);
}

void CRealDemoLogic::QueryBindAccount(const QString& phone, const QString& password, int queryType,
                                      QObject* replyWindow)
{
    // When the query does start, the answer arrives later through getcustomerbymobile. When it
    // does not, the callback below runs directly inside this call, before it returns, so the
    // caller must be ready for it.
    if (StartPhoneQuery(phone, password, queryType, replyWindow) != 0) {
        WriteLog(1, "[realdemo] logic::querybindaccount not started: phone %s, type=%d",
                 MaskPhone(ToUtf8(phone)).c_str(), queryType);
        // The hub waits for an answer: a failed one, so it shows the reason.
        auto answer = std::make_unique<BindingAnswer>();
        answer->errorFlag = 1;
        answer->errorMessage = CentreTexts::Load().noAnswer;
        // Picks the same callback the worker would have used for this type; types other than the
        // two cross-queries fall to bindCustomer.
        auto deliver = queryType == realdemo::kModeRealToDemo   ? m_callbacks.realToDemo
                       : queryType == realdemo::kModeDemoToReal ? m_callbacks.demoToReal
                                                                : m_callbacks.bindCustomer;
        if (deliver && replyWindow)
            deliver(replyWindow, std::move(answer));
    }
}

int CRealDemoLogic::StartPhoneQuery(const QString& phone, const QString& password, int mode, QObject* window)
{
    // Checked before any member changes, so a refused call leaves the phone and window of the last
    // accepted query in place. Modes 0 to 4 pass; -1 or 5 is refused.
    if (!IsMobileNumber(phone) || mode < realdemo::kModePhoneLogin || mode > realdemo::kModeRelatedDemo)
        return -1;
    m_queryPhone = phone;
    // Remembered for StartNewDemoAccount, which takes no window of its own and answers to this
    // one.
    m_askingWindow = window;
    auto q = std::make_shared<PhoneQuery>();
    q->phone = ToUtf8(phone);
    q->password = ToUtf8(password);
    q->mode = mode;
    q->companyId = m_companyId;
    q->window = window;
    q->call = NewCentreCall();
    // Set after `call` is assigned, because that assignment replaces the whole struct, parameter
    // text included. The text holds the password in the clear until postcenterurlparam encrypts
    // it.
    q->call.paramText =
        BuildInvokeParamText({{"mobileNo", q->phone}, {"mobilePrefix", "86"}, {"password", q->password}},
                             kApiQueryByPhone, UtcSeconds());
    q->texts = CentreTexts::Load();
    q->callbacks = m_callbacks;
    q->phoneLoginDelivery = m_phoneLoginDelivery;
    StartWorker([this, q] { getcustomerbymobile(*q); });
    return 0;
}

// Runs on a worker. One number, r, carries the outcome throughout: first the exchange's code,
// then, if that was 0, the parser's result. Only a 0 from both counts as success.
void CRealDemoLogic::getcustomerbymobile(const PhoneQuery& q)
{
    WriteLog(1, "[realdemo] logic::getcustomerbymobile phone=%s, companyid=%d", MaskPhone(q.phone).c_str(),
             q.companyId);
    std::string answer;
    int r = postcenterurlparam(q.call, answer);
    PhoneQueryOutcome o;
    o.queryPhone = q.phone;
    o.queryPassword = q.password;
    PhoneAccountAnswer parsed;
    if (r == 0) {
        r = parsephoneaccountjson(answer, q.texts.noAnswer, parsed);
        o.errorCode = parsed.errorCode;
        o.errorMessage = parsed.errorMessage;
        if (r == -1 || r == 1)
            WriteLog(1, "[realdemo] logic::parsephoneaccountjson error ret=%d len=%zu", r, answer.size());
    } else {
        // The code is shifted by 3000 for the outcome, while r keeps the plain value: an HTTP
        // client code of 7 gives 3007, and the encryption failure -10 gives 2990.
        o.transportFailed = true;
        o.networkResultCode = r + 3000;
        o.networkErrorText = FormatNetworkError(q.texts.network, r);
    }
    o.result = r;
    WriteLog(1, "[realdemo] logic::getcustomerbymobile  ret=[%d]", r);

    CurrentAccounts current;
    {
        // Merging and copying share one lock hold, so another query's worker cannot change the
        // accounts or uuid between the two steps. The copies let the record builders below run
        // without the lock.
        std::lock_guard lock(m_lock);
        // An answer without its own customer object leaves the uuid and id of an earlier answer
        // standing, and o.uuid then receives that earlier uuid.
        if (parsed.hasOwnObject) {
            m_carried->uuid = parsed.uuid;
            m_carried->platformCustomerId = parsed.platformCustomerId;
        }
        m_carried->current.Refresh(parsed.lists);
        m_carried->lastQueryPhone = q.phone;
        current = m_carried->current;
        o.uuid = m_carried->uuid;
    }
    const PhoneAccountLists& lists = parsed.lists;
    const QString centrePhone = QString::fromStdString(parsed.mobilePhone);
    // The login data is the hub's record, written on the UI thread.
    auto applyLoginData = [centrePhone](int mode, int result) {
        RealDemoSwitchState& state = GetRealDemoSwitchState();
        if (!centrePhone.isEmpty())
            state.current.phone = centrePhone;
        if (mode == realdemo::kModePhoneLogin)
            state.current.mode = result == 0 ? 1 : 0;
    };

    QPointer<QObject> window = q.window;
    switch (q.mode) {
    case realdemo::kModePhoneLogin: {
        auto record = OnLoginByPhoneResult(o, lists, current);
        // Logged before the hand-over, since OnUiThread takes the record and leaves this pointer
        // null.
        WriteLog(1,
                 "[realdemo] logic::loginbyphone callback envreal=%d,loginbyphone=%d,status=%d,acc=%s,errcode=%s,"
                 "errmsg=%s",
                 record->environment, record->loginByPhone, record->status, record->account.c_str(),
                 record->errorCode.c_str(), record->errorMessage.c_str());
        const PhoneLoginDelivery deliver = q.phoneLoginDelivery;
        OnUiThread(std::move(record), [window, deliver, applyLoginData, r](std::unique_ptr<PhoneLoginResult> rec) {
            // Applied before the delivery so that the window's handler already sees the new login
            // data, and applied even when the window is gone.
            applyLoginData(realdemo::kModePhoneLogin, r);
            if (window && deliver)
                deliver(window.data(), std::move(rec));
        });
        return;
    }
    case realdemo::kModeRealToDemo:
    case realdemo::kModeDemoToReal:
    case realdemo::kModeRelatedReal:
    case realdemo::kModeRelatedDemo: {
        std::unique_ptr<BindingAnswer> record;
        // Set together with the record in each branch, so a record always goes to the callback
        // meant for its mode.
        void (*deliver)(QObject*, std::unique_ptr<BindingAnswer>) = nullptr;
        if (q.mode == realdemo::kModeRealToDemo) {
            record = querydemobyreal(o, lists, current);
            deliver = q.callbacks.realToDemo;
            WriteLog(1, "[realdemo] logic::querydemobyreal acc=%s,status=%d,uuid=%s,errcode=%s,errmsg=%s",
                     ToUtf8(record->account).c_str(), record->status, SetOrEmpty(o.uuid), o.errorCode.c_str(),
                     o.errorMessage.c_str());
        } else if (q.mode == realdemo::kModeDemoToReal) {
            record = QueryRealForDemo(o, lists, current);
            deliver = q.callbacks.demoToReal;
            WriteLog(1, "[realdemo] logic::querydemobyreal acc=%s,status=%d", ToUtf8(record->account).c_str(),
                     record->status);
        } else {
            // Both related-account modes share this branch and need no snapshot of the current
            // accounts. They answer through the same callback that reports a failed hub binding.
            record = OnRelatedAccountsResult(o, lists);
            deliver = q.callbacks.bindCustomer;
            WriteLog(1, "[realdemo] logic::relatedaccounts status=%d,count=%d", record->status,
                     static_cast<int>(record->entries.size()));
        }
        const int mode = q.mode;
        OnUiThread(std::move(record), [window, deliver, applyLoginData, mode, r](std::unique_ptr<BindingAnswer> rec) {
            applyLoginData(mode, r);
            if (window && deliver)
                deliver(window.data(), std::move(rec));
        });
        return;
    }
    // Not reached through StartPhoneQuery, which lets in only the modes handled above.
    default: return;
    }
}

// ---------------------------------------------------------------- binding

void CRealDemoLogic::StartBinding(const QString& customerNumber, const QString& password, bool real,
                                  QObject* resultWindow)
{
    auto b = std::make_shared<Binding>();
    b->customerNumber = ToUtf8(customerNumber);
    b->password = ToUtf8(password);
    b->real = real;
    b->window = resultWindow;
    b->call = NewCentreCall();
    b->call.paramText = BuildInvokeParamText({{"customerNumber", b->customerNumber},
                                              {"tradeEnvironment", real ? "REAL" : "DEMO"},
                                              {"password", b->password}},
                                             kApiBindCustomer, UtcSeconds());
    b->texts = CentreTexts::Load();
    b->callbacks = m_callbacks;
    // Set on the UI thread before the worker starts, so the binding is marked as under way before
    // any result can arrive.
    GetRealDemoSwitchState().statusWord[real ? 0 : 1] = 1;
    WriteLog(1, "[realdemo]: post request BindCustomer %s acc=%s", real ? "real" : "demo", b->customerNumber.c_str());
    StartWorker([this, b] { BindCustomer(*b); });
}

// The hub's variant of StartBinding, fixed to the demo environment. The two flags stored here stay
// set if the binding succeeds and are cleared in BindCustomer's failure path.
void CRealDemoLogic::StartBindCustomer(const BindCustomerRequest& request)
{
    RealDemoSwitchState& state = GetRealDemoSwitchState();
    state.pendingNoRealAccount = request.pendingNoRealAccount;
    state.skipQuestion = request.skipQuestion;
    auto b = std::make_shared<Binding>();
    b->customerNumber = ToUtf8(request.account);
    b->password = ToUtf8(request.password);
    b->real = false;
    b->forHub = true;
    b->window = request.replyWindow;
    b->call = NewCentreCall();
    b->call.paramText = BuildInvokeParamText(
        {{"customerNumber", b->customerNumber}, {"tradeEnvironment", "DEMO"}, {"password", b->password}},
        kApiBindCustomer, UtcSeconds());
    b->texts = CentreTexts::Load();
    b->callbacks = m_callbacks;
    state.statusWord[1] = 1;
    StartWorker([this, b] { BindCustomer(*b); });
}

// Runs on a worker for both kinds of binding. r is the parser's result and stays -1 when the
// exchange itself failed, so receivers need to test only one value.
void CRealDemoLogic::BindCustomer(const Binding& b)
{
    std::string answer;
    const int rc = postcenterurlparam(b.call, answer);
    int r = -1;
    auto record = std::make_unique<BindCustomerResult>();
    {
        std::lock_guard lock(m_lock);
        if (rc == 0)
            r = ParseBindCustomerJson(answer, m_carried->bind);
        *record = m_carried->bind;
    }
    record->isReal = b.real;
    record->customerNumber = b.customerNumber;
    record->password = b.password;
    if (rc != 0) {
        // The reason of this failure, not the previous answer's.
        record->bindResult = -1;
        record->errorCode = "0";
        record->errorMessage = FormatNetworkError(b.texts.network, rc);
    }
    WriteLog(1, "[realdemo] logic::bindcustomer %s ret=%d,errcode=%s", b.real ? "real" : "demo", r,
             record->errorCode.c_str());
    QPointer<QObject> window = b.window;
    if (!b.forHub) {
        const uint32_t message = b.real ? realdemo::kBindRealResult : realdemo::kBindDemoResult;
        // r is widened through the signed LPARAM first, so a result of -1 keeps its sign and casts
        // back to -1 in the window's handler.
        OnUiThread(std::move(record), [window, message, r](std::unique_ptr<BindCustomerResult> rec) {
            if (window)
                platform::PostWindowMessage(window.data(), message,
                                            static_cast<platform::WPARAM>(static_cast<platform::LPARAM>(r)), 0,
                                            std::move(rec));
        });
        return;
    }
    // Copied out of b, which the worker may already have released when the queued closure runs.
    auto deliverFailure = b.callbacks.bindCustomer;
    OnUiThread(std::move(record), [window, r, deliverFailure](std::unique_ptr<BindCustomerResult> rec) {
        RealDemoSwitchState& state = GetRealDemoSwitchState();
        if (r == 0) {
            // The login uses the number and password that were sent, joined with the phone and
            // uuid from the centre's answer. It is posted to the window, so the switch happens
            // after this closure has returned.
            auto request = std::make_unique<SwitchLoginRequest>();
            request->real = 0;
            request->account = QString::fromStdString(rec->customerNumber);
            request->password = QString::fromStdString(rec->password);
            request->phone = QString::fromStdString(rec->mobilePhone);
            request->uuid = QString::fromStdString(rec->uuid);
            if (window)
                platform::PostWindowMessage(window.data(), platform::msg::SwitchLoginDemo, 0, 0, std::move(request));
            return;
        }
        // Nothing to switch to: the hub hides its waiting box and shows why.
        state.pendingNoRealAccount = false;
        // The flags are reset before the window is tested, so a hub window that has closed does
        // not leave a binding marked as pending.
        state.skipQuestion = 0;
        state.statusWord[1] = 0;
        auto answer = std::make_unique<BindingAnswer>();
        answer->status = r;
        answer->errorFlag = 1;
        answer->errorCode = QString::fromStdString(rec->errorCode);
        answer->errorMessage = QString::fromStdString(rec->errorMessage);
        if (window && deliverFailure)
            deliverFailure(window.data(), std::move(answer));
    });
}

// ---------------------------------------------------------------- demo account

void CRealDemoLogic::RequestNewDemoAccount(const QString& uuid, const QString& account, const QString& phone)
{
    StartNewDemoAccount(uuid, account, phone);
}

// Builds and encrypts the whole body on the calling thread; the worker only posts it and reads the
// answer.
int CRealDemoLogic::StartNewDemoAccount(const QString& uuid, const QString& login, const QString& phone)
{
    const int company = m_companyId;
    std::string queryPhone;
    {
        std::lock_guard lock(m_lock);
        queryPhone = m_carried->lastQueryPhone;
    }
    // The hub's rule for the login phone: a leading "86" goes, once.
    QString loginPhone = phone;
    // For example, "8613800000000" becomes "13800000000". Only the first two characters are
    // tested, and only once, so a number starting with "8686" keeps its second "86".
    if (loginPhone.startsWith(QLatin1String("86")))
        loginPhone.remove(0, 2);
    if (queryPhone.empty())
        queryPhone = ToUtf8(loginPhone);

    std::string body;
    // The key depends on the company, so it must be chosen with the same id that picks the body
    // format below.
    const AesEncryptor aes(GetWebParamAesKey(company));
    if (company == 1) {
        Json::Value o(Json::objectValue);
        o["openFrom"] = "ze_va";
        o["mobilePrefix"] = "86";
        o["relateCustomerUuid"] = aes.EncryptToHex(ToUtf8(uuid));
        o["mobilePhone"] = aes.EncryptToHex(queryPhone);
        Json::StreamWriterBuilder writer;
        // An empty indentation makes the writer put the JSON on a single line.
        writer["indentation"] = "";
        body = Json::writeString(writer, o);
    } else if (company == 2) {
        // The builder returns a query meant for an address, such as "?a=1". Here it travels as the
        // request body, so the leading mark is removed to leave "a=1".
        body = ToUtf8(BuildAccountPageQuery(2, login, loginPhone, QStringLiteral("86"), uuid));
        if (!body.empty() && body.front() == '?')
            body.erase(0, 1);
    } else if (company == 8) {
        // Hex text contains only digits and letters, so these values need no URL encoding in the
        // form body.
        body = "mobileNo=" + aes.EncryptToHex(queryPhone) + "&uuid=" + aes.EncryptToHex(ToUtf8(uuid));
    }
    const std::string url = ToUtf8(GetPhoneAccountWebUrl());
    WriteLog(1, "[realdemo] logic::newdemoaccount url=[%s], param=[%zu bytes]", url.c_str(), body.size());
    // Without an earlier accepted phone query, or once its window is destroyed, this is null: the
    // answer still updates the carried state but is delivered to nobody.
    QPointer<QObject> window = m_askingWindow;
    auto deliver = m_callbacks.newDemo;
    StartWorker([this, url, body, company, window, deliver] { newdemoaccount(url, body, company, window, deliver); });
    return 0;
}

// `company` is the value taken when the request started. Reading m_companyId here could pick the
// wrong parser if SetCompanyId ran during the exchange.
void CRealDemoLogic::newdemoaccount(const std::string& url, const std::string& body, int company,
                                    QPointer<QObject> window, NewDemoDelivery deliver)
{
    std::string answer;
    int length = 0;
    const int rc = GetHttpClient()->HttpRequest({}, url, body, answer, length, true, true, true);
    // Drops any partial text the client may have stored, so the parser cannot take it for a
    // result.
    if (rc != 0)
        answer.clear();  // a failed exchange reads as no answer
    WriteLog(1, "[realdemo] logic::newdemoaccount post ret=%d len=%zu", rc, answer.size());
    auto record = std::make_unique<NewDemoAnswer>();
    {
        std::lock_guard lock(m_lock);
        if (company == 1 || company == 8)
            parsenewdemojson(answer, m_carried->newDemo);
        else if (company == 2)
            parsenewdemojson2(answer, m_carried->newDemo);
        const NewDemoAnswer& s = m_carried->newDemo;
        // The fields are copied under the lock, so the window owns its record and a later answer
        // cannot change it.
        record->resultCode = s.resultCode;
        record->account = s.account;
        record->password = s.password;
        record->errorCode = s.errorCode;
        record->errorMessage = s.errorMessage;
    }
    WriteLog(1, "[realdemo] logic::newdemoaccount result: status=%d,demoacc=%s,errcode=%s,errmsg=%s",
             record->resultCode, ToUtf8(record->account).c_str(), ToUtf8(record->errorCode).c_str(),
             ToUtf8(record->errorMessage).c_str());
    OnUiThread(std::move(record), [window, deliver](std::unique_ptr<NewDemoAnswer> rec) {
        if (window && deliver)
            deliver(window.data(), std::move(rec));
    });
}

// ---------------------------------------------------------------- activation

bool CRealDemoLogic::CheckAccountActivateTime(std::function<void(int result)> done)
{
    const uint32_t id = PlatformCustomerId();
    WriteLog(1, "[Check Account Activate Time] Logic::CheckAccountActivateTime qmr7customerId=%u", id);
    if (id == 0)
        return false;
    CentreCall call = NewCentreCall();
    call.paramText = BuildInvokeParamText({{"qmr7CustomerId", std::to_string(id)}}, kApiActivateTime, UtcSeconds());
    const CentreTexts texts = CentreTexts::Load();
    StartWorker([this, call, texts, done] {
        std::string answer;
        int r = postcenterurlparam(call, answer);
        auto outcome = std::make_unique<ActivationOutcome>();
        if (r == 0)
            r = parseAccountActivateTimeInfoJsonResult(answer, texts.noAnswer, *outcome);
        WriteLog(1, "[Check Account Activate Time] Logic::CheckAccountActivateTime ret=[%d]", r);
        // Set before the outcome is queued, so IsAccountActivated already returns true when `done`
        // runs. An answer that does not report activation leaves the flag as it was.
        if (outcome->activated) {
            std::lock_guard lock(m_lock);
            m_carried->activated = 1;
        }
        OnUiThread(std::move(outcome), [done, r](std::unique_ptr<ActivationOutcome> o) {
            // Without a real answer the product type stays as it is, so a network failure does not
            // turn an activated account into a non-activated one. The type is set before `done`,
            // which may rely on it.
            if (o->answered) {
                CConfig* config = GetConfig();
                config->m_nProductType = o->activated ? config->m_nPrdTypeAct : config->m_nPrdTypeNonAct;
            }
            if (done)
                done(r);
        });
    });
    return true;
}

// ---------------------------------------------------------------- URL fetch

void CRealDemoLogic::StartConfigCentreDownload(const ConfigCentreDownload& request)
{
    const std::string url = ToUtf8(request.url);
    QPointer<QObject> window = request.replyWindow;
    const uint32_t message = request.replyMessage;
    const int queryType = request.queryType;
    const CentreTexts texts = CentreTexts::Load();
    // The closure holds copies and calls a static method, so this request does not use the
    // object's state at all.
    StartWorker([url, window, message, queryType, texts] { threaddownload(url, message, queryType, window, texts); });
}

void CRealDemoLogic::threaddownload(const std::string& url, uint32_t message, int queryType, QPointer<QObject> window,
                                    const CentreTexts& texts)
{
    WriteLog(1, "[realdemo] logic::threaddownload msgid=%u,querytype=%d", message, queryType);
    // The query part goes as the body: the parameter never sits in an address.
    const size_t mark = url.find('?');
    // "base/path?a=1&b=2" splits into the address "base/path" and the body "a=1&b=2"; a later '?'
    // stays in the body. Without any '?' the address is left empty and nothing is sent.
    const std::string address = mark == std::string::npos ? std::string() : url.substr(0, mark);
    const std::string body = mark == std::string::npos ? std::string() : url.substr(mark + 1);
    std::string answer;
    int length = 0;
    // An unusable address borrows curl's code for a malformed URL, so it takes the same failure
    // path and error text as a failed exchange.
    const int rc = address.empty() ? CURLE_URL_MALFORMAT
                                   : GetHttpClient()->HttpRequest({}, address, body, answer, length, true, true, false);
    auto reply = std::make_unique<ConfigCentreReply>();
    // 200 stands for any successful exchange and 1 for any failure; the client's own code survives
    // only in the error text.
    reply->result = rc == 0 ? 200 : 1;
    reply->replyMessage = static_cast<int>(message);
    reply->queryType = queryType;
    if (rc == 0)
        reply->body = QByteArray::fromStdString(answer);
    else
        reply->errorText = QByteArray::fromStdString(FormatNetworkError(texts.network, rc));
    WriteLog(1, "[realdemo] logic::threaddownload result=%d len=%d", reply->result,
             static_cast<int>(reply->body.size()));
    // Posted after success and failure alike. The query type is also sent as wParam, so the
    // handler can tell requests apart without opening the record.
    OnUiThread(std::move(reply), [window, message, queryType](std::unique_ptr<ConfigCentreReply> rec) {
        if (window)
            platform::PostWindowMessage(window.data(), message, static_cast<platform::WPARAM>(queryType), 0,
                                        std::move(rec));
    });
}

// ---------------------------------------------------------------- texts

QString CRealDemoLogic::AccountPageParameters(int companyId, const QString& login, const QString& phone,
                                              const QString& prefix, const QString& uuid)
{
    return BuildAccountPageQuery(companyId, login, phone, prefix, uuid);
}

QString CRealDemoLogic::FormatRealDemoError(const QString& code, const QString& message) const
{
    // The leading :: selects the free function. Without it the name would resolve to this member,
    // which would call itself without end.
    return ::FormatRealDemoError(code, message);
}

QString CRealDemoLogic::FormatBindError(const QString& code, const QString& message) const
{
    // Needs the :: for the same reason as FormatRealDemoError above.
    return ::FormatBindError(code, message);
}
