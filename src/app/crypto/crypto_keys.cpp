/*
 * Reads the cipher keys on the first request and keeps them in one process-wide object behind a
 * mutex. Each key is checked by itself, so a bad entry is logged and left empty while the others
 * stay usable. The mutex covers loading and replacing but not later use of the returned reference,
 * so the keys must not be replaced while such a reference is still in use.
 */
#include "app/crypto/crypto_keys.h"

#include "app/common/common_helpers.h"
#include "app/log/log_writer.h"
#include "platform/app_paths.h"
#include "platform/profile_ini.h"

#include <QDir>

#include <memory>
#include <mutex>

namespace {

const QString kSection = QStringLiteral("keys");

std::mutex g_keysMutex;
std::unique_ptr<CryptoKeys> g_keys;

// An ASCII key of exactly `length` characters, else empty (and logged).
std::string ReadKey(const QString& file, const QString& name, int length)
{
    const QString value = platform::ReadProfileString(kSection, name, QString(), file);
    bool ascii = true;
    // Accepts 0x21 to 0x7E, so a space rejects the key. Each accepted character is one byte in
    // UTF-8, which makes the length checked below the byte length of the result.
    for (QChar c : value)
        ascii = ascii && c.unicode() > 0x20 && c.unicode() < 0x7F;
    if (value.size() != length || !ascii) {
        WriteLog(1, "keys.ini: key %s missing or not %d ASCII characters", qUtf8Printable(name), length);
        return {};
    }
    return value.toStdString();
}

std::unique_ptr<CryptoKeys> LoadKeys()
{
    auto keys = std::make_unique<CryptoKeys>();
    const QString file = platform::InstallPath(QStringLiteral("config/keys.ini"));
    keys->linkKey = ReadKey(file, QStringLiteral("link"), 16);
    keys->requestKey2 = ReadKey(file, QStringLiteral("request2"), 16);
    keys->desKey = ReadKey(file, QStringLiteral("des"), 8);

    const QString pemPath = platform::ReadProfileString(kSection, QStringLiteral("rsa_public_key"), QString(), file);
    if (!pemPath.isEmpty()) {
        keys->rsaPublicKeyPath = QDir::isAbsolutePath(pemPath) ? pemPath : platform::InstallPath(pemPath);
        keys->rsaPublicKeyPem = ReadFileToString(keys->rsaPublicKeyPath);
    }
    // Also reached when the entry is absent, in which case the logged path is empty.
    if (keys->rsaPublicKeyPem.empty())
        WriteLog(1, "keys.ini: no RSA public key at '%s'", qUtf8Printable(keys->rsaPublicKeyPath));
    return keys;
}

}  // namespace

const CryptoKeys& GetCryptoKeys()
{
    std::lock_guard<std::mutex> guard(g_keysMutex);
    if (!g_keys)
        g_keys = LoadKeys();
    return *g_keys;
}

void SetCryptoKeysForTesting(const CryptoKeys* keys)
{
    std::lock_guard<std::mutex> guard(g_keysMutex);
    // Stores a copy, so the caller keeps its own object.
    g_keys = keys ? std::make_unique<CryptoKeys>(*keys) : nullptr;
}
