// The hand-written market-record codecs as they stood before the records were
// declared by layout: kept only so the declared codecs can be compared with
// them over every corpus input and fixture. Test code, never linked into a product.
#pragma once
#include "libs/protocol/market_records.h"

#include <algorithm>

namespace market_before {
using namespace protocol::market;
namespace {

// The non-const data() detaches a shared array first, so writes through this pointer never reach
// another QByteArray. The pointer holds only until the array is resized or reassigned, so encoders
// size their buffer before taking it.
uint8_t* Bytes(QByteArray& b) { return reinterpret_cast<uint8_t*>(b.data()); }
// constData() never detaches, so decoding from a shared body makes no copy of it.
const uint8_t* Bytes(const QByteArray& b) { return reinterpret_cast<const uint8_t*>(b.constData()); }

// Encoders start from zero bytes, so gaps between fields go out as zero without being written, and
// text fields get their terminator this way.
QByteArray Zeroed(std::size_t size) { return QByteArray(static_cast<qsizetype>(size), '\0'); }

bool SizeIs(const QByteArray& b, std::size_t size) { return static_cast<std::size_t>(b.size()) == size; }

// A block of `head` bytes then a count of `each`-byte records: the count read
// at countOffset (width 2 or 4) must match the bytes exactly.
bool BlockCount(const QByteArray& b, std::size_t head, std::size_t countOffset, int countWidth, std::size_t each,
                uint32_t limit, uint32_t& count)
{
    // This is the only check before the count is read, so the count field must lie wholly inside
    // the head at every call.
    if (static_cast<std::size_t>(b.size()) < head) return false;
    // Any width other than 2 is read as 32 bits. The caller's count is set here even if a later
    // test fails, so it means something only after a true result.
    count = countWidth == 2 ? GetU16(Bytes(b), countOffset) : GetU32(Bytes(b), countOffset);
    // Testing the limit before the size keeps a hostile or damaged count from reaching the resize
    // calls in the decoders.
    if (count > limit) return false;
    // The cast makes the product a size_t rather than a 32-bit value. With a head of 8 and records
    // of 8, a count of 3 needs exactly 32 bytes; 31 or 33 are both refused.
    return static_cast<std::size_t>(b.size()) == head + static_cast<std::size_t>(count) * each;
}

// Fills bytes 0 to 27 without a gap, so unlike WriteQuoteBefore it has no need to clear the record
// first. The caller supplies a pointer to the start of the record.
inline void WriteBarBefore(uint8_t* p, const BarRecord& r)
{
    PutU32(p, 0, r.time);
    PutF32(p, 4, r.open);
    PutF32(p, 8, r.high);
    PutF32(p, 12, r.low);
    PutF32(p, 16, r.close);
    PutF32(p, 20, r.volume);
    PutF32(p, 24, r.amount);
}

// Checks nothing itself: the caller must already have proved, through BlockCount, that a whole
// record lies at p.
inline void ReadBarBefore(const uint8_t* p, BarRecord& r)
{
    r.time = GetU32(p, 0);
    r.open = GetF32(p, 4);
    r.high = GetF32(p, 8);
    r.low = GetF32(p, 12);
    r.close = GetF32(p, 16);
    r.volume = GetF32(p, 20);
    r.amount = GetF32(p, 24);
}

// Builds a 32-bit count followed by fixed-size records. The callback gets a pointer to the start
// of its own record and writes at offsets relative to that; with records of 24 bytes, item 2
// starts at 4 + 48 = 52. An empty list still gives four zero bytes.
template <class T, class WriteOne>
QByteArray CountedBlock(const std::vector<T>& items, std::size_t each, WriteOne write)
{
    QByteArray b = Zeroed(4 + items.size() * each);
    PutU32(Bytes(b), 0, static_cast<uint32_t>(items.size()));
    for (std::size_t i = 0; i < items.size(); ++i) write(Bytes(b) + 4 + i * each, items[i]);
    return b;
}

}  // namespace

// Writes no terminator of its own: the target must already be zero. Text that does not fit is
// refused whole, with nothing written, rather than cut short.
inline bool PutText16Before(uint8_t* p, std::size_t off, std::size_t units, const QString& text)
{
    // Using >= keeps one unit free for the terminating zero. A field of 4 units takes "ABC" but
    // refuses "ABCD".
    if (static_cast<std::size_t>(text.size()) >= units) return false;
    for (qsizetype i = 0; i < text.size(); ++i) PutU16(p, off + 2 * static_cast<std::size_t>(i), text.at(i).unicode());
    return true;
}

// Stops at the first zero unit or at the end of the field, whichever comes first. A field without
// a zero yields all its units, a text that PutText16Before would refuse to write back into the
// same field.
inline QString GetText16Before(const uint8_t* p, std::size_t off, std::size_t units)
{
    QString out;
    for (std::size_t i = 0; i < units; ++i) {
        const uint16_t u = GetU16(p, off + 2 * i);
        if (u == 0) break;
        out.append(QChar(u));
    }
    return out;
}

// ---- requests ----------------------------------------------------------------

inline QByteArray EncodeBefore(const MarketRequest& r)
{
    QByteArray b = Zeroed(MarketRequest::kSize);
    uint8_t* p = Bytes(b);
    PutU32(p, 0, r.requestId);
    PutU32(p, 4, r.marketKey);
    PutU16(p, 8, r.sequence);
    PutU16(p, 10, r.order);
    PutU16(p, 12, r.start);
    PutU16(p, 14, r.count);
    return b;
}

// As in the other fixed-size decoders, the exact size is the only condition, so trailing bytes are
// refused as well as missing ones, and r is left untouched on false.
inline bool DecodeBefore(const QByteArray& b, MarketRequest& r)
{
    if (!SizeIs(b, MarketRequest::kSize)) return false;
    const uint8_t* p = Bytes(b);
    r.requestId = GetU32(p, 0);
    r.marketKey = GetU32(p, 4);
    r.sequence = GetU16(p, 8);
    r.order = GetU16(p, 10);
    r.start = GetU16(p, 12);
    r.count = GetU16(p, 14);
    return true;
}

// An 8-byte head holds the request id and the pair count, then each pair takes 8 bytes. Pair 2 has
// its codeId at 24 and its typeId at 28.
inline QByteArray EncodeBefore(const ZiXuanRequest& r)
{
    QByteArray b = Zeroed(8 + r.pairs.size() * 8);
    uint8_t* p = Bytes(b);
    PutU32(p, 0, r.requestId);
    PutU32(p, 4, static_cast<uint32_t>(r.pairs.size()));
    for (std::size_t i = 0; i < r.pairs.size(); ++i) {
        PutU32(p, 8 + i * 8, r.pairs[i].codeId);
        PutU32(p, 12 + i * 8, r.pairs[i].typeId);
    }
    return b;
}

inline bool DecodeBefore(const QByteArray& b, ZiXuanRequest& r)
{
    uint32_t n = 0;
    // Head of 8 bytes, count at offset 4 and 4 bytes wide, 8 bytes a pair. Once this passes, every
    // offset used below is within the body.
    if (!BlockCount(b, 8, 4, 4, 8, kMaxZiXuanPairs, n)) return false;
    const uint8_t* p = Bytes(b);
    r.requestId = GetU32(p, 0);
    // Resizing to exactly n also drops entries left over when the caller reuses r.
    r.pairs.resize(n);
    for (uint32_t i = 0; i < n; ++i) r.pairs[i] = {GetU32(p, 8 + i * 8), GetU32(p, 12 + i * 8)};
    return true;
}

inline QByteArray EncodeBefore(const UptrendRequest& r)
{
    QByteArray b = Zeroed(UptrendRequest::kSize);
    uint8_t* p = Bytes(b);
    PutU32(p, 0, r.requestId);
    PutU32(p, 4, r.marketKey);
    PutU32(p, 8, r.codeId);
    PutU32(p, 12, r.startDay);
    // The cast keeps the low 16 bits and the decoder reads them as signed: a count of -1 travels
    // as 0xFFFF and comes back as -1.
    PutU16(p, 16, static_cast<uint16_t>(r.count));
    return b;
}

inline bool DecodeBefore(const QByteArray& b, UptrendRequest& r)
{
    if (!SizeIs(b, UptrendRequest::kSize)) return false;
    const uint8_t* p = Bytes(b);
    r.requestId = GetU32(p, 0);
    r.marketKey = GetU32(p, 4);
    r.codeId = GetU32(p, 8);
    r.startDay = GetU32(p, 12);
    r.count = GetI16(p, 16);
    return true;
}

inline QByteArray EncodeBefore(const KLineRequest& r)
{
    QByteArray b = Zeroed(KLineRequest::kSize);
    uint8_t* p = Bytes(b);
    PutU32(p, 0, r.requestId);
    PutU32(p, 4, r.marketKey);
    PutU32(p, 8, r.codeId);
    PutU32(p, 12, r.startTime);
    PutU16(p, 16, static_cast<uint16_t>(r.count));
    // The 16-bit count ends at byte 18 and this field starts at 20. Bytes 18 and 19 stay zero from
    // the initial fill.
    PutU32(p, 20, r.kind);
    PutU32(p, 24, r.newestReceived);
    return b;
}

inline bool DecodeBefore(const QByteArray& b, KLineRequest& r)
{
    if (!SizeIs(b, KLineRequest::kSize)) return false;
    const uint8_t* p = Bytes(b);
    r.requestId = GetU32(p, 0);
    r.marketKey = GetU32(p, 4);
    r.codeId = GetU32(p, 8);
    r.startTime = GetU32(p, 12);
    r.count = GetI16(p, 16);
    // Bytes 18 and 19 are skipped without a test, so a body with other values there still decodes,
    // but encoding the result again puts zeros in their place.
    r.kind = GetU32(p, 20);
    r.newestReceived = GetU32(p, 24);
    return true;
}

inline QByteArray EncodeBefore(const TickRequest& r)
{
    QByteArray b = Zeroed(TickRequest::kSize);
    uint8_t* p = Bytes(b);
    PutU32(p, 0, r.requestId);
    PutU32(p, 4, r.marketKey);
    PutU32(p, 8, r.codeId);
    // Position and count are signed 32-bit values here, unlike the 16-bit count of the K-line and
    // uptrend requests, so negative values survive the round trip.
    PutI32(p, 12, r.position);
    PutI32(p, 16, r.count);
    PutU32(p, 20, r.lastIndex);
    PutU32(p, 24, r.firstIndex);
    return b;
}

inline bool DecodeBefore(const QByteArray& b, TickRequest& r)
{
    if (!SizeIs(b, TickRequest::kSize)) return false;
    const uint8_t* p = Bytes(b);
    r.requestId = GetU32(p, 0);
    r.marketKey = GetU32(p, 4);
    r.codeId = GetU32(p, 8);
    r.position = GetI32(p, 12);
    r.count = GetI32(p, 16);
    r.lastIndex = GetU32(p, 20);
    r.firstIndex = GetU32(p, 24);
    return true;
}

// The request id comes last here, at offset 8, while the other requests that carry one put it at
// offset 0.
inline QByteArray EncodeBefore(const CancelRequest& r)
{
    QByteArray b = Zeroed(CancelRequest::kSize);
    PutU32(Bytes(b), 0, r.marketKey);
    PutU32(Bytes(b), 4, r.codeId);
    PutU32(Bytes(b), 8, r.requestId);
    return b;
}

inline bool DecodeBefore(const QByteArray& b, CancelRequest& r)
{
    if (!SizeIs(b, CancelRequest::kSize)) return false;
    r.marketKey = GetU32(Bytes(b), 0);
    r.codeId = GetU32(Bytes(b), 4);
    r.requestId = GetU32(Bytes(b), 8);
    return true;
}

inline QByteArray EncodeBefore(const PushSetRequest& r)
{
    // An empty array means refusal. It cannot be confused with an empty set of codes, which
    // encodes to an 8-byte head with a zero count.
    if (r.codeIds.size() > kMaxPushCodes) return {};
    QByteArray b = Zeroed(8 + r.codeIds.size() * 4);
    // Bytes 0 to 3 are left zero; the decoder depends on the first two of them being so.
    PutU32(Bytes(b), 4, static_cast<uint32_t>(r.codeIds.size()));
    for (std::size_t i = 0; i < r.codeIds.size(); ++i) PutU32(Bytes(b), 8 + i * 4, r.codeIds[i]);
    return b;
}

inline bool DecodeBefore(const QByteArray& b, PushSetRequest& r)
{
    uint32_t n = 0;
    if (!BlockCount(b, 8, 4, 4, 4, kMaxPushCodes, n)) return false;
    // Only bytes 0 and 1 are tested; bytes 2 and 3 are ignored. The read needs the BlockCount
    // check before it, and r is still unchanged if this refuses.
    if (GetU16(Bytes(b), 0) != 0) return false;
    r.codeIds.resize(n);
    for (uint32_t i = 0; i < n; ++i) r.codeIds[i] = GetU32(Bytes(b), 8 + i * 4);
    return true;
}

// The name is a 16-bit unit count followed by that many UTF-16 units, with no terminator. A name
// of 5 units takes 2 + 10 = 12 bytes, and an empty one takes 2, which keeps it distinct from the
// empty array returned for a name that is too long.
inline QByteArray EncodeBefore(const LoginRequest& r)
{
    const auto units = static_cast<std::size_t>(r.userName.size());
    if (units > kMaxLoginUnits) return {};
    QByteArray b = Zeroed(2 + units * 2);
    PutU16(Bytes(b), 0, static_cast<uint16_t>(units));
    for (std::size_t i = 0; i < units; ++i) PutU16(Bytes(b), 2 + i * 2, r.userName.at(static_cast<qsizetype>(i)).unicode());
    return b;
}

inline bool DecodeBefore(const QByteArray& b, LoginRequest& r)
{
    uint32_t n = 0;
    if (!BlockCount(b, 2, 0, 2, 2, kMaxLoginUnits, n)) return false;
    // Cleared because the loop appends; without this a reused r would keep its old name in front
    // of the new one.
    r.userName.clear();
    for (uint32_t i = 0; i < n; ++i) {
        const uint16_t u = GetU16(Bytes(b), 2 + i * 2);
        // A zero unit makes the whole request invalid here, whereas GetText16Before takes it as
        // the end of the text. The units read so far stay in r.userName after the refusal.
        if (u == 0) return false;
        r.userName.append(QChar(u));
    }
    return true;
}

inline QByteArray EncodeBefore(const HelloRecord& r)
{
    QByteArray b = Zeroed(HelloRecord::kSize);
    PutU32(Bytes(b), 0, r.magic);
    PutU32(Bytes(b), 4, r.role);
    PutU32(Bytes(b), 8, r.version);
    return b;
}

inline bool DecodeBefore(const QByteArray& b, HelloRecord& r)
{
    if (!SizeIs(b, HelloRecord::kSize)) return false;
    r.magic = GetU32(Bytes(b), 0);
    r.role = GetU32(Bytes(b), 4);
    r.version = GetU32(Bytes(b), 8);
    // The magic is compared after all three fields are stored, so r is overwritten even when the
    // result is false. The role and version are passed on without a check.
    return r.magic == HelloRecord::kMagic;
}

namespace {
// T supplies only the record size. The arguments go to offsets 0, 4 and 8 in the order given, so
// each caller decides which field lands where.
template <class T>
QByteArray ThreeInts(int32_t a, int32_t b2, int32_t c)
{
    QByteArray b = Zeroed(T::kSize);
    PutI32(Bytes(b), 0, a);
    PutI32(Bytes(b), 4, b2);
    PutI32(Bytes(b), 8, c);
    return b;
}
}  // namespace

// The order of arguments is the wire order. All three are plain int32_t values, so swapping two
// would still compile and would show only in the bytes.
inline QByteArray EncodeBefore(const ServerStateRecord& r) { return ThreeInts<ServerStateRecord>(r.state, r.type, r.kind); }
inline QByteArray EncodeBefore(const LoginStateRecord& r) { return ThreeInts<LoginStateRecord>(r.kind, r.result, r.userType); }

inline bool DecodeBefore(const QByteArray& b, ServerStateRecord& r)
{
    if (!SizeIs(b, ServerStateRecord::kSize)) return false;
    // Braced values fill the members in their declaration order, so the round trip needs state,
    // type and kind declared in the order the encoder writes them.
    r = {GetI32(Bytes(b), 0), GetI32(Bytes(b), 4), GetI32(Bytes(b), 8)};
    return true;
}

inline bool DecodeBefore(const QByteArray& b, LoginStateRecord& r)
{
    if (!SizeIs(b, LoginStateRecord::kSize)) return false;
    // The same dependence on declaration order holds here, for kind, result and userType.
    r = {GetI32(Bytes(b), 0), GetI32(Bytes(b), 4), GetI32(Bytes(b), 8)};
    return true;
}

inline QByteArray EncodeBefore(const MarketStateNotice& r)
{
    QByteArray b = Zeroed(MarketStateNotice::kSize);
    PutU8(Bytes(b), 0, r.type);
    PutU8(Bytes(b), 1, r.state);
    return b;
}

inline bool DecodeBefore(const QByteArray& b, MarketStateNotice& r)
{
    if (!SizeIs(b, MarketStateNotice::kSize)) return false;
    r.type = GetU8(Bytes(b), 0);
    r.state = GetU8(Bytes(b), 1);
    return true;
}

inline QByteArray EncodeBefore(const PriceNotice& r)
{
    QByteArray b = Zeroed(PriceNotice::kSize);
    PutU32(Bytes(b), 0, r.codeId);
    PutF32(Bytes(b), 4, r.price);
    PutU32(Bytes(b), 8, r.second);
    return b;
}

// One layout serves the nominal, fair and settlement price answers; the answer code, not the body,
// tells them apart in CheckAnswerBodyBefore.
inline bool DecodeBefore(const QByteArray& b, PriceNotice& r)
{
    if (!SizeIs(b, PriceNotice::kSize)) return false;
    r.codeId = GetU32(Bytes(b), 0);
    r.price = GetF32(Bytes(b), 4);
    r.second = GetU32(Bytes(b), 8);
    return true;
}

inline QByteArray EncodeBefore(const BuySellReport& r)
{
    QByteArray b = Zeroed(BuySellReport::kSize);
    uint8_t* p = Bytes(b);
    PutU32(p, 0, r.codeId);
    // The flags take one byte, and bytes 5 to 7 stay zero so that the price levels start at 8.
    PutU8(p, 4, r.flags);
    // All five buy levels come first, in bytes 8 to 47, then the five sell levels in 48 to 87.
    // Each level is a price and a volume: for i = 4 the buy pair is at 40 and 44, the sell pair at
    // 80 and 84.
    for (int i = 0; i < 5; ++i) {
        PutF32(p, 8 + i * 8, r.buy[i].price);
        PutF32(p, 12 + i * 8, r.buy[i].volume);
        PutF32(p, 48 + i * 8, r.sell[i].price);
        PutF32(p, 52 + i * 8, r.sell[i].volume);
    }
    return b;
}

inline bool DecodeBefore(const QByteArray& b, BuySellReport& r)
{
    if (!SizeIs(b, BuySellReport::kSize)) return false;
    const uint8_t* p = Bytes(b);
    r.codeId = GetU32(p, 0);
    r.flags = GetU8(p, 4);
    for (int i = 0; i < 5; ++i) {
        r.buy[i] = {GetF32(p, 8 + i * 8), GetF32(p, 12 + i * 8)};
        r.sell[i] = {GetF32(p, 48 + i * 8), GetF32(p, 52 + i * 8)};
    }
    return true;
}

// The block has a fixed size whatever the groups hold: three ids at 0, 2 and 4, three counts at 8,
// 10 and 12, then three item areas at fixed starts. Unused item slots stay zero.
inline QByteArray EncodeBefore(const SpreadBlock& r)
{
    // Every group is checked before anything is built, because the areas have fixed places and an
    // oversized group would run past its own.
    for (const auto& g : r.groups)
        if (g.size() > SpreadBlock::kMaxItems) return {};
    QByteArray b = Zeroed(SpreadBlock::kSize);
    uint8_t* p = Bytes(b);
    // The starts are 612 bytes apart, which is room for 51 items of 12 bytes. The decoder has its
    // own copy of this table, and the two must stay equal.
    static constexpr std::size_t kGroupAt[3] = {16, 628, 1240};
    for (int g = 0; g < 3; ++g) {
        PutU16(p, 2 * g, r.ids[g]);
        PutU16(p, 8 + 2 * g, static_cast<uint16_t>(r.groups[g].size()));
        for (std::size_t i = 0; i < r.groups[g].size(); ++i) {
            // Going through an integer carries the 8 bytes of the value bit for bit, with no
            // numeric conversion on the way.
            uint64_t bits;
            std::memcpy(&bits, &r.groups[g][i].value, 8);
            PutU64(p, kGroupAt[g] + i * 12, bits);
            PutU32(p, kGroupAt[g] + i * 12 + 8, r.groups[g][i].word);
        }
    }
    return b;
}

inline bool DecodeBefore(const QByteArray& b, SpreadBlock& r)
{
    if (!SizeIs(b, SpreadBlock::kSize)) return false;
    const uint8_t* p = Bytes(b);
    static constexpr std::size_t kGroupAt[3] = {16, 628, 1240};
    for (int g = 0; g < 3; ++g) {
        r.ids[g] = GetU16(p, 2 * g);
        const uint16_t n = GetU16(p, 8 + 2 * g);
        // The exact size check does not cover these inner counts, so each needs its own limit
        // before it drives the item loop. A refusal at a later group leaves the earlier ones
        // already filled in r.
        if (n > SpreadBlock::kMaxItems) return false;
        r.groups[g].resize(n);
        // Slots past n are not looked at, so leftover bytes there neither fail the decode nor
        // reach r.
        for (uint16_t i = 0; i < n; ++i) {
            const uint64_t bits = GetU64(p, kGroupAt[g] + i * 12);
            std::memcpy(&r.groups[g][i].value, &bits, 8);
            r.groups[g][i].word = GetU32(p, kGroupAt[g] + i * 12 + 8);
        }
    }
    return true;
}

inline void WriteQuoteBefore(uint8_t* p, const QuoteRecord& q)
{
    // Clears the gaps no field covers, bytes 60 to 63, 84 to 87 and 89 to 91, so the record's
    // bytes do not depend on what the caller's buffer held.
    std::memset(p, 0, QuoteRecord::kSize);
    PutF32(p, 0, q.prevClose);
    PutF32(p, 4, q.open);
    PutF32(p, 8, q.high);
    PutF32(p, 12, q.low);
    PutF32(p, 16, q.last);
    PutF32(p, 20, q.currentVolume);
    PutF32(p, 24, q.volume);
    PutF32(p, 28, q.amount);
    PutF32(p, 32, q.change);
    PutF32(p, 36, q.buy);
    PutF32(p, 40, q.sell);
    PutF32(p, 44, q.valueA);
    PutF32(p, 48, q.valueB);
    PutU32(p, 52, q.time);
    PutU32(p, 56, q.leading);
    // Four floats at 64, 68, 72 and 76, ending just where categoryValue begins at 80.
    for (int i = 0; i < 4; ++i) PutF32(p, 64 + 4 * i, q.categoryFloats[i]);
    PutU32(p, 80, q.categoryValue);
    PutU8(p, 88, q.statusLetter);
    PutU32(p, 92, q.marketKey);
    PutU32(p, 96, q.codeId);
    PutU32(p, 100, q.extra);
}

// Mirrors WriteQuoteBefore offset by offset and skips the gaps without testing them. The caller
// must have checked that a full record lies at p.
inline void ReadQuoteBefore(const uint8_t* p, QuoteRecord& q)
{
    q.prevClose = GetF32(p, 0);
    q.open = GetF32(p, 4);
    q.high = GetF32(p, 8);
    q.low = GetF32(p, 12);
    q.last = GetF32(p, 16);
    q.currentVolume = GetF32(p, 20);
    q.volume = GetF32(p, 24);
    q.amount = GetF32(p, 28);
    q.change = GetF32(p, 32);
    q.buy = GetF32(p, 36);
    q.sell = GetF32(p, 40);
    q.valueA = GetF32(p, 44);
    q.valueB = GetF32(p, 48);
    q.time = GetU32(p, 52);
    q.leading = GetU32(p, 56);
    for (int i = 0; i < 4; ++i) q.categoryFloats[i] = GetF32(p, 64 + 4 * i);
    q.categoryValue = GetU32(p, 80);
    q.statusLetter = GetU8(p, 88);
    q.marketKey = GetU32(p, 92);
    q.codeId = GetU32(p, 96);
    q.extra = GetU32(p, 100);
}

inline QByteArray EncodeBefore(const QuoteRecord& r)
{
    QByteArray b = Zeroed(QuoteRecord::kSize);
    WriteQuoteBefore(Bytes(b), r);
    return b;
}

inline bool DecodeBefore(const QByteArray& b, QuoteRecord& r)
{
    if (!SizeIs(b, QuoteRecord::kSize)) return false;
    ReadQuoteBefore(Bytes(b), r);
    return true;
}

inline QByteArray EncodeBefore(const MarketPage& r)
{
    // The count field has 16 bits, so quotes past 65535 are dropped rather than refused. The
    // buffer, the count and the loop all use n, which keeps them in agreement: 70000 quotes give a
    // page of 65535.
    const std::size_t n = std::min<std::size_t>(r.quotes.size(), 0xFFFF);
    QByteArray b = Zeroed(MarketPage::kHeadSize + n * QuoteRecord::kSize);
    uint8_t* p = Bytes(b);
    PutU32(p, 0, r.marketKey);
    PutU16(p, 4, r.sequence);
    PutU16(p, 6, r.order);
    PutU16(p, 8, r.start);
    PutU16(p, 10, static_cast<uint16_t>(n));
    for (std::size_t i = 0; i < n; ++i) WriteQuoteBefore(p + MarketPage::kHeadSize + i * QuoteRecord::kSize, r.quotes[i]);
    return b;
}

inline bool DecodeBefore(const QByteArray& b, MarketPage& r)
{
    uint32_t n = 0;
    // The count sits at offset 10 and is 2 bytes wide. The page has its own limit, kMaxPageCount,
    // instead of the kMaxAnswerRecords used for plain quote lists.
    if (!BlockCount(b, MarketPage::kHeadSize, 10, 2, QuoteRecord::kSize, kMaxPageCount, n)) return false;
    const uint8_t* p = Bytes(b);
    r.marketKey = GetU32(p, 0);
    r.sequence = GetU16(p, 4);
    r.order = GetU16(p, 6);
    r.start = GetU16(p, 8);
    r.quotes.resize(n);
    for (uint32_t i = 0; i < n; ++i) ReadQuoteBefore(p + MarketPage::kHeadSize + i * QuoteRecord::kSize, r.quotes[i]);
    return true;
}

inline QByteArray EncodeQuotesBefore(const std::vector<QuoteRecord>& quotes)
{
    return CountedBlock(quotes, QuoteRecord::kSize, [](uint8_t* p, const QuoteRecord& q) { WriteQuoteBefore(p, q); });
}

inline bool DecodeQuotesBefore(const QByteArray& b, std::vector<QuoteRecord>& out)
{
    uint32_t n = 0;
    if (!BlockCount(b, 4, 0, 4, QuoteRecord::kSize, kMaxAnswerRecords, n)) return false;
    out.resize(n);
    for (uint32_t i = 0; i < n; ++i) ReadQuoteBefore(Bytes(b) + 4 + i * QuoteRecord::kSize, out[i]);
    return true;
}

// Returns false if one of the four texts does not fit its field. The record is then only partly
// written, so the caller must discard the buffer.
inline bool WriteDictBefore(uint8_t* p, const DictRecord& d)
{
    std::memset(p, 0, DictRecord::kSize);
    PutU32(p, 0, d.codeId);
    // Only the low 24 bits are sent: 0x12345678 goes out as 0x345678. ReadDictBefore applies the
    // same mask, so a non-zero top byte in the input is dropped, not refused.
    PutU32(p, 4, d.marketKey & 0xFFFFFF);
    PutI32(p, 8, d.digits);
    PutU16(p, 12, d.unit);
    PutU8(p, 16, d.flagA);
    PutU8(p, 17, d.flagB);
    PutU64(p, 400, d.companyMask);
    // The && chain stops at the first text that does not fit. The fields start at 18, 68, 150 and
    // 272, and the last must end by 400, where companyMask lies; the code field, for example, has
    // room for 50 bytes, or 25 units.
    return PutText16Before(p, 18, DictRecord::kCodeUnits, d.code) &&
           PutText16Before(p, 68, DictRecord::kSimplifiedUnits, d.simplifiedName) &&
           PutText16Before(p, 150, DictRecord::kTraditionalUnits, d.traditionalName) &&
           PutText16Before(p, 272, DictRecord::kEnglishUnits, d.englishName);
}

inline void ReadDictBefore(const uint8_t* p, DictRecord& d)
{
    d.codeId = GetU32(p, 0);
    d.marketKey = GetU32(p, 4) & 0xFFFFFF;
    d.digits = GetI32(p, 8);
    d.unit = GetU16(p, 12);
    d.flagA = GetU8(p, 16);
    d.flagB = GetU8(p, 17);
    d.code = GetText16Before(p, 18, DictRecord::kCodeUnits);
    d.simplifiedName = GetText16Before(p, 68, DictRecord::kSimplifiedUnits);
    d.traditionalName = GetText16Before(p, 150, DictRecord::kTraditionalUnits);
    d.englishName = GetText16Before(p, 272, DictRecord::kEnglishUnits);
    d.companyMask = GetU64(p, 400);
}

inline QByteArray EncodeDictBefore(const std::vector<DictRecord>& records)
{
    // Carries the result out of the callback, since CountedBlock ignores what the callback
    // returns.
    bool ok = true;
    // The write stands before && ok, so it runs for each record even after a failure, while ok,
    // once false, stays false.
    QByteArray b = CountedBlock(records, DictRecord::kSize,
                                [&ok](uint8_t* p, const DictRecord& d) { ok = WriteDictBefore(p, d) && ok; });
    // One bad record refuses the whole list. The empty array differs from an empty list, which
    // encodes to four zero bytes.
    return ok ? b : QByteArray();
}

inline bool DecodeDictBefore(const QByteArray& b, std::vector<DictRecord>& out)
{
    uint32_t n = 0;
    if (!BlockCount(b, 4, 0, 4, DictRecord::kSize, kMaxAnswerRecords, n)) return false;
    out.resize(n);
    for (uint32_t i = 0; i < n; ++i) ReadDictBefore(Bytes(b) + 4 + i * DictRecord::kSize, out[i]);
    return true;
}

// The head is 8 bytes but the count takes only the first two; the rest stay zero. In each record
// bytes 40 to 43 are likewise a zero gap between the 64-bit value and codeId.
inline QByteArray EncodeFinanceBefore(const std::vector<FinanceRecord>& records)
{
    QByteArray b = Zeroed(8 + records.size() * FinanceRecord::kSize);
    PutU16(Bytes(b), 0, static_cast<uint16_t>(records.size()));
    for (std::size_t i = 0; i < records.size(); ++i) {
        uint8_t* p = Bytes(b) + 8 + i * FinanceRecord::kSize;
        std::memcpy(p, records[i].block.data(), 32);
        PutU64(p, 32, records[i].value);
        PutU32(p, 44, records[i].codeId);
    }
    return b;
}

inline bool DecodeFinanceBefore(const QByteArray& b, std::vector<FinanceRecord>& out)
{
    uint32_t n = 0;
    // 0xFFFF is the largest value a 16-bit count can have, so the limit itself refuses nothing and
    // the exact size match does all the checking.
    if (!BlockCount(b, 8, 0, 2, FinanceRecord::kSize, 0xFFFF, n)) return false;
    out.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* p = Bytes(b) + 8 + i * FinanceRecord::kSize;
        std::memcpy(out[i].block.data(), p, 32);
        out[i].value = GetU64(p, 32);
        out[i].codeId = GetU32(p, 44);
    }
    return true;
}

// The count fills only two bytes of the 4-byte head, unlike CountedBlock, which writes a 32-bit
// count there. The 20 info bytes are copied as they are, and the id follows them.
inline QByteArray EncodeBoursesBefore(const std::vector<BourseRecord>& records)
{
    QByteArray b = Zeroed(4 + records.size() * BourseRecord::kSize);
    PutU16(Bytes(b), 0, static_cast<uint16_t>(records.size()));
    for (std::size_t i = 0; i < records.size(); ++i) {
        uint8_t* p = Bytes(b) + 4 + i * BourseRecord::kSize;
        std::memcpy(p, records[i].info.data(), 20);
        PutU32(p, 20, records[i].bourseId);
    }
    return b;
}

inline bool DecodeBoursesBefore(const QByteArray& b, std::vector<BourseRecord>& out)
{
    uint32_t n = 0;
    if (!BlockCount(b, 4, 0, 2, BourseRecord::kSize, 0xFFFF, n)) return false;
    out.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* p = Bytes(b) + 4 + i * BourseRecord::kSize;
        std::memcpy(out[i].info.data(), p, 20);
        out[i].bourseId = GetU32(p, 20);
    }
    return true;
}

// Bytes 4 to 19 of each record carry nothing and stay zero from the buffer CountedBlock prepares;
// the lambda clears nothing itself.
inline QByteArray EncodeSessionsBefore(const std::vector<SessionRecord>& records)
{
    return CountedBlock(records, SessionRecord::kSize, [](uint8_t* p, const SessionRecord& s) {
        PutU32(p, 0, s.codeId);
        PutU16(p, 20, s.openMinute);
        PutU16(p, 22, s.closeMinute);
    });
}

inline bool DecodeSessionsBefore(const QByteArray& b, std::vector<SessionRecord>& out)
{
    uint32_t n = 0;
    if (!BlockCount(b, 4, 0, 4, SessionRecord::kSize, kMaxAnswerRecords, n)) return false;
    out.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* p = Bytes(b) + 4 + i * SessionRecord::kSize;
        out[i].codeId = GetU32(p, 0);
        out[i].openMinute = GetU16(p, 20);
        out[i].closeMinute = GetU16(p, 22);
        // Minutes run from 0 to 1439, so 1440 for the end of the day is refused. The two are not
        // compared with each other, so a close earlier than the open passes. On refusal, out
        // already has its new size and the records read so far.
        if (out[i].openMinute >= 1440 || out[i].closeMinute >= 1440) return false;
    }
    return true;
}

inline QByteArray EncodeIntBefore(int32_t v)
{
    QByteArray b = Zeroed(4);
    PutI32(Bytes(b), 0, v);
    return b;
}

inline bool DecodeIntBefore(const QByteArray& b, int32_t& v)
{
    if (!SizeIs(b, 4)) return false;
    v = GetI32(Bytes(b), 0);
    return true;
}

inline QByteArray EncodeBefore(const BarBlock& r)
{
    QByteArray b = Zeroed(BarBlock::kHeadSize + r.bars.size() * BarRecord::kSize);
    uint8_t* p = Bytes(b);
    PutU32(p, 0, r.codeId);
    PutU32(p, 4, r.kind);
    PutU32(p, 8, r.order);
    PutU32(p, 12, static_cast<uint32_t>(r.bars.size()));
    for (std::size_t i = 0; i < r.bars.size(); ++i) WriteBarBefore(p + BarBlock::kHeadSize + i * BarRecord::kSize, r.bars[i]);
    return b;
}

inline bool DecodeBefore(const QByteArray& b, BarBlock& r)
{
    uint32_t n = 0;
    if (!BlockCount(b, BarBlock::kHeadSize, 12, 4, BarRecord::kSize, kMaxAnswerRecords, n)) return false;
    const uint8_t* p = Bytes(b);
    r.codeId = GetU32(p, 0);
    r.kind = GetU32(p, 4);
    r.order = GetU32(p, 8);
    // Only 0 and 1 are accepted. At this point codeId, kind and order have been overwritten, but
    // the bars still hold what they held before the call.
    if (r.order > 1) return false;
    r.bars.resize(n);
    for (uint32_t i = 0; i < n; ++i) ReadBarBefore(p + BarBlock::kHeadSize + i * BarRecord::kSize, r.bars[i]);
    return true;
}

// The tick count sits at offset 4, between codeId and the extra word at 8, whereas BarBlock keeps
// its count last in the head, at 12.
inline QByteArray EncodeBefore(const TickBlock& r)
{
    QByteArray b = Zeroed(TickBlock::kHeadSize + r.ticks.size() * TickRecord::kSize);
    uint8_t* p = Bytes(b);
    PutU32(p, 0, r.codeId);
    PutU32(p, 4, static_cast<uint32_t>(r.ticks.size()));
    PutU32(p, 8, r.word);
    for (std::size_t i = 0; i < r.ticks.size(); ++i) {
        uint8_t* t = p + TickBlock::kHeadSize + i * TickRecord::kSize;
        PutU32(t, 0, r.ticks[i].time);
        PutF32(t, 4, r.ticks[i].price);
        PutF32(t, 8, r.ticks[i].volume);
        PutU32(t, 12, r.ticks[i].word);
        PutU32(t, 16, r.ticks[i].index);
    }
    return b;
}

inline bool DecodeBefore(const QByteArray& b, TickBlock& r)
{
    uint32_t n = 0;
    if (!BlockCount(b, TickBlock::kHeadSize, 4, 4, TickRecord::kSize, kMaxAnswerRecords, n)) return false;
    const uint8_t* p = Bytes(b);
    r.codeId = GetU32(p, 0);
    r.word = GetU32(p, 8);
    r.ticks.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* t = p + TickBlock::kHeadSize + i * TickRecord::kSize;
        // The five values follow the member order of the tick record: integer time, two floats,
        // then two integers. Reordering the members would silently misplace them.
        r.ticks[i] = {GetU32(t, 0), GetF32(t, 4), GetF32(t, 8), GetU32(t, 12), GetU32(t, 16)};
    }
    return true;
}

inline QByteArray EncodeBefore(const DayBlock& r)
{
    QByteArray b = Zeroed(DayBlock::kHeadSize + r.points.size() * TrendPoint::kSize);
    uint8_t* p = Bytes(b);
    PutU32(p, 0, r.codeId);
    PutU32(p, 4, r.day);
    PutF32(p, 8, r.prevClose);
    // The three words take offsets 12, 16 and 20, which puts the point count at 24.
    for (int i = 0; i < 3; ++i) PutU32(p, 12 + 4 * i, r.words[i]);
    PutU32(p, 24, static_cast<uint32_t>(r.points.size()));
    for (std::size_t i = 0; i < r.points.size(); ++i) {
        uint8_t* t = p + DayBlock::kHeadSize + i * TrendPoint::kSize;
        PutU32(t, 0, r.points[i].time);
        PutF32(t, 4, r.points[i].price);
        PutF32(t, 8, r.points[i].avgPrice);
        PutF32(t, 12, r.points[i].volume);
    }
    return b;
}

inline bool DecodeBefore(const QByteArray& b, DayBlock& r)
{
    uint32_t n = 0;
    // A day is limited to kTrendSlots points rather than kMaxAnswerRecords. Nothing is stored in r
    // until this passes.
    if (!BlockCount(b, DayBlock::kHeadSize, 24, 4, TrendPoint::kSize, kTrendSlots, n)) return false;
    const uint8_t* p = Bytes(b);
    r.codeId = GetU32(p, 0);
    r.day = GetU32(p, 4);
    r.prevClose = GetF32(p, 8);
    for (int i = 0; i < 3; ++i) r.words[i] = GetU32(p, 12 + 4 * i);
    r.points.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* t = p + DayBlock::kHeadSize + i * TrendPoint::kSize;
        r.points[i] = {GetU32(t, 0), GetF32(t, 4), GetF32(t, 8), GetF32(t, 12)};
    }
    return true;
}

// Tests a body by decoding it into a local record that is then thrown away, so the answer is
// exactly that of the matching decoder, including checks such as the hello magic and the session
// minutes. A code without a case gives false, so a new answer code fails until it is added here.
inline bool CheckAnswerBodyBefore(uint16_t code, const QByteArray& body)
{
    switch (code) {
    case kAnsHello: { HelloRecord r; return DecodeBefore(body, r); }
    case kAnsLoginState: { LoginStateRecord r; return DecodeBefore(body, r); }
    case kAnsServerState: { ServerStateRecord r; return DecodeBefore(body, r); }
    case kAnsDict:
    case kAnsPastDict: { std::vector<DictRecord> r; return DecodeDictBefore(body, r); }
    case kAnsMarketPage: { MarketPage r; return DecodeBefore(body, r); }
    case kAnsPushQuotes: { std::vector<QuoteRecord> r; return DecodeQuotesBefore(body, r); }
    case kAnsSnapshot: { QuoteRecord r; return DecodeBefore(body, r); }
    case kAnsFinance: { std::vector<FinanceRecord> r; return DecodeFinanceBefore(body, r); }
    case kAnsBourse: { std::vector<BourseRecord> r; return DecodeBoursesBefore(body, r); }
    case kAnsSessions: { std::vector<SessionRecord> r; return DecodeSessionsBefore(body, r); }
    case kAnsSpread: { SpreadBlock r; return DecodeBefore(body, r); }
    case kAnsBuySell: { BuySellReport r; return DecodeBefore(body, r); }
    case kAnsDataSourceState:
    case kAnsSnapshotCount:
    case kAnsServerTime:
    // These four answers are each a bare 4-byte integer. Only the length is tested; every value
    // passes.
    case kAnsPriceFeed: { int32_t v; return DecodeIntBefore(body, v); }
    case kAnsMarketState: { MarketStateNotice r; return DecodeBefore(body, r); }
    case kAnsNominalPrice:
    case kAnsFairPrice:
    case kAnsSettlementPrice: { PriceNotice r; return DecodeBefore(body, r); }
    case kAnsKLine: { BarBlock r; return DecodeBefore(body, r); }
    case kAnsTick: { TickBlock r; return DecodeBefore(body, r); }
    case kAnsUptrend: { DayBlock r; return DecodeBefore(body, r); }
    default: return false;
    }
}

}  // namespace market_before
