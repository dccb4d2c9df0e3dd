#pragma once
// Field-by-field encoding of the records. Each record lists its fields once,
// in wire order, in a static Fields(record, visitor); the same list drives
// the writer, the reader and the minimum-size computation, so the encoder and
// decoder cannot drift apart.
//
// Wire forms: integers little-endian at their width; doubles as IEEE 754
// bits; carried byte blocks raw; texts as u16 byte count + UTF-8 within the
// field's limit; lists as u32 count + elements, the count checked against the
// bytes left before anything is allocated.
#include "libs/protocol/byte_stream.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace protocol {

// Limits of texts without a width of their own.
inline constexpr std::size_t kTextLimit = 1024;
inline constexpr std::size_t kCodeTextLimit = 64;
// Lists in one body never exceed this many elements.
inline constexpr uint32_t kListLimit = 200000;

class RecordWriter {
public:
    explicit RecordWriter(ByteWriter& w) : w_(w) {}

    template <class T>
    void operator()(const T& v)
    {
        if constexpr (std::is_same_v<T, bool>)
            w_.u8(v ? 1 : 0);
        else if constexpr (std::is_same_v<T, double>)
            w_.f64(v);
        else if constexpr (std::is_integral_v<T> && sizeof(T) == 1)
            w_.u8(static_cast<uint8_t>(v));
        else if constexpr (std::is_integral_v<T> && sizeof(T) == 2)
            w_.u16(static_cast<uint16_t>(v));
        else if constexpr (std::is_integral_v<T> && sizeof(T) == 4)
            w_.u32(static_cast<uint32_t>(v));
        else if constexpr (std::is_integral_v<T> && sizeof(T) == 8)
            w_.u64(static_cast<uint64_t>(v));
        else
            T::Fields(v, *this);
    }
    template <class T, std::size_t N>
    void operator()(const std::array<T, N>& a)
    {
        if constexpr (std::is_same_v<T, uint8_t>)
            w_.raw(a.data(), N);
        else
            for (const T& v : a)
                (*this)(v);
    }
    void Text(const QString& s, std::size_t limit) { w_.text(s, limit); }
    template <std::size_t N>
    void Texts(const std::array<QString, N>& a, std::size_t limit)
    {
        for (const QString& s : a)
            w_.text(s, limit);
    }
    template <class T>
    void List(const std::vector<T>& items, uint32_t limit)
    {
        if (items.size() > limit) {
            w_.fail();
            return;
        }
        w_.u32(static_cast<uint32_t>(items.size()));
        for (const T& item : items)
            (*this)(item);
    }
    // A u16-counted list (the lot choices inside a symbol).
    template <class T>
    void ShortList(const std::vector<T>& items, uint16_t limit)
    {
        if (items.size() > limit) {
            w_.fail();
            return;
        }
        w_.u16(static_cast<uint16_t>(items.size()));
        for (const T& item : items)
            (*this)(item);
    }

private:
    ByteWriter& w_;
};

// Smallest encoded size of a record: texts empty, lists empty.
class RecordSizer {
public:
    std::size_t size = 0;

    template <class T>
    void operator()(const T& v)
    {
        if constexpr (std::is_arithmetic_v<T>)
            size += sizeof(T);
        else
            T::Fields(v, *this);
    }
    template <class T, std::size_t N>
    void operator()(const std::array<T, N>&)
    {
        RecordSizer one;
        one(T{});
        size += one.size * N;
    }
    void Text(const QString&, std::size_t) { size += 2; }
    template <std::size_t N>
    void Texts(const std::array<QString, N>&, std::size_t) { size += 2 * N; }
    template <class T>
    void List(const std::vector<T>&, uint32_t) { size += 4; }
    template <class T>
    void ShortList(const std::vector<T>&, uint16_t) { size += 2; }
};

template <class T>
std::size_t MinEncodedSize()
{
    // At least 1, so a count can always be checked against the bytes left.
    static const std::size_t size = [] {
        RecordSizer s;
        s(T{});
        return s.size > 0 ? s.size : std::size_t{1};
    }();
    return size;
}

class RecordReader {
public:
    explicit RecordReader(ByteReader& r) : r_(r) {}

    template <class T>
    void operator()(T& v)
    {
        if constexpr (std::is_same_v<T, bool>)
            v = r_.u8() != 0;
        else if constexpr (std::is_same_v<T, double>)
            v = r_.f64();
        else if constexpr (std::is_integral_v<T> && sizeof(T) == 1)
            v = static_cast<T>(r_.u8());
        else if constexpr (std::is_integral_v<T> && sizeof(T) == 2)
            v = static_cast<T>(r_.u16());
        else if constexpr (std::is_integral_v<T> && sizeof(T) == 4)
            v = static_cast<T>(r_.u32());
        else if constexpr (std::is_integral_v<T> && sizeof(T) == 8)
            v = static_cast<T>(r_.u64());
        else
            T::Fields(v, *this);
    }
    template <class T, std::size_t N>
    void operator()(std::array<T, N>& a)
    {
        if constexpr (std::is_same_v<T, uint8_t>)
            r_.raw(a.data(), N);
        else
            for (T& v : a)
                (*this)(v);
    }
    void Text(QString& s, std::size_t limit) { s = r_.text(limit); }
    template <std::size_t N>
    void Texts(std::array<QString, N>& a, std::size_t limit)
    {
        for (QString& s : a)
            s = r_.text(limit);
    }
    template <class T>
    void List(std::vector<T>& items, uint32_t limit)
    {
        ReadList(items, r_.u32(), limit);
    }
    template <class T>
    void ShortList(std::vector<T>& items, uint16_t limit)
    {
        ReadList(items, r_.u16(), limit);
    }

private:
    template <class T>
    void ReadList(std::vector<T>& items, uint32_t count, uint32_t limit)
    {
        items.clear();
        // The count must fit in the bytes that are left before any element
        // is allocated: a forged count never costs memory.
        if (!r_.ok() || count > limit || count > r_.remaining() / MinEncodedSize<T>()) {
            r_.fail();
            return;
        }
        items.resize(count);
        for (T& item : items) {
            (*this)(item);
            if (!r_.ok()) {
                items.clear();
                return;
            }
        }
    }

    ByteReader& r_;
};

// Appends the record to out; false when a text or list is over its limit or a
// number is not finite (out then holds an unusable tail).
template <class T>
bool WriteRecord(ByteWriter& w, const T& record)
{
    RecordWriter v(w);
    v(record);
    return w.ok();
}

template <class T>
bool EncodeRecord(const T& record, QByteArray& out)
{
    out.truncate(0);  // keeps the buffer for the next record
    ByteWriter w(out);
    return WriteRecord(w, record);
}

template <class T>
QByteArray EncodeRecord(const T& record)
{
    QByteArray out;
    if (!EncodeRecord(record, out))
        out.clear();
    return out;
}

template <class T>
bool ReadRecord(ByteReader& r, T& record)
{
    RecordReader v(r);
    v(record);
    return r.ok();
}

// A whole body is exactly one record: trailing bytes are an error.
template <class T>
bool DecodeRecord(const char* data, std::size_t size, T& record)
{
    ByteReader r(data, size);
    record = T{};
    if (!ReadRecord(r, record) || !r.atEnd()) {
        record = T{};
        return false;
    }
    return true;
}

template <class T>
bool DecodeRecord(const QByteArray& bytes, T& record)
{
    return DecodeRecord(bytes.constData(), static_cast<std::size_t>(bytes.size()), record);
}

}  // namespace protocol
