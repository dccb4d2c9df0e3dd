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
