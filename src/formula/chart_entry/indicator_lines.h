#pragma once
// A chart's computed indicator: up to 64 output lines with their drawing
// words and value ranges, filled by the bar store's ComputeFormular. The
// chart owns it and keeps it between computations, so the line buffers and
// the price columns read from its bars are reused.

#include "data/kline_item.h"
#include "formula/array_be.h"
#include "formula/formula_bar_array.h"

#include <cstdint>
#include <memory>

struct IndicatorLine {
    ARRAY_BE value;  // value.values points into `buffer`
    int32_t drawWord = 0;
    int32_t drawWord2 = 0;
    int32_t colour = 0;  // RGB
    int capacity = 0;    // doubles in `buffer`
    double lineMin = 0.0;
    double lineMax = 0.0;
    std::unique_ptr<double[]> buffer;
};

struct IndicatorLines {
    static constexpr int kMaxLines = 64;

    int32_t hasRange = 0;
    double minValue = 0.0;
    double maxValue = 0.0;
    int32_t lineCount = -1;  // -1: never computed
    IndicatorLine lines[kMaxLines];

    // The price columns of the bars last computed over, and what they were
    // read from: kept only while the same bars are handed in again.
    struct KeptBars {
        FormulaBarArray columns;
        const KLineItem* bars = nullptr;
        int start = -1;
        KLineItem first;  // bars[start] as read
        uint64_t storeVersion = 0;
        uint64_t version = 0;
    } kept;
};
