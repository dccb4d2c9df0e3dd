#include "chart/kline/chart_indicator.h"

void ChartIndicator::ClearLines()
{
    lines->lineCount = 0;
    lines->hasRange = 0;
}
