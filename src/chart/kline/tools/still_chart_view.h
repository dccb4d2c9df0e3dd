#pragma once
// A chart view that stands still, for the galleries and benchmarks of the
// chart view's strips: a mode, a chart slot and a product, and no command
// does anything; and a K-line chart showing fixed formulas to the
// indicator strip.

#include "chart/kline/chart_view_link.h"
#include "chart/kline/indicator_switch_strip.h"

class StillChartView : public IChartViewLink {
public:
    void ToggleMode(int) override {}
    void SwitchMode(int m) override { mode = m; }
    void NextProduct(int) override {}
    void ShowContextMenu(QPoint) override {}
    int TakePreviousMode() override { return -1; }
    void PostCommand(uint32_t) override {}
    int Mode() const override { return mode; }
    int ChartSlot() const override { return slot; }
    int32_t ProductId() const override { return product; }
    QObject* ViewWindow() const override { return window; }

    int mode = 0;
    int slot = 1;
    int32_t product = 0;
    QObject* window = nullptr;
};

class StillStripChart : public IIndicatorStripKLine {
public:
    QStringList GetMainIndicators() const override { return main; }
    QString GetActiveSubIndicator() const override { return active; }
    void SetIndicator(const QString&) override {}
    void RemoveMainIndicator(const QString&) override {}
    int GetPaneCount() const override { return 2; }
    void SetStripState(int) override {}

    QStringList main;  // on the price pane
    QString active;    // in the selected sub-pane
};
