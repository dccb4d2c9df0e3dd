#pragma once
// CMainView: the frame's client view, in which the page of panes lives. It
// owns the page layout, carries out the page commands the panes post to it
// (close, maximise, restore, split, change of view, back), switches a pane
// from one kind of view to another while keeping its earlier states on the
// pane's back stack, passes a chosen product to the page's views and builds
// the built-in pages. It also owns what the frame reaches through it: the
// palette-shown flag, the screen capture and the hover check of the chart
// tool strip. One instance, reached through GetMainView(). UI thread only.
#include "platform/window_message.h"
#include "libs/clientstore/config_store_interface.h"
#include "shell/bottom_pane.h"
#include "shell/floating_toolbar.h"
#include "shell/layout_blob.h"
#include "shell/main_menu.h"
#include "shell/main_view_commands.h"
#include "shell/page_layout.h"
#include "ui/controls/screenshot.h"

#include <QPoint>
#include <QWidget>

#include <array>
#include <memory>
#include <vector>

class CommandTable;

class CMainView : public platform::MessageWindow<QWidget> {
    Q_OBJECT
public:
    static constexpr int kMinSplitSize = 100;
    static constexpr int kTextTooSmallToSplit = 4735;

    explicit CMainView(QWidget* parent = nullptr);
    ~CMainView() override;

    // The view's commands, asked after the frame's.
    void RegisterCommands(CommandTable& table);

    // Mouse moves anywhere in the application, in screen coordinates: the
    // chart tool strip is told when the mouse comes near it or leaves it
    // (only on a change: the strip shows and hides itself).
    void CheckToolStripHover(const QPoint& screenPoint);
    // The same for a mouse event that `receiver` was given: a receiver inside
    // the view is mapped by its offsets, not through the screen.
    void CheckToolStripHover(const QObject* receiver, const QMouseEvent& event);
    // The strip window of the page's tool strip; null without one.
    QWidget* GetToolStripWindow() const;
    // Hides the drawing-tool pop-up of every chart view that has one open.
    void HideDrawingToolPopups();

    bool m_bPaletteShown = false;
    // The floating tool bar of full-screen mode (shown only in that mode).
    CFloatingToolbar* FloatingToolbar() const { return m_pFloatingToolbar; }

    // Screen capture over the given picture (the frame's own).
    void BeginCapture(const QImage& picture);
    bool IsCapturing() const { return m_screenshot.CaptureWindow() != nullptr; }
    CCaptureWindow* CaptureWindow() const { return m_screenshot.CaptureWindow(); }
    // Ends the capture: the marked part, or none. The capture window is gone.
    std::optional<QImage> FinishCapture() { return m_screenshot.FinishCapture(); }

    // The page.
    CPageLayout& Layout() { return m_layout; }
    ITreeNode* PageRoot() const { return m_layout.m_pRoot; }
    IBusinessWnd* MaxWnd() const { return m_layout.m_pMaxWnd; }
    IBusinessWnd* ToolStrip() const { return m_pToolStrip; }
    // The pane of the page at that address; null when none is (a message
    // may name a pane that has left the page since it was posted).
    IBusinessWnd* FindPane(const void* address) const;

    // Page commands (msg::PageCommand); always 0.
    int OnPageCommand(int code, IBusinessWnd* wnd);
    void CloseWnd(IBusinessWnd* wnd);
    // direction 1 stacks, 0 puts them side by side; null (and text 4735
    // shown) when the pane is under 100 pixels in that direction.
    IBusinessWnd* SplitWithEmptyWnd(int direction, IBusinessWnd* wnd);
    // The pane turned into a view of the kind (record applied), or null
    // when nothing was replaced. A quote list is never switched.
    IBusinessWnd* SwitchView(IBusinessWnd* wnd, int kind, PageParamPtr record);
    IBusinessWnd* ReplaceWnd(IBusinessWnd* wnd, int kind, const PageParam* record);
    IBusinessWnd* GoBack(IBusinessWnd* wnd);
    void OnViewCommand(int id);

    // A product chosen elsewhere: the quote list (unless skipped), the tick
    // list and the linked or empty chart views show it.
    void SyncSelectedProduct(int32_t codeId, bool skipQuoteList);
    void UpdateSkinAll(ITreeNode* node);
    // Appends the panes of the kind under node, first child before second.
    static void CollectBusinessWnds(ITreeNode* node, int kind, std::vector<IBusinessWnd*>& out);
    std::vector<IChartViewWnd*> CollectChartViews() const;

    // Calls of the trade hub.
    void RefreshAllChartViews();
    void RefreshTickPages();
    void RefreshQuoteList();

    // Built-in pages.
    void ClearPage();
    void InitDefaultPage();
    void InitDefaultPage2();
    void BuildEmptyPage();

    // Layout storage. SaveLayout stores the page under name (size gets the
    // blob's length) and answers the store's result; no page or no store: 0.
    int SaveLayout(const QString& name, int ordinal, int current, int& size);
    // Replaces the page by the blob's tree: 1, or 0 (page cleared, a log line
    // naming the layout) when the blob is damaged, names a kind of pane that
    // no longer exists or a separator ratio outside 0..1, or no pane could
    // be made.
    int LoadLayout(const uint8_t* blob, int size, const QString& name = QString());
    // A pane made from a stored record, of the record's kind; null for a
    // kind that cannot be made.
    IBusinessWnd* CreateWndFromParam(const PageParam& record);

    // The name the page saved at close is stored under.
    static QString LatestPageName();
    static constexpr int kTextLatestPage = 4630, kTextNewPage = 4628, kTextDefaultPage = 7156,
                         kTextDefaultPage2 = 7154;
    static constexpr int kMaxLayoutName = 259;
    // Named layouts: a copy of the list replaces it.
    void SetLayoutList(const std::vector<_LayoutInfo>& list);
    const std::vector<_LayoutInfo>& LayoutList() const { return m_layoutList; }
    // Every entry of that name becomes current, every other not; 1 when one matched.
    int MarkCurrentLayout(const QString& name);
    // Ordinal of the first entry of that name, else the number of entries.
    int GetLayoutOrdinal(const QString& name) const;
    // The first latest-page entry shows under the language's text.
    void LocalizeLatestPageName();
    // The list emptied and read again from the store.
    void LoadLayoutList();
    // The list written back, latest page under its stored name; the store's result.
    int SaveLayoutList();
    // After login: the current layout, else the stored default, else the
    // built-in page; its name goes to the status bar.
    void RestoreLastPage();
    // The text to the status bar (kStatusTextMessage with the text as
    // payload, sent to the status target, by default the top-level window).
    static constexpr uint32_t kStatusTextMessage = platform::WM_USER + 10;
    void SendStatusText(const QString& text);
    void SetStatusTarget(QObject* target) { m_pStatusTarget = target; }
    // Layout commands.
    static constexpr int kCmdResetLayout = 32980, kCmdResetLayout2 = 33227, kCmdNewLayout = 33204,
                         kCmdManageLayouts = 33205, kCmdManageLayouts2 = 33206, kCmdFirstLayout = 40000,
                         kCmdLastLayout = 40999;
    static constexpr int kTextAskSave = 4964, kTextAskSaveCaption = 4744;
    // Asks to save a changed page (the layout manager on Yes); clears the flag.
    void AskSaveModifiedPage();
    void OnResetLayout(int id);
    void OnNewLayout();
    void OnLayoutCommand(int id);
    // The user's layout of that name (as the list shows it) as the page; a
    // layout not stored or not readable gives the built-in page.
    void OpenStoredLayout(const QString& shownName);
    int m_nLayoutCounter = kCmdFirstLayout;
    QString m_strCurrentLayout;
    int m_bPageModified = 0;
    int m_nLastChartMode = -1;

    // The active pane changed (the menus follow it).
    void OnActiveWndChanged(IBusinessWnd* wnd);
    void UpdateFrameMenu() { m_menu.UpdateFrameMenu(); }
    // The main menu of the language (main_menu.h).
    CMainMenu& Menu() { return m_menu; }
    // The main menu loaded again with the saved layouts' names.
    void ReloadMainMenu();
    // Commands 33763 and 50900: the order dialog for the active pane's
    // product (main_view_commands.cpp).
    void OnNewOrder();
    // The quote list's favourites request (a block command, the product).
    static constexpr uint32_t kFavouritesMessage = platform::WM_USER + 300;
    MainViewCommands& ViewCommands() { return *m_commands; }

    // Page edges, separators and the bottom band. The four edge strips lie
    // in the 3-pixel margin around the page (0 left, 1 bottom, 2 right, 3
    // top); the bottom one drags the band's height while the bottom pane is
    // docked. Separators with a bar drag their ratio. Even edges and
    // directions drag along x, odd ones along y.
    static constexpr int kEdgeLeft = 0, kEdgeBottom = 1, kEdgeRight = 2, kEdgeTop = 3;
    static constexpr int kTrackerWidth = 3;
    static constexpr int kDragMargin = 20, kMinDragArea = 50, kMinBandTop = 100;
    static constexpr int kMinLeftFrameWidth = 400, kMaxLeftFrameWidth = 16384;
    // The built-in page's side panes.
    static constexpr int kToolStripId = 99, kTickListId = 102, kToolStripHeight = 3, kTickListWidth = 300,
                         kQuoteListBarWidth = 2;
    // The docked pane's band height (0 none): view, layout and pane take it.
    void SetBottomBandHeight(int height);
    int BottomBandHeight() const { return m_layout.m_nBottomBand; }
    // Strips for the band, the bottom pane moved into it, the page laid out.
    void PlaceBottomBand();
    // The hovered edge with its strip, else the hovered separator's direction
    // with its bar, else -1.
    int GetDragTarget(QRect& out) const;
    // A new empty pane at the page's side (0 left, 1 bottom, 2 right, 3 top)
    // taking ratio of the page (sides 0 and 3) or leaving it to the old page.
    IBusinessWnd* AddEdgeWnd(int side, double ratio);
    // Commands 33418-33421: a new pane on that side taking 30% of the page.
    void OnEdgeWndCommand(int id);
    // The band's window (not owned); null until the pane manager exists.
    void SetBottomPane(IBottomPane* pane);
    IBottomPane* BottomPane() const { return m_pBottomPane; }
    const std::array<paint::Rect, 4>& EdgeStrips() const { return m_edgeStrips; }
    int HoveredEdge() const { return m_nHoverEdge; }
    CSeparateBar* HoveredSeparator() const { return m_pHoverBar; }
    bool IsDragging() const { return m_bDragging; }
    // The tracker line shown while dragging (null before the first drag).
    QWidget* TrackerLine() const { return m_pTracker; }

    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void childEvent(QChildEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // viewPoint is the screen point in the view's coordinates when mapped.
    void CheckToolStripHoverAt(const QPoint& viewPoint, const QPoint& screenPoint, bool mapped = true);
    IBusinessWnd* ReplaceWith(int kind, IBusinessWnd* wnd);
    void OnSwitchRequest(platform::WPARAM wParam, platform::MessagePayload* payload);
    void OnDataUpdate(int code);
    // New pane of the kind, created as a child of this view; null on failure.
    IBusinessWnd* CreatePane(int kind, const QRect& rect, int id);
    QRect PageRect() const;
    // Collapses (show 0) or expands a side pane by its habit.
    void ApplySidePaneHabit(IBusinessWnd* pane, const char* key);
    void ActivateFirstPane();
    ITreeNode* BuildLayoutNode(const std::vector<uint8_t>& blob, const layout_blob::Parsed& parsed, int index);
    // Why a parsed page cannot be restored (empty when it can).
    static QString RestoreRefusal(const std::vector<uint8_t>& blob, const layout_blob::Parsed& parsed);
    // The built-in page's roles for its side panes: the tool strip a fixed
    // band holding the price-line flags, the tick list a fixed column, the
    // quote list as wide as the habit says beside a bar that can be dragged.
    void TakeToolStrip(IBusinessWnd* strip);
    void TakeTickList(IBusinessWnd* ticks);
    int StoredLeftFrameWidth();
    void RestoreSidePaneRoles();

    // Splitters and edges (main_view_splitters.cpp).
    void UpdateHover(const QPoint& clientPoint);
    void ClearHover();
    void MoveTracker(int position);
    void EndDrag();
    void DropSeparator(CSeparateBar* bar);
    void DropBottomEdge();
    QPoint ClampToClient(const QPoint& p) const;

    std::array<paint::Rect, 4> m_edgeStrips{};
    int m_nHoverEdge = -1;
    CSeparateBar* m_pHoverBar = nullptr;  // checked against the page before it is followed
    bool m_bDragging = false;
    int m_nDragEdge = -1;
    int m_nDragDirection = -1;
    CSeparateBar* m_pDragBar = nullptr;
    QRect m_rcDragTarget;
    int m_nTrackerPos = 0;
    QPointer<QWidget> m_pTracker;
    QPointer<IBottomPane> m_pBottomPane;
    int m_nStripHover = -1;  // -1 not yet known, 0 outside, 1 inside

    CScreenshot m_screenshot;
    CPageLayout m_layout;
    QPointer<IBusinessWnd> m_pToolStrip;
    QPointer<CFloatingToolbar> m_pFloatingToolbar;
    std::vector<_LayoutInfo> m_layoutList;
    QPointer<QObject> m_pStatusTarget;
    CMainMenu m_menu;
    std::unique_ptr<MainViewCommands> m_commands;
};

// The main view, or null before it is created.
CMainView* GetMainView();

// A chart period was chosen: the tool bar (when it shows) and the main
// view are repainted (tool_bar.cpp).
void HighlightToolBarCommand(int commandId);
