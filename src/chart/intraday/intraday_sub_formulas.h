#pragma once
// What the time-sharing and the tick chart share about their sub-pane
// formulas: which formulas a new sub-pane may take, the decimals of a
// sub-pane's values and whether a point lies on what a formula draws.
// UI thread only.

#include "chart/kline/chart_indicator.h"

#include <QString>
#include <QStringList>

#include <functional>

struct CFormularContent;

// A formula drawn over the prices, never in a sub-pane.
bool IsPriceChartFormula(const CFormularContent& formula);

// The formula list's sub-chart formulas in list order, leaving out the
// price-chart ones and those named in `shown`.
QStringList SubPaneFormulaCandidates(const QStringList& shown);

// Decimals of a sub-pane's values: 0 for "AD" and the formulas of the
// volume categories (texts 6132 and 6133), else the price's.
int SubPaneFormulaDigits(const QString& name, int priceDigits);

// The element's pixel column, a value's row, and a volume bar's height
// (volume, or volume x price for "AMOUNT") of an element.
struct IndicatorPickGeometry {
    std::function<int(int element)> xOf;
    std::function<int(double value)> yOf;
    std::function<double(int element, bool amount)> volumeOf;
};

// True when (x, y) lies within 5 pixels of what the formula draws over the
// elements [from, end): curves by segment, stick boxes by rectangle, circles
// by point, sticks from the zero line, and the bars of "VOL" and "AMOUNT".
bool HitIndicatorLines(const ChartIndicator& indicator, int from, int end, const IndicatorPickGeometry& geometry,
                       int x, int y);
