/*
 * Holds the crypto helpers to published test vectors, exact output lengths and round trips, and
 * checks how they report bad input. Hex conversion comes first because the AES and DES tests build
 * their keys and data with it. Failures show up in two ways: functions returning an optional give
 * no value, while the string-returning encryption calls give an empty string. The key tests
 * redirect the install directory and reset the loaded keys, and put both back at the end because
 * that state is shared by the process.
 */
#include "app/crypto/aes.h"
#include "app/crypto/crypto_keys.h"
#include "app/crypto/des.h"
#include "app/crypto/digest.h"
#include "app/crypto/hex.h"
#include "app/crypto/rsa.h"

#include "platform/app_paths.h"
#include "tests/support/rsa_test_key.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Turns hex test data into bytes. Malformed input throws from value(), which would already happen
// during static initialization for the constants below, so they must be valid hex.
std::string Hex(const char* hex)
{
    return HexToBytes(std::string_view(hex)).value();
}

// --- hexadecimal -----------------------------------------------------------

TEST(CryptoHexTest, DecodesEitherCaseAndRefusesBadText)
{
    // The length 4 is needed because the first byte is zero; without it the expected string would
    // end at once and be empty.
    EXPECT_EQ(HexToBytes(std::string_view("00ff7FaB")), std::string("\x00\xff\x7f\xab", 4));
    EXPECT_EQ(HexToBytes(QStringLiteral("C0de")), std::string("\xc0\xde"));
    // Empty text is valid and decodes to an empty string, which differs from the missing value
    // given for bad text.
    EXPECT_EQ(HexToBytes(std::string_view("")), std::string());
    // Covers an odd digit count, a letter past f, spaces, a 0x prefix and bytes outside ASCII.
    for (const char* bad : {"abc", "0g", "  ", "0x12", "\xc3\xa9"})
        EXPECT_FALSE(HexToBytes(std::string_view(bad)).has_value()) << bad;
    EXPECT_FALSE(HexToBytes(QStringLiteral("１２")).has_value());  // full-width digits
    // The pair form ignores a last odd digit but no other character.
    EXPECT_EQ(HexPairsToBytes("4142f"), std::string("AB"));
    EXPECT_FALSE(HexPairsToBytes("41z2").has_value());
    EXPECT_EQ(BytesToHexUpper(std::string("\x01\xab", 2)), "01AB");
    EXPECT_EQ(BytesToHexLower(std::string("\x01\xab", 2)), "01ab");
}

// --- AES -------------------------------------------------------------------

// FIPS-197 appendix C.1.
const std::string kAesKey = Hex("009e604a6e419cd6a010ed980eea3d8a");
const std::string kAesPlain = Hex("00112233445566778899aabbccddeeff");
const char* const kAesCipherHex = "69C4E0D86A7B0430D8CDB78070B4C55A";

TEST(CryptoAesTest, KnownAnswerBothWays)
{
    const std::string hex = AesEncryptor(kAesKey).EncryptToHex(kAesPlain);
    ASSERT_EQ(hex.size(), 64u);  // a whole padding block follows 16 bytes
    // The first 32 digits are the first cipher block, which must match the published answer; the
    // rest is the encrypted padding.
    EXPECT_EQ(hex.substr(0, 32), kAesCipherHex);

    std::string block = Hex(kAesCipherHex);
    // Decrypt works in place, so the buffer that held the cipher holds the plain text afterwards.
    ASSERT_TRUE(AES(kAesKey).Decrypt(reinterpret_cast<uint8_t*>(block.data()), block.size()));
    EXPECT_EQ(block, kAesPlain);
}

TEST(CryptoAesTest, EncryptorPadsAndUsesFirst16KeyBytes)
{
    const AesEncryptor encryptor(kAesKey + "ignored tail");
    // Padding adds 1 to 16 bytes: 0 and 15 bytes both become one block of 32 digits, and 495 bytes
    // become 496, which is 992 digits.
    EXPECT_EQ(encryptor.EncryptToHex("").size(), 32u);
    EXPECT_EQ(encryptor.EncryptToHex("fifteen bytes..").size(), 32u);
    EXPECT_EQ(encryptor.EncryptToHex(std::string(495, 'a')).size(), 992u);
    // PKCS#7: the padding of the empty text is sixteen 0x10 bytes.
    std::string padded = HexToBytes(encryptor.EncryptToHex("")).value();
    ASSERT_TRUE(AES(kAesKey).Decrypt(reinterpret_cast<uint8_t*>(padded.data()), padded.size()));
    EXPECT_EQ(padded, std::string(16, '\x10'));

    // A key under 16 bytes gives an empty result. That cannot be mistaken for encrypted empty
    // text, which has 32 digits.
    EXPECT_EQ(AesEncryptor("short key").EncryptToHex("text"), "");
}

TEST(CryptoAesTest, DecryptHexStringDropsTrailingLineFeeds)
{
    const std::string plain = "fourteen chars\n\n";  // one block, no padding
    // The 16 plain bytes encrypt to two blocks. Keeping 32 digits removes the padding block, so
    // the text ends in its own line feeds.
    const std::string hex = AesEncryptor(kAesKey).EncryptToHex(plain).substr(0, 32);
    const AES aes(kAesKey);
    EXPECT_EQ(DecryptHexString(aes, hex), "fourteen chars");

    std::string lower = hex;
    // The cast to unsigned char matters because tolower is undefined for negative values other
    // than EOF.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(DecryptHexString(aes, lower + "7"), "fourteen chars");  // odd digit ignored
}

TEST(CryptoAesTest, DecryptHexStringRefusesBadInput)
{
    const AES aes(kAesKey);
    // 30 digits are 15 bytes, one short of a block. The next case has the right length but ends in
    // a character that is not hex.
    EXPECT_FALSE(DecryptHexString(aes, std::string(30, 'A')).has_value());  // partial block
    EXPECT_FALSE(DecryptHexString(aes, std::string(31, 'A') + "G").has_value());
    EXPECT_FALSE(DecryptHexString(AES("too short"), kAesCipherHex).has_value());
    // No input is not an error: the result is an empty string, not a missing value.
    EXPECT_EQ(DecryptHexString(aes, ""), std::string());

    uint8_t buffer[20] = {1, 2, 3};
    // 20 bytes are not a multiple of 16, so the call must refuse before it writes to the buffer.
    EXPECT_FALSE(aes.Decrypt(buffer, sizeof buffer));
    EXPECT_EQ(buffer[0], 1);  // untouched
}

// --- DES -------------------------------------------------------------------

TEST(CryptoDesTest, ProviderLoadsAndStandardVectorHolds)
{
    QString error;
    // Asserted first, so that a system without DES stops here with its own error text instead of
    // failing on the vector.
    ASSERT_TRUE(DesAvailable(&error)) << error.toStdString();
    const DesCipher des(Hex("133457799BBCDFF1"));
    const auto cipher = des.Encrypt(Hex("0123456789ABCDEF"));
    ASSERT_TRUE(cipher.has_value());
    EXPECT_EQ(BytesToHexUpper(*cipher), "85E813540F0AB405");
    EXPECT_EQ(des.Decrypt(*cipher), Hex("0123456789ABCDEF"));

    EXPECT_FALSE(des.Encrypt("seven b").has_value());  // whole blocks only
    // The text is a whole block here, so it is the 7-byte key that causes the refusal.
    EXPECT_FALSE(DesCipher("7 bytes").Encrypt("8 bytes!").has_value());
}

// Unlike the AES form, text that fills a block exactly gets no extra padding block: 8 bytes give
// 16 digits and 9 bytes give 32. Lengths count GBK bytes, two per Chinese character here, so four
// characters of ASCII plus two Chinese ones still fit one block. The round trip must return the
// text without padding.
TEST(CryptoDesTest, HexFormLengthsAndRoundTrip)
{
    const std::string key = "K3y!0123";
    struct Case {
        QString text;
        int hexLength;
    } cases[] = {
        {QStringLiteral("12345678"), 16},
        {QStringLiteral("123456789"), 32},
        {QStringLiteral("a"), 16},
        {QStringLiteral("密码pass"), 16},  // 8 GBK bytes
        {QStringLiteral("密码pass1"), 32},
    };
    for (const Case& c : cases) {
        const QString hex = DesEncryptToHex(c.text, key);
        EXPECT_EQ(hex.size(), c.hexLength) << c.text.toStdString();
        EXPECT_EQ(hex, hex.toUpper());
        EXPECT_EQ(DesDecryptFromHex(hex, key), c.text);
        EXPECT_EQ(DesDecryptFromHex(hex.toLower(), key), c.text);  // either case
    }
    // Empty text stays empty, whereas the AES encryptor turns it into a block of padding.
    EXPECT_EQ(DesEncryptToHex(QString(), key), QString());
}

TEST(CryptoDesTest, DecryptRefusesBadHex)
{
    const std::string key = "K3y!0123";
    const QString hex = DesEncryptToHex(QStringLiteral("secret"), key);
    // The six letters give one block of 16 digits. The cases are no text, an odd digit count, 7
    // whole bytes, and the right length with two characters that are not hex.
    for (const QString& bad : {QString(), hex.left(15), hex.left(14), hex.left(14) + QStringLiteral("ZZ")})
        EXPECT_EQ(DesDecryptFromHex(bad, key), QString()) << bad.toStdString();
    EXPECT_EQ(DesDecryptFromHex(hex, "short"), QString());
}

// --- keys setting ----------------------------------------------------------

TEST(CryptoKeysTest, ShippedSettingGivesKeysOfTheirForm)
{
    platform::SetInstallDirForTesting(QStringLiteral(TRADER_SOURCE_DIR));
    // Drops the keys in use so that the next GetCryptoKeys() reads the setting from the directory
    // chosen just above.
    SetCryptoKeysForTesting(nullptr);
    const CryptoKeys& keys = GetCryptoKeys();
    EXPECT_EQ(keys.linkKey.size(), 16u);
    EXPECT_EQ(keys.requestKey2.size(), 16u);
    EXPECT_EQ(keys.desKey.size(), 8u);
    EXPECT_TRUE(keys.rsaPublicKeyPath.endsWith(QStringLiteral(".pem")));
    // The no-key forms use the setting.
    EXPECT_EQ(DesDecryptFromHex(DesEncryptToHex(QStringLiteral("remembered"))), QStringLiteral("remembered"));
    // The same text and key give the same digits, which shows that the form without a key argument
    // uses desKey.
    EXPECT_EQ(DesEncryptToHex(QStringLiteral("remembered")),
              DesEncryptToHex(QStringLiteral("remembered"), keys.desKey));

    // Restores the shared directory and keys so that later tests do not run with this test's
    // choice.
    platform::SetInstallDirForTesting(QString());
    SetCryptoKeysForTesting(nullptr);
}

TEST(CryptoKeysTest, MissingOrMalformedKeysFailInsteadOfFallingBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("config")));
    QFile ini(dir.path() + QStringLiteral("/config/keys.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The link value has 8 characters where 16 are needed, the second request key is absent, and
    // the des value has its proper 8.
    ini.write("[keys]\nlink=tooshort\ndes=ABCDEFGH\n");
    ini.close();
    platform::SetInstallDirForTesting(dir.path());
    SetCryptoKeysForTesting(nullptr);

    const CryptoKeys& keys = GetCryptoKeys();
    // Keys are judged one by one: the malformed and the missing one become empty, while the valid
    // DES key is still accepted.
    EXPECT_EQ(keys.linkKey, "");
    EXPECT_EQ(keys.requestKey2, "");
    EXPECT_EQ(keys.desKey, "ABCDEFGH");
    // The ini names no public key file, so encryption gives an empty string instead of using some
    // other key.
    EXPECT_EQ(RsaEncryptChunks("text"), "");

    platform::SetInstallDirForTesting(QString());
    SetCryptoKeysForTesting(nullptr);
}

// --- digests and encodings ---------------------------------------------------

TEST(CryptoDigestTest, Md5OfRfc1321Suite)
{
    const struct {
        const char* text;
        const char* digest;
    } suite[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    // The expected digests are lower case, so this also fixes the letter case of the output.
    for (const auto& row : suite)
        EXPECT_EQ(Md5HexString(QString::fromLatin1(row.text)), QString::fromLatin1(row.digest)) << row.text;
    // The text is digested as GBK bytes.
    EXPECT_EQ(Md5HexString(QStringLiteral("中")), QString::fromStdString(Md5Hex("\xd6\xd0", 2)));
}

TEST(CryptoDigestTest, Crc32CheckValue)
{
    // 0xCBF43926 is the standard CRC-32 check value for these nine digits; the length is passed so
    // that the terminator is not counted.
    EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(Crc32("", 0), 0u);
}

// The table covers the three padding cases and the '/' character. Lengths are given separately
// because the last row ends in a zero byte that strlen would miss.
TEST(CryptoDigestTest, Base64CountsAndPadding)
{
    const struct {
        const char* bytes;
        int length;
        const char* text;
    } table[] = {
        {"", 0, ""}, {"M", 1, "TQ=="}, {"Ma", 2, "TWE="}, {"Man", 3, "TWFu"}, {"\xff\xfe\xfd\x00", 4, "//79AA=="},
    };
    for (const auto& row : table) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(row.bytes);
        // With a null output the call just returns the count, 4 characters per started group of 3
        // bytes, so 4 bytes give 8. The second call then writes into a buffer of that size.
        const int count = Base64Encode(bytes, row.length, nullptr);
        ASSERT_EQ(count, static_cast<int>(std::strlen(row.text))) << row.text;
        // One extra cell holds a marker, so a terminator or any other write past the count would
        // be noticed.
        std::u16string out(static_cast<size_t>(count) + 1, u'#');
        EXPECT_EQ(Base64Encode(bytes, row.length, out.data()), count);
        EXPECT_EQ(out.back(), u'#');  // nothing written past the count
        out.pop_back();
        EXPECT_EQ(QString::fromStdU16String(out), QString::fromLatin1(row.text));
    }
    // Null input with a positive length and a negative length both give -1, distinct from the 0
    // for empty input.
    EXPECT_EQ(Base64Encode(nullptr, 3, nullptr), -1);
    EXPECT_EQ(Base64Encode(reinterpret_cast<const uint8_t*>("abc"), -1, nullptr), -1);
}

// --- RSA -------------------------------------------------------------------

class CryptoRsaTest : public RsaKeySuiteTest {
protected:
    // Decrypts one block with the suite's private key. It uses EXPECT because ASSERT needs a
    // function returning void; on failure the test goes on with an empty string.
    static std::string Decrypt(std::string_view block)
    {
        const std::optional<std::string> plain = s_key->DecryptBlock(block);
        EXPECT_TRUE(plain.has_value());
        return plain.value_or(std::string());
    }
};

TEST_F(CryptoRsaTest, ChunksSplitEvenlyAndDecryptBack)
{
    // A block holds 117 bytes, which is 128 less 11 for padding. The chunk count is the length
    // over 117 rounded up, and the chunk size is the length over that count, rounded up: 235 needs
    // 3 chunks of at most 79, so 79, 79 and 77.
    const struct {
        size_t length;
        std::vector<size_t> chunks;
    } table[] = {
        {1, {1}}, {117, {117}}, {118, {59, 59}}, {200, {100, 100}}, {235, {79, 79, 77}},
    };
    for (const auto& row : table) {
        std::string text;
        for (size_t i = 0; i < row.length; ++i)
            text.push_back(static_cast<char>('A' + i % 26));
        const std::string cipher = RsaEncryptChunks(s_pem, text);
        // The cipher size depends on the number of chunks, not on how full they are: 128 bytes for
        // each.
        ASSERT_EQ(cipher.size(), 128 * row.chunks.size()) << row.length;
        std::string joined;
        for (size_t i = 0; i < row.chunks.size(); ++i) {
            const std::string plain = Decrypt(std::string_view(cipher).substr(128 * i, 128));
            EXPECT_EQ(plain.size(), row.chunks[i]) << row.length;
            joined += plain;
        }
        EXPECT_EQ(joined, text);
    }
    // The text ends at its first zero byte.
    EXPECT_EQ(RsaEncryptChunks(s_pem, std::string_view("ab\0cd", 5)).size(), 128u);
    EXPECT_EQ(RsaEncryptChunks(s_pem, ""), "");
}

TEST_F(CryptoRsaTest, BlockAndKeyFileForms)
{
    EXPECT_EQ(Decrypt(RsaEncryptBlock(s_pem, "credentials")), "credentials");
    // The single-block call does not split: 118 bytes, one over the limit, fail here although
    // RsaEncryptChunks takes them as two chunks.
    EXPECT_EQ(RsaEncryptBlock(s_pem, std::string(118, 'x')), "");  // too long for one block
    // Unusable keys are an empty text, a header with a broken body, and the real key cut in half;
    // both calls must answer with an empty string.
    for (const std::string& badPem : {std::string(), std::string("-----BEGIN PUBLIC KEY-----\nAAAA\n"),
                                      s_pem.substr(0, s_pem.size() / 2)}) {
        EXPECT_EQ(RsaEncryptBlock(badPem, "x"), "");
        EXPECT_EQ(RsaEncryptChunks(badPem, "x"), "");
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("public.pem"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(s_pem.data(), static_cast<qint64>(s_pem.size()));
    // Closing flushes the key to disk before the encryption call opens the same path.
    file.close();
    EXPECT_EQ(Decrypt(RsaEncryptWithKeyFile(path, "user:pass")), "user:pass");
    // The same empty result stands for text that is too long, empty text, an empty path and a
    // missing file, so a caller cannot tell these apart from the return value.
    EXPECT_EQ(RsaEncryptWithKeyFile(path, std::string(118, 'x')), "");
    EXPECT_EQ(RsaEncryptWithKeyFile(path, ""), "");
    EXPECT_EQ(RsaEncryptWithKeyFile(QString(), "x"), "");
    EXPECT_EQ(RsaEncryptWithKeyFile(dir.filePath(QStringLiteral("missing.pem")), "x"), "");
}

}  // namespace
