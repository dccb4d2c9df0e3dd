// The web services and the admin interface seen by real HTTPS clients on
// loopback, the dealer's certificate trusted.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QDateTime>
#include <QJsonObject>
#include <QUrl>

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/ssl.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <random>
#include <thread>

#include "libs/protocol/command_bodies.h"
#include "server/dealer_secrets.h"
#include "tests/server/in_process_dealer.h"
#include "tests/support/in_process_dealer.h"
#include "tools/trader-probe/probe_client.h"

namespace dealer::test {
namespace {

using namespace protocol;
using probe::ProbeClient;

// What the terminal sends: the text in chunks, each RSA-encrypted with
// PKCS#1 v1.5 under the published key, the blocks joined and Base64-encoded.
std::string EncryptParam(const QString& publicKeyPath, const std::string& text)
{
    // An unreadable file or key gives an empty string, not a crash; a login sent with it is then
    // refused like the "empty" case below, so the calling test fails at its own check.
    QFile f(publicKeyPath);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray pem = f.readAll();
    // The BIO reads straight from pem's memory without copying it, so pem has to live until the
    // key is parsed.
    BIO* bio = BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size()));
    EVP_PKEY* key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (!key) return {};
    // PKCS#1 v1.5 padding takes at least 11 bytes of each block, so a chunk may hold at most block
    // - 11 bytes. Both divisions round up: with a 256-byte block, 300 bytes of text give (300 +
    // 244) / 245 = 2 chunks, then (300 + 1) / 2 = 150 bytes each, rather than 245 and 55. The text
    // must not be empty, since chunks would be 0 and the next division needs it.
    const size_t block = static_cast<size_t>(EVP_PKEY_get_size(key));
    const size_t chunks = (text.size() + block - 12) / (block - 11);
    const size_t per = (text.size() + chunks - 1) / chunks;
    QByteArray out;
    // The last chunk may be shorter, as substr stops at the end of the text: 301 bytes go out as
    // 151 and 150. Each chunk still becomes a full block, so the receiver can cut the joined bytes
    // at block boundaries.
    for (size_t at = 0; at < text.size(); at += per) {
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key, nullptr);
        EVP_PKEY_encrypt_init(ctx);
        EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING);
        std::string cipher(block, '\0');
        // In and out: the room in cipher on entry, the number of bytes written on return, which is
        // what gets appended.
        size_t n = block;
        const std::string chunk = text.substr(at, per);
        EVP_PKEY_encrypt(ctx, reinterpret_cast<unsigned char*>(cipher.data()), &n,
                         reinterpret_cast<const unsigned char*>(chunk.data()), chunk.size());
        EVP_PKEY_CTX_free(ctx);
        out.append(cipher.data(), static_cast<qsizetype>(n));
    }
    EVP_PKEY_free(key);
    return out.toBase64().toStdString();
}

// Base64 uses '+', '/' and '=', and a bare '+' in a query is read as a space, so a param must be
// escaped before it goes into a URL. The same goes for whole URLs passed as toURL.
std::string Encode(const std::string& s) { return QUrl::toPercentEncoding(QString::fromStdString(s)).toStdString(); }

// No answer, or a body that is not a JSON object, becomes an empty object. Tests can chain value()
// on it without a check, and a missing field then fails its comparison instead of crashing.
QJsonObject JsonOf(const httplib::Result& r)
{
    return r ? QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object() : QJsonObject();
}

// Runs the dealer in the test's own process and reaches it through real clients: HTTPS for the web
// and admin ports, ProbeClient for the message and trade ports. Because core_ and server_ belong
// to the same process, a test can send a request over the network and then look at the dealer's
// state directly.
class WebServicesTest : public InProcessDealer {
protected:
    void SetUp() override
    {
        // Set before the base SetUp, so that whatever it starts already sees the real time. Time
        // stamps built from now_ and the session end checked against the system clock depend on
        // the two agreeing.
        now_ = QDateTime::currentSecsSinceEpoch();
        InProcessDealer::SetUp();
        adminToken_ = ReadAdminToken(dir_.path()).toStdString();
    }

    // The fixture runs at the real time: every product trades around the clock.
    QString ProductsPath() override { return WriteAlwaysOpenProducts(dir_.path()); }

    // The plain text of a login param. A stamp of 0 means now; stamps are in seconds and go out in
    // milliseconds, so 1797386400 is sent as 1797386400000. The password goes in unescaped, so one
    // holding '&', '+' or '%' would be parsed as something else.
    std::string LoginText(const std::string& password, int64_t stamp = 0)
    {
        return "userId=" + account().toStdString() + "&password=" + password +
               "&lang=zh_CN&userType=DEMO&companyId=1&platTypeKey=zeva&timeStamp=" +
               std::to_string((stamp ? stamp : now_.load()) * 1000);
    }

    // The padding is random, so two calls with the same text give different params. To send a
    // replay, a test must keep one result and send it twice.
    std::string Param(const std::string& text)
    {
        return EncryptParam(SecretsIn(dir_.path()).rsaPublicPath, text);
    }

    // Takes the param as it should arrive and escapes it here; callers pass raw Base64, or raw
    // nonsense, and must not encode it first.
    httplib::Result LoginApi(const std::string& param)
    {
        return Client(ports_.web)->Get(("/loginApi?apiUser=&param=" + Encode(param)).c_str());
    }

    // Gives just the HTTP status, or -1 when no answer came, which matches no expected status.
    // Tests that need the body call AdminCall themselves.
    int Admin(const std::string& action, const QJsonObject& body)
    {
        const auto r = AdminCall(action, body, adminToken_);
        return r ? r->status : -1;
    }

    // Returns the result code of the answer, or -1 when no frame came, its code was another or its
    // body did not decode. A failed connection is recorded but does not stop the helper. The
    // client stays connected, so the caller can go on to read pushes from it.
    int MessageLogin(ProbeClient& c, const QString& token, const QString& who)
    {
        EXPECT_TRUE(c.Connect(ports_.message, certificate())) << c.error().toStdString();
        MessageLoginRequestBody body;
        body.token = token;
        body.account = who;
        c.Send(kCmdMessageLogin, 1, EncodeRecord(body));
        const auto f = c.Next();
        MessageLoginAnswerBody answer;
        if (!f || f->code != kCmdMessageLogin || !DecodeRecord(f->body, answer)) return -1;
        return answer.result;
    }

    // Takes the next frame of the connection, whatever it is, and requires it to have this code.
    // Nothing is skipped, so a test must expect pushes in the order they are sent, and an
    // unexpected one shows up as a wrong code. Without a frame the result is a default record, and
    // the test goes on with its failure noted.
    template <class T>
    T Expect(ProbeClient& c, uint16_t code)
    {
        T record;
        const auto f = c.Next();
        EXPECT_TRUE(f) << c.error().toStdString();
        if (!f) return record;
        EXPECT_EQ(f->code, code);
        EXPECT_TRUE(DecodeRecord(f->body, record));
        return record;
    }

    std::string adminToken_;
};

TEST_F(WebServicesTest, WebLoginAnswersTheTerminalsFieldsAndItsTokenOpensTheMessageServer)
{
    const auto r = LoginApi(Param(LoginText(password().toStdString())));
    ASSERT_TRUE(r);
    // rfind with position 0 tests for a prefix. The raw text is checked because parsing would lose
    // the order of the fields, and here "code" has to come first.
    EXPECT_EQ(r->body.rfind(R"({"code":"success")", 0), 0u) << r->body;
    const QJsonObject o = JsonOf(r);
    EXPECT_EQ(o.value(QStringLiteral("qmr7CustomerId")).toInteger(), account_);
    EXPECT_EQ(o.value(QStringLiteral("mobilePhone")).toString(), QStringLiteral("13800000000"));
    EXPECT_EQ(o.value(QStringLiteral("relatedCustomer")).toObject().value(QStringLiteral("demoCustomerNumber")).toInteger(),
              account_);
    EXPECT_TRUE(o.value(QStringLiteral("errors")).toArray().isEmpty());
    // The session's end in milliseconds: a day on from now.
    const qint64 expire = o.value(QStringLiteral("expireTime")).toInteger();
    // expireTime is in milliseconds: divided by 1000, less the present second, it must be 86400
    // give or take 60. An end sent in seconds would come out far below zero.
    EXPECT_NEAR(static_cast<double>(expire / 1000 - QDateTime::currentSecsSinceEpoch()), 24 * 3600, 60);
    const QString token = o.value(QStringLiteral("token")).toString();
    const std::string sid = o.value(QStringLiteral("sid")).toString().toStdString();
    ASSERT_FALSE(token.isEmpty());

    ProbeClient messages(3000);
    // The token from the web answer is used unchanged, which ties the two servers together: the
    // message server must accept what the web login issued.
    EXPECT_EQ(MessageLogin(messages, token, account()), kResultOk);

    // The session id buys a one-use ticket for this dealer's own pages only.
    const std::string own = "https://127.0.0.1:" + std::to_string(ports_.web) + "/tradeRecord.do";
    auto c = Client(ports_.web);
    // Everything but the target page is the same for the accepted and the foreign request, so the
    // difference in their answers comes from toURL alone.
    const std::string base = "/sso/register?_sid=" + sid + "&loginname=" + account().toStdString() +
                             "&weblinkId=ZEVA_REPORT&fromURL=ZEVA&toURL=";
    const auto sso = c->Get((base + Encode(own)).c_str());
    ASSERT_TRUE(sso);
    EXPECT_EQ(JsonOf(sso).value(QStringLiteral("code")).toString(), QStringLiteral("success"));
    EXPECT_EQ(JsonOf(sso).value(QStringLiteral("data")).toString().size(), 64);
    const auto foreign = c->Get((base + Encode("https://evil.example/x")).c_str());
    ASSERT_TRUE(foreign);
    EXPECT_EQ(foreign->status, 400);
    // The page is the dealer's own and the account is right; just the session id is one that no
    // login handed out, so the refusal must come from the session check.
    const auto noSession = c->Get(("/sso/register?_sid=" + std::string(64, 'a') + "&loginname=" +
                                   account().toStdString() + "&toURL=" + Encode(own)).c_str());
    ASSERT_TRUE(noSession);
    EXPECT_NE(JsonOf(noSession).value(QStringLiteral("code")).toString(), QStringLiteral("success"));
}

TEST_F(WebServicesTest, EveryWebLoginFailureGivesTheSameAnswer)
{
    // This param is spent once in the next line, and must succeed there. That makes it a replay in
    // the table below, while its text and time stamp are still good.
    const std::string good = Param(LoginText(password().toStdString()));
    ASSERT_TRUE(LoginApi(good));
    // Valid Base64 of 256 bytes that were not encrypted with the key, so it gets past the decoding
    // that "bad Base64" fails at and is refused at a later step.
    std::string garbled = QByteArray(256, 'x').toBase64().toStdString();
    const struct {
        const char* what;
        std::string param;
    } cases[] = {
        {"wrong password", Param(LoginText("wrong"))},
        {"bad padding", garbled},
        {"bad Base64", "!!!not base64"},
        {"stale time stamp", Param(LoginText(password().toStdString(), now_ - 600))},
        {"replay", good},
        {"empty", ""},
    };
    // The first case's body becomes the measure for the others. Comparing whole bodies, not a
    // field, shows that a client can't tell a wrong password from a bad block, an old stamp or a
    // replay.
    std::string first;
    for (const auto& c : cases) {
        const auto r = LoginApi(c.param);
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->status, 200) << c.what;
        if (first.empty()) first = r->body;
        EXPECT_EQ(r->body, first) << c.what;
        EXPECT_EQ(r->body.find("success"), std::string::npos) << c.what;
    }
}

TEST_F(WebServicesTest, AdminRefusesWithoutTheTokenAndChangesNothing)
{
    // The last token is the right one with a character added, which a comparison of just the
    // leading part would let through.
    for (const std::string& token : {std::string(), std::string("wrong"), adminToken_ + "x"}) {
        const auto r = AdminCall("trade-delay", {{QStringLiteral("seconds"), 9}}, token);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 401);
    }
    // The refused calls all asked for 9 seconds, so any other value shows that the token is
    // checked before the action is carried out.
    EXPECT_NE(core_->tradeDelay(), 9);
    // Sent with the right token, so each status comes from the request itself: 400 for a field
    // with an unacceptable value, 404 for an account or an action that does not exist.
    const struct {
        const char* action;
        QJsonObject body;
        int status;
    } bad[] = {
        {"trade-delay", {{QStringLiteral("seconds"), 999}}, 400},
        {"message", {{QStringLiteral("account"), 99999}, {QStringLiteral("text"), QStringLiteral("x")}}, 404},
        {"price-path", {{QStringLiteral("product"), QStringLiteral("NOPE")}, {QStringLiteral("points"), QJsonArray{QJsonObject{{QStringLiteral("time"), 1}, {QStringLiteral("price"), 2}}}}}, 400},
        {"notice", {{QStringLiteral("lang"), QStringLiteral("fr")}, {QStringLiteral("title"), QStringLiteral("t")}}, 400},
        // The terminal opens a notice's link in the browser: web addresses only.
        {"notice", {{QStringLiteral("title"), QStringLiteral("t")}, {QStringLiteral("url"), QStringLiteral("javascript:alert(1)")}}, 400},
        {"notice", {{QStringLiteral("title"), QStringLiteral("t")}, {QStringLiteral("url"), QStringLiteral("JavaScript://x/%0aalert(1)")}}, 400},
        {"notice", {{QStringLiteral("title"), QStringLiteral("t")}, {QStringLiteral("url"), QStringLiteral("file:///etc/passwd")}}, 400},
        {"notice", {{QStringLiteral("title"), QStringLiteral("t")}, {QStringLiteral("url"), QStringLiteral("https://")}}, 400},
        {"unknown", {}, 404},
    };
    for (const auto& c : bad) EXPECT_EQ(Admin(c.action, c.body), c.status) << c.action;
    // Posted by hand, since Admin takes a QJsonObject and so can't send a body that is not JSON.
    const auto notJson = Client(ports_.admin)->Post("/admin/notice", {{"Authorization", "Bearer " + adminToken_}},
                                                    "{not json", "application/json");
    ASSERT_TRUE(notJson);
    EXPECT_EQ(notJson->status, 400);
}

TEST_F(WebServicesTest, AdminActionsReachTheTerminalsConnections)
{
    // Taken straight from the core, so this test needs no web login and depends on the message
    // server and the admin interface alone.
    const QString token = QString::fromLatin1(core_->IssueWebToken(account_));
    ProbeClient messages(3000), trade(3000);
    ASSERT_EQ(MessageLogin(messages, token, account()), kResultOk);
    ASSERT_TRUE(trade.Connect(ports_.trade, certificate()));
    ASSERT_TRUE(trade.Login(account(), password())) << trade.error().toStdString();

    ASSERT_EQ(Admin("notice", {{QStringLiteral("lang"), QStringLiteral("en")},
                               {QStringLiteral("title"), QStringLiteral("Early close")},
                               {QStringLiteral("description"), QStringLiteral("Gold closes at 14:00")},
                               {QStringLiteral("column"), 3}}),
              200);
    const MessagePushBody notice = Expect<MessagePushBody>(messages, kCmdMessagePush);
    // The push wraps its content as JSON text in one string field, so the notice has to be parsed
    // a second time after the record is decoded.
    EXPECT_EQ(notice.type, kPushNotice);
    const QJsonObject data = QJsonDocument::fromJson(notice.text.toUtf8()).object().value(QStringLiteral("data")).toObject();
    EXPECT_EQ(data.value(QStringLiteral("lang")).toString(), QStringLiteral("en"));
    EXPECT_EQ(data.value(QStringLiteral("title")).toString(), QStringLiteral("Early close"));
    // The column is posted as the number 3 and reaches the terminal as the text "3".
    EXPECT_EQ(data.value(QStringLiteral("type")).toObject().value(QStringLiteral("column")).toString(), QStringLiteral("3"));

    // A private message goes to its account only.
    uint32_t other = 0;
    QByteArray otherPassword;
    QString error;
    ASSERT_TRUE(core_->CreateAccount("13900000000", 1000, &other, &otherPassword, &error));
    // The other account's message goes first on purpose. If it leaked to this connection, it would
    // be the next frame read, and the text check below would find "not yours".
    ASSERT_EQ(Admin("message", {{QStringLiteral("account"), static_cast<qint64>(other)}, {QStringLiteral("text"), QStringLiteral("not yours")}}), 200);
    ASSERT_EQ(Admin("message", {{QStringLiteral("account"), static_cast<qint64>(account_)}, {QStringLiteral("text"), QStringLiteral("yours")}}), 200);
    const MessagePushBody message = Expect<MessagePushBody>(messages, kCmdMessagePush);
    EXPECT_EQ(message.type, kPushPrivateMessage);
    EXPECT_EQ(message.text, QStringLiteral("yours"));

    ASSERT_EQ(Admin("trade-delay", {{QStringLiteral("seconds"), 4}}), 200);
    // The trade connection has read nothing since its login, so this also shows that neither the
    // notice nor the messages were sent to it: either would be the next frame here.
    EXPECT_EQ(Expect<CompanyBody>(trade, kCmdCompanyGet).tradeDelay, 4);

    ASSERT_EQ(Admin("logout", {{QStringLiteral("account"), static_cast<qint64>(account_)}, {QStringLiteral("reason"), static_cast<int>(kForceLogoutByDealer)}}), 200);
    EXPECT_EQ(Expect<ForceLogoutBody>(trade, kCmdUserForceLogout).reason, kForceLogoutByDealer);

    // A new connection, because the forced logout has ended the use of the first one.
    ProbeClient again(3000);
    ASSERT_TRUE(again.Connect(ports_.trade, certificate()));
    ASSERT_TRUE(again.Login(account(), password()));
    ASSERT_EQ(Admin("drop", {{QStringLiteral("account"), static_cast<qint64>(account_)}}), 200);
    // No frame could also mean that the dealer was merely silent; the socket state in the next
    // line shows that it closed the connection.
    EXPECT_FALSE(again.Next());
    EXPECT_EQ(again.socket().state(), QAbstractSocket::UnconnectedState);

    // A created account logs in with the password it was given once.
    const auto created = AdminCall("account", {{QStringLiteral("balance"), 5000}}, adminToken_);
    ASSERT_TRUE(created);
    ASSERT_EQ(created->status, 200) << created->body;
    // The number and the password are both read from the answer, and the login below uses nothing
    // else, so the answer must hold all that a new user needs.
    const QJsonObject o = JsonOf(created);
    ProbeClient fresh(3000);
    ASSERT_TRUE(fresh.Connect(ports_.trade, certificate()));
    EXPECT_TRUE(fresh.Login(QString::number(o.value(QStringLiteral("account")).toInteger()),
                            o.value(QStringLiteral("password")).toString()))
        << fresh.error().toStdString();
}

TEST_F(WebServicesTest, AdminWithdrawTellsLoggedInTerminalsAndTakesTheProductOffTheSymbolList)
{
    ProbeClient trade(3000);
    ASSERT_TRUE(trade.Connect(ports_.trade, certificate()));
    ASSERT_TRUE(trade.Login(account(), password())) << trade.error().toStdString();
    // The pointer is used again after the withdrawal, to compare ids and ask IsWithdrawn, so the
    // test relies on the product staying in the table when it is withdrawn.
    const dealer::Product* gold = core_->products().Find("XAUUSD");
    ASSERT_TRUE(gold);

    EXPECT_EQ(Admin("withdraw", {{QStringLiteral("product"), QStringLiteral("NOPE")}}), 404);
    ASSERT_EQ(Admin("withdraw", {{QStringLiteral("product"), QStringLiteral("XAUUSD")}}), 200);
    EXPECT_EQ(Expect<IdBody>(trade, kCmdSymbolDelete).id, gold->id);
    // The same request as the one that just succeeded: a withdrawn product is answered like one
    // that does not exist.
    EXPECT_EQ(Admin("withdraw", {{QStringLiteral("product"), QStringLiteral("XAUUSD")}}), 404);
    EXPECT_TRUE(core_->IsWithdrawn(*gold));
    const auto symbols = trade.Symbols();
    ASSERT_TRUE(symbols);
    // Without this, an empty list would pass the loop below without a single comparison.
    EXPECT_FALSE(symbols->empty());
    for (const QMR7_DATA_SYMBOL& s : *symbols)
        EXPECT_NE(s.id, gold->id);
}

TEST_F(WebServicesTest, AdminPricePathFiresAStopLoss)
{
    SetPrice("XAUUSD", 2000);
    // The order's position id is found among the events it returned. It stays 0 if no position was
    // added, which the assertion after the loop catches.
    const DealerEvents opened = core_->SubmitOrder(Market(kBuy, 1));
    uint32_t position = 0;
    for (const DealerEvent& e : opened)
        if (e.code == kEventPositionAdded) position = e.position.id;
    ASSERT_NE(position, 0u);
    ASSERT_FALSE(core_->UpdatePositionStops(account_, 1, position, 1990, 0).empty());
    // The stop is at 1990 and the path's one point is at 1980, below it, so a buy opened around
    // 2000 must close. The point is stamped with the dealer's present time, so it is due at once
    // and the test need not wait.
    const QJsonArray points{QJsonObject{{QStringLiteral("time"), static_cast<qint64>(now_.load())}, {QStringLiteral("price"), 1980}}};
    ASSERT_EQ(Admin("price-path", {{QStringLiteral("product"), QStringLiteral("XAUUSD")}, {QStringLiteral("points"), points}}), 200);
    // Called by hand, so the check that follows does not depend on when the dealer would next run
    // its triggers.
    core_->RunTriggers();
    EXPECT_TRUE(core_->OpenPositions(account_).empty());
}

TEST_F(WebServicesTest, VersionSinksAndLiveSchedule)
{
    auto c = Client(ports_.web);
    auto version = c->Get("/queryVersion?plat_type_key=zeva2&company_id=1");
    ASSERT_TRUE(version);
    EXPECT_EQ(version->body.rfind(R"({"code":"success")", 0), 0u);
    const std::string own = "https://127.0.0.1:" + std::to_string(ports_.web) + "/setup.exe";
    // Tried before the good request, with a link to another host. The same version with the
    // dealer's own address is accepted next, so the link is what gets this one refused.
    EXPECT_EQ(Admin("version", {{QStringLiteral("version"), QStringLiteral("2.1.0")}, {QStringLiteral("isForce"), 2}, {QStringLiteral("url"), QStringLiteral("https://elsewhere.example/x")}}), 400);
    ASSERT_EQ(Admin("version", {{QStringLiteral("version"), QStringLiteral("2.1.0")}, {QStringLiteral("isForce"), 2}, {QStringLiteral("url"), QString::fromStdString(own)}}), 200);
    const QJsonObject data = JsonOf(c->Get("/queryVersion?plat_type_key=zeva2&company_id=1")).value(QStringLiteral("data")).toObject();
    EXPECT_EQ(data.value(QStringLiteral("version")).toString(), QStringLiteral("2.1.0"));
    // Posted as the number 2, served as the text "2".
    EXPECT_EQ(data.value(QStringLiteral("isForce")).toString(), QStringLiteral("2"));
    EXPECT_EQ(data.value(QStringLiteral("url")).toString(), QString::fromStdString(own));

    const struct {
        const char* path;
        const char* sink;
    } sinks[] = {{"/stats?category=Main&action=Start&value=1", "statistics"},
                 {"/public/app/startLog?plat_type_key=zeva2&version=1.0", "start_log"},
                 {"/public/app/updateImei?imei=abc&account=1", "device"}};
    // All three answer with the same short body, so the answer does not tell where a record went;
    // the count under each sink's own name does.
    for (const auto& s : sinks) {
        const auto r = c->Get(s.path);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->body, R"({"code":"0"})") << s.path;
        EXPECT_EQ(server_->web()->store().RecordCount(s.sink), 1) << s.path;
    }
    // A sink does not take input of any length: 5000 characters in one value are refused with 400
    // and not cut to fit.
    EXPECT_EQ(c->Get(("/stats?x=" + std::string(5000, 'a')).c_str())->status, 400);

    // Live schedule: the default, the admin's, and a scripted bad answer served once.
    EXPECT_EQ(JsonOf(c->Get("/livelist")).value(QStringLiteral("result")).toInt(-1), 0);
    const QJsonArray programmes{QJsonObject{{QStringLiteral("startTime"), QStringLiteral("09:30")}, {QStringLiteral("endTime"), QStringLiteral("10:30")}, {QStringLiteral("title"), QStringLiteral("Gold today")}, {QStringLiteral("lecturer"), QStringLiteral("Lee")}}};
    ASSERT_EQ(Admin("livelist", {{QStringLiteral("data"), programmes}}), 200);
    // Set after the admin's schedule and used up by the next request. The one after that must show
    // the schedule again, which proves that the scripted answer did not overwrite it.
    ASSERT_EQ(Admin("next-answer", {{QStringLiteral("service"), QStringLiteral("livelist")}, {QStringLiteral("body"), QStringLiteral("not json")}}), 200);
    EXPECT_EQ(c->Get("/livelist")->body, "not json");
    const QJsonArray served = JsonOf(c->Get("/livelist")).value(QStringLiteral("data")).toArray();
    ASSERT_EQ(served.size(), 1);
    EXPECT_EQ(served[0].toObject().value(QStringLiteral("lecturer")).toString(), QStringLiteral("Lee"));
}

TEST_F(WebServicesTest, LogUploadsAreStoredUnderNamesOfTheirOwn)
{
    auto c = Client(ports_.web);
    // The file name climbs out of its directory, so a server that built its path from it would
    // write elsewhere. customerNo has an empty file name, which makes it a plain field.
    httplib::MultipartFormDataItems items{{"file", "line one\nline two\n", "../../etc/evil.log", "text/plain"},
                                          {"customerNo", "13800000000", "", ""}};
    // Only with the terminal's web session.
    EXPECT_EQ(AdminCall("last-log-upload", {}, adminToken_)->status, 404);
    // The same parts as the upload that succeeds below, less the token, so 401 can be blamed on
    // nothing else. The single file counted later shows that this attempt stored nothing.
    EXPECT_EQ(c->Post("/public/app/uploadLog", items)->status, 401);
    const std::string token = core_->IssueWebToken(account_).toStdString();
    items.push_back({"token", token, "", ""});
    // The mask belongs to the whole process, and the dealer runs in this one, so it applies to the
    // file the dealer creates. With 022 a file asked for as 0666 would come out as 0644. The old
    // mask is put back before any assertion can leave the test.
    const mode_t oldMask = ::umask(022);  // a log is owner-only whatever the umask allows
    const auto r = c->Post("/public/app/uploadLog", items);
    ::umask(oldMask);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, R"({"code":"0"})");
    const QDir uploads(dir_.filePath(QStringLiteral("uploads")));
    const QStringList files = uploads.entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].endsWith(QLatin1String(".log")));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(uploads.filePath(files[0])).constData(), &st), 0);
    // st_mode also holds the file type; the mask leaves the nine permission bits, which must be
    // read and write for the owner and nothing more.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(files[0].contains(QLatin1String("evil")));
    EXPECT_FALSE(QFile::exists(dir_.filePath(QStringLiteral("etc/evil.log"))));
    // A part without a file name is a form field: recorded, never stored.
    const auto last = AdminCall("last-log-upload", {}, adminToken_);
    ASSERT_TRUE(last);
    const QJsonObject upload = QJsonDocument::fromJson(QByteArray::fromStdString(last->body)).object();
    EXPECT_EQ(upload.value(QStringLiteral("fields")).toObject().value(QStringLiteral("customerNo")).toString(),
              QStringLiteral("13800000000"));
    // The token came in as a form field like customerNo, but it opens a session, so it must not
    // turn up in the record.
    EXPECT_FALSE(upload.value(QStringLiteral("fields")).toObject().contains(QStringLiteral("token")));
    EXPECT_EQ(upload.value(QStringLiteral("files")).toArray().at(0).toObject().value(QStringLiteral("stored")).toString(),
              files[0]);
    // The token goes in the URL here because this body has no parts to carry it. The session is
    // therefore accepted, and 400 is about the body.
    EXPECT_EQ(c->Post(("/public/app/uploadLog?token=" + token).c_str(), "no parts", "text/plain")->status, 400);
    // Over the 20 MiB limit.
    httplib::MultipartFormDataItems big{{"file", std::string(21 * 1024 * 1024, 'x'), "big.log", "text/plain"},
                                        {"token", token, "", ""}};
    const auto tooBig = c->Post("/public/app/uploadLog", big);
    // The dealer may refuse and close while the client is still sending 21 MiB, and then the
    // client gets no answer to read. Both outcomes count as a refusal.
    EXPECT_TRUE(!tooBig || tooBig->status == 413);
    // Still the one file of the good upload: nothing of the oversized one was left behind.
    EXPECT_EQ(QDir(dir_.filePath(QStringLiteral("uploads"))).entryList(QDir::Files).size(), 1);
}

// Sends bytes over a TLS connection of its own (the session resumed after
// the first, so thousands of connections stay cheap) or in the clear, then
// closes its side and reads until the dealer closes.
class JunkSender {
public:
    explicit JunkSender(const QString& caPath) : ctx_(SSL_CTX_new(TLS_client_method()))
    {
        SSL_CTX_load_verify_locations(ctx_, caPath.toLocal8Bit().constData(), nullptr);
        SSL_CTX_set_verify(ctx_, SSL_VERIFY_PEER, nullptr);
        SSL_CTX_set_max_proto_version(ctx_, TLS1_2_VERSION);  // resumable at once, no ticket to wait for
    }
    // The session is null if no handshake ever succeeded; SSL_SESSION_free accepts that.
    ~JunkSender()
    {
        SSL_SESSION_free(session_);
        SSL_CTX_free(ctx_);
    }

    // False when the connection or the handshake failed.
    bool Send(quint16 port, const std::string& bytes, bool plain)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Ten seconds for each blocking read or write, so a dealer that keeps a connection open
        // without a word can't hang the test for good.
        const timeval wait{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
        char buffer[4096];
        if (ok && plain) {
            ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            ::shutdown(fd, SHUT_WR);
            // The dealer's answer is thrown away; reading on to the end makes Send wait until the
            // dealer has dealt with the connection.
            while (::recv(fd, buffer, sizeof buffer, 0) > 0) {}
        } else if (ok) {
            SSL* ssl = SSL_new(ctx_);
            SSL_set_fd(ssl, fd);
            if (session_) SSL_set_session(ssl, session_);
            ok = SSL_connect(ssl) == 1;
            if (ok) {
                // Keeps the session of a full handshake for the next call. If the dealer did not
                // resume the old one, that is dropped and replaced. SSL_get1_session takes a
                // reference of its own, so the session outlives the SSL object freed below.
                if (!SSL_session_reused(ssl)) {
                    SSL_SESSION_free(session_);
                    session_ = SSL_get1_session(ssl);
                }
                // A request cut to length 0 is possible, and SSL_write is not defined for zero
                // bytes; such a connection consists of a handshake and a close.
                if (!bytes.empty()) SSL_write(ssl, bytes.data(), static_cast<int>(bytes.size()));
                // The socket's end too: the server may hold the close
                // notice in its buffer and wait on the socket.
                SSL_shutdown(ssl);
                ::shutdown(fd, SHUT_WR);
                while (SSL_read(ssl, buffer, sizeof buffer) > 0) {}
            }
            // Leaves the descriptor open, since SSL_set_fd does not hand over ownership; it is
            // closed below for both kinds of connection.
            SSL_free(ssl);
        }
        ::close(fd);
        // Tells just whether the connection, and for TLS the handshake, came about. A dealer that
        // hangs up in the middle of the junk is within its rights and does not count as a failure.
        return ok;
    }

private:
    // Owned by one sender and used without a lock, as is the session: each thread needs a
    // JunkSender of its own.
    SSL_CTX* ctx_;
    SSL_SESSION* session_ = nullptr;
};

// The i-th malformed request to a listener: garbage, a good request damaged
// in one way or another, or either sent in the clear to the TLS port.
struct Junk {
    std::string bytes;
    bool plain = false;
};

// The kind follows from i, the details from rng, so a kind can't be missed by chance: 10000
// requests make 833 rounds of twelve and four more, so kinds 0 to 3 come 834 times and the others
// 833. Some results may still be valid requests; the test asks that the dealer survives them, not
// that it refuses them.
Junk MalformedRequest(int i, std::mt19937& rng, bool admin)
{
    const std::string good =
        admin ? "POST /admin/notice HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer x\r\n"
                "Content-Type: application/json\r\nContent-Length: 2\r\n\r\n{}"
              : "GET /queryVersion?plat_type_key=zeva2&company_id=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    const std::string head = admin ? "POST /admin/notice HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                   : "POST /public/app/uploadLog HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    // Returns a copy, as the list and its strings are gone once the call ends.
    auto pick = [&](std::initializer_list<std::string> options) { return *(options.begin() + rng() % options.size()); };
    auto random = [&](size_t n) {
        std::string out(n, '\0');
        for (char& c : out) c = static_cast<char>(rng());
        return out;
    };
    switch (i % 12) {
    case 0: return {random(1 + rng() % 2048)};
    case 1: {  // a few bytes of a good request flipped
        std::string out = good;
        // One to eight bytes are overwritten. The same place can be hit twice, or a byte replaced
        // by itself.
        for (unsigned n = 1 + rng() % 8; n > 0; --n) out[rng() % out.size()] = static_cast<char>(rng());
        return {out};
    }
    // The length runs from 0 to one less than the whole, so the request is never complete.
    case 2: return {good.substr(0, rng() % good.size())};  // cut short, then closed
    case 3:
        return {pick({"\x01\x02 / HTTP/1.1\r\n\r\n", "GET /\x01\x02 HTTP/9.9\r\nHost\r\n\r\n", "GET\r\n\r\n",
                      "GET / HTTP/1.1x\r\n\r\n", " / HTTP/1.1\r\n\r\n", "GET / \r\n\r\n"})};
    case 4:
        // Lengths that are negative, too large for 64 bits, not a number, a list, or given twice
        // with different values; the last promises a million bytes and sends five before closing.
        return {head + pick({"Content-Length: -5\r\n\r\n", "Content-Length: 99999999999999999999999\r\n\r\nx",
                             "Content-Length: abc\r\n\r\n", "Content-Length: 1, 2\r\n\r\nab",
                             "Content-Length: 1\r\nContent-Length: 2\r\n\r\nab",
                             "Content-Length: 1000000\r\n\r\nshort"})};
    case 5:
        // Chunk sizes that are not hexadecimal, the largest 64-bit value, negative, larger than
        // the data that follows or smaller than it, and last a control character in a trailer.
        return {head + "Transfer-Encoding: chunked\r\n\r\n" +
                pick({"zz\r\nab\r\n0\r\n\r\n", "ffffffffffffffff\r\nab\r\n", "-1\r\n\r\n", "5\r\nab",
                      "2\r\nabcdef\r\n0\r\n\r\n", "0\r\nTrailer: \x01\r\n\r\n"})};
    case 6: {  // oversized lines and heads
        const unsigned what = rng() % 3;
        if (what == 0) return {"GET /" + std::string(9000, 'G') + " HTTP/1.1\r\n\r\n"};
        if (what == 1) return {head + "X-Long: " + std::string(9000, 'v') + "\r\n\r\n"};
        std::string many = head;
        // Each line is short, but there are 500 of them, so a limit on the length of a line alone
        // would not stop this head.
        for (int h = 0; h < 500; ++h) many += "X-" + std::to_string(h) + ": v\r\n";
        return {many + "\r\n"};
    }
    case 7:
        // The header with a zero byte needs its length spelled out: built from the literal alone,
        // the string would end after "Key:". The 14 bytes are 4 for "Key:", 1 for the zero, 5 for
        // "value" and 4 for the line ends.
        return {head + pick({"NoColon\r\n\r\n", "Key: a\rb\r\n\r\n", " Leading: x\r\n\r\n",
                             std::string("Key:\0value\r\n\r\n", 14), "Key: x\n\n", ": empty\r\n\r\n"})};
    case 8:
        return {pick({"GET /%zz HTTP/1.1\r\n\r\n", "GET /..%2f..%2fetc/passwd HTTP/1.1\r\n\r\n",
                      "GET ////// HTTP/1.1\r\n\r\n", "GET * HTTP/1.1\r\n\r\n",
                      "GET http://x/abs HTTP/1.1\r\n\r\n", "GET /livelist?a=%%%&&&=&= HTTP/1.1\r\n\r\n"})};
    case 9:  // bodies that are not what they claim
        return {head + pick({"Content-Type: multipart/form-data; boundary=x\r\nContent-Length: 20\r\n\r\n--y\r\nbroken\r\n--",
                             "Content-Type: multipart/form-data\r\nContent-Length: 4\r\n\r\n--\r\n",
                             "Content-Type: application/json\r\nContent-Length: 8\r\n\r\n{\"a\":[[[",
                             "Content-Length: 2\r\n\r\nabcdefGET / HTTP/1.1\r\n\r\n"})};
    case 10: return {good + random(1 + rng() % 512)};  // a good request, then garbage on the same connection
    // Half of these are good requests, so it is the missing TLS and not the content that the
    // dealer must cope with.
    default: return {rng() % 2 ? good : random(1 + rng() % 512), true};  // no TLS at all
    }
}

TEST_F(WebServicesTest, AnUnknownCertificateIsRefusedAndGarbageLeavesTheListenersServing)
{
    httplib::SSLClient stranger("127.0.0.1", ports_.web);
    stranger.set_ca_cert_path("/etc/ssl/certs/ca-certificates.crt");  // trusts the world, not this dealer
    stranger.enable_server_certificate_verification(true);
    EXPECT_FALSE(stranger.Get("/queryVersion"));

    // Ten thousand malformed requests to each listener from four senders.
    constexpr int kPerListener = 10000, kSenders = 4;
    for (const quint16 port : {ports_.web, ports_.admin}) {
        std::atomic<int> sent{0}, failed{0};
        std::vector<std::thread> senders;
        for (int t = 0; t < kSenders; ++t) {
            senders.emplace_back([&, t] {
                JunkSender sender(certificate());
                // Seeded from the port and the sender, so the four senders produce different
                // bytes, and the same port gives the same sequence again.
                std::mt19937 rng(static_cast<unsigned>(port * 31 + t));
                // The senders share the indices by stride: sender 1 takes 1, 5, 9, 13 and so on,
                // 2500 in all, and no index is sent twice. As 4 divides 12, each sender meets
                // three kinds, sender 1 the kinds 1, 5 and 9; the four together cover all twelve.
                for (int i = t; i < kPerListener; i += kSenders) {
                    const Junk junk = MalformedRequest(i, rng, port == ports_.admin);
                    // Failures count for TLS connections alone. There the handshake comes before
                    // the junk, so it must succeed whatever earlier connections sent.
                    if (!sender.Send(port, junk.bytes, junk.plain) && !junk.plain) ++failed;
                    ++sent;
                }
            });
        }
        for (std::thread& t : senders) t.join();
        EXPECT_EQ(sent.load(), kPerListener);
        EXPECT_EQ(failed.load(), 0) << "handshakes refused on port " << port;
    }
    // A fresh client for each listener after the flood: both must still answer, and the admin port
    // must still carry out an action.
    EXPECT_TRUE(Client(ports_.web)->Get("/queryVersion"));
    EXPECT_EQ(Admin("trade-delay", {{QStringLiteral("seconds"), 1}}), 200);
}

TEST_F(WebServicesTest, StartReportsAndServerListsOfTheLogin)
{
    auto c = Client(ports_.web);
    // A start report is one JSON object of texts, kept as it came; anything else is refused.
    const std::string report = R"({"package_name":"p","version":"100","source":"a\"b"})";
    const auto stored = c->Post("/public/app/startLog", report, "application/json");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->status, 200);
    // In turn: empty, not JSON, an array instead of an object, a number as value, a nested object.
    // The count of 1 below shows that none of them was stored.
    for (const char* body : {"", "not json", "[1]", R"({"version":100})", R"({"a":{"b":"c"}})"})
        EXPECT_EQ(c->Post("/public/app/startLog", body, "application/json")->status, 400) << body;
    EXPECT_EQ(server_->web()->store().RecordCount("start_log"), 1);
    EXPECT_EQ(server_->web()->store().LastRecord("start_log"), report);

    // The server lists: this dealer's trade server, then its quote and history servers.
    const auto lists = c->Get(("/public/app/serverList?loginName=" + account().toStdString()).c_str());
    ASSERT_TRUE(lists);
    // Compared as one exact string, so the order of the servers, the attributes and their spelling
    // are all fixed by this test. The ports come from the running dealer.
    EXPECT_EQ(lists->body, R"(<?xml version="1.0" encoding="utf-8"?><Result Code="AMS_OK">)"
                           R"(<Server Ip="127.0.0.1" Port=")" + std::to_string(ports_.trade) + R"(" Type="QVGAMESVR"/>)"
                           R"(<Server Ip="127.0.0.1" Port=")" + std::to_string(ports_.quote) + R"(" Type="QUOTESVR"/>)"
                           R"(<Server Ip="127.0.0.1" Port=")" + std::to_string(ports_.history) + R"(" Type="HISTORYSVR"/>)"
                           "</Result>");
    // An unknown number, an empty name and a name that is no number must all get the not-found
    // code, so bad input is not answered differently from an account that does not exist.
    for (const char* who : {"99999999", "", "x"})
        EXPECT_NE(c->Get((std::string("/public/app/serverList?loginName=") + who).c_str())->body.find("AMS_NOT_FOUND_USER"),
                  std::string::npos)
            << who;
}

}  // namespace
}  // namespace dealer::test
