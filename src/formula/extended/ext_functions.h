#pragma once
// The extended functions of the formula language (ids 8400-8465): zig-zag and
// turning points, bar counting, regression, crossing conditions, dates,
// straight lines, the tower line, a volume-weighted price level, drawing
// functions and price distributions.

#include "formula/array_be.h"
#include "formula/formular_compute.h"

#include <vector>

// Installs EvaluateExtFunction as the engine's extended-function evaluator
// unless an evaluator is installed.
void InstallExtFunctionEvaluator();

// index = id - 8400. 0 on success, 800 on failure.
int EvaluateExtFunction(CFormularComputeParent& engine, ExtCallContext& ctx, int index);

// The common end of every extended function: the result's last bar, then 800
// when its first bar lies outside [0, lastBar].
int FinishExtResult(ExtCallContext& ctx, int lastBar);

// Turning points of argument 1 with the percentage of argument 2; sets the
// result's first bar.
int ZigTurningPoints(ExtCallContext& ctx, std::vector<ValueFoot>& points);
// Argument 1's price codes (0 open, 1 high, 2 low, 3 close) become prices.
void ReplaceByBarPrices(ExtCallContext& ctx);
// 0 when arguments 1 and 2 are a year-month and a day-hour-minute, else -1.
int CheckDateTimeArgs(ExtCallContext& ctx);
// Adds value spread evenly over the cells from lowPrice to highPrice. Prices
// map to cells by their whole part, clamped to the box.
void SpreadOverPriceCells(ARRAY_Right_Box& box, float value, float lowPrice, float highPrice);
