/*
 * Wraps AES-128 in ECB mode for two uses with opposite conventions: decryption works in place and
 * leaves any padding, while encryption pads and returns hexadecimal text. Both go through
 * EcbCrypt, whose last two arguments choose encryption and padding.
 */
#include "app/crypto/aes.h"

#include "app/crypto/evp_cipher.h"
#include "app/crypto/hex.h"

#include <openssl/evp.h>

#include <cstring>

// A key of another length is stored as empty, so IsValid is false and Decrypt fails.
AES::AES(std::string_view key16) : m_key(key16.size() == 16 ? std::string(key16) : std::string())
{
}

bool AES::Decrypt(uint8_t* buffer, size_t length) const
{
    if (!IsValid() || (length > 0 && !buffer))
        return false;
    const auto plain = crypto_detail::EcbCrypt(
        EVP_aes_128_ecb(), m_key, std::string_view(reinterpret_cast<const char*>(buffer), length), false, false);
    if (!plain)
        return false;
    // The buffer may be null when the length is 0, so nothing is copied then.
    if (!plain->empty())
        std::memcpy(buffer, plain->data(), plain->size());
    return true;
}

std::optional<std::string> DecryptHexString(const AES& decryptor, std::string_view hex)
{
    std::optional<std::string> bytes = HexPairsToBytes(hex);
    if (!bytes || !decryptor.Decrypt(reinterpret_cast<uint8_t*>(bytes->data()), bytes->size()))
        return std::nullopt;
    while (!bytes->empty() && bytes->back() == '\n')
        bytes->pop_back();
    return bytes;
}

std::string AesEncryptor::EncryptToHex(std::string_view plaintext) const
{
    if (m_key.size() < 16)
        return {};
    // A longer key is cut to 16 bytes here, whereas AES rejects it.
    const auto cipher = crypto_detail::EcbCrypt(EVP_aes_128_ecb(), std::string_view(m_key).substr(0, 16),
                                                plaintext, true, true);
    return cipher ? BytesToHexUpper(*cipher) : std::string();
}
