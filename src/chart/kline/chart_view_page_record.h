#pragma once
// The chart view's page record: the 24-byte base every page kind shares,
// the chart's fixed part up to byte 124, then the K-line, time-sharing and
// tick snapshots, each after its 32-bit size. Little-endian throughout.
//
// The record comes from saved layouts and from other subsystems (quote
// list, shell, later ones), which write -1 into the "keep" fields to open a
// product in a view as it is. Decoding checks every size before it reads: a
// base above 24 or a total below the base applies only the base, the fixed
// part takes at most 100 present bytes, a snapshot that does not fit ends
// the walk (earlier ones stay), and a total past the bytes handed over is
// cut to them. Model code: Qt Core only.

#include <QByteArray>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace chart_page {

constexpr int kKind = 2;
constexpr int kBaseSize = 24;
constexpr int kFixedSize = 124;   // base included
constexpr int kSnapshotArea = 124;
constexpr int kKeep = -1;
constexpr int kBlockNameUnits = 30;  // the field, terminator included
constexpr int kMaxBlockName = 29;
// Offsets.
constexpr int kOffKind = 0, kOffNodeIndex = 4, kOffBaseSize = 8, kOffTotal = 12, kOffMaximized = 16,
              kOffLinked = 20, kOffSnapshotArea = 24, kOffCode = 28, kOffMarket = 32, kOffMode = 36,
              kOffInfoBar = 40, kOffReserved44 = 44, kOffListKind = 48, kOffBlockName = 52, kOffReserved112 = 112,
              kOffIndicatorStrip = 116, kOffTitleStrip = 120;

// The fixed part after the base.
struct ChartPageFields {
    int32_t snapshotArea = kSnapshotArea;
    int32_t codeId = 0;
    uint32_t marketKey = 0;  // three bytes, low first
    int32_t mode = 0;
    int32_t infoBar = 0;
    int32_t reserved44 = 0;
    int32_t listKind = 0;
    QString blockName;
    int32_t reserved112 = 0;
    int32_t indicatorStrip = 0;
    int32_t titleStrip = 0;
};

struct ChartPageDecoded {
    int32_t kind = 0;
    int32_t maximized = 0;
    int32_t linked = 0;
    // False: only the base applies (malformed sizes, or nothing after it).
    bool fixedApplied = false;
    ChartPageFields fields;
    // The record reaches past its snapshot offset.
    bool hasSnapshotArea = false;
    // The snapshots that fit, in order (K-line, time-sharing, tick).
    std::vector<QByteArray> snapshots;
};

// total = 136 + the three snapshot sizes.
int EncodedSize(const std::array<QByteArray, 3>& snapshots);
// A whole record of kind 2 (node index 0, base 24, snapshot offset 124);
// the block name is cut to 29 characters.
std::vector<uint8_t> EncodeChartPageParam(int32_t maximized, int32_t linked, const ChartPageFields& fields,
                                          const std::array<QByteArray, 3>& snapshots);
// Reads what fits of a record over `defaults` (the fields a short record
// leaves unset keep their default).
ChartPageDecoded DecodeChartPageParam(const uint8_t* data, size_t size, const ChartPageFields& defaults);

}  // namespace chart_page
