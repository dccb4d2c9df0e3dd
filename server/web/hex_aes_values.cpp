/*
 * Turns a hexadecimal value back into its plain text: the digits are checked and packed into
 * bytes, the bytes are decrypted, and a failure at either stage gives nullopt rather than a
 * partial text.
 */
#include "server/web/hex_aes_values.h"

#include <openssl/evp.h>

#include <memory>

namespace dealer::web {

std::optional<std::string> DecryptHexValue(const std::string& key16, const std::string& hex, size_t maxHex)
{
    // One 16-byte AES block is 32 digits, so 64 digits pass as two blocks and 40 are refused
    // before OpenSSL is touched.
    if (key16.size() != 16 || hex.empty() || hex.size() > maxHex || hex.size() % 32 != 0) return std::nullopt;
    std::string bytes(hex.size() / 2, '\0');
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    for (size_t i = 0; i < bytes.size(); ++i) {
        const int hi = digit(hex[2 * i]), lo = digit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes[i] = static_cast<char>(hi * 16 + lo);
    }
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr,
                                   reinterpret_cast<const unsigned char*>(key16.data()), nullptr) != 1)
        return std::nullopt;
    // One block more than the input, the room OpenSSL asks for when it decrypts with padding on.
    std::string out(bytes.size() + 16, '\0');
    int n = 0, tail = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_DecryptUpdate(ctx.get(), o, &n, reinterpret_cast<const unsigned char*>(bytes.data()),
                          static_cast<int>(bytes.size())) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), o + n, &tail) != 1)
        return std::nullopt;
    // Padding is not counted in n and tail: 32 bytes that end in 5 of padding leave 27.
    out.resize(static_cast<size_t>(n + tail));
    return out;
}

}  // namespace dealer::web
