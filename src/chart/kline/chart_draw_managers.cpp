/*
 * Gives each pane its drawing manager, from the registered factory or, without one, a base manager
 * whose calls do nothing. It also holds the tools' process-wide state and announces changes of the
 * astronomical marks.
 */
#include "chart/kline/chart_draw_managers.h"

#include <utility>

namespace {

IChartDrawManagerFactory* g_drawFactory = nullptr;

std::function<void(bool)>& AstroListener()
{
    static std::function<void(bool)> listener;
    return listener;
}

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

void SetAstroCyclesShown(bool on)
{
    bool& shown = GetChartDrawState().astroMarksShown;
    if (shown == on)
        return;
    // Stored before the listener runs, so a listener that reads the state sees the new value.
    shown = on;
    if (const auto& listener = AstroListener())
        listener(on);
}

void SetAstroCyclesListener(std::function<void(bool)> listener) { AstroListener() = std::move(listener); }

void RegisterChartDrawManagerFactory(IChartDrawManagerFactory* factory) { g_drawFactory = factory; }

std::unique_ptr<IChartDrawManager> CreateChartDrawManager(int chartKind, IChartDrawHost* host, int pane)
{
    std::unique_ptr<IChartDrawManager> manager;
    if (g_drawFactory)
        manager = g_drawFactory->Create(chartKind, host, pane);
    // Also covers a factory that returns null, so the caller can use the result unchecked.
    if (!manager)
        manager = std::make_unique<IChartDrawManager>();
    manager->m_nPane = pane;
    return manager;
}
