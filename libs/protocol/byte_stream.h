#pragma once
// Bounded little-endian readers and writers for frame bodies. A reader never
// reads past its end: the first short read marks it failed and every later
// read returns zeros, so a decoder checks ok() once at the end.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace protocol {

class ByteReader {
public:
    ByteReader(const char* data, std::size_t size) : data_(data), size_(size) {}
    explicit ByteReader(const QByteArray& bytes)
        : data_(bytes.constData()), size_(static_cast<std::size_t>(bytes.size())) {}

    bool ok() const { return ok_; }
    bool atEnd() const { return pos_ == size_; }
    std::size_t remaining() const { return size_ - pos_; }
    std::size_t position() const { return pos_; }
    void fail() { ok_ = false; pos_ = size_; }

    uint8_t u8();
    uint16_t u16();
    uint32_t u32();
    uint64_t u64();
    int16_t i16() { return static_cast<int16_t>(u16()); }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    int64_t i64() { return static_cast<int64_t>(u64()); }
    // Non-finite values fail the read: no price or amount is NaN or infinite.
    double f64();
    void raw(void* out, std::size_t n);
    // u16 byte count, then UTF-8; fails when the count exceeds maxBytes or
    // the bytes are not valid UTF-8.
    QString text(std::size_t maxBytes);

private:
    bool take(std::size_t n)
    {
        if (!ok_ || n > size_ - pos_) {
            fail();
            return false;
        }
        return true;
    }

    const char* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

class ByteWriter {
public:
    explicit ByteWriter(QByteArray& out) : out_(out) {}

    bool ok() const { return ok_; }
    void fail() { ok_ = false; }

    void u8(uint8_t v) { out_.append(static_cast<char>(v)); }
    void u16(uint16_t v);
    void u32(uint32_t v);
    void u64(uint64_t v);
    void i16(int16_t v) { u16(static_cast<uint16_t>(v)); }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void i64(int64_t v) { u64(static_cast<uint64_t>(v)); }
    void f64(double v);
    void raw(const void* data, std::size_t n) { out_.append(static_cast<const char*>(data), static_cast<qsizetype>(n)); }
    // A text longer than maxBytes in UTF-8 fails the writer: cutting it would
    // change what the peer reads.
    void text(const QString& s, std::size_t maxBytes);

private:
    QByteArray& out_;
    bool ok_ = true;
};

}  // namespace protocol
