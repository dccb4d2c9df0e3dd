// Any formula text compiles or fails with an error and a position; what
// compiles runs over small bar sets without crashing.
#include "data/kline_item.h"
#include "formula/formular_compute.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)).toLower();
    const int counts[] = {1, 3, 40};
    for (int count : counts) {
        std::vector<KLineItem> bars(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            const uint8_t b = size ? data[size_t(i) % size] : 0;
            bars[size_t(i)].time = uint32_t(1600000000 + 60 * i);
            bars[size_t(i)].open = float(b % 7);
            bars[size_t(i)].close = float(b % 5);
            bars[size_t(i)].high = float(b % 7 + 1);
            bars[size_t(i)].low = 0.0f;
            bars[size_t(i)].volume = float(b);
        }
        CFormularComputeParent e(0, count - 1, bars.data(), nullptr, text, QString(), 0, nullptr, -1);
        e.AddParameter(QStringLiteral("n"), 5.0f);
        e.Compute();
        if (e.errorPos < -1 || e.errorPos > text.size())
            __builtin_trap();
    }
    return 0;
}
