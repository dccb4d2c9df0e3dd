#include "chart/kline/chart_draw_managers.h"

namespace {

IChartDrawManagerFactory* g_drawFactory = nullptr;

}  // namespace

const std::vector<DrawLineItem>& IChartDrawManager::Items() const
{
    static const std::vector<DrawLineItem> none;
    return none;
}

ChartDrawState& GetChartDrawState()
{
    static ChartDrawState state;
    return state;
}

void RegisterChartDrawManagerFactory(IChartDrawManagerFactory* factory) { g_drawFactory = factory; }

std::unique_ptr<IChartDrawManager> CreateChartDrawManager(int chartKind, IChartDrawHost* host, int pane)
{
    std::unique_ptr<IChartDrawManager> manager;
    if (g_drawFactory)
        manager = g_drawFactory->Create(chartKind, host, pane);
    if (!manager)
        manager = std::make_unique<IChartDrawManager>();
    manager->m_nPane = pane;
    return manager;
}
