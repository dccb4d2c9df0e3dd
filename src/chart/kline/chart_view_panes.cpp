#include "chart/kline/chart_view_panes.h"

namespace {

IChartViewPaneFactory* g_paneFactory = nullptr;

}  // namespace

void RegisterChartViewPaneFactory(IChartViewPaneFactory* factory) { g_paneFactory = factory; }

std::unique_ptr<IIntradayChartPane> CreateIntradayChartPane(int chartKind)
{
    std::unique_ptr<IIntradayChartPane> pane;
    if (g_paneFactory)
        pane = g_paneFactory->CreateIntradayPane(chartKind);
    return pane ? std::move(pane) : std::make_unique<IIntradayChartPane>();
}

std::unique_ptr<IFullTickListPane> CreateFullTickListPane()
{
    std::unique_ptr<IFullTickListPane> pane;
    if (g_paneFactory)
        pane = g_paneFactory->CreateFullTickList();
    return pane ? std::move(pane) : std::make_unique<IFullTickListPane>();
}
