#pragma once
// The charts' skin colours by role, each read from the colour table's entry
// of the current skin at paint time, so a skin change shows at the next
// repaint. One table for every chart.

#include "platform/colorref.h"

enum class ChartColourRole : int {
    PriceLine,      // the time-sharing price line
    TitleText,      // pane titles
    AverageLine,
    LastPriceLine,  // dotted last, ask and bid lines
    TagFrame,       // frame of every price tag
    TagText,
    CrossLines,
    InfoFrame,      // cursor info box border
    InfoFill,       // cursor info box body
    SelectionMark,
    Flat,           // unchanged values
    Count
};

// The colour-table entry of a role.
int ChartColourRoleId(ChartColourRole role);
COLORREF ChartRoleColour(ChartColourRole role);
