// The kept-bars reader on any bytes: it refuses or gives bars it can re-encode
// to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "server/market/bar_summary_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::vector<dealer::market::OhlcBar> bars;
    for (int64_t period : {int64_t{0}, int64_t{3600}}) {
        if (!dealer::market::DecodeBarSummaries(bytes, 7, period, &bars)) continue;
        if (dealer::market::EncodeBarSummaries(7, period, bars) != bytes) std::abort();
    }
    return 0;
}
