#pragma once
// The chart views of the main view's page, as the strips of one chart view
// reach the others: the title strip passes a chosen product to the linked
// views, the indicator strip tells them the formulas changed. The default
// asks the shell's main view; tests and tools give their own. UI thread only.

#include <cstdint>
#include <vector>

class IChartViewWnd;

class IChartPageViews {
public:
    virtual ~IChartPageViews() = default;
    // Every chart view of the page, first child before second; empty
    // without a main view.
    virtual std::vector<IChartViewWnd*> ChartViews() const;
    // The trade hub's window and the main view both exist.
    virtual bool CanSyncProduct() const;
    // The main view passes the product to the quote list, the tick list and
    // the linked or empty chart views.
    virtual void SyncSelectedProduct(int32_t codeId);
};

// The main view's page.
IChartPageViews& DefaultChartPageViews();
