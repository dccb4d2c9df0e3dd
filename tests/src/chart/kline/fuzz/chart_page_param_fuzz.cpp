// The chart view's page record on any bytes: the decoder reads only inside
// the input, its snapshots lie inside the record, and what it read from the
// fixed part encodes back to a record that decodes the same way and encodes
// to the same bytes.
#include "chart/kline/chart_view_page_record.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace chart_page;
    const ChartPageDecoded first = DecodeChartPageParam(data, size, ChartPageFields());
    size_t held = 0;
    for (const QByteArray& s : first.snapshots)
        held += 4 + size_t(s.size());
    if (first.snapshots.size() > 3 || held > size)
        std::abort();
    if (!first.fixedApplied)
        return 0;
    std::array<QByteArray, 3> snapshots;
    for (size_t i = 0; i < first.snapshots.size(); ++i)
        snapshots[i] = first.snapshots[i];
    const std::vector<uint8_t> again = EncodeChartPageParam(first.maximized, first.linked, first.fields, snapshots);
    if (int(again.size()) != EncodedSize(snapshots))
        std::abort();
    const ChartPageDecoded second = DecodeChartPageParam(again.data(), again.size(), ChartPageFields());
    if (!second.fixedApplied || second.fields.codeId != first.fields.codeId ||
        second.fields.mode != first.fields.mode || second.fields.blockName != first.fields.blockName ||
        second.snapshots.size() != 3)
        std::abort();
    for (size_t i = 0; i < 3; ++i)
        if (second.snapshots[i] != snapshots[i])
            std::abort();
    // Saved, read and saved again: the same bytes.
    if (EncodeChartPageParam(second.maximized, second.linked, second.fields, snapshots) != again)
        std::abort();
    return 0;
}
