#pragma once
// Digests and encodings: MD5 (OpenSSL), CRC-32 (zlib), Base64 (RFC 4648, "="
// padding, no line breaks).

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// MD5 digest as 32 lower-case hexadecimal characters.
std::string Md5Hex(const void* bytes, size_t length);
// MD5 of the text's GBK bytes, 32 lower-case hexadecimal characters.
QString Md5HexString(const QString& text);

// CRC-32 (IEEE 802.3, reflected; initial 0xFFFFFFFF, final complement).
uint32_t Crc32(const void* bytes, size_t length);

// -1 for null bytes or a negative length; otherwise the number of output
// characters, 4 * ceil(length / 3). With an output buffer (room for that
// many units) writes them as UTF-16 code units, without a terminator.
int Base64Encode(const uint8_t* bytes, int length, char16_t* output);
// The same as text.
std::string Base64EncodeToString(std::string_view bytes);
