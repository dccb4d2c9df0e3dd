// The chart probe's view gets the time-sharing and tick charts the terminal's
// chart views get.
#include "chart/intraday/intraday_pane_factory.h"
#include "chart/kline/tools/chart_view_shot.h"

IChartViewPaneFactory* ProbeIntradayPaneFactory()
{
    static IntradayChartPaneFactory panes;
    return &panes;
}
