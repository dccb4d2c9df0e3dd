/*
 * Turns a seed or a list of closes into KLineItem bars, runs formula text over them through
 * CFormularComputeParent and copies the output lines into plain vectors indexed by bar. RunFormula
 * keeps the engine alive inside its Result. ComputeWith lets the caller change the engine before
 * it compiles and can lend it output buffers; FirstDifference then compares two such runs. The
 * ARRAY_BE objects here borrow a vector's memory, so their pointer is set to null before they go
 * out of scope.
 */
#pragma once
// Helpers of the formula engine tests: bar fixtures and a one-call runner.

#include "data/kline_item.h"
#include "formula/formular_compute.h"

#include <QString>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace formula_test {

// Bars a minute apart, each opening at the close before it. One standard library gives the same
// bars for the same seed; another library's distributions may draw other numbers.
inline std::vector<KLineItem> RandomBars(int count, unsigned seed, double start = 100.0)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> step(0.0, 1.0);
    std::uniform_real_distribution<double> spread(0.0, 2.0);
    std::vector<KLineItem> bars(static_cast<size_t>(count));
    double price = start;
    for (int i = 0; i < count; ++i) {
        KLineItem& b = bars[size_t(i)];
        const double open = price;
        // The close stays at 1 or above, but the low need not: open and close at 1 with a spread
        // of 1.5 give a low of -0.5.
        price = std::max(1.0, price + step(rng));
        b.time = uint32_t(1600000000 + 60 * i);
        b.open = float(open);
        b.close = float(price);
        // The draws run step, high, low, volume; adding or moving one changes the bars that
        // follow.
        b.high = float(std::max(open, price) + spread(rng));
        b.low = float(std::min(open, price) - spread(rng));
        b.volume = float(int(spread(rng) * 1000));
        b.amount = b.volume * b.close;
    }
    return bars;
}

// Daily bars with all four prices equal, for results worked out by hand. Volume and amount stay as
// a new KLineItem has them.
inline std::vector<KLineItem> CloseBars(const std::vector<double>& closes)
{
    std::vector<KLineItem> bars(closes.size());
    for (size_t i = 0; i < closes.size(); ++i) {
        const float c = float(closes[i]);
        bars[i].time = uint32_t(1600000000 + 86400 * i);
        bars[i].open = bars[i].high = bars[i].low = bars[i].close = c;
    }
    return bars;
}

// A computed formula: the engine plus copies of its lines.
struct Result {
    std::unique_ptr<CFormularComputeParent> engine;
    int rc = 0;
    struct Line {
        QString name;
        // The defaults form an empty range, so Has is false for any bar until a line is filled in.
        int first = 0, last = -1;
        std::vector<double> values;
        bool Has(int i) const { return i >= first && i <= last; }
        // The index is the bar's number, not an offset from first, and it is not checked against
        // the range.
        double operator[](int i) const { return values[size_t(i)]; }
    };
    std::vector<Line> lines;
    const Line& operator[](int k) const { return lines[size_t(k)]; }
};

inline Result RunFormula(const QString& source, const std::vector<KLineItem>& bars,
                  const std::vector<std::pair<QString, float>>& params = {})
{
    Result r;
    const int n = int(bars.size());
    r.engine = std::make_unique<CFormularComputeParent>(0, n - 1, bars.data(), nullptr, source, QString(), 0,
                                                        nullptr, -1);
    for (const auto& [name, value] : params)
        r.engine->AddParameter(name, value);
    r.rc = r.engine->Compute();
    for (int k = 0; k < r.engine->outputCount; ++k) {
        Result::Line line;
        // At least one element, so the engine gets a real buffer even when there are no bars.
        line.values.assign(size_t(std::max(1, n)), 0.0);
        ARRAY_BE out;
        out.values = line.values.data();
        r.engine->GetOutputLine(k, out, line.name);
        line.first = out.firstBar;
        line.last = out.lastBar;
        out.values = nullptr;
        r.lines.push_back(std::move(line));
    }
    return r;
}

// Lines of one computation with the engine set up by `setup` before it
// compiles; outputsGiven: the output lines are the caller's buffers (as a
// chart runs).
struct Computed {
    int rc = 0;
    std::vector<int> first, last;
    std::vector<std::vector<double>> values;
};

inline Computed ComputeWith(const QString& source, const std::vector<KLineItem>& bars, bool outputsGiven,
                            const std::function<void(CFormularComputeParent&)>& setup)
{
    const int n = int(bars.size());
    CFormularComputeParent e(0, n - 1, bars.data(), nullptr, source, QString(), 0, nullptr, -1);
    setup(e);
    e.Compile();
    // The buffers can be sized only after Compile has set outputCount. The -7 fill makes bars that
    // were not written stand out from zeros.
    std::vector<std::vector<double>> given(size_t(e.outputCount), std::vector<double>(size_t(std::max(1, n)), -7.0));
    if (outputsGiven) {
        for (int k = 0; k < e.outputCount; ++k)
            e.SetOutputBuffer(k, given[size_t(k)].data());
    }
    Computed r;
    r.rc = e.Compute();
    for (int k = 0; k < e.outputCount; ++k) {
        std::vector<double> v(size_t(std::max(1, n)), 0.0);
        ARRAY_BE line;
        line.values = outputsGiven ? given[size_t(k)].data() : v.data();
        QString name;
        e.GetOutputLine(k, line, name);
        r.first.push_back(line.firstBar);
        r.last.push_back(line.lastBar);
        r.values.emplace_back(line.values, line.values + v.size());
        line.values = nullptr;
    }
    return r;
}

// Empty when a and b have the same code, ranges and values on their ranges
// (NaN equal to NaN), bit for bit; else where they first differ.
inline std::string FirstDifference(const Computed& a, const Computed& b)
{
    if (a.rc != b.rc)
        return "result code " + std::to_string(a.rc) + " vs " + std::to_string(b.rc);
    // Comparing the vectors compares their lengths too, so the same line index is valid in both
    // below.
    if (a.first != b.first || a.last != b.last)
        return "ranges";
    for (size_t k = 0; k < a.values.size(); ++k) {
        if (a.first[k] < 0 || a.first[k] > a.last[k])
            continue;
        for (int i = a.first[k]; i <= a.last[k]; ++i) {
            const double x = a.values[k][size_t(i)], y = b.values[k][size_t(i)];
            if (!((std::isnan(x) && std::isnan(y)) || x == y))
                return "line " + std::to_string(k) + " bar " + std::to_string(i);
        }
    }
    return {};
}

}  // namespace formula_test
