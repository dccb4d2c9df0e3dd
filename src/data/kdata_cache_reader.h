#pragma once
// The decoder of the history library's K-line cache files, as the cache
// cleaner uses it. The library that writes the files owns their layout and
// implements the reader; the composition root registers it at start-up.
//
// Layout (little-endian): a 52-byte header whose uint16 at 40 is the number
// of sections; each section a 20-byte header (uint32 time at 0, int32 record
// count at 16) followed by that many 36-byte bar records (uint32 time,
// six float32 prices and volumes, 8 bytes not read).

#include "libs/marketdata/kline_cache_file.h"

#include <cstddef>
#include <cstdint>

// The decoded form is the library's own.
using KDataCacheSection = marketdata::KDataCacheSection;
using KDataCacheFile = marketdata::KDataCacheFile;

class IKDataCacheReader {
public:
    virtual ~IKDataCacheReader() = default;
    // Decodes as far as the bytes go, never past them. False when not even
    // the header is there.
    virtual bool Decode(const uint8_t* data, size_t size, KDataCacheFile& out) const = 0;
};

void RegisterKDataCacheReader(const IKDataCacheReader* reader);
const IKDataCacheReader* GetKDataCacheReader();
