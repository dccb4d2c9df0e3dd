/*
 * Runs one edit of a cell from the opening key to the closing notification. The constructor puts
 * in the initial text and then acts on that key. Afterwards typed and input-method characters are
 * filtered by Passes, and text changes not made by PutText go to OnTextChanged, which keeps
 * m_strLastValid as the text to fall back to. LeaveToParent and focusOutEvent both lead to
 * EndEdit, where m_bEnded lets the owner hear of the end only once.
 */
#include "ui/grid/in_place_edit.h"

#include "ui/grid/in_place_edit_checks.h"
#include "ui/grid/num_spin_ctrl.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTimer>

namespace gridkey {

uint32_t FromQtKey(int key)
{
    switch (key) {
    case Qt::Key_Backspace: return Back;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return Return;
    case Qt::Key_Escape: return Escape;
    case Qt::Key_Space: return Space;
    case Qt::Key_PageUp: return Prior;
    case Qt::Key_PageDown: return Next;
    case Qt::Key_End: return End;
    case Qt::Key_Home: return Home;
    case Qt::Key_Left: return Left;
    case Qt::Key_Up: return Up;
    case Qt::Key_Right: return Right;
    case Qt::Key_Down: return Down;
    default: return 0;
    }
}

}  // namespace gridkey

bool& GridEndEditGuard()
{
    static bool guard = false;
    return guard;
}

CInPlaceEdit::CInPlaceEdit(QWidget* parent, const QRect& rect, int id, int row, int col, const QString& initText,
                           uint32_t firstChar, bool hasSpin, QObject* owner, const CellEditFormat* format)
    : QLineEdit(parent),
      m_owner(owner ? owner : parent),
      m_nId(id),
      m_nRow(row),
      m_nCol(col),
      m_sInitText(initText),
      m_bExitOnArrow(firstChar != gridkey::LButton)
{
    if (format)
        m_format = *format;
    setGeometry(rect);
    if (hasSpin) {
        m_pSpin = new CNumSpinCtrl(parent);
        m_pSpin->m_MinVal = 0.0;
        m_pSpin->m_MaxVal = 99999.0;
        m_pSpin->m_Delta = 1.0;
        m_pSpin->SetBuddy(this);
        // The spin sits inside the cell at its right edge.
        setGeometry(rect.adjusted(0, 0, -m_pSpin->width(), 0));
        // QRect::right() is the last column inside, hence the +1. For a cell at 100 that is 80
        // wide and a spin 16 wide, the editor covers 100 to 163 and the spin starts at 164.
        m_pSpin->setGeometry(rect.right() - m_pSpin->width() + 1, rect.top(), m_pSpin->width(), rect.height());
        m_pSpin->show();
    }
    if (parent)
        setFont(parent->font());
    PutText(initText, false);
    m_strLastValid = text();
    // Connected only after the initial text is in, so that text is not checked, while the
    // backspace or insert below is.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& t) { OnTextChanged(t); });
    show();
    setFocus();

    const uint32_t c = firstChar;
    if (c == gridkey::LButton || c == gridkey::Return) {
        end(false);
    } else if (c == gridkey::Back) {
        end(false);
        backspace();
    } else if (c == gridkey::Tab || c == gridkey::Space || (c >= gridkey::Prior && c <= gridkey::Down)) {
        selectAll();
    } else {
        // With everything selected, an accepted character replaces the old text; a refused one
        // leaves the old text selected.
        selectAll();
        const QChar ch(static_cast<char16_t>(c));
        if (Passes(ch))
            insert(QString(ch));
    }
}

// The spin is a child of the parent, not of this editor, so it would otherwise outlive it. If the
// parent deleted it first, the pointer is null and nothing happens.
CInPlaceEdit::~CInPlaceEdit() { delete m_pSpin.data(); }

bool CInPlaceEdit::Passes(QChar c) const { return InPlaceEditCharPasses(m_format, c); }

void CInPlaceEdit::PutText(const QString& t, bool all)
{
    // setText emits textChanged at once; the flag makes OnTextChanged ignore it, so a restored or
    // corrected text is not checked again.
    m_bSettingText = true;
    setText(t);
    m_bSettingText = false;
    if (all)
        selectAll();
}

platform::LRESULT SendGridEditNotify(QObject* owner, QObject* editor, int id, int row, int col, int code,
                                     const QString& text, uint32_t lastKey)
{
    // The record lives on this stack and only its address is sent, so the owner must copy whatever
    // it wants to keep.
    GridNotifyInfo info;
    info.hdr = {editor, id, code};
    info.item.row = row;
    info.item.col = col;
    info.item.mask = GVIF_TEXT | GVIF_PARAM;
    info.item.strText = text;
    info.item.lParam = static_cast<platform::LPARAM>(lastKey);
    return platform::SendWindowMessage(owner, gridmsg::WM_NOTIFY, static_cast<platform::WPARAM>(id),
                                       reinterpret_cast<platform::LPARAM>(&info));
}

platform::LRESULT CInPlaceEdit::Notify(int code)
{
    return SendGridEditNotify(m_owner, this, m_nId, m_nRow, m_nCol, code, text(), m_nLastKey);
}

void CInPlaceEdit::OnTextChanged(const QString& t)
{
    if (m_bSettingText)
        return;
    if (m_format.numeric) {
        const InPlaceEditVerdict v = CheckInPlaceEditNumber(m_format, t);
        if (v.kind == InPlaceEditVerdict::Restore) {
            PutText(m_strLastValid, false);
            return;
        }
        if (v.kind == InPlaceEditVerdict::Replace) {
            PutText(v.text, v.selectAll);
            // A replacement is accepted here unless the verdict wants the owner asked; then it
            // goes on to the question below, if the format has one.
            if (!v.askOwner) {
                m_strLastValid = v.text;
                return;
            }
        }
    }
    if (m_format.askOwner && Notify(gridnotify::AskText) < 0) {
        PutText(m_strLastValid, false);
        return;
    }
    // Reads the editor again rather than using t, because a replacement may have changed the text
    // since the signal.
    m_strLastValid = text();
}

void CInPlaceEdit::Grow()
{
    const int wanted = QFontMetrics(font()).horizontalAdvance(text() + QStringLiteral("  "));
    if (wanted <= width() || !parentWidget())
        return;
    // The right edge stops at the parent's: without a spin, an editor at 100 that wants 150 in a
    // parent 220 wide becomes 120 wide.
    const int right = std::min(x() + wanted, parentWidget()->width()) - (m_pSpin ? m_pSpin->width() : 0);
    resize(right - x(), height());
    if (m_pSpin)
        m_pSpin->move(x() + width(), y());
}

void CInPlaceEdit::LeaveToParent(uint32_t key)
{
    // Set before the focus moves, because the focus-out may run EndEdit at once, and that sends
    // this key. The later EndEdit call then returns on m_bEnded.
    m_nLastKey = key;
    if (parentWidget())
        parentWidget()->setFocus();
    // A parent that takes no focus (or an inactive window) sends no focus-out.
    EndEdit();
}

void CInPlaceEdit::keyPressEvent(QKeyEvent* e)
{
    const uint32_t key = gridkey::FromQtKey(e->key());
    if (e->modifiers() & Qt::AltModifier)
        return;  // system characters are swallowed
    switch (key) {
    case gridkey::Prior:
    case gridkey::Next:
    case gridkey::Left:
    case gridkey::Up:
    case gridkey::Right:
    case gridkey::Down:
        if (m_bExitOnArrow || (e->modifiers() & Qt::ControlModifier)) {
            LeaveToParent(key);
            return;
        }
        QLineEdit::keyPressEvent(e);
        return;
    case gridkey::Escape:
        // The initial text goes back first, so the owner receives it together with the Escape key
        // number.
        PutText(m_sInitText, false);
        LeaveToParent(gridkey::Escape);
        return;
    case gridkey::Tab:
    case gridkey::Return:
        LeaveToParent(key);
        return;
    default:
        break;
    }
    const QString typed = e->text();
    if (!typed.isEmpty() && !(e->modifiers() & Qt::ControlModifier)) {
        // Backspace is tested as character 8 whatever text the event carries. Keys without text,
        // such as Home, skip the test.
        const QChar c = key == gridkey::Back ? QChar(0x08) : typed.at(0);
        if (!Passes(c))
            return;
    }
    QLineEdit::keyPressEvent(e);
    Grow();
}

void CInPlaceEdit::inputMethodEvent(QInputMethodEvent* e)
{
    QString commit;
    for (QChar c : e->commitString())
        if (Passes(c))
            commit += c;
    if (commit != e->commitString()) {
        // The event is rebuilt only when a character was dropped, and it keeps the preedit text
        // and the replacement range so that the composition carries on correctly.
        QInputMethodEvent filtered(e->preeditString(), e->attributes());
        filtered.setCommitString(commit, e->replacementStart(), e->replacementLength());
        QLineEdit::inputMethodEvent(&filtered);
    } else {
        QLineEdit::inputMethodEvent(e);
    }
    Grow();
}

bool CInPlaceEdit::event(QEvent* e)
{
    // The editor handles Tab itself rather than letting focus traversal take it.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            keyPressEvent(k);
            return true;
        }
    }
    return QLineEdit::event(e);
}

void CInPlaceEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    // A click that gives the spin the focus is not the end of the edit: the editor takes the focus
    // back and stays open.
    if (m_pSpin && QApplication::focusWidget() == m_pSpin) {
        setFocus();
        return;
    }
    EndEdit();
}

void CInPlaceEdit::Abandon()
{
    // Set before hiding, because hiding a focused editor can cause a focus-out, and EndEdit would
    // then notify the owner.
    m_bEnded = true;
    hide();
    if (m_pSpin)
        m_pSpin->hide();
    deleteLater();
}

void CInPlaceEdit::EndEdit()
{
    bool& guard = GridEndEditGuard();
    if (guard || m_bEnded)
        return;
    // Both flags are set before the owner is called: its handler may move the focus and so reach
    // EndEdit again, here or in another editor, and that call must return at once.
    guard = true;
    m_bEnded = true;
    Notify(gridnotify::EndLabelEdit);
    guard = false;
    hide();
    if (m_pSpin)
        m_pSpin->hide();
    // Deletion waits for the event loop because a key or focus handler of this editor may still be
    // running further up the stack.
    deleteLater();
}
