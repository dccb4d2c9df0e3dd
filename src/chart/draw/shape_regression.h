#pragma once
// The least-squares line of a chart's prices between two x, with its
// parallels through the highest high and the lowest low, in DC pixels
// (y = x * slope + intercept, y downward). The regression tools paint it and
// hit-test and place their handles on it.

#include "chart/kline/chart_draw_managers.h"

struct RegressionFit {
    double slope = 0.0;
    double upper = 0.0;   // the smallest intercept: the line through the highest high
    double middle = 0.0;
    double lower = 0.0;   // the largest: through the lowest low
};

// Fits the closes (price kind 1) of the chart between x1 and x2, which the
// caller gives in x order. False when the chart has no point there or all
// points share one x: no line can be drawn.
bool FitRegression(const IChartDrawHost& host, int x1, int x2, RegressionFit& fit);

