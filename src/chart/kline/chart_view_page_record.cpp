/*
 * Converts between the chart page's fields and snapshots and one flat byte record. Encoding sizes
 * a zeroed buffer, writes the header and fixed part at their offsets, then appends each snapshot
 * behind its length. Decoding starts from the caller's defaults in a local fixed-size copy, lays
 * the stored bytes over it and reads the fields back, so a short record falls back field by field.
 * It then walks the snapshots within the checked total. No state is kept between calls.
 */
#include "chart/kline/chart_view_page_record.h"

#include <algorithm>
#include <cstring>

namespace chart_page {

namespace {

int32_t ReadI32(const uint8_t* p)
{
    // Built byte by byte, so neither the machine's byte order nor the alignment of p matters: 2C
    // 01 00 00 gives 300.
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(p[i]) << (8 * i);
    return int32_t(v);
}

// 0 for bytes past the end.
int32_t ReadI32At(const uint8_t* data, size_t size, size_t offset)
{
    // The whole value must be present: with 11 bytes, a read at offset 8 gives 0.
    return offset + 4 <= size ? ReadI32(data + offset) : 0;
}

void WriteI32(uint8_t* p, int32_t value)
{
    const auto u = uint32_t(value);
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(u >> (8 * i));
}

// The record must have room for kFixedSize bytes. Decoding uses this too, to lay down the
// defaults.
void WriteFields(uint8_t* record, const ChartPageFields& f)
{
    WriteI32(record + kOffSnapshotArea, f.snapshotArea);
    WriteI32(record + kOffCode, f.codeId);
    // Bits above the low 24 are dropped: 0x010301 is stored as 01 03 01 00.
    record[kOffMarket] = uint8_t(f.marketKey);
    record[kOffMarket + 1] = uint8_t(f.marketKey >> 8);
    record[kOffMarket + 2] = uint8_t(f.marketKey >> 16);
    record[kOffMarket + 3] = 0;
    WriteI32(record + kOffMode, f.mode);
    WriteI32(record + kOffInfoBar, f.infoBar);
    WriteI32(record + kOffReserved44, f.reserved44);
    WriteI32(record + kOffListKind, f.listKind);
    // Clearing all 60 bytes first leaves a terminator after the name, which fills at most 29 of
    // the 30 units.
    std::memset(record + kOffBlockName, 0, kBlockNameUnits * 2);
    const QString name = f.blockName.left(kMaxBlockName);
    for (int i = 0; i < name.size(); ++i) {
        const char16_t u = name.at(i).unicode();
        record[kOffBlockName + 2 * i] = uint8_t(u);
        record[kOffBlockName + 2 * i + 1] = uint8_t(u >> 8);
    }
    WriteI32(record + kOffReserved112, f.reserved112);
    WriteI32(record + kOffIndicatorStrip, f.indicatorStrip);
    WriteI32(record + kOffTitleStrip, f.titleStrip);
}

ChartPageFields ReadFields(const uint8_t* record)
{
    ChartPageFields f;
    f.snapshotArea = ReadI32(record + kOffSnapshotArea);
    f.codeId = ReadI32(record + kOffCode);
    f.marketKey = uint32_t(record[kOffMarket]) | uint32_t(record[kOffMarket + 1]) << 8 |
                  uint32_t(record[kOffMarket + 2]) << 16;
    f.mode = ReadI32(record + kOffMode);
    f.infoBar = ReadI32(record + kOffInfoBar);
    f.reserved44 = ReadI32(record + kOffReserved44);
    f.listKind = ReadI32(record + kOffListKind);
    QString name;
    for (int i = 0; i < kBlockNameUnits; ++i) {
        const char16_t u = char16_t(record[kOffBlockName + 2 * i] | record[kOffBlockName + 2 * i + 1] << 8);
        if (u == 0)
            break;
        name.append(QChar(u));
    }
    // A field without a terminator yields 30 units, so the name is cut here as well.
    f.blockName = name.left(kMaxBlockName);
    f.reserved112 = ReadI32(record + kOffReserved112);
    f.indicatorStrip = ReadI32(record + kOffIndicatorStrip);
    f.titleStrip = ReadI32(record + kOffTitleStrip);
    return f;
}

}  // namespace

int EncodedSize(const std::array<QByteArray, 3>& snapshots)
{
    int total = kFixedSize + 12;
    for (const QByteArray& s : snapshots)
        total += int(s.size());
    return total;
}

std::vector<uint8_t> EncodeChartPageParam(int32_t maximized, int32_t linked, const ChartPageFields& fields,
                                          const std::array<QByteArray, 3>& snapshots)
{
    const int total = EncodedSize(snapshots);
    std::vector<uint8_t> out(size_t(total), 0);
    uint8_t* p = out.data();
    WriteI32(p + kOffKind, kKind);
    WriteI32(p + kOffNodeIndex, 0);
    WriteI32(p + kOffBaseSize, kBaseSize);
    WriteI32(p + kOffTotal, total);
    WriteI32(p + kOffMaximized, maximized);
    WriteI32(p + kOffLinked, linked);
    ChartPageFields f = fields;
    // Replaces whatever offset the caller passed, since the snapshots are written from
    // kSnapshotArea on.
    f.snapshotArea = kSnapshotArea;
    WriteFields(p, f);
    size_t at = kSnapshotArea;
    for (const QByteArray& s : snapshots) {
        // An empty snapshot still writes its length, as position tells the charts apart. Sizes 10,
        // 0 and 5 start at 124, 138 and 142, and the record ends at 151.
        WriteI32(p + at, int32_t(s.size()));
        if (!s.isEmpty())
            std::memcpy(p + at + 4, s.constData(), size_t(s.size()));
        at += 4 + size_t(s.size());
    }
    return out;
}

ChartPageDecoded DecodeChartPageParam(const uint8_t* data, size_t size, const ChartPageFields& defaults)
{
    ChartPageDecoded out;
    out.fields = defaults;
    if (!data)
        return out;
    uint8_t local[kFixedSize] = {};
    WriteFields(local, defaults);
    const int32_t base = ReadI32At(data, size, kOffBaseSize);
    // The header as stored: its base-size bytes at most, over zeros.
    const size_t headerBytes = std::min<size_t>({size_t(std::clamp(base, 0, kBaseSize)), size_t(kBaseSize), size});
    std::memcpy(local, data, headerBytes);
    out.kind = ReadI32(local + kOffKind);
    out.maximized = ReadI32(local + kOffMaximized);
    out.linked = ReadI32(local + kOffLinked);

    // A total past the bytes handed over is cut to them.
    const int64_t total = std::min<int64_t>(ReadI32At(data, size, kOffTotal), int64_t(size));
    // A base of 30 has its first 24 bytes applied above but stops here, as does a total equal to
    // the base.
    if (base < 0 || base > kBaseSize || total < base || total - base < 1)
        return out;
    // With base 24 and total 40, 16 bytes are copied: fields up to the mode come from the record,
    // the info bar onward from the defaults. A shorter base still lands the fixed part at offset
    // 24.
    const size_t fixedBytes = size_t(std::min<int64_t>(total - base, kFixedSize - kBaseSize));
    std::memcpy(local + kBaseSize, data + base, fixedBytes);
    out.fields = ReadFields(local);
    out.fixedApplied = true;

    const int64_t area = out.fields.snapshotArea;
    if (area < 0 || area >= total)
        return out;
    out.hasSnapshotArea = true;
    int64_t remaining = total - area;
    size_t at = size_t(area);
    for (int i = 0; i < 3 && remaining > 0; ++i) {
        if (remaining < 4)
            break;
        const int32_t s = ReadI32(data + at);
        // With 14 bytes remaining, a size of 10 fits and 11 ends the walk.
        if (s < 0 || s > remaining - 4)
            break;
        // Copies the bytes, so the result does not depend on data afterwards.
        out.snapshots.emplace_back(reinterpret_cast<const char*>(data + at + 4), qsizetype(s));
        at += 4 + size_t(s);
        remaining -= 4 + int64_t(s);
    }
    return out;
}

}  // namespace chart_page
