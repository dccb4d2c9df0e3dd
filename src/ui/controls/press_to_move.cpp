/*
 * Drags a window by a left press: Press asks the system to move it, and Move follows the mouse
 * only when that was not possible.
 */
#include "ui/controls/press_to_move.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

void PressToMove::Press(QWidget* window, QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (QWindow* handle = window->windowHandle(); handle && handle->startSystemMove())
        return;
    m_bDragging = true;
    // Pointer at 510 and window at 500 keep a distance of 10.
    m_offset = event->globalPosition().toPoint() - window->pos();
}

void PressToMove::Move(QWidget* window, QMouseEvent* event) const
{
    if (m_bDragging)
        window->move(event->globalPosition().toPoint() - m_offset);
}
