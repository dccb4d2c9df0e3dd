// The real/demo account service: the centre's answers read from fixtures,
// the parameter encryption with a test key, and the requests against the
// in-process dealer over https with its published certificate and key.
#include "login/config_centre_answers.h"
#include "login/config_centre_request.h"
#include "login/real_demo_logic.h"

#include "trade/hub/account_switch_request.h"

#include "app/config/config.h"
#include "app/crypto/aes.h"
#include "app/crypto/crypto_keys.h"
#include "app/http/http_client.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "platform/app_paths.h"
#include "server/dealer_secrets.h"
#include "server/web/web_login_param.h"
#include "server/web/web_services.h"
#include "tests/support/in_process_dealer.h"
#include "tests/support/rsa_test_key.h"
#include "tests/support/wait_for.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

namespace {

// The tests climb from pure functions to live requests. Hand-built JSON goes through a parser into
// account lists, which refresh the current accounts, and an evaluator turns both into the record a
// window would get. Parameter encryption is then checked by decrypting with a test key. The last
// group runs the account service against a dealer in the same process, where workers post their
// records to a recording window, so a test has to wait for a record before reading it. Keys,
// folders, HTTP settings and the switch state are shared by the whole process and are put back
// after use.
std::string Envelope(const std::string& own, const std::string& reals = "[]", const std::string& demos = "[]")
{
    return R"({"code":"SUCCESS","result":{"code":"OK","ok":true,"result":)" + own +
           R"(,"context":{"realCustomerList":)" + reals + R"(,"demoCustomerList":)" + demos + "}}}";
}

// The customer's own record inside an answer. An empty number means that the customer has no
// account of that kind, and match says whether the typed password fits.
std::string Own(const char* real, const char* demo, bool match)
{
    return std::string(R"({"companyId":1,"customerNumber":")") + real + R"(","demoCustomerNumber":")" + demo +
           R"(","qmr7CustomerId":61000001,"qmr7DemoCustomerId":51000001,"matchPassword":)" +
           (match ? "true" : "false") + R"(,"mobilePhone":"13800000000","mobilePhonePrefix":"86","uuid":"u-1"})";
}

// Builds n accounts numbered 51000000, 51000001 and so on. The index is appended to seven digits,
// so the numbers keep eight digits for n up to 10.
std::string List(int n, const char* phone = "13800000000", bool match = false)
{
    std::string s = "[";
    for (int i = 0; i < n; ++i)
        s += std::string(i ? "," : "") + R"({"companyId":1,"customerNumber":"5100000)" + std::to_string(i) +
             R"(","qmr7CustomerId":7,"id":1,"matchPassword":)" + (match ? "true" : "false") +
             R"(,"mobilePhone":")" + phone + R"(","mobilePhonePrefix":"86"})";
    return s + "]";
}

// Stands in for a finished request whose parser returned r. The password and uuid set here are
// what the tests expect to find again in the evaluated records.
PhoneQueryOutcome Outcome(int r)
{
    PhoneQueryOutcome o;
    o.result = r;
    o.queryPhone = "13800000000";
    o.queryPassword = "pw";
    o.uuid = "u-1";
    return o;
}

TEST(AccountSituation, FifteenRows)
{
    struct Row {
        size_t r, d, rl, dl;
        int value;
    };
    // The columns are the customer's own real and demo accounts, then the sizes of the real and
    // demo lists. The demo list counts as none, one or several: with nothing else, 9 demos give
    // 4109, as 2 do in the phone login table. Once there is an own real account the real list no
    // longer matters: 5 listed reals with 3 demos give the same 4113 as no listed real with 3
    // demos.
    const Row rows[] = {{1, 1, 0, 1, 4108}, {1, 1, 0, 2, 4114}, {1, 0, 0, 0, 4106}, {1, 0, 0, 1, 4107},
                        {1, 0, 5, 3, 4113}, {0, 1, 1, 1, 4105}, {0, 1, 1, 2, 4112}, {0, 1, 0, 0, 4104},
                        {0, 1, 0, 2, 4111}, {0, 0, 1, 0, 4102}, {0, 0, 1, 1, 4103}, {0, 0, 1, 2, 4110},
                        {0, 0, 0, 0, 4100}, {0, 0, 0, 1, 4101}, {0, 0, 0, 9, 4109}};
    for (const Row& row : rows)
        EXPECT_EQ(ComputeAccountSituation(row.r, row.d, row.rl, row.dl), row.value)
            << row.r << row.d << row.rl << row.dl;
}

TEST(AccountNumbers, MobileAndDemoClasses)
{
    // Each rejected text breaks the valid number in one way: a digit short, a digit long, a wrong
    // first digit, a letter, or nothing at all.
    const std::pair<const char*, bool> mobiles[] = {{"13800000000", true}, {"1380000000", false},
                                                    {"138000000001", false}, {"23800000000", false},
                                                    {"1380000000a", false}, {"", false}};
    for (const auto& [text, mobile] : mobiles)
        EXPECT_EQ(IsMobileNumber(QString::fromLatin1(text)), mobile) << text;
    // The length matters as well as the first digit: 61000001 is no demo number, but the ten-digit
    // 6100000012 is.
    const std::pair<const char*, bool> demos[] = {{"51000001", true}, {"510000012", true}, {"61000001", false},
                                                  {"12000001", false}, {"5100", true}, {"6100000012", true}};
    for (const auto& [text, demo] : demos)
        EXPECT_EQ(IsDemoAccountNumber(QString::fromLatin1(text)), demo) << text;
}

// Runs each answer through the whole chain: parser, refreshed current accounts, then
// OnLoginByPhoneResult.
TEST(PhoneAccountAnswer, PhoneLoginStatusTable)
{
    struct Case {
        const char* name;
        std::string answer;
        // r is the parser's return code. The environment is 1 where a successful answer names an
        // own real account and 0 in the other rows.
        int r, status, environment;
        const char* account;
        bool matches;
        int situation;
    };
    // A matching password fills in the account. Without a match the account stays empty and the
    // status depends on the listed demos: beside a real account, one demo gives 2048 and three
    // give 4096. In the failed query the answer does hold a matching real account, but the FAIL
    // code keeps it out, so status and situation equal those of a phone with nothing.
    const Case cases[] = {
        {"real matched", Envelope(Own("61000001", "", true)), 0, 16, 1, "61000001", true, 4106},
        {"real not matched, 3 demos", Envelope(Own("61000001", "", false), "[]", List(3)), 0, 4096, 1, "", false, 4113},
        {"real not matched, 1 demo", Envelope(Own("61000001", "", false), "[]", List(1)), 0, 2048, 1, "", false, 4107},
        {"demo only", Envelope(Own("", "51000001", true)), 0, 4098, 0, "51000001", true, 4104},
        {"demo, 2 demos", Envelope(Own("", "51000001", false), "[]", List(2)), 0, 512, 0, "", false, 4111},
        {"nothing", Envelope(R"({})"), 0, 2048, 0, "", false, 4100},
        {"nothing, 2 demos", Envelope(R"({})", "[]", List(2)), 0, 512, 0, "", false, 4109},
        {"query failed",
         R"({"code":"SUCCESS","result":{"code":"FAIL","error":{"code":"RA0005","message":"m"},"result":)" +
             Own("61000001", "", true) + "}}",
         2, 2048, 0, "", false, 4100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhoneAccountAnswer parsed;
        PhoneQueryOutcome o = Outcome(parsephoneaccountjson(c.answer, QStringLiteral("no answer"), parsed));
        EXPECT_EQ(o.result, c.r);
        // The parser leaves the error code in its own answer, while OnLoginByPhoneResult gets only
        // the outcome and the lists, so the code has to be carried over by hand.
        o.errorCode = parsed.errorCode;
        // A new object for each row, so no account is carried over from the row before.
        CurrentAccounts current;
        current.Refresh(parsed.lists);
        const auto rec = OnLoginByPhoneResult(o, parsed.lists, current);
        EXPECT_EQ(rec->status, c.status);
        EXPECT_EQ(rec->environment, c.environment);
        EXPECT_EQ(rec->account, c.account);
        EXPECT_EQ(rec->passwordMatches, c.matches);
        EXPECT_EQ(rec->situation, c.situation);
        // The typed password and the query result pass through unchanged in every row, the failed
        // query included.
        EXPECT_EQ(rec->password, "pw");
        EXPECT_EQ(rec->queryResult, c.r);
        if (c.r == 2)
            EXPECT_EQ(rec->errorCode, "RA0005");
    }
}

TEST(PhoneAccountAnswer, RealToDemoAndDemoToReal)
{
    struct Case {
        const char* name;
        // Mode 1 looks for a demo account from a real one and mode 2 for a real account from a
        // demo one. The mode picks the evaluator below.
        int mode;
        std::string answer;
        int status;
        const char* account;
        size_t entries;
    };
    // Going from real to demo, a single related demo is chosen outright (status 4, account
    // 51000000), while two leave the account empty and hand over both entries to choose from.
    // Going from demo to real, a listed real account counts only if it has the queried phone: the
    // one with 13900000000 is dropped, leaving no entries, and the account then holds the queried
    // phone number.
    const Case cases[] = {
        {"r2d own demo", 1, Envelope(Own("61000001", "51000001", true)), 3, "51000001", 0},
        {"r2d no demo", 1, Envelope(Own("61000001", "", true)), 1, "", 0},
        {"r2d two demos", 1, Envelope(Own("61000001", "", true), "[]", List(2)), 2, "", 2},
        {"r2d one related", 1, Envelope(Own("61000001", "", true), "[]", List(1)), 4, "51000000", 1},
        {"d2r own real", 2, Envelope(Own("61000001", "51000001", true)), 4, "61000001", 1},
        {"d2r listed real of the phone", 2, Envelope(Own("", "51000001", true), List(2)), 2, "51000001", 2},
        {"d2r listed real of another phone", 2, Envelope(Own("", "51000001", true), List(1, "13900000000")), 1,
         "13800000000", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhoneAccountAnswer parsed;
        const PhoneQueryOutcome o = Outcome(parsephoneaccountjson(c.answer, {}, parsed));
        CurrentAccounts current;
        current.Refresh(parsed.lists);
        const auto a = c.mode == 1 ? querydemobyreal(o, parsed.lists, current)
                                   : QueryRealForDemo(o, parsed.lists, current);
        EXPECT_EQ(a->status, c.status);
        EXPECT_EQ(a->account.toStdString(), c.account);
        EXPECT_EQ(a->entries.size(), c.entries);
        EXPECT_EQ(a->uuid, "u-1");
        // The result code is the situation computed from the same lists, so it agrees with the
        // table in FifteenRows.
        EXPECT_EQ(a->resultCode, ComputeAccountSituation(parsed.lists));
        EXPECT_EQ(a->errorFlag, 0);
    }
    // Failures reach the hub flagged, with the text it shows.
    PhoneQueryOutcome transport = Outcome(7);
    // The request never got an answer, so there is no code from the centre. The record says "0"
    // instead, and FormatBindError then shows the network text as it stands.
    transport.transportFailed = true;
    transport.networkErrorText = "net(3007)";
    auto a = querydemobyreal(transport, {}, {});
    EXPECT_EQ(a->errorFlag, 1);
    EXPECT_EQ(a->errorCode, "0");
    EXPECT_EQ(FormatBindError(a->errorCode, a->errorMessage), "net(3007)");
    // An answer that could not be parsed is flagged as well, and its record has text in rawReply
    // although this outcome sets only a message.
    PhoneQueryOutcome notJson = Outcome(-1);
    notJson.errorMessage = "no answer";
    a = QueryRealForDemo(notJson, {}, {});
    EXPECT_EQ(a->errorFlag, 1);
    EXPECT_FALSE(a->rawReply.isEmpty());
}

// Each parser has its own set of return codes, and callers depend on the exact numbers. Unreadable
// text, for example, is -1 for the phone, bind and activation parsers but 255 for both demo
// parsers.
TEST(CentreAnswers, ParserReturnCodes)
{
    using Parse = std::function<int(const std::string&)>;
    // The wrappers give the five parsers one signature and drop the parsed data, since the table
    // checks return codes only. Each call parses into a new object.
    const Parse phone = [](const std::string& s) {
        PhoneAccountAnswer a;
        return parsephoneaccountjson(s, {}, a);
    };
    const Parse bind = [](const std::string& s) {
        BindCustomerResult b;
        return ParseBindCustomerJson(s, b);
    };
    const Parse demo = [](const std::string& s) {
        NewDemoAnswer d;
        return parsenewdemojson(s, d);
    };
    const Parse demo2 = [](const std::string& s) {
        NewDemoAnswer d;
        return parsenewdemojson2(s, d);
    };
    const Parse activation = [](const std::string& s) {
        ActivationOutcome o;
        return parseAccountActivateTimeInfoJsonResult(s, {}, o);
    };
    // Some rows mark fine distinctions. A JSON array as root is readable, so the phone parser
    // reports a refusal (1) and not -1. List entries of the wrong type are tolerated and still
    // give 0. The bind parser wants a real true: the string "yes" gives -1. A customer number may
    // be a JSON number or a string, but a boolean gives 252.
    const struct {
        const char* name;
        const Parse& parse;
        std::string answer;
        int r;
    } cases[] = {
        {"phone not json", phone, "<html>", -1},
        {"phone refused", phone, R"({"code":"FAIL","error":"x"})", 1},
        {"phone array root", phone, "[1]", 1},
        {"phone failed", phone, R"({"code":"SUCCESS","result":{"code":"FAIL"}})", 2},
        {"phone error object", phone,
         R"({"code":"SUCCESS","result":{"code":"OK","error":{"code":"E","message":"m"}}})", 5},
        {"phone wrong types", phone,
         R"({"code":"SUCCESS","result":{"code":"OK","result":[1],"context":{"realCustomerList":{"a":1},"demoCustomerList":[1,"x",{"customerNumber":{}}]}}})",
         0},
        {"bind not json", bind, "", -1},
        {"bind refused", bind, R"({"code":"FAIL"})", -3},
        {"bind no result", bind, R"({"code":"SUCCESS","result":[]})", -2},
        {"bind error", bind, R"({"code":"SUCCESS","result":{"error":{"code":"RA0001","message":""}}})", -5},
        {"bind ok", bind, R"({"code":"SUCCESS","result":{"ok":true}})", 0},
        {"bind not ok", bind, R"({"code":"SUCCESS","result":{"ok":"yes"}})", -1},
        {"demo not json", demo, "{", 255},
        {"demo refused", demo, R"({"msg":"m","data":{"code":"FAIL","context":{}}})", 254},
        {"demo no context", demo, R"({"msg":"m","data":{"code":"OK","context":[]}})", 253},
        {"demo number of another type", demo, R"({"data":{"code":"OK","context":{"customerNumber":true}}})", 252},
        {"demo made", demo, R"({"data":{"code":"OK","context":{"customerNumber":51000009,"password":"p"}}})", 0},
        {"demo2 not json", demo2, "", 255},
        {"demo2 no code", demo2, R"({"code":1})", 254},
        {"demo2 refused", demo2, R"({"code":"FAIL"})", 253},
        {"demo2 no account", demo2, R"({"code":"OK","account":"x"})", 253},
        {"demo2 made", demo2, R"({"code":"OK","account":{"customerNumber":"51000009","password":"p"}})", 0},
        {"activation not json", activation, "x", -1},
        {"activation refused", activation, R"({"code":"FAIL","error":"e"})", 1},
        {"activation result object", activation, R"({"code":"SUCCESS","result":{"activateTime":{}}})", 1},
        {"activation empty list", activation, R"({"code":"SUCCESS","result":[]})", 1},
        {"activation answered", activation, R"({"code":"SUCCESS","result":[{"activateTime":null}]})", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.parse(c.answer), c.r) << c.name;

    // The number arrives as a JSON number and must come out as the text "51000009".
    NewDemoAnswer made;
    parsenewdemojson(R"({"data":{"code":"OK","context":{"customerNumber":51000009,"password":"p"}}})", made);
    EXPECT_EQ(made.account, "51000009");
    EXPECT_EQ(made.resultCode, 0);
    // The same object is used again on purpose: a failed parse has to clear the password of the
    // earlier success. The stored resultCode is -1 here, which is not the 255 that the function
    // returns for unreadable text.
    parsenewdemojson("", made);
    EXPECT_EQ(made.resultCode, -1);
    EXPECT_TRUE(made.password.isEmpty());
    // A return of 2 says only that the answer could be read; the table gets it for a null
    // activateTime too. Whether the account is activated stands in the flag, set here because
    // activateTime is an object.
    ActivationOutcome activated;
    EXPECT_EQ(parseAccountActivateTimeInfoJsonResult(R"({"code":"SUCCESS","result":[{"activateTime":{"time":1}}]})", {}, activated), 2);
    EXPECT_TRUE(activated.activated);
}

TEST(CentreTextsAndQueries, ErrorPrecedenceAndAccountPages)
{
    // A known code is found anywhere in the string, and the whole string is repeated in brackets.
    // Code "0" shows the message, or the general text 26057 if the message is empty. An unknown
    // code such as "E9" shows the general text even when there is a message.
    EXPECT_EQ(FormatBindError("x RA0002 RA0001", "m"), QStringLiteral("%1(x RA0002 RA0001)").arg(LoadTextRes(64645)));
    EXPECT_EQ(FormatBindError("RA0007", "m"), QStringLiteral("%1(RA0007)").arg(LoadTextRes(64648)));
    EXPECT_EQ(FormatBindError("0", "busy"), "busy");
    EXPECT_EQ(FormatBindError("0", ""), LoadTextRes(26057));
    EXPECT_EQ(FormatBindError("E9", "busy"), LoadTextRes(26057));
    // Unlike FormatBindError, this one keeps the message for an unknown code and appends the code
    // to it.
    EXPECT_EQ(FormatRealDemoError("E9", "msg"), "msg E9");
    EXPECT_EQ(FormatRealDemoError("x1026", "msg"), QStringLiteral("%1(x1026)").arg(LoadTextRes(64648)));

    // Two different keys, so a value encrypted with the wrong one does not decrypt to the expected
    // text. The keys are a local object whose address is passed on, so the last line of the test
    // takes them back before it goes out of scope.
    CryptoKeys keys;
    keys.linkKey = "PLQ4RZNWK8305961";
    keys.requestKey2 = "qoz#mutevK,3bc7r";
    SetCryptoKeysForTesting(&keys);
    const AES key1(keys.linkKey), key2(keys.requestKey2);
    // QUrl needs a complete address to split the query, hence the made-up host. A value that does
    // not decrypt becomes "?", which no expectation accepts.
    auto value = [](const QString& query, const char* name, const AES& key) {
        const QUrl url(QStringLiteral("https://h/") + query);
        const QString hex = QUrlQuery(url).queryItemValue(QLatin1String(name));
        return DecryptHexString(key, hex.toStdString()).value_or("?");
    };
    const QString q1 = BuildAccountPageQuery(1, "5001", "13800000000", "1", "u-1");
    EXPECT_TRUE(q1.startsWith("?&openFrom=ze_va&mobilePrefix=86&mobileNo=")) << q1.toStdString();
    // Only as many characters as were typed are compared, because the decrypted text may go on
    // after them: an AES block has 16 bytes and the number only 11.
    EXPECT_EQ(value(q1, "mobileNo", key1).substr(0, 11), "13800000000");
    // Page 2 encrypts with the second key; pages 1 and 8 use the link key.
    const QString q2 = BuildAccountPageQuery(2, "5001", "13800000000", "86", "u-1");
    EXPECT_TRUE(q2.startsWith("?login=")) << q2.toStdString();
    EXPECT_EQ(value(q2, "mobile", key2).substr(0, 11), "13800000000");
    const QString q8 = BuildAccountPageQuery(8, "5001", "13800000000", "86", "u-1");
    EXPECT_EQ(value(q8, "login", key1).substr(0, 4), "5001");
    // A page number without a query of its own gives an empty string, not a partial address.
    EXPECT_TRUE(BuildAccountPageQuery(3, "5001", "13800000000", "86", "u-1").isEmpty());
    SetCryptoKeysForTesting(nullptr);
}

// The dealer's parameter parser reads back every value as it was typed.
TEST(CentreParamText, ValuesSurviveTheDealerParser)
{
    // Holds the characters that separate or encode fields (&, =, %, + and a space). Written raw,
    // they would split the password or change it on the way back.
    const std::string password = "a&b=c%d+e f";
    const std::string text = BuildInvokeParamText({{"mobileNo", "13800000000"}, {"password", password}},
                                                  "/related_account/getCustomerByMobileNoAndPassword", 1700000000);
    const auto fields = dealer::web::ParseParamText(text);
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->at("password"), password);
    EXPECT_EQ(fields->at("_url"), "/related_account/getCustomerByMobileNoAndPassword");
    // The time is passed in seconds and written in milliseconds, so three zeros are added.
    EXPECT_EQ(fields->at("_timestamp"), "1700000000000");
    // The two given fields plus _url and _timestamp. An unescaped & in the password would show up
    // as a fifth.
    EXPECT_EQ(fields->size(), 4u);
}

// A 1024-bit key pair of the test's own.
struct TestKey {
    // Each 128-byte block decrypted; its plain length.
    std::vector<size_t> BlockSizes(const std::string& urlEncoded, std::string* plain) const
    {
        // Undoes the encoding in reverse order: percent signs first, then Base64, then the RSA
        // blocks of 1024 / 8 = 128 bytes.
        const QByteArray base64 = QByteArray::fromPercentEncoding(QByteArray::fromStdString(urlEncoded));
        const QByteArray cipher = QByteArray::fromBase64(base64);
        std::vector<size_t> sizes;
        // A block that does not decrypt ends the loop and a short rest is ignored, so damaged
        // output shows up as missing sizes in the caller's comparison.
        for (qsizetype at = 0; at + 128 <= cipher.size(); at += 128) {
            const auto block = rsa.DecryptBlock(std::string_view(cipher.constData() + at, 128));
            if (!block)
                break;
            sizes.push_back(block->size());
            plain->append(*block);
        }
        return sizes;
    }
    RsaTestKey rsa;
};

TEST(CentreParamEncryption, ChunksOfATestKeyDecryptBack)
{
    QTemporaryDir install;
    ASSERT_TRUE(install.isValid());
    // Key files are looked up in the install folder. The setting holds for the whole process, so
    // the test clears it at the end.
    platform::SetInstallDirForTesting(install.path());
    const TestKey key;
    QFile pem(install.filePath(QStringLiteral("QMR7_RW_APP.pem")));
    ASSERT_TRUE(pem.open(QIODevice::WriteOnly));
    const std::string& publicPem = key.rsa.PublicPem();
    pem.write(publicPem.data(), static_cast<qint64>(publicPem.size()));
    // Closing writes the buffered key to disk, which has to happen before the encryption opens the
    // file by name.
    pem.close();

    // 3000 bytes: 26 chunks of 116, the last 100 (past the old 4096-character Base64 buffer).
    std::vector<size_t> long26(25, 116);
    long26.push_back(100);
    // One block takes at most 117 bytes, and longer text is split evenly instead of into full
    // blocks and a rest. 118 bytes need two chunks, so 59 and 59. 300 bytes need three of 100.
    // 3000 / 117 rounds up to 26 chunks, and 3000 / 26 rounds up to 116 bytes each.
    const std::pair<size_t, std::vector<size_t>> cases[] = {
        {117, {117}}, {118, {59, 59}}, {300, {100, 100, 100}}, {3000, long26}};
    for (const auto& [length, blocks] : cases) {
        std::string text;
        // None of the chunk sizes is a multiple of 26, so chunks in the wrong order would change
        // the decrypted text.
        for (size_t i = 0; i < length; ++i)
            text += static_cast<char>('a' + i % 26);
        // A user with no key file of its own, and one whose name is a path, use the default key.
        for (const QString& user : {QString(), QStringLiteral("missing"), QStringLiteral("../QMR7_RW_APP")}) {
            const auto param = EncryptCenterParam(text, user);
            ASSERT_TRUE(param) << length;
            // Base64 uses +, / and =, which have a meaning of their own in a form body, so they
            // have to leave percent-encoded.
            EXPECT_EQ(param->find_first_of("+/= "), std::string::npos);
            std::string plain;
            EXPECT_EQ(key.BlockSizes(*param, &plain), blocks) << length;
            EXPECT_EQ(plain, text);
        }
    }
    // A name with a path in it falls back to the default file at once. A plain name gives its own
    // path even though api.pem does not exist here; the fallback for a missing file happens later,
    // in EncryptCenterParam.
    EXPECT_EQ(CentreKeyFilePath(QStringLiteral("../etc/x")), DefaultCentreKeyFilePath());
    EXPECT_EQ(CentreKeyFilePath(QStringLiteral("api")), install.filePath(QStringLiteral("api.pem")));

    // No usable key: -10, and nothing reaches the centre.
    QFile::remove(pem.fileName());
    // A listening socket stands in for the centre, so that any attempt to connect would leave a
    // pending connection behind.
    QTcpServer centre;
    ASSERT_TRUE(centre.listen(QHostAddress::LocalHost));
    CRealDemoLogic::CentreCall call;
    call.centreUrl = "http://127.0.0.1:" + std::to_string(centre.serverPort());
    call.paramText = "mobileNo=13800000000";
    // A preset text shows that the answer argument is left alone when the call fails this early.
    std::string answer = "kept";
    EXPECT_EQ(CRealDemoLogic::postcenterurlparam(call, answer), -10);
    EXPECT_EQ(answer, "kept");
    // Gives the socket a chance to notice a connection; without it the check below could pass too
    // soon.
    QCoreApplication::processEvents();
    EXPECT_FALSE(centre.hasPendingConnections());
    platform::SetInstallDirForTesting({});
}

// What reaches a window, in order.
struct Receiver : platform::MessageWindow<QObject> {
    // Sorts each message by the type of its payload and stores a copy, so a test can read the
    // record later without depending on how long the payload lives. A message with another
    // payload, or none, still counts in messages.
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        messages.push_back(m.message);
        // Kept as a signed value, because bind results such as -5 travel in wParam.
        wParams.push_back(static_cast<platform::LPARAM>(m.wParam));
        if (auto* p = dynamic_cast<const PhoneLoginResult*>(m.payload))
            phoneLogins.push_back(*p);
        else if (auto* b = dynamic_cast<const BindingAnswer*>(m.payload))
            bindings.push_back(*b);
        else if (auto* r = dynamic_cast<const BindCustomerResult*>(m.payload))
            binds.push_back(*r);
        else if (auto* d = dynamic_cast<const NewDemoAnswer*>(m.payload))
            demos.push_back(*d);
        else if (auto* c = dynamic_cast<const ConfigCentreReply*>(m.payload))
            replies.push_back(*c);
        else if (auto* s = dynamic_cast<const SwitchLoginRequest*>(m.payload))
            switches.push_back(*s);
        return 0;
    }
    // messages and wParams share their index, one entry per message. The lists below count per
    // record type, so binds[1] need not belong to messages[1].
    std::vector<uint32_t> messages;
    std::vector<platform::LPARAM> wParams;
    std::vector<PhoneLoginResult> phoneLogins;
    std::vector<BindingAnswer> bindings;
    std::vector<BindCustomerResult> binds;
    std::vector<NewDemoAnswer> demos;
    std::vector<ConfigCentreReply> replies;
    std::vector<SwitchLoginRequest> switches;
};

// Each test gets its own dealer and its own install and data folders, and the client side is
// pointed at them as if installed there. Requests run on workers and answers come back as posted
// messages, so tests go through WaitFor before they read a record.
class RealDemoAgainstDealer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dealerDir_.isValid() && install_.isValid() && data_.isValid());
        // The helper's own fatal assertions would only leave the helper, so this wrapper is needed
        // to stop SetUp as well.
        ASSERT_NO_FATAL_FAILURE(StartInProcessDealer(dealerDir_.path(), core_, server_, &account_, &password_));
        QString error;
        ASSERT_TRUE(dealer::PublishClientFiles(dealerDir_.path(), install_.path(), &error)) << error.toStdString();
        const dealer::DealerSecrets secrets = dealer::SecretsIn(dealerDir_.path());
        QFile pem(secrets.rsaPublicPath);
        ASSERT_TRUE(pem.open(QIODevice::ReadOnly));
        // The client must encrypt with the public key of this very dealer, or the dealer could not
        // read the parameters.
        keys_.rsaPublicKeyPem = pem.readAll().toStdString();
        keys_.linkKey = "PLQ4RZNWK8305961";
        keys_.requestKey2 = "qoz#mutevK,3bc7r";
        SetCryptoKeysForTesting(&keys_);
        // The web port is known only once the dealer runs, and WriteCentre puts base_ into the
        // file it writes, so the order of these steps matters.
        base_ = QStringLiteral("https://127.0.0.1:%1").arg(server_->ports().web);
        WriteCentre(base_ + QStringLiteral("/center"));
        platform::SetInstallDirForTesting(install_.path());
        platform::SetDataDirForTesting(data_.path());
        ASSERT_TRUE(QDir(data_.path()).mkpath(QStringLiteral("log")));
        ASSERT_TRUE(SetLogFileName(QStringLiteral("2026-12-15.txt")));
        // TearDown sets the level back to 1. Several tests search this log for passwords and phone
        // numbers that must not be in it.
        SetLogLevel(4);
        // The requests go over https, so the client is told to accept the certificate this dealer
        // uses.
        GetHttpClient()->SetTrustedCaFile(secrets.tlsCertPath);
        GetHttpClient()->SetCookieFileForTesting(data_.filePath(QStringLiteral("cookie.txt")));
        // Phone logins have a delivery function of their own; the other results go through the
        // hub's callbacks.
        logic_.SetResultCallbacks(HubRealDemoCallbacks());
        logic_.SetPhoneLoginDelivery(&PostPhoneLoginResult);
        GetRealDemoSwitchState() = {};
    }
    // Waits for the workers first, because they may still use the keys, folders and HTTP settings
    // that are cleared below. It is an expectation and not an assertion, so the clearing happens
    // even if a worker hangs.
    void TearDown() override
    {
        EXPECT_TRUE(WaitFor([&] { return logic_.Running() == 0; }));
        QCoreApplication::processEvents();
        GetHttpClient()->SetTrustedCaFile({});
        GetHttpClient()->SetCookieFileForTesting({});
        SetCryptoKeysForTesting(nullptr);
        SetLogLevel(1);
        platform::SetInstallDirForTesting({});
        platform::SetDataDirForTesting({});
        GetRealDemoSwitchState() = {};
    }
    // Replaces the whole file, so a test can call it again to move the centre while the service
    // exists. Only the centre's address changes; WebUrl stays with the dealer.
    void WriteCentre(const QString& centreUrl)
    {
        ASSERT_TRUE(QDir(install_.path()).mkpath(QStringLiteral("config")));
        QFile ini(install_.filePath(QStringLiteral("config/ziver.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(QStringLiteral("[PhoneAccount]\nCenterUrl=%1\nWebUrl=%2/account\nLoginName=\n")
                      .arg(centreUrl, base_)
                      .toUtf8());
    }
    void ForgetCookies() { QFile::remove(data_.filePath(QStringLiteral("cookie.txt"))); }
    // Gives an empty array if the log cannot be opened. A check that something is absent would
    // then pass without proof, so a test relying on it should first make sure the log is not
    // empty.
    QByteArray DayLog() const
    {
        QFile log(GetLogFilePath());
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    }
    // A new dealer account with its own phone.
    std::pair<uint32_t, QByteArray> NewAccount(const std::string& phone)
    {
        // gtest's fatal assertions need a void function, so a failure is recorded here and the
        // function still returns, with id 0 if none was assigned.
        uint32_t id = 0;
        QByteArray password;
        QString error;
        EXPECT_TRUE(core_->CreateAccount(phone, 1000, &id, &password, &error)) << error.toStdString();
        return {id, password};
    }

    // Members are destroyed from the last to the first: the service goes before the server it
    // talks to, the server before its core, and the folders last.
    QTemporaryDir dealerDir_, install_, data_;
    CryptoKeys keys_;
    std::unique_ptr<dealer::DealerCore> core_;
    std::unique_ptr<dealer::DealerServer> server_;
    uint32_t account_ = 0;
    QByteArray password_;
    QString base_;
    CRealDemoLogic logic_;
};

TEST_F(RealDemoAgainstDealer, PhoneLoginFindsTheDemoAccountAndAWrongPasswordDoesNot)
{
    Receiver window;
    const QString phone = QStringLiteral("13800000000");
    logic_.LoginByPhone(phone, QString::fromLatin1(password_), &window);
    ASSERT_TRUE(WaitFor([&] { return window.phoneLogins.size() == 1; }));
    // A reference into the vector, valid only until the next record is added, so it must not be
    // used after the second login below.
    const PhoneLoginResult& r = window.phoneLogins[0];
    EXPECT_EQ(window.messages[0], realdemo::kPhoneLoginResult);
    EXPECT_EQ(r.queryResult, 0);
    // 3000 is the network code of a request that got its answer; the test with an unreachable
    // centre expects any other value.
    EXPECT_EQ(r.networkResultCode, 3000);
    // Status 4098 and situation 4104 are those of the "demo only" row in the phone login table.
    EXPECT_EQ(r.status, 4098);
    EXPECT_EQ(r.account, std::to_string(account_));
    EXPECT_TRUE(r.passwordMatches);
    EXPECT_EQ(r.situation, 4104);
    EXPECT_EQ(GetRealDemoSwitchState().current.mode, 1);

    // If & and = were not escaped, this password would add a _url field of its own to the
    // parameters. Passed as plain text it is just a wrong password.
    logic_.LoginByPhone(phone, QStringLiteral("wrong&_url=/x"), &window);
    ASSERT_TRUE(WaitFor([&] { return window.phoneLogins.size() == 2; }));
    EXPECT_FALSE(window.phoneLogins[1].passwordMatches);
    EXPECT_FALSE(window.phoneLogins[1].demoPasswordMatches);

    // Not a mobile number: nothing starts, nothing arrives. The worker counts
    // itself done only after handing its record over, so wait for it first.
    ASSERT_TRUE(WaitFor([&] { return logic_.Running() == 0; }));
    logic_.LoginByPhone(QStringLiteral("1380000000"), QStringLiteral("p"), &window);
    EXPECT_EQ(logic_.Running(), 0);

    const QByteArray log = DayLog();
    // An empty log would satisfy the absence checks below, so it is ruled out first. The phone
    // number may appear only masked, with its first three and last two digits.
    ASSERT_FALSE(log.isEmpty());
    EXPECT_FALSE(log.contains(password_));
    EXPECT_FALSE(log.contains("wrong&"));
    EXPECT_FALSE(log.contains(phone.toLatin1()));
    EXPECT_TRUE(log.contains("getcustomerbymobile phone=138******00"));
}

TEST_F(RealDemoAgainstDealer, TwoQueriesAtOnceKeepTheirOwnInputs)
{
    // The second account differs in phone, password and id, so any input shared between the two
    // workers would show up in one of the records.
    const auto [other, otherPassword] = NewAccount("13900000000");
    Receiver first, second;
    logic_.LoginByPhone(QStringLiteral("13800000000"), QString::fromLatin1(password_), &first);
    logic_.LoginByPhone(QStringLiteral("13900000000"), QString::fromLatin1(otherPassword), &second);
    // Either worker may finish first, so both records are awaited and each is checked in its own
    // window.
    ASSERT_TRUE(WaitFor([&] { return first.phoneLogins.size() == 1 && second.phoneLogins.size() == 1; }));
    EXPECT_EQ(first.phoneLogins[0].account, std::to_string(account_));
    EXPECT_EQ(first.phoneLogins[0].password, password_.toStdString());
    EXPECT_EQ(second.phoneLogins[0].account, std::to_string(other));
    EXPECT_EQ(second.phoneLogins[0].password, otherPassword.toStdString());
}

TEST_F(RealDemoAgainstDealer, EveryRequestDeliversOneRecordAndAGoneWindowFreesIt)
{
    // The centre not listening.
    WriteCentre(QStringLiteral("https://127.0.0.1:1/center"));
    Receiver window;
    // Three kinds of request against an address where nothing answers. Each still has to deliver
    // its record, since a waiting window would otherwise never be released.
    logic_.LoginByPhone(QStringLiteral("13800000000"), QStringLiteral("p"), &window);
    logic_.QueryBindAccount(QStringLiteral("13800000000"), QStringLiteral("p"), 1, &window);
    logic_.StartBinding(QStringLiteral("51000001"), QStringLiteral("p"), true, &window);
    // A worker counts as running until it has handed its record over, so both conditions are
    // needed before the centre's address is changed again.
    ASSERT_TRUE(WaitFor([&] { return window.messages.size() == 3 && logic_.Running() == 0; }));
    ASSERT_EQ(window.phoneLogins.size(), 1u);
    EXPECT_NE(window.phoneLogins[0].networkResultCode, 3000);
    // A network failure ends with the same status as a phone without accounts; only the network
    // code and text tell them apart.
    EXPECT_EQ(window.phoneLogins[0].status, 2048);
    EXPECT_FALSE(window.phoneLogins[0].networkErrorText.empty());
    ASSERT_EQ(window.bindings.size(), 1u);
    EXPECT_EQ(window.bindings[0].errorFlag, 1);
    // Code "0" means that the centre named no error, and the network text is shown in its place.
    EXPECT_EQ(window.bindings[0].errorCode, "0");
    ASSERT_EQ(window.binds.size(), 1u);
    EXPECT_EQ(window.binds[0].errorCode, "0");
    EXPECT_EQ(window.binds[0].errorMessage, window.phoneLogins[0].networkErrorText);

    // An answer that is not JSON.
    WriteCentre(base_ + QStringLiteral("/center"));
    // The stored value becomes the dealer's next answer as the centre, so the query below receives
    // a web page instead of JSON.
    server_->web()->store().SetValue("next:center", "<html>busy</html>");
    logic_.QueryBindAccount(QStringLiteral("13800000000"), QStringLiteral("p"), 2, &window);
    ASSERT_TRUE(WaitFor([&] { return window.bindings.size() == 2; }));
    EXPECT_EQ(window.messages.back(), realdemo::kDemoToRealAnswer);
    EXPECT_EQ(window.bindings[1].errorFlag, 1);
    EXPECT_FALSE(window.bindings[1].rawReply.isEmpty());

    // The window goes before its answer arrives: the record is freed, nothing delivered.
    auto gone = std::make_unique<Receiver>();
    // Nothing processes events between these two requests and the reset, so the window is gone
    // before any answer can be delivered to it.
    logic_.LoginByPhone(QStringLiteral("13800000000"), QString::fromLatin1(password_), gone.get());
    logic_.QueryBindAccount(QStringLiteral("13800000000"), QString::fromLatin1(password_), 3, gone.get());
    gone.reset();
    ASSERT_TRUE(WaitFor([&] { return logic_.Running() == 0; }));
    // Lets messages that are still queued run, so a delivery to the destroyed window would happen
    // here and not after the test.
    QCoreApplication::processEvents();
    // Three records from the unreachable centre and one from the web page. The requests of the
    // destroyed window add none.
    EXPECT_EQ(window.messages.size(), 4u);
}

TEST_F(RealDemoAgainstDealer, BindingAnswersToTheDialogAndToTheHub)
{
    Receiver dialog;
    // The flag selects the message: false answers with kBindDemoResult, true with kBindRealResult.
    // The bind result itself travels in wParam.
    logic_.StartBinding(QString::number(account_), QString::fromLatin1(password_), false, &dialog);
    ASSERT_TRUE(WaitFor([&] { return dialog.binds.size() == 1; }));
    EXPECT_EQ(dialog.messages[0], realdemo::kBindDemoResult);
    EXPECT_EQ(dialog.wParams[0], 0);
    EXPECT_EQ(dialog.binds[0].bindResult, 0);
    EXPECT_FALSE(dialog.binds[0].uuid.empty());
    EXPECT_EQ(dialog.binds[0].mobilePhone, "13800000000");
    EXPECT_EQ(GetRealDemoSwitchState().statusWord[1], 1);

    logic_.StartBinding(QString::number(account_), QStringLiteral("wrong"), true, &dialog);
    ASSERT_TRUE(WaitFor([&] { return dialog.binds.size() == 2; }));
    EXPECT_EQ(dialog.messages[1], realdemo::kBindRealResult);
    // -5 is what the bind parser returns when the centre names an error, here RA0001 for the wrong
    // password.
    EXPECT_EQ(dialog.wParams[1], -5);
    EXPECT_EQ(dialog.binds[1].errorCode, "RA0001");

    // The hub's binding of its demo account: a switch request on success, its
    // waiting box released with the reason otherwise.
    Receiver hub;
    BindCustomerRequest request;
    // This flag ends up in the shared switch state. A successful binding leaves it set there, and
    // a failed one clears it, as the two checks below show.
    request.pendingNoRealAccount = true;
    request.skipQuestion = 1;
    request.account = QString::number(account_);
    request.password = QString::fromLatin1(password_);
    request.replyWindow = &hub;
    logic_.StartBindCustomer(request);
    ASSERT_TRUE(WaitFor([&] { return hub.switches.size() == 1; }));
    // The hub gets no bind record on success but a request to switch, with the phone and uuid
    // taken from the centre's answer, since the request itself names only an account.
    EXPECT_EQ(hub.messages[0], platform::msg::SwitchLoginDemo);
    EXPECT_EQ(hub.switches[0].phone, "13800000000");
    EXPECT_FALSE(hub.switches[0].uuid.isEmpty());
    EXPECT_TRUE(GetRealDemoSwitchState().pendingNoRealAccount);

    // Only the password changes, so the different outcome can come from nothing else.
    request.password = QStringLiteral("wrong");
    logic_.StartBindCustomer(request);
    ASSERT_TRUE(WaitFor([&] { return hub.bindings.size() == 1; }));
    EXPECT_EQ(hub.messages[1], realdemo::kBindCustomerAnswer);
    EXPECT_EQ(hub.bindings[0].errorFlag, 1);
    EXPECT_EQ(hub.bindings[0].errorCode, "RA0001");
    EXPECT_FALSE(GetRealDemoSwitchState().pendingNoRealAccount);
    EXPECT_FALSE(DayLog().contains(password_));
}

TEST_F(RealDemoAgainstDealer, DemoAccountsPerCompanyLogInAndActivationSetsTheProductType)
{
    CConfig* config = GetConfig();
    // Distinct values for activated and not activated accounts, with a start value that is
    // neither, so the final check shows which of them was applied.
    config->m_nPrdTypeAct = 4;
    config->m_nPrdTypeNonAct = 2;
    config->m_nProductType = 0;
    const struct {
        int company;
        const char* phone;
    } companies[] = {{1, "13700000001"}, {2, "13700000002"}, {8, "13700000008"}};
    for (const auto& c : companies) {
        SCOPED_TRACE(c.company);
        // Removes the cookie file, so that one company's round does not start from the cookies
        // saved in the round before.
        ForgetCookies();
        logic_.SetCompanyId(c.company);
        const auto [real, password] = NewAccount(c.phone);
        // The account becomes the phone's real account, so the phone has no demo yet.
        Receiver window;
        logic_.StartBinding(QString::number(real), QString::fromLatin1(password), true, &window);
        ASSERT_TRUE(WaitFor([&] { return window.binds.size() == 1; }));
        ASSERT_EQ(window.wParams[0], 0);
        // Status 1 is the "r2d no demo" case of the table above. The query also supplies the uuid
        // that the request for a new account needs.
        logic_.QueryBindAccount(QString::fromLatin1(c.phone), QString::fromLatin1(password), 1, &window);
        ASSERT_TRUE(WaitFor([&] { return window.bindings.size() == 1; }));
        const BindingAnswer& answer = window.bindings[0];
        ASSERT_EQ(answer.status, 1);
        ASSERT_FALSE(answer.uuid.isEmpty());
        // No window is passed here. The answer comes to the window named in the earlier calls, so
        // that window has to exist until the new account has arrived.
        logic_.RequestNewDemoAccount(answer.uuid, QString::number(real), QStringLiteral("86") + c.phone);
        ASSERT_TRUE(WaitFor([&] { return window.demos.size() == 1; }));
        const NewDemoAnswer& made = window.demos[0];
        ASSERT_EQ(made.resultCode, 0) << made.errorMessage.toStdString();
        uint32_t id = 0;
        // Logs in at the dealer's core with the number and password from the answer, which proves
        // that the account exists there and is not just well-formed text.
        EXPECT_EQ(core_->Login(made.account.toStdString(), made.password.toUtf8(), &id), dealer::DealResult::kOk);
        EXPECT_EQ(QString::number(id), made.account);
        EXPECT_FALSE(DayLog().contains(made.password.toUtf8()));
        EXPECT_FALSE(DayLog().contains(answer.uuid.toUtf8()));
    }

    // The last query named a real account: its activation is known to the dealer.
    ASSERT_NE(logic_.PlatformCustomerId(), 0u);
    // 0 serves as "no answer yet", so the wait ends with any result. The 2 expected below is the
    // parser's code for a readable answer, and the product type then becomes the 4 set for
    // activated accounts.
    int result = 0;
    ASSERT_TRUE(logic_.CheckAccountActivateTime([&](int r) { result = r; }));
    ASSERT_TRUE(WaitFor([&] { return result != 0; }));
    EXPECT_EQ(result, 2);
    EXPECT_EQ(config->m_nProductType, 4);
    EXPECT_TRUE(logic_.IsAccountActivated());

    // An account-number login has no platform id: nothing is sent.
    ASSERT_TRUE(WaitFor([&] { return logic_.Running() == 0; }));
    // Logging in by account number passes zeros in place of the ids, which clears what the query
    // had left, so the check returns false at once.
    logic_.SetLoginInfo(QString(), QString::number(account_), QString::fromLatin1(password_), 0, 0);
    EXPECT_FALSE(logic_.CheckAccountActivateTime());
    EXPECT_EQ(logic_.Running(), 0);
}

TEST_F(RealDemoAgainstDealer, UrlFetchOfTheLoginAddress)
{
    // The login address is built on this setting. TearDown does not reset it, so the test clears
    // it at the end.
    GetConfig()->m_strWebApiUrl = base_;
    const QString url = logic_.generanalloginconfigcenterurl(QString::number(account_), QString::fromLatin1(password_),
                                                             false);
    ASSERT_TRUE(url.startsWith(base_ + QStringLiteral("/loginApi?apiUser=&param="))) << url.toStdString();
    Receiver window;
    ConfigCentreDownload request;
    request.url = url;
    request.replyWindow = &window;
    request.replyMessage = realdemo::kCentreDemoToReal;
    request.queryType = realdemo::kQueryDemoToReal;
    // The same request object is changed and sent again right after this call, while the first
    // download may still be running, so each download must keep its own copy of the address.
    logic_.StartConfigCentreDownload(request);
    // Without a query part the address is empty: the fetch fails.
    request.url = base_ + QStringLiteral("/loginApi");
    logic_.StartConfigCentreDownload(request);
    ASSERT_TRUE(WaitFor([&] { return window.replies.size() == 2; }));
    // The two downloads may finish in either order, so the replies are told apart by their result
    // and not by their position.
    const ConfigCentreReply& ok = window.replies[0].result == 200 ? window.replies[0] : window.replies[1];
    const ConfigCentreReply& failed = window.replies[0].result == 200 ? window.replies[1] : window.replies[0];
    EXPECT_EQ(ok.result, 200);
    EXPECT_TRUE(ok.body.contains("\"mobilePhone\"")) << ok.body.toStdString();
    EXPECT_EQ(ok.queryType, realdemo::kQueryDemoToReal);
    // A failed fetch reports 1 and an error text, where a successful one reports the HTTP status.
    EXPECT_EQ(failed.result, 1);
    EXPECT_FALSE(failed.errorText.isEmpty());
    // Both requests have the same query type, so this holds for whichever reply came first.
    EXPECT_EQ(window.wParams[0], realdemo::kQueryDemoToReal);
    GetConfig()->m_strWebApiUrl.clear();
    // The param value carries the encrypted login, so the address must not be logged with its
    // query part.
    EXPECT_FALSE(DayLog().contains("param="));
}

}  // namespace
