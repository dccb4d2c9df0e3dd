/*
 * Turns the quote list's page record into bytes and back, field by field at fixed offsets. A
 * stored record of uncertain length goes through Normalise first, which yields the fixed layout
 * that Read expects; Write builds that layout directly. The two byte helpers keep the stored order
 * independent of the host.
 */
#include "quote/view/quote_list_page_param.h"

#include <algorithm>
#include <cstring>

namespace {

int32_t QuoteListReadI32(const uint8_t* p)
{
    // Widened to unsigned before shifting, as a top byte of 0x80 or more shifted as an int would
    // reach the sign bit. Bytes 18 00 00 00 (hex) give 24.
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

void QuoteListWriteI32(uint8_t* p, int32_t value)
{
    const auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

QuoteListPageParam::Bytes QuoteListPageParam::Write() const
{
    Bytes b{};
    const std::pair<int, int32_t> fields[] = {
        {kKind, kind},
        {kNodeIndex, nodeIndex},
        {kBaseSizeField, kBaseSize},
        {kTotalSize, kSize},
        {kMaximized, maximized},
        {kLinked, linked},
        {kTabIndex, tabIndex},
        {kSelectedCode, selectedCode},
        {kRequestFirstRow, requestFirstRow},
        {kRequestRowCount, requestRowCount},
        {kRequestSortId, requestSortId},
        {kRequestDirection, requestDirection},
        {kFocusRow, focusRow},
        {kTopRow, topRow},
        {kShowType, showType},
        {kSelectedTile, selectedTile},
    };
    for (const auto& [offset, value] : fields)
        QuoteListWriteI32(b.data() + offset, value);
    return b;
}

QuoteListPageParam QuoteListPageParam::Read(const Bytes& b)
{
    // Fields the stored record lacked arrive as 0, not as the struct's defaults: a missing show
    // type reads 0, not 1.
    const auto at = [&b](int offset) { return QuoteListReadI32(b.data() + offset); };
    QuoteListPageParam p;
    p.kind = at(kKind);
    p.nodeIndex = at(kNodeIndex);
    p.maximized = at(kMaximized);
    p.linked = at(kLinked);
    p.tabIndex = at(kTabIndex);
    p.selectedCode = at(kSelectedCode);
    p.requestFirstRow = at(kRequestFirstRow);
    p.requestRowCount = at(kRequestRowCount);
    p.requestSortId = at(kRequestSortId);
    p.requestDirection = at(kRequestDirection);
    p.focusRow = at(kFocusRow);
    p.topRow = at(kTopRow);
    p.showType = at(kShowType);
    p.selectedTile = at(kSelectedTile);
    return p;
}

std::optional<QuoteListPageParam::Bytes> QuoteListPageParam::Normalise(const uint8_t* data, size_t size,
                                                                       std::string* error)
{
    const auto fail = [error](const char* why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // Guarantees that both size fields, at offsets 8 and 12, can be read.
    if (!data || size < static_cast<size_t>(kBaseSize))
        return fail("shorter than its header");
    const int64_t base = QuoteListReadI32(data + kBaseSizeField);
    const int64_t total = QuoteListReadI32(data + kTotalSize);
    if (base < 0)
        return fail("negative base size");
    if (total < base)
        return fail("total size below base size");
    if (static_cast<uint64_t>(total) > size)
        return fail("shorter than its total size");
    Bytes out{};
    // With a base of 16 and a total of 96, bytes 0 to 15 go to the front, 16 to 23 stay zero and
    // the 80 bytes from 16 on land at 24. A base of 32 drops bytes 24 to 31 instead.
    std::memcpy(out.data(), data, static_cast<size_t>(std::min<int64_t>(base, kBaseSize)));
    const int64_t part = std::min<int64_t>(total - base, kTypePartSize);
    std::memcpy(out.data() + kBaseSize, data + base, static_cast<size_t>(part));
    return out;
}
