#pragma once
// The time-sharing chart's price-pane title strip laid out once: the chart
// title, the date or day count, and per main-pane formula its name box and
// its line values at the title minute, each with its measured width in the
// title font. The painter draws these items and the mouse hit-tests the
// same ones, so a click and the drawn text never disagree. UI thread only.

#include "platform/paint/gdi_rect.h"

#include <QFont>
#include <QString>

#include <vector>

class CFenShiWnd;

struct PriceTitleItem {
    enum Kind : int { kTitle = 0, kDate = 1, kFormulaName = 2, kLineValue = 3 };
    Kind kind = kTitle;
    QString text;
    int left = 0;
    int top = 0;
    int width = 0;       // the text's measured width
    int indicator = -1;  // index in the main-pane list (names and values)
    int line = -1;       // the formula's line (values)

    // Where the text is hit: its own width, 13 rows.
    paint::Rect Box() const;
};

struct PriceTitleLayout {
    static constexpr int kGap = 10;
    static constexpr int kRows = 13;
    std::vector<PriceTitleItem> items;
    int right = 0;  // the running x after the last text

    // The main-pane formula (list index) whose name box holds the point; -1.
    int HitFormula(int x, int y) const;
};

// The texts every pane's title strip shows: a line has a title entry unless
// it is a stick line drawn from its own pair of values; a formula's name
// with its parameters' defaults, "MACD(12,26,9)"; a line's name alone
// outside its valid bars, else "name:value" with the value in the formula's
// value mode (the table's) or as a price with `digits`.
struct ChartIndicator;
struct IndicatorLine;
bool HasPriceTitleEntry(const IndicatorLine& line);
QString PriceTitleFormulaText(const QString& name);
QString PriceTitleValueText(const ChartIndicator& indicator, int line, int minute, int digits);

// The title font: the configuration's font 0.
QFont PriceTitleFont();
// Nothing while pane 0 is hidden.
PriceTitleLayout LayoutPriceTitle(const CFenShiWnd& chart);
// The title minute: the cross cursor's when it is on and within the shown
// minutes, else the last shown minute; -1 without shown minutes.
int PriceTitleMinute(const CFenShiWnd& chart);
// The same with the cross cursor at x.
int PriceTitleMinuteAt(const CFenShiWnd& chart, int x);
