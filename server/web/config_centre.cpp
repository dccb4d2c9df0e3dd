/*
 * Answers the configuration centre's calls: queries and bindings that arrive as one RSA-encrypted
 * parameter, and requests for a new demo account with AES-encrypted values. Invoke decrypts and
 * vets the parameter, then Dispatch picks the service by its _url field. QueryByPhone, on a proved
 * password, opens a centre session whose cookie lets a later Bind attach an account to the same
 * phone; the uuid it returns is what NewDemo takes to find that phone's identity. The calls meet
 * in the store, where an identity holds a phone, a password hash and its account links.
 */
#include "server/web/config_centre.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <httplib.h>

#include <algorithm>

#include "server/password_hash.h"
#include "server/web/hex_aes_values.h"
#include "server/web/web_request_helpers.h"

namespace dealer::web {
namespace {

constexpr int64_t kCentreSessionSeconds = 3600;
constexpr size_t kMaxNewDemoBody = 4096;
const char* const kCentreCookie = "centre_session";

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The outer code says that the call was served, not that it worked: Failed uses the same SUCCESS
// envelope, and the inner ok field tells the outcome.
std::string Envelope(const QJsonObject& result) { return Compact({{QStringLiteral("code"), QStringLiteral("SUCCESS")}, {QStringLiteral("result"), result}}); }

// data ends up two levels down, as the result within the result; context stands beside it and is
// left out when empty.
std::string Succeeded(const QJsonValue& data, const QJsonObject& context = {})
{
    QJsonObject r{{QStringLiteral("code"), QStringLiteral("OK")}, {QStringLiteral("ok"), true}, {QStringLiteral("result"), data}};
    if (!context.isEmpty()) r.insert(QStringLiteral("context"), context);
    return Envelope(r);
}

std::string Failed(const char* code, const char* message)
{
    return Envelope({{QStringLiteral("code"), QStringLiteral("FAIL")},
                     {QStringLiteral("ok"), false},
                     {QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), QLatin1String(code)},
                                                           {QStringLiteral("message"), QLatin1String(message)}}}});
}

// One answer for every request the centre does not take (key, time, replay, user).
const std::string kRefused = R"({"code":"FAIL","error":"request refused"})";

std::string Field(const std::map<std::string, std::string>& fields, const char* name)
{
    auto it = fields.find(name);
    return it == fields.end() ? std::string() : it->second;
}

// 0 stands for no link, so callers test the number instead of an optional.
uint32_t LinkOf(const PhoneIdentity& id, LinkKind kind)
{
    for (const AccountLink& l : id.links)
        if (l.kind == kind) return l.accountId;
    return 0;
}

std::string NumberText(uint32_t n) { return n ? std::to_string(n) : std::string(); }

}  // namespace

// Reads three kinds of request and tells them apart by shape: a JSON object is company 1, form
// text with a login field 2, other form text 8. Company 2 is decrypted with aesKey2, the others
// with aesKey1. A result comes back only if the uuid and the phone both decrypt and pass their
// checks; otherwise it is nullopt, and the caller cannot tell which step failed.
std::optional<NewDemoRequest> DecodeNewDemoBody(const std::string& body, const WebSettings& keys)
{
    if (body.empty() || body.size() > kMaxNewDemoBody) return std::nullopt;
    NewDemoRequest r;
    std::string uuidHex, phoneHex;
    std::string key = keys.aesKey1;
    if (body.front() == '{') {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(body), &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
        const QJsonObject o = doc.object();
        r.company = 1;
        uuidHex = o.value(QStringLiteral("relateCustomerUuid")).toString().toStdString();
        phoneHex = o.value(QStringLiteral("mobilePhone")).toString().toStdString();
    } else {
        const auto form = ParseParamText(body, 8);
        if (!form) return std::nullopt;
        if (form->count("login")) {
            r.company = 2;
            key = keys.aesKey2;
            // The login value must decrypt under the second key, but nothing further is done with
            // it.
            if (!DecryptHexValue(key, Field(*form, "login"))) return std::nullopt;
            phoneHex = Field(*form, "mobile");
        } else {
            r.company = 8;
            phoneHex = Field(*form, "mobileNo");
        }
        uuidHex = Field(*form, "uuid");
    }
    const auto uuid = DecryptHexValue(key, uuidHex);
    auto phone = DecryptHexValue(key, phoneHex);
    if (!uuid || !phone || uuid->empty() || uuid->size() > 64) return std::nullopt;
    // Thirteen characters starting with 86 lose the country code and leave eleven, the form in
    // which NewDemo compares the number with the identity's phone.
    if (phone->size() == 13 && phone->compare(0, 2, "86") == 0) phone->erase(0, 2);
    if (!IsPhoneNumber(*phone)) return std::nullopt;
    r.uuid = *uuid;
    r.phone = *phone;
    return r;
}

// The stand-by hash is made once, at the core's own scrypt cost, so that checking a password
// against it in QueryByPhone takes the work of a real check. The objects passed by reference must
// outlive this one.
ConfigCentre::ConfigCentre(DealerCore& core, WebStore& store, const RsaParamDecoder& rsa, ReplayGuard& replays,
                           WebSettings settings)
    : core_(core), store_(store), rsa_(rsa), replays_(replays), settings_(std::move(settings)),
      noIdentityHash_(UnmatchableHash(core.scryptCost()))
{
    apiUsers_.insert(std::string());  // the default API user
    for (const std::string& user : settings_.apiUsers) apiUsers_.insert(user);
}

void ConfigCentre::Route(httplib::Server& s)
{
    // With the configured base address and without it.
    for (const char* path : {"/invokeApi/invoke", "/center/invokeApi/invoke"})
        s.Post(path, [this](const auto& req, auto& res) { Invoke(req, res); });
    s.Post("/account", [this](const auto& req, auto& res) { NewDemo(req, res); });
}

// Takes the call through the user, decryption, field, time and replay checks in that order, then
// hands the fields to Dispatch. Refusals go out with HTTP status 200 too, so a client has to read
// the body.
void ConfigCentre::Invoke(const httplib::Request& req, httplib::Response& res)
{
    // The caller hears one answer whatever the step; the log names the step (never a value).
    auto refuse = [&res](const char* step) {
        LogLine((std::string("configuration-centre call refused: ") + step).c_str());
        ReplyJson(res, 200, kRefused);
    };
    // A scripted answer (admin) stands for the next call, whatever it asks.
    if (auto next = store_.TakeValue("next:center")) return ReplyJson(res, 200, *next);
    if (!apiUsers_.count(ParamOf(req, "loginName"))) return refuse("unknown API user");
    const std::string param = ParamOf(req, "param");
    const auto text = rsa_.Decrypt(param);
    if (!text) return refuse("param not readable with the dealer's key");
    const auto fields = ParseParamText(*text, 16);
    if (!fields) return refuse("param fields malformed");
    int64_t stamp = 0;
    if (!ToInt64(Field(*fields, "_timestamp"), &stamp)) return refuse("no time stamp");
    // Comes after decryption and parsing, so text that fails those never reaches the replay guard.
    // The guard gets the encrypted param as it was sent, not the fields read from it.
    if (!replays_.Accept(param, stamp, core_.Now())) return refuse("time stamp outside the window, or the param used before");
    std::string setCookie;
    const std::string answer = Dispatch(*fields, CookieOf(req, kCentreCookie), &setCookie);
    if (!setCookie.empty())
        res.set_header("Set-Cookie", std::string(kCentreCookie) + "=" + setCookie +
                                         "; Path=/; HttpOnly; Secure; SameSite=Strict; Max-Age=" +
                                         std::to_string(kCentreSessionSeconds));
    ReplyJson(res, 200, answer);
}

std::string ConfigCentre::Dispatch(const std::map<std::string, std::string>& fields, const std::string& centreCookie,
                                   std::string* setCookie)
{
    const std::string url = Field(fields, "_url");
    if (url == "/related_account/getCustomerByMobileNoAndPassword") return QueryByPhone(fields, setCookie);
    if (url == "/related_account/bindCustomer") return Bind(fields, centreCookie);
    if (url == "/account_ro/getAccountInfoActivateTimeByQmr7CustomerId") return ActivateTime(fields);
    return R"({"code":"FAIL","error":"unknown service"})";
}

// Describes a phone to the client: its bound real and demo accounts, and the other accounts opened
// with it. Two password results are kept apart: accountMatch comes from the core's login, match
// from the identity's own hash, and only match gives out the uuid and a session.
std::string ConfigCentre::QueryByPhone(const std::map<std::string, std::string>& fields, std::string* setCookie)
{
    const std::string phone = Field(fields, "mobileNo");
    const std::string prefix = Field(fields, "mobilePrefix");
    const QByteArray password = QByteArray::fromStdString(Field(fields, "password"));
    if (!IsPhoneNumber(phone) || (!prefix.empty() && prefix != "86") || password.isEmpty() || password.size() > 64)
        return Failed("RA0005", "bad phone or password");

    std::vector<DealerAccountState> withPhone;
    for (const DealerAccountState& s : core_.Accounts())
        if (s.account.phone == phone) withPhone.push_back(s);
    // Checked as a phone login is, known phone or not: guessing meets the
    // same limit of failed attempts, and an unknown phone pays the same hash
    // (its time does not tell whether the phone is registered).
    uint32_t id = 0;
    const DealResult login = core_.Login("86" + phone, password, &id);
    if (login == DealResult::kTooManyAttempts) return Failed("1026", "too many attempts");
    const bool accountMatch =
        !withPhone.empty() && (login == DealResult::kOk || login == DealResult::kAccountDisabled);
    auto identity = store_.IdentityByPhone(phone);
    if (!identity && accountMatch) {
        // The first query that proves the password of the account opened with
        // this phone makes the phone's identity, with that account as its demo.
        for (const DealerAccountState& s : withPhone) {
            PhoneIdentity made{RandomHex(16), phone, s.account.passwordHash, {}};
            if (made.uuid.empty() || !store_.AddIdentity(made) ||
                store_.Link(made.uuid, s.account.id, LinkKind::kDemo) != LinkResult::kLinked)
                return Failed("0", "not stored");
            // Read back from the store because made was built before the link and holds none;
            // without this the demo number and isBind below would not show it.
            identity = store_.IdentityByPhone(phone);
            break;
        }
    }
    // A phone without an identity pays the identity's hash as well.
    const bool match = VerifyPassword(password, identity ? identity->passwordHash : noIdentityHash_) && identity;
    const int company = static_cast<int>(core_.products().group().companyId);
    const int group = static_cast<int>(core_.products().group().id);
    const uint32_t real = identity ? LinkOf(*identity, LinkKind::kReal) : 0;
    const uint32_t demo = identity ? LinkOf(*identity, LinkKind::kDemo) : 0;
    // Each bound account is given twice: as text, empty when there is none, and as a number, then
    // 0.
    QJsonObject own{{QStringLiteral("companyId"), company},
                    {QStringLiteral("customerNumber"), Q(NumberText(real))},
                    {QStringLiteral("demoCustomerNumber"), Q(NumberText(demo))},
                    {QStringLiteral("qmr7CustomerId"), static_cast<qint64>(real)},
                    {QStringLiteral("qmr7DemoCustomerId"), static_cast<qint64>(demo)},
                    {QStringLiteral("matchPassword"), match},
                    {QStringLiteral("mobilePhone"), Q(phone)},
                    {QStringLiteral("mobilePhonePrefix"), QStringLiteral("86")},
                    // The uuid opens demo accounts: only the phone's own password gets it.
                    {QStringLiteral("uuid"), match ? Q(identity->uuid) : QString()},
                    {QStringLiteral("customerGroupId"), real ? group : 0},
                    {QStringLiteral("demoCustomerGroupId"), demo ? group : 0},
                    {QStringLiteral("groupActionType"), 0},
                    {QStringLiteral("demoGroupActionType"), 0},
                    {QStringLiteral("id"), 0},
                    {QStringLiteral("isBind"), identity && !identity->links.empty()}};
    // Accounts opened with this phone that are not bound to it: every account
    // of this dealer is a demo account.
    QJsonArray demos;
    for (const DealerAccountState& s : withPhone) {
        // With 5001 bound as demo and 5002 opened with the same phone, only 5002 is listed.
        if (s.account.id == real || s.account.id == demo) continue;
        demos.append(QJsonObject{{QStringLiteral("companyId"), company},
                                 {QStringLiteral("customerNumber"), Q(std::to_string(s.account.id))},
                                 {QStringLiteral("qmr7CustomerId"), static_cast<qint64>(s.account.id)},
                                 {QStringLiteral("id"), static_cast<qint64>(s.account.id)},
                                 {QStringLiteral("matchPassword"), accountMatch},
                                 {QStringLiteral("mobilePhone"), Q(phone)},
                                 {QStringLiteral("mobilePhonePrefix"), QStringLiteral("86")}});
    }
    if (match) {
        // Later bindings of this client belong to this phone.
        const std::string session = RandomHex(32);
        // The store gets the hash of the session, not the session itself, with the uuid and the
        // expiry joined by a bar: at time 1000 the expiry is 4600. If this cannot be stored, no
        // cookie is set and the query still succeeds.
        if (!session.empty() &&
            store_.SetValue("centre:" + Sha256Hex(session),
                            identity->uuid + "|" + std::to_string(core_.Now() + kCentreSessionSeconds)))
            *setCookie = session;
    }
    return Succeeded(own, {{QStringLiteral("realCustomerList"), QJsonArray()}, {QStringLiteral("demoCustomerList"), demos}});
}

// Proves the account by number and password, finds a phone identity, links the two and reports
// both links. The identity comes from the centre session while that is current, else from the
// account's own phone, and is made if that phone has none yet.
std::string ConfigCentre::Bind(const std::map<std::string, std::string>& fields, const std::string& centreCookie)
{
    const std::string environment = Field(fields, "tradeEnvironment");
    uint32_t number = 0;
    if ((environment != "REAL" && environment != "DEMO") || !ToUInt32(Field(fields, "customerNumber"), &number))
        return Failed("RA0005", "bad customer number or environment");
    uint32_t account = 0;
    // The number has passed through uint32_t, so the login name has at most ten digits: the longer
    // phone login that QueryByPhone uses cannot be asked for here.
    const DealResult login = core_.Login(std::to_string(number), QByteArray::fromStdString(Field(fields, "password")), &account);
    if (login == DealResult::kTooManyAttempts) return Failed("RA0007", "too many attempts");
    if (login != DealResult::kOk) return Failed("RA0001", "wrong account or password");
    DealerAccountState state;
    if (!core_.AccountState(account, &state)) return Failed("RA0001", "wrong account or password");

    std::optional<PhoneIdentity> identity;
    if (centreCookie.size() == 64) {
        if (const auto v = store_.Value("centre:" + Sha256Hex(centreCookie))) {
            const size_t bar = v->find('|');
            int64_t expires = 0;
            // The text after the bar is the expiry that QueryByPhone wrote: with 4600 the session
            // still counts at 4600 and no longer at 4601. A stale or malformed value leaves
            // identity empty, and the account's phone is tried next.
            if (bar != std::string::npos && ToInt64(v->substr(bar + 1), &expires) && expires >= core_.Now())
                identity = store_.IdentityByUuid(v->substr(0, bar));
        }
    }
    if (!identity && !state.account.phone.empty()) {
        identity = store_.IdentityByPhone(state.account.phone);
        if (!identity) {
            PhoneIdentity made{RandomHex(16), state.account.phone, state.account.passwordHash, {}};
            if (made.uuid.empty() || !store_.AddIdentity(made)) return Failed("0", "not stored");
            // made has no links yet, which is enough here: only its uuid and phone are used below,
            // and Link adds the account.
            identity = made;
        }
    }
    if (!identity) return Failed("RA0003", "no phone for this account");
    switch (store_.Link(identity->uuid, account, environment == "REAL" ? LinkKind::kReal : LinkKind::kDemo)) {
    case LinkResult::kLinked:
        break;
    case LinkResult::kAccountTaken:
        return Failed("RA0002", "the account is bound to another phone");
    case LinkResult::kKindTaken:
        return Failed("RA0004", "the phone has an account of this kind");
    case LinkResult::kFailed:
        return Failed("0", "not stored");
    }
    // Read again so that the answer holds the new link along with the phone's link of the other
    // kind. If this read finds nothing, the numbers are empty but the answer is still a success.
    const auto bound = store_.IdentityByUuid(identity->uuid);
    return Succeeded(QJsonObject{{QStringLiteral("matchPassword"), true},
                                 {QStringLiteral("uuid"), Q(identity->uuid)},
                                 {QStringLiteral("mobilePhone"), Q(identity->phone)},
                                 {QStringLiteral("customerNumber"), Q(NumberText(bound ? LinkOf(*bound, LinkKind::kReal) : 0))},
                                 {QStringLiteral("demoCustomerNumber"), Q(NumberText(bound ? LinkOf(*bound, LinkKind::kDemo) : 0))}});
}

// An id that parses but names no enabled account still gets SUCCESS, with activateTime null; only
// an unreadable id gets FAIL.
std::string ConfigCentre::ActivateTime(const std::map<std::string, std::string>& fields)
{
    uint32_t id = 0;
    if (!ToUInt32(Field(fields, "qmr7CustomerId"), &id)) return R"({"code":"FAIL","error":"bad customer id"})";
    DealerAccountState state;
    // An account is active from its opening on: every demo account is.
    QJsonValue time = QJsonValue::Null;
    // created is in seconds and the answer in milliseconds: 1700000000 becomes 1700000000000.
    if (id != 0 && core_.AccountState(id, &state) && state.account.enabled)
        time = QJsonObject{{QStringLiteral("time"), static_cast<qint64>(state.account.created) * 1000}};
    const QJsonArray result{QJsonObject{{QStringLiteral("qmr7CustomerId"), static_cast<qint64>(id)}, {QStringLiteral("activateTime"), time}}};
    return Compact({{QStringLiteral("code"), QStringLiteral("SUCCESS")}, {QStringLiteral("result"), result}});
}

// Opens a demo account for a phone that already has an identity and links it as that phone's demo.
// The identity checks run before CreateAccount, so a request that fails them leaves no new account
// behind.
void ConfigCentre::NewDemo(const httplib::Request& req, httplib::Response& res)
{
    if (auto next = store_.TakeValue("next:account")) return ReplyJson(res, 200, *next);
    const auto request = DecodeNewDemoBody(req.body, settings_);
    // Company 2 gets a flat object with error and account, the others msg and data. The password
    // goes out only when the code is OK; refusals pass an empty one.
    auto answer = [&res](int company, int status, const QString& code, const QString& message, uint32_t account,
                         const QByteArray& password) {
        const bool ok = code == QLatin1String("OK");
        QJsonObject o;
        if (company == 2) {
            o = {{QStringLiteral("code"), code}, {QStringLiteral("error"), ok ? QString() : message}};
            if (ok) o.insert(QStringLiteral("account"), QJsonObject{{QStringLiteral("customerNumber"), QString::number(account)},
                                                                    {QStringLiteral("password"), QString::fromLatin1(password)}});
        } else {
            QJsonObject data{{QStringLiteral("code"), code}};
            if (ok)
                data.insert(QStringLiteral("context"),
                            QJsonObject{{QStringLiteral("QMR7"), QString::number(account)},
                                        {QStringLiteral("customerNumber"), static_cast<qint64>(account)},
                                        {QStringLiteral("password"), QString::fromLatin1(password)}});
            o = {{QStringLiteral("msg"), message}, {QStringLiteral("data"), data}};
        }
        ReplyJson(res, status, Compact(o));
    };
    if (!request) {
        LogLine("demo-account request refused");
        return answer(0, 400, QStringLiteral("FAIL"), QStringLiteral("bad request"), 0, {});
    }
    const auto identity = store_.IdentityByUuid(request->uuid);
    if (!identity || identity->phone != request->phone)
        return answer(request->company, 200, QStringLiteral("FAIL"), QStringLiteral("unknown customer"), 0, {});
    // Once a demo account is linked, a repeated request stops here instead of creating another.
    if (LinkOf(*identity, LinkKind::kDemo) != 0)
        return answer(request->company, 200, QStringLiteral("FAIL"), QStringLiteral("the customer has a demo account"), 0, {});
    uint32_t account = 0;
    QByteArray password;
    QString error;
    // Link is tried only once the account exists, and the number and password are sent only once
    // the link is stored.
    if (!core_.CreateAccount({}, 0, &account, &password, &error) ||
        store_.Link(identity->uuid, account, LinkKind::kDemo) != LinkResult::kLinked)
        return answer(request->company, 200, QStringLiteral("FAIL"), QStringLiteral("not created"), 0, {});
    // The generated password is given this once; only its hash is kept.
    answer(request->company, 200, QStringLiteral("OK"), QStringLiteral("success"), account, password);
}

}  // namespace dealer::web
