#pragma once
// CReportView: the quote list pane of the workspace page. One list at a time
// (a market classification or a favourites block, picked on the tab strip
// along its bottom edge), shown as the quote grid or as price tiles. It
// listens to the stores' notices, refills the rows on screen, keeps the
// quote server's push set equal to the products on screen and hands the
// selected product to the page. UI thread only.
//
// report_view.cpp: creation, layout, notices, refresh, subscription, skin;
// report_view_tabs.cpp: the tabs, the first list, product lookup;
// report_view_columns.cpp: sorting, optional columns, widths, scrolling;
// report_view_page_param.cpp: the page record, selection, keys, charts;
// report_view_menus.cpp: the context menus and their commands, price cells, lots;
// report_view_drag.cpp: rows and tiles dragged onto charts or within a block.

#include "quote/grid/quote_grid_manager.h"
#include "quote/tiles/deep_report_wnd.h"
#include "quote/view/quote_list_page_param.h"
#include "shell/business_views.h"
#include "shell/drag_cell_move_wnd.h"
#include "ui/controls/page_wnd.h"
#include "ui/grid/drag_show_wnd.h"

#include <QCursor>
#include <QPointer>
#include <QScrollBar>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CPngButtonEx;
class CPopupMenu;

namespace report_view {
constexpr int kCollapseButtonId = 1001;
constexpr int kScrollBarId = 12334;
constexpr int kRefreshTimer = 123;
constexpr int kRefreshTimerMs = 250;
constexpr int kRestoreTimer = 8080;
constexpr int kRestoreTimerMs = 3000;
constexpr int kTabStripHeight = 22;
constexpr int kExtraBandHeight = 36;
constexpr int kTabKeyGuardMs = 300;
constexpr int kFavouritesKey = 255;
constexpr int kBandListKey = 0x30301;
constexpr uint32_t kCollapseMessage = platform::WM_USER + 101;
constexpr uint32_t kTabChangedMessage = platform::msg::PageSelected;  // WM_USER+200
constexpr uint32_t kAskTabsMessage = platform::WM_USER + 700;
constexpr uint32_t kIdleMessage = platform::WM_USER + 400;
constexpr uint32_t kTileNotifyMessage = platform::WM_USER + 5115;
constexpr int kTimedRefreshOption = 294;
constexpr int kSkinOption = 354;
// The optional columns the context menu switches: command, column id, width.
struct OptionalColumn {
    int command;
    int columnId;
    int width;
};
constexpr std::array<OptionalColumn, 6> kOptionalColumns{
    {{52222, 10, 65}, {52223, 11, 65}, {52224, 5, 140}, {52225, 15, 65}, {52226, 16, 65}, {52227, 14, 65}}};
// Three low bytes of the list key the last destroyed quote list showed.
uint32_t LastListKey();
void SetLastListKey(uint32_t key);
// The account mode the tabs follow: CConfig's current login kind, 0 read as 1.
int AccountMode();
// Whether an account mode offers a market list.
bool AccountModeShowsList(int mode, int key);
// The block the favourites tab and "add to favourites" use (text 60066).
QString FavouritesBlockName();
// The tab a new quote list starts on by LastListKey (add-zixuan off).
int InitialTabForKey(uint32_t lastKey);

constexpr int kMenuId = 181;
constexpr int kFavouritesLimit = 20;
constexpr int kMaxRequestRows = 500;
constexpr int kOrderColumnBuy = 2, kOrderColumnSell = 3;
constexpr int kLotsColumnId = 30;
constexpr int kBlockOrderColumnId = 26;
constexpr int kSpecialListKey = 0x80303;
constexpr uint32_t kOpenInCurrentWindow = 33236;  // the main view's command
constexpr uint32_t kOpenInActiveWindow = 33237;   // the active pane's command
constexpr uint32_t kMainWindowCommand = 33487;
namespace cmd {
constexpr int KLine = 50001, Tick = 50003, ToMainView = 50004, ToActiveWindow = 50005, AddFavourite = 50006,
              RemoveFavourite = 50007, ManageFavourites = 50008, Columns = 50009, ToMainWindow = 50012,
              SpreadList = 51021, ProductSpec = 52221, FirstBlock = 32760, LastBlock = 32766, TableMode = 33229,
              TileMode = 33230;
}  // namespace cmd

// What the view's commands call outside the quote list; tests replace them.
struct ReportViewCalls {
    std::function<void(int32_t codeId, int side)> openOrderDialog;
    std::function<void(int32_t codeId)> showProductSpecification;
    // The favourites management dialog, modal over the view.
    std::function<void(QWidget* parent)> runFavouritesManager;
};
ReportViewCalls& Calls();
// Empty members go back to the real calls.
void SetCallsForTesting(ReportViewCalls calls);
}  // namespace report_view

class CReportView : public IQuoteListWnd, public IDragMoveCellHander {
public:
    static constexpr int kRecordSize = 104;

    explicit CReportView(CSeparateBar* parentNode = nullptr);
    ~CReportView() override;

    // The drag cursor shared by every quote list (loaded by the factory).
    static void LoadResources();
    static void ReleaseResources();
    // Registers the view for page kind 1.
    static void Register();

    // ---- IBusinessWnd / IQuoteListWnd
    int GetType() override { return BusinessWindowType::QuoteList; }
    int Size() override { return kRecordSize + 1; }
    PageParamPtr GetPageParam() override;
    void SetPageParam(const PageParam* record) override;
    int CanRefresh() override;
    void UpdateSkin() override;
    void SetShowType(int type) override;
    void SelectInitialList() override;
    bool GetSelectedProduct(SymbolInfo& out) override;
    QuoteListDescriptor GetCurrentList() override;
    uint32_t GetCurrentListId() override;
    void SelectProduct(int32_t codeId) override;
    bool HasTab(const QString& name) const override;
    bool KeepsKey(QObject* receiver) override;

    // ---- the view's own operations
    PageTabInfo CurrentTab() const;
    int CurrentKey() const { return CurrentTab().key; }
    int32_t SelectedCode();
    void RefreshRows(int mode, GridViewRequest* request = nullptr);
    void RefreshList(GridViewRequest* request, int topRow);
    int OnShowTypeInner();
    void UpdateSubscriptions();
    bool IsSubscriptionStale() const;
    int GetListCount(const PageTabInfo& tab) const;
    int GetListTradableCount(const PageTabInfo& tab) const;
    ColumnList& GetColumns() const;
    void RecalcLayout();

    // Tabs (report_view_tabs.cpp).
    void BuildListTabs();
    static void FillDefaultFavourites();
    int OnTabChanged(int index);
    void OnTabKey();
    // The TAB key at a tick count (the key's own path reads the clock).
    void OnTabKeyAt(uint32_t now);
    void RestoreTabSelection();
    void OnLanguageChanged();
    void SelectProductInList(int32_t codeId);
    int OnRestoreSelection(int which);

    // Sorting, columns, scrolling (report_view_columns.cpp).
    void ApplyTabSort(int sortId, int direction);
    int OnGridViewRequest(GridViewRequest* request);
    void ApplyListGridFlags();
    void OnToggleColumnCommand(int command);
    void ApplyColumnToggles();
    int OnGridColumnWidth(int column);
    int OnGridColumnsChanged();
    // Fits the shown columns to the grid's width. The list keeps the widths
    // the user set: a layout at a passing size (a page being built) must not
    // lose them. Returns the width of the shown columns.
    int FitColumns();
    int GetColumnsWidth() const;
    void OnHeaderClick(int row, int col);
    int OnGridHScrollInfo(const ScrollInfo* info);
    void OnHScroll(int code, int trackPos);
    int OnGridResized(int controlId);

    // The page record, selection and charts (report_view_page_param.cpp).
    void ApplyPageParam(const QuoteListPageParam& record);
    void OnGridSelChanged();
    // Wheel steps: positive selects the next shown row (wrapping).
    void OnWheelStep(int steps);
    int OnTileNotify(platform::WPARAM wParam, platform::MessagePayload* payload);
    void OpenChart(int mode, bool toLinked);
    // The chart record of OpenChart for a product (null without one).
    PageParamPtr MakeChartRecord(int32_t codeId, int mode);
    // Code, market bytes, list kind and block name of the current list into a chart record.
    void FillChartProduct(PageParam& record, int32_t codeId);
    int32_t ChartProductCode();

    // Menus and commands (report_view_menus.cpp). The Build functions give
    // the menu the click shows, null when none is.
    std::unique_ptr<CPopupMenu> BuildRowMenu();
    std::unique_ptr<CPopupMenu> BuildTileMenu(QPoint hostPoint);
    void OnGridRClick();
    void OnTileRClick();
    void OnListCommand(int id);
    void OnChartCommand(int id);
    void OnAddToBlockCommand(int id);
    void OnProductSpecCommand();
    void OnGridClick(int row, int col);
    void OnGridBeginEdit(int row, int col);
    // -1 when the text changes nothing (the grid puts the old text back).
    int OnGridEndEdit(int row, int col);

    // ---- IDragMoveCellHander (report_view_drag.cpp)
    int BeginDrag(int x, int y, int grabX, int grabY) override;
    bool MoveDrag(int x, int y, int left, int top, int right, int bottom) override;
    void EndDrag(int x, int y, bool onDataRow) override;
    bool IsDragging() const override;
    void DropOn(QObject* target) override;
    int OnGridRowMoved(int fromRow, int toRow);
    CDragCellMoveWnd* DragWnd() const { return m_pDragWnd.get(); }

    // Timers 123 and 8080 (tests call it for a tick).
    void OnTimer(int id);
    int OnDataUpdate(int code, platform::LPARAM lParam);
    int OnCollapseClicked();

    // Parts, for the tests and tools.
    CGridManager& GridManager() { return m_grid; }
    CDeepReportWnd* TilePanel() const { return m_pTiles.get(); }
    CPageWnd* TabStrip() const { return m_pTabs.data(); }
    QScrollBar* HorzBar() const { return m_pHorzBar.data(); }
    CPngButtonEx* CollapseButton() const { return m_pCollapse; }
    const std::vector<int32_t>& SubscribedCodes() const { return m_subscribed; }
    int ShowType() const { return m_nShowType; }
    bool IsTimerActive(int id) const { return m_timers.IsActive(id); }
    int RefillCount() const { return m_nRefills; }
    bool ColumnSwitch(int index) const { return m_columnSwitch[static_cast<size_t>(index)] != 0; }
    int m_bDirty = 0;
    int m_bSubscriptionMismatch = 0;
    int m_bExtraBand = 0;
    int m_bColumnsOverflow = 0;
    uint32_t m_dwLastTabKey = 0;

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void CreateBars();
    void RegisterObservers();
    void SetCollapseImage();
    int OnGridNotify(const platform::WindowMessage& m);
    TileListRecord TileList() const;
    TabMemory& Memory();
    void EnsureMemory(int index);
    void NotifyFavouritesChanged(int code);
    void SetHorzPos(int pos);
    void CreateDragWnd();
    // The grid row under the view's cursor (the menu's point).
    QPoint CursorPos() const;

    CGridManager m_grid;
    QPointer<QScrollBar> m_pHorzBar;
    QPointer<CPageWnd> m_pTabs;
    CPngButtonEx* m_pCollapse = nullptr;
    std::unique_ptr<CDeepReportWnd> m_pTiles;
    std::vector<int32_t> m_subscribed;
    int m_nShowType = 0;
    std::array<uint8_t, 6> m_columnSwitch{};
    platform::IdTimers m_timers;
    bool m_bBuilt = false;
    bool m_bDestroying = false;
    bool m_bRefreshQueued = false;
    int m_nRefills = 0;
    std::unique_ptr<CDragCellMoveWnd> m_pDragWnd;
};
