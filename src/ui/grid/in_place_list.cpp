/*
 * Opens a combo box over a grid cell, fills it from the cell's text and the key that opened it,
 * and hands the result back once. Return, Tab and Escape go through Leave, which notes the key and
 * moves the focus away; losing the focus in another way reaches EndEdit straight from
 * focusOutEvent. Both routes can meet in one closing, so m_bEnded lets only the first of them
 * notify the owner. The object deletes itself later through the event loop, so callers must not
 * keep a plain pointer to it.
 */
#include "ui/grid/in_place_list.h"

#include "ui/grid/combo_edit.h"
#include "ui/grid/in_place_edit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <QKeyEvent>
#include <QLineEdit>

CInPlaceList::CInPlaceList(QWidget* parent, const QRect& rect, bool dropList, int id, int row, int col,
                           COLORREF textClr, COLORREF backClr, const QStringList& options, const QString& initText,
                           uint32_t firstChar, QObject* owner)
    : CTradeCombobox(parent, id),
      m_owner(owner ? owner : parent),
      m_nRow(row),
      m_nCol(col),
      m_sInitText(initText),
      m_crForeClr(textClr),
      m_crBackClr(backClr)
{
    // Set up for prices.
    m_bNumeric = true;
    // The number settings must be in place before the options are added and the first character is
    // inserted, as both can change the text and so run the base class checks.
    m_bDecimalPoint = true;
    m_nDecimals = 2;
    m_dMax = 9999.0;
    m_dMin = 0.0;
    setEditable(!dropList);
    // The base constructor made the box editable with a standard edit part; this one takes its
    // place, and the combo box owns it from here on.
    if (!dropList)
        setLineEdit(new CComboEdit(this));
    setMaxVisibleItems(4);
    setGeometry(rect);
    if (parent)
        setFont(parent->font());
    addItems(options);
    const int at = findText(initText);
    if (at >= 0) {
        setCurrentIndex(at);
    } else if (lineEdit()) {
        // A text that isn't among the options goes in unchecked. It is also stored as the last
        // valid text, so a refused first keystroke brings it back.
        PutText(initText);
        SetLastValidText(lineEdit()->text());
    }
    show();
    setFocus();
    if (QLineEdit* edit = lineEdit()) {
        // Mouse, Return and Back keep the text and put the cursor at its end. Back then also
        // deletes one character, so "12.5" opens as "12.".
        if (firstChar == gridkey::LButton || firstChar == gridkey::Return || firstChar == gridkey::Back) {
            edit->end(false);
            if (firstChar == gridkey::Back)
                edit->backspace();
        } else if (firstChar >= gridkey::Prior && firstChar <= gridkey::Down) {
            edit->selectAll();
        } else {
            // Any other key replaces the whole text: "7" typed over "12.50" gives "7". The
            // insertion is checked like normal typing.
            edit->selectAll();
            edit->insert(QString(QChar(static_cast<char16_t>(firstChar))));
        }
    }
    // Opened by the mouse, the options drop down; typed keys stay with the edit part.
    if (firstChar == gridkey::LButton)
        showPopup();
}

void CInPlaceList::Leave(uint32_t key)
{
    // The key must be stored before the focus moves, because setFocus can run focusOutEvent, and
    // with it EndEdit, before it returns. The EndEdit call below then does nothing; it is needed
    // when no focus change took place.
    m_nLastKey = key;
    if (parentWidget())
        parentWidget()->setFocus();
    EndEdit();
}

void CInPlaceList::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        setEditText(m_sInitText);
        // Escape notifies the owner as well, which can tell a cancelled edit by the key it gets.
        Leave(gridkey::Escape);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Leave(gridkey::Return);
        return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        Leave(gridkey::Tab);
        return;
    default:
        CTradeCombobox::keyPressEvent(e);
    }
}

bool CInPlaceList::event(QEvent* e)
{
    // Tab ends the edit rather than moving the focus on.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            // QWidget::event uses Tab to move along the focus chain before keyPressEvent sees it,
            // so the key is passed on by hand here and marked as handled.
            keyPressEvent(k);
            return true;
        }
    }
    return CTradeCombobox::event(e);
}

void CInPlaceList::focusOutEvent(QFocusEvent* e)
{
    CTradeCombobox::focusOutEvent(e);
    // The open drop-down list takes the focus without ending the edit.
    if (view() && view()->isVisible())
        return;
    EndEdit();
}

void CInPlaceList::Abandon()
{
    // Set before hide(), since hiding a focused widget makes it lose the focus, and focusOutEvent
    // would otherwise notify the owner.
    m_bEnded = true;
    hide();
    deleteLater();
}

void CInPlaceList::EndEdit()
{
    bool& guard = GridEndEditGuard();
    // The guard stops a nested call while the owner is being notified, for example when its
    // reaction moves the focus. m_bEnded stops later calls for this editor.
    if (guard || m_bEnded)
        return;
    guard = true;
    m_bEnded = true;
    // The key is 0 when the edit ended through loss of focus alone.
    SendGridEditNotify(m_owner, this, GetDlgCtrlID(), m_nRow, m_nCol, gridnotify::EndLabelEdit, currentText(),
                       m_nLastKey);
    guard = false;
    hide();
    deleteLater();
}

int CInPlaceList::GetCorrectDropWidth() const
{
    const QFontMetrics fm(font());
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, fm.horizontalAdvance(itemText(i)));
    const int scroll = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // With a widest option of 60 pixels, a 17 pixel scroll bar and a 7 pixel "0" the result is 84;
    // an option of 190 would give 214 and is held at 200.
    return std::min(200, widest + scroll + fm.horizontalAdvance(QLatin1Char('0')));
}

void CInPlaceList::showPopup()
{
    if (view())
        view()->setMinimumWidth(GetCorrectDropWidth());
    CTradeCombobox::showPopup();
}
