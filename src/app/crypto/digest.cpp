/*
 * Hashes, checksums and Base64 text for bytes held in memory. Text goes from Md5HexString through
 * Md5Hex to the hex encoder, while Base64Encode only checks and sizes its input and leaves the
 * encoding to Base64EncodeToString.
 */
#include "app/crypto/digest.h"

#include "app/common/common_helpers.h"
#include "app/crypto/hex.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <climits>

std::string Md5Hex(const void* bytes, size_t length)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    // Null is accepted only with length 0, and "" then stands in so that OpenSSL still gets a
    // valid pointer.
    if ((!bytes && length > 0)
        || EVP_Digest(length > 0 ? bytes : "", length, digest, &digestLength, EVP_md5(), nullptr) != 1)
        return {};
    return BytesToHexLower(std::string_view(reinterpret_cast<const char*>(digest), digestLength));
}

QString Md5HexString(const QString& text)
{
    const std::string bytes = CStringToString(text);
    return QString::fromLatin1(Md5Hex(bytes.data(), bytes.size()));
}

uint32_t Crc32(const void* bytes, size_t length)
{
    // Zero is also the CRC-32 of no bytes, so both cases agree with the checksum.
    if (!bytes || length == 0)
        return 0;
    return static_cast<uint32_t>(crc32_z(0L, static_cast<const Bytef*>(bytes), length));
}

std::string Base64EncodeToString(std::string_view bytes)
{
    // EVP_EncodeBlock takes an int length and writes a terminator: encode in
    // slices of whole 3-byte groups straight into the result.
    constexpr size_t kSlice = 3u << 20;
    // Five bytes need (5 + 2) / 3 * 4 = 8 characters, plus one for the terminator.
    std::string out((bytes.size() + 2) / 3 * 4 + 1, '\0');
    size_t written = 0;
    for (size_t offset = 0; offset < bytes.size(); offset += kSlice) {
        const size_t n = std::min(kSlice, bytes.size() - offset);
        // The count excludes the terminator, so the next slice overwrites it.
        written += static_cast<size_t>(
            EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + written),
                            reinterpret_cast<const unsigned char*>(bytes.data() + offset), static_cast<int>(n)));
    }
    out.resize(written);
    return out;
}

int Base64Encode(const uint8_t* bytes, int length, char16_t* output)
{
    if (!bytes || length < 0)
        return -1;
    // The largest length let through, 1610612730, gives 2147483640 characters, just within an int.
    if (length > INT_MAX / 4 * 3 - 3)
        return -1;  // the count would not fit the result
    const int count = (length + 2) / 3 * 4;
    if (output) {
        const std::string text = Base64EncodeToString(
            std::string_view(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length)));
        std::copy(text.begin(), text.end(), output);
    }
    return count;
}
