#pragma once
// Little-endian field access for stored blobs. Readers never go past the
// bytes they were given.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace blob {

inline int32_t ReadI32(const unsigned char* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

inline void AppendI32(std::vector<unsigned char>& out, int32_t v)
{
    const auto u = static_cast<uint32_t>(v);
    out.push_back(static_cast<unsigned char>(u));
    out.push_back(static_cast<unsigned char>(u >> 8));
    out.push_back(static_cast<unsigned char>(u >> 16));
    out.push_back(static_cast<unsigned char>(u >> 24));
}

// UTF-16LE field of `units` code units at p, to char16_t units.
inline void ReadUtf16(const unsigned char* p, char16_t* out, size_t units)
{
    for (size_t i = 0; i < units; ++i)
        out[i] = static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
}

inline void AppendUtf16(std::vector<unsigned char>& out, const char16_t* units, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        out.push_back(static_cast<unsigned char>(units[i] & 0xFF));
        out.push_back(static_cast<unsigned char>(units[i] >> 8));
    }
}

}  // namespace blob
