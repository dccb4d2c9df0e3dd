/*
 * Builds, checks and edits a byte record whose fields sit at fixed offsets in little-endian order.
 * Sizes are checked where a record is made, loaded or resized, and the typed accessors check each
 * offset again, so a short record reads as zeros instead of failing. The chart helpers at the end
 * go through those same accessors and hold no state of their own.
 */
#include "shell/page_param.h"

#include <algorithm>

PageParamPtr PageParam::Make(int type, int totalSize, int maximized, int linked)
{
    if (!IsAcceptedSize(totalSize))
        return nullptr;
    // The constructor is private, so make_unique cannot reach it; the size check comes first, so a
    // refused size allocates nothing.
    PageParamPtr record(new PageParam);
    record->m_bytes.assign(static_cast<size_t>(totalSize), 0);
    record->SetType(type);
    record->SetBaseSize(kHeaderSize);
    record->WriteI32(kTotalSize, totalSize);
    record->SetMaximized(maximized);
    record->SetLinked(linked);
    return record;
}

std::optional<PageParam> PageParam::FromBytes(std::vector<uint8_t> bytes)
{
    if (!IsAcceptedSize(static_cast<int64_t>(bytes.size())))
        return std::nullopt;
    PageParam record;
    record.m_bytes = std::move(bytes);
    // The stored size must match the real byte count: 124 bytes whose field says 120 are refused.
    // The base size is not checked here; Header() clamps it on use.
    if (record.TotalSize() != record.Size())
        return std::nullopt;
    return record;
}

bool PageParam::Resize(int totalSize)
{
    if (!IsAcceptedSize(totalSize))
        return false;
    // Growing adds zero bytes and shrinking drops the tail. The size field is rewritten in the
    // same call because FromBytes refuses stored bytes where the two differ.
    m_bytes.resize(static_cast<size_t>(totalSize), 0);
    WriteI32(kTotalSize, totalSize);
    return true;
}

PageParam PageParam::Header() const
{
    PageParam header;
    header.m_bytes.assign(kHeaderSize, 0);
    // The base size comes from the record and may hold any number, negative included, so it is
    // clamped before the copy. With base size 12 the type, node index and base size are copied,
    // and the total size, maximised and linked fields read 0.
    const int n = std::clamp(BaseSize(), 0, std::min(kHeaderSize, Size()));
    std::copy_n(m_bytes.begin(), n, header.m_bytes.begin());
    return header;
}

int32_t PageParam::ReadI32(int offset) const
{
    if (offset < 0 || offset + 4 > Size())
        return 0;
    uint32_t v = 0;
    // Assembling byte by byte keeps the stored order independent of the machine: bytes 7C 00 00 00
    // give 124.
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(m_bytes[static_cast<size_t>(offset + i)]) << (8 * i);
    return static_cast<int32_t>(v);
}

void PageParam::WriteI32(int offset, int32_t value)
{
    if (offset < 0 || offset + 4 > Size())
        return;
    const auto u = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        m_bytes[static_cast<size_t>(offset + i)] = static_cast<uint8_t>(u >> (8 * i));
}

uint8_t PageParam::ReadU8(int offset) const
{
    return offset >= 0 && offset < Size() ? m_bytes[static_cast<size_t>(offset)] : 0;
}

void PageParam::WriteU8(int offset, uint8_t value)
{
    if (offset >= 0 && offset < Size())
        m_bytes[static_cast<size_t>(offset)] = value;
}

std::vector<uint8_t> PageParam::ReadBytes(int offset, int count) const
{
    if (offset < 0 || offset >= Size() || count <= 0)
        return {};
    // On a 124-byte record, offset 120 with count 10 returns 4 bytes.
    const int n = std::min(count, Size() - offset);
    return std::vector<uint8_t>(m_bytes.begin() + offset, m_bytes.begin() + offset + n);
}

void PageParam::WriteBytes(int offset, const std::vector<uint8_t>& bytes)
{
    if (offset < 0 || offset >= Size())
        return;
    const size_t n = std::min(bytes.size(), static_cast<size_t>(Size() - offset));
    std::copy_n(bytes.begin(), n, m_bytes.begin() + offset);
}

QString PageParam::ReadText(int offset, int units) const
{
    QString text;
    // Stops at a NUL, after `units` code units, or when fewer than two bytes remain, so text
    // without a terminator still ends.
    for (int i = 0; i < units && offset >= 0 && offset + 2 * i + 2 <= Size(); ++i) {
        const auto at = static_cast<size_t>(offset + 2 * i);
        const char16_t unit = static_cast<char16_t>(m_bytes[at] | m_bytes[at + 1] << 8);
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}

void PageParam::WriteText(int offset, int units, const QString& text)
{
    if (offset < 0 || units <= 0)
        return;
    // From here `units` counts what really fits; an offset past the end makes it zero or negative
    // and nothing is written.
    units = std::min(units, (Size() - offset) / 2);
    if (units <= 0)
        return;
    // Room for the terminating NUL, and never half a surrogate pair.
    int n = std::min(static_cast<int>(text.size()), units - 1);
    if (n > 0 && text.at(n - 1).isHighSurrogate())
        --n;
    // Every unit of the field is written, zeros after the text, so no remains of a longer earlier
    // text survive. A 30-unit field holds at most 29 units of text.
    for (int i = 0; i < units; ++i) {
        const char16_t unit = i < n ? text.at(i).unicode() : 0;
        const auto at = static_cast<size_t>(offset + 2 * i);
        m_bytes[at] = static_cast<uint8_t>(unit);
        m_bytes[at + 1] = static_cast<uint8_t>(unit >> 8);
    }
}

void FreePageParam(PageParamPtr& record)
{
    record.reset();
}

namespace ChartPageParam {

PageParamPtr Make(int mode, int maximized, int linked)
{
    // Not checked for null, because 124 lies inside the accepted size range.
    PageParamPtr record = PageParam::Make(2, kFixedSize, maximized, linked);
    record->WriteI32(kFixedSizeField, kFixedSize);
    record->WriteI32(kMode, mode);
    record->WriteI32(kOffset40, -1);
    record->WriteI32(kOffset116, -1);
    record->WriteI32(kOffset120, -1);
    return record;
}

void SetProduct(PageParam& record, int32_t codeId, uint32_t marketKey)
{
    record.WriteI32(kCode, codeId);
    // Only the low 24 bits are kept: 0x030201 is stored as 01 02 03 00, and MarketKey() reads
    // 0x030201 back.
    record.WriteU8(kMarket, static_cast<uint8_t>(marketKey));
    record.WriteU8(kMarket + 1, static_cast<uint8_t>(marketKey >> 8));
    record.WriteU8(kMarket + 2, static_cast<uint8_t>(marketKey >> 16));
    record.WriteU8(kMarket + 3, 0);
}

uint32_t MarketKey(const PageParam& record)
{
    return record.ReadU8(kMarket) | record.ReadU8(kMarket + 1) << 8 |
           static_cast<uint32_t>(record.ReadU8(kMarket + 2)) << 16;
}

void SetListName(PageParam& record, const QString& name)
{
    record.WriteText(kListName, kListNameUnits, name);
}

}  // namespace ChartPageParam
