// The web login's requests, decrypted with a test key, and its answers.
#include "web/web_login.h"
#include "app/config/config.h"
#include "tests/support/rsa_test_key.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

#include <string>
#include <string_view>

namespace {

// Checks both sides of the login exchange: the addresses sent out and the answers that come back.
// The login text travels RSA-encrypted, so this fixture takes a key pair from RsaKeySuiteTest:
// BuildLoginUrl encrypts with s_pem and Decrypt undoes it with s_key, which lets the tests compare
// readable text. The other address tests and the answer tests need no key. The answer tests go
// from parsing and expiry to storing a session in CConfig and taking the answer file from disk.
class WebLoginRequestTest : public RsaKeySuiteTest {
protected:
    // The plain text of a Base64 parameter of 128-byte blocks.
    static std::string Decrypt(const QByteArray& base64)
    {
        const QByteArray cipher = QByteArray::fromBase64(base64);
        return s_key->DecryptBlocks(std::string_view(cipher.constData(), static_cast<size_t>(cipher.size())))
            .value_or("<decrypt failed>");
    }
};

TEST_F(WebLoginRequestTest, ParameterDecryptsToTheLoginTextWithEachValueKept)
{
    const struct {
        int language;
        bool demo;
        QString password;
        // Values are percent-encoded inside the plain text too, before encryption, so a '&' found
        // there only parts fields. The second row's password p&w=1 x becomes p%26w%3D1%20x, and
        // the third's two characters become their six UTF-8 bytes.
        std::string expected;
    } table[] = {
        {0, false, QStringLiteral("secret"),
         "userId=51001&password=secret&lang=zh_CN&userType=real&companyId=8&platTypeKey=zeva&timeStamp=1700000000000"},
        // English sends zh_TW; '&', '=' and blanks stay inside the password.
        {2, true, QStringLiteral("p&w=1 x"),
         "userId=51001&password=p%26w%3D1%20x&lang=zh_TW&userType=demo&companyId=8&platTypeKey=zeva&timeStamp="
         "1700000000000"},
        {1, true, QStringLiteral("密码"),
         "userId=51001&password=%E5%AF%86%E7%A0%81&lang=zh_TW&userType=demo&companyId=8&platTypeKey=zeva&timeStamp="
         "1700000000000"},
    };
    for (const auto& row : table) {
        weblogin::LoginInputs in;
        in.webApiBase = QStringLiteral("https://web.example:8443");
        in.apiUser = QStringLiteral("api user&x");
        in.account = QStringLiteral("51001");
        in.password = row.password;
        in.companyId = QStringLiteral("8");
        in.languageIndex = row.language;
        in.demo = row.demo;
        // Given in seconds but sent in milliseconds: 1700000000 becomes timeStamp=1700000000000.
        in.nowSeconds = 1700000000;
        const QString url = weblogin::BuildLoginUrl(in, s_pem);
        ASSERT_TRUE(url.startsWith(QStringLiteral("https://web.example:8443/loginApi?apiUser="))) << url.toStdString();
        // The Base64 text's '+', '/' and '=' only as %2B, %2F, %3D.
        const QString param = url.mid(url.indexOf(QStringLiteral("&param=")) + 7);
        EXPECT_FALSE(param.contains(QLatin1Char('+')) || param.contains(QLatin1Char('/')) ||
                     param.contains(QLatin1Char('=')));
        const QUrlQuery query{QUrl(url)};
        // The blank may arrive as '+' or %20; the replacement accepts both and hides nothing, as
        // the value has no '+' of its own.
        EXPECT_EQ(query.queryItemValue(QStringLiteral("apiUser"), QUrl::FullyDecoded).replace('+', ' '),
                  QStringLiteral("api user&x"));
        // The percent encoding has to be undone first: fromBase64 skips characters outside its
        // alphabet, so the 2B of a %2B would be taken as data.
        const QByteArray base64 = QByteArray::fromPercentEncoding(param.toLatin1());
        EXPECT_EQ(Decrypt(base64), row.expected);
    }
}

TEST_F(WebLoginRequestTest, CredentialsGoOverHttpsOnly)
{
    weblogin::LoginInputs in;
    in.account = QStringLiteral("1");
    in.password = QStringLiteral("p");
    // Plain http is refused even for the local machine, and so is https without a host; refusal
    // shows as an empty address.
    for (const char* base : {"http://127.0.0.1:17080", "ftp://x", "", "https://"}) {
        in.webApiBase = QString::fromLatin1(base);
        EXPECT_TRUE(weblogin::BuildLoginUrl(in, s_pem).isEmpty()) << base;
    }
}

TEST(WebLoginAddresses, SsoRegisterEncodesEachValue)
{
    const QString url = weblogin::BuildSsoRegisterUrl(QStringLiteral("https://w"), QStringLiteral("s+d/=&x"),
                                                      9000000000LL, QStringLiteral("https://r/reports"));
    // The fixed values go through a strict encoding as well: '_' and '.' become %5F and %2E, which
    // Qt's default percent-encoding would leave alone. The login name is past 32 bits, and toURL
    // is the report base plus /tradeRecord.do.
    EXPECT_EQ(url.toStdString(),
              "https://w/sso/register?_sid=s%2Bd%2F%3D%26x&loginname=9000000000"
              "&weblinkId=ZEVA%5FREPORT&fromURL=ZEVA&toURL=https%3A%2F%2Fr%2Freports%2FtradeRecord%2Edo");
}

TEST(WebLoginAddresses, TradeRecordCarriesZoneAndHashedSessionInItsService)
{
    const struct {
        // Written with its sign after GMT: -5 gives GMT-5, and 0 gets a plus, GMT+0.
        int zone;
        // Left out of the service when empty; otherwise its MD5 in hex is sent, here that of abc,
        // and not the session itself.
        QString session;
        int language;
        // The locale inside the service is zh_CN in both rows, while the outer lang follows the
        // language index.
        QString service;
        QString lang;
    } table[] = {
        {-5,
         {},
         0,
         QStringLiteral("https://r/tradeRecord.do?locale=zh_CN&timeZones=GMT-5&deviceType=ZEVA"),
         QStringLiteral("zh_CN")},
        {0, QStringLiteral("abc"), 2,
         QStringLiteral("https://r/tradeRecord.do?locale=zh_CN&timeZones=GMT+0"
                        "&AccountSessionID=900150983cd24fb0d6963f7d28e17f72&deviceType=ZEVA"),
         QStringLiteral("zh_TW")},
    };
    for (const auto& row : table) {
        const QString url = weblogin::BuildTradeRecordUrl(
            {QStringLiteral("https://r"), QStringLiteral("t+k"), row.language, row.zone, row.session});
        ASSERT_TRUE(url.startsWith(QStringLiteral("https://r/rgsLogin.rgs?token=t%2Bk&"))) << url.toStdString();
        // Decoded as the dealer's query reader does ('+' a blank, then percent).
        const auto value = [&url](const char* key) {
            return QUrlQuery(QUrl(url).query(QUrl::FullyEncoded).replace('+', ' '))
                .queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
        };
        // The service is an address nested in a parameter: an unencoded '&' would end it after the
        // locale, and an unencoded '+' would turn GMT+0 into GMT 0.
        EXPECT_EQ(value("service"), row.service);
        EXPECT_EQ(value("lang"), row.lang);
        EXPECT_EQ(value("platform"), QStringLiteral("QMR7"));
        const QString masked = weblogin::MaskTicket(url);
        // The mask must cover the encoded form of the ticket and stop at the next '&', so the rest
        // of the address stays readable.
        EXPECT_FALSE(masked.contains(QStringLiteral("t%2Bk")));
        EXPECT_TRUE(masked.contains(QStringLiteral("token=***&lang=")));
    }
}

TEST(WebLoginAnswers, FirstAnswerIsReadWholeOrRefused)
{
    // Well formed and with both token and sid, so only its length of over 100 KiB gives a reason
    // to refuse it.
    const std::string huge =
        R"({"code":"success","token":"t","sid":"s","pad":")" + std::string(100 * 1024, 'x') + "\"}";
    const struct {
        std::string text;
        bool ok;
        const char* token;
        const char* sid;
        // Must be a whole JSON number: "51001" in quotes or 1.5 refuses the entire answer, while a
        // missing one gives 0.
        int64_t customer;
        int64_t expire;
    } table[] = {
        {R"({"code":"success","token":"tk","sid":"sd","qmr7CustomerId":51001,"expireTime":1700000000000})", true, "tk",
         "sd", 51001, 1700000000000},
        // Any order, other keys ignored, a customer number past 32 bits.
        {R"({"x":[1,{}],"expireTime":5,"qmr7CustomerId":9000000000,"sid":"sd","token":"tk","code":"success"})", true,
         "tk", "sd", 9000000000, 5},
        // No sid: still an answer (customer number kept), no session.
        {R"({"code":"success","token":"tk","qmr7CustomerId":7})", true, "tk", "", 7, 0},
        {R"({"code":"failed","token":"tk","sid":"sd"})", false},
        {R"({"code":"success ","token":"tk","sid":"sd"})", false},
        {R"({"code":"success","token":"tk","sid":"sd","qmr7CustomerId":"51001"})", false},
        {R"({"code":"success","token":"tk","sid":"sd","expireTime":"1"})", false},
        {R"({"code":"success","token":7,"sid":"sd"})", false},
        {R"({"code":"success","token":"tk","sid":"sd","qmr7CustomerId":1.5})", false},
        {R"("code":"success","token":"tk","sid":"sd")", false},
        {R"([{"code":"success"}])", false},
        {"", false},
        {huge, false},
        {std::string(200, '[') + std::string(200, ']'), false},
    };
    for (const auto& row : table) {
        const auto answer = weblogin::ParseLoginAnswer(row.text);
        // Stops the test on a mismatch, before the optional is read; the text is cut so the huge
        // row does not fill the log.
        ASSERT_EQ(answer.has_value(), row.ok) << row.text.substr(0, 120);
        if (!answer)
            continue;
        EXPECT_EQ(answer->token, QString::fromLatin1(row.token));
        EXPECT_EQ(answer->sid, QString::fromLatin1(row.sid));
        EXPECT_EQ(answer->customerId, row.customer);
        EXPECT_EQ(answer->expireTimeMs, row.expire);
    }
}

TEST(WebLoginAnswers, TicketIsANonEmptyStringUnderSuccess)
{
    EXPECT_EQ(weblogin::ParseTicketAnswer(R"({"code":"success","data":"TK-1"})"), QStringLiteral("TK-1"));
    for (const char* text : {R"({"code":"success","data":""})", R"({"code":"success","data":12})",
                             R"({"code":"success"})", R"({"code":"error","data":"TK"})", "TK"})
        EXPECT_FALSE(weblogin::ParseTicketAnswer(text).has_value()) << text;
}

TEST(WebLoginAnswers, SessionValidUntilASecondBeforeExpiry)
{
    const int64_t expire = 1700000100000;  // 1700000100 s
    EXPECT_TRUE(weblogin::IsSessionValid(1700000098, expire));
    // The last second is not counted: expiry is at 1700000100, and 1700000099 is already refused.
    EXPECT_FALSE(weblogin::IsSessionValid(1700000099, expire));
    // 0 is what an answer without expireTime yields, so such a session is not valid.
    EXPECT_FALSE(weblogin::IsSessionValid(1700000000, 0));
}

TEST(WebLoginAnswers, StoringNeedsTokenAndSidAndAnswerFilesGoWhenRead)
{
    CConfig config;
    config.m_strWebData = QStringLiteral("old ticket");
    weblogin::ClearSession(config);
    EXPECT_TRUE(config.m_strWebData.isEmpty());
    weblogin::LoginAnswer answer;
    answer.token = QStringLiteral("tk");
    // Without a sid the store is refused as a whole: the token must not be written either.
    EXPECT_FALSE(weblogin::StoreSession(config, answer, 100));
    EXPECT_TRUE(config.m_strWebToken.isEmpty());
    answer.sid = QStringLiteral("sd");
    EXPECT_TRUE(weblogin::StoreSession(config, answer, 100));
    EXPECT_EQ(config.m_strWebToken, QStringLiteral("tk"));
    EXPECT_EQ(config.m_strWebSessionId, QStringLiteral("sd"));
    EXPECT_EQ(config.m_nWebSessionTime, 100);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("answer.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(weblogin::kMaxAnswerBytes + 500, 'a'));
    file.close();
    const auto bytes = weblogin::TakeAnswerFile(path);
    ASSERT_TRUE(bytes.has_value());
    // One byte over the limit is enough to tell that the file is too long, without returning the
    // remaining 499.
    EXPECT_EQ(static_cast<qsizetype>(bytes->size()), weblogin::kMaxAnswerBytes + 1);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(weblogin::TakeAnswerFile(path).has_value());
}

}  // namespace
