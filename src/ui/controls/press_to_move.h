#pragma once
// A press moves a frameless window: through the window system when it can,
// otherwise by following the pointer until the release. UI thread only.

#include <QPoint>

class QMouseEvent;
class QWidget;

class PressToMove {
public:
    // A left press starts the move; other buttons are ignored.
    void Press(QWidget* window, QMouseEvent* event);
    // While following the pointer, moves the window with it.
    void Move(QWidget* window, QMouseEvent* event) const;
    void Release() { m_bDragging = false; }
    // True while the window follows the pointer (no system move).
    bool IsDragging() const { return m_bDragging; }

private:
    bool m_bDragging = false;
    QPoint m_offset;
};
