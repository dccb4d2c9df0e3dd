#pragma once
// The history library's cache reader behind the cleaner's interface, for
// tests and benchmarks that register their own (with a hook that runs
// before each decode). Also builds cache files from lists of bar times.

#include "data/kdata_cache_reader.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class StandInCacheReader : public IKDataCacheReader {
public:
    bool Decode(const uint8_t* data, size_t size, KDataCacheFile& out) const override
    {
        if (onDecode)
            onDecode();
        return marketdata::KDataCacheReader().Decode(data, size, out);
    }

    // A cache file of sections, each a list of bar times.
    static std::vector<uint8_t> CacheFile(const std::vector<std::vector<uint32_t>>& sections)
    {
        KDataCacheFile file;
        file.sectionCount = static_cast<uint16_t>(sections.size());
        for (const auto& times : sections) {
            KDataCacheSection& section = file.sections.emplace_back();
            section.declaredCount = static_cast<int32_t>(times.size());
            for (uint32_t time : times) {
                KLineItem bar;
                bar.time = time;
                section.records.push_back(bar);
            }
        }
        const QByteArray bytes = marketdata::EncodeCacheFile(file);
        return {bytes.begin(), bytes.end()};
    }

    std::function<void()> onDecode;
};
