#include "chart/kline/chart_colour_roles.h"

#include "app/color/color_manager.h"

#include <array>

namespace {

constexpr std::array<int, int(ChartColourRole::Count)> kRoleIds = {
    CLR_CHART_FG,           // price line
    CLR_CHART_TEXT,         // title text
    CLR_LINE_5,             // average line
    CLR_CHART_DOT_LINE,     // last-price line
    CLR_CHART_LABEL_FRAME,  // tag frame
    CLR_CHART_LABEL_TEXT,   // tag text
    CLR_CHART_PEN,          // cross lines
    CLR_CHART_BOX_FRAME,    // info frame
    CLR_CHART_BOX_BACK,     // info fill
    CLR_CHART_PANEL,        // selection marks
    CLR_FLAT,               // flat
};

}  // namespace

int ChartColourRoleId(ChartColourRole role)
{
    const int i = int(role);
    return i >= 0 && i < int(kRoleIds.size()) ? kRoleIds[size_t(i)] : -1;
}

COLORREF ChartRoleColour(ChartColourRole role) { return GetColorManager()->GetColor(ChartColourRoleId(role)); }
