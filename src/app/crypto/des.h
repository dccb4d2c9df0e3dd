#pragma once
// DES in ECB mode through OpenSSL's legacy provider: the hexadecimal form of
// the remembered passwords. The provider is loaded into a private library
// context on first use; when it cannot be loaded every DES call fails and
// the reason is logged once.

#include <QString>

#include <optional>
#include <string>
#include <string_view>

class DesCipher {
public:
    explicit DesCipher(std::string_view key8);

    bool IsValid() const { return m_key.size() == 8; }
    // Whole 8-byte blocks only (no padding added or removed); nullopt on a
    // bad key, a partial block or an unavailable provider.
    std::optional<std::string> Encrypt(std::string_view plain) const;
    std::optional<std::string> Decrypt(std::string_view cipher) const;
    // Forgets the key.
    void Reset();

private:
    std::string m_key;
};

// True when DES-ECB is available (the legacy provider loaded); the reason of a
// failure is in errorText.
bool DesAvailable(QString* errorText = nullptr);

// Text -> GBK bytes, zero-padded to whole 8-byte blocks (none added to a
// whole block), DES-ECB with the installation's DES key, upper-case hex.
// "" for an empty text or on failure.
QString DesEncryptToHex(const QString& text);
QString DesEncryptToHex(const QString& text, std::string_view key8);

// Hex (either case) -> bytes -> DES-ECB -> bytes up to the first zero -> GBK
// text. "" for an empty or odd-length text, non-hex characters, a partial
// block or any other failure.
QString DesDecryptFromHex(const QString& hex);
QString DesDecryptFromHex(const QString& hex, std::string_view key8);
