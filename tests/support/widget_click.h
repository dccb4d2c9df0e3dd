#pragma once
// Real left clicks on a widget, delivered as mouse events, followed by the
// notices they post.

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPoint>
#include <QWidget>

namespace test_input {

// A left click at a point of the widget, then the posted notices.
inline void Click(QWidget* widget, QPoint point)
{
    const QPointF at(point);
    const QPointF global = widget->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
    QCoreApplication::processEvents();
}

// A left click in the middle of the widget.
inline void Click(QWidget* widget) { Click(widget, QPoint(widget->width() / 2, widget->height() / 2)); }

}  // namespace test_input
