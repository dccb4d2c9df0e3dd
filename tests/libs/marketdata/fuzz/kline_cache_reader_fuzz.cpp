// Any file through the bar cache reader: it reads as far as the bytes go.
#include "libs/marketdata/kline_cache_file.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    marketdata::KDataCacheFile file;
    if (!marketdata::KDataCacheReader().Decode(data, size, file)) return 0;
    std::size_t records = 0;
    for (const auto& s : file.sections) records += s.records.size();
    if (records * marketdata::kCacheRecordSize > size) __builtin_trap();
    // A whole file is exactly its header, section heads and records.
    if (marketdata::IsWholeCacheFile(file, size) &&
        marketdata::kCacheHeaderSize + file.sections.size() * marketdata::kCacheSectionHeaderSize +
                records * marketdata::kCacheRecordSize != size)
        __builtin_trap();
    return 0;
}
