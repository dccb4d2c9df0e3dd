#pragma once
// The history library's local bar cache: one file per product and period
// under <root>/Real or <root>/Demo, named K_<code id in hex>_<period>.dat.
// Layout (little-endian): a 52-byte header (8 bytes "KDCACHE1", code id at
// 8, period kind at 12, multiple at 16, 12 bytes zero, bar count at 32,
// newest bar time at 36, uint16 number of sections at 40, 10 bytes zero),
// then sections of a 20-byte header (uint32 newest time at 0, code id at 4,
// word at 8, byte kind at 12, uint16 multiple at 14, int32 record count at
// 16) followed by that many 36-byte KLineItem records.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "libs/marketdata/kline_item.h"
#include "libs/protocol/market_records.h"

namespace marketdata {

inline constexpr std::size_t kCacheHeaderSize = 52;
inline constexpr std::size_t kCacheSectionHeaderSize = 20;
inline constexpr std::size_t kCacheRecordSize = 36;
inline constexpr std::size_t kMaxCachedBars = 200000;
// The writer keeps at most kMaxCachedBars bars (about 7 MB); a file far past
// that is not one of ours and is never read whole.
inline constexpr qint64 kMaxCacheFileBytes = 32 * 1024 * 1024;

// The record's volume again as a whole number. A volume outside int32 (or
// not a number) is written as INT32_MIN, the word the files have always
// held for it, without an undefined conversion.
inline int32_t CacheVolumeWord(float volume)
{
    return volume >= -2147483648.0f && volume < 2147483648.0f ? static_cast<int32_t>(volume) : INT32_MIN;
}

struct KDataCacheSection {
    uint32_t time = 0;          // section header +0
    uint32_t word = 0;          // +4
    uint8_t kind = 0;           // +12
    uint16_t tag = 0;           // +14
    int32_t declaredCount = 0;  // +16, as the file says
    std::vector<KLineItem> records;  // the records that lie inside the file; extra -1, live 0
};

struct KDataCacheFile {
    uint32_t headerWords[5] = {};  // +8, +12, +16, +32, +36
    uint16_t sectionCount = 0;     // as the file says
    std::vector<KDataCacheSection> sections;  // the sections that begin inside the file
};

// The exported reader. Takes any bytes: decodes as far as they go, never
// past them. False (and nothing decoded) when not even the header is there
// or the file's magic is another.
class KDataCacheReader {
public:
    bool Decode(const uint8_t* data, std::size_t size, KDataCacheFile& out) const;
};

// Whether a decoded file of `size` bytes was whole: every section its header
// counts, every record its section counts, no byte after them.
bool IsWholeCacheFile(const KDataCacheFile& file, std::size_t size);

// The file as the struct holds it: the header, then each section's head
// (with its count as given) and records.
QByteArray EncodeCacheFile(const KDataCacheFile& file);
// A file of one section holding `bars`, oldest first.
QByteArray EncodeCacheFile(uint32_t codeId, uint32_t kind, const std::vector<protocol::market::BarRecord>& bars);

QString CacheFolder(const QString& root, bool demo);
QString CacheFileName(uint32_t codeId, uint32_t kind);

// Merges received bars into the product's file (a bar of the same time is
// replaced) and rewrites it atomically. A file there that is not a whole
// cache file of ours (cut, another magic, a pipe, a device, a folder, past
// kMaxCacheFileBytes) is not read: one log line, and the received bars
// alone are written in its place. False when the file cannot be written.
bool MergeIntoCache(const QString& root, bool demo, const protocol::market::BarBlock& block);
// Removes the files of a product: of one period kind, or all of them when kind is 0.
void RemoveFromCache(const QString& root, bool demo, uint32_t codeId, uint32_t kind);

}  // namespace marketdata
