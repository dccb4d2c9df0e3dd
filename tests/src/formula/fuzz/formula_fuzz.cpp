// Any formula text compiles or fails with an error and a position; what
// compiles runs without crashing, and every way of running it (repeated calls
// computed once, fused sweeps and recurrences, blocks, kept price columns,
// outputs computed into the caller's lines) gives what the plain interpreter
// gives, bit for bit.
//
// Bars: 1, 2 and 40 of them, made from the input's bytes; a text starting
// with the comment {1000} or {10000} also runs over that many (the seeds
// hold such texts).
#include "data/kline_item.h"
#include "formula/formula_bar_array.h"
#include "formula/formular_compute.h"

#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {
struct Run {
    int rc = 0;
    int outputCount = 0;
    std::vector<int> first, last, kind;
    std::vector<std::vector<double>> values;
};

enum class Way { Plain, Default, Chart };

// Over the first `count` bars (all when -1); a chart's lines are `kept` when
// given (as many as the bars), else fresh ones.
Run Compute(const QString& text, const std::vector<KLineItem>& bars, Way way, FormulaBarArray& array, int count = -1,
            std::vector<std::vector<double>>* kept = nullptr)
{
    if (count < 0)
        count = int(bars.size());
    CFormularComputeParent e(0, count - 1, bars.data(), nullptr, text, QString(), 0, nullptr, -1);
    e.AddParameter(QStringLiteral("n"), 5.0f);
    if (way == Way::Plain) {
        e.shareRepeatedCalls = false;
        e.fuseFollowers = false;
        e.fuseRecurrences = false;
        e.evaluateInBlocks = false;
    }
    std::vector<std::vector<double>> fresh;
    std::vector<std::vector<double>>& given = kept ? *kept : fresh;
    if (way == Way::Chart) {
        e.UseBarArray(&array);
        e.Compile();
        if (given.size() < size_t(e.outputCount))
            given.resize(size_t(e.outputCount), std::vector<double>(bars.size(), -7.0));
        for (int k = 0; k < e.outputCount; ++k)
            e.SetOutputBuffer(k, given[size_t(k)].data());
    }
    Run r;
    r.rc = e.Compute();
    if (e.errorPos < -1 || e.errorPos > text.size())
        __builtin_trap();
    r.outputCount = e.outputCount;
    for (int k = 0; k < e.outputCount; ++k) {
        const ARRAY_BE& line = e.outputLines[size_t(k)];
        r.first.push_back(line.firstBar);
        r.last.push_back(line.lastBar);
        r.kind.push_back(line.kind);
        std::vector<double> v(size_t(count), 0.0);
        if (r.rc == 0 && line.values && line.RangeValid(count))
            std::copy(line.values + line.firstBar, line.values + line.lastBar + 1, v.begin() + line.firstBar);
        r.values.push_back(std::move(v));
    }
    return r;
}

void ExpectSame(const Run& a, const Run& b, int count)
{
    if (a.rc != b.rc || a.outputCount != b.outputCount)
        __builtin_trap();
    if (a.rc != 0)
        return;
    for (size_t k = 0; k < a.first.size(); ++k) {
        if (a.first[k] != b.first[k] || a.last[k] != b.last[k])
            __builtin_trap();
        const bool valid = a.first[k] >= 0 && a.first[k] <= a.last[k] && a.last[k] < count;
        if (!valid || a.kind[k] != kLineCurve)
            continue;
        for (int i = a.first[k]; i <= a.last[k]; ++i) {
            const double x = a.values[k][size_t(i)], y = b.values[k][size_t(i)];
            if (x != y && !(std::isnan(x) && std::isnan(y)))
                __builtin_trap();
        }
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    // Each input runs as it would alone: nothing earlier inputs' engines
    // left on the thread (compiled code, buffers holding old values, working
    // lists) reaches it, so a failure reproduces from its input.
    ResetFormulaThreadState();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)).toLower();
    std::vector<int> counts = {1, 2, 40};
    if (text.startsWith(QLatin1String("{1000}")))
        counts.push_back(1000);
    else if (text.startsWith(QLatin1String("{10000}")))
        counts.push_back(10000);
    for (const int count : counts) {
        std::vector<KLineItem> bars(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            const uint8_t b = size ? data[size_t(i) % size] : 0;
            bars[size_t(i)].time = uint32_t(1600000000 + 60 * i);
            bars[size_t(i)].open = float(b % 7);
            bars[size_t(i)].close = float(b % 5) + float(i % 13) * 0.25f;
            bars[size_t(i)].high = float(b % 7 + 1);
            bars[size_t(i)].low = 0.0f;
            bars[size_t(i)].volume = float(b);
        }
        FormulaBarArray array;
        array.Update(bars.data(), count, 1);
        const Run plain = Compute(text, bars, Way::Plain, array);
        ExpectSame(plain, Compute(text, bars, Way::Default, array), count);
        ExpectSame(plain, Compute(text, bars, Way::Chart, array), count);
        // A chart that had two bars less, then one with its last bar's close
        // changed: the bars at the end computed from what the computations
        // before kept.
        if (count >= 3) {
            FormulaBarArray grown;
            std::vector<std::vector<double>> lines;
            std::vector<KLineItem> ticked = bars;
            ticked[size_t(count - 2)].close += 1.0f;
            grown.Update(ticked.data(), count - 2, 1);
            Compute(text, ticked, Way::Chart, grown, count - 2, &lines);
            grown.Update(ticked.data(), count - 1, 1);
            Compute(text, ticked, Way::Chart, grown, count - 1, &lines);
            ticked[size_t(count - 2)].close = bars[size_t(count - 2)].close;
            grown.Update(ticked.data(), count, 1);
            ExpectSame(plain, Compute(text, ticked, Way::Chart, grown, count, &lines), count);
        }
    }
    return 0;
}
