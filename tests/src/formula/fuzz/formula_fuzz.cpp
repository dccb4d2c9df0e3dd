// Any formula text compiles or fails with an error and a position; what
// compiles runs over small bar sets without crashing.
#include "data/kline_item.h"
#include "formula/formular_compute.h"

#include <QString>

#include <cmath>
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
        const int rc = e.Compute();
        if (e.errorPos < -1 || e.errorPos > text.size())
            __builtin_trap();
        // Repeated calls computed once, and arithmetic joined to the operation
        // reading it, give what computing each alone gives.
        CFormularComputeParent all(0, count - 1, bars.data(), nullptr, text, QString(), 0, nullptr, -1);
        all.AddParameter(QStringLiteral("n"), 5.0f);
        all.shareRepeatedCalls = false;
        all.fuseFollowers = false;
        if (all.Compute() != rc || all.outputCount != e.outputCount)
            __builtin_trap();
        for (int k = 0; rc == 0 && k < e.outputCount; ++k) {
            const ARRAY_BE& a = e.outputLines[size_t(k)];
            const ARRAY_BE& b = all.outputLines[size_t(k)];
            if (a.firstBar != b.firstBar || a.lastBar != b.lastBar)
                __builtin_trap();
            if (!a.RangeValid(count) || a.kind != kLineCurve)
                continue;
            for (int i = a.firstBar; i <= a.lastBar; ++i) {
                const double x = a.values[i], y = b.values[i];
                if (x != y && !(std::isnan(x) && std::isnan(y)))
                    __builtin_trap();
            }
        }
    }
    return 0;
}
