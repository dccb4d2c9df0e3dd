/*
 * Supplies the do-nothing defaults of a pane's event methods, so that a derived pane overrides
 * just the events it cares about. The yes/no handlers return false, meaning the event was not
 * handled, while WantsFocus returns true, so a pane accepts focus unless it says otherwise.
 * VirtualKeyFromQtKey stands apart from the class and turns Qt key values into virtual-key codes.
 */
#include "ui/virtual/virtual_wnd.h"

#include <Qt>

void CVirtualWnd::Create(CVirtualScreen*, int, int) {}
void CVirtualWnd::Detach() {}
void CVirtualWnd::OnSize(int, int) {}
void CVirtualWnd::OnDraw(int, paint::Dc*) {}
bool CVirtualWnd::WantsFocus() { return true; }
bool CVirtualWnd::OnSetCursor(int, int) { return false; }
void CVirtualWnd::OnMouseEnter() {}
void CVirtualWnd::OnMouseLeave() {}
void CVirtualWnd::OnMouseMove(int, int) {}
void CVirtualWnd::OnMouseWheel(int) {}
void CVirtualWnd::OnLButtonDblClk(int, int) {}
void CVirtualWnd::OnLButtonDown(int, int) {}
void CVirtualWnd::OnLButtonUp(int, int) {}
void CVirtualWnd::OnRButtonDown(int, int) {}
void CVirtualWnd::OnRButtonUp(int, int) {}
void CVirtualWnd::OnKeyUp(uint32_t) {}
void CVirtualWnd::OnKeyDown(uint32_t) {}
void CVirtualWnd::OnChar(uint32_t) {}
void CVirtualWnd::OnScroll(uint32_t, int) {}
void CVirtualWnd::OnTimer(uint32_t) {}
void CVirtualWnd::OnMessage(uint32_t, platform::WPARAM, platform::LPARAM) {}
bool CVirtualWnd::PreTranslateMessage(QWidget*, QEvent*) { return false; }
bool CVirtualWnd::OnCmdMsg(uint32_t, int) { return false; }

uint32_t VirtualKeyFromQtKey(int key)
{
    // Qt gives letters and digits their ASCII values, which are also their virtual-key codes, so
    // the value passes unchanged: Key_A is 0x41 in both.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<uint32_t>(key);
    // Both sets number the function keys without gaps, so the offset from F1 carries over: F5 is 4
    // past F1 and gives 0x74.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 0x70 + static_cast<uint32_t>(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab: return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Alt: return 0x12;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    // Punctuation and other unmapped keys end here, so callers must treat 0 as no key.
    default: return 0;
    }
}
