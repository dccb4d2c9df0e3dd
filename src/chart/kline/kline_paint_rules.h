#pragma once
// The K-line painters' rules that need no drawing context, so tables test
// them alone: the tower line's carry state, the value-axis label texts, the
// placement of the price and cursor label boxes, the time axis's boundary
// labels and the data box's side.

#include "platform/paint/gdi_rect.h"

#include <QString>

#include <cstdint>

struct TimeInfo;

namespace kline_paint {

// --- tower line ---
// The carry from bar to bar: state (0 rising, 1 falling, 2 just turned down,
// 3 just turned up), previous block start, turning level or previous open,
// previous close, colour flag.
struct TowerState {
    int state = 0;
    double start = 0.0;
    double level = 0.0;
    double close = 0.0;
    int flag = 0;
};

// One filled block from value `from` to value `to`. With `trimTo` the block
// gives up the pixel row of `to` (the turning level) to the other block.
struct TowerBlock {
    double from = 0.0;
    double to = 0.0;
    bool rise = true;
    bool trimTo = false;
};

// The blocks of one bar (one or two) from the carry; advances the carry.
// `first`: the first bar of a full pass.
int TowerStep(TowerState& carry, bool first, double open, double close, TowerBlock (&blocks)[2]);

// The rectangle of a block from rows yFrom to yTo: trimmed at yTo when asked,
// normalised, its bottom one row lower.
paint::Rect TowerBlockRect(int x, int width, int yFrom, int yTo, bool trimTo);

// --- value axis ---
// The level cut (not rounded) to `digits` decimals.
double CutToDigits(double level, int digits);
// Price-pane labels: "12.5%" in percent mode, else the value with `digits`
// decimals ("---" for the missing value).
QString PriceAxisText(double value, int digits, bool percent);

// --- label boxes ---
struct AxisSide {
    bool axisRight = false;  // option [290]
    bool option286 = false;
    int leftMargin = 0;
    int plotRight = 0;
    int axisLeft = 0;
    int axisRight_ = 0;
};
// Left edge of the last-price box and of the cursor's value box.
int LastPriceBoxLeft(const AxisSide& side, int textWidth);
// Top of the last-price box on its line y (centred when the axis is right
// and [286] set, else above the line).
int LastPriceBoxTop(const AxisSide& side, int y, int textHeight);
// Left edge of the ask and bid boxes.
int BidAskBoxLeft(const AxisSide& side, int textWidth);
// Top of an ask or bid box: above its line or below it.
int BidAskBoxTop(const AxisSide& side, int y, int textHeight, bool above);
// Moves a box into [top, bottom): down when it starts above, else up when
// it ends below.
void ClampBoxInto(paint::Rect& box, int top, int bottom);

// --- time axis ---
enum class PeriodGroup { Minutes, Days, Weeks, Months, Years };
PeriodGroup GroupOfPeriod(int periodCode);
// The first label of the axis: the first shown bar's date by group.
QString FirstTimeLabel(PeriodGroup group, const TimeInfo& t);
// The label of a boundary between two bars; empty when none. `weekTick` is
// set on a day chart when the week changed.
QString BoundaryLabel(PeriodGroup group, const TimeInfo& previous, const TimeInfo& current, bool& weekTick);

// Where a boundary label at x goes: nothing when x is left of the next free
// x (it would overlap the previous label), only its tick when the text would
// pass the plot's right edge, else tick, grid line and text. Moves nextFree
// past the text unless nothing is placed.
enum class TimeMark { None, TickOnly, Label };
TimeMark PlaceTimeLabel(int x, int textWidth, int plotRight, int& nextFree);

// --- data box ---
// The box's left edge for the cursor x; flips `sideLeft` when the cursor
// reaches the box's side.
int InfoBoxLeft(int& sideLeft, int cursorX, int leftMargin, int plotRight, int boxWidth);

}  // namespace kline_paint
