#pragma once
// A chart pane for the drawing tools without a chart: settable pane
// geometry, element times, pitch and a linear price mapping. The tests and
// the draw probe paint on it.

#include "chart/kline/chart_draw_managers.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

class SettableDrawHost : public IChartDrawHost {
public:
    struct Pane {
        int top = 0;
        int height = 300;
        int titleOffset = 0;
        // Linear mapping: priceTop at the plot top, priceBottom at the bottom.
        float priceTop = 110.0f;
        float priceBottom = 90.0f;
    };

    std::array<Pane, 5> panes{};
    int width = 800;
    int leftMargin = 61;
    int plotRightInset = 61;  // the chart's own plot right is width - inset
    int firstX = 61;          // x of element 0
    double pitch = 8.0;
    int barWidth = 5;
    std::vector<int64_t> times;  // one per element
    std::vector<float> prices;   // one per element, for GetPricePoints
    // Highs and lows for price kinds 2 and 3; empty: the prices serve all
    // three kinds, as on the time-sharing and tick charts.
    std::vector<float> highs;
    std::vector<float> lows;

    int GetLeftMargin() const override { return leftMargin; }
    int GetPlotRight() const override { return width - plotRightInset; }
    int BarToX(int index) const override { return firstX + int(index * pitch); }
    int XToBar(int x) const override { return pitch > 0 ? int((x - firstX) / pitch) : 0; }
    int GetPaneTop(int pane) const override { return panes[size_t(pane)].top; }
    int GetPaneBottom(int pane) const override { return panes[size_t(pane)].top + panes[size_t(pane)].height; }
    int GetPlotTop(int pane) const override { return GetPaneTop(pane) + panes[size_t(pane)].titleOffset; }
    int GetPlotBottom(int pane) const override { return GetPaneBottom(pane); }
    double PriceToY(float value, int pane) const override
    {
        const Pane& p = panes[size_t(pane)];
        const double span = double(p.priceTop) - p.priceBottom;
        if (span == 0.0)
            return GetPlotTop(pane);
        return GetPlotTop(pane) + (double(p.priceTop) - value) / span * (GetPlotBottom(pane) - GetPlotTop(pane));
    }
    float YToPrice(double y, int pane) const override
    {
        const Pane& p = panes[size_t(pane)];
        const int h = GetPlotBottom(pane) - GetPlotTop(pane);
        if (h == 0)
            return p.priceTop;
        return float(p.priceTop - (y - GetPlotTop(pane)) / h * (double(p.priceTop) - p.priceBottom));
    }
    double ValueToAxis(float value, int, int) const override { return value; }
    // The elements from x1 up to, not including, x2; appended as the charts do.
    void GetPricePoints(int x1, int x2, int kind, std::vector<QPoint>& points) const override
    {
        const std::vector<float>& values =
            kind == 2 && highs.size() == prices.size() ? highs
            : kind == 3 && lows.size() == prices.size() ? lows
                                                          : prices;
        // Elements lie left to right: start just before x1, as the charts
        // walk only the bars of the range.
        const int start = pitch > 0 ? std::max(0, XToBar(x1) - 1) : 0;
        for (size_t i = size_t(start); i < values.size(); ++i) {
            const int x = BarToX(int(i));
            if (pitch > 0 && x >= x2)
                break;
            if (x >= x1 && x < x2)
                points.emplace_back(x, int(PriceToY(values[i], 0)));
        }
    }
    void GetPriceBandPoints(int x1, int x2, std::vector<QPoint>& closePoints, std::vector<QPoint>& highPoints,
                            std::vector<QPoint>& lowPoints) const override
    {
        const std::vector<float>& highValues = highs.size() == prices.size() ? highs : prices;
        const std::vector<float>& lowValues = lows.size() == prices.size() ? lows : prices;
        const int start = pitch > 0 ? std::max(0, XToBar(x1) - 1) : 0;
        for (size_t i = size_t(start); i < prices.size(); ++i) {
            const int x = BarToX(int(i));
            if (pitch > 0 && x >= x2)
                break;
            if (x >= x1 && x < x2) {
                closePoints.emplace_back(x, int(PriceToY(prices[i], 0)));
                highPoints.emplace_back(x, int(PriceToY(highValues[i], 0)));
                lowPoints.emplace_back(x, int(PriceToY(lowValues[i], 0)));
            }
        }
    }
    int GetPaneTitleOffset(int pane) const override { return panes[size_t(pane)].titleOffset; }
    int GetChartWidth() const override { return width; }
    int GetDataCount() const override { return int(times.size()); }
    double GetElementPitch() const override { return pitch; }
    int GetBarWidth() const override { return barWidth; }
};
