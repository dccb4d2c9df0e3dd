#pragma once
// Saved-parameter records of the chart windows (read by the time-sharing,
// K-line and tick chart windows when they restore their state). Each row is
// one kind of record: its length and its defaults; the window applies a
// restored record by row index.

#include <cstdint>
#include <functional>
#include <vector>

namespace tables {

using ParamBytes = std::vector<uint8_t>;

struct ChartParamRow {
    int32_t length = 0;
    // Fills a record of `length` bytes with its defaults.
    std::function<void(ParamBytes&)> fillDefaults;
    bool applies = true;  // false: applying this row does nothing
};

// The three values of the configuration the K-line chart's first record
// starts with (after 5, 5 and 28 zero bytes).
struct KLineParamSeed {
    int32_t a = 0;
    int32_t b = 0;
    int32_t c = 0;
};

const std::vector<ChartParamRow>& TimeSharingParamTable();
std::vector<ChartParamRow> KLineParamTable(const KLineParamSeed& seed);
const std::vector<ChartParamRow>& TickChartParamTable();

// Offset of the colour (COLORREF, magenta by default) in the 144-byte record;
// the tick chart's record keeps its colour at 100.
constexpr int kParamColorOffset = 136;
constexpr int kTickParamColorOffset = 100;

// Restores a stream of records {total size, data length, row index (int32
// each), data}: per record the row's defaults, overwritten by the first
// min(data length, row length) data bytes, then apply(row, record).
// Records of an unknown row are skipped; a record whose sizes do not fit in
// what remains ends the restore. Returns the number of records applied.
int RestoreParamStream(const std::vector<ChartParamRow>& table, const uint8_t* stream, size_t size,
                       const std::function<void(int row, const ParamBytes& record)>& apply);

// The bytes of a record after its data: the text some rows carry.
struct ParamText {
    const uint8_t* bytes = nullptr;
    size_t size = 0;
};
// As above, handing each applied record its text bytes too (bounded by the
// record's total size). *consumed, when given, gets the offset where reading
// stopped: the stream's size when every record was well formed.
int RestoreParamStreamText(const std::vector<ChartParamRow>& table, const uint8_t* stream, size_t size,
                           const std::function<void(int row, const ParamBytes& record, ParamText text)>& apply,
                           size_t* consumed = nullptr);

}  // namespace tables
