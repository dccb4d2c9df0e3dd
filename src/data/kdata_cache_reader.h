#pragma once
// The decoder of the history library's K-line cache files, as the cache
// cleaner uses it. The library that writes the files owns their layout and
// implements the reader; the composition root registers it at start-up.
//
// Layout (little-endian): a 52-byte header whose uint16 at 40 is the number
// of sections; each section a 20-byte header (uint32 time at 0, int32 record
// count at 16) followed by that many 36-byte bar records (uint32 time,
// six float32 prices and volumes, 8 bytes not read).

#include "data/kline_item.h"

#include <cstddef>
#include <cstdint>
#include <vector>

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

class IKDataCacheReader {
public:
    virtual ~IKDataCacheReader() = default;
    // Decodes as far as the bytes go, never past them. False when not even
    // the header is there.
    virtual bool Decode(const uint8_t* data, size_t size, KDataCacheFile& out) const = 0;
};

void RegisterKDataCacheReader(const IKDataCacheReader* reader);
const IKDataCacheReader* GetKDataCacheReader();
