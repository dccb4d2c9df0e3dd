#pragma once
// Drives the order dialog by real input, as a trader would: clicks on its
// controls, text typed into its edits, Enter to submit; the posted notices
// of the controls are delivered before each call returns. Shared by
// the window probe's orders commands and the end-to-end tests.
#include "orders/gui/order_dialog.h"
#include "ui/grid/grid_ctrl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace order_dialog_driver {

inline void Deliver()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// A left click at a point of the widget (and a double click after it when twice).
inline void ClickAt(QWidget* w, QPointF at, bool twice = false)
{
    const QPointF global = w->mapToGlobal(at);
    QMouseEvent move(QEvent::MouseMove, at, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
    if (twice) {
        QMouseEvent dbl(QEvent::MouseButtonDblClick, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &dbl);
        QApplication::sendEvent(w, &release);
    }
    Deliver();
}

inline void Click(QWidget* w) { ClickAt(w, QPointF(w->width() / 2.0, w->height() / 2.0)); }

// A left click (or a double click) at the middle of a grid cell.
inline void ClickCell(CGridCtrl* grid, int row, int col, bool twice = false)
{
    paint::Rect r;
    if (!grid->GetCellRect(row, col, r))
        return;
    ClickAt(grid, QPointF((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0), twice);
}

inline void Key(QWidget* w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

// The edit's text replaced by typing: select all, then one key per character.
inline void Type(CTradeEdit2* edit, const QString& text)
{
    edit->setFocus(Qt::OtherFocusReason);
    Key(edit, Qt::Key_A, Qt::ControlModifier);
    Key(edit, Qt::Key_Delete);
    for (const QChar c : text)
        Key(edit, c.isDigit() ? Qt::Key_0 + c.digitValue() : c == QLatin1Char('.') ? Qt::Key_Period : Qt::Key_unknown,
            Qt::NoModifier, QString(c));
    Deliver();
}

inline void PressEnter(QWidget& dlg)
{
    QWidget* target = QApplication::focusWidget();
    Key(target && dlg.isAncestorOf(target) ? target : &dlg, Qt::Key_Return);
    Deliver();
}

// The stop section opened and a stop level typed into its box's edit.
inline void SetStop(CDlgOdd& dlg, bool takeProfit, const QString& level)
{
    if (!dlg.Expanded())
        Click(dlg.ToggleButton());
    CMySkinCheckBox* box = dlg.StopBox(takeProfit);
    if (!box->m_nCheck)
        Click(box);
    Type(dlg.Edit(takeProfit ? OrderEdit::TakeProfit : OrderEdit::StopLoss), level);
}

}  // namespace order_dialog_driver
