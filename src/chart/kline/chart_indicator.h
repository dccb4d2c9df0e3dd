#pragma once
// A formula shown on a chart pane: its name and its computed lines. Shared
// by the K-line chart and the intraday charts. Clearing keeps the line
// buffers, so the next computation reuses them.

#include "formula/chart_entry/indicator_lines.h"

#include <QString>

#include <memory>

struct ChartIndicator {
    QString name;
    std::unique_ptr<IndicatorLines> lines = std::make_unique<IndicatorLines>();

    // No lines (count 0, no range); the buffers stay.
    void ClearLines();
    int LineCount() const { return lines->lineCount < 0 ? 0 : lines->lineCount; }
};

// Lines without a colour of their own (-1) take the skin's indicator line
// colours: the first six their own, every further line one more. Nothing
// for a holder never computed or cleared.
void AssignDefaultLineColors(ChartIndicator& indicator);

// The bars a line has values for, [first, end): the engine leaves its last
// valid bar in lastBar. Every chart reads a line's bars through these.
inline int LineFirstBar(const IndicatorLine& line) { return line.value.firstBar; }
inline int LineEndBar(const IndicatorLine& line) { return line.value.lastBar + 1; }

// Line styles drawn as sticks from the zero line.
inline bool DrawsFromZero(int style) { return style == 1 || style == 4 || style == 6; }

// A sub-pane's value range from its formula's lines: their range widened to
// the built-in indicator table's levels, or else to the formula record's
// reference levels, and to 0 for stick lines. False (range untouched) when
// the holder has no lines with a range.
bool IndicatorValueRange(const ChartIndicator& indicator, double& minValue, double& maxValue);
