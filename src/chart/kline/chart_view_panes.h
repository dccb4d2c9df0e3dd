#pragma once
// The chart view's side of the intraday charts, which come later in the
// building order: the time-sharing and tick chart panes and the full tick
// list, as windowless panes the view hosts beside the K-line chart. Until
// the intraday charts register their factory the view gets panes that show
// the chart background and do nothing. Operations of one chart kind only (scrolling ticks, the
// shown day, the right space of the tick chart, ...) go through
// OnChartCommand. UI thread only.

#include "ui/virtual/virtual_wnd.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

class IChartDrawHost;
class IChartDrawManager;
struct ChartViewLinks;

class IIntradayChartPane : public CVirtualWnd {
public:
    virtual void ApplySettings() {}
    virtual void BuildCursorInfo() {}
    virtual void DeleteSelectedIndicator() {}
    virtual QString GetActiveSubIndicator() const { return {}; }
    virtual int GetPaneCount() const { return 1; }
    virtual QString GetSelectedIndicator() const { return {}; }
    virtual int GetStateSize(bool /*withDrawings*/) const { return 0; }
    virtual void LoadSettings() {}
    virtual void LoadState(const QByteArray&) {}
    virtual void RecalcIndicators() {}
    virtual void RecalcRanges() {}
    virtual void ReloadFormulas() {}
    // Empty: into the process-wide default of charts created later.
    virtual QByteArray SaveState(bool /*toDefault*/) { return {}; }
    virtual void SetActive(bool) {}
    virtual void SetIndicator(const QString&) {}
    // A price-chart formula on when off, off when on (the indicator strip).
    virtual void ToggleMainIndicator(const QString&) {}
    virtual void SetPaneCount(int) {}
    // The tick chart: n empty slots at the right (0 none), laid out and repainted.
    virtual void SetRightSpace(int /*n*/) {}
    virtual void SetProduct(int32_t /*codeId*/, bool /*keepDrawings*/) {}
    virtual void UpdateData(int32_t /*codeId*/, bool /*reload*/) {}
    virtual void OnLButtonDblClk(int, int) override {}
    // The stand-in shows the empty chart background.
    void OnDraw(int layer, paint::Dc* dc) override;
    // A command of this chart kind (the view's command id); true when taken.
    virtual bool OnChartCommand(int /*id*/) { return false; }
    // The time-sharing chart: that one day (a bar time of the K-line chart;
    // 0 the latest) is shown and asked for; true when its minutes came.
    virtual bool ShowDay(uint32_t /*day*/) { return false; }
    // The time-sharing chart: `count` days (1 to 6) up to that day (0 the
    // latest), asked for, its cursor box rebuilt, repainted; true when its
    // minutes came.
    virtual bool ShowDays(uint32_t /*day*/, int /*count*/) { return false; }
    // The time-sharing chart: its day count while it shows the latest days
    // of its product (a request gave days, the newest has no next trading
    // day); 0 otherwise.
    virtual int LatestDayCount() const { return 0; }
    // The time-sharing chart: price-chart formulas shown over each other.
    virtual bool IndicatorOverlay() const { return false; }
    virtual void SetIndicatorOverlay(int /*on*/) {}
    // The view's links (its drawing managers among them), before activation.
    virtual void SetViewLinks(const ChartViewLinks&) {}
    // What the view's drawing managers of this chart map through; null when
    // the pane has no coordinates.
    virtual IChartDrawHost* DrawHost() { return nullptr; }

    // Fields the chart view reads or sets.
    bool m_bCrossCursor = false;
    bool m_bBidLine = true;
    bool m_bAskLine = true;
    IChartDrawManager* const* m_pDrawManagers = nullptr;  // the view's five, by pane
};

class IFullTickListPane : public CVirtualWnd {
public:
    virtual void SetActive(bool) {}
    virtual void SetProduct(int32_t /*codeId*/) {}
    virtual void UpdateData(int32_t /*codeId*/, bool /*newRequest*/) {}
    // Back to the live page without bounds; the view calls it before showing the list.
    virtual void ResetFilter() {}
    // Notice 23: the buttons' texts again.
    virtual void UpdateLang() {}
    // One of the list's own edits (the volume bounds): keys typed there stay there.
    virtual bool IsOwnEdit(const QObject* /*widget*/) const { return false; }
};

class IChartViewPaneFactory {
public:
    virtual ~IChartViewPaneFactory() = default;
    // kind 1 time-sharing, 2 tick chart.
    virtual std::unique_ptr<IIntradayChartPane> CreateIntradayPane(int chartKind) = 0;
    virtual std::unique_ptr<IFullTickListPane> CreateFullTickList() = 0;
};

// Null unregisters; the factory must outlive its use.
void RegisterChartViewPaneFactory(IChartViewPaneFactory* factory);
// The registered factory's panes, or ones that do nothing.
std::unique_ptr<IIntradayChartPane> CreateIntradayChartPane(int chartKind);
std::unique_ptr<IFullTickListPane> CreateFullTickListPane();
