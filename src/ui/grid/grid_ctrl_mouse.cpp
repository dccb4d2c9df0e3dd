// The grid's mouse gestures: selection by press and drag, row and column
// sizing with a tracking line, check boxes, clicks and double clicks told to
// the owner, and the start of editing by the mouse.
#include "ui/grid/grid_ctrl.h"

#include "ui/grid/in_place_edit.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace {

// GetTextRect narrows the rectangle it is given, so a copy is passed and the caller's cell
// rectangle stays whole. All four edges count as inside.
bool InTextArea(CGridCellBase* cell, const paint::Rect& cellRect, QPoint p)
{
    paint::Rect text = cellRect;
    cell->GetTextRect(text);
    return p.x() >= text.left && p.x() <= text.right && p.y() >= text.top && p.y() <= text.bottom;
}

}  // namespace

// Returns the column whose right edge is under the pointer, or -1. With a capture range of 3 and
// column 5 from x = 100 to 180, x = 102 gives column 4, whose right edge is at 100, and x = 178
// gives column 5.
int CGridCtrl::OverColumnDivider(QPoint p)
{
    if (p.y() < 0 || p.y() >= GetFixedRowHeight())
        return -1;  // columns are sized on their header
    const CCellID cell = GetCellFromPt(p);
    QPoint origin;
    int col = -1;
    if (cell.col >= 0 && GetCellOrigin(cell.row >= 0 ? cell.row : 0, cell.col, origin)) {
        const int right = origin.x() + GetColumnWidth(cell.col);
        if (p.x() - origin.x() < kResizeCaptureRange && cell.col > 0)
            col = cell.col - 1;
        else if (right - p.x() <= kResizeCaptureRange)
            col = cell.col;
    } else if (cell.col < 0 && m_nCols > 0) {
        // Past the last column: its right edge may still be within reach.
        const int right = std::min(GetVirtualWidth() - m_nHScrollPos, ClientWidth());
        if (std::abs(p.x() - right) <= kResizeCaptureRange)
            col = m_nCols - 1;
    }
    if (col < 0)
        return -1;
    // A hidden column shares its edge with the visible one to its left. Unless hidden columns may
    // be pulled open, the divider is passed to that visible column; the walk stops at column 0.
    if (!m_bHiddenColUnhide)
        while (col > 0 && GetColumnWidth(col) == 0)
            --col;
    return col;
}

// The counterpart for rows: just below a row's top edge the row above is meant. Below the last row
// there is no cell and the result is -1.
int CGridCtrl::OverRowDivider(QPoint p)
{
    if (p.x() < 0 || p.x() >= GetFixedColumnWidth())
        return -1;  // rows are sized on their fixed column
    const CCellID cell = GetCellFromPt(p);
    QPoint origin;
    int row = -1;
    if (cell.row >= 0 && GetCellOrigin(cell.row, cell.col >= 0 ? cell.col : 0, origin)) {
        const int bottom = origin.y() + GetRowHeight(cell.row);
        if (p.y() - origin.y() < kResizeCaptureRange && cell.row > 0)
            row = cell.row - 1;
        else if (bottom - p.y() <= kResizeCaptureRange)
            row = cell.row;
    }
    if (row < 0)
        return -1;
    // Hidden rows hand their divider to the nearest visible row above, unless they may be pulled
    // open.
    if (!m_bHiddenRowUnhide)
        while (row > 0 && GetRowHeight(row) == 0)
            --row;
    return row;
}

// Any mode that is not about a divider goes back to the inherited cursor.
void CGridCtrl::SetModeCursor(int mode)
{
    if (mode == MOUSE_OVER_COL_DIVIDE || mode == MOUSE_SIZING_COL)
        setCursor(Qt::SizeHorCursor);
    else if (mode == MOUSE_OVER_ROW_DIVIDE || mode == MOUSE_SIZING_ROW)
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
}

// The sizing line is a thin child drawn over the cells, not inverted pixels.
void CGridCtrl::ShowTrackLine(bool vertical, int at)
{
    // Created on first use and then kept. As a child of the grid it is deleted with it.
    if (!m_pTrackLine) {
        m_pTrackLine = new QWidget(this);
        m_pTrackLine->setObjectName(QStringLiteral("grid_track_line"));
        // Without this the line would lie under the pointer and take the mouse events that the
        // sizing drag depends on.
        m_pTrackLine->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A plain QWidget child does not paint its own background by default; this makes the
        // palette colour below show.
        m_pTrackLine->setAutoFillBackground(true);
        QPalette pal = m_pTrackLine->palette();
        pal.setColor(QPalette::Window, QColor(128, 128, 128));
        m_pTrackLine->setPalette(pal);
    }
    // The line is two pixels wide around the position: at 50 it covers 49 and 50.
    if (vertical)
        m_pTrackLine->setGeometry(at - 1, 0, 2, ClientHeight());
    else
        m_pTrackLine->setGeometry(0, at - 1, ClientWidth(), 2);
    m_pTrackLine->show();
    // Keeps the line above the grid's other children.
    m_pTrackLine->raise();
}

void CGridCtrl::HideTrackLine()
{
    if (m_pTrackLine)
        m_pTrackLine->hide();
}

bool CGridCtrl::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::KeyPress: {
        // Tab stays in the grid while it moves between cells.
        auto* k = static_cast<QKeyEvent*>(e);
        if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && m_bHandleTabKey &&
            !(k->modifiers() & Qt::ControlModifier)) {
            // Handled before the base class, whose own Tab handling would move the focus to
            // another widget. With Ctrl, Tab is left to it.
            keyPressEvent(k);
            return true;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(e);
        // True ends the event here; false lets the base class see the move as well.
        if (OnMouseMoveGesture(m->position().toPoint(), m->buttons(), m->modifiers()))
            return true;
        break;
    }
    case QEvent::Leave:
        if (m_pRowDragHandler && m_pRowDragHandler->IsDragging()) {
            // Cleared before the drags are ended, so an UngrabMouse or WindowDeactivate that
            // follows finds nothing left for OnCaptureLost to do.
            m_bCapture = false;
            m_timers.Kill(kTimerAutoScroll);
            EndColumnDrag(QCursor::pos(), false);
            EndHandedRowDrag(mapFromGlobal(QCursor::pos()));
        }
        break;
    case QEvent::UngrabMouse:
    case QEvent::WindowDeactivate:
        OnCaptureLost();
        break;
    default:
        break;
    }
    return platform::MessageWindow<QWidget>::event(e);
}

// Runs when the mouse grab or the window's activation is lost. It acts only while a press has set
// m_bCapture, and stops the auto-scroll timer, which would otherwise go on without a release.
void CGridCtrl::OnCaptureLost()
{
    if (!m_bCapture)
        return;
    m_timers.Kill(kTimerAutoScroll);
    EndColumnDrag(QCursor::pos(), true);
}

void CGridCtrl::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (e->button() == Qt::LeftButton)
        OnLButtonDown(p, e->modifiers());
    else if (e->button() == Qt::RightButton)
        OnRButtonDown(p);
    e->accept();
}

void CGridCtrl::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (e->button() == Qt::LeftButton)
        OnLButtonUp(p, e->modifiers());
    else if (e->button() == Qt::RightButton)
        OnRButtonUp(p);
    e->accept();
}

void CGridCtrl::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        OnLButtonDblClk(e->position().toPoint(), e->modifiers());
    e->accept();
}

// Decides what the press begins: an edit on release, a change of selection, sizing, or a header or
// row drag. The choice is kept in m_MouseMode, and the move and release handlers continue from it.
void CGridCtrl::OnLButtonDown(QPoint point, Qt::KeyboardModifiers mods)
{
    setFocus(Qt::MouseFocusReason);
    m_LeftClickDownPoint = point;
    m_bLMouseButtonDown = true;
    // State left from the previous press must go first: the release reads m_bColumnMovedByDrag to
    // tell a click from a drag.
    m_nPendingReorderCol = -1;
    m_bColumnMovedByDrag = false;
    m_LeftClickDownCell = GetCellFromPt(point);
    if (!m_LeftClickDownCell.IsValid()) {
        // A press outside the cells leaves m_LeftClickDownCell invalid, and the release then
        // reports no click.
        m_LastMousePoint = point;
        return;
    }
    const bool shift = mods & Qt::ShiftModifier, ctrl = mods & Qt::ControlModifier;
    // Shift keeps the start of the selection, or takes the focus cell when there is none. A plain
    // press starts anew at the pressed cell.
    if (shift) {
        if (!m_SelectionStartCell.IsValid())
            m_SelectionStartCell = m_idCurrentCell;
    } else {
        m_SelectionStartCell = m_LeftClickDownCell;
    }
    // An open edit is ended before the pressed cell is looked up and acted on.
    EndEditing();
    const CCellID down = m_LeftClickDownCell;
    CGridCellBase* cell = GetCell(down.row, down.col);
    paint::Rect cellRect;
    bool inText = false;
    if (cell && GetCellRect(down.row, down.col, cellRect)) {
        cell->OnClickDown(this, cellRect);
        inText = InTextArea(cell, cellRect, point);
    }
    // The press only selects; the editor opens on release, from OnLButtonUp. Returning here means
    // that m_bCapture stays unset and no selecting drag or auto-scroll starts.
    if (!m_bDoubleClickEdit && !ctrl && inText && IsCellEditable(down.row, down.col)) {
        SetFocusCell(down.row, down.col);
        if (m_bListMode)
            SelectRows(down);
        else
            SelectCells(down);
        m_MouseMode = MOUSE_PREPARE_EDIT;
        m_LastMousePoint = point;
        return;
    }
    if (IsCellSelected(down.row, down.col)) {
        SetFocusCell(down.row, down.col);
        // Ctrl on a selected cell is complete in itself: it returns before a selecting mode or the
        // timer is set. In list mode the whole row is meant, with its fixed columns if those can
        // be selected.
        if (ctrl) {
            SetFocusCell(down.row, down.col);
            const int colMin = m_bFixedColumnSelection ? 0 : m_nFixedCols;
            if (m_bListMode)
                SetSelectedRange(down.row, colMin, down.row, m_nCols - 1, false, false);
            else
                SetSelectedRange(down.row, down.col, down.row, down.col, false, false);
            m_LastMousePoint = point;
            return;
        }
    }
    // A press in the header takes the focus away from the cells, but taking hold of a divider does
    // not.
    if (m_MouseMode != MOUSE_OVER_COL_DIVIDE && m_MouseMode != MOUSE_OVER_ROW_DIVIDE && down.row < m_nFixedRows)
        SetFocusCell(-1, -1);
    m_bCapture = true;
    // Hovering normally sets the divider mode. It is worked out here too, for a press that had no
    // move before it.
    if (m_MouseMode == MOUSE_NOTHING) {
        if (m_bAllowColResize && OverColumnDivider(point) >= 0)
            m_MouseMode = MOUSE_OVER_COL_DIVIDE;
        else if (m_bAllowRowResize && OverRowDivider(point) >= 0)
            m_MouseMode = MOUSE_OVER_ROW_DIVIDE;
        SetModeCursor(m_MouseMode);
    }
    // The divider is looked up again at the point of the press, which may differ from the last
    // hover. A result of -1 leads to the ordinary press below.
    if (m_MouseMode == MOUSE_OVER_COL_DIVIDE && (m_nResizeIndex = OverColumnDivider(point)) >= 0) {
        m_MouseMode = MOUSE_SIZING_COL;
        QPoint origin;
        // The column's left edge is kept, so that the release can take the new width as the
        // distance from it.
        m_nResizeOrigin = GetCellOrigin(m_nTitleRow, m_nResizeIndex, origin) ? origin.x() : 0;
        ShowTrackLine(true, point.x());
    } else if (m_MouseMode == MOUSE_OVER_ROW_DIVIDE && (m_nResizeIndex = OverRowDivider(point)) >= 0) {
        m_MouseMode = MOUSE_SIZING_ROW;
        QPoint origin;
        m_nResizeOrigin = GetCellOrigin(m_nResizeIndex, 0, origin) ? origin.y() : 0;
        ShowTrackLine(false, point.y());
    } else {
        // Without a divider under the press, the hover mode must not last, or the release and
        // later moves would take it for sizing.
        if (m_MouseMode == MOUSE_OVER_COL_DIVIDE || m_MouseMode == MOUSE_OVER_ROW_DIVIDE)
            m_MouseMode = MOUSE_NOTHING;
        SendMessageToParent(down.row, down.col, gridmsg::NmItemChanging);
        // The earlier selection is remembered only with Ctrl; otherwise the map stays empty.
        m_PrevSelectedCellMap.clear();
        if (ctrl)
            m_PrevSelectedCellMap = m_selected;
        CCellID clicked = down;
        if (down.row < m_nFixedRows && down.row >= m_nTitleRow) {
            OnFixedRowClick(clicked);
            if (m_bHeaderReorder && down.col >= m_nFixedCols) {
                ClearSelection();
                m_nPendingReorderCol = down.col;
            }
            // A header press may start moving its column.
            QPoint origin;
            // This only arms the drag. It starts in OnMouseMoveGesture, when TrackDrag accepts a
            // move, so a press without movement remains a click.
            if (m_bColumnReorder && down.col >= m_nFixedCols && cell && GetCellOrigin(down.row, down.col, origin))
                m_DragWnd.Arm(mapToGlobal(point), mapToGlobal(origin));
        } else if (down.col < m_nFixedCols) {
            OnFixedColumnClick(clicked);
        } else {
            // The mode has to be set before OnSelecting, which works by it.
            m_MouseMode = m_bListMode ? MOUSE_SELECT_ROW : MOUSE_SELECT_CELLS;
            OnSelecting(down);
            m_timers.Set(kTimerAutoScroll, kAutoScrollInterval);
            if (m_bRowDragMode) {
                // Source and target begin equal, so a release without a move reports no moved row.
                // With Shift the source is the row of the selection's start, not the pressed one.
                m_nRowDragSource = m_nRowDragTarget = m_SelectionStartCell.row;
                setCursor(m_pRowDragCursor ? *m_pRowDragCursor : QCursor(Qt::SizeVerCursor));
            }
            if (m_pRowDragHandler) {
                // The handler receives the pointer in screen coordinates and its offset within the
                // focus row.
                const paint::Rect row = GetFocusRowRect();
                m_pRowDragHandler->BeginDrag(mapToGlobal(point).x(), mapToGlobal(point).y(), point.x() - row.left,
                                             point.y() - row.top);
            }
        }
    }
    m_LastMousePoint = point;
}

void CGridCtrl::OnFixedRowClick(CCellID& cell)
{
    if (!m_bFixedRowSelection || !cell.IsValid())
        return;
    // The corner shared with the fixed columns selects everything; the rest of a fixed row selects
    // a column.
    m_MouseMode = cell.col < m_nFixedCols ? MOUSE_SELECT_ALL : MOUSE_SELECT_COL;
    OnSelecting(cell);
}

void CGridCtrl::OnFixedColumnClick(CCellID& cell)
{
    if (!m_bFixedColumnSelection || !cell.IsValid())
        return;
    // The corner again selects everything, and other cells select their row. OnRButtonDown also
    // calls this for data cells, so there a right press selects the row.
    m_MouseMode = cell.row < m_nFixedRows ? MOUSE_SELECT_ALL : MOUSE_SELECT_ROW;
    OnSelecting(cell);
}

// Gestures are tried in order: header drag, handed row drag, then the mode set by the press, and
// last the hover. True means the move was used up by a gesture.
bool CGridCtrl::OnMouseMoveGesture(QPoint point, Qt::MouseButtons buttons, Qt::KeyboardModifiers)
{
    // A header being dragged follows the mouse sideways only.
    if (m_DragWnd.m_bArmed) {
        const QPoint g = mapToGlobal(point);
        const bool wasStarted = m_DragWnd.m_bStarted;
        // Until the drag starts, the true height is passed; after that it is held at the starting
        // height, which keeps the header on its line.
        if (m_DragWnd.TrackDrag(g.x(), wasStarted ? m_DragWnd.m_ptStart.y() : g.y())) {
            if (m_DragWnd.m_bJustStarted) {
                const CCellID down = m_LeftClickDownCell;
                paint::Rect rect;
                if (GetCellRect(down.row, down.col, rect)) {
                    const QRect r(mapToGlobal(QPoint(rect.left, rect.top)), QSize(rect.Width() + 1, rect.Height() + 1));
                    m_DragWnd.PlaceAt(paint::Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1));
                    // The image is cut from a picture of the whole grid. The edges grow by one
                    // because the cell rectangle is inclusive.
                    m_DragWnd.SetDragImage(grab().toImage(), paint::Rect(rect.left, rect.top, rect.right + 1,
                                                                           rect.bottom + 1));
                }
                // The window has just been placed over its column, so the current x is applied
                // again to bring it to the pointer.
                m_DragWnd.TrackDrag(g.x(), m_DragWnd.m_ptStart.y());
            }
            // Read on release, where it keeps the drag from being reported as a header click.
            m_bColumnMovedByDrag = true;
            m_LastMousePoint = point;
            return true;
        }
    }
    if (m_pRowDragHandler && m_pRowDragHandler->IsDragging()) {
        paint::Rect row = GetFocusRowRect();
        const QPoint tl = mapToGlobal(QPoint(row.left, row.top)), br = mapToGlobal(QPoint(row.right, row.bottom));
        const QPoint g = mapToGlobal(point);
        if (m_pRowDragHandler->MoveDrag(g.x(), g.y(), tl.x(), tl.y(), br.x(), br.y())) {
            m_LastMousePoint = point;
            // Once the handler has taken the move, the grid's own auto-scroll must not run beside
            // it.
            m_timers.Kill(kTimerAutoScroll);
            return true;
        }
    }
    if (m_bLMouseButtonDown && (buttons & Qt::LeftButton)) {
        switch (m_MouseMode) {
        case MOUSE_SELECT_COL:
        case MOUSE_SELECT_ROW:
        case MOUSE_SELECT_CELLS: {
            const CCellID cell = GetCellFromPt(point);
            // Moves within the focus cell change nothing. While rows are dragged the selection
            // stays as it is, though the focus still follows.
            if (cell.IsValid() && cell != m_idCurrentCell) {
                if (!m_bRowDragMode)
                    OnSelecting(cell);
                // When cells are being selected the focus does not enter fixed rows or columns;
                // row and column selection may take it there.
                if ((cell.row >= m_nFixedRows && cell.col >= m_nFixedCols) || m_MouseMode != MOUSE_SELECT_CELLS)
                    SetFocusCell(cell.row, cell.col);
            }
            break;
        }
        case MOUSE_SIZING_ROW:
            // Qt cannot confine the pointer: the line is clamped instead.
            ShowTrackLine(false, std::clamp(point.y(), m_nResizeOrigin, std::max(m_nResizeOrigin, ClientHeight())));
            break;
        case MOUSE_SIZING_COL:
            // std::clamp needs its lower bound not to exceed the upper one, hence the max. For a
            // column starting at 500 in a client area 400 wide, the line stays at 500.
            ShowTrackLine(true, std::clamp(point.x(), m_nResizeOrigin, std::max(m_nResizeOrigin, ClientWidth())));
            break;
        default: break;
        }
        m_LastMousePoint = point;
        return true;
    }
    // With no button held, the mode only records which divider is under the pointer, and
    // OnLButtonDown starts sizing from it. The cursor changes when that record does.
    if (!(buttons & Qt::LeftButton)) {
        int mode = MOUSE_NOTHING;
        if (m_bAllowColResize && OverColumnDivider(point) >= 0)
            mode = MOUSE_OVER_COL_DIVIDE;
        else if (m_bAllowRowResize && OverRowDivider(point) >= 0)
            mode = MOUSE_OVER_ROW_DIVIDE;
        if (mode != m_MouseMode) {
            m_MouseMode = mode;
            SetModeCursor(mode);
        }
        if (m_MouseMode == MOUSE_NOTHING) {
            const CCellID id = GetCellFromPt(m_LastMousePoint);
            const CGridCellBase* cell = GetCell(id.row, id.col);
            if (cell && cell->HasHandCursor())
                setCursor(Qt::PointingHandCursor);
            else if (!m_bRowDragMode || m_nRowDragSource < 0)
                unsetCursor();
        }
    }
    m_LastMousePoint = point;
    return false;  // hover and tips follow
}

// Does nothing for cells without a check box or with a disabled one. Afterwards the header and the
// data rows of the check column are brought into line, in whichever direction applies.
void CGridCtrl::ToggleCheck(int row, int col, bool single)
{
    CGridCellBase* cell = GetCell(row, col);
    if (!cell || !cell->IsCheckBox() || cell->IsCheckDisabled())
        return;
    if (cell->GetState() & GVIS_CHECKED) {
        cell->SetStateFlag(GVIS_CHECKED, false);
    } else {
        // The other boxes are cleared only when this one is being checked, so unchecking the last
        // one may leave none.
        if (single && m_bSingleCheck && col == m_nCheckColumn) {
            for (int r = m_nFixedRows; r < m_nRows; ++r)
                if (CGridCellBase* other = GetCell(r, col); other && r != row && other->IsCheckBox())
                    other->SetStateFlag(GVIS_CHECKED, false);
            RedrawColumn(col);
        }
        cell->SetStateFlag(GVIS_CHECKED, true);
    }
    RedrawCell(row, col);
    const bool checked = cell->GetState() & GVIS_CHECKED;
    // A box in the fixed rows passes its new state to each data row.
    if (col == m_nCheckColumn && row < m_nFixedRows) {
        for (int r = m_nFixedRows; r < m_nRows; ++r)
            SetItemCheck(r, col, checked);
        RedrawColumn(col);
    } else if (col == m_nCheckColumn) {
        // A data box may complete or break "all checked", so the header is worked out anew.
        UpdateHeaderCheck(col);
    }
}

void CGridCtrl::UpdateHeaderCheck(int col)
{
    if (m_nFixedRows <= 0)
        return;
    // The header box is the one in the last fixed row, directly above the data.
    CGridCellBase* header = GetCell(m_nFixedRows - 1, col);
    if (header && header->IsCheckBox()) {
        header->SetStateFlag(GVIS_CHECKED, AreAllItemsChecked());
        RedrawCell(m_nFixedRows - 1, col);
    }
}

// Finishes what the press began, by mode, and then does the work common to most releases: row
// drop, capture, click messages and focus. The sorting header click is the one branch that cleans
// up for itself and returns early.
void CGridCtrl::OnLButtonUp(QPoint point, Qt::KeyboardModifiers)
{
    bool endedColumnSizing = false;
    // A header drag ends first: it decides whether the release is a header click.
    if (m_DragWnd.m_bArmed)
        EndColumnDrag(mapToGlobal(point), true);
    if (m_MouseMode == MOUSE_PREPARE_EDIT) {
        QPoint origin;
        GetCellOrigin(m_idCurrentCell.row, m_idCurrentCell.col, origin);
        // The editor gets the click relative to the cell's corner. The focus cell is the pressed
        // one, set when the mode was prepared.
        OnEditCell(m_idCurrentCell.row, m_idCurrentCell.col, point - origin, gridkey::LButton);
    } else if (m_MouseMode == MOUSE_SIZING_COL) {
        HideTrackLine();
        const int col = m_nResizeIndex;
        // A release on the very point of the press is a click on the divider and leaves the width
        // alone. Resizability is looked up through m_colOrder, since col is a position on screen.
        if (point != m_LeftClickDownPoint && point != QPoint(0, 0) && col >= 0 && col < m_nCols &&
            m_colResizable[m_colOrder[col]]) {
            // With the left edge at 120, a release at 200 gives 80. A release at 90 gives -30,
            // which becomes 0, and then 1 where columns may not be hidden.
            int w = std::max(0, std::min(point.x(), ClientWidth()) - m_nResizeOrigin);
            if (!m_bAllowColHide)
                w = std::max(1, w);
            SetColumnWidth(col, w);
            ResetScrollBars();
            update();
            platform::SendWindowMessage(m_owner ? m_owner : parent(), gridmsg::ColumnResized,
                                        static_cast<platform::WPARAM>(col), 0);
        }
        // Set even if the width did not change, so that letting go of a divider over row 0 is not
        // also reported as a click there.
        endedColumnSizing = true;
    } else if (m_MouseMode == MOUSE_SIZING_ROW) {
        HideTrackLine();
        const int row = m_nResizeIndex;
        if (point != m_LeftClickDownPoint && point != QPoint(0, 0) && row >= 0 && row < m_nRows) {
            // The same rule as for widths: the distance from the row's top edge, at least 0, or 1
            // where rows may not be hidden.
            int h = std::max(0, std::min(point.y(), ClientHeight()) - m_nResizeOrigin);
            if (!m_bAllowRowHide)
                h = std::max(1, h);
            SetRowHeight(row, h);
            ResetScrollBars();
            update();
        }
    } else if (m_bSortOnClick && m_bLMouseButtonDown && GetCellFromPt(point) == m_LeftClickDownCell &&
               m_LeftClickDownCell.row == m_nFixedRows - 1) {
        // A header click: the owner decides what it sorts.
        m_bCapture = false;
        m_timers.Kill(kTimerAutoScroll);
        if (!m_bColumnMovedByDrag) {
            const CCellID c = m_LeftClickDownCell;
            const CGridCellBase* title = GetCell(m_nTitleRow, c.col);
            if (!title || title->GetData() <= 26)
                SendMessageToParent(c.row, c.col, gridmsg::NmClick);
        }
        m_DragWnd.EndDrag();
        if (CGridCellBase* cell = GetCell(m_LeftClickDownCell.row, m_LeftClickDownCell.col))
            cell->OnClick(this, paint::Rect());
        m_MouseMode = MOUSE_NOTHING;
        m_bLMouseButtonDown = false;
        unsetCursor();
        return;
    } else if (m_LeftClickDownCell.IsValid()) {
        const CCellID c = m_LeftClickDownCell;
        if (c.row > 0) {
            SetFocusCell(c.row, c.col);
            // Closes the change that the press announced with NmItemChanging. Row 0 is left out.
            SendMessageToParent(c.row, c.col, gridmsg::NmItemChanged);
        }
        if (m_bCheckOnClick)
            ToggleCheck(c.row, c.col, true);
    }
    if (m_bRowDragMode && m_nRowDragSource >= 0) {
        const CCellID under = GetCellFromPt(point);
        m_nRowDragTarget = under.row;
        // The owner is told only when the row was dropped on a different data row. A drop on the
        // header or outside the cells moves nothing.
        if (m_nRowDragTarget >= m_nFixedRows && m_nRowDragTarget != m_nRowDragSource)
            platform::SendWindowMessage(m_owner ? m_owner : parent(), gridmsg::RowMoved,
                                        static_cast<platform::WPARAM>(m_nRowDragSource), m_nRowDragTarget);
        if (under.IsValid())
            OnSelecting(under);
        // The source is -1 between drags; the hover code tests it before resetting the cursor.
        m_nRowDragSource = m_nRowDragTarget = -1;
    }
    if (m_bCapture) {
        m_bCapture = false;
        m_timers.Kill(kTimerAutoScroll);
        if (m_pRowDragHandler && m_pRowDragHandler->IsDragging())
            EndHandedRowDrag(point);
    }
    m_MouseMode = MOUSE_NOTHING;
    m_bLMouseButtonDown = false;
    unsetCursor();
    const CCellID down = m_LeftClickDownCell;
    if (!down.IsValid())
        return;
    const CCellID under = GetCellFromPt(point);
    // The click belongs to the cell under the release and needs that cell to count as pressed.
    // Header drags and sizing that ended over row 0 are kept out.
    if (CGridCellBase* cell = GetCell(under.row, under.col);
        cell && cell->IsPressed() && !m_bColumnMovedByDrag && !(endedColumnSizing && under.row == 0))
        SendMessageToParent(under.row, under.col, gridmsg::NmClick, 0);
    // OnClick goes to the cell where the press began, even if the button was let go over another.
    if (CGridCellBase* cell = GetCell(down.row, down.col)) {
        paint::Rect rect;
        GetCellRect(down.row, down.col, rect);
        cell->OnClick(this, paint::Rect(rect.left, rect.top, rect.right + 1, rect.bottom + 1));
    }
    if (under.IsValid())
        SetFocusCell(under.row, under.col);
    // Posted, not sent, so the owner handles it after this release has finished.
    platform::PostWindowMessage(m_owner ? m_owner : parent(), gridmsg::WM_COMMAND,
                                static_cast<platform::WPARAM>(m_nId), reinterpret_cast<platform::LPARAM>(this));
}

void CGridCtrl::OnLButtonDblClk(QPoint point, Qt::KeyboardModifiers)
{
    const CCellID cell = GetCellFromPt(point);
    // The hover mode tells that the double click is on a divider: it fits the column to its
    // contents and does not reach the cell.
    if (m_MouseMode == MOUSE_OVER_COL_DIVIDE) {
        const int col = OverColumnDivider(point);
        if (col >= 0 && m_colResizable[m_colOrder[col]]) {
            AutoSizeColumn(col, m_nAutoSizeColumnStyle);
            platform::SendWindowMessage(m_owner ? m_owner : parent(), gridmsg::ColumnResized,
                                        static_cast<platform::WPARAM>(col), 0);
        }
        update();
        return;
    }
    if (m_MouseMode == MOUSE_OVER_ROW_DIVIDE) {
        const int row = OverRowDivider(point);
        if (row >= 0)
            AutoSizeRow(row);
        update();
        return;
    }
    CGridCellBase* gridCell = GetCell(cell.row, cell.col);
    paint::Rect rect;
    const bool haveRect = gridCell && GetCellRect(cell.row, cell.col, rect);
    const bool inText = haveRect && InTextArea(gridCell, rect, point);
    // Editing by double click needs a data cell, a point inside its text and no gesture under way.
    if (m_MouseMode == MOUSE_NOTHING && m_bDoubleClickEdit && cell.row >= m_nFixedRows && cell.col >= m_nFixedCols &&
        inText && (m_LeftClickDownCell.IsValid() || m_bListMode)) {
        QPoint origin;
        GetCellOrigin(cell.row, cell.col, origin);
        OnEditCell(cell.row, cell.col, point - origin, gridkey::LButton);
    }
    if (cell.IsValid() && cell.row == m_nFixedRows - 1 && m_bSortOnClick) {
        const int id = ColumnIdAt(cell.col);
        if (id != -1 && (id != 26 || m_bAllowSortId26)) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            // Sorts by the column against the present direction. The wait cursor is a stack in Qt,
            // so each set needs its restore.
            SortItems(cell.col, !m_bAscending, 0, true);
            update();
            QApplication::restoreOverrideCursor();
        }
    }
    if (!cell.IsValid() || !gridCell)
        return;
    gridCell->OnDblClick(this, rect);
    // With checking on click, a double click elsewhere in the row toggles that row's box. On the
    // check column itself nothing more is done.
    if (m_bCheckOnClick && cell.row >= m_nFixedRows && !gridCell->IsCheckBox()) {
        const int checkCol = m_nCheckColumn >= 0 ? m_nCheckColumn : 0;
        if (cell.col != checkCol) {
            ToggleCheck(cell.row, checkCol, true);
            // ToggleCheck refreshes the header only for m_nCheckColumn. When none is set and
            // column 0 stands in, this call does it.
            UpdateHeaderCheck(checkCol);
        }
    }
    SendMessageToParent(cell.row, cell.col, gridmsg::NmDblClick);
}

void CGridCtrl::OnRButtonDown(QPoint point)
{
    m_bRMouseButtonDown = true;
    CCellID cell = GetCellFromPt(point);
    // The start cell is set even when invalid, so a right press outside the cells clears it.
    m_SelectionStartCell = cell;
    if (!cell.IsValid())
        return;
    if (cell.row == 0)
        OnFixedRowClick(cell);
    else
        OnFixedColumnClick(cell);
}

void CGridCtrl::OnRButtonUp(QPoint point)
{
    m_bRMouseButtonDown = false;
    m_MouseMode = MOUSE_NOTHING;
    // An open edit is ended before the owner is told of the right click.
    EndEditing();
    const CCellID cell = GetCellFromPt(point);
    if (!cell.IsValid()) {
        // A right click outside the cells is still reported, with -1 for both row and column.
        SendMessageToParent(-1, -1, gridmsg::NmRClick);
        return;
    }
    // The focus is cleared first, so the next call sets it from nothing even if the cell already
    // had it.
    SetFocusCell(-1, -1);
    SetFocusCell(cell.row, cell.col);
    if (CGridCellBase* gridCell = GetCell(cell.row, cell.col)) {
        paint::Rect rect;
        GetCellRect(cell.row, cell.col, rect);
        gridCell->OnRClick(this, rect);
    }
    SendMessageToParent(cell.row, cell.col, gridmsg::NmRClick);
}
