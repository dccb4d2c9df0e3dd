#pragma once
// Records of fixed byte layout, declared once as a list of fields at their
// offsets; the writer, the reader, the size and the count checks all come
// from that one list. Numbers are little-endian at their own width (floats
// and doubles as IEEE 754 bits); bytes a layout does not name are written as
// zero and ignored when read.
//
//   using PriceLayout = Fixed<12, Num<&PriceNotice::codeId, 0>, Num<&PriceNotice::price, 4>,
//                             Num<&PriceNotice::second, 8>>;
//
// A field's read returns false to refuse the record (a check failed); a
// field's write returns false when the value cannot be written (a text that
// does not fit). Blocks are a fixed head, a count inside the head and that
// many fixed-size elements; the count is checked against the limit and the
// bytes before anything is allocated.
#include <QByteArray>
#include <QString>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace protocol::layout {

template <class V>
inline void Put(uint8_t* p, V v)
{
    static_assert(std::is_trivially_copyable_v<V>);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &v, sizeof(V));
    } else {
        uint8_t bytes[sizeof(V)];
        std::memcpy(bytes, &v, sizeof(V));
        for (std::size_t i = 0; i < sizeof(V); ++i) p[i] = bytes[sizeof(V) - 1 - i];
    }
}

template <class V>
inline V Get(const uint8_t* p)
{
    V v;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&v, p, sizeof(V));
    } else {
        uint8_t bytes[sizeof(V)];
        for (std::size_t i = 0; i < sizeof(V); ++i) bytes[i] = p[sizeof(V) - 1 - i];
        std::memcpy(&v, bytes, sizeof(V));
    }
    return v;
}

template <auto Member>
struct MemberType;
template <class C, class V, V C::*M>
struct MemberType<M> {
    using Value = V;
};

inline constexpr auto kAnyValue = [](auto) { return true; };

// A number at `Off`; a read whose value fails `Check` refuses the record.
template <auto M, std::size_t Off, auto Check = kAnyValue>
struct Num {
    using V = typename MemberType<M>::Value;
    static constexpr std::size_t kEnd = Off + sizeof(V);
    template <class R>
    static bool write(uint8_t* p, const R& r)
    {
        Put<V>(p + Off, r.*M);
        return true;
    }
    template <class R>
    static bool read(const uint8_t* p, R& r)
    {
        r.*M = Get<V>(p + Off);
        return Check(r.*M);
    }
};

// A number of which only the bits of `Mask` are carried, both ways.
template <auto M, std::size_t Off, uint64_t Mask>
struct Masked {
    using V = typename MemberType<M>::Value;
    static constexpr std::size_t kEnd = Off + sizeof(V);
    template <class R>
    static bool write(uint8_t* p, const R& r)
    {
        Put<V>(p + Off, static_cast<V>(r.*M & Mask));
        return true;
    }
    template <class R>
    static bool read(const uint8_t* p, R& r)
    {
        r.*M = static_cast<V>(Get<V>(p + Off) & Mask);
        return true;
    }
};

// Bytes at `Off` that must hold zero (a reserved word).
template <std::size_t Off, class V>
struct Zero {
    static constexpr std::size_t kEnd = Off + sizeof(V);
    template <class R>
    static bool write(uint8_t*, const R&) { return true; }
    template <class R>
    static bool read(const uint8_t* p, R&) { return Get<V>(p + Off) == 0; }
};

// A constant word at `Off`: always written as `Value`; a read of another
// value refuses the record unless `Checked` is false.
template <std::size_t Off, class V, V Value, bool Checked = true>
struct Const {
    static constexpr std::size_t kEnd = Off + sizeof(V);
    template <class R>
    static bool write(uint8_t* p, const R&)
    {
        Put<V>(p + Off, Value);
        return true;
    }
    template <class R>
    static bool read(const uint8_t* p, R&)
    {
        return !Checked || Get<V>(p + Off) == Value;
    }
};

// Up to eight characters packed little-endian, for a file's magic word.
constexpr uint64_t Tag(const char* text)
{
    uint64_t v = 0;
    for (int i = 0; i < 8 && text[i] != '\0'; ++i) v |= static_cast<uint64_t>(static_cast<uint8_t>(text[i])) << (8 * i);
    return v;
}

// A bool carried as a whole word: written 1 or 0, read as "not zero".
template <auto M, std::size_t Off, class V>
struct Flag {
    static constexpr std::size_t kEnd = Off + sizeof(V);
    template <class R>
    static bool write(uint8_t* p, const R& r)
    {
        Put<V>(p + Off, static_cast<V>(r.*M ? 1 : 0));
        return true;
    }
    template <class R>
    static bool read(const uint8_t* p, R& r)
    {
        r.*M = Get<V>(p + Off) != 0;
        return true;
    }
};

// Element `I` of an array member, at `Off` (array elements need not lie
// side by side in the record).
template <auto M, std::size_t I, std::size_t Off>
struct Item {
    using V = std::remove_cvref_t<decltype(std::declval<typename MemberType<M>::Value&>()[0])>;
    static constexpr std::size_t kEnd = Off + sizeof(V);
    template <class R>
    static bool write(uint8_t* p, const R& r)
    {
        Put<V>(p + Off, (r.*M)[I]);
        return true;
    }
    template <class R>
    static bool read(const uint8_t* p, R& r)
    {
        (r.*M)[I] = Get<V>(p + Off);
        return true;
    }
};

// A field whose failed write (a text too long) leaves its bytes zero
// without refusing the record.
template <class F>
struct Tolerant : F {
    template <class R>
    static bool write(uint8_t* p, const R& r)
    {
        F::write(p, r);
        return true;
    }
};

// A std::array of numbers, one after another (bytes are carried raw).
template <auto M, std::size_t Off>
struct Nums {
    using A = typename MemberType<M>::Value;
    using V = typename A::value_type;
    static constexpr std::size_t kEnd = Off + sizeof(V) * std::tuple_size_v<A>;
    template <class R>
    static bool write(uint8_t* p, const R& r)
    {
        for (std::size_t i = 0; i < std::tuple_size_v<A>; ++i) Put<V>(p + Off + i * sizeof(V), (r.*M)[i]);
        return true;
    }
    template <class R>
    static bool read(const uint8_t* p, R& r)
    {
        for (std::size_t i = 0; i < std::tuple_size_v<A>; ++i) (r.*M)[i] = Get<V>(p + Off + i * sizeof(V));
        return true;
    }
};

inline bool PutText16(uint8_t* p, std::size_t units, const QString& text)
{
    if (static_cast<std::size_t>(text.size()) >= units) return false;
    for (qsizetype i = 0; i < text.size(); ++i) Put<uint16_t>(p + 2 * static_cast<std::size_t>(i), text.at(i).unicode());
    return true;
}

inline QString GetText16(const uint8_t* p, std::size_t units)
{
    QString out;
    for (std::size_t i = 0; i < units; ++i) {
        const uint16_t u = Get<uint16_t>(p + 2 * i);
        if (u == 0) break;
        out.append(QChar(u));
    }
    return out;
}

// UTF-16 text NUL-terminated within a field of `Units` code units; a text
// that does not fit with its NUL is not written.
template <auto M, std::size_t Off, std::size_t Units>
struct Text16 {
    static constexpr std::size_t kEnd = Off + 2 * Units;
    template <class R>
    static bool write(uint8_t* p, const R& r) { return PutText16(p + Off, Units, r.*M); }
    template <class R>
    static bool read(const uint8_t* p, R& r)
    {
        r.*M = GetText16(p + Off, Units);
        return true;
    }
};

// A std::array of sub-records laid out by `Elem`, `Elem::kSize` apart.
template <auto M, std::size_t Off, class Elem>
struct Each {
    using A = typename MemberType<M>::Value;
    static constexpr std::size_t kEnd = Off + Elem::kSize * std::tuple_size_v<A>;
    template <class R>
    static bool write(uint8_t* p, const R& r)
    {
        bool ok = true;
        for (std::size_t i = 0; i < std::tuple_size_v<A>; ++i) ok = Elem::write(p + Off + i * Elem::kSize, (r.*M)[i]) && ok;
        return ok;
    }
    template <class R>
    static bool read(const uint8_t* p, R& r)
    {
        for (std::size_t i = 0; i < std::tuple_size_v<A>; ++i)
            if (!Elem::read(p + Off + i * Elem::kSize, (r.*M)[i])) return false;
        return true;
    }
};

// A std::array of lists, each in a slot of `Max` elements: list g has its
// u16 count at CountOff + 2g and its elements at ItemsOff + g * Max * size.
template <auto M, std::size_t CountOff, std::size_t ItemsOff, std::size_t Max, class Elem>
struct Slots {
    using A = typename MemberType<M>::Value;
    static constexpr std::size_t kGroups = std::tuple_size_v<A>;
    static constexpr std::size_t kSlot = Max * Elem::kSize;
    static constexpr std::size_t kEnd = ItemsOff + kGroups * kSlot;
    static_assert(CountOff + 2 * kGroups <= ItemsOff);
    template <class R>
    static bool write(uint8_t* p, const R& r)
    {
        for (std::size_t g = 0; g < kGroups; ++g) {
            const auto& items = (r.*M)[g];
            if (items.size() > Max) return false;
            Put<uint16_t>(p + CountOff + 2 * g, static_cast<uint16_t>(items.size()));
            for (std::size_t i = 0; i < items.size(); ++i)
                if (!Elem::write(p + ItemsOff + g * kSlot + i * Elem::kSize, items[i])) return false;
        }
        return true;
    }
    template <class R>
    static bool read(const uint8_t* p, R& r)
    {
        for (std::size_t g = 0; g < kGroups; ++g) {
            const uint16_t n = Get<uint16_t>(p + CountOff + 2 * g);
            if (n > Max) return false;
            auto& items = (r.*M)[g];
            items.resize(n);
            for (std::size_t i = 0; i < n; ++i)
                if (!Elem::read(p + ItemsOff + g * kSlot + i * Elem::kSize, items[i])) return false;
        }
        return true;
    }
};

// A record of `Size` bytes made of `Fields`.
template <std::size_t Size, class... Fields>
struct Fixed {
    static constexpr std::size_t kSize = Size;
    static_assert(((Fields::kEnd <= Size) && ...), "a field lies past the end of its record");
    template <class R>
    static bool write(uint8_t* p, const R& r)
    {
        std::memset(p, 0, Size);
        return (Fields::write(p, r) & ... & true);
    }
    template <class R>
    static bool read(const uint8_t* p, R& r)
    {
        return (Fields::read(p, r) && ... && true);
    }
};

// One number standing alone as an element or a body.
template <class V>
struct Plain {
    static constexpr std::size_t kSize = sizeof(V);
    static bool write(uint8_t* p, V v)
    {
        Put<V>(p, v);
        return true;
    }
    static bool read(const uint8_t* p, V& v)
    {
        v = Get<V>(p);
        return true;
    }
};

// One UTF-16 unit of a counted text; a NUL inside the text is refused.
struct Utf16Unit {
    static constexpr std::size_t kSize = 2;
    static bool write(uint8_t* p, QChar c)
    {
        Put<uint16_t>(p, c.unicode());
        return true;
    }
    static bool read(const uint8_t* p, QChar& c)
    {
        c = QChar(Get<uint16_t>(p));
        return c.unicode() != 0;
    }
};

// What an encoder does with more elements than the limit (or the count's
// width) allows.
enum class OverLimit {
    kWrite,   // writes them all under a count cut to its width
    kClamp,   // writes as many as the count's width holds
    kRefuse,  // writes nothing
};

// The block's own record when its elements are the whole record.
struct Self {};

// A fixed head, a count of `Count` at `CountOff` inside the head, then the
// elements of `Items` (a member, or Self) laid out by `Elem`; at most `Limit`.
template <class Head, std::size_t CountOff, class Count, auto Items, class Elem, uint32_t Limit,
          OverLimit Over = OverLimit::kWrite>
struct Block {
    static_assert(CountOff + sizeof(Count) <= Head::kSize);

    template <class R>
    static auto& items(R& r)
    {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(Items)>, Self>)
            return r;
        else
            return r.*Items;
    }

    template <class R>
    static QByteArray encode(const R& r)
    {
        const auto& list = items(r);
        std::size_t n = static_cast<std::size_t>(list.size());
        if constexpr (Over == OverLimit::kRefuse) {
            if (n > Limit) return {};
        } else if constexpr (Over == OverLimit::kClamp) {
            n = std::min<std::size_t>(n, static_cast<Count>(~Count{}));
        }
        QByteArray b(static_cast<qsizetype>(Head::kSize + n * Elem::kSize), '\0');
        auto* p = reinterpret_cast<uint8_t*>(b.data());
        bool ok = Head::write(p, r);
        Put<Count>(p + CountOff, static_cast<Count>(n));
        for (std::size_t i = 0; i < n; ++i) ok = Elem::write(p + Head::kSize + i * Elem::kSize, list[i]) && ok;
        return ok ? b : QByteArray();
    }

    template <class R>
    static bool decode(const QByteArray& b, R& r)
    {
        const auto size = static_cast<std::size_t>(b.size());
        if (size < Head::kSize) return false;
        const auto* p = reinterpret_cast<const uint8_t*>(b.constData());
        const uint32_t n = Get<Count>(p + CountOff);
        if (n > Limit || size != Head::kSize + static_cast<std::size_t>(n) * Elem::kSize) return false;
        if (!Head::read(p, r)) return false;
        auto& list = items(r);
        list.resize(n);
        for (uint32_t i = 0; i < n; ++i)
            if (!Elem::read(p + Head::kSize + i * Elem::kSize, list[i])) return false;
        return true;
    }
};

// A body that is exactly one fixed record.
template <class Layout, class R>
QByteArray EncodeFixed(const R& r)
{
    QByteArray b(static_cast<qsizetype>(Layout::kSize), '\0');
    if (!Layout::write(reinterpret_cast<uint8_t*>(b.data()), r)) return {};
    return b;
}

template <class Layout, class R>
bool DecodeFixed(const QByteArray& b, R& r)
{
    if (static_cast<std::size_t>(b.size()) != Layout::kSize) return false;
    return Layout::read(reinterpret_cast<const uint8_t*>(b.constData()), r);
}

}  // namespace protocol::layout
