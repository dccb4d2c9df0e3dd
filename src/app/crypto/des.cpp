/*
 * Turns text into DES-ECB ciphertext in hexadecimal and back. The QString functions convert and
 * pad, DesCipher holds the key, and DesCrypt checks the key length and passes the cipher from
 * Provider to EcbCrypt with padding off. Provider sets itself up once and remembers a failure as
 * well, so later calls do not try again. An empty result can mean empty text or a failure;
 * DesAvailable tells whether the provider was the cause.
 */
#include "app/crypto/des.h"

#include "app/common/common_helpers.h"
#include "app/crypto/crypto_keys.h"
#include "app/crypto/evp_cipher.h"
#include "app/crypto/hex.h"
#include "app/log/log_writer.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

namespace {

// DES lives in OpenSSL 3's legacy provider. It is loaded into a private
// library context so the rest of the process (TLS) keeps the default
// algorithm set. Loaded once, kept for the life of the process.
struct DesProvider {
    // Null means DES is unavailable and error holds the reason; otherwise error stays empty.
    const EVP_CIPHER* cipher = nullptr;
    QString error;
};

QString OpenSslErrorText()
{
    // Takes the oldest queued error and clears the rest, so later OpenSSL calls on this thread do
    // not report leftovers.
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return QStringLiteral("no OpenSSL error reported");
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return QString::fromLatin1(text);
}

const DesProvider& Provider()
{
    // A function-local static is initialised by one thread while others wait, so the loading and
    // its log entry happen once.
    static const DesProvider provider = [] {
        DesProvider p;
        OSSL_LIB_CTX* ctx = OSSL_LIB_CTX_new();
        if (!ctx) {
            p.error = QStringLiteral("cannot create an OpenSSL library context");
        } else if (!OSSL_PROVIDER_load(ctx, "legacy")) {
            p.error = QStringLiteral("the OpenSSL legacy provider cannot be loaded: ") + OpenSslErrorText();
        } else {
            // The fetch has to name ctx, because the legacy provider was loaded only there.
            p.cipher = EVP_CIPHER_fetch(ctx, "DES-ECB", nullptr);
            if (!p.cipher)
                p.error = QStringLiteral("DES-ECB is not available: ") + OpenSslErrorText();
        }
        if (!p.cipher)
            WriteLog(1, "DES unavailable: %s", qUtf8Printable(p.error));
        return p;
    }();
    return provider;
}

std::optional<std::string> DesCrypt(std::string_view key, std::string_view input, bool encrypt)
{
    // Returning here first means a missing key does not cause the provider to be loaded.
    if (key.size() != 8)
        return std::nullopt;
    return crypto_detail::EcbCrypt(Provider().cipher, key, input, encrypt, false);
}

}  // namespace

DesCipher::DesCipher(std::string_view key8) : m_key(key8.size() == 8 ? std::string(key8) : std::string())
{
}

std::optional<std::string> DesCipher::Encrypt(std::string_view plain) const
{
    return DesCrypt(m_key, plain, true);
}

std::optional<std::string> DesCipher::Decrypt(std::string_view cipher) const
{
    return DesCrypt(m_key, cipher, false);
}

// Afterwards IsValid is false and both Encrypt and Decrypt return nullopt, as with a key of the
// wrong length.
void DesCipher::Reset()
{
    m_key.assign(m_key.size(), '\0');
    m_key.clear();
}

bool DesAvailable(QString* errorText)
{
    const DesProvider& p = Provider();
    if (errorText)
        *errorText = p.error;
    return p.cipher != nullptr;
}

QString DesEncryptToHex(const QString& text)
{
    return DesEncryptToHex(text, GetCryptoKeys().desKey);
}

QString DesEncryptToHex(const QString& text, std::string_view key8)
{
    std::string bytes = CStringToString(text);
    if (bytes.empty())
        return {};
    // Five bytes become 8, eight stay 8 and nine become 16.
    bytes.resize((bytes.size() + 7) / 8 * 8, '\0');  // zero padding, none for a whole block
    const auto cipher = DesCipher(key8).Encrypt(bytes);
    return cipher ? QString::fromLatin1(BytesToHexUpper(*cipher)) : QString();
}

QString DesDecryptFromHex(const QString& hex)
{
    return DesDecryptFromHex(hex, GetCryptoKeys().desKey);
}

QString DesDecryptFromHex(const QString& hex, std::string_view key8)
{
    const auto bytes = HexToBytes(hex);
    if (!bytes || bytes->empty())
        return {};
    const auto plain = DesCipher(key8).Decrypt(*bytes);
    if (!plain)
        return {};
    // Without a zero byte find returns npos and substr keeps the whole text, as happens when it
    // filled its last block.
    return StringToCString(plain->substr(0, plain->find('\0')));
}
