#pragma once
// The one real window behind a tree of windowless panes: it keeps the panes'
// rectangles and visibility, a stack of client-sized back buffers (layers)
// with dirty regions, composes and paints them, finds the pane under the
// pointer and routes input, timers, scroll bars, control notifications and
// private messages to the panes. Real child controls can be attached to a
// pane; one tool tip follows the pane under the pointer. UI thread only.

#include "platform/paint/dc.h"
#include "platform/paint/gdi_rect.h"
#include "platform/window_message.h"
#include "ui/controls/title_tip.h"

#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

class CVirtualWnd;
namespace platform {
class IdTimers;
}

struct VirtualChildControl;

struct VirtualWndNode {
    CVirtualWnd* pane = nullptr;
    VirtualWndNode* parent = nullptr;
    paint::Rect rect;
    bool visible = false;
    std::vector<VirtualWndNode*> children;  // newest first
    std::vector<std::unique_ptr<VirtualChildControl>> controls;  // attach order
    std::map<QWidget*, VirtualChildControl*> controlByWindow;
    std::map<uint32_t, int> localToHostTimer;
    std::map<int, uint32_t> hostToLocalTimer;
};

struct VirtualChildControl {
    VirtualWndNode* node = nullptr;
    QPointer<QWidget> control;
    uint32_t id = 0;
    paint::Rect rect;  // pane-local
    bool visible = false;
    QString tipText;
};

// Pixels of a layer: 32-bit rows top-down (Format_RGB32; a pane writing
// pixels sets the top byte to 0xFF).
struct VirtualLayerInfo {
    uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int reserved1 = 0;
    int reserved2 = 0;
};

class CVirtualScreen : public platform::MessageWindow<QWidget> {
public:
    explicit CVirtualScreen(QWidget* parent = nullptr);
    ~CVirtualScreen() override;

    void AddVirtualWnd(CVirtualWnd* pane, CVirtualWnd* parent, bool visible, const paint::Rect& rect);
    void MoveVirtualWnd(CVirtualWnd* pane, const paint::Rect& rect);
    void ShowVirtualWnd(CVirtualWnd* pane, bool show);
    void SetFocusWnd(CVirtualWnd* pane);
    CVirtualWnd* GetFocusWnd() const;
    void CreateLayer(int index);
    void InvalidateVirtualWnd(int layer, CVirtualWnd* pane, const paint::Rect* rect = nullptr);
    bool IsWindowDirty(int layer, CVirtualWnd* pane, const paint::Rect* rect = nullptr) const;
    // Repaints the window over the pane's rectangle (pane-local) from the
    // composed layers and the overlay pass, dirtying no layer: for feedback
    // that the panes draw in OnDraw(-1) from their own state.
    void InvalidateOverlay(CVirtualWnd* pane, const paint::Rect& rect);
    void GetLayerInfo(int layer, VirtualLayerInfo* info);
    bool HasLayers() const { return !m_layers.empty(); }
    paint::Rect GetVirtualWndRect(CVirtualWnd* pane) const;
    QPoint VirtualToHost(CVirtualWnd* pane, QPoint point) const;
    QPoint HostToVirtual(CVirtualWnd* pane, QPoint point) const;
    // A drawing context clipped to the pane's visible rectangle with its
    // origin at the pane's; -1 draws over the window's picture.
    paint::Dc* GetLayerDC(int layer, CVirtualWnd* pane);
    void ReleaseLayerDC(int layer, paint::Dc* dc);
    int SetVirtualTimer(CVirtualWnd* pane, uint32_t localId, int periodMs);
    void RegisterPrivateMessage(CVirtualWnd* pane, uint32_t& message);
    void AttachChildControl(CVirtualWnd* pane, QWidget* control, uint32_t id, bool visible, const QString& tip,
                            const paint::Rect& rect);
    void MoveChildControl(CVirtualWnd* pane, QWidget* control, const paint::Rect& rect);
    void UpdateTipText(const QString& text);
    QString TipText() const { return m_tipText; }

    QPoint GetVirtualWndOffset(CVirtualWnd* pane) const;
    paint::Rect GetVisibleRect(CVirtualWnd* pane) const;
    bool IsVirtualWndVisible(CVirtualWnd* pane) const;
    void InvalidateLayerRect(int layer, const paint::Rect& rect);
    bool IsLayerRectDirty(int layer, const paint::Rect& rect) const;
    // For OnSetCursor: the cursor the pane wants.
    void SetCursorShape(Qt::CursorShape shape);
    void SetCursor(const QCursor& cursor);

    CtrlDll3::CTitleTip* TitleTip() { return &m_titleTip; }

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    struct Layer {
        int index = 0;
        QImage image;
        int useCount = 0;
        std::unique_ptr<paint::Dc> dc;
        QRegion dirty;
        std::vector<QRect> rects;
    };

    VirtualWndNode* NodeOf(CVirtualWnd* pane) const;
    Layer* FindLayer(int index);
    const Layer* FindLayer(int index) const;
    QPoint Offset(const VirtualWndNode* node) const;
    paint::Rect VisibleRect(const VirtualWndNode* node) const;
    bool IsVisible(const VirtualWndNode* node) const;
    VirtualWndNode* HitTest(QPoint point) const;
    VirtualWndNode* HitTestIn(const std::vector<VirtualWndNode*>& list, QPoint point) const;
    void DrawLayerPanes(Layer& layer, QPainter& painter, const std::vector<VirtualWndNode*>& list);
    void DrawOverlayPanes(QPainter& painter, const std::vector<VirtualWndNode*>& list);
    void MoveChildControls(VirtualWndNode* node);
    void ShowChildControls(VirtualWndNode* node);
    void PlaceControl(VirtualChildControl* c);
    void WireControl(VirtualChildControl* c);
    void OnScrollAction(VirtualChildControl* c, int action);
    void UpdateCursor(QPoint point);
    void EndPointer(bool clearTracking);
    void OnHostTimer(int hostId);
    void OnCommand(uint32_t id, int code);
    static bool Contains(const paint::Rect& r, QPoint p) { return r.Contains(p); }

    std::vector<std::unique_ptr<VirtualWndNode>> m_nodes;
    std::unordered_map<CVirtualWnd*, VirtualWndNode*> m_nodeOf;
    std::vector<VirtualWndNode*> m_roots;  // newest first
    VirtualWndNode* m_pressed = nullptr;
    VirtualWndNode* m_lastClick = nullptr;
    VirtualWndNode* m_focus = nullptr;
    VirtualWndNode* m_hover = nullptr;
    std::map<uint32_t, VirtualChildControl*> m_controlById;
    std::map<int, VirtualWndNode*> m_timerNode;
    int m_nextTimerId = 1;
    std::unique_ptr<platform::IdTimers> m_timers;
    std::map<uint32_t, VirtualWndNode*> m_privateMessages;
    uint32_t m_privateBound = platform::WM_USER;
    bool m_tracking = false;
    bool m_inside = false;
    bool m_leftDown = false;
    bool m_rightDown = false;
    QPoint m_lastPoint{-1, -1};
    std::vector<Layer> m_layers;  // ascending index
    int m_lowestDirty = -1;
    // Drawing straight on the window: kept over the picture until a paint
    // that was not asked for by it covers the place again.
    QImage m_screen;
    QRegion m_screenFresh;
    std::unique_ptr<paint::Dc> m_screenDc;
    int m_screenUse = 0;
    QString m_tipText;
    CtrlDll3::CTitleTip m_titleTip;
};
