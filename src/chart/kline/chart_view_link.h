#pragma once
// What a chart pane (the K-line chart, the intraday charts) calls on the
// chart view that hosts it, and the links each pane gets from the view. The
// view implements IChartViewLink; tests record the calls. There is no call
// that leaves the view: Escape goes back to the view's previous mode at most,
// and leaving the view stays the view's own command.

#include <QPoint>

#include <QString>

#include <cstdint>
#include <map>

class IChartDrawManager;
class IKLineTitleStrip;

// The view's indicator switch strip, as far as a pane refreshes it.
class IChartIndicatorStrip {
public:
    virtual ~IChartIndicatorStrip() = default;
    virtual void UpdateIndicatorList() = 0;
};

class QObject;

class IChartViewLink {
public:
    // Commands a pane posts to its view.
    static constexpr uint32_t kDeleteSelectedIndicator = 33415;
    static constexpr uint32_t kIndicatorParameters = 33416;

    virtual ~IChartViewLink() = default;
    // K-line, then the time-sharing chart of the cursor day, then ticks.
    virtual void ToggleMode(int step) = 0;
    virtual void SwitchMode(int mode) = 0;
    // 0 the previous product of the view's list, 1 the next.
    virtual void NextProduct(int next) = 0;
    // At a point of the host, in host coordinates.
    virtual void ShowContextMenu(QPoint at) = 0;
    // The mode the view came from, and forgets it; -1 when there is none.
    virtual int TakePreviousMode() = 0;
    virtual void PostCommand(uint32_t command) = 0;
    virtual int Mode() const = 0;
    virtual int ChartSlot() const = 0;

    // What the title strip asks of its view.
    virtual int32_t ProductId() const { return 0; }
    virtual bool IsLinked() const { return false; }
    virtual void ToggleLinkage() {}
    virtual void SetChartStyleCommand(int /*command*/) {}
    // The strip's button notices (1934 to 1945, the control id or 0).
    virtual void OnTitleStripMessage(uint32_t /*message*/, int /*wParam*/) {}
    // An indicator menu's choice with the menu's command-to-name map.
    virtual void OnIndicatorMenu(int /*command*/, const std::map<int, QString>& /*names*/) {}
    // The product menu's choice: the view shows the product (listId 0: no list).
    virtual void SelectProduct(int32_t /*codeId*/, uint32_t /*listId*/) {}
    // The view's own window, as the page knows it (its business window);
    // null in tools and tests without one.
    virtual QObject* ViewWindow() const { return nullptr; }
};

// The links a pane gets from its view; none of them owned.
struct ChartViewLinks {
    IChartViewLink* view = nullptr;
    int slot = 1;
    IKLineTitleStrip* titleStrip = nullptr;
    IChartIndicatorStrip* indicatorStrip = nullptr;
    IChartDrawManager* const* drawManagers = nullptr;  // five, by pane
};
