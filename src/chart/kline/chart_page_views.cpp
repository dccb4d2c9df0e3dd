/*
 * Finds the chart views on the main view's page and passes a chosen product on to that main view.
 * The main view is looked up on every call, so no pointer to it is kept, and its absence gives an
 * empty list or no action.
 */
#include "chart/kline/chart_page_views.h"

#include "app/gui/app_services.h"
#include "shell/business_views.h"
#include "shell/main_view.h"
#include "trade/hub/trading_module.h"

std::vector<IChartViewWnd*> IChartPageViews::ChartViews() const
{
    std::vector<IChartViewWnd*> out;
    const CMainView* main = GetMainView();
    if (!main)
        return out;
    std::vector<IBusinessWnd*> panes;
    CMainView::CollectBusinessWnds(main->PageRoot(), BusinessWindowType::ChartView, panes);
    for (IBusinessWnd* pane : panes)
        if (auto* chart = dynamic_cast<IChartViewWnd*>(pane))
            out.push_back(chart);
    return out;
}

bool IChartPageViews::CanSyncProduct() const { return TradingModule().hub != nullptr && GetMainView() != nullptr; }

void IChartPageViews::SyncSelectedProduct(int32_t codeId)
{
    if (CMainView* main = GetMainView())
        main->SyncSelectedProduct(codeId, false);
}

IChartPageViews& DefaultChartPageViews()
{
    static IChartPageViews views;
    return views;
}
