#pragma once
// Stands in for the history library's cache reader in tests and benchmarks
// until the library registers its own: the same layout, read as far as the
// bytes go. Also builds cache files from lists of bar times.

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
        if (size < 52)
            return false;
        out.sectionCount = static_cast<uint16_t>(data[40] | data[41] << 8);
        size_t at = 52;
        for (int s = 0; s < out.sectionCount && at + 20 <= size; ++s) {
            KDataCacheSection section;
            section.time = Get32(data + at);
            section.declaredCount = static_cast<int32_t>(Get32(data + at + 16));
            at += 20;
            for (int32_t r = 0; r < section.declaredCount && at + 36 <= size; ++r, at += 36) {
                KLineItem bar;
                bar.time = Get32(data + at);
                bar.extra = -1;
                section.records.push_back(bar);
            }
            out.sections.push_back(std::move(section));
        }
        return true;
    }

    // A cache file of sections, each a list of bar times.
    static std::vector<uint8_t> CacheFile(const std::vector<std::vector<uint32_t>>& sections)
    {
        std::vector<uint8_t> b(52, 0);
        b[40] = static_cast<uint8_t>(sections.size());
        b[41] = static_cast<uint8_t>(sections.size() >> 8);
        for (const auto& times : sections) {
            const size_t at = b.size();
            b.resize(at + 20 + 36 * times.size(), 0);
            Put32(b, at + 16, static_cast<uint32_t>(times.size()));
            for (size_t i = 0; i < times.size(); ++i)
                Put32(b, at + 20 + 36 * i, times[i]);
        }
        return b;
    }

    std::function<void()> onDecode;

private:
    static uint32_t Get32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
    static void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
};
