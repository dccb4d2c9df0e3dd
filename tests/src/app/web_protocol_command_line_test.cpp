/*
 * Checks how a qvqmr7 link becomes login data, and that its secrets stay out of the log. Links
 * arrive as plain name=value pairs or as one hexadecimal AES block; EncryptLink builds such blocks
 * with the key that the fixture installs, and Parse runs each link through a new info object. The
 * redaction test looks at the masking function alone, while the last test parses several link
 * forms and then searches the written files for the secrets.
 */
#include "app/crypto/crypto_keys.h"
#include "app/crypto/hex.h"
#include "app/log/log_writer.h"
#include "app/url_link/web_protocol_command_line.h"
#include "platform/app_paths.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <string>

namespace {

// One link with the values expected from it. There is no account type column because the table's
// links leave it at the default, which the loop checks as "real".
struct LinkCase {
    const char* link;
    const char* login;
    const char* password;
    const char* language;
    int valid;
};

CWebProtocolCommandLineInfo Parse(const QString& link)
{
    // A new object for each link means that defaults such as zh_CN are seen whenever the link does
    // not set a field, with nothing carried over from an earlier parse.
    CWebProtocolCommandLineInfo info;
    info.ParseParam(link, false, true);
    return info;
}

// The dealer's pages zero-pad the pair text to whole AES blocks.
QString EncryptLink(const std::string& plain, const std::string& key)
{
    std::string padded = plain;
    // Rounds the length up to a multiple of 16: 19 bytes become 32, while 16 stay 16 and gain no
    // extra block.
    padded.resize((plain.size() + 15) / 16 * 16, '\0');
    std::string out(padded.size(), '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, reinterpret_cast<const unsigned char*>(key.data()), nullptr);
    // The text already fills whole blocks, so OpenSSL's own padding is turned off; otherwise a
    // further padding block would be due at the end. With it off, the update call yields the
    // entire output and no final call is needed. The setting has to follow the init call.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    int len = 0;
    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                      reinterpret_cast<const unsigned char*>(padded.data()), int(padded.size()));
    EVP_CIPHER_CTX_free(ctx);
    return QString::fromLatin1(BytesToHexLower(out));
}

class WebProtocolLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // AES-128 reads exactly 16 key bytes, and EncryptLink passes the raw pointer without a
        // length, so the key must not be shorter.
        keys.linkKey = "0123456789ABCDEF";
        SetCryptoKeysForTesting(&keys);
    }
    // The override points at a member of this fixture, so it is removed before the fixture is
    // destroyed.
    void TearDown() override { SetCryptoKeysForTesting(nullptr); }
    CryptoKeys keys;
};

}  // namespace

TEST_F(WebProtocolLinkTest, PlainQueryTable)
{
    const LinkCase cases[] = {
        {"qvqmr7://rgs/?login_name=a&pwd=b", "a", "b", "zh_CN", 1},
        {"qvqmr7://rgs/?pwd=b&login_name=a&x=1", "a", "b", "zh_CN", 1},
        {"qvqmr7://rgs/?x=1&login_name=a&pwd=b", "a", "b", "zh_CN", 1},
        {"qvqmr7://rgs///??login_name=a&pwd=b&lang=en", "a", "b", "en", 1},
        // The first '&' right after the question mark: nothing is read.
        {"qvqmr7://rgs/?&login_name=a&pwd=b", "", "", "zh_CN", 0},
        // The prefix is case-sensitive.
        {"QVQMR7://rgs/?login_name=a&pwd=b", "", "", "zh_CN", 0},
        // Values are literal: no URL decoding.
        {"qvqmr7://rgs/?login_name=a%40b&pwd=", "a%40b", "", "zh_CN", 0},
        // A later pair with the same key wins; empty values stay empty.
        {"qvqmr7://rgs/?login_name=a&pwd=b&login_name=c", "c", "b", "zh_CN", 1},
        {"not-a-link", "", "", "zh_CN", 0},
        {"", "", "", "zh_CN", 0},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.link);
        const CWebProtocolCommandLineInfo info = Parse(QString::fromUtf8(c.link));
        EXPECT_EQ(info.m_strLoginName, QString::fromUtf8(c.login));
        EXPECT_EQ(info.m_strPassword, QString::fromUtf8(c.password));
        EXPECT_EQ(info.m_strLanguage, QString::fromUtf8(c.language));
        EXPECT_EQ(info.m_strAccountType, QStringLiteral("real"));
        // A link is valid only with both a login name and a password: the row with an empty pwd
        // keeps its login but gives 0.
        EXPECT_EQ(info.m_bValid, c.valid);
    }
}

TEST_F(WebProtocolLinkTest, EncryptedBlockWithAmpEntitiesAndTrailingLineFeed)
{
    // The text is 60 bytes, so four zero bytes fill it up to 64. Token is the last pair, and
    // reading it as plain "t" needs both the line feed and those zeros removed.
    const QString hex = EncryptLink("login_name=u1&amp;pwd=p%2&amp;account_type=demo&amp;token=t\n", keys.linkKey);
    const CWebProtocolCommandLineInfo info = Parse(QStringLiteral("qvqmr7://rgs/?") + hex);
    EXPECT_EQ(info.m_strLoginName, QStringLiteral("u1"));
    EXPECT_EQ(info.m_strPassword, QStringLiteral("p%2"));
    EXPECT_EQ(info.m_strAccountType, QStringLiteral("demo"));
    EXPECT_EQ(info.m_strToken, QStringLiteral("t"));
    EXPECT_EQ(info.m_bValid, 1);
    // Upper-case hexadecimal decodes the same.
    EXPECT_EQ(Parse(QStringLiteral("qvqmr7://rgs/?") + hex.toUpper()).m_strLoginName, QStringLiteral("u1"));
}

TEST_F(WebProtocolLinkTest, MalformedEncryptedBlocksYieldNothing)
{
    // The text has 19 bytes, hence 32 after padding and 64 digits. The blocks below are
    // non-hexadecimal text, 31 digits, 63 digits, and one whole block that decrypts to no usable
    // pairs.
    const QString good = EncryptLink("login_name=u1&pwd=p", keys.linkKey);
    for (const QString& block : {QStringLiteral("xyz"), good.left(31), good.left(good.size() - 1),
                                 QStringLiteral("00112233445566778899aabbccddeeff")}) {
        SCOPED_TRACE(block.toStdString());
        const CWebProtocolCommandLineInfo info = Parse(QStringLiteral("qvqmr7://rgs/") + block);
        EXPECT_EQ(info.m_bValid, 0);
        EXPECT_TRUE(info.m_strPassword.isEmpty());
    }
}

TEST(WebProtocolLinkRedaction, PasswordAndBlockNeverInLogText)
{
    EXPECT_EQ(RedactLinkForLog(QStringLiteral("qvqmr7://rgs/?login_name=a&token=t0k&pwd=p")),
              QStringLiteral("qvqmr7://rgs/?login_name=a&token=***&pwd=***"));
    EXPECT_EQ(RedactLinkForLog(QStringLiteral("qvqmr7://rgs/?login_name=a&pwd=secret&lang=en")),
              QStringLiteral("qvqmr7://rgs/?login_name=a&pwd=***&lang=en"));
    // A query without pairs is treated as an encrypted block and hidden, whereas text that is no
    // link passes through unchanged.
    EXPECT_FALSE(RedactLinkForLog(QStringLiteral("qvqmr7://rgs/?deadbeef")).contains(QLatin1String("deadbeef")));
    EXPECT_EQ(RedactLinkForLog(QStringLiteral("--flag")), QStringLiteral("--flag"));
}

// Every form of link a page may send, logged at the most verbose level: no
// file under the data directory may hold the password, the token or the block.
TEST_F(WebProtocolLinkTest, NoSecretReachesTheLog)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The data directory is redirected before the log file is named, so that the log lands in the
    // temporary directory searched below.
    platform::SetDataDirForTesting(dir.path());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("log")));
    ASSERT_TRUE(SetLogFileName(QStringLiteral("2026-1-2.txt")));
    SetLogLevel(5);

    const std::string password = "Pw9sEcReT";
    const std::string token = "Tk7oKeNvAl";
    const QString ampBlock = EncryptLink("login_name=u1&amp;pwd=" + password + "&amp;token=" + token, keys.linkKey);
    const QString plainBlock = EncryptLink("login_name=u1&pwd=" + password + "&token=" + token + "\n", keys.linkKey);
    const QString links[] = {
        QStringLiteral("qvqmr7://rgs/?login_name=u1&pwd=%1&token=%2")
            .arg(QString::fromStdString(password), QString::fromStdString(token)),
        QStringLiteral("qvqmr7://rgs/?login_name=u1&amp;pwd=%1&amp;token=%2")
            .arg(QString::fromStdString(password), QString::fromStdString(token)),
        QStringLiteral("qvqmr7://rgs/?") + ampBlock,
        QStringLiteral("qvqmr7://rgs/") + plainBlock,
    };
    for (const QString& link : links)
        Parse(link);
    // Shows that the block really was decrypted, so the clean log is not merely the result of a
    // failed parse.
    EXPECT_EQ(Parse(links[2]).m_strPassword, QString::fromStdString(password));

    QByteArray all;
    QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        all += file.readAll();
    }
    // The global log level and directory are put back before the assertions, since a failing
    // ASSERT_TRUE leaves the test at once. The file contents are already in memory.
    SetLogLevel(0);
    platform::SetDataDirForTesting(QString());
    ASSERT_TRUE(all.contains("after decrypt"));  // the log was written
    // The first 16 digits of a block are searched for as well, which catches a log line that holds
    // only a shortened block.
    for (const QByteArray& secret : {QByteArray::fromStdString(password), QByteArray::fromStdString(token),
                                     ampBlock.toLatin1(), plainBlock.toLatin1(), ampBlock.left(16).toLatin1()}) {
        EXPECT_FALSE(all.contains(secret)) << secret.toStdString();
    }
}
