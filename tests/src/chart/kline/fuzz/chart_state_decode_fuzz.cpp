// The chart-state decoder on any bytes: it reads only inside the input, and
// what it decodes from a well-formed snapshot of the current layout encodes
// back to a snapshot that decodes the same way and encodes to the same bytes.
#include "chart/kline/chart_state.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const chart_state::DecodeResult first = chart_state::DecodeChartState(data, size);
    if (first.consumed > size)
        std::abort();
    const QByteArray again = chart_state::EncodeChartState(first.state);
    if (again.size() != chart_state::EncodedSize(first.state))
        std::abort();
    const chart_state::DecodeResult second = chart_state::DecodeChartState(again);
    if (!second.wellFormed || second.state.overlays != first.state.overlays ||
        second.state.objects.size() != first.state.objects.size() ||
        second.state.mainFormulas.size() != first.state.mainFormulas.size())
        std::abort();
    // Saved, read and saved again: the same bytes.
    if (chart_state::EncodeChartState(second.state) != again)
        std::abort();
    return 0;
}
