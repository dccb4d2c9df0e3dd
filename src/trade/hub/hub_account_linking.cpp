/*
 * Moves the user between a real and a demo account, and on to opening a real one when none exists.
 * A toolbar action asks the configuration centre for the customer's phone, or takes it from the
 * login record, and then queries the accounts bound to that phone. Answers come back as window
 * messages with a record as payload; OnMessage casts it and calls the handler, which switches the
 * login, asks for a password, opens a binding dialog or reports an error. The waiting state is
 * switched on when a request starts, and the handlers end it where the user has to act or the flow
 * stops. The hub's return to the login window is defined here as well.
 */
#include "trade/hub/hub_account_linking.h"

#include "trade/hub/hub_json_text.h"
#include "trade/hub/session_hub.h"
#include "trade/store/trade_data.h"

#include "app/log/log_writer.h"
#include "data/market_data_interface.h"
#include "data/market_stores.h"

#include <charconv>
#include <limits>

namespace {

using namespace realdemo;

constexpr int kResultHttpAnswer = 200;
constexpr int kCodePasswordMatched = 4114;
constexpr int kCodePasswordMatchedAlso = 4108;
constexpr int kCodeNotRegistered = 4109;

// The centre's leading-digits reading of a code or number text.
int64_t LeadingNumber(const std::string& s)
{
    const char* begin = s.c_str();
    while (*begin == ' ')
        ++begin;
    // Stays 0 when no digits follow the spaces or the number does not fit: "4109 x" gives 4109,
    // "E12" gives 0.
    int64_t value = 0;
    std::from_chars(begin, s.c_str() + s.size(), value);
    return value;
}

// A member as text: strings as they are, numbers written out, else empty.
std::string MemberText(const Json::Value& object, const char* name)
{
    if (!object.isObject())
        return {};
    // Indexing a const value yields null for a missing member, which falls through to the empty
    // text.
    const Json::Value& v = object[name];
    if (v.isString())
        return v.asString();
    if (v.isInt64())
        return std::to_string(v.asInt64());
    if (v.isUInt64())
        return std::to_string(v.asUInt64());
    return {};
}

int64_t MemberNumber(const Json::Value& object, const char* name)
{
    if (!object.isObject() || !object.isMember(name))
        return 0;
    const Json::Value& v = object[name];
    if (v.isInt64())
        return v.asInt64();
    // Reached only by numbers above the signed range, which are capped instead of wrapping to a
    // negative.
    if (v.isUInt64())
        return std::numeric_limits<int64_t>::max();
    if (v.isDouble()) {
        const double d = v.asDouble();
        // The range is tested before the cast because converting a double that does not fit is
        // undefined. A NaN fails both comparisons and gives 0; 12.7 gives 12.
        return d > -9e18 && d < 9e18 ? static_cast<int64_t>(d) : 0;
    }
    return v.isString() ? LeadingNumber(v.asString()) : 0;
}

// The match flag alone is not enough: the result code must also be one of the two that confirm it.
// Where this is false, the handlers ask for the password.
bool PasswordAccepted(bool matchPassword, int resultCode)
{
    return matchPassword && (resultCode == kCodePasswordMatched || resultCode == kCodePasswordMatchedAlso);
}

// Returns UTF-8 bytes by value. Callers take constData() inside the same statement, while the
// temporary still lives; keeping that pointer longer would leave it dangling.
QByteArray Ascii(const QString& s)
{
    return s.toUtf8();
}

// The callbacks the real/demo logic calls on its workers.
template <uint32_t Message, class Record>
void PostRecord(QObject* window, std::unique_ptr<Record> record)
{
    // The record moves into the message, so the worker must not use it afterwards. With no window
    // it is destroyed here and nobody is told.
    if (window)
        platform::PostWindowMessage(window, Message, 0, 0, std::move(record));
}

// Not owned. It is null until a logic is registered, so users of it must test for null.
IRealDemoLogic* g_realDemoLogic = nullptr;

}  // namespace

IRealDemoLogic* GetRealDemoLogic()
{
    return g_realDemoLogic;
}
void RegisterRealDemoLogic(IRealDemoLogic* logic)
{
    g_realDemoLogic = logic;
}

RealDemoResultCallbacks HubRealDemoCallbacks()
{
    // Message and record type are paired here and must agree with the casts in OnMessage. With a
    // different type the cast gives null, and the handler would end the wait without a word.
    RealDemoResultCallbacks c;
    c.demoToReal = &PostRecord<kDemoToRealAnswer, BindingAnswer>;
    c.realToDemo = &PostRecord<kRealToDemoAnswer, BindingAnswer>;
    c.newDemo = &PostRecord<kNewDemoAnswer, NewDemoAnswer>;
    c.bindCustomer = &PostRecord<kBindCustomerAnswer, BindingAnswer>;
    return c;
}

HubAccountLinking::HubAccountLinking(QObject* hubWindow, CTradeData* tradeData, IHubLoginView* loginView,
                                     IAccountLinkingUi* ui, AccountLinkingSources sources)
    : m_hub(hubWindow), m_tradeData(tradeData), m_loginView(loginView), m_ui(ui), m_sources(std::move(sources))
{}

IRealDemoLogic* HubAccountLinking::Logic() const
{
    // Looked up on each call and not kept in a member, so a logic registered after this object was
    // built is still found.
    return GetRealDemoLogic();
}

QString HubAccountLinking::LoginAccount() const
{
    return m_loginView ? m_loginView->AccountText() : QString();
}
QString HubAccountLinking::LoginPassword() const
{
    return m_loginView ? m_loginView->PasswordText() : QString();
}
QString HubAccountLinking::RecordPhone() const
{
    return m_tradeData->GetLoginRecord().texts44[2];
}
QString HubAccountLinking::RecordAccount() const
{
    return m_tradeData->GetLoginRecord().texts20[0];
}
QString HubAccountLinking::Text(int id) const
{
    // Without a text source the id itself is shown as a number, so a message box never comes up
    // blank for that reason.
    return m_sources.text ? m_sources.text(id) : QString::number(id);
}

// Returns true for the messages it owns, even when the payload is missing or of another type: the
// cast then gives null, which the handlers take as an end of the wait. For centre replies wParam
// carries the query type of the request.
bool HubAccountLinking::OnMessage(const platform::WindowMessage& m)
{
    switch (m.message) {
    case kCentreDemoToReal:
    case kCentreRealToDemo:
    case kCentreRegisterReal:
        _handlerloginconfigcenterresult(dynamic_cast<const ConfigCentreReply*>(m.payload), m.message,
                                        static_cast<int>(m.wParam));
        return true;
    case kBindCustomerAnswer: handlerbindcustomer(dynamic_cast<const BindingAnswer*>(m.payload)); return true;
    case kDemoToRealAnswer: handlerswitchdemo2real(dynamic_cast<const BindingAnswer*>(m.payload)); return true;
    case kRealToDemoAnswer: handlerswitchreal2demo(dynamic_cast<const BindingAnswer*>(m.payload)); return true;
    case kNewDemoAnswer: handlernewdemo(dynamic_cast<const NewDemoAnswer*>(m.payload)); return true;
    default: return false;
    }
}

void HubAccountLinking::StartCentreRequest(uint32_t message, int queryType, bool real)
{
    // Tested before the wait begins, so that a missing logic does not leave the window waiting for
    // an answer.
    IRealDemoLogic* logic = Logic();
    if (!logic) {
        WriteLog(1, "[realdemo] maindlg: no real/demo logic registered");
        return;
    }
    ConfigCentreDownload request;
    request.url = logic->generanalloginconfigcenterurl(LoginAccount(), LoginPassword(), real);
    Waiting(true);
    request.replyWindow = m_hub;
    // The reply comes back under this message and with this query type. The handler uses the type
    // to choose the next query and the message to tell a registration from a switch.
    request.replyMessage = message;
    request.queryType = queryType;
    logic->StartConfigCentreDownload(request);
}

void HubAccountLinking::toolbarClickRegisterRealAccount()
{
    WriteLog(1, "[realdemo] maindlg::toolbarClickRegisterRealAccount userinfo.phone is NULL!");
    StartCentreRequest(kCentreRegisterReal, kQueryRegisterReal, false);
}

void HubAccountLinking::switchdemo2real()
{
    WriteLog(1, "[realdemo] maindlg::switchdemo2real userinfo.phone is NULL!");
    StartCentreRequest(kCentreDemoToReal, kQueryDemoToReal, false);
}

void HubAccountLinking::switchreal2demo()
{
    // With the phone in the login record the centre can be skipped and the bound accounts queried
    // at once. Otherwise the centre is asked first, and its handler makes the same query with the
    // phone it returns.
    const QString phone = RecordPhone();
    if (phone.isEmpty()) {
        WriteLog(1, "[realdemo] maindlg:: userinfo.phone is NULL!");
        StartCentreRequest(kCentreRealToDemo, kQueryRealToDemo, true);
        return;
    }
    Waiting(true);
    querybindaccount(phone, LoginPassword(), kQueryRealToDemo, m_hub);
}

void HubAccountLinking::querybindaccount(QString phone, const QString& password, int queryType, QObject* replyWindow)
{
    // The query takes the number without its country code: 8612345 is sent as 12345. The parameter
    // is a copy, so the caller's text keeps its prefix.
    if (phone.startsWith(QLatin1String("86")))
        phone.remove(0, 2);
    WriteLog(1, "[realdemo] maindlg::querybindaccount phone=%s,type=%d", MaskPhone(Ascii(phone).toStdString()).c_str(),
             queryType);
    if (IRealDemoLogic* logic = Logic())
        logic->QueryBindAccount(phone, password, queryType, replyWindow);
}

void HubAccountLinking::_handlerloginconfigcenterresult(const ConfigCentreReply* reply, uint32_t message, int queryType)
{
    if (!reply) {
        Waiting(false);
        return;
    }
    const int result = reply->result;
    const QString errorText = QString::fromUtf8(reply->errorText);
    WriteLog(1, "[realdemo] maindlg::_handlerloginconfigcenterresult ret=%d,querytype=%d,errmsg=%s", result, queryType,
             reply->errorText.constData());
    // Read from the login view now, since the reply does not bring the password along.
    const QString password = LoginPassword();
    IRealDemoLogic* logic = Logic();

    Json::Value root;
    // The view points into the reply's body without copying it, so the reply has to outlive the
    // parse. The body need not end in a zero, as its size is passed.
    if (!ParseOutsideJson(std::string_view(reply->body.constData(), static_cast<size_t>(reply->body.size())), root)) {
        Waiting(false);
        WriteLog(1, "[realdemo] maindlg::_handlerloginconfigcenterresult parse json error[%s]!",
                 reply->errorText.constData());
        if (logic)
            m_ui->ShowMessage(logic->FormatRealDemoError(QStringLiteral("NOT JSON FORMAT DATA"), errorText));
        return;
    }

    const QString phone = QString::fromStdString(MemberText(root, "mobilePhone"));
    if (phone.isEmpty()) {
        Waiting(false);
        WriteLog(1, "[realdemo] maindlg::_handlerloginconfigcenterresult mobilePhone is NULL!");
        std::string code, text;
        // Indexing a value by name is allowed only on an object or null, so a body that is an
        // array or a plain number goes to the null value instead.
        const Json::Value& errors = root.isObject() ? root["errors"] : Json::Value::nullSingleton();
        if (errors.isArray() && !errors.empty()) {
            code = MemberText(errors[0], "code");
            text = MemberText(errors[0], "message");
        }
        QString shown;
        if (!code.empty() || !text.empty()) {
            const QString c = QString::fromStdString(code), t = QString::fromStdString(text);
            // Only a code starting with a nonzero number is formatted by the logic. "4109" goes
            // there; "E12" reads as 0, so the text is shown with the code behind it.
            shown = LeadingNumber(code) != 0 && logic ? logic->FormatRealDemoError(c, t) : t + c;
        } else {
            shown = Text(kTextNoAnswer);
        }
        m_ui->ShowMessage(shown);
        return;
    }

    // The phone was found, so root is an object and may be indexed. A missing relatedCustomer
    // leaves demo at 0, which counts as no bound demo account.
    const Json::Value& related = root["relatedCustomer"];
    const int64_t demo = related.isObject() ? MemberNumber(related, "demoCustomerNumber") : 0;
    // The customer is already bound to a demo account other than the one logged in: with 123 bound
    // and 456 logged in, going on would link the wrong one. After OK the settings are saved and
    // the login window returns; Cancel leaves all as it is. A switch from real to demo skips this
    // check.
    if ((queryType == kQueryDemoToReal || queryType == kQueryRegisterReal) && demo != 0 &&
        QString::number(demo) != RecordAccount()) {
        Waiting(false);
        if (!m_ui->AskOkCancel(Text(kTextBoundOtherDemo), QString()))
            return;
        if (m_sources.saveUserConfig)
            m_sources.saveUserConfig();
        if (m_sources.returnToLogin)
            m_sources.returnToLogin();
        return;
    }
    // The wait goes on here, because the second query's answer is still to come and its handler
    // ends it.
    if (result == kResultHttpAnswer) {
        querybindaccount(phone, password, queryType, m_hub);
        return;
    }
    Waiting(false);
    // Without a good result a registration still goes on, by opening the configured page, while a
    // switch can only show the error.
    if (message == kCentreRegisterReal) {
        const QString url = m_sources.registrationUrl ? m_sources.registrationUrl() : QString();
        if (url.isEmpty())
            WriteLog(1, "[realdemo] maindlg: no registration address configured");
        else
            m_ui->OpenLink(url);
    } else {
        m_ui->ShowMessage(errorText);
    }
}

QString HubAccountLinking::ErrorMessageOf(const BindingAnswer& a) const
{
    IRealDemoLogic* logic = Logic();
    if (!logic)
        return a.errorMessage + a.errorCode;
    // With both code and message the bind format is used. A raw reply means the answer could not
    // be read as JSON, so its detail is shown instead. Whatever is left goes to the bind format
    // even with one part empty.
    if (!a.errorCode.isEmpty() && !a.errorMessage.isEmpty())
        return logic->FormatBindError(a.errorCode, a.errorMessage);
    if (!a.rawReply.isEmpty())
        return logic->FormatRealDemoError(QStringLiteral("NOT JSON FORMAT DATA"), a.rawDetail);
    return logic->FormatBindError(a.errorCode, a.errorMessage);
}

// Asks for the password of the account being switched to. The callers pass direction 1 when the
// target is the demo account and 0 when it is the real one; the hub window is where the dialog
// forwards its result.
void HubAccountLinking::ConfirmPassword(const QString& realAccount, const QString& demoAccount, int resultCode,
                                        int direction, int promptText, const QString& promptAccount)
{
    IRealDemoLogic* logic = Logic();
    ConfirmPasswordRequest request;
    request.realAccount = realAccount;
    request.demoAccount = demoAccount;
    request.resultCode = resultCode;
    request.direction = direction;
    request.forwardTo = m_hub;
    QString prompt = Text(promptText);
    // A translated prompt may lack the placeholder; the account is then put at the end so that the
    // user still sees which one is meant.
    request.prompt = prompt.contains(QLatin1String("%s")) ? prompt.replace(QLatin1String("%s"), promptAccount)
                                                          : prompt + promptAccount;
    // A result of 1 means the flow goes on and the wait with it. Any other result, or no logic at
    // all, ends it here.
    if (!logic || logic->RunConfirmPassword(request) != 1)
        Waiting(false);
}

void HubAccountLinking::handlerswitchreal2demo(const BindingAnswer* answer)
{
    if (!answer) {
        Waiting(false);
        return;
    }
    // A copy, because the payload is const and an answer without a password is completed with the
    // one from the login view.
    BindingAnswer a = *answer;
    if (a.password.isEmpty())
        a.password = LoginPassword();
    // The uuid opens demo accounts for the phone: the log says only whether it came.
    WriteLog(1, "[realdemo] maindlg::'real->demo' end: status=%d,demoacc=%s,uuid=%s", a.status,
             Ascii(a.account).constData(), a.uuid.isEmpty() ? "empty" : "set");
    if (a.errorFlag) {
        Waiting(false);
        m_ui->ShowMessage(ErrorMessageOf(a));
        return;
    }
    IRealDemoLogic* logic = Logic();
    switch (a.status) {
    case 1:
        // No demo account exists yet. The wait stays on while one is requested; its answer arrives
        // in handlernewdemo.
        WriteLog(1, "[realdemo] maindlg::handlerswitchreal2demo new one demoaccount: uuid=%s",
                 a.uuid.isEmpty() ? "empty" : "set");
        if (logic)
            logic->RequestNewDemoAccount(a.uuid, LoginAccount(), RecordPhone());
        return;
    case 2:
        WriteLog(1, "[realdemo] maindlg::handlerswitchreal2demo show bind one demo dlg: democount=%d",
                 static_cast<int>(a.entries.size()));
        // The user picks one of several demo accounts. The wait is ended after the call returns,
        // whatever was chosen.
        if (logic)
            logic->RunBindDemoAccount(a.entries, LoginAccount(), a.resultCode, m_hub);
        Waiting(false);
        return;
    case 3:
        WriteLog(1, "[realdemo] maindlg::handlerswitchreal2demo start login demo: acc=%s",
                 Ascii(a.account).constData());
        // An accepted password switches at once, with the demo flag set before the login starts.
        // The flag and the code come from the answer itself here, while the demo-to-real handler
        // takes the flag from the first entry.
        if (PasswordAccepted(a.matchPassword, a.resultCode)) {
            if (m_sources.setDemoFlag)
                m_sources.setDemoFlag(true);
            if (m_sources.switchLoginEx)
                m_sources.switchLoginEx(false, a.account, a.password);
            return;
        }
        ConfirmPassword(LoginAccount(), a.account, a.resultCode, 1, kTextConfirmDemoPassword, a.account);
        return;
    case 4:
    case 5:
        // For these two statuses the password is asked for even if the answer reports a match.
        WriteLog(1, "[realdemo] maindlg::handlerswitchreal2demo confirm pwd related : demoacc=%s",
                 Ascii(a.account).constData());
        ConfirmPassword(LoginAccount(), a.account, a.resultCode, 1, kTextConfirmDemoPassword, a.account);
        return;
    case 6:
        WriteLog(1, "[realdemo] maindlg::handlerswitchreal2demo ERROR!");
        Waiting(false);
        return;
    default: return;
    }
}

void HubAccountLinking::handlerswitchdemo2real(const BindingAnswer* answer)
{
    if (!answer) {
        Waiting(false);
        return;
    }
    BindingAnswer a = *answer;
    if (a.password.isEmpty())
        a.password = LoginPassword();
    WriteLog(1, "[realdemo] maindlg::'demo->real' end:  status=%d", a.status);
    if (a.errorFlag) {
        Waiting(false);
        m_ui->ShowMessage(ErrorMessageOf(a));
        return;
    }
    // An answer without entries works on a default record, so the code below can read its fields
    // without testing the list again.
    const CustomerAccountInfo first = a.entries.empty() ? CustomerAccountInfo() : a.entries.front();
    switch (a.status) {
    case 1:
        Waiting(false);
        // An error text takes precedence. Without one the user simply has no real account and is
        // offered to open one; the 0 makes sure the question is asked. The answer's account is
        // handed over as the phone.
        if (!a.errorMessage.isEmpty())
            m_ui->ShowMessage(a.errorMessage + a.errorCode);
        else
            _HandlerNoRealAccount(a.account, a.uuid, 0);
        return;
    case 2:
    case 3:
        WriteLog(1, "[realdemo] maindlg::_handlerloginconfigcenterresult show bind real dlg: acc=%s",
                 Ascii(a.account).constData());
        if (IRealDemoLogic* logic = Logic())
            logic->RunBindRealAccount(a.account, a.password, first, LoginAccount(), a.resultCode, m_hub);
        Waiting(false);
        return;
    case 4:
        WriteLog(1, "[realdemo] maindlg::_handlerloginconfigcenterresult start login real: acc=%s,bmatch=%d",
                 Ascii(a.account).constData(), first.matchPassword ? 1 : 0);
        // The match flag belongs to the first entry, the result code to the whole answer.
        if (PasswordAccepted(first.matchPassword, a.resultCode)) {
            if (m_sources.setDemoFlag)
                m_sources.setDemoFlag(false);
            if (m_sources.switchLoginEx)
                m_sources.switchLoginEx(true, a.account, a.password);
            return;
        }
        ConfirmPassword(a.account, LoginAccount(), a.resultCode, 0, kTextConfirmRealPassword, a.account);
        return;
    default: return;
    }
}

void HubAccountLinking::handlerbindcustomer(const BindingAnswer* answer)
{
    if (!answer) {
        Waiting(false);
        return;
    }
    const BindingAnswer a = *answer;
    const CustomerAccountInfo first = a.entries.empty() ? CustomerAccountInfo() : a.entries.front();
    if (a.errorFlag) {
        Waiting(false);
        m_ui->ShowMessage(ErrorMessageOf(a));
        return;
    }
    // The cases below are tried in order and the first that fits ends the handler: status 0 logs
    // in or asks for the password, an account without a match asks for it, then an error text,
    // then account opening, and last another bind request. Moving one changes which answers it
    // catches.
    if (a.status == 0) {
        if (PasswordAccepted(first.matchPassword, a.resultCode)) {
            if (m_sources.switchLoginEx)
                m_sources.switchLoginEx(true, first.account, a.password);
            return;
        }
        ConfirmPassword(first.account, LoginAccount(), a.resultCode, 0, kTextConfirmRealPassword, first.account);
        return;
    }
    if (!first.account.isEmpty() && !first.matchPassword) {
        ConfirmPassword(first.account, LoginAccount(), a.resultCode, 0, kTextConfirmRealPassword, first.account);
        return;
    }
    if (!a.errorMessage.isEmpty()) {
        Waiting(false);
        m_ui->ShowMessage(a.errorMessage + a.errorCode);
        return;
    }
    // A uuid allows the account-opening page unless the code says the customer is not registered;
    // that case goes on to the request below.
    if (!a.uuid.isEmpty() && a.resultCode != kCodeNotRegistered) {
        _HandlerNoRealAccount(a.account, a.uuid, a.skipQuestion);
        return;
    }
    // Sent with the login view's account and password. The skipQuestion mark of this answer is
    // carried along so that the choice is not lost on the way.
    BindCustomerRequest request;
    request.pendingNoRealAccount = true;
    request.skipQuestion = a.skipQuestion;
    request.account = LoginAccount();
    request.password = LoginPassword();
    request.replyWindow = m_hub;
    WriteLog(1, "[realdemo]: post request BindCustomer %s acc=%s", "demo", Ascii(request.account).constData());
    if (IRealDemoLogic* logic = Logic())
        logic->StartBindCustomer(request);
}

void HubAccountLinking::handlernewdemo(const NewDemoAnswer* answer)
{
    if (!answer) {
        Waiting(false);
        return;
    }
    // Zero is the only good result; any other shows one fixed text instead of the code.
    if (answer->resultCode != 0) {
        Waiting(false);
        m_ui->ShowMessage(Text(kTextNewDemoRefused));
        return;
    }
    // The switch logs the account it switches to.
    if (m_sources.switchLoginEx)
        m_sources.switchLoginEx(false, answer->account, answer->password);
}

void HubAccountLinking::_HandlerNoRealAccount(QString phone, const QString& uuid, int skipQuestion)
{
    // Ended first, since from here on the user decides and no answer is awaited.
    Waiting(false);
    IRealDemoLogic* logic = Logic();
    // Callers may pass an empty phone; the logic's own is then used. If the phone or uuid is still
    // missing, this is logged and the page is opened all the same.
    if (phone.isEmpty() && logic)
        phone = logic->GetPhone();
    if (phone.isEmpty() || uuid.isEmpty())
        WriteLog(2, "_HandlerNoRealAccount: phone %s null, uuid %s null", phone.isEmpty() ? "is" : "not",
                 uuid.isEmpty() ? "is" : "not");
    // A nonzero skipQuestion opens the page without asking; otherwise Cancel ends here.
    if (skipQuestion == 0 && !m_ui->AskOkCancel(Text(kTextOpenRealQuestion), Text(kTextOpenRealCaption)))
        return;
    const QString base = m_sources.accountOpeningUrl ? m_sources.accountOpeningUrl() : QString();
    if (base.isEmpty()) {
        WriteLog(1, "_HandlerNoRealAccount: no account-opening address configured, nothing opened");
        return;
    }
    const int company = m_sources.companyId ? m_sources.companyId() : 0;
    // The country code is passed separately from the phone. The result is appended to the address
    // as it stands, so it has to bring its own separator.
    const QString query =
        logic ? logic->AccountPageParameters(company, LoginAccount(), phone, QStringLiteral("86"), uuid) : QString();
    m_ui->OpenLink(base + query);
}

void CPelmoraDlg::ReturnToLoginWindow()
{
    // LogoutAndReset sends the logout of a logged-in session and closes both
    // links; nothing reconnects, since autoRelogin is off first.
    GetState()->SetTradeLoginState(0);
    autoRelogin_ = false;
    loginUiState_ = 0;
    // The view keeps its own copy of the state, so both are set together.
    loginView_->SetLoginUiState(0);
    loginView_->SetLoginStep(-1, 1, 0);
    LogoutAndReset();
    // A relogin timer that is already running would otherwise fire after the return and log in
    // again.
    timers_.Kill(kTimerRelogin);
    GetDataInterface()->InformExit();
    // Cleared after the logout and the exit notice, so that the next login does not start with the
    // old session's data.
    GetData()->Clear();
    // The window is optional; without it the session is still reset in full.
    if (gui_)
        gui_->BackToLogin(0);
}
