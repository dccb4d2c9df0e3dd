/*
 * Runs a whole input through one OpenSSL ECB cipher in either direction, checking sizes first
 * because OpenSSL takes lengths as int. The context lives for one call, so calls share no state.
 */
#include "app/crypto/evp_cipher.h"

#include <openssl/evp.h>

#include <climits>
#include <memory>

namespace crypto_detail {

std::optional<std::string> EcbCrypt(const EVP_CIPHER* cipher, std::string_view key, std::string_view input,
                                    bool encrypt, bool pkcs7Padding)
{
    if (!cipher || key.size() != static_cast<size_t>(EVP_CIPHER_get_key_length(cipher)))
        return std::nullopt;
    const size_t block = static_cast<size_t>(EVP_CIPHER_get_block_size(cipher));
    // Padded ciphertext is whole blocks too, so only padded encryption accepts other lengths.
    if ((!pkcs7Padding || !encrypt) && input.size() % block != 0)
        return std::nullopt;
    if (input.size() > static_cast<size_t>(INT_MAX) - 2 * block)
        return std::nullopt;

    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!ctx)
        return std::nullopt;
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.data());
    if (EVP_CipherInit_ex2(ctx.get(), cipher, keyBytes, nullptr, encrypt ? 1 : 0, nullptr) != 1)
        return std::nullopt;
    EVP_CIPHER_CTX_set_padding(ctx.get(), pkcs7Padding ? 1 : 0);

    // The spare block holds the padding: with 16-byte blocks, 16 bytes encrypt to 32.
    std::string out(input.size() + block, '\0');
    auto* outBytes = reinterpret_cast<unsigned char*>(out.data());
    int written = 0;
    int last = 0;
    if (EVP_CipherUpdate(ctx.get(), outBytes, &written, reinterpret_cast<const unsigned char*>(input.data()),
                         static_cast<int>(input.size())) != 1)
        return std::nullopt;
    // This writes the padded last block when encrypting, and when decrypting it is where bad
    // padding shows up.
    if (EVP_CipherFinal_ex(ctx.get(), outBytes + written, &last) != 1)
        return std::nullopt;
    out.resize(static_cast<size_t>(written + last));
    return out;
}

}  // namespace crypto_detail
