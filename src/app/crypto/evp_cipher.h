#pragma once
// One EVP block-cipher pass shared by the AES and DES wrappers.

#include <optional>
#include <string>
#include <string_view>

typedef struct evp_cipher_st EVP_CIPHER;

namespace crypto_detail {

// ECB over the whole input. With pkcs7Padding the encryptor adds and the
// decryptor checks PKCS#7 padding; without it the input must be whole blocks.
// nullopt on any failure (bad key length, partial block, bad padding).
std::optional<std::string> EcbCrypt(const EVP_CIPHER* cipher, std::string_view key, std::string_view input,
                                    bool encrypt, bool pkcs7Padding);

}  // namespace crypto_detail
