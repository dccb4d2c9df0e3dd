#pragma once
// What one computation of a formula over a chart's bar array keeps for the
// next. A chart recomputes its indicators on every tick and every new bar;
// when only the last bar changed or bars were appended, the indicator shapes
// (lone MAs, MACD's, KDJ's) go on from the state their chains had before the
// former last bar and compute the new bars alone, each value with the bits a
// computation over all the bars gives it.

#include "data/kline_item.h"
#include "formula/formula_window_sums.h"

#include <cstdint>
#include <vector>

struct FormulaTail {
    enum Shape { kNone, kMeans, kMacd, kKdj };
    Shape shape = kNone;  // kNone: nothing kept
    // What the state holds for: the code and its numbers, the bars (the
    // array's version and records), the engine's range and its output lines.
    std::vector<int> code;
    std::vector<float> floats;
    std::vector<int> ints;
    uint64_t version = 0;
    const KLineItem* bars = nullptr;
    int startBar = 0;
    int barCount = 0;  // bars computed; the chains below are as after bar barCount - 2
    std::vector<const double*> outputs;
    std::vector<uint64_t> before;  // each output's bits on bar barCount - 2
    std::vector<uint64_t> first;   // and on bar 0, which the engine clears first
    // The chains after bar barCount - 2.
    std::vector<formula_engine::SlidingSumRuns> means;  // one per MA statement
    double averages[2] = {};                            // MACD's two EMAs
    double quotient = 0;                                // KDJ's last RSV quotient
};
