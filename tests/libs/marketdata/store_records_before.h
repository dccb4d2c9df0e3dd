// The hand-written codecs of the bar cache file and the server-list block as
// they stood before the records were declared by layout: kept only so the
// declared codecs can be compared with them over every corpus input and
// fixture. Test code, never linked into a product.
#pragma once
#include "libs/marketdata/kline_cache_file.h"
#include "libs/marketdata/login_server_list.h"

#include <algorithm>
#include <map>

namespace store_before {
using namespace protocol::market;
using namespace marketdata;

// Refuses only a null pointer or fewer bytes than the file header; a file cut short later is still
// accepted with the records that fit. The magic in the first eight bytes is not looked at, so a
// caller comparing this with a decoder that checks it must test the magic itself.
inline bool DecodeCacheBefore(const uint8_t* data, std::size_t size, KDataCacheFile& out)
{
    // Cleared before the size test, so a refusal leaves an empty file rather than what the caller
    // had in it.
    out = {};
    if (data == nullptr || size < kCacheHeaderSize) return false;
    out.headerWords[0] = GetU32(data, 8);
    out.headerWords[1] = GetU32(data, 12);
    out.headerWords[2] = GetU32(data, 16);
    out.headerWords[3] = GetU32(data, 32);
    out.headerWords[4] = GetU32(data, 36);
    out.sectionCount = GetU16(data, 40);
    std::size_t pos = kCacheHeaderSize;
    // The section count is only a claim: the loop also ends once less than a section header is
    // left. pos never passes size, so the unsigned subtraction cannot wrap.
    for (uint16_t s = 0; s < out.sectionCount && size - pos >= kCacheSectionHeaderSize; ++s) {
        KDataCacheSection section;
        section.time = GetU32(data, pos);
        section.word = GetU32(data, pos + 4);
        section.kind = GetU8(data, pos + 12);
        section.tag = GetU16(data, pos + 14);
        section.declaredCount = GetI32(data, pos + 16);
        pos += kCacheSectionHeaderSize;
        // Whole records left in the file. With 10 declared and room for 3, n is 3; a zero or
        // negative count gives 0, so resize never gets a huge number.
        const std::size_t fit = (size - pos) / kCacheRecordSize;
        const std::size_t n = section.declaredCount > 0
                                  ? std::min(fit, static_cast<std::size_t>(section.declaredCount))
                                  : 0;
        section.records.resize(n);
        for (std::size_t i = 0; i < n; ++i, pos += kCacheRecordSize) {
            KLineItem& k = section.records[i];
            k.time = GetU32(data, pos);
            k.open = GetF32(data, pos + 4);
            k.high = GetF32(data, pos + 8);
            k.low = GetF32(data, pos + 12);
            k.close = GetF32(data, pos + 16);
            k.volume = GetF32(data, pos + 20);
            k.amount = GetF32(data, pos + 24);
            // Not taken from the file: these two are fixed values, although the encoder below does
            // write words at offsets 28 and 32 of the record.
            k.extra = -1;
            k.live = 0;
        }
        out.sections.push_back(std::move(section));
        // A section holding fewer records than it declares is the last one, since the bytes left
        // are a piece of a record and not a section header. The count is read through back()
        // because section has been moved from.
        if (n < static_cast<std::size_t>(std::max(0, out.sections.back().declaredCount))) break;  // the file ends
    }
    return true;
}

// The bytes MergeIntoCache wrote for the merged bars (non-empty, by time).
inline QByteArray EncodeCacheBefore(uint32_t codeId, uint32_t kind, const std::map<uint32_t, BarRecord>& bars)
{
    constexpr char kMagic[8] = {'K', 'D', 'C', 'A', 'C', 'H', 'E', '1'};
    QByteArray out(static_cast<qsizetype>(kCacheHeaderSize + kCacheSectionHeaderSize + bars.size() * kCacheRecordSize),
                   '\0');
    auto* p = reinterpret_cast<uint8_t*>(out.data());
    std::copy(std::begin(kMagic), std::end(kMagic), p);
    // The map is sorted by time, so its last key is the newest bar. On an empty map rbegin() must
    // not be dereferenced, which is why callers pass at least one bar.
    const uint32_t newest = bars.rbegin()->first;
    PutU32(p, 8, codeId);
    // The kind is split into halves over two words: 16 | (3 << 16) is stored as 16 here and 3 in
    // the next word.
    PutU32(p, 12, kind & 0xFFFF);
    PutU32(p, 16, kind >> 16);
    PutU32(p, 32, static_cast<uint32_t>(bars.size()));
    PutU32(p, 36, newest);
    PutU16(p, 40, 1);
    uint8_t* s = p + kCacheHeaderSize;
    PutU32(s, 0, newest);
    PutU32(s, 4, codeId);
    // The section keeps just the low byte of the lower half, so a kind of 0xFFFFFFFF gives 0xFF
    // here but 0xFFFF in the file header.
    PutU8(s, 12, static_cast<uint8_t>(kind & 0xFF));
    PutU16(s, 14, static_cast<uint16_t>(kind >> 16));
    PutI32(s, 16, static_cast<int32_t>(bars.size()));
    uint8_t* r = s + kCacheSectionHeaderSize;
    for (const auto& [time, b] : bars) {
        PutU32(r, 0, b.time);
        PutF32(r, 4, b.open);
        PutF32(r, 8, b.high);
        PutF32(r, 12, b.low);
        PutF32(r, 16, b.close);
        PutF32(r, 20, b.volume);
        PutF32(r, 24, b.amount);
        PutI32(r, 28, marketdata::CacheVolumeWord(b.volume));
        PutI32(r, 32, 0);
        r += kCacheRecordSize;
    }
    return out;
}

// Writes a 12-byte head of three words (the constant 2, the demo flag, the entry count) and then
// entries of fixed size. The buffer starts zeroed, so whatever is not written stays zero.
inline QByteArray BuildLoginServerListBefore(bool demo, const std::vector<ServerEntry>& entries)
{
    QByteArray b(static_cast<qsizetype>(12 + entries.size() * kServerEntrySize), '\0');
    auto* p = reinterpret_cast<uint8_t*>(b.data());
    PutI32(p, 0, 2);
    PutI32(p, 4, demo ? 1 : 0);
    PutI32(p, 8, static_cast<int32_t>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        uint8_t* e = p + 12 + i * kServerEntrySize;
        PutI32(e, 0, entries[i].kind);
        PutText16(e, 4, kServerHostUnits, entries[i].host);  // too long: stays empty
        PutI32(e, 4 + 2 * kServerHostUnits, entries[i].port);
    }
    return b;
}

// Both outputs are written only after the checks pass, so a refused block leaves them as they
// were. The first word of the block is not checked.
inline bool ParseLoginServerListBefore(const QByteArray& block, bool* demo, std::vector<ServerEntry>* entries)
{
    if (block.size() < 12) return false;
    const auto* p = reinterpret_cast<const uint8_t*>(block.constData());
    const int32_t count = GetI32(p, 8);
    // The sign is tested before the cast and the count is bounded before the multiplication. The
    // size must then match exactly: a count of 2 needs 12 + 2 * kServerEntrySize bytes, and one
    // byte more or less is refused.
    if (count < 0 || static_cast<uint32_t>(count) > kMaxServerEntries ||
        static_cast<std::size_t>(block.size()) != 12 + static_cast<std::size_t>(count) * kServerEntrySize)
        return false;
    *demo = GetI32(p, 4) != 0;
    entries->clear();
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* e = p + 12 + static_cast<std::size_t>(i) * kServerEntrySize;
        entries->push_back({GetI32(e, 0), GetText16(e, 4, kServerHostUnits), GetI32(e, 4 + 2 * kServerHostUnits)});
    }
    return true;
}

}  // namespace store_before
