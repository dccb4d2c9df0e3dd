#pragma once
// The five-pane stack of the intraday charts (time-sharing and tick chart):
// pane 0 the prices, panes 1 to 4 one formula each, a one-pixel splitter bar
// above every sub-pane that the user drags. Heights follow the panes'
// weights; a dragged bar trades height between its two panes only and the
// weights keep the user's proportions for the next layout. The vertical
// mapping of values, the pane of a point and its zone live here; the chart
// gives its horizontal columns. UI thread only.

#include "platform/colorref.h"
#include "ui/virtual/virtual_controls.h"

#include <QPoint>

#include <cstdint>
#include <memory>
#include <vector>

class CVirtualScreen;

// One button of a pane's title strip.
struct PaneTitleButton {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    uint8_t hover = 0;
    uint8_t parameter = 0;  // the formula's parameter button
    uint8_t placed = 0;
    uint8_t pressed = 0;
};

// The button of a title strip holding a point: value buttons reach to the
// strip's end and overlap, so the last one that holds it; -1 when none does.
int PaneTitleButtonAt(const std::vector<PaneTitleButton>& buttons, int x, int y);

struct ChartPane {
    int visible = 0;
    int height = 0;
    double weight = 0.8;  // share of the height
    int hasBar = 0;       // the bar is the row above the pane
    int barY = 0;
    std::unique_ptr<CVirtualSplitterWnd> splitter;
    double minValue = 0.0;
    double maxValue = 0.0;
    int gridRows = 3;
    std::vector<PaneTitleButton> buttons;
};

// Where the charts differ.
struct ChartPaneStackStyle {
    int rowsUnderMain = 0;          // a time strip under pane 0 (the tick chart's)
    int rowsUnderStack = 16;        // the time axis under the last pane
    int mainGridRows = 5;           // grid rows of pane 0 before any layout
    int subGridRows = 3;
    bool gridRowsByHeight = false;  // each layout sets (height - 19) / 30
};

// The chart's columns for a hit test: up to two price-axis zones and the plot,
// each [left, right).
struct ChartPaneColumns {
    int axisLeft[2] = {0, 0};
    int axisRight[2] = {0, 0};
    int plotLeft = 0;
    int plotRight = 0;
};

class ChartPaneStack {
public:
    static constexpr int kPaneCount = 5;
    static constexpr int kMinPaneHeight = 34;
    static constexpr int kTitleRows = 13;
    enum Zone : int { kZoneAxis = 0, kZoneTitle = 1, kZonePlot = 2 };

    explicit ChartPaneStack(const ChartPaneStackStyle& style = {});
    ~ChartPaneStack();
    ChartPaneStack(const ChartPaneStack&) = delete;
    ChartPaneStack& operator=(const ChartPaneStack&) = delete;

    // The five panes, pane 0 visible with weight 3.0 and the others hidden
    // with 0.8; every bar goes into the host under the chart (empty, hidden),
    // reporting to `handler` with its pane index as id.
    void Create(CVirtualScreen* host, CVirtualWnd* chart, CVirtualSplitterWndEventHandler* handler);
    bool IsCreated() const { return m_bCreated; }

    ChartPane& operator[](int pane) { return m_panes[size_t(pane)]; }
    const ChartPane& operator[](int pane) const { return m_panes[size_t(pane)]; }
    static bool IsPane(int pane) { return pane >= 0 && pane < kPaneCount; }

    void SetSize(int width, int height);
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }

    // Heights by weight (at least 34 each), bar rows, bars moved, limits.
    void LayoutPanes();
    // Each bar may move until one of its panes is 34 rows high.
    void UpdateSplitterLimits();
    // Pane k's bar was dropped where the host now has it: the nearest visible
    // pane above and pane k trade the rows. Returns that pane, -1 when
    // nothing moved.
    int OnSplitterMoved(int k);
    // Shows or hides a pane and its bar; false when the flag is unchanged.
    // The caller lays out again.
    bool SetPaneVisible(int pane, bool visible);
    int VisibleCount() const;
    // The nearest visible pane above k; pane 0 when none is.
    int VisibleAbove(int k) const;
    int LastVisible() const;
    // Every visible pane's bar; the bars show it only while dragged.
    void SetBarColour(COLORREF colour);

    // The first row under the last visible pane's rows.
    int TimeAxisTop() const { return m_nTimeAxisTop; }
    int Origin(int pane) const;
    int PlotTop(int pane) const { return Origin(pane) + kTitleRows; }
    int PlotBottom(int pane) const;
    // Value to row: a flat range puts every value on the bottom plot row.
    double PriceToY(float value, int pane) const;
    float YToPrice(double y, int pane) const;
    // A point kept on a pane's plot rows and the columns [left, right].
    QPoint ClampToPlot(int pane, int left, int right, QPoint point) const;
    // The pane under (x, y) and the zone: axis, title strip or plot; false
    // outside the chart, in the columns between axis and plot and under a
    // pane's plot.
    bool HitTest(int x, int y, const ChartPaneColumns& columns, int& pane, int& zone) const;

private:
    ChartPaneStackStyle m_style;
    ChartPane m_panes[kPaneCount];
    CVirtualScreen* m_pHost = nullptr;
    bool m_bCreated = false;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nTimeAxisTop = 0;
};
