/*
 * Turns prices, dates and pixel positions into the block values, label texts and box coordinates
 * of the K-line chart, with no drawing of its own. No state is kept here: the tower carry, the
 * next free label x and the data box's side live with the caller and are updated through
 * references. Tower bars must therefore go through TowerStep in time order, starting with `first`
 * set, and the rows of the resulting blocks then go to TowerBlockRect. On the time axis the group
 * from GroupOfPeriod selects the label text, and PlaceTimeLabel decides whether there is room for
 * it.
 */
#include "chart/kline/kline_paint_rules.h"

#include "data/price_format.h"
#include "chart/kline/kline_geometry.h"
#include "data/server_clock.h"

#include <algorithm>
#include <cmath>

namespace kline_paint {

namespace {

// Turn at level L from start m: the first block m..L, the second close..L.
// Only one of the two keeps the row of L: the rise block when flag is 0.
int TowerTurn(TowerState& next, bool down, double level, double from, double close, int flag,
              TowerBlock (&blocks)[2])
{
    const bool riseKeeps = flag == 0;
    // Turning down the first block rises to L and the second falls from it.
    blocks[0] = TowerBlock{from, level, down, false};
    // Stored from close to L, so that `to` is the turning level in both blocks and trimTo cuts the
    // row at that end.
    blocks[1] = TowerBlock{close, level, !down, false};
    const int keeper = (blocks[0].rise == riseKeeps) ? 0 : 1;
    blocks[1 - keeper].trimTo = true;
    next.state = down ? 2 : 3;
    next.level = level;
    next.flag = flag;
    return 2;
}

}  // namespace

// Returns how many entries of `blocks` were filled; with 1, blocks[1] is left untouched and must
// not be read.
int TowerStep(TowerState& carry, bool first, double open, double close, TowerBlock (&blocks)[2])
{
    TowerState next;
    // These two values stand only for a bar without a turn. TowerTurn overwrites both, and only
    // states 2 and 3 read them back.
    next.flag = close < open ? 1 : 0;
    next.level = open;
    int n = 1;
    if (first) {
        const bool rise = close >= open;
        blocks[0] = TowerBlock{open, close, rise, false};
        next.state = rise ? 0 : 1;
    } else {
        const double hi = std::max(carry.close, carry.start);
        const double lo = std::min(carry.close, carry.start);
        switch (carry.state) {
        case 0:
            // The whole previous block is the tolerance. After a block from 10 to 12, a close of
            // 11 still gives a rising block, 12 to 11; a close of 9 gives 12 to 10 rising plus 9
            // to 10 falling, and state 2 at level 10.
            if (close >= lo) {
                blocks[0] = TowerBlock{hi, close, true, false};
                next.state = 0;
            } else {
                n = TowerTurn(next, true, lo, hi, close, 0, blocks);
            }
            break;
        case 1:
            if (close <= hi) {
                blocks[0] = TowerBlock{lo, close, false, false};
                next.state = 1;
            } else {
                n = TowerTurn(next, false, hi, lo, close, 1, blocks);
            }
            break;
        case 3:
            // The flag settles a close exactly on the level: 0 counts it as rising, 1 as falling.
            // It is handed on through consecutive turns together with the level, so a zigzag
            // around one level keeps the same tie rule.
            if ((carry.flag == 0 && close >= carry.level) || (carry.flag == 1 && close > carry.level)) {
                blocks[0] = TowerBlock{carry.close, close, true, false};
                next.state = 0;
            } else {
                n = TowerTurn(next, true, carry.level, carry.close, close, carry.flag, blocks);
            }
            break;
        default:  // 2
            if ((carry.flag == 0 && close < carry.level) || (carry.flag == 1 && close <= carry.level)) {
                blocks[0] = TowerBlock{carry.close, close, false, false};
                next.state = 1;
            } else {
                n = TowerTurn(next, false, carry.level, carry.close, close, carry.flag, blocks);
            }
            break;
        }
    }
    // States 0 and 1 take their hi and lo from start and close on the next bar, so both must
    // describe the block just made.
    next.start = blocks[0].from;
    next.close = close;
    carry = next;
    return n;
}

paint::Rect TowerBlockRect(int x, int width, int yFrom, int yTo, bool trimTo)
{
    // Moves yTo one row towards yFrom, whichever way the block runs: rows 10 to 20 become 10 to
    // 19, and 20 to 10 become 20 to 11. A block of a single row is left alone, so it never
    // vanishes.
    if (trimTo && yTo != yFrom)
        yTo += yFrom > yTo ? 1 : -1;
    return paint::Rect(x, std::min(yFrom, yTo), x + width, std::max(yFrom, yTo) + 1);
}

double CutToDigits(double level, int digits)
{
    if (!std::isfinite(level))
        return level;
    // Negative digits cut to tens, hundreds and so on: with -2, 1234 becomes 12.34, then 12, then
    // about 1200.
    const float p = digits >= 0 ? std::pow(10.0f, float(digits)) : 1.0f / std::pow(10.0f, float(-digits));
    const double q = level * double(p);
    double t = std::trunc(q);
    const double frac = q - t;
    // Float noise: within 0.01 of the next whole number counts as it.
    if (std::fabs(frac - 1.0) <= 0.01)
        t += 1.0;
    else if (std::fabs(frac + 1.0) <= 0.01)
        t -= 1.0;
    return t / double(p);
}

QString PriceAxisText(double value, int digits, bool percent)
{
    if (percent) {
        QString text = QString::asprintf("%.2f", value);
        // Stripping stops at the point, so 100.00 ends as 100 and 12.50 as 12.5. Text without a
        // point, such as "inf", is left whole.
        if (text.contains(u'.')) {
            while (text.endsWith(u'0'))
                text.chop(1);
            if (text.endsWith(u'.'))
                text.chop(1);
        }
        return text + u'%';
    }
    if (IsMissingValue(float(value)))
        return QStringLiteral("---");
    // Without this a value like -1e-9 would print with a minus sign, as -0.00.
    if (std::fabs(value) < 1e-8)
        value = 0.0;
    return QString::asprintf("%0.*f", std::clamp(digits, 0, 10), value);
}

int LastPriceBoxLeft(const AxisSide& s, int cx)
{
    if (s.axisRight)
        return s.option286 ? s.axisLeft + 7 : s.leftMargin;
    return s.option286 ? s.plotRight - cx : s.axisRight_ - 7 - cx;
}

int LastPriceBoxTop(const AxisSide& s, int y, int cy)
{
    // The half height is rounded up: a text 13 high starts at y - 7.
    return s.axisRight && s.option286 ? y - (cy - cy / 2) : y - cy;
}

int BidAskBoxLeft(const AxisSide& s, int cx)
{
    if (s.axisRight)
        return s.option286 ? s.plotRight - 3 - cx : s.leftMargin;
    return s.option286 ? s.plotRight - cx : s.axisRight_ - 7 - cx;
}

int BidAskBoxTop(const AxisSide& s, int y, int cy, bool above)
{
    if (!above)
        return y + 2;
    return s.axisRight && s.option286 ? y - cy - 1 : y - cy;
}

// Shifts the box without resizing it and corrects one end only, so a box taller than the band
// still sticks out at the other.
void ClampBoxInto(paint::Rect& box, int top, int bottom)
{
    if (box.top < top)
        box.Offset(0, top - box.top);
    else if (box.bottom > bottom)
        box.Offset(0, bottom - box.bottom);
}

PeriodGroup GroupOfPeriod(int code)
{
    switch (code) {
    case 5:
    case 15: return PeriodGroup::Days;
    case 6: return PeriodGroup::Weeks;
    case 7: return PeriodGroup::Months;
    case 8: return PeriodGroup::Years;
    // Any code not listed above is treated as a minute chart.
    default: return PeriodGroup::Minutes;
    }
}

QString FirstTimeLabel(PeriodGroup group, const TimeInfo& t)
{
    switch (group) {
    case PeriodGroup::Minutes: return QString::asprintf("%d/%d/%d", t.year, t.month, t.day);
    case PeriodGroup::Days:
    case PeriodGroup::Weeks: return QString::asprintf("%d/%d", t.year, t.month);
    default: return QString::number(t.year);
    }
}

QString BoundaryLabel(PeriodGroup group, const TimeInfo& p, const TimeInfo& c, bool& weekTick)
{
    // Cleared on each call and independent of the text: a week can change inside a month, giving a
    // tick with an empty label.
    weekTick = false;
    const bool newYear = p.year != c.year;
    switch (group) {
    case PeriodGroup::Minutes:
        if (newYear)
            return QString::asprintf("%d/%d/%d", c.year, c.month, c.day);
        // The month is compared too, since a gap in the data can land on the same day number, as
        // from 3/5 to 4/5.
        if (p.month != c.month || p.day != c.day)
            return QString::asprintf("%d/%d", c.month, c.day);
        return {};
    case PeriodGroup::Days:
        weekTick = !kline_geometry::IsSameWeek(p, c);
        [[fallthrough]];
    case PeriodGroup::Weeks: {
        const bool quarterStep = group == PeriodGroup::Weeks && (p.month - 1) % 3 != (c.month - 1) % 3;
        const bool monthStep = group == PeriodGroup::Days && p.month != c.month;
        // Tested before the month steps so that a year change names the year: from December 2023
        // to January 2024 the label is 2024/1, not 1.
        if (newYear)
            return QString::asprintf("%d/%d", c.year, c.month);
        if (monthStep || quarterStep)
            return QString::number(c.month);
        return {};
    }
    case PeriodGroup::Months:
        return newYear ? QString::number(c.year) : QString();
    case PeriodGroup::Years:
        return {};
    }
    return {};
}

TimeMark PlaceTimeLabel(int x, int textWidth, int plotRight, int& nextFree)
{
    if (x < nextFree)
        return TimeMark::None;
    // Reserved for TickOnly as well. Boundaries must come from left to right, and a label may
    // start exactly where the previous one ended.
    nextFree = x + textWidth;
    return x + textWidth <= plotRight ? TimeMark::Label : TimeMark::TickOnly;
}

// The box stays on its side until the cursor reaches it, so it does not jump at mid-plot. With
// margin 0, right edge 500 and width 100, it sits at 400, moves to 0 once the cursor is at 400 or
// beyond, and returns only when the cursor is at 100 or less.
int InfoBoxLeft(int& sideLeft, int cursorX, int leftMargin, int plotRight, int boxWidth)
{
    if (sideLeft) {
        if (cursorX > leftMargin + boxWidth)
            return leftMargin;
        sideLeft = 0;
        return plotRight - boxWidth;
    }
    const int x = plotRight - boxWidth;
    if (cursorX < x)
        return x;
    sideLeft = 1;
    return leftMargin;
}

}  // namespace kline_paint
