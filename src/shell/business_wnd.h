#pragma once
// IBusinessWnd: a pane of the workspace page. It is a child window of the
// main view and a leaf of the page's layout tree at once. The quote list,
// the chart view, the tick list and the chart tool strip derive from it; a
// plain one is the empty pane.
//
// Every pane tells the main view what the user asked of it by posting the
// page command (msg::PageCommand, code in wParam, the pane in lParam): its
// caption button maximises or restores, Esc goes back, the view commands
// change its kind. The main view checks that the pane named in lParam is
// still on its page before it acts. UI thread only.

#include "platform/window_message.h"
#include "shell/page_param.h"
#include "ui/virtual/tree_node.h"

#include <QFont>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <vector>

class CPngButtonEx;
class CSkinButton;

// Page commands (wParam of msg::PageCommand).
namespace page_cmd {
constexpr int Close = 0, Maximize = 1, Restore = 2, SplitHorizontal = 3, SplitVertical = 4, QuoteWindow = 5, KLine = 6,
              TimeSharing = 7, Tick = 8, Kind3 = 9, Kind4 = 10, Back = 11, QuoteList = 12;
}

class IBusinessWnd : public platform::MessageWindow<QWidget>, public ITreeNode {
public:
    static constexpr int kWindowId = 100;
    static constexpr int kCaptionButtonId = 5100;
    static constexpr int kCloseButtonId = 20001;
    static constexpr uint32_t kRefreshIntervalMs = 5000;
    static constexpr uint32_t WM_COMMAND = 0x0111;
    static constexpr uint32_t WM_KEYDOWN = 0x0100;

    explicit IBusinessWnd(CSeparateBar* parentNode = nullptr);
    ~IBusinessWnd() override;

    // Creates the window as a child of parent over rect: caption buttons
    // and skin. False (nothing shown) without a parent or when created.
    bool Create(QWidget* parent, const QRect& rect, int id = kWindowId);
    // Created and not yet destroyed: the window handle of the pane.
    bool HasHandle() const { return m_bCreated; }
    int WindowId() const { return m_nWindowId; }
    // Panes in the order they were constructed (the page's linked map keeps this order).
    uint64_t CreationSerial() const { return m_serial; }

    // 0 empty pane, 1 quote list, 2 chart view, 12 tick list, 13 tool strip.
    virtual int GetType() { return 0; }
    // A new record of the pane's state; the caller owns it.
    virtual PageParamPtr GetPageParam();
    // Applies a record (null: nothing); the caller keeps it. Views call this
    // base first and then read their own part.
    virtual void SetPageParam(const PageParam* record);
    // 1 when a data refresh may run now (at most one per 5 s), else 0.
    virtual int CanRefresh();
    // Reloads the caption button for the skin and the maximised state.
    virtual void UpdateSkin();
    // Keys for this control of the view stay with it, not the hot keys.
    virtual bool KeepsKey(QObject* receiver)
    {
        (void)receiver;
        return false;
    }

    // Layout tree.
    int IsLeaf() override { return 1; }
    void Layout() override;
    int Show(int showCommand) override;
    int Size() override;
    int Serialize(std::span<uint8_t> out, int* counter) override;
    int Activate() override;

    // Makes wnd the active pane (null clears it) and returns the previous
    // one. Activating the active pane again does nothing unless it is a
    // chart view.
    static IBusinessWnd* Activate(IBusinessWnd* wnd);

    // Posts the page command to the main view with this pane.
    void PostPageCommand(int code);

    // Back stack of the pane's earlier views, newest last; moves with the
    // pane when it is replaced.
    std::vector<PageParamPtr>& BackStack() { return m_backStack; }

    // The clock the refresh throttle reads (platform::TickCount); tests
    // put a fake one in.
    using TickSource = uint32_t (*)();
    static void SetTickSourceForTesting(TickSource source);

    QRect CaptionRect(int index) const { return index >= 0 && index < 2 ? m_rcCaption[index] : QRect(); }
    CPngButtonEx* CaptionButton() const { return m_pMaxButton; }

    int m_bMaximized = 0;
    int m_bLinked = 0;
    int m_bShowCaptionButton = 1;
    int m_bDrawBorder = 1;
    int m_bActiveHighlight = 0;
    uint32_t m_dwLastRefresh = 0;
    // The quote list's drop marker while a cell is dragged.
    bool m_bDropMarker = false;
    QPoint m_ptMarkFrom;
    QPoint m_ptMarkTo;

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    // Commands of every pane; true when handled.
    virtual bool OnCommand(int id);
    // Draws the view's own content over the background, under the border.
    virtual void PaintView(QPainter& painter) { (void)painter; }

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void childEvent(QChildEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QFont m_font;

private:
    void PlaceCaption();
    int CaptionAt(const QPoint& p) const;
    void WatchDescendants(QObject* object);

    bool m_bCreated = false;
    int m_nWindowId = 0;
    uint64_t m_serial = 0;
    CPngButtonEx* m_pMaxButton = nullptr;
    CSkinButton* m_pCloseButton = nullptr;
    QRect m_rcCaption[2];
    int m_nHover = -1;
    int m_nPressed = -1;
    bool m_bTracking = false;
    std::vector<PageParamPtr> m_backStack;
};

// The active pane, or null.
IBusinessWnd* ActiveBusinessWnd();
