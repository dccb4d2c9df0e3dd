#pragma once
// CDlgIndent: the trade panel. Five tabs over the positions, pending-order,
// today's deals, today's profit-and-loss and notices grids, the summary
// grids beside the positions and today's-P/L grids with their toggle, the
// action buttons on the tab row, the account column at the left and the
// header strip above everything while the pane manager docks the panel.
// The pane manager moves the window between its band and its floating
// window; the session hub writes its rows. UI thread only.
#include "tradepanel/account_strip.h"
#include "tradepanel/panel_actions.h"

#include "platform/paint/gdi_rect.h"
#include "platform/window_message.h"
#include "ui/grid/trade_grid_setup.h"

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDlgIndentTop;
class CPngButtonEx;
class CPopupMenu;
class CSkinButton;
class ITradePanelLayoutWindow;
struct TradeNoticeItem;
struct QMR7_CHICANG_INDENT;
struct QMR7_DATA_ORDER;
class CTradeData;

// What the panel asks of whoever writes its rows (the trade views): the
// row texts of a language and the times of a time zone written again, and
// the side and price digits of the position a row shows.
class ITradePanelRows {
public:
    virtual ~ITradePanelRows() = default;
    virtual void ReloadRowTexts() = 0;
    virtual void RefreshRowTimes() = 0;
    // False when the row shows no position of the store.
    virtual bool PositionRowSide(int row, int* direction, int* digits) = 0;
};

namespace paint {
class Dc;
}

class CDlgIndent : public platform::MessageWindow<QWidget> {
public:
    enum Tab { kTabPositions = 0, kTabOrders = 1, kTabDeals = 2, kTabTodayProfit = 3, kTabNotices = 4, kTabCount = 5 };
    // Grid ids.
    static constexpr int kGridPositions = 1370, kGridDeals = 1371, kGridOrders = 1372, kGridTodayProfit = 1373,
                         kGridNotices = 1374, kGridSummaryPositions = 2801, kGridSummaryOrders = 2802,
                         kGridSummaryDeals = 2803, kGridSummaryProfit = 2804;
    // Button ids.
    static constexpr int kButtonSummary = 6001, kButtonClose = 5001, kButtonBatchClose = 5002, kButtonModify = 5003,
                         kButtonCancel = 5004, kButtonCloseMode = 5005, kButtonDeviation = 5006,
                         kButtonAccountHide = 5007, kButtonGoFront = 5008;
    // Their messages: WM_USER+511 .. +518 for 5001-5008, +520 for the toggle.
    static constexpr uint32_t kMsgCloseButton = platform::WM_USER + 511, kMsgBatchCloseButton = platform::WM_USER + 512,
                              kMsgModifyButton = platform::WM_USER + 513, kMsgCancelButton = platform::WM_USER + 514,
                              kMsgCloseModeButton = platform::WM_USER + 515, kMsgDeviation = platform::WM_USER + 516;
    // Commands of the row menus and the grids' actions (WM_COMMAND).
    static constexpr int kCmdModifyOrder = 1377, kCmdCancelOrder = 1378, kCmdClosePosition = 1379,
                         kCmdStopLevels = 1381, kCmdCancelAllOrders = 1478;
    static constexpr uint32_t kMsgAccountHide = platform::WM_USER + 517, kMsgGoFront = platform::WM_USER + 518;
    static constexpr uint32_t kMsgToggleSummary = platform::WM_USER + 520;
    // Geometry.
    static constexpr int kAccountWidth = 240, kDockedTop = 25, kTabHeight = 22, kSummaryWidth = 468,
                         kMinTabWidth = 83, kMinTrackWidth = 1024, kMinTrackHeight = 22;
    static constexpr int kAccountRows = 8;

    explicit CDlgIndent(QWidget* parent = nullptr);
    ~CDlgIndent() override;

    // Creates the children: grids, buttons, captions, the header strip
    // (hidden). Once.
    bool OnInitDialog();
    bool IsInitialised() const { return m_bInitialised; }

    // The layout window that hosts the panel (requests, pane state); null:
    // the trading module's.
    void SetLayoutWindow(ITradePanelLayoutWindow* layout) { m_pLayout = layout; }
    ITradePanelLayoutWindow* LayoutWindow() const;
    // True while the layout window holds the panel docked.
    bool IsDocked() const;

    // ---- Tabs ----
    void ShowPositionsTab();
    void ShowOrdersTab();
    void ShowTodayProfitTab();
    void ShowNoticesTab();
    void ShowTabContents();
    int CurrentTab() const { return m_nCurTab; }
    QString GetPositionsTabText() const;
    QString GetOrdersTabText() const;
    QString GetDealsTabText() const;
    QString GetTodayProfitTabText() const;
    const QString& TabCaption(int tab) const { return m_strCaptions[tab]; }
    const paint::Rect& TabRect(int tab) const
    {
        LayoutTabs();
        return m_rcTabs[tab];
    }
    int HoveredTab() const { return m_nHoverTab; }
    // The width of a tab whose caption measures `textWidth` pixels.
    static int TabWidthForText(int textWidth);

    // ---- Summary ----
    bool IsSummaryShown() const { return m_bSummaryShown; }
    void UpdateSummaryToggleText();
    platform::LRESULT OnToggleSummary(platform::WPARAM wParam, platform::LPARAM lParam);

    // ---- Lists ----
    void ClearAllGrids();
    // The grids' notifications (grid id, code, row, column) go here.
    using GridNotifyHandler = std::function<void(int grid, int code, int row, int col)>;
    void SetGridNotifyHandler(GridNotifyHandler handler) { m_onGridNotify = std::move(handler); }
    // The pending-order price cell's arrows of a skin (0 dark, 1 light).
    const QImage* PriceCellUpArrow(int skin) const { return &m_imgPriceCell[skin == 1 ? 2 : 0]; }
    const QImage* PriceCellDownArrow(int skin) const { return &m_imgPriceCell[skin == 1 ? 3 : 1]; }
    CtrlDll::CGridCtrl2* Grid(int id) const;

    // ---- Layout, painting, pointer ----
    void LayoutControls();
    void UpdateTabCaptions();
    // Every grid scrolled to its top left (posted, as the layout does).
    void ScrollGridsHome();
    // The account column's eight values (the account strip writes them) and
    // the colours of values 2 and 6.
    void SetAccountValue(int row, const QString& text);
    void SetAccountValueColours(COLORREF equity, COLORREF profit);
    bool IsAccountHidden() const { return m_bAccountHide; }
    const QString& AccountValue(int row) const { return m_strAccountValues[static_cast<size_t>(row)]; }
    // The eight figures recomputed from the trade store, the margin warning
    // given; only the values whose text or colour changed are invalidated,
    // and that area is returned.
    QRegion UpdateAccountInfo();
    // The warning may sound again at the next crossing: the panel's reset
    // at logout, so one account's latch does not silence the next one's.
    void ClearMarginLatch();
    bool IsMarginLatched() const;
    // 5007: hides or shows the figures (the stored AccountHide flips);
    // nothing for a guest.
    platform::LRESULT OnToggleAccountHide(platform::WPARAM wParam, platform::LPARAM lParam);
    // 5008: the deposit page or the registration by the server file's
    // [INDENT] gofrontid; nothing for a guest or another value.
    platform::LRESULT OnAccountLink(platform::WPARAM wParam, platform::LPARAM lParam);
    // Tests: the link opened goes here instead of the account pages.
    void SetAccountLinkOpener(std::function<void(AccountLinkTarget)> opener) { m_openAccountLink = std::move(opener); }
    // The notice the band at the bottom of the account column shows.
    void SetLatestNotice(const QString& content, const QString& time);
    const paint::Rect& NoticeRect(int part) const { return m_rcNotice[part]; }
    const QString& LatestNotice() const { return m_strLatestNotice; }
    const QString& LatestNoticeTime() const { return m_strLatestNoticeTime; }
    // `dirty` empty: the whole panel.
    void PaintPanel(paint::Dc& dc, const QRegion& dirty = QRegion());
    // The account column with its right-hand line: what a refresh of the
    // figures repaints.
    QRect AccountColumnRect() const;
    // The eight values: all that a refresh of the figures changes.
    QRect AccountValuesRect() const;
    QRect AccountValueRect(int row) const { return m_rcAccountValue[static_cast<size_t>(row)].ToQRect(); }

    // ---- Life: pane, language, time zone, settlement, notices ----
    // The rows' writer; null: the row parts are skipped.
    void SetRowDelegate(ITradePanelRows* rows) { m_pRows = rows; }
    // The session's notices, oldest first, for a rebuild; none: not rebuilt.
    using NoticeHistory = std::function<const std::deque<TradeNoticeItem>*()>;
    void SetNoticeHistory(NoticeHistory history) { m_noticeHistory = std::move(history); }
    // Where notice 152 sends the product's quote again; null: the hub.
    void SetHubWindow(QObject* hub) { m_pHub = hub; }
    // The store, settings and pane notices (msg::Notify): 133, 152, 174, 181.
    void OnDataUpdate(int code, int64_t value);
    // Sized to the stored floating size (at least 1130 x 320) with the
    // floating window's frame, centred on the parent.
    void GetFloatSize();
    void ShowWindowScrolled(bool show);
    void ReloadTexts();
    void RefreshTimeColumns();
    void OnTradeLoginState();
    // Today's deals, today's P/L and its summary emptied.
    void OnSettlement();
    // A notice on top of the notices grid in the language's text pair; null: nothing.
    void InsertNoticeRow(const TradeNoticeItem* item);
    // The notices grid refilled from the history, the newest on top.
    void RebuildNotices();
    // Profits by their sign, the current price by its move from the open price.
    void RecolorProfitCells();
    // The quick-close caption of the store's close mode, and of a mode.
    static QString CloseModeCaption();
    static QString CloseModeCaptionOf(int mode);
    // The positions grid's close tip: on while the pointer is over column 4
    // of a data row and the close mode is not 0.
    void OnCloseTipRange(bool entered);

    // ---- Actions on positions and pending orders ----
    void SetActionServices(PanelActionServices services) { m_actions = std::move(services); }
    PanelActionServices& ActionServices() { return m_actions; }
    // The grids' notifications (row 0 the header).
    void OnPositionsClick(int row, int col);
    void OnPositionsDblClk(int row, int col);
    void OnPositionsRClick(int row, int col);
    void OnPositionsCellAction(int row, int col);
    void OnOrdersClick(int row, int col);
    void OnOrdersDblClk(int row, int col);
    void OnOrdersRClick(int row, int col);
    void OnOrdersCellAction(int row, int col);
    // 1377, 1378, 1379, 1381 and 1478 on the grid's current row.
    void OnTradeCommand(int id);
    // Buttons 5001-5006; the close-mode button answers 1 when it switched the mode off.
    platform::LRESULT OnCloseButton();
    platform::LRESULT OnBatchCloseButton();
    platform::LRESULT OnModifyButton();
    platform::LRESULT OnCancelButton();
    platform::LRESULT OnCloseModeButton();
    platform::LRESULT OnToggleDeviation();
    // 0 -> 2 -> 1 -> 0: captions, tip, and the trade settings saved.
    void CycleCloseMode();
    // After an account switch: captions and tip of the mode read again, the
    // settings saved, the deviation switch on in the panel and the hub.
    void ApplyCloseMode();
    void ShowModifyDialog(const QMR7_DATA_ORDER& order);
    // At a logout: every grid emptied, the latest notice cleared, the
    // margin warning may sound again.
    void ResetPanel();
    bool DeviationSwitch() const { return m_bDeviation; }
    // The row menus in the current language.
    static std::unique_ptr<CPopupMenu> PositionRowMenu();
    static std::unique_ptr<CPopupMenu> OrderRowMenu();

    // ---- Skin ----
    void UpdateSkin();
    CDlgIndentTop* HeaderStrip() const { return m_pTop; }
    QWidget* Button(int id) const;
    QSize minimumSizeHint() const override;

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CtrlDll::CGridCtrl2* CreateGrid(int id, const char* name);
    void CreateSummaryGrids();
    void CreateButtons();
    void ApplyCommissionHeader();
    void DrawTabStrip(paint::Dc& dc);
    void DrawTabTexts(paint::Dc& dc);
    void DrawAccountTexts(paint::Dc& dc);
    void DrawTextInRect(const QString& text, const paint::Rect& rect, COLORREF colour, paint::Dc& dc, int fontChoice,
                        bool left);
    void SetHoveredTab(int tab);
    int TabAt(const QPoint& p) const;
    QString CaptionWithCount(int textId, const CtrlDll::CGridCtrl2* grid) const;
    void ApplyButtonSkin();
    void ApplyAccountHideImage(bool bySkin);
    void DrawAccountBands(paint::Dc& dc);
    // The background of account row `row`: header and even rows, odd rows.
    static COLORREF AccountBandColour(int row);
    void RememberPaneState(int state);
    void ApplyRowSkin();
    void RewriteHeaders();
    void InsertNoticeCells(const TradeNoticeItem& item);
    void FinishNoticeRows();
    // Actions (panel_actions.cpp).
    bool OnGridNotify(int grid, int code, int row, int col);
    CTradeData& ActionStore() const;
    int Ask(int textId, int captionId, uint32_t flags);
    // The product status message; the close-only case with caption 10027
    // for the single click on the price.
    void ShowProductStatus(const std::string& code, bool quickClick);
    // True when no request is in flight; else the submitting dialog comes to the front.
    bool PassBusyRule();
    bool TradeLinked();
    void CloseOtherDialogs();
    const QMR7_CHICANG_INDENT* PositionRecord(int row) const;
    const QMR7_DATA_ORDER* OrderRecord(int row) const;
    // The record of a row when the preconditions hold; null once the first
    // that failed has told the user.
    const QMR7_CHICANG_INDENT* CheckPosition(int row, bool quickClick);
    const QMR7_DATA_ORDER* CheckOrder(int row);
    // The modify and cancel buttons' checks: no request in flight, an order
    // selected (else the box of `noneTextId`), its product active.
    const QMR7_DATA_ORDER* ButtonOrder(int noneTextId);
    // The first selected data row that has a record; 0 when none.
    int FirstSelectedRow(int gridId, bool positions) const;
    bool QuickClose(int row, bool click);
    bool OpenStopLevels(int row);
    void ClosePosition(int row);
    void ModifyOrder(int row);
    void CancelOrder(int row);
    void CancelAllOrders(int row);
    // The cancel question; on OK the cancel request.
    void ConfirmAndCancel(uint32_t orderId);
    void SendCancels(const std::vector<uint32_t>& orderIds);
    void ShowCloseModeChange();
    void SaveCloseMode(int mode);
    void SetHubDeviation(bool on);

    ITradePanelLayoutWindow* m_pLayout = nullptr;
    bool m_bInitialised = false;
    GridNotifyHandler m_onGridNotify;

    // The tabs' places follow their captions when next read (painted, hit,
    // asked for): a list filled after a login changes a count per row, and
    // measuring the caption on each was near a tenth of the fill.
    mutable std::array<paint::Rect, kTabCount> m_rcTabs{};
    mutable bool m_bTabsStale = false;
    void LayoutTabs() const;
    int m_nHoverTab = -1;  // 1-5, -1 none
    // Caption font (14 bold), 14 normal, text font (13), account labels (13),
    // account values (12 bold).
    QFont m_fontCaption, m_fontNormal14, m_fontText, m_fontAccountLabel, m_fontAccountValue;
    // Left and right images of the pending-order price cell: dark, light.
    std::array<QImage, 4> m_imgPriceCell;
    QImage m_bmpGrid;    // 1671
    QImage m_bmpButton;  // 507
    std::array<QString, kTabCount> m_strCaptions;
    // The captions' text widths in m_fontCaption, -1 until measured.
    mutable std::array<int, kTabCount> m_captionWidths{};
    QString m_strLatestNotice, m_strLatestNoticeTime;
    std::array<paint::Rect, 3> m_rcNotice{};  // icon, time, text
    bool m_bSummaryShown = false;
    int m_nCurTab = kTabPositions;
    CDlgIndentTop* m_pTop = nullptr;
    std::array<QString, kAccountRows> m_strAccountValues;
    std::array<paint::Rect, kAccountRows> m_rcAccountLabel{}, m_rcAccountValue{};
    paint::Rect m_rcAccount;
    std::array<paint::Rect, 2> m_rcHints{};
    COLORREF m_crValueEquity = 0, m_crValueProfit = 0;
    bool m_bAccountHide = false;
    MarginWarningLatch m_marginWarning;
    std::function<void(AccountLinkTarget)> m_openAccountLink;
    ITradePanelRows* m_pRows = nullptr;
    NoticeHistory m_noticeHistory;
    QPointer<QObject> m_pHub;
    bool m_bInCloseTipRange = false;
    PanelActionServices m_actions;
    bool m_bDeviation = true;
    int m_nY0 = 0;
    QRegion m_rcDirty;  // what the paint in progress must cover

    CtrlDll::CGridCtrl2* m_gridPositions = nullptr;
    CtrlDll::CGridCtrl2* m_gridDeals = nullptr;
    CtrlDll::CGridCtrl2* m_gridOrders = nullptr;
    CtrlDll::CGridCtrl2* m_gridTodayProfit = nullptr;
    CtrlDll::CGridCtrl2* m_gridNotices = nullptr;
    std::array<CtrlDll::CGridCtrl2*, 4> m_gridSummary{};  // 2801-2804

    CSkinButton* m_btnSummary = nullptr;
    CSkinButton* m_btnClose = nullptr;
    CSkinButton* m_btnBatchClose = nullptr;
    CPngButtonEx* m_btnModify = nullptr;
    CPngButtonEx* m_btnCancel = nullptr;
    CPngButtonEx* m_btnCloseMode = nullptr;
    CPngButtonEx* m_btnDeviation = nullptr;
    CPngButtonEx* m_btnAccountHide = nullptr;
    CPngButtonEx* m_btnGoFront = nullptr;
};
