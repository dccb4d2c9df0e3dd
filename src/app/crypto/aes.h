#pragma once
// AES-128 in ECB mode (no IV) through OpenSSL: the decryptor of the URL-scheme
// link and the encryptor of web-request parameters.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// Decryptor keyed once with a 16-byte key (GetCryptoKeys().linkKey for links).
class AES {
public:
    explicit AES(std::string_view key16);
    virtual ~AES() = default;

    bool IsValid() const { return m_key.size() == 16; }
    // Decrypts in place, block after block, removing no padding. False (buffer
    // untouched) when the key is invalid or length is not a multiple of 16.
    bool Decrypt(uint8_t* buffer, size_t length) const;

private:
    std::string m_key;
};

// Hexadecimal text (HexPairsToBytes: either case, a last odd digit ignored)
// to bytes, decrypted, with every trailing line feed removed. nullopt when
// the text is not hexadecimal, not whole 16-byte blocks, or the key is bad.
std::optional<std::string> DecryptHexString(const AES& decryptor, std::string_view hex);

// Encryptor: PKCS#7 padding (a whole block when the length is a multiple of
// 16), ECB, upper-case hexadecimal.
class AesEncryptor {
public:
    AesEncryptor() = default;
    explicit AesEncryptor(std::string key) : m_key(std::move(key)) {}

    void SetKey(std::string key) { m_key = std::move(key); }
    const std::string& Key() const { return m_key; }

    // Keyed from the first 16 bytes of the key text. "" when the key is
    // shorter than 16 bytes (the empty plaintext gives 32 characters).
    std::string EncryptToHex(std::string_view plaintext) const;

private:
    std::string m_key;
};
