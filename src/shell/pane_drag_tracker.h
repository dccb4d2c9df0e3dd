#pragma once
// Dragging the trade panel out of the bottom band and back. The frame owns
// one CPaneDragTracker with three translucent windows: the floating window
// the panel floats in (CDragWnd), the dock marker near the frame's bottom
// (CDragAimWnd) and the preview of the docked place (CDragShadowWnd). The
// tracker looks at every event the frame's filter sees and never eats one:
// a press on the panel's drag handle starts a drag, moves carry the
// floating window and show marker and preview, a release over the marker
// docks. It never moves the panel itself: it posts msg::TradePanelLayout to
// the pane manager, which does. UI thread only.
#include "platform/window_message.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QWidget>

class CPaneManager;
class CSkinButton;
class QEvent;

class CDragWnd : public platform::MessageWindow<QWidget> {
public:
    static constexpr int kTitleHeight = 30;
    // Posted to re-lay out the pane and the buttons.
    static constexpr uint32_t WM_SIZE = 0x0005;
    static constexpr int kFloatButtonId = 20002, kCloseButtonId = 20003;
    static constexpr uint32_t kFloatButtonMessage = platform::WM_USER + 1901;
    static constexpr uint32_t kCloseButtonMessage = platform::WM_USER + 1902;
    static constexpr int kButtonBitmap = 507, kLightButtonBitmapKind = 17;
    static constexpr int kTextTitle = 63503;
    static constexpr int kMinWidth = 1130, kMinCompactHeight = 320, kMinHeight = 420;
    static constexpr int kResizeBorder = 4;

    explicit CDragWnd(QWidget* parent = nullptr);
    ~CDragWnd() override;

    // Makes the window with its two buttons, hidden; false without a parent.
    bool CreateFloatWindow(QWidget* parent);
    // Makes the pane float here (paneRect in screen coordinates; an empty
    // one keeps the size). Nothing for a null pane or while one floats.
    void AttachPane(QWidget* pane, const QRect& paneRect);
    // Forgets the pane and hides; it stays hidden until a pane comes back.
    void DetachPane();
    void UpdateSkin();
    QWidget* HostedPane() const { return m_pPane; }
    QSize MinimumTrackingSize() const;
    void CentreOnOwner();
    CSkinButton* FloatButton() const { return m_pFloatButton; }
    CSkinButton* CloseButton() const { return m_pCloseButton; }
    // Refused while the may-show flag is 0.
    void setVisible(bool visible) override;

    int m_bCompact = 1;
    int m_bMayShow = 1;

    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    Qt::Edges ResizeEdges(const QPoint& pos) const;
    void ApplyMinimumSize();
    void LayoutChildren();

    QPointer<QWidget> m_pPane;
    CSkinButton* m_pFloatButton = nullptr;
    CSkinButton* m_pCloseButton = nullptr;
    QImage m_buttonBitmap;
    QFont m_titleFont;
    bool m_bCreated = false;
};

// The dock marker: a strip of bitmap 512 with the marker 511 in its middle.
class CDragAimWnd : public QWidget {
public:
    static constexpr int kMarkerBitmap = 511, kPatternBitmap = 512;
    static constexpr int kMarkerWidth = 28;
    static constexpr double kOpacity = 180.0 / 255.0;
    explicit CDragAimWnd(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_marker;
    QImage m_pattern;
};

// The preview of the docked place: a translucent blue rectangle.
class CDragShadowWnd : public QWidget {
public:
    static constexpr uint32_t kColour = 0xFF9632;  // COLORREF
    static constexpr double kOpacity = 50.0 / 255.0;
    explicit CDragShadowWnd(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class CPaneDragTracker {
public:
    static constexpr int kFloatDistance = 3;
    static constexpr int kBottomGap = 20, kPreviewHeight = 300, kMarkerHeight = 59;

    CPaneDragTracker() = default;
    ~CPaneDragTracker();
    CPaneDragTracker(const CPaneDragTracker&) = delete;
    CPaneDragTracker& operator=(const CPaneDragTracker&) = delete;

    // Makes the three windows over the frame and gives the manager the
    // floating window; false when the floating window cannot be made.
    bool Create(QWidget* frame, CPaneManager* manager);
    // Every event the frame's filter sees; never eats one (always true).
    bool TrackMouseMessage(QObject* watched, QEvent* event, QWidget* handle);
    // Marker and preview over the frame's bottom, after it moved or resized.
    void Reposition();
    void PostFloat();
    void PostDock(QWidget* pane);

    CDragWnd* FloatWindow() const { return m_pFloat; }
    CDragAimWnd* AimWindow() const { return m_pAim; }
    CDragShadowWnd* ShadowWindow() const { return m_pShadow; }
    bool IsDragging() const { return m_bDragging != 0; }
    QPoint GrabPoint() const { return m_ptGrab; }

private:
    void OnPress(QObject* watched, const QPoint& p, QWidget* handle);
    void OnMove(const QPoint& p);
    void OnRelease(const QPoint& p, QWidget* handle);

    QPointer<QWidget> m_pFrame;
    QPointer<CPaneManager> m_pManager;
    QPointer<CDragWnd> m_pFloat;
    QPointer<CDragAimWnd> m_pAim;
    QPointer<CDragShadowWnd> m_pShadow;
    int m_bDragging = 0;
    QPoint m_ptGrab;
    QPoint m_ptPress;  // a drag from the docked pane: where it started
    bool m_bShadowShown = false;
};
