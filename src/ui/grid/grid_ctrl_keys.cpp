// The grid's keyboard: moving the focus cell (Tab included, while the grid
// handles it), the clipboard keys, and characters or input-method text that
// start an edit.
#include "ui/grid/grid_ctrl.h"

#include "ui/grid/in_place_edit.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>

namespace {

constexpr uint32_t kKeyF2 = 113;

}  // namespace

// Works out the target cell first, then updates selection, focus and scrolling in that order.
// OnEditorNotify also calls it, to carry on from a finished edit.
void CGridCtrl::OnKeyDown(int key, Qt::KeyboardModifiers mods)
{
    if (!m_idCurrentCell.IsValid())
        return;
    const bool ctrl = mods & Qt::ControlModifier, shift = mods & Qt::ShiftModifier;
    if (ctrl) {
        switch (key) {
        case Qt::Key_C:
        case Qt::Key_Insert: OnEditCopy(); return;
        case Qt::Key_A: OnEditSelectAll(); return;
        case Qt::Key_V: OnEditPaste(); return;
        case Qt::Key_X: OnEditCut(); return;
        // The plus of the main keyboard is not taken: it leaves this switch and ends in the
        // default case of the one below.
        case Qt::Key_Plus:
            if (mods & Qt::KeypadModifier) {
                AutoSizeColumns();
                update();
                return;
            }
            break;
        default: break;
        }
    }
    if (shift && key == Qt::Key_Insert) {
        OnEditPaste();
        return;
    }
    const CCellID cur = m_idCurrentCell;
    CCellID next = cur;
    // Finds the next row that is not hidden, or -1. With one fixed row and row 3 at height 0,
    // stepping down from 2 gives 4, and stepping up from 1 gives -1 because row 0 is fixed.
    auto nextRow = [this](int from, int step) {
        for (int r = from + step; r >= m_nFixedRows && r < m_nRows; r += step)
            if (GetRowHeight(r) > 0)
                return r;
        return -1;
    };
    auto nextCol = [this](int from, int step) {
        for (int c = from + step; c >= m_nFixedCols && c < m_nCols; c += step)
            if (GetColumnWidth(c) > 0)
                return c;
        return -1;
    };
    int scroll = -1;  // the line scroll in the key's direction, when the cell is not fully visible
    bool vertical = true;
    switch (key) {
    case Qt::Key_Down:
        // With no row further on, the target stays the current cell, but the scroll code is still
        // set, so a partly visible cell is brought into view.
        if (int r = nextRow(cur.row, 1); r >= 0)
            next.row = r;
        scroll = SB_LINEDOWN;
        break;
    case Qt::Key_Up:
        if (int r = nextRow(cur.row, -1); r >= 0)
            next.row = r;
        scroll = SB_LINEUP;
        break;
    case Qt::Key_Right:
        if (int c = nextCol(cur.col, 1); c >= 0)
            next.col = c;
        scroll = SB_LINEDOWN, vertical = false;
        break;
    case Qt::Key_Left:
        if (int c = nextCol(cur.col, -1); c >= 0)
            next.col = c;
        scroll = SB_LINEUP, vertical = false;
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Shift with Tab goes back just like Backtab, so both forms of the key press are covered.
        if (key == Qt::Key_Tab && !shift) {
            if (m_bLeaveOnTab) {
                platform::SendWindowMessage(parent(), gridmsg::WM_NEXTDLGCTL, 0, 0);
                focusNextChild();
                return;
            }
            // In a grid of four columns with one fixed, Tab from row 2, column 3 finds no column
            // to the right and goes to row 3, column 1. From the last cell neither search succeeds
            // and the focus stays.
            if (int c = nextCol(cur.col, 1); c >= 0) {
                next.col = c;
                scroll = SB_LINEDOWN, vertical = false;
            } else if (int r = nextRow(cur.row, 1); r >= 0) {
                next.row = r;
                // Starting one before the first data column lets the search test that column too.
                // The max turns -1, when all data columns are hidden, into a usable index.
                next.col = std::max(0, nextCol(m_nFixedCols - 1, 1));
                scroll = SB_LINEDOWN;
                if (m_bOwnHorzBar)
                    OnHScroll(SB_TOP);
            }
        } else {
            if (int c = nextCol(cur.col, -1); c >= 0) {
                next.col = c;
                scroll = SB_LINEUP, vertical = false;
            } else if (int r = nextRow(cur.row, -1); r >= 0) {
                next.row = r;
                next.col = std::max(0, nextCol(m_nCols, -1));
                scroll = SB_LINEUP;
                if (m_bOwnHorzBar)
                    OnHScroll(SB_BOTTOM);
            }
        }
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        // The page is scrolled first, and the focus then moves by as many rows as the top row did.
        // If the top goes from 10 to 25, a focus at row 12 lands on 27. No change means the view
        // was already at its end, so the focus goes to the first or last data row.
        const int before = GetTopleftNonFixedCell(true).row;
        OnVScroll(key == Qt::Key_PageUp ? SB_PAGEUP : SB_PAGEDOWN);
        const int change = GetTopleftNonFixedCell(true).row - before;
        if (change != 0)
            next.row = std::clamp(cur.row + change, m_nFixedRows, m_nRows - 1);
        else
            next.row = key == Qt::Key_PageUp ? m_nFixedRows : m_nRows - 1;
        break;
    }
    case Qt::Key_Home:
    case Qt::Key_End: {
        const bool home = key == Qt::Key_Home;
        // Without Ctrl the row stays and only the column changes.
        if (ctrl) {
            OnVScroll(home ? SB_TOP : SB_BOTTOM);
            next.row = home ? m_nFixedRows : m_nRows - 1;
        }
        OnHScroll(home ? SB_TOP : SB_BOTTOM);
        const int c = home ? nextCol(m_nFixedCols - 1, 1) : nextCol(m_nCols, -1);
        if (c >= 0)
            next.col = c;
        const int step = home ? 1 : -1;
        // Hidden rows are passed inwards, down for Home and up for End. If all of them are hidden
        // the loop runs out of the data rows, which the clamp below corrects.
        while (next.row >= m_nFixedRows && next.row < m_nRows && GetRowHeight(next.row) <= 0)
            next.row += step;
        next.row = std::clamp(next.row, m_nFixedRows, m_nRows - 1);
        break;
    }
    case Qt::Key_Delete: CutSelectedText(); return;
    case Qt::Key_F2: OnEditCell(cur.row, cur.col, QPoint(), kKeyF2); return;
    default: return;
    }
    if (!next.IsValid())
        return;
    // Selection changes only for a real move and not during a mouse gesture; focus and scrolling
    // below happen in either case.
    if (next != cur && m_MouseMode == MOUSE_NOTHING) {
        m_PrevSelectedCellMap.clear();
        // OnSelecting works by the mouse mode, so a selecting mode is set for the call and taken
        // back afterwards.
        m_MouseMode = m_bListMode ? MOUSE_SELECT_ROW : MOUSE_SELECT_CELLS;
        // Shift keeps the start cell, so the selection extends from it. Tab is excepted, since its
        // Shift means direction.
        if (!shift || key == Qt::Key_Tab || key == Qt::Key_Backtab)
            m_SelectionStartCell = next;
        SetFocusCell(next.row, next.col);
        SendMessageToParent(next.row, next.col, gridmsg::NmItemChanging);
        OnSelecting(next);
        SendMessageToParent(next.row, next.col, gridmsg::NmItemChanged);
        m_MouseMode = MOUSE_NOTHING;
    }
    SetFocusCell(next.row, next.col);
    // Paging, Home and End leave scroll at -1 because they have scrolled already. The others move
    // one line here, and EnsureVisible does whatever is still needed.
    if (!IsCellFullyVisible(next.row, next.col) && scroll >= 0) {
        if (vertical)
            OnVScroll(scroll);
        else
            OnHScroll(scroll);
        update();
    }
    EnsureVisible(next.row, next.col);
    OnVScroll(SB_ENDSCROLL);
}

// Whether the cell can be edited is left to OnEditCell. With m_bHandleTabKey set, a Tab character
// is dropped, because that key moves the focus.
void CGridCtrl::OnChar(uint32_t ch, Qt::KeyboardModifiers mods)
{
    if ((mods & (Qt::ControlModifier | Qt::AltModifier)) || m_MouseMode != MOUSE_NOTHING || ch == gridkey::Escape)
        return;
    if (ch == gridkey::Tab && m_bHandleTabKey)
        return;
    OnEditCell(m_idCurrentCell.row, m_idCurrentCell.col, QPoint(), ch);
}

// The order of the tests matters: movement keys, then Enter, then Ctrl combinations, then text.
// Text is reached only without Ctrl, so shortcuts do not type into a cell.
void CGridCtrl::keyPressEvent(QKeyEvent* e)
{
    const int key = e->key();
    switch (key) {
    case Qt::Key_Down:
    case Qt::Key_Up:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Delete:
    case Qt::Key_F2:
    case Qt::Key_Insert:
        OnKeyDown(key, e->modifiers());
        e->accept();
        return;
    default: break;
    }
    // Enter on a data cell that does not edit is the cell's action for the
    // owner; the key then goes on as before.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !(e->modifiers() & Qt::ControlModifier) &&
        m_idCurrentCell.IsValid() && m_idCurrentCell.row >= m_nFixedRows &&
        !IsCellEditable(m_idCurrentCell.row, m_idCurrentCell.col))
        SendMessageToParent(m_idCurrentCell.row, m_idCurrentCell.col, gridmsg::NmCellAction);
    if (e->modifiers() & Qt::ControlModifier) {
        if (key == Qt::Key_C || key == Qt::Key_A || key == Qt::Key_V || key == Qt::Key_X ||
            (key == Qt::Key_Plus && (e->modifiers() & Qt::KeypadModifier))) {
            OnKeyDown(key, e->modifiers());
            e->accept();
            return;
        }
        // An ignored key event goes on to the parent widget, which leaves other Ctrl shortcuts
        // usable there.
        e->ignore();
        return;
    }
    const QString text = e->text();
    if (!text.isEmpty() && m_idCurrentCell.IsValid()) {
        // The first UTF-16 unit opens the editor and the remainder follows as a key event: for
        // "ab", "a" starts the edit and "b" is sent on.
        OnChar(text.at(0).unicode(), e->modifiers());
        // The rest of a composed key press goes to the editor it opened.
        if (text.size() > 1)
            if (CGridCellBase* cell = GetCell(m_idCurrentCell.row, m_idCurrentCell.col); cell && cell->GetEditWnd()) {
                // Key code 0 and no modifiers make the event carry nothing but text.
                QKeyEvent rest(QEvent::KeyPress, 0, Qt::NoModifier, text.mid(1));
                QCoreApplication::sendEvent(cell->GetEditWnd(), &rest);
            }
        e->accept();
        return;
    }
    e->ignore();
}

// Only committed text starts an edit. Composition that has not been committed has an empty commit
// string and is ignored.
void CGridCtrl::inputMethodEvent(QInputMethodEvent* e)
{
    const QString text = e->commitString();
    if (text.isEmpty() || !m_idCurrentCell.IsValid() || m_MouseMode != MOUSE_NOTHING) {
        e->ignore();
        return;
    }
    // Goes past OnChar, which is why the mouse mode is tested above.
    OnEditCell(m_idCurrentCell.row, m_idCurrentCell.col, QPoint(), text.at(0).unicode());
    if (text.size() > 1)
        if (CGridCellBase* cell = GetCell(m_idCurrentCell.row, m_idCurrentCell.col); cell && cell->GetEditWnd()) {
            // The remainder is passed as committed text, so the editor receives it by the same
            // route as its own input-method text.
            QInputMethodEvent rest;
            rest.setCommitString(text.mid(1));
            QCoreApplication::sendEvent(cell->GetEditWnd(), &rest);
        }
    e->accept();
}
