#pragma once
// CDlgMiniMode: the small window that replaces the workspace in mini mode.
// A 32-pixel title strip with the logo and the close, minimise, back and
// trade-panel buttons; the account summary (three or eight rows) with the
// figures, switch-account and expand buttons beside it; the favourites grid;
// the product chooser's button along the bottom. It moves and sizes itself
// from its caption and edges, so it sees every proposed rectangle and docks
// at a screen edge, where it slides away and back (mini_mode_docking.h). The
// trading module creates the one window hidden (MakeMiniModeWindow); it is
// shown and hidden only through ShowMiniMode, its back button and the hub.
// UI thread only.
#include "platform/paint/gdi_rect.h"
#include "platform/window_message.h"
#include "shell/mini_account_summary.h"
#include "shell/mini_mode_docking.h"
#include "shell/mini_quote_grid.h"
#include "trade/hub/trading_module.h"

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <utility>

class CPngButtonEx;
namespace CtrlDll {
class CGridCtrl2;
}
namespace platform {
class IdTimers;
}
namespace paint {
class Dc;
}

// What the window asks of the frame, the hub and the account pages: one
// seam, so tests can record it. The default reaches the real ones.
class IMiniModeCalls {
public:
    virtual ~IMiniModeCalls() = default;
    virtual QWidget* MainWindow();
    virtual bool HubExists();
    // The hub's switch: records the mini-mode flag and shows or hides its
    // windows; false when it refused (a foreign dialog is open).
    virtual bool SwitchHubMiniMode(bool on);
    // The frame's close procedure (question, tray or exit).
    virtual void CloseMainFrame();
    virtual void SwitchDemoToReal();
    virtual void OpenAccountMenuLink(const QString& caption);
    virtual void DockTradePanel();
    // The product chooser, modal over the window.
    virtual void RunProductChooser(QWidget* parent);
    // The order dialog of a quote code, side 0 buy or 1 sell.
    virtual void OpenOrderDialog(int32_t codeId, int side);
    virtual void ShowProductSpecification(int32_t codeId);
    // The hub's refresh of the trade views (this window's grid among them).
    virtual void RefreshTradeViews();
};
IMiniModeCalls* GetMiniModeCalls();  // never null
void SetMiniModeCalls(IMiniModeCalls* calls);

class CDlgMiniMode : public platform::MessageWindow<QWidget>, public IMiniModeWindow {
public:
    static constexpr int kWidth = 240, kHeight = 560;
    static constexpr int kGridId = 6003;
    static constexpr int kCloseId = 6500, kMinimizeId = 6501, kBackId = 6502, kFiguresId = 6503, kSwitchId = 6504,
                         kExpandId = 6505, kChooserId = 6506, kTradePanelId = 6507;
    static constexpr uint32_t kMsgClose = platform::WM_USER + 2101, kMsgMinimize = platform::WM_USER + 2102,
                              kMsgBack = platform::WM_USER + 2103, kMsgFigures = platform::WM_USER + 2104,
                              kMsgSwitch = platform::WM_USER + 2105, kMsgExpand = platform::WM_USER + 2106,
                              kMsgChooser = platform::WM_USER + 2107, kMsgTradePanel = platform::WM_USER + 2108;
    static constexpr int kWatchTimer = 1, kSlideTimer = 2;
    static constexpr int kGridTopExpanded = 227, kGridTopCollapsed = 107;

    // Hidden, without a task-bar entry; `owner` is the main window it is
    // centred on at the first switch.
    explicit CDlgMiniMode(QWidget* owner);
    ~CDlgMiniMode() override;
    // The one window of the process; null before it is made.
    static CDlgMiniMode* Instance();

    // Observers, icon, habits, grid, figures, buttons, title and size.
    bool OnInitDialog();

    // IMiniModeWindow
    void SetShown(bool shown) override;
    bool IsShown() const override { return isVisible(); }
    void RefreshCustomProductList() override;
    void NotifySwitchAccount() override;
    void RefreshAccountInfo() override;
    int OnDataUpdate(int code, intptr_t lParam) override;
    void ApplyMiniModeSkin() override;

    // Enters or leaves mini mode: a task-bar entry from now on, the switch,
    // then the summary and the grid refreshed. False, with nothing changed,
    // when the hub refuses to enter.
    bool ShowMiniMode(bool on);
    bool SwitchMode(bool on);
    void OnHideFiguresButton();
    void ToggleSummaryExpanded();

    // Docking: the handlers the mouse and the timers run, public so tests
    // can drive them with a fixed screen and injected ticks. Rectangles are
    // in the screen's own coordinates.
    void OnTimer(int id);
    MiniHitZone OnNcHitTest(QPoint client);
    paint::Rect OnMoving(paint::Rect proposed);
    paint::Rect OnSizing(int side, paint::Rect proposed);
    // The window's rectangle in the screen's coordinates, and setting it.
    paint::Rect WindowRect() const;
    void MoveTo(const paint::Rect& rect);
    void SetScreenForTesting(const QRect& geometry, const QRect& available);
    void SetCursorSourceForTesting(std::function<QPoint()> cursor) { m_cursor = std::move(cursor); }
    static void ResetFirstShowForTesting();

    bool Expanded() const { return m_bExpanded; }
    // How often the product list was refilled (the quote grid's refreshes).
    int ProductListRefreshes() const { return m_nProductRefreshes; }
    bool FiguresHidden() const { return m_bFiguresHidden; }
    const MiniAccountSummary& Summary() const { return m_summary; }
    const MiniDockState& DockState() const { return m_dock; }
    bool TimerActive(int id) const;
    int GridTop() const;
    CtrlDll::CGridCtrl2* Grid() const { return m_grid; }
    MiniQuoteGrid* QuoteGrid() const { return m_quoteGrid.get(); }
    CPngButtonEx* Button(int id) const;
    // The image each image button shows now (resource id and state count).
    std::pair<int, int> ButtonImage(int id) const;

    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadIcon();
    void LoadLogo(bool white);
    void SetButtonImage(int id, int image, int states);
    void ApplyButtonImages();
    void Layout();
    void BackToWorkspace();
    void CentreAtFirstSwitch();
    void ShowWithoutActivating(bool on);
    void DrawSummaryBands(paint::Dc& dc) const;
    void DrawSummaryTexts(paint::Dc& dc) const;
    paint::Rect RowRect(int row, bool value) const;
    QRect ScreenGeometry() const;
    QRect AvailableGeometry() const;
    QPoint CursorPos() const;
    bool DockingActive() const;
    bool WhiteSkin() const;

    QPointer<QWidget> m_owner;
    CtrlDll::CGridCtrl2* m_grid = nullptr;
    std::unique_ptr<MiniQuoteGrid> m_quoteGrid;
    std::map<int, CPngButtonEx*> m_buttons;
    std::map<int, std::pair<int, int>> m_buttonImages;
    bool m_bExpanded = true;
    bool m_bFiguresHidden = false;
    MiniAccountSummary m_summary;
    QFont m_titleFont, m_labelFont, m_valueFont, m_gridFont;
    QImage m_logo;
    bool m_bLogoShown = true;
    bool m_bAppWindow = false;  // the task-bar entry, from the first ShowMiniMode on
    bool m_bTopmost = false;    // stays on top from the first slide on
    int m_nProductRefreshes = 0;

    MiniDockState m_dock;
    std::unique_ptr<platform::IdTimers> m_timers;
    std::function<QPoint()> m_cursor;
    QRect m_testScreen, m_testAvailable;
    // A drag of the caption or an edge in progress.
    enum class Drag { None, Move, Size } m_drag = Drag::None;
    int m_dragSide = 0;
    QPoint m_dragStart;
    paint::Rect m_dragRect;
};

// The trading module's factory: the window made and initialised, hidden.
std::unique_ptr<IMiniModeWindow> MakeMiniModeWindow(QObject* owner);
// Enters or leaves mini mode on the one window; nothing without it.
bool ShowMiniMode(bool on);
