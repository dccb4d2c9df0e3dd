/*
 * Reads and writes little-endian numbers and length-prefixed UTF-8 text, byte by byte, so the
 * host's byte order does not matter. Errors do not interrupt the caller: a refused read gives zero
 * or empty, and a refused write clears ok_ but still emits a field. A zero or empty result is
 * therefore no proof of success.
 */
#include "libs/protocol/byte_stream.h"

#include <QByteArrayView>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace protocol {

uint8_t ByteReader::u8()
{
    if (!take(1))
        return 0;
    return static_cast<uint8_t>(data_[pos_++]);
}

uint16_t ByteReader::u16()
{
    if (!take(2))
        return 0;
    // Unsigned bytes keep values from 0x80 up from sign-extending; 34 12 reads as 0x1234.
    const auto* p = reinterpret_cast<const unsigned char*>(data_ + pos_);
    pos_ += 2;
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t ByteReader::u32()
{
    if (!take(4))
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(data_ + pos_);
    pos_ += 4;
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16)
        | (static_cast<uint32_t>(p[3]) << 24);
}

uint64_t ByteReader::u64()
{
    if (!take(8))
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(data_ + pos_);
    pos_ += 8;
    uint64_t v = 0;
    // Starts at the highest byte, so p[0] ends up lowest.
    for (int i = 7; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

double ByteReader::f64()
{
    // Infinity and NaN are refused, although their eight bytes are already consumed.
    const double v = std::bit_cast<double>(u64());
    if (!std::isfinite(v)) {
        fail();
        return 0.0;
    }
    return v;
}

void ByteReader::raw(void* out, std::size_t n)
{
    if (!take(n)) {
        // The caller's buffer is zeroed on a short read, so it never keeps stale content.
        std::memset(out, 0, n);
        return;
    }
    std::memcpy(out, data_ + pos_, n);
    pos_ += n;
}

QString ByteReader::text(std::size_t maxBytes)
{
    const std::size_t n = u16();
    if (n > maxBytes) {
        fail();
        return {};
    }
    // An empty text and a failed one look alike in the result.
    if (n == 0 || !take(n))
        return {};
    const QByteArrayView bytes(data_ + pos_, static_cast<qsizetype>(n));
    if (!bytes.isValidUtf8()) {
        fail();
        return {};
    }
    pos_ += n;
    return QString::fromUtf8(bytes);
}

void ByteWriter::u16(uint16_t v)
{
    const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    out_.append(b, 2);
}

void ByteWriter::u32(uint32_t v)
{
    const char b[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                       static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
    out_.append(b, 4);
}

void ByteWriter::u64(uint64_t v)
{
    char b[8];
    for (int i = 0; i < 8; ++i)
        b[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    out_.append(b, 8);
}

void ByteWriter::f64(double v)
{
    if (!std::isfinite(v))
        ok_ = false;
    // The bits are written even for a refused value, which keeps later fields in place.
    u64(std::bit_cast<uint64_t>(v));
}

void ByteWriter::text(const QString& s, std::size_t maxBytes)
{
    const QByteArray utf8 = s.toUtf8();
    const auto n = static_cast<std::size_t>(utf8.size());
    // The limit counts UTF-8 bytes, not characters, and the prefix holds at most 65535. Text over
    // it becomes a zero length, never a truncated string.
    if (n > maxBytes || n > std::numeric_limits<uint16_t>::max()) {
        ok_ = false;
        u16(0);
        return;
    }
    u16(static_cast<uint16_t>(n));
    out_.append(utf8);
}

}  // namespace protocol
