#pragma once
// Helpers of the formula engine tests: bar fixtures and a one-call runner.

#include "data/kline_item.h"
#include "formula/formular_compute.h"

#include <QString>

#include <memory>
#include <random>
#include <vector>

namespace formula_test {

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
        price = std::max(1.0, price + step(rng));
        b.time = uint32_t(1600000000 + 60 * i);
        b.open = float(open);
        b.close = float(price);
        b.high = float(std::max(open, price) + spread(rng));
        b.low = float(std::min(open, price) - spread(rng));
        b.volume = float(int(spread(rng) * 1000));
        b.amount = b.volume * b.close;
    }
    return bars;
}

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
        int first = 0, last = -1;
        std::vector<double> values;
        bool Has(int i) const { return i >= first && i <= last; }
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

}  // namespace formula_test
