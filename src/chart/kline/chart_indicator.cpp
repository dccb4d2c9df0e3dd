/*
 * Resets a pane's computed formula, gives its uncoloured lines the skin's colours and works out
 * the value range the pane has to cover. The functions share one IndicatorLines holder, whose line
 * count and range flag decide whether there is a range at all.
 */
#include "chart/kline/chart_indicator.h"

#include "app/color/color_manager.h"
#include "data/market_stores.h"
#include "formula/records/formular_content.h"
#include "ui/controls/indicator_table.h"

#include <algorithm>

void ChartIndicator::ClearLines()
{
    lines->lineCount = 0;
    lines->hasRange = 0;
}

void AssignDefaultLineColors(ChartIndicator& indicator)
{
    const CColorManager* colours = GetColorManager();
    for (int l = 0; l < indicator.LineCount(); ++l) {
        IndicatorLine& line = indicator.lines->lines[l];
        if (line.colour == -1)
            line.colour = int32_t(colours->GetIndicatorLineColor(l));
    }
}

bool IndicatorValueRange(const ChartIndicator& indicator, double& minValue, double& maxValue)
{
    const IndicatorLines& lines = *indicator.lines;
    if (indicator.LineCount() == 0 || !lines.hasRange)
        return false;
    double lo = lines.minValue;
    double hi = lines.maxValue;
    const IndicatorInfo* info = FindIndicatorInfo(indicator.name);
    // The levels are taken as ascending, so the first and last bound them: lines from 30 to 60
    // with levels 20 and 80 give 20 to 80.
    if (info && info->levelCount > 0 && info->levels) {
        lo = std::min(lo, double(info->levels[0]));
        hi = std::max(hi, double(info->levels[info->levelCount - 1]));
    } else if (const CFormularContent* f = GetData()->KLineData().FindFormular(indicator.name)) {
        // At most seven levels are used; the first one below -1e20 ends the list.
        int count = 0;
        while (count < 7 && f->fixed.lineLevels[count] >= -1e20f)
            ++count;
        if (count > 0) {
            lo = std::min(lo, double(f->fixed.lineLevels[0]));
            hi = std::max(hi, double(f->fixed.lineLevels[count - 1]));
        }
    }
    for (int l = 0; l < indicator.LineCount(); ++l)
        if (DrawsFromZero(lines.lines[l].drawWord)) {
            lo = std::min(lo, 0.0);
            hi = std::max(hi, 0.0);
        }
    minValue = lo;
    maxValue = hi;
    return true;
}
