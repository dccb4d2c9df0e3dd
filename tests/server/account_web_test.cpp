// The configuration centre, the account pages and the web tokens, seen by
// HTTPS clients the way the terminal talks to them: parameters made by the
// terminal's own RSA and AES functions.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QUrl>

#include <httplib.h>

#include "libs/protocol/command_bodies.h"
#include "server/dealer_secrets.h"
#include "server/dealer_settings.h"
#include "server/password_hash.h"
#include "server/web/account_pages.h"
#include "src/app/crypto/aes.h"
#include "src/app/crypto/rsa.h"
#include "tests/server/dealer_process.h"
#include "tests/server/in_process_dealer.h"
#include "tools/trader-probe/probe_client.h"

namespace dealer::test {
namespace {

using namespace protocol;
using probe::ProbeClient;

// Text that is not a JSON object gives an empty object. Lookups in it then give empty values, so a
// bad answer fails an expectation instead of stopping the test program.
QJsonObject JsonOf(const std::string& body) { return QJsonDocument::fromJson(QByteArray::fromStdString(body)).object(); }
// A request that got no answer has no body to read, so it gives an empty object as well.
QJsonObject JsonOf(const httplib::Result& r) { return r ? JsonOf(r->body) : QJsonObject(); }
// A missing key, or one of another type, gives an empty object, so calls can be nested along a
// path without a check at each level.
QJsonObject Obj(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toObject(); }
QString Str(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toString(); }
// Encodes everything but letters, digits and "-._~". Base64 needs this, because a plain '+' in a
// form reads as a space.
std::string Encode(const std::string& s) { return QUrl::toPercentEncoding(QString::fromStdString(s)).toStdString(); }

// The dealer's published key, as the terminal reads it from its PEM file.
std::string PublishedKey(const QString& dataDir)
{
    // The key is read from the dealer's data folder on each call, so it belongs to the dealer
    // under test. A file that does not open gives an empty string.
    QFile f(SecretsIn(dataDir).rsaPublicPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

// "param" as the terminal makes it: RSA blocks, Base64, URL-encoded.
std::string EncryptedParam(const QString& dataDir, const std::string& text)
{
    // The cipher is raw bytes, so it is put into Base64 first and percent-encoded second. The
    // result can stand in a form body or in a query string.
    const std::string cipher = RsaEncryptChunks(PublishedKey(dataDir), text);
    return Encode(QByteArray::fromStdString(cipher).toBase64().toStdString());
}

// Each call makes a new client, and httplib keeps no cookies, so every session in these tests is
// passed along by hand.
std::unique_ptr<httplib::SSLClient> ClientOf(quint16 port, const QString& certificate)
{
    auto c = std::make_unique<httplib::SSLClient>("127.0.0.1", port);
    // The dealer's own certificate is the one to trust, which lets verification stay on for a
    // local server.
    c->set_ca_cert_path(certificate.toLocal8Bit().constData());
    c->enable_server_certificate_verification(true);
    c->set_read_timeout(10, 0);
    return c;
}

// One configuration-centre call; the cookie the centre set comes back in *cookie.
httplib::Result Invoke(const QString& dataDir, quint16 port, const QString& certificate, int64_t now,
                       const std::string& fields, std::string* cookie = nullptr, const std::string& apiUser = {})
{
    // The API user travels in clear text and everything else inside the encrypted param. The time
    // is in milliseconds: the three zeros turn 1700000000 seconds into 1700000000000.
    const std::string body = "loginName=" + apiUser + "&param=" +
                             EncryptedParam(dataDir, fields + "&_timestamp=" + std::to_string(now) + "000");
    httplib::Headers headers;
    // The cookie argument works both ways: a non-empty value is sent as the session, and a new one
    // from the answer replaces it. An empty string starts without a session.
    if (cookie && !cookie->empty()) headers.emplace("Cookie", "centre_session=" + *cookie);
    auto r = ClientOf(port, certificate)->Post("/center/invokeApi/invoke", headers, body, "application/x-www-form-urlencoded");
    if (r && cookie) {
        const std::string set = r->get_header_value("Set-Cookie");
        // The prefix "centre_session=" has 15 characters and the session id after it 64; the
        // cookie's attributes are cut off. If the answer sets no such cookie, the caller's value
        // stays as it was.
        if (set.rfind("centre_session=", 0) == 0) *cookie = set.substr(15, 64);
    }
    return r;
}

// The fields are form text that is encrypted later, so the slashes in _url are written as %2F.
// Phone and password go in as they stand, so an '&' in one of them would start a new field.
std::string QueryText(const std::string& phone, const std::string& password)
{
    return "mobileNo=" + phone + "&mobilePrefix=86&password=" + password +
           "&_url=%2Frelated_account%2FgetCustomerByMobileNoAndPassword";
}

// The environment chooses which of the phone's two places the account takes: REAL fills
// customerNumber and DEMO fills demoCustomerNumber in a later phone query.
std::string BindText(uint32_t number, const char* environment, const std::string& password)
{
    return "customerNumber=" + std::to_string(number) + "&tradeEnvironment=" + environment + "&password=" + password +
           "&_url=%2Frelated_account%2FbindCustomer";
}

// Adds web settings and an admin token to the in-process dealer. The helpers build on each other:
// WebLogin gives a session id, Ticket trades it for a ticket, PageSession trades that for a page
// cookie, and PageCall uses the cookie. The time now_ goes into the requests, and a test moves it
// to let a ticket expire.
class AccountWebTest : public InProcessDealer {
protected:
    void SetUp() override
    {
        now_ = QDateTime::currentSecsSinceEpoch();
        // Written as an operator would: the second key holds '#' and ','.
        QFile ini(dir_.filePath(QStringLiteral("dealer.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[web]\naes_key_1=PLQ4RZNWK8305961\naes_key_2=qoz#mutevK,3bc7r\napi_users=partner, other\n");
        ini.close();
        // The dealer is started by the base class, so dealer.ini must be written and closed before
        // this call. The admin token is read from the dealer's folder after it.
        InProcessDealer::SetUp();
        adminToken_ = ReadAdminToken(dir_.path()).toStdString();
    }

    std::unique_ptr<httplib::SSLClient> Client() { return ClientOf(ports_.web, certificate()); }

    // Every call encrypts its fields anew, so the same fields may be sent twice with the same
    // time. What counts as a replay is the same encrypted param sent again, as the test of the
    // refused calls shows.
    QJsonObject Call(const std::string& fields, std::string* cookie = nullptr)
    {
        return JsonOf(Invoke(dir_.path(), ports_.web, certificate(), now_, fields, cookie));
    }

    // A real account opened by the admin with its phone: {number, password}.
    std::pair<uint32_t, std::string> RealAccount(const std::string& phone)
    {
        const auto r = ClientOf(ports_.admin, certificate())
                           ->Post("/admin/account", {{"Authorization", "Bearer " + adminToken_}},
                                  R"({"kind":"real","phone":")" + phone + "\"}", "application/json");
        // A fatal assertion cannot be used in a function that returns a value. After a failure the
        // helper goes on and returns account 0 with an empty password.
        EXPECT_TRUE(r && r->status == 200) << (r ? r->body : "no answer");
        const QJsonObject o = JsonOf(r);
        return {static_cast<uint32_t>(o.value(QStringLiteral("account")).toInteger()), Str(o, "password").toStdString()};
    }

    QJsonObject WebLogin(const std::string& user, const std::string& pw)
    {
        // This request goes to another page than the centre's calls and names its time field
        // timeStamp, also in milliseconds.
        const std::string text = "userId=" + user + "&password=" + pw +
                                 "&lang=zh_CN&userType=DEMO&companyId=1&platTypeKey=zeva&timeStamp=" +
                                 std::to_string(now_ * 1000);
        return JsonOf(Client()->Get(("/loginApi?apiUser=&param=" + EncryptedParam(dir_.path(), text)).c_str()));
    }

    // The web login, the session id traded for a ticket: the ticket.
    std::string Ticket()
    {
        const QJsonObject login = WebLogin(account().toStdString(), password().toStdString());
        // Keeping the web token is a side effect that the password test relies on: webToken_
        // belongs to the latest login made through Ticket or PageSession.
        webToken_ = Str(login, "token");
        const std::string own = "https://127.0.0.1:" + std::to_string(ports_.web) + "/reports/tradeRecord.do";
        // The target page is an address with its own slashes and colons, so it is encoded as one
        // value of the query.
        const auto sso = Client()->Get(("/sso/register?_sid=" + Str(login, "sid").toStdString() + "&loginname=" +
                                        account().toStdString() + "&weblinkId=ZEVA_REPORT&fromURL=ZEVA&toURL=" + Encode(own))
                                           .c_str());
        return Str(JsonOf(sso), "data").toStdString();
    }

    // Makes a full address on this dealer's web port, the form in which a service address must be
    // given to be accepted as the dealer's own.
    std::string Own(const std::string& path) { return "https://127.0.0.1:" + std::to_string(ports_.web) + path; }

    // rgsLogin with a ticket: the page session cookie, empty when refused.
    std::string PageSession(const std::string& lang = "en")
    {
        // Each call logs in again and uses up a fresh ticket, so two calls give two separate page
        // sessions.
        const auto r = Client()->Get(("/reports/rgsLogin.rgs?token=" + Ticket() + "&lang=" + lang +
                                      "&platform=QMR7&service=" + Encode(Own("/reports/index.do")))
                                         .c_str());
        // Only a redirect means that the ticket was taken. Any other answer, or none, gives an
        // empty session, which callers notice by its length.
        if (!r || r->status != 302) return {};
        // An answer can carry several Set-Cookie headers, so all of them are searched. The prefix
        // "acct_session=" is 13 characters long and the id after it 64.
        for (const auto& [name, value] : r->headers)
            if (name == "Set-Cookie" && value.rfind("acct_session=", 0) == 0) return value.substr(13, 64);
        return {};
    }

    httplib::Result PageCall(const std::string& session, const std::string& page, const std::string& form = {})
    {
        // The language cookie fixes the pages to English, so tests can look for English sentences
        // in the body.
        httplib::Headers h{{"Cookie", "acct_session=" + session + "; acct_lang=en"}};
        // The form decides the method: without one the page is fetched, with one it is posted. An
        // empty form therefore cannot be posted with this helper.
        if (form.empty()) return Client()->Get(("/reports/" + page).c_str(), h);
        return Client()->Post(("/reports/" + page).c_str(), h, form, "application/x-www-form-urlencoded");
    }

    static std::string Csrf(const std::string& body)
    {
        // The text searched for is 19 characters long, so the token starts 19 after the match and
        // runs for 64. A page without the field gives an empty string.
        const size_t at = body.find("name=\"csrf\" value=\"");
        return at == std::string::npos ? std::string() : body.substr(at + 19, 64);
    }

    std::string adminToken_;
    QString webToken_;
};

TEST_F(AccountWebTest, PhoneQueryAnswersOwnAccountsContextListsAndMatchPassword)
{
    const auto [real, realPassword] = RealAccount("13900000001");
    // The last two fields split the phone's demo accounts. One proved by the password is reported
    // as the customer's own and leaves the context list empty; one not proved appears only in that
    // list.
    const struct {
        const char* what;
        std::string phone, password;
        QString customer, demoCustomer;
        bool match;
        int contextDemos;
    } cases[] = {
        // A wrong password creates no identity: the phone's account is context only.
        {"own account, wrong password", "13800000000", "wrong", "", "", false, 1},
        {"own demo account", "13800000000", password().toStdString(), "", account(), true, 0},
        {"own real account", "13900000001", realPassword, QString::number(real), "", true, 0},
        {"unknown phone", "13700000000", "whatever", "", "", false, 0},
    };
    for (const auto& c : cases) {
        // A new cookie for each row keeps the session of one phone from reaching the next query,
        // and makes its length tell whether this very call set one.
        std::string cookie;
        const QJsonObject o = Call(QueryText(c.phone, c.password), &cookie);
        // Two codes are checked: the outer one says that the centre handled the call, the inner
        // one that the account service did. A wrong password still gives SUCCESS and OK and shows
        // only in matchPassword.
        ASSERT_EQ(Str(o, "code"), QStringLiteral("SUCCESS")) << c.what;
        const QJsonObject result = Obj(o, "result");
        EXPECT_EQ(Str(result, "code"), QStringLiteral("OK")) << c.what;
        const QJsonObject own = Obj(result, "result");
        EXPECT_EQ(Str(own, "customerNumber"), c.customer) << c.what;
        EXPECT_EQ(Str(own, "demoCustomerNumber"), c.demoCustomer) << c.what;
        EXPECT_EQ(own.value(QStringLiteral("matchPassword")).toBool(), c.match) << c.what;
        // The uuid and the session cookie are given for a proved password only. A wrong password
        // or an unknown phone gets neither.
        EXPECT_EQ(Str(own, "uuid").size(), c.match ? 32 : 0) << c.what;
        EXPECT_EQ(cookie.size(), c.match ? 64u : 0u) << c.what;
        const QJsonObject context = Obj(result, "context");
        EXPECT_TRUE(context.value(QStringLiteral("realCustomerList")).isArray()) << c.what;
        const QJsonArray demos = context.value(QStringLiteral("demoCustomerList")).toArray();
        ASSERT_EQ(demos.size(), c.contextDemos) << c.what;
        if (!demos.isEmpty()) {
            EXPECT_EQ(Str(demos[0].toObject(), "customerNumber"), account());
            EXPECT_FALSE(demos[0].toObject().value(QStringLiteral("matchPassword")).toBool());
        }
    }
    // In this field the account is a JSON number, while customerNumber holds it as text. Reading
    // text with toInteger would give 0.
    EXPECT_EQ(Obj(Obj(Call(QueryText("13900000001", realPassword)), "result"), "result")
                  .value(QStringLiteral("qmr7CustomerId"))
                  .toInteger(),
              real);

    // Guessing a phone's password meets the phone login's limit.
    QJsonObject guessed;
    // Only the sixth answer is kept, since the limit must have been reached by then. The refusal
    // comes as an error object inside the result, with the outer call still answered.
    for (int i = 0; i < 6; ++i) guessed = Call(QueryText("13800000000", "guess" + std::to_string(i)));
    EXPECT_EQ(Str(Obj(Obj(guessed, "result"), "error"), "code"), QStringLiteral("1026"));
}

// A wrong password costs the same slow hashes whatever the phone: the
// answer's time does not tell whether the phone is registered.
TEST_F(AccountWebTest, AWrongPasswordPaysTheSameHashesForAKnownOrUnknownPhone)
{
    // This account has a phone, but nobody has proved its password through a query, so the phone
    // has no identity yet. That is the middle case below.
    RealAccount("13900000001");
    // The fixture's phone gets its identity from a proved password.
    ASSERT_TRUE(Obj(Obj(Call(QueryText("13800000000", password().toStdString())), "result"), "result")
                    .value(QStringLiteral("matchPassword"))
                    .toBool());
    const struct {
        const char* what;
        std::string phone;
    } cases[] = {
        {"phone with an identity", "13800000000"},
        {"phone of an account, no identity yet", "13900000001"},
        {"unknown phone", "13700000000"},
    };
    std::vector<uint64_t> hashes;
    for (const auto& c : cases) {
        // The dealer runs in this process, so its count of computed hashes can be read directly.
        // The difference around one call is the cost of that call, free of the noise a time
        // measurement would have.
        const uint64_t before = PasswordHashesComputed();
        const QJsonObject o = Call(QueryText(c.phone, "wrong"));
        ASSERT_EQ(Str(o, "code"), QStringLiteral("SUCCESS")) << c.what;
        hashes.push_back(PasswordHashesComputed() - before);
    }
    // Without this check, three calls that computed no hash at all would pass as equal.
    EXPECT_GT(hashes[0], 0u);
    EXPECT_EQ(hashes[1], hashes[0]) << cases[1].what;
    EXPECT_EQ(hashes[2], hashes[0]) << cases[2].what;
}

TEST_F(AccountWebTest, BindingLinksAccountsAndRefusesWithTheCentresCodes)
{
    std::string phoneA, phoneB;
    // A query with the right password gives the session that a later bind needs. The two cookies
    // stand for the two phones in the table.
    Call(QueryText("13800000000", password().toStdString()), &phoneA);  // demo of A: the fixture's account
    const auto [realB, realBPassword] = RealAccount("13900000002");
    Call(QueryText("13900000002", realBPassword), &phoneB);
    ASSERT_EQ(phoneA.size(), 64u);
    ASSERT_EQ(phoneB.size(), 64u);
    uint32_t spare = 0, spare2 = 0;
    QByteArray sparePassword, spare2Password;
    QString error;
    // These accounts are made in the core and not through RealAccount, which would give them a
    // phone. The rows below are what links them.
    ASSERT_TRUE(core_->CreateAccount("", 1000, &spare, &sparePassword, &error));
    ASSERT_TRUE(core_->CreateAccount("", 1000, &spare2, &spare2Password, &error));

    // The rows run in order on one dealer and depend on it. The first binds spare to phone A,
    // which the refusal for phone B needs. Every row for spare2 before the last must fail, or the
    // last could not bind it to phone B.
    const struct {
        const char* what;
        std::string fields;
        std::string* cookie;
        const char* errorCode;  // empty: bound
    } cases[] = {
        {"real account to phone A", BindText(spare, "REAL", sparePassword.toStdString()), &phoneA, ""},
        {"again, the same way", BindText(spare, "REAL", sparePassword.toStdString()), &phoneA, ""},
        {"wrong password", BindText(spare2, "DEMO", "wrong"), &phoneB, "RA0001"},
        {"bound to another phone", BindText(spare, "DEMO", sparePassword.toStdString()), &phoneB, "RA0002"},
        {"no phone for the account", BindText(spare2, "DEMO", spare2Password.toStdString()), nullptr, "RA0003"},
        {"phone A has a demo account", BindText(spare2, "DEMO", spare2Password.toStdString()), &phoneA, "RA0004"},
        {"unknown environment", BindText(spare2, "OTHER", spare2Password.toStdString()), &phoneB, "RA0005"},
        {"demo account to phone B", BindText(spare2, "DEMO", spare2Password.toStdString()), &phoneB, ""},
    };
    for (const auto& c : cases) {
        std::string none;
        // A row without a cookie gets an empty one of its own, so the call carries no session and
        // the centre has no phone to bind to.
        const QJsonObject o = Call(c.fields, c.cookie ? c.cookie : &none);
        ASSERT_EQ(Str(o, "code"), QStringLiteral("SUCCESS")) << c.what;
        const QJsonObject result = Obj(o, "result");
        const bool bound = std::string(c.errorCode).empty();
        // A refused bind is still a handled call: the outer code stays SUCCESS, and ok with the
        // error code inside the result tells what happened.
        EXPECT_EQ(result.value(QStringLiteral("ok")).toBool(), bound) << c.what;
        if (bound) {
            // When the bind succeeds the error must not be an object; a missing or null value both
            // pass.
            EXPECT_FALSE(result.value(QStringLiteral("error")).isObject()) << c.what;
            EXPECT_TRUE(Obj(result, "result").value(QStringLiteral("matchPassword")).toBool()) << c.what;
        } else {
            EXPECT_EQ(Str(Obj(result, "error"), "code"), QLatin1String(c.errorCode)) << c.what;
        }
    }
    // The query sends no cookie, so the links come from what the dealer stored and not from the
    // session that made them. Phone A now has both a real and a demo account.
    const QJsonObject a = Obj(Obj(Call(QueryText("13800000000", password().toStdString())), "result"), "result");
    EXPECT_EQ(Str(a, "customerNumber"), QString::number(spare));
    EXPECT_EQ(Str(a, "demoCustomerNumber"), account());
    const QJsonObject b = Obj(Obj(Call(QueryText("13900000002", realBPassword)), "result"), "result");
    EXPECT_EQ(Str(b, "demoCustomerNumber"), QString::number(spare2));

    // The web login of a bound real account names its phone and the phone's demo account.
    const QJsonObject login = WebLogin(std::to_string(spare), sparePassword.toStdString());
    EXPECT_EQ(Str(login, "mobilePhone"), QStringLiteral("13800000000"));
    // The web login gives the related account as a number, where the phone query gives it as text.
    EXPECT_EQ(Obj(login, "relatedCustomer").value(QStringLiteral("demoCustomerNumber")).toInteger(), account_);
}

TEST_F(AccountWebTest, ActivationAndRefusedCallsGiveOneAnswer)
{
    const QJsonObject active = Call("qmr7CustomerId=" + account().toStdString() +
                                    "&_url=%2Faccount_ro%2FgetAccountInfoActivateTimeByQmr7CustomerId");
    EXPECT_EQ(Str(active, "code"), QStringLiteral("SUCCESS"));
    // The result is a list with one entry for the account asked for. A known account has an object
    // as its time, an unknown one has null in the same place.
    EXPECT_TRUE(active.value(QStringLiteral("result")).toArray().at(0).toObject().value(QStringLiteral("activateTime")).isObject());
    const QJsonObject unknown = Call("qmr7CustomerId=99999999&_url=%2Faccount_ro%2FgetAccountInfoActivateTimeByQmr7CustomerId");
    EXPECT_TRUE(unknown.value(QStringLiteral("result")).toArray().at(0).toObject().value(QStringLiteral("activateTime")).isNull());

    // Answers the admin scripts are served once, as they stand.
    auto admin = ClientOf(ports_.admin, certificate());
    // One answer is queued for each of the two services, so using up the centre's answer must
    // leave the one for the account page waiting.
    for (const char* service : {"center", "account"}) {
        const auto r = admin->Post("/admin/next-answer", {{"Authorization", "Bearer " + adminToken_}},
                                   R"({"service":")" + std::string(service) + R"(","body":"not json"})", "application/json");
        ASSERT_TRUE(r && r->status == 200) << service;
    }
    const std::string activation = "qmr7CustomerId=1&_url=%2Faccount_ro%2FgetAccountInfoActivateTimeByQmr7CustomerId";
    EXPECT_EQ(Invoke(dir_.path(), ports_.web, certificate(), now_, activation)->body, "not json");
    // The same question asked again gets the normal answer, which shows that the scripted one was
    // removed after its single use.
    EXPECT_EQ(Str(Call(activation), "code"), QStringLiteral("SUCCESS"));
    EXPECT_EQ(Client()->Post("/account", "mobileNo=00&uuid=00", "application/json")->body, "not json");
    // With the scripted answer used up, the same body reaches the real page and is refused with
    // 400.
    EXPECT_EQ(Client()->Post("/account", "mobileNo=00&uuid=00", "application/json")->status, 400);

    // A configured API user is served like the default one.
    const auto partner = Invoke(dir_.path(), ports_.web, certificate(), now_,
                                "qmr7CustomerId=1&_url=%2Faccount_ro%2FgetAccountInfoActivateTimeByQmr7CustomerId", nullptr,
                                "partner");
    EXPECT_EQ(Str(JsonOf(partner), "code"), QStringLiteral("SUCCESS"));

    // Unknown API user, stale time, garbage and a replay: the same answer.
    const std::string query = QueryText("13800000000", "x");
    // This body is built once and kept, because encrypting the query again would give another
    // param and so no replay.
    const std::string good = "loginName=&param=" + EncryptedParam(dir_.path(), query + "&_timestamp=" + std::to_string(now_) + "000");
    // The first use must reach the dealer before the same body can count as a replay further down.
    // Its answer is checked only for having arrived.
    ASSERT_TRUE(Client()->Post("/center/invokeApi/invoke", good, "application/x-www-form-urlencoded"));
    std::vector<std::string> answers;
    answers.push_back(Invoke(dir_.path(), ports_.web, certificate(), now_, query, nullptr, "stranger")->body);
    // The time sent is 900 seconds, a quarter of an hour, behind the dealer's, which is enough to
    // be refused.
    answers.push_back(Invoke(dir_.path(), ports_.web, certificate(), now_ - 900, query)->body);
    answers.push_back(Client()->Post("/center/invokeApi/invoke", "loginName=&param=AAAA", "application/x-www-form-urlencoded")->body);
    answers.push_back(Client()->Post("/center/invokeApi/invoke", good, "application/x-www-form-urlencoded")->body);
    for (const std::string& a : answers) {
        // The first answer is the measure for the others. Equal bodies tell a caller nothing about
        // which check failed, and the code below makes sure that the shared answer is a refusal.
        EXPECT_EQ(a, answers.front());
        EXPECT_EQ(Str(JsonOf(a), "code"), QStringLiteral("FAIL"));
        EXPECT_TRUE(JsonOf(a).value(QStringLiteral("error")).isString());
    }
}

TEST_F(AccountWebTest, DemoAccountsOpenForCompaniesOneTwoAndEight)
{
    DealerSettings settings;
    QString error;
    // The settings are read from the same dealer.ini that SetUp wrote for the running dealer, so
    // the checks below hold for the dealer that gets the requests.
    ASSERT_TRUE(ReadDealerSettings(dir_.path(), &settings, &error));
    // The terminal's keys: the installation's keys file.
    QSettings keys(QStringLiteral(TRADER_SOURCE_DIR "/config/keys.ini"), QSettings::IniFormat);
    // QSettings splits an unquoted ini value at its commas and returns a list. Joining with a
    // comma restores it: "a,b" is read as "a" and "b" and becomes "a,b" again.
    auto keyOf = [&keys](const char* name) {
        const QVariant v = keys.value(QLatin1String(name));
        return (v.typeId() == QMetaType::QStringList ? v.toStringList().join(QLatin1Char(',')) : v.toString()).toStdString();
    };
    EXPECT_EQ(settings.web.apiUsers, (std::vector<std::string>{"partner", "other"}));
    const dealer::web::WebSettings defaults;
    // Both the built-in defaults and the values from the ini file must equal the terminal's keys.
    // The second also shows that '#' and ',' survive the dealer's own reading of the file.
    for (const dealer::web::WebSettings* web : {&defaults, static_cast<const dealer::web::WebSettings*>(&settings.web)}) {
        ASSERT_EQ(web->aesKey1, keyOf("keys/link"));
        ASSERT_EQ(web->aesKey2, keyOf("keys/request2"));
    }
    // Companies 1 and 8 encrypt with the first key and company 2 with the second.
    const AesEncryptor first(keyOf("keys/link")), second(keyOf("keys/request2"));

    // Each company gets a phone of its own, because a phone that already has a demo account is
    // refused another.
    const struct {
        int company;
        std::string phone;
    } cases[] = {{1, "13900000011"}, {2, "13900000012"}, {8, "13900000018"}};
    for (const auto& c : cases) {
        const auto [real, realPassword] = RealAccount(c.phone);
        // The uuid comes only with the right password, so it proves to the account page that the
        // caller knows the phone's account.
        const std::string uuid =
            Str(Obj(Obj(Call(QueryText(c.phone, realPassword)), "result"), "result"), "uuid").toStdString();
        ASSERT_EQ(uuid.size(), 32u) << c.company;
        // The three companies send different bodies: JSON for 1, a form with the account number
        // for 2, and a form with phone and uuid for 8. All are posted as JSON, so the declared
        // type does not tell them apart.
        std::string body;
        if (c.company == 1)
            body = R"({"openFrom":"ze_va","mobilePrefix":"86","relateCustomerUuid":")" + first.EncryptToHex(uuid) +
                   R"(","mobilePhone":")" + first.EncryptToHex(c.phone) + "\"}";
        else if (c.company == 2)
            body = "login=" + second.EncryptToHex(std::to_string(real)) + "&mobile=" + second.EncryptToHex(c.phone) +
                   "&uuid=" + second.EncryptToHex(uuid);
        else
            body = "mobileNo=" + first.EncryptToHex(c.phone) + "&uuid=" + first.EncryptToHex(uuid);
        const auto r = Client()->Post("/account", body, "application/json");
        ASSERT_TRUE(r);
        const QJsonObject o = JsonOf(r);
        QString number, newPassword;
        // Company 2 has its code and account at the top of the answer. For the others both lie
        // under data, with the number in the context's QMR7 field.
        if (c.company == 2) {
            EXPECT_EQ(Str(o, "code"), QStringLiteral("OK")) << r->body;
            number = Str(Obj(o, "account"), "customerNumber");
            newPassword = Str(Obj(o, "account"), "password");
        } else {
            EXPECT_EQ(Str(Obj(o, "data"), "code"), QStringLiteral("OK")) << r->body;
            number = Str(Obj(Obj(o, "data"), "context"), "QMR7");
            newPassword = Str(Obj(Obj(o, "data"), "context"), "password");
        }
        uint32_t id = 0;
        // Logging in with the returned number and password shows that the account really exists,
        // beyond what the answer claims.
        EXPECT_EQ(core_->Login(number.toStdString(), newPassword.toUtf8(), &id), DealResult::kOk) << c.company;
        // The new account must be linked to the phone at once, without a separate bind call.
        EXPECT_EQ(Str(Obj(Obj(Call(QueryText(c.phone, realPassword)), "result"), "result"), "demoCustomerNumber"), number);
        // A second demo account for the same phone is refused, as is a body that does not decrypt.
        const auto again = Client()->Post("/account", body, "application/json");
        EXPECT_NE(again->body.find("FAIL"), std::string::npos) << c.company;
    }
    // "ZZ" is not hexadecimal, so there is nothing to decrypt. The next body has proper hex
    // digits, 32 of them for one block of 16 bytes, and is refused in the same way.
    EXPECT_EQ(Client()->Post("/account", "mobileNo=ZZ&uuid=00", "application/json")->status, 400);
    EXPECT_EQ(Client()->Post("/account", R"({"relateCustomerUuid":"00112233445566778899AABBCCDDEEFF"})", "application/json")->status, 400);
}

TEST_F(AccountWebTest, TicketsOpenPagesOnceAndOnlyForThisDealersPages)
{
    // The '+' in the time zone is a test of its own: it must come through the encoding and the
    // redirect unchanged.
    const std::string service = Own("/reports/tradeRecord.do?locale=zh_CN&timeZones=GMT+8&deviceType=ZEVA");
    const std::string ticket = Ticket();
    ASSERT_EQ(ticket.size(), 64u);
    auto open = [&](const std::string& t, const std::string& s) {
        return Client()->Get(("/reports/rgsLogin.rgs?token=" + t + "&lang=zh_TW&platform=QMR7&service=" + Encode(s)).c_str());
    };
    // A foreign page is refused before the ticket is spent.
    EXPECT_EQ(open(ticket, "https://evil.example/reports/index.do")->status, 400);
    // The right host is not enough, the path must be one of the account pages as well. This ticket
    // is then accepted below, so neither refusal has used it up.
    EXPECT_EQ(open(ticket, Own("/elsewhere.html"))->status, 400);
    const auto first = open(ticket, service);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->status, 302);
    const std::string location = first->get_header_value("Location");
    // The redirect holds the path and query without scheme and host, so it can lead only to the
    // server that sent it.
    EXPECT_EQ(location, "/reports/tradeRecord.do?locale=zh_CN&timeZones=GMT+8&deviceType=ZEVA");
    // The ticket must not show up in the address of the page that opens.
    EXPECT_EQ(location.find(ticket), std::string::npos);
    bool httpOnly = false;
    // The flag starts as false, so a missing session cookie fails the check just as a missing
    // attribute does.
    for (const auto& [name, value] : first->headers)
        if (name == "Set-Cookie" && value.rfind("acct_session=", 0) == 0)
            httpOnly = value.find("HttpOnly") != std::string::npos && value.find("Secure") != std::string::npos &&
                       value.find("SameSite=Strict") != std::string::npos;
    EXPECT_TRUE(httpOnly);
    EXPECT_EQ(open(ticket, service)->status, 403);  // used up

    const std::string late = Ticket();
    // Moving the shared time 61 seconds on makes an unused ticket too old, so this refusal is due
    // to its age and not to an earlier use. The time is set back afterwards for the steps that
    // follow.
    now_ += 61;
    EXPECT_EQ(open(late, service)->status, 403);  // expired
    now_ -= 61;

    // The terminal's web link appended after the page name still lands on the page.
    const auto appended = open(Ticket(), Own("/reports/fundDepositOnline.dohttp://127.0.0.1:17080/zh_CN/frontcunkuan"));
    ASSERT_TRUE(appended);
    EXPECT_EQ(appended->get_header_value("Location"), "/reports/fundDepositOnline.do");

    const std::string session = PageSession();
    ASSERT_EQ(session.size(), 64u);
    // One session opens every page, unlike a ticket, which works once. Finding the account number
    // in the body shows that the page was filled for this account.
    for (const char* page : {"index.do", "fundDepositOnline.do", "fundDrawings.do", "updatePassWord.do", "personaInfo.do",
                             "recommendActivity.do", "tradeRecord.do"}) {
        const auto r = PageCall(session, page);
        ASSERT_TRUE(r) << page;
        EXPECT_EQ(r->status, 200) << page;
        EXPECT_NE(r->body.find(account().toStdString()), std::string::npos) << page;
    }
    // The id has the right length but was never issued, so the form of a session id alone opens
    // nothing.
    EXPECT_EQ(PageCall(std::string(64, 'a'), "index.do")->status, 403);
    // Each special character is replaced once: the ampersands that the replacements bring in are
    // not escaped again.
    EXPECT_EQ(dealer::web::HtmlEscape(R"(<b a="1">&'x')"), "&lt;b a=&quot;1&quot;&gt;&amp;&#39;x&#39;");
}

TEST_F(AccountWebTest, PageDepositReachesALoggedInTerminalAndFormsNeedTheirToken)
{
    ProbeClient trade(3000);
    ASSERT_TRUE(trade.Connect(ports_.trade, certificate()));
    // The terminal logs in before the deposit is made, so that it is connected when the dealer
    // sends the news of it.
    ASSERT_TRUE(trade.Login(account(), password())) << trade.error().toStdString();
    const std::string session = PageSession();
    // The token is taken from the deposit page but is used for the withdrawal form too, so it
    // belongs to the session and not to one page.
    const std::string csrf = Csrf(PageCall(session, "fundDepositOnline.do")->body);
    ASSERT_EQ(csrf.size(), 64u);

    EXPECT_EQ(PageCall(session, "fundDepositOnline.do", "amount=250")->status, 403);
    // A token of the right length with the wrong value gets the same 403 as a missing one.
    EXPECT_EQ(PageCall(session, "fundDepositOnline.do", "amount=250&csrf=" + std::string(64, '0'))->status, 403);
    // These forms carry the right token, so only the amount can stop them. "1e9" and "nan" matter
    // because common number parsers accept both. The answers are ignored, since the balance below
    // decides.
    for (const char* bad : {"-5", "abc", "1e9", "nan"})
        PageCall(session, "fundDepositOnline.do", "amount=" + std::string(bad) + "&csrf=" + csrf);
    // The withdrawal is far above the balance of 10000 and must leave it untouched.
    PageCall(session, "fundDrawings.do", "amount=999999&csrf=" + csrf);
    DealerAccountState state;
    ASSERT_TRUE(core_->AccountState(account_, &state));
    // None of the seven attempts may have moved money, so the balance is still the one the account
    // started with.
    EXPECT_DOUBLE_EQ(state.account.balance, 10000);

    const auto deposit = PageCall(session, "fundDepositOnline.do", "amount=250.5&csrf=" + csrf);
    ASSERT_TRUE(deposit);
    EXPECT_NE(deposit->body.find("The deposit was credited"), std::string::npos);
    bool deal = false, update = false;
    // The two frames may come in either order and with others between them. The loop reads at most
    // ten and stops early once both have been seen or nothing more arrives.
    for (int i = 0; i < 10 && !(deal && update); ++i) {
        const auto f = trade.Next();
        if (!f) break;
        deal = deal || f->code == kCmdDealAdd;
        update = update || f->code == kCmdAccountUpdate;
    }
    EXPECT_TRUE(deal);
    EXPECT_TRUE(update);
    ASSERT_TRUE(core_->AccountState(account_, &state));
    // The deposit is added exactly once: 10000 + 250.5 = 10250.5. The withdrawal below then takes
    // 50.5 and leaves 10200.
    EXPECT_DOUBLE_EQ(state.account.balance, 10250.5);
    PageCall(session, "fundDrawings.do", "amount=50.5&csrf=" + csrf);
    ASSERT_TRUE(core_->AccountState(account_, &state));
    EXPECT_DOUBLE_EQ(state.account.balance, 10200);
    // The record page shows amounts with two decimals, so the deposit of 250.5 appears as 250.50.
    EXPECT_NE(PageCall(session, "tradeRecord.do")->body.find("250.50"), std::string::npos);
}

TEST_F(AccountWebTest, PasswordChangeRehashesAndEndsEverySession)
{
    ProbeClient trade(3000);
    ASSERT_TRUE(trade.Connect(ports_.trade, certificate()));
    ASSERT_TRUE(trade.Login(account(), password()));
    // This call must come before webToken_ is read, because the login inside it is what fills the
    // token.
    const std::string session = PageSession();
    const QByteArray token = webToken_.toLatin1();
    ASSERT_TRUE(core_->CheckWebToken(account_, token));
    const std::string csrf = Csrf(PageCall(session, "updatePassWord.do")->body);
    // The text starts with '&' so that it can be appended to the new password's fields.
    const std::string old = "&oldPassword=" + password().toStdString();

    // Each form breaks one rule only: two different words of seven letters, a pair of equal words
    // that is too short, and a wrong old password with otherwise valid fields.
    const struct {
        std::string form;
        const char* says;
    } refused[] = {
        {"newPassword=abcdefg&confirmPassword=abcdefh" + old, "differ"},
        {"newPassword=abc&confirmPassword=abc" + old, "6 to 64"},
        {"newPassword=abcdefg&confirmPassword=abcdefg&oldPassword=wrong", "is wrong"},
    };
    for (const auto& c : refused) {
        const auto r = PageCall(session, "updatePassWord.do", c.form + "&csrf=" + csrf);
        EXPECT_NE(r->body.find(c.says), std::string::npos) << c.form;
    }
    // The same session and form token are used again after three refusals, so a refused change
    // must leave both valid.
    const auto changed = PageCall(session, "updatePassWord.do", "newPassword=n3w-secret&confirmPassword=n3w-secret" + old + "&csrf=" + csrf);
    EXPECT_NE(changed->body.find("please log in again"), std::string::npos);

    // The first frame the terminal receives is the forced logout, so the refused attempts must not
    // have sent it anything.
    const auto f = trade.Next();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->code, kCmdUserForceLogout);
    uint32_t id = 0;
    // Both sides are checked: the old password no longer logs in and the new one does.
    EXPECT_EQ(core_->Login(account().toStdString(), password().toUtf8(), &id), DealResult::kLoginFailed);
    EXPECT_EQ(core_->Login(account().toStdString(), "n3w-secret", &id), DealResult::kOk);
    // The token was valid before the change, so this shows that the change ended it. The page
    // session is checked next, and with the terminal's logout all three kinds of session are
    // covered.
    EXPECT_FALSE(core_->CheckWebToken(account_, token));
    EXPECT_EQ(PageCall(session, "index.do")->status, 403);
}

// The program killed and started again: accounts, bindings and web tokens hold.
TEST(AccountWebRestart, AccountsBindingsAndTokensOutliveAKill)
{
    // The dealer runs as a process of its own here, since only that can be killed without ending
    // the test. It also keeps its own time, so the requests use the real clock.
    DealerProcess dealer;
    QString number, pw;
    ASSERT_TRUE(dealer.CreateAccount(&number, &pw));
    ASSERT_TRUE(dealer.Start());
    auto ports = dealer.ports();
    const int64_t now = QDateTime::currentSecsSinceEpoch();
    const std::string admin = ReadAdminToken(dealer.dir()).toStdString();
    const auto created = ClientOf(ports.admin, dealer.certificate())
                             ->Post("/admin/account", {{"Authorization", "Bearer " + admin}},
                                    R"({"kind":"real","phone":"13900000099"})", "application/json");
    ASSERT_TRUE(created && created->status == 200);
    const std::string realPassword = Str(JsonOf(created), "password").toStdString();
    // The query with the right password fills this cookie, and the bind below needs it to know the
    // phone.
    std::string cookie;
    Invoke(dealer.dir(), ports.web, dealer.certificate(), now, QueryText("13900000099", realPassword), &cookie);
    const QJsonObject bound = JsonOf(Invoke(dealer.dir(), ports.web, dealer.certificate(), now,
                                            BindText(number.toUInt(), "DEMO", pw.toStdString()), &cookie));
    // The bind must have worked before the kill, or the later checks would say nothing about what
    // was kept.
    ASSERT_TRUE(Obj(bound, "result").value(QStringLiteral("ok")).toBool());
    const std::string login = "userId=" + number.toStdString() + "&password=" + pw.toStdString() +
                              "&lang=zh_CN&userType=DEMO&companyId=1&platTypeKey=zeva&timeStamp=" + std::to_string(now * 1000);
    const QString token = Str(JsonOf(ClientOf(ports.web, dealer.certificate())
                                         ->Get(("/loginApi?apiUser=&param=" + EncryptedParam(dealer.dir(), login)).c_str())),
                              "token");
    ASSERT_FALSE(token.isEmpty());

    dealer.Kill();
    ASSERT_TRUE(dealer.Start());
    // The ports are asked for again, because the restarted process may listen on others.
    ports = dealer.ports();
    ProbeClient messages(3000);
    ASSERT_TRUE(messages.Connect(ports.message, dealer.certificate()));
    MessageLoginRequestBody body;
    // The web token was issued before the kill and is now shown to the message server, so it must
    // have been stored and not only held in memory.
    body.token = token;
    body.account = number;
    messages.Send(kCmdMessageLogin, 1, EncodeRecord(body));
    const auto f = messages.Next();
    MessageLoginAnswerBody answer;
    ASSERT_TRUE(f && DecodeRecord(f->body, answer));
    EXPECT_EQ(answer.result, kResultOk);
    // No cookie is passed, so the phone's accounts must come from what the dealer saved. The real
    // account's password has to hold too, as the query depends on it.
    const QJsonObject own = Obj(Obj(JsonOf(Invoke(dealer.dir(), ports.web, dealer.certificate(), now + 1,
                                                  QueryText("13900000099", realPassword))),
                                    "result"),
                                "result");
    // The demo account was linked only by the bind call, so finding it here shows that the link
    // outlived the kill.
    EXPECT_EQ(Str(own, "demoCustomerNumber"), number);
    EXPECT_FALSE(Str(own, "customerNumber").isEmpty());
}

}  // namespace
}  // namespace dealer::test
