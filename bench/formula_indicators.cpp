// Standard indicators written in the formula language against plain C++
// loops computing the same values. Reports ns per bar for both; the ratio is
// the formula's time over the loop's. The formula side runs as a chart does:
// kept price columns, outputs computed into the chart's own lines. BM_Formula
// computes every bar afresh each time, as the loops and the C libraries do;
// BM_UnchangedBarsAgain is the chart's recomputation over bars that did not
// change, which goes on from what the computation before kept. Each case
// prints peak_temp_per_bar, the most value doubles per bar the engine held
// beyond those (budget: 4 at 1,000,000 bars).

#include "data/kline_item.h"
#include "formula/formula_bar_array.h"
#include "formula/formula_tail.h"
#include "formula/formular_compute.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {
const std::vector<KLineItem>& Bars(int count)
{
    static std::map<int, std::vector<KLineItem>> cache;
    auto& bars = cache[count];
    if (bars.empty()) {
        std::mt19937 rng(42);
        std::normal_distribution<double> step(0.0, 1.0);
        bars.resize(static_cast<size_t>(count));
        double price = 1000;
        for (auto& b : bars) {
            const double open = price;
            price = std::max(1.0, price + step(rng));
            b.open = float(open);
            b.close = float(price);
            b.high = float(std::max(open, price) + 0.5);
            b.low = float(std::min(open, price) - 0.5);
            b.volume = 100;
        }
    }
    return bars;
}

// o[0..2] receive the output lines, o[3..5] are scratch lines; all are
// allocated once, so the loop allocates nothing per run, like the engine
// after its first computation.
using Lines = std::vector<std::vector<double>>;
constexpr size_t kLines = 6;

struct Indicator {
    const char* name;
    const char* formula;
    void (*loop)(const std::vector<KLineItem>&, Lines&);
};

void Ma(const std::vector<KLineItem>& b, std::vector<double>& out, int n)
{
    double s = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        s += b[i].close;
        if (i >= size_t(n))
            s -= b[i - size_t(n)].close;
        out[i] = s / n;
    }
}

void Ema(const std::vector<double>& x, std::vector<double>& out, int n, size_t from = 0)
{
    const double a = 2.0 / (n + 1);
    out[from] = x[from];
    for (size_t i = from + 1; i < x.size(); ++i)
        out[i] = out[i - 1] + a * (x[i] - out[i - 1]);
}

const std::vector<double>& Closes(const std::vector<KLineItem>& b, std::vector<double>& c)
{
    for (size_t i = 0; i < b.size(); ++i)
        c[i] = b[i].close;
    return c;
}

const Indicator kIndicators[] = {
    {"MA5", "ma5:ma(c,5)", [](auto& b, auto& o) { Ma(b, o[0], 5); }},
    {"MA20", "ma20:ma(c,20)", [](auto& b, auto& o) { Ma(b, o[0], 20); }},
    {"MA250", "ma250:ma(c,250)", [](auto& b, auto& o) { Ma(b, o[0], 250); }},
    {"EMA12", "e:ema(c,12)", [](auto& b, auto& o) { Ema(Closes(b, o[3]), o[0], 12); }},
    {"MACD", "dif:ema(c,12)-ema(c,26); dea:ema(dif,9); macd:(dif-dea)*2",
     [](auto& b, auto& o) {
         const auto& c = Closes(b, o[3]);
         auto& e1 = o[4];
         auto& e2 = o[5];
         Ema(c, e1, 12);
         Ema(c, e2, 26);
         for (size_t i = 0; i < c.size(); ++i)
             o[0][i] = e1[i] - e2[i];
         Ema(o[0], o[1], 9, 25);
         for (size_t i = 25; i < c.size(); ++i)
             o[2][i] = (o[0][i] - o[1][i]) * 2;
     }},
    {"RSI14", "lc:=ref(c,1); rsi:sma(max(c-lc,0),14,1)/sma(abs(c-lc),14,1)*100",
     [](auto& b, auto& o) {
         double up = 0, all = 0;
         for (size_t i = 1; i < b.size(); ++i) {
             const double d = double(b[i].close) - b[i - 1].close;
             if (i < 15) {
                 up += std::max(d, 0.0) / 14;
                 all += std::fabs(d) / 14;
             } else {
                 up = (up * 13 + std::max(d, 0.0)) / 14;
                 all = (all * 13 + std::fabs(d)) / 14;
             }
             o[0][i] = all > 1e-7 ? up / all * 100 : 0;
         }
     }},
    {"KDJ", "rsv:=(c-llv(l,9))/(hhv(h,9)-llv(l,9))*100; k:sma(rsv,3,1); d:sma(k,3,1); j:3*k-2*d",
     [](auto& b, auto& o) {
         double k = 0, d = 0;
         for (size_t i = 8; i < b.size(); ++i) {
             double lo = b[i].low, hi = b[i].high;
             for (size_t j = i - 8; j < i; ++j) {
                 lo = std::min(lo, double(b[j].low));
                 hi = std::max(hi, double(b[j].high));
             }
             const double rsv = hi - lo > 1e-7 ? (b[i].close - lo) / (hi - lo) * 100 : 0;
             k = i == 8 ? rsv : (k * 2 + rsv) / 3;
             d = i == 8 ? k : (d * 2 + k) / 3;
             o[0][i] = k;
             o[1][i] = d;
             o[2][i] = 3 * k - 2 * d;
         }
     }},
    {"BOLL", "mid:ma(c,20); upper:mid+2*std(c,20); lower:mid-2*std(c,20)",
     [](auto& b, auto& o) {
         double s = 0, s2 = 0;
         for (size_t i = 0; i < b.size(); ++i) {
             const double x = b[i].close;
             s += x;
             s2 += x * x;
             if (i >= 20) {
                 const double y = b[i - 20].close;
                 s -= y;
                 s2 -= y * y;
             }
             const double m = s / 20, sd = std::sqrt(std::fabs(20 * s2 - s * s) / 20 / 19);
             o[0][i] = m;
             o[1][i] = m + 2 * sd;
             o[2][i] = m - 2 * sd;
         }
     }},
};

// One chart's computation of one formula: engine, compile (cached), run into
// the chart's lines. Returns the engine's result code.
struct ChartLines {
    FormulaBarArray array;
    Lines lines;
    int64_t peakTemporaries = 0;

    int Compute(const char* formula, const KLineItem* bars, int n)
    {
        CFormularComputeParent e(0, n - 1, bars, nullptr, QString::fromLatin1(formula), QString(), 0, nullptr, -1);
        e.UseBarArray(&array);
        e.Compile();
        if (lines.size() < size_t(e.outputCount))
            lines.resize(size_t(e.outputCount));
        for (int k = 0; k < e.outputCount; ++k) {
            if (lines[size_t(k)].size() < size_t(n))
                lines[size_t(k)].resize(size_t(n));
            e.SetOutputBuffer(k, lines[size_t(k)].data());
        }
        const int rc = e.Compute();
        for (int k = 0; k < e.outputCount; ++k) {
            ARRAY_BE out;
            out.values = lines[size_t(k)].data();
            QString name;
            e.GetOutputLine(k, out, name);  // in place: nothing copied
            out.values = nullptr;
        }
        benchmark::DoNotOptimize(lines.data());
        peakTemporaries = std::max(peakTemporaries, e.TemporaryDoubles());
        return rc;
    }
};

// One formula over unchanged bars again and again. Afresh, what the
// computation before kept for the next is dropped first, so every bar is
// computed from the kept price columns, as the libraries compute from their
// double arrays; else the chart's recomputation resumes from it.
void ComputeAgain(benchmark::State& state, bool afresh)
{
    const Indicator& ind = kIndicators[state.range(0)];
    const auto& bars = Bars(int(state.range(1)));
    const int n = int(bars.size());
    ChartLines chart;
    chart.array.Update(bars.data(), n, 1);
    // The first computation fills the buffer pool, the compile cache and the
    // kept columns; the budget is for the computations after it.
    if (chart.Compute(ind.formula, bars.data(), n) != 0) {
        state.SkipWithError("formula failed");
        return;
    }
    for (auto _ : state) {
        if (afresh)
            chart.array.Tail().shape = FormulaTail::kNone;
        chart.Compute(ind.formula, bars.data(), n);
    }
    state.SetLabel(ind.name);
    state.counters["ns_per_bar"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["peak_temp_per_bar"] = double(chart.peakTemporaries) / n;
    if (n >= 1000000) state.counters["budget_peak_temp_per_bar"] = 4;
}

void BM_Formula(benchmark::State& state) { ComputeAgain(state, true); }
void BM_UnchangedBarsAgain(benchmark::State& state) { ComputeAgain(state, false); }

// A chart of 3,000 bars gets one bar more and recomputes its usual
// indicators: MA(5,10,20), MACD and KDJ (budget: 25 us together). The engine
// computes the new bar from what the computation before kept.
void BM_AppendBar(benchmark::State& state)
{
    // The chart stays near 3,000 bars: every 64 bars it starts again from
    // 3,000 as a new history, which converts its columns and computes every
    // bar afresh (one computation in full in 65).
    constexpr int kStart = 3000, kAppended = 64;
    const auto& bars = Bars(kStart + kAppended);
    const char* formulas[] = {"ma5:ma(c,5); ma10:ma(c,10); ma20:ma(c,20)", kIndicators[4].formula,
                              kIndicators[6].formula};
    ChartLines charts[std::size(formulas)];
    int n = kStart;
    uint64_t version = 1;
    for (auto _ : state) {
        if (++n > kStart + kAppended) {
            n = kStart;
            ++version;
        }
        for (size_t f = 0; f < std::size(formulas); ++f) {
            charts[f].array.Update(bars.data(), n, version);
            charts[f].Compute(formulas[f], bars.data(), n);
        }
    }
    state.SetLabel("MA+MACD+KDJ append");
    state.counters["budget_us"] = 25;
}

void BM_HandLoop(benchmark::State& state)
{
    const Indicator& ind = kIndicators[state.range(0)];
    const auto& bars = Bars(int(state.range(1)));
    Lines out(kLines, std::vector<double>(bars.size()));
    for (auto _ : state) {
        ind.loop(bars, out);
        benchmark::DoNotOptimize(out[0].data());
    }
    state.SetLabel(ind.name);
    state.counters["ns_per_bar"] = benchmark::Counter(double(bars.size()),
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}

// Each formula runs right before its hand-written loop, so both see the
// same load on a shared machine and their ratio stays meaningful.
void RegisterPairs()
{
    for (int64_t i = 0; i < int64_t(std::size(kIndicators)); ++i) {
        for (int64_t n : {1000, 10000, 1000000}) {
            benchmark::RegisterBenchmark("BM_Formula", BM_Formula)->Args({i, n})->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark("BM_HandLoop", BM_HandLoop)->Args({i, n})->Unit(benchmark::kMicrosecond);
        }
    }
    // Its name keeps it out of the comparison with the libraries, which
    // takes every case whose name starts with BM_Formula.
    for (int64_t i = 0; i < int64_t(std::size(kIndicators)); ++i)
        for (int64_t n : {1000, 10000, 1000000})
            benchmark::RegisterBenchmark("BM_UnchangedBarsAgain", BM_UnchangedBarsAgain)
                ->Args({i, n})
                ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_AppendBar", BM_AppendBar)->Unit(benchmark::kMicrosecond);
}

// The ratio per indicator and bar count, printed after the runs.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const std::string key = r.report_label + "/" + r.run_name.args;
            const double t = r.GetAdjustedCPUTime();
            if (r.run_name.function_name == "BM_Formula")
                formula_[key] = t;
            else if (r.run_name.function_name == "BM_HandLoop")
                loop_[key] = t;
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nformula / hand-written loop (CPU time ratio):\n");
        for (const auto& [key, t] : formula_)
            if (auto it = loop_.find(key); it != loop_.end() && it->second > 0)
                std::printf("  %-24s %6.2fx\n", key.c_str(), t / it->second);
    }

private:
    std::map<std::string, double> formula_, loop_;
};
}  // namespace

int main(int argc, char** argv)
{
    RegisterPairs();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
