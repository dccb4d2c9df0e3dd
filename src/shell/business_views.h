#pragma once
// The panes of later subsystems as the workspace page sees them: the quote
// list, the chart view and the tick list, each declaring only what the page
// calls of it. The page creates panes by kind through registered factories:
// a view registers itself (with its one-time resource loader) and the page
// never names its class. Until a view exists, src/main.cpp registers the
// shell's placeholder for its kind.

#include "shell/business_wnd.h"

#include "app/gui/app_services.h"
#include "data/market_stores.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>

// The list a quote list shows.
struct QuoteListDescriptor {
    QString name;
    int kind = 0;  // 255: a list made from the user's choice
    uint8_t ids[3] = {0, 0, 0};
};

class IQuoteListWnd : public IBusinessWnd {
public:
    using IBusinessWnd::IBusinessWnd;
    int GetType() override { return BusinessWindowType::QuoteList; }

    virtual void SetShowType(int type) = 0;  // 1 table, 0 tiles
    virtual void SelectInitialList() = 0;
    // The selected product; false when none is selected.
    virtual bool GetSelectedProduct(SymbolInfo& out) = 0;
    virtual QuoteListDescriptor GetCurrentList() = 0;
    // The three id bytes of the current list (low byte first), or 0.
    virtual uint32_t GetCurrentListId() = 0;
    virtual void SelectProduct(int32_t codeId) = 0;
    // Whether the list's tab strip has a tab of this caption (none without a strip).
    virtual bool HasTab(const QString& name) const
    {
        Q_UNUSED(name);
        return false;
    }
};

class IChartViewWnd : public IBusinessWnd {
public:
    using IBusinessWnd::IBusinessWnd;
    int GetType() override { return BusinessWindowType::ChartView; }

    // The habit section the view reads (1 to 4), set by the page layout.
    int m_nChartIndex = 1;
    // 0 K-line, 1 time-sharing, 2 tick, 4 full tick list.
    virtual int Mode() const = 0;
    virtual int PreviousMode() const = 0;
    virtual int32_t ShownCode() const = 0;
    virtual uint32_t ShownMarketKey() const = 0;

    // mode -1 keeps the current mode.
    virtual void SetProduct(int32_t codeId, uint32_t marketKey, int mode, bool keepDrawings) = 0;
    virtual void InitProduct(int32_t codeId, uint32_t marketKey, int flag) = 0;
    virtual void SwitchMode(int mode) = 0;
    virtual int GetPaneCount() = 0;
    virtual void SelectProduct(int32_t codeId, uint32_t listId) = 0;

    virtual void SetBidPriceLine(bool show) = 0;
    virtual void SetAskPriceLine(bool show) = 0;
    virtual void SetAveragePriceLine() = 0;
    virtual void SetPendingOrderLines() = 0;
    // The order and position lines: kind 7 orders, 3 positions; action 0
    // removed, 1 added, 2 changed.
    virtual void OnTradeEvent(uint32_t id, int kind, int action, int32_t codeId) = 0;
    virtual void Rebuild(int32_t codeId) = 0;
    virtual void SetRightSpace(bool on) = 0;
    // The position lines of the view's order lines (the chart tool strip).
    virtual void SetShowTradeLines(bool show) { (void)show; }

    virtual bool IndicatorsCurrent() const = 0;
    virtual void ComputeIndicators() = 0;
    virtual void SetPeriod(int periodCode, int flag) = 0;
    // The chart period shown (0 while the view has none).
    virtual int Period() const { return 0; }
    virtual void Redraw() = 0;
    virtual void UpdateModeText() = 0;
    // Hides the drawing-tool pop-up when the view has one open.
    virtual void HideDrawingToolPopup() = 0;
    // Whether the K-line or time-sharing chart shown lays its sub-pane
    // formula over the price pane (false in the other modes).
    virtual bool IndicatorOverlay() const { return false; }
    // A formula by name on the chart of the view's mode, as far as that
    // chart accepts it (the keyboard wizard's formula rows).
    virtual void ApplyIndicator(const QString& name) { (void)name; }
    // An indicator menu's choice (41000-50000) with the id-to-item-text map
    // of the menu that was shown: the id names a formula only in that menu.
    virtual void OnIndicatorMenu(int command, const std::map<int, QString>& names)
    {
        (void)command;
        (void)names;
    }
};

class ITickListWnd : public IBusinessWnd {
public:
    using IBusinessWnd::IBusinessWnd;
    int GetType() override { return BusinessWindowType::TickListView; }
    virtual void SetProduct(int32_t codeId) = 0;
    virtual int32_t ShownCode() const = 0;
};

// The chart tool strip's pane: a hover zone in the page over which a strip
// of buttons (a child of the main view, hidden until the mouse comes near)
// is shown.
class IToolStripWnd : public IBusinessWnd {
public:
    using IBusinessWnd::IBusinessWnd;
    int GetType() override { return BusinessWindowType::ToolsView; }
    // The header alone, under the strip's own kind, so a stored page
    // brings the strip back rather than an empty pane.
    PageParamPtr GetPageParam() override;
    // The strip's own window; null before the pane is created.
    virtual QWidget* StripWindow() const = 0;
    // Moves the strip to the top of the rectangle (screen coordinates):
    // one pixel below its top, its width, 24 pixels high.
    virtual void PlaceStrip(const QRect& screenRect) = 0;
};

// How the page makes a pane of one kind, and the kind's shared resources
// (cursors, images), loaded when the main view is created and released when
// it is destroyed.
struct BusinessWindowFactory {
    std::function<IBusinessWnd*(CSeparateBar* parentNode)> create;
    std::function<void()> loadResources;
    std::function<void()> releaseResources;
};

// A later registration of a kind replaces the earlier one; an empty
// factory removes it.
void RegisterBusinessWindowFactory(int type, BusinessWindowFactory factory);
// A new, not yet created pane of the kind; null when none is registered.
IBusinessWnd* NewBusinessWindow(int type, CSeparateBar* parentNode);
// Whether panes of the kind can be made (the empty pane always can).
bool HasBusinessWindowKind(int type);
// Runs every registered loader (load) or release (!load).
void RunBusinessWindowResources(bool load);
