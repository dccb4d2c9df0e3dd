/*
 * Creates the chart view's intraday panes through one process-wide factory, falling back to
 * base-class panes when none is registered or it returns null.
 */
#include "chart/kline/chart_view_panes.h"

#include "chart/kline/kline_paint_style.h"
#include "platform/paint/dc.h"

#include <QPainter>

namespace {

IChartViewPaneFactory* g_paneFactory = nullptr;

}  // namespace

// Affects later Create calls; panes already handed out stay as they are.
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

void IIntradayChartPane::OnDraw(int layer, paint::Dc* dc)
{
    // Layers other than 0, and a context without a painter, draw nothing.
    if (layer != 0 || !dc || !dc->painter())
        return;
    // The host clips every pane to its own rectangle.
    const QRect r = dc->painter()->clipBoundingRect().toAlignedRect();
    dc->FillSolidRect(paint::Rect::FromQRect(r), kline_paint::ChartBackColour());
}
