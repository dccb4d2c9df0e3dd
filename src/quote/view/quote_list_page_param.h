#pragma once
// QuoteListPageParam: the quote list's 104-byte page record (page kind 1) as
// the layout blobs keep it: little-endian 32-bit fields, read and written by
// offset. Stored records may come from an older base size, be truncated or
// be hand-made: Normalise checks every length before it copies. Plain C++
// so the fuzz target needs nothing else.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

struct QuoteListPageParam {
    static constexpr int kSize = 104;
    static constexpr int kBaseSize = 24;
    static constexpr int kTypePartSize = kSize - kBaseSize;  // 80
    // Offsets.
    static constexpr int kKind = 0, kNodeIndex = 4, kBaseSizeField = 8, kTotalSize = 12, kMaximized = 16,
                         kLinked = 20, kTabIndex = 24, kSelectedCode = 36, kRequestFirstRow = 40,
                         kRequestRowCount = 44, kRequestSortId = 48, kRequestDirection = 52, kFocusRow = 56,
                         kTopRow = 60, kShowType = 92, kSelectedTile = 100;

    using Bytes = std::array<uint8_t, kSize>;

    int32_t kind = 1;
    int32_t nodeIndex = 0;
    int32_t maximized = 0;
    int32_t linked = 0;
    int32_t tabIndex = 0;
    int32_t selectedCode = 0;
    int32_t requestFirstRow = 1;
    int32_t requestRowCount = 0;
    int32_t requestSortId = 0;
    int32_t requestDirection = 1;  // 1 ascending, 2 descending
    int32_t focusRow = 0;
    int32_t topRow = 1;
    int32_t showType = 1;  // 1 table, 0 tiles
    int32_t selectedTile = -1;

    // The record with base size 24 and total size 104; reserved fields 0.
    Bytes Write() const;
    // The fields of a normalised record (base and total size are not kept).
    static QuoteListPageParam Read(const Bytes& bytes);

    // A stored record (size bytes) in the 104-byte layout: its base (at most
    // 24 bytes) to offset 0, its type part (total less base, at most 80
    // bytes) to offset 24, the rest zero. Nullopt, with the reason, when a
    // length disagrees: base size negative, total below base, or the record
    // shorter than its total size (or than 24 bytes).
    static std::optional<Bytes> Normalise(const uint8_t* data, size_t size, std::string* error = nullptr);
};
