#pragma once
// RSA public-key encryption with PKCS#1 v1.5 padding through OpenSSL, from a
// PEM public key (SubjectPublicKeyInfo). The forms without a PEM argument use
// the installation's key (GetCryptoKeys().rsaPublicKeyPem).

#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// One block: the cipher bytes (key size, 128 for a 1024-bit key), or "" when
// the key cannot be read, the input is too long for one block or the
// encryption fails.
std::string RsaEncryptBlock(const std::string& publicKeyPem, std::string_view bytes);
std::string RsaEncryptBlock(std::string_view bytes);

// The text (up to its first zero byte) in c = ceil(n / m) chunks of
// ceil(n / c) bytes, the last taking the rest (m = key size - 11, 117 for a
// 1024-bit key), each encrypted as one block and appended; a failing chunk
// adds nothing. "" for an empty text or an unreadable key.
std::string RsaEncryptChunks(const std::string& publicKeyPem, std::string_view text);
std::string RsaEncryptChunks(std::string_view text);

// The whole text (zero bytes included) in the same chunks, each encrypted
// and joined. nullopt when the text is empty, the key unreadable or any
// chunk fails: nothing half-encrypted is sent.
std::optional<std::string> EncryptChunksStrict(const std::string& publicKeyPem, std::string_view text);

// The whole text in one block under the key of a PEM file; "" when the path
// or text is empty, the file holds no public key or the text is too long.
std::string RsaEncryptWithKeyFile(const QString& pemPath, std::string_view text);
