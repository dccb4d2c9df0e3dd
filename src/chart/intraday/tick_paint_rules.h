#pragma once
// The tick chart's painting rules that need no drawing context, so tables
// test them alone: where the price tags and the cursor's value label stand
// for the four combinations of the price axis side and the price strip, and
// which ticks of the time strip get a label.

#include "platform/paint/gdi_rect.h"

#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace tick_paint {

// The price axis on the right (option [290]) and the price strip on
// (option [286]), with the plot's right edge and the axis' left edge.
struct TagSide {
    bool axisRight = true;
    bool strip = true;
    int plotRight = 0;
    int axisLeft = 0;
    int axisWidth = 65;  // wider when a price label needs it
};

// The last-price tag on its line y, before it is moved into the plot and
// padded: inside the right axis centred on the line, at the chart's left
// edge, at the plot's right edge or inside the left axis, above the line.
paint::Rect LastPriceTag(const TagSide& side, int y, QSize text);

// The ask tag (and, with the axis right and the strip on, the bid tag)
// before padding; `hasBid` false: no bid tag in this placement.
struct BidAskTags {
    paint::Rect ask;
    paint::Rect bid;
    bool hasBid = false;
};
BidAskTags PlaceBidAskTags(const TagSide& side, int askY, QSize askText, int bidY, QSize bidText);
// A tag is drawn when it overlaps the plot rows (top, bottom).
bool TagOverlapsPlot(const paint::Rect& tag, int plotTop, int plotBottom);

// The cross cursor's value label, ending at the cursor row, placed like
// the last-price tag, before it is moved into its pane and padded.
paint::Rect CursorValueLabel(const TagSide& side, int cursorY, QSize text);

// One visible tick for the time strip: its x and its time (0: unknown, the
// previous tick's fields stand).
struct TickStamp {
    int x = 0;
    uint32_t time = 0;
};
// An accepted label: `drawn` when it fits before the plot's right edge (a
// drawn label also gets the vertical grid lines).
struct TimeLabel {
    int index = 0;  // into the stamps
    int x = 0;
    QString text;
    bool drawn = false;
};
// A tick whose display minute differs from the previous tick's is a
// candidate (the first always is); a candidate not left of the previous
// label's end is accepted, the first as "M/D-HH:MM", the others "HH:MM".
std::vector<TimeLabel> PlanTimeLabels(const std::vector<TickStamp>& stamps, int plotRight,
                                      const std::function<int(const QString&)>& textWidth);

}  // namespace tick_paint
