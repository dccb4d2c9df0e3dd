#include "libs/protocol/byte_stream.h"

#include <QStringDecoder>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace protocol {

bool ByteReader::take(std::size_t n)
{
    if (!ok_ || n > size_ - pos_) {
        fail();
        return false;
    }
    return true;
}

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
    const uint64_t lo = u32();
    const uint64_t hi = u32();
    return lo | (hi << 32);
}

double ByteReader::f64()
{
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
    if (n == 0 || !take(n))
        return {};
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = decoder.decode(QByteArrayView(data_ + pos_, static_cast<qsizetype>(n)));
    if (decoder.hasError()) {
        fail();
        return {};
    }
    pos_ += n;
    return s;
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
    u32(static_cast<uint32_t>(v));
    u32(static_cast<uint32_t>(v >> 32));
}

void ByteWriter::f64(double v)
{
    if (!std::isfinite(v))
        ok_ = false;
    u64(std::bit_cast<uint64_t>(v));
}

void ByteWriter::text(const QString& s, std::size_t maxBytes)
{
    const QByteArray utf8 = s.toUtf8();
    const auto n = static_cast<std::size_t>(utf8.size());
    if (n > maxBytes || n > std::numeric_limits<uint16_t>::max()) {
        ok_ = false;
        u16(0);
        return;
    }
    u16(static_cast<uint16_t>(n));
    out_.append(utf8);
}

}  // namespace protocol
