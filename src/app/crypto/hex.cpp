/*
 * Turns bytes into hexadecimal text and back. Both encoders share one loop and differ only in the
 * digit table; the decoders share one template that reads 8-bit and UTF-16 text alike.
 */
#include "app/crypto/hex.h"

namespace {

int HexDigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

template <class Char>
std::optional<std::string> DecodePairs(const Char* text, size_t length)
{
    // An even length also keeps text[i + 1] in range below.
    if (length % 2 != 0)
        return std::nullopt;
    std::string out;
    out.reserve(length / 2);
    for (size_t i = 0; i < length; i += 2) {
        const int high = HexDigitValue(static_cast<char16_t>(text[i]));
        const int low = HexDigitValue(static_cast<char16_t>(text[i + 1]));
        // One bad digit discards the bytes decoded so far, so callers never see a partial result.
        if (high < 0 || low < 0)
            return std::nullopt;
        out.push_back(static_cast<char>(high * 16 + low));
    }
    return out;
}

std::string Encode(std::string_view bytes, const char* digits)
{
    std::string out;
    out.reserve(bytes.size() * 2);
    // Unsigned, so that a byte such as 0xF0 shifts to index 15 and not to a negative one.
    for (unsigned char b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0x0F]);
    }
    return out;
}

}  // namespace

std::string BytesToHexUpper(std::string_view bytes)
{
    return Encode(bytes, "0123456789ABCDEF");
}

std::string BytesToHexLower(std::string_view bytes)
{
    return Encode(bytes, "0123456789abcdef");
}

std::optional<std::string> HexToBytes(std::string_view hex)
{
    // unsigned char keeps bytes >= 0x80 from matching a digit after widening.
    return DecodePairs(reinterpret_cast<const unsigned char*>(hex.data()), hex.size());
}

std::optional<std::string> HexToBytes(const QString& hex)
{
    return DecodePairs(reinterpret_cast<const char16_t*>(hex.utf16()), static_cast<size_t>(hex.size()));
}

std::optional<std::string> HexPairsToBytes(std::string_view hex)
{
    // Clearing the lowest bit rounds the length down to even: 5 digits become 4, and a single
    // digit gives an empty string, not a failure.
    return HexToBytes(hex.substr(0, hex.size() & ~size_t{1}));
}
