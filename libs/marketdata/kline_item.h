#pragma once
// One bar (K-line) as the bar store, the bar cache files and the formula
// engine share it: 36 bytes, little-endian, packed.

#include <cstddef>
#include <cstdint>
#include <cstring>

struct KLineItem {
    uint32_t time = 0;      // seconds since 1970-01-01 UTC
    float open = 0.0f;
    float high = 0.0f;
    float low = 0.0f;
    float close = 0.0f;
    float volume = 0.0f;
    float amount = 0.0f;
    int32_t extra = 0;      // bytes 28..31
    int32_t live = 0;       // bytes 32..35

    // The formula engine reads the last eight bytes as active-buy volume
    // (float in bytes 28..31), advance count (uint16 in bytes 32..33) and
    // decline count (uint16 in bytes 34..35).
    float activeBuyVolume() const { return ReadAt<float>(28); }
    void setActiveBuyVolume(float v) { WriteAt(28, v); }
    uint16_t advanceCount() const { return ReadAt<uint16_t>(32); }
    void setAdvanceCount(uint16_t v) { WriteAt(32, v); }
    uint16_t declineCount() const { return ReadAt<uint16_t>(34); }
    void setDeclineCount(uint16_t v) { WriteAt(34, v); }

private:
    template <typename T>
    T ReadAt(int offset) const
    {
        T v;
        std::memcpy(&v, reinterpret_cast<const unsigned char*>(this) + offset, sizeof v);
        return v;
    }
    template <typename T>
    void WriteAt(int offset, T v)
    {
        std::memcpy(reinterpret_cast<unsigned char*>(this) + offset, &v, sizeof v);
    }
};

static_assert(sizeof(KLineItem) == 36, "KLineItem is the 36-byte store and cache-file record");
static_assert(offsetof(KLineItem, extra) == 28 && offsetof(KLineItem, live) == 32);
