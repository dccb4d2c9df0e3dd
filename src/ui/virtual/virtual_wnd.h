#pragma once
// A windowless pane: a plain object that a CVirtualScreen places in its tree,
// paints in layers and feeds with input, timer, scroll and private-message
// events. The owner creates and destroys the pane; the host never deletes it
// and it must outlive its host. Points and rectangles the host passes are in
// the pane's local coordinates (origin at its top-left corner). UI thread only.

#include "platform/window_message.h"

#include <cstdint>

class CVirtualScreen;
class QEvent;
class QWidget;
namespace paint {
class Dc;
}

class CVirtualWnd {
public:
    virtual ~CVirtualWnd() = default;

    virtual void Create(CVirtualScreen* host, int width, int height);
    virtual void Detach();
    virtual void OnSize(int width, int height);
    // layer >= 0: the layer's surface; -1: the overlay pass on the window.
    virtual void OnDraw(int layer, paint::Dc* dc);
    virtual bool WantsFocus();
    // Non-zero when the pane set the cursor (CVirtualScreen::SetCursorShape).
    virtual bool OnSetCursor(int x, int y);
    virtual void OnMouseEnter();
    virtual void OnMouseLeave();
    virtual void OnMouseMove(int x, int y);
    virtual void OnMouseWheel(int delta);
    virtual void OnLButtonDblClk(int x, int y);
    virtual void OnLButtonDown(int x, int y);
    virtual void OnLButtonUp(int x, int y);
    virtual void OnRButtonDown(int x, int y);
    virtual void OnRButtonUp(int x, int y);
    virtual void OnKeyUp(uint32_t key);
    virtual void OnKeyDown(uint32_t key);
    virtual void OnChar(uint32_t code);
    virtual void OnScroll(uint32_t controlId, int position);
    virtual void OnTimer(uint32_t localId);
    virtual void OnMessage(uint32_t message, platform::WPARAM wParam, platform::LPARAM lParam);
    // An event about to reach an attached control; true consumes it.
    virtual bool PreTranslateMessage(QWidget* control, QEvent* event);
    // A notification of an attached control (BN_CLICKED, CBN_SELCHANGE, ...);
    // true when handled.
    virtual bool OnCmdMsg(uint32_t controlId, int code);
};

class CVirtualButtonEventHandler {
public:
    virtual ~CVirtualButtonEventHandler() = default;
    virtual void OnButtonClicked(int id) = 0;
};

class CVirtualSplitterWndEventHandler {
public:
    virtual ~CVirtualSplitterWndEventHandler() = default;
    virtual void OnSplitterMoved(int id) = 0;
};

// Notification codes attached controls report through OnCmdMsg.
namespace vnotify {
constexpr int BN_CLICKED = 0;
constexpr int CBN_SELCHANGE = 1;
constexpr int CBN_EDITCHANGE = 5;
constexpr int EN_CHANGE = 0x0300;
}  // namespace vnotify

// Scroll codes of attached scroll bars.
namespace vscroll {
constexpr int SB_LINEUP = 0;
constexpr int SB_LINEDOWN = 1;
constexpr int SB_PAGEUP = 2;
constexpr int SB_PAGEDOWN = 3;
constexpr int SB_THUMBPOSITION = 4;
constexpr int SB_THUMBTRACK = 5;
constexpr int SB_TOP = 6;
constexpr int SB_BOTTOM = 7;
constexpr int SB_ENDSCROLL = 8;
}  // namespace vscroll

// The virtual-key code of a Qt key (0 when it has none).
uint32_t VirtualKeyFromQtKey(int key);
