#pragma once
// The chart view's intraday panes: the time-sharing chart for kind 1, the
// tick chart for kind 2; other kinds get the view's default pane.

#include "chart/kline/chart_view_panes.h"

class IntradayChartPaneFactory : public IChartViewPaneFactory {
public:
    std::unique_ptr<IIntradayChartPane> CreateIntradayPane(int chartKind) override;
    std::unique_ptr<IFullTickListPane> CreateFullTickList() override;
};
