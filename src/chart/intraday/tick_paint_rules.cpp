/*
 * Turns rows, text sizes and axis edges into tag rectangles, and a run of tick times into the
 * labels of the time strip. The placement functions keep no state and branch on the axis side
 * first, then on the strip; their rectangles are raw, still to be moved and padded. PlanTimeLabels
 * walks the ticks once, left to right, and measures text through the callback it is given.
 */
#include "chart/intraday/tick_paint_rules.h"

#include "data/server_clock.h"

namespace tick_paint {

namespace {

// Right edges of the labels in a left axis, from the axis' right edge.
constexpr int kLeftAxisLabelInset = 3;
// At the default axis width of 65 the ask tag ends at x 58, the last-price tag at 62.
constexpr int kLeftAxisBidAskInset = 7;
constexpr int kAxisGap = 3;
// The padding the tags get on their right: a tag at the chart's right edge
// leaves room for it.
constexpr int kTagPadding = 5;

}  // namespace

paint::Rect LastPriceTag(const TagSide& side, int y, QSize text)
{
    const int w = text.width();
    const int h = text.height();
    if (side.axisRight && side.strip)
        return paint::Rect(side.axisLeft + kAxisGap, y - h / 2, side.axisLeft + kAxisGap + w, y + h / 2);
    if (side.axisRight)
        return paint::Rect(0, y - h, w, y);
    if (side.strip)
        return paint::Rect(side.plotRight - kTagPadding - w, y - h, side.plotRight - kTagPadding, y);
    const int right = side.axisWidth - kLeftAxisLabelInset;
    return paint::Rect(right - w, y - h, right, y);
}

BidAskTags PlaceBidAskTags(const TagSide& side, int askY, QSize askText, int bidY, QSize bidText)
{
    BidAskTags tags;
    const int aw = askText.width();
    const int ah = askText.height();
    // The ask tag ends one row above its line and the bid tag starts two rows below its own, so
    // they stay apart even on one line: at y 100 with 14-row texts, 85 to 99 and 102 to 116.
    if (side.axisRight && side.strip) {
        const int right = side.plotRight - kAxisGap;
        tags.ask = paint::Rect(right - aw, askY - ah - 1, right, askY - 1);
        tags.bid = paint::Rect(right - bidText.width(), bidY + 2, right, bidY + 2 + bidText.height());
        tags.hasBid = true;
    } else if (side.axisRight) {
        tags.ask = paint::Rect(0, askY - ah, aw, askY);
    } else if (side.strip) {
        tags.ask = paint::Rect(side.plotRight - kTagPadding - aw, askY - ah, side.plotRight - kTagPadding, askY);
    } else {
        const int right = side.axisWidth - kLeftAxisBidAskInset;
        tags.ask = paint::Rect(right - aw, askY - ah, right, askY);
    }
    return tags;
}

bool TagOverlapsPlot(const paint::Rect& tag, int plotTop, int plotBottom)
{
    // Touching an edge is not overlap: for a plot from 20 to 200, a tag at 6 to 20 is out, one at
    // 7 to 21 is in.
    return tag.bottom > plotTop && tag.top < plotBottom;
}

paint::Rect CursorValueLabel(const TagSide& side, int cursorY, QSize text)
{
    const int w = text.width();
    const int top = cursorY - text.height();
    if (side.axisRight && side.strip)
        return paint::Rect(side.axisLeft + kAxisGap, top, side.axisLeft + kAxisGap + w, cursorY);
    if (side.axisRight)
        return paint::Rect(0, top, w, cursorY);
    if (side.strip)
        return paint::Rect(side.plotRight - kTagPadding - w, top, side.plotRight - kTagPadding, cursorY);
    const int right = side.axisWidth - kLeftAxisLabelInset;
    return paint::Rect(right - w, top, right, cursorY);
}

std::vector<TimeLabel> PlanTimeLabels(const std::vector<TickStamp>& stamps, int plotRight,
                                      const std::function<int(const QString&)>& textWidth)
{
    std::vector<TimeLabel> labels;
    if (stamps.empty())
        return labels;
    TimeInfo previous;
    // Starting at the first tick's own x lets that tick pass the test below, so the dated label
    // belongs to stamp 0.
    int end = stamps.front().x;
    for (size_t i = 0; i < stamps.size(); ++i) {
        TimeInfo t = previous;
        if (stamps[i].time != 0)
            GetDisplayTimeFields(int64_t(stamps[i].time), t);
        const bool candidate = i == 0 || t.year != previous.year || t.month != previous.month ||
                               t.day != previous.day || t.hour != previous.hour || t.minute != previous.minute;
        // Updated for rejected ticks too, so a minute whose first tick falls under the previous
        // label gets no label from a later tick.
        previous = t;
        const int x = stamps[i].x;
        if (!candidate || x < end)
            continue;
        TimeLabel label;
        label.index = int(i);
        label.x = x;
        label.text = labels.empty() ? QString::asprintf("%d/%d-%02d:%02d", t.month, t.day, t.hour, t.minute)
                                    : QString::asprintf("%02d:%02d", t.hour, t.minute);
        const int w = textWidth(label.text);
        // A label that does not fit is still listed and still moves the end, so the labels after
        // it are not drawn either.
        label.drawn = x + w <= plotRight;
        end = x + w;
        labels.push_back(std::move(label));
    }
    return labels;
}

}  // namespace tick_paint
