/*
 * Makes a new pane for each call and hands its ownership to the caller; a chart kind other than
 * time-sharing or tick yields null, which the caller must handle.
 */
#include "chart/intraday/intraday_pane_factory.h"

#include "chart/intraday/full_fen_bi_wnd.h"
#include "chart/intraday/tick_wnd.h"
#include "chart/intraday/time_sharing_wnd.h"

std::unique_ptr<IIntradayChartPane> IntradayChartPaneFactory::CreateIntradayPane(int chartKind)
{
    if (chartKind == kChartTimeSharing)
        return std::make_unique<CFenShiWnd>();
    if (chartKind == kChartTick)
        return std::make_unique<CTickWnd>();
    return nullptr;
}

std::unique_ptr<IFullTickListPane> IntradayChartPaneFactory::CreateFullTickList()
{
    return std::make_unique<CFullFenBiWnd>();
}
