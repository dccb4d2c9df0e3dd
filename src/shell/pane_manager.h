#pragma once
// CPaneManager: the main view's band window that holds the trade panel when
// it is docked below the page, and the one place that decides where the
// panel lives: docked here, floating in the drag tracker's floating window,
// or closed. Everyone who wants the panel moved posts it
// msg::TradePanelLayout (WM_USER+620) with a code; after each move it tells
// the panel its new state (notice 133) and gives the view's bottom band its
// height. One instance, reached through GetPaneManager(). UI thread only.
#include "platform/window_message.h"
#include "shell/bottom_pane.h"
#include "trade/hub/trading_module.h"

#include <QPointer>
#include <QRect>
#include <QSize>

class CDragWnd;
class CMainView;

class CPaneManager : public platform::MessageWindow<IBottomPane> {
public:
    // The codes of msg::TradePanelLayout.
    static constexpr int kCodeFloat = 1, kCodeDock = 2, kCodeClose = 3, kCodeReskin = 180;
    // The notice code (msg::Notify) that tells the panel its state.
    static constexpr int kNoticePaneState = 133;
    static constexpr int kControlId = 1;
    static constexpr int kNormalHeight = 420, kCompactHeight = 220, kTrackWidth = 1130;

    explicit CPaneManager(QWidget* parent = nullptr);
    ~CPaneManager() override;

    // Creates the manager as the view's band window; null without a view.
    static CPaneManager* Create(CMainView* view);

    int State() const override { return m_nState; }
    void SetCompactHeight(int height) override { m_sizeCompact.setHeight(height); }

    // Given by the drag tracker when it is created.
    void SetFloatWindow(CDragWnd* wnd);
    CDragWnd* FloatWindow() const;
    QWidget* HostedPane() const { return m_pPane; }

    void FloatPane(QWidget* pane);
    void DockPane(QWidget* pane);
    void UndockFromView();
    // The minimum size of the docked band: compact or normal.
    QSize MinimumTrackingSize() const { return m_bCompact ? m_sizeCompact : m_sizeNormal; }

    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;

    QRect m_rcSaved;  // screen coordinates
    int m_nState = kDocked;
    int m_nPrevState = kDocked;
    int m_bCompact = 1;
    QSize m_sizeNormal{kTrackWidth, kNormalHeight};
    QSize m_sizeCompact{kTrackWidth, kCompactHeight};

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnLayoutRequest(int code, QWidget* pane);
    void PostStateNotice(int state);
    void ClosePane();
    // The panel of a request: the registered trade panel, else null.
    QWidget* RequestPane(platform::LPARAM lParam) const;

    QPointer<QWidget> m_pPane;
    QPointer<CDragWnd> m_pFloatWnd;
};

// The pane manager, or null while none exists.
CPaneManager* GetPaneManager();

// The floating window's frame beyond its client area, plus the 30-pixel
// title band in height; (0, 0) before the drag tracker made the window.
QSize GetPaneFrameExtra();

// The floating size remembered for the user ([IndentInfo] FloatWidth and
// FloatHeight), raised to the floating window's minimum tracking size
// (1130 x 420, or 1130 x 320 when compact). The trade panel sizes its
// floating window by it.
QSize StoredFloatSize(bool compact);

// The trade panel registers the child on which a press starts a drag (its
// header strip); the handle's parent is the trade panel. Requests name the
// panel only by identity: any other lParam is ignored. Null unregisters.
void SetTradePanelDragHandle(QWidget* handle);
QWidget* TradePanelDragHandle();
QWidget* RegisteredTradePanel();

// The trading module's view of the pane manager (TradingModuleSetup::layoutWindow).
class PaneManagerLayoutWindow : public ITradePanelLayoutWindow {
public:
    QObject* Window() override;
    int State() override;
};
