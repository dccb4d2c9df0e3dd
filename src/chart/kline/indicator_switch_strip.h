#pragma once
// CZhiBiaoSwitchWnd: the one-row strip under a chart view's charts that
// switches indicators with one click. Two set tabs at the left choose which
// of two formula sets it lists; then one tab per formula of the set (those
// the current chart shows highlighted), ">>" for the ones that do not fit,
// and a settings button for the sets. One strip serves the view's K-line,
// time-sharing and tick charts. A windowless pane of the view's host.
// UI thread only.

#include "app/color/color_manager.h"
#include "chart/kline/chart_view_link.h"
#include "platform/paint/gdi_rect.h"
#include "ui/virtual/virtual_wnd.h"

#include <QFont>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CFormularContent;
class CKLineWnd;
class CVirtualScreen;
class IChartPageViews;
class IIntradayChartPane;

// What the strip does to the view's K-line chart.
class IIndicatorStripKLine {
public:
    virtual ~IIndicatorStripKLine() = default;
    // The formulas on the price pane.
    virtual QStringList GetMainIndicators() const = 0;
    // The selected sub-pane's formula, or empty.
    virtual QString GetActiveSubIndicator() const = 0;
    virtual void SetIndicator(const QString& name) = 0;
    virtual void RemoveMainIndicator(const QString& name) = 0;
    virtual int GetPaneCount() const = 0;
    // 1 while the second set is active; the chart repaints on a change.
    virtual void SetStripState(int value) = 0;
};

class CZhiBiaoSwitchWnd : public CVirtualWnd, public IChartIndicatorStrip {
public:
    static constexpr int kTabsLeft = 138;   // the formula tabs start right of the set tabs
    static constexpr int kTabWidth = 50;
    static constexpr int kTabStep = 51;     // a tab and its one-pixel gap
    static constexpr int kFirstSetRight = 62;  // a click at or left of it picks the first set
    static constexpr int kTextFirstSet = 60781, kTextSecondSet = 60784, kTextSettings = 8009;
    // The colour table's switch-strip entries: the scheme and dotted-line
    // entries once used here put the names at barely 1.2:1 on the strip.
    static constexpr int kColourBack = CLR_SWITCH_BACK, kColourActiveBack = CLR_SWITCH_ACTIVE_BACK,
                         kColourText = CLR_SWITCH_TEXT, kColourActiveText = CLR_SWITCH_ACTIVE_TEXT;

    struct StripItem {
        QString name;
        bool mainChart = false;  // a price-chart formula
        bool selected = false;   // shown on the current chart
    };

    CZhiBiaoSwitchWnd();
    ~CZhiBiaoSwitchWnd() override;

    // --- virtual window ---
    void Create(CVirtualScreen* host, int width, int height) override;
    void OnSize(int width, int height) override;
    void OnDraw(int layer, paint::Dc* dc) override;
    void OnLButtonDown(int x, int y) override;

    // Rebuilds the list from the formula list and the current chart.
    void UpdateIndicatorList() override;

    // --- links, set by the view; none owned ---
    void SetView(IChartViewLink* view) { m_pView = view; }
    void SetKLineChart(CKLineWnd* chart);
    void SetKLineChart(IIndicatorStripKLine* chart);
    void SetIntradayPanes(IIntradayChartPane* fenShi, IIntradayChartPane* tick);
    // The page's chart views told of changed sets; null: the main view's.
    void SetPageViews(IChartPageViews* views) { m_pPageViews = views; }

    // --- state the view and tests read ---
    const std::vector<StripItem>& Items() const { return m_items; }
    bool FirstSetActive() const { return m_bFirstSetActive; }
    const paint::Rect& SettingsRect() const { return m_settingsRect; }
    const paint::Rect& MoreRect() const { return m_moreRect; }
    // The formula tabs a strip of that width paints for count formulas;
    // *overflow tells whether ">>" follows them.
    static int ShownCount(int width, int count, bool* overflow);
    // The same for tabs of these widths (each at least kTabWidth: a name
    // wider than that widens its tab instead of running into the next).
    static int ShownCount(int width, const std::vector<int>& tabWidths, bool* overflow);
    // The painted formula tabs, left to right.
    const std::vector<paint::Rect>& TabRects() const { return m_tabRects; }

    // The record fields the strip reads, one accessor each.
    static bool InFirstSet(const CFormularContent& f);
    static bool InSecondSet(const CFormularContent& f);
    // 0: every chart may use the formula.
    static int ChartRestriction(const CFormularContent& f);
    static bool IsMainChartFormula(const CFormularContent& f);

private:
    paint::Rect DrawSetTabs(paint::Dc* dc);
    void DrawSettingsButton(paint::Dc* dc, const paint::Rect& rect);
    void DrawTab(paint::Dc* dc, const paint::Rect& rect, const QString& text, bool active);
    void Invalidate();
    void Layout();
    int Mode() const;
    void SetKLineStripState();
    void OpenSettings();
    // The ">>" menu's choice, or -1.
    int TrackMoreMenu();
    void ClickItem(const StripItem& item);
    IChartPageViews& PageViews() const;

    CVirtualScreen* m_pHost = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    IChartViewLink* m_pView = nullptr;
    IIndicatorStripKLine* m_pKLine = nullptr;
    std::unique_ptr<IIndicatorStripKLine> m_ownKLine;
    IIntradayChartPane* m_pFenShi = nullptr;
    IIntradayChartPane* m_pTick = nullptr;
    IChartPageViews* m_pPageViews = nullptr;
    std::vector<StripItem> m_items;
    bool m_bFirstSetActive = true;
    int m_nShown = 0;  // formula tabs painted
    std::vector<paint::Rect> m_tabRects;
    paint::Rect m_settingsRect;
    paint::Rect m_moreRect;
    QFont m_font;
};
