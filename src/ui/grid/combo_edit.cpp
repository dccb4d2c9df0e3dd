/*
 * Divides the keys between the line edit and the list that owns it. Keys that end or steer the
 * edit go to the list's ListKey, the rest to QLineEdit, and losing the focus elsewhere calls
 * EndEdit.
 */
#include "ui/grid/combo_edit.h"

#include "ui/grid/in_place_list.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>

CComboEdit::CComboEdit(CInPlaceList* list) : QLineEdit(list), m_pList(list) {}

void CComboEdit::keyPressEvent(QKeyEvent* e)
{
    if (e->modifiers() & Qt::AltModifier)
        return;  // system characters are swallowed
    switch (e->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        if (e->modifiers() & Qt::ControlModifier) {
            m_pList->ListKey(e);
            return;
        }
        // Without Ctrl these keys stay with the line edit, so Left and Right move the text cursor.
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        m_pList->ListKey(e);
        return;
    default: break;
    }
    QLineEdit::keyPressEvent(e);
}

bool CComboEdit::event(QEvent* e)
{
    // Tab ends the edit rather than moving the focus on.
    if (e->type() == QEvent::KeyPress) {
        // Caught here because QWidget::event would use Tab to change the focus before
        // keyPressEvent saw it. Returning true stops that.
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            keyPressEvent(k);
            return true;
        }
    }
    return QLineEdit::event(e);
}

void CComboEdit::focusOutEvent(QFocusEvent* e)
{
    // The base goes first, so the line edit has finished its own focus handling before EndEdit
    // runs.
    QLineEdit::focusOutEvent(e);
    // The list's own drop-down takes the focus without ending the edit.
    const QWidget* now = QApplication::focusWidget();
    if ((m_pList->view() && m_pList->view()->isVisible()) || now == m_pList)
        return;
    m_pList->EndEdit();
}
