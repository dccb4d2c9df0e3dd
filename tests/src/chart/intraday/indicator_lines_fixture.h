#pragma once
// Formula outputs written by hand into a chart's indicator holder, for the
// painting tests of both intraday charts.
#include "chart/kline/chart_indicator.h"
#include "platform/colorref.h"

#include <algorithm>
#include <memory>
#include <vector>

// A line of a holder: values from bar 0, style, kind and colour.
inline IndicatorLine& SetLine(ChartIndicator& holder, int l, const std::vector<double>& values, int style, int kind,
                              COLORREF colour)
{
    IndicatorLines& lines = *holder.lines;
    IndicatorLine& line = lines.lines[l];
    line.buffer = std::make_unique<double[]>(values.size());
    std::copy(values.begin(), values.end(), line.buffer.get());
    line.capacity = int(values.size());
    line.value.values = line.buffer.get();
    line.value.firstBar = 0;
    line.value.lastBar = int(values.size()) - 1;
    line.value.kind = kind;
    line.drawWord = style;
    line.colour = int(colour);
    lines.lineCount = std::max(lines.lineCount, l + 1);
    return line;
}
