#pragma once
// The chart views of a page as the chart view's strips see them: stand-in
// chart views that keep the products and notices they get, and a page that
// lists them and keeps the products passed to the main view.
#include "chart/kline/chart_page_views.h"
#include "shell/placeholder_views.h"

#include <vector>

namespace chart_page_test {

class RecordingChartView : public PlaceholderChartView {
public:
    void SelectProduct(int32_t codeId, uint32_t listId) override
    {
        selected.push_back(codeId);
        PlaceholderChartView::SelectProduct(codeId, listId);
    }
    std::vector<int32_t> selected;
    std::vector<int> notices;  // wParam of every notice received

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        if (m.message == platform::msg::Notify)
            notices.push_back(static_cast<int>(m.wParam));
        return PlaceholderChartView::OnWindowMessage(m);
    }
};

class RecordingPageViews : public IChartPageViews {
public:
    std::vector<IChartViewWnd*> ChartViews() const override { return views; }
    bool CanSyncProduct() const override { return hub; }
    void SyncSelectedProduct(int32_t codeId) override { synced.push_back(codeId); }
    std::vector<IChartViewWnd*> views;
    bool hub = true;
    std::vector<int32_t> synced;
};

}  // namespace chart_page_test
