// Dragging in the grid: moving a column by its header (the drag window
// follows the mouse sideways), and ending a row handed to the owner's drag
// handler.
#include "ui/grid/grid_ctrl.h"

// Finishes drags in the grid: a header drag that reorders columns, and a row drag whose end is
// passed to m_pRowDragHandler. A column drop goes from EndColumnDrag through MoveColumn to a chain
// of SwapColumns calls, and the owner hears of it once the columns are in place. Each swap keeps
// cells, widths, column data and the number and sort columns in step.
void CGridCtrl::EndColumnDrag(QPoint globalPoint, bool drop)
{
    if (!m_DragWnd.m_bArmed)
        return;
    // Read before EndDrag, so the test below sees the drag as it was; a press that never became a
    // drag moves nothing.
    const bool started = m_DragWnd.m_bStarted;
    m_DragWnd.EndDrag();
    if (!drop || !started)
        return;
    const CCellID down = m_LeftClickDownCell;
    const CCellID at = GetCellFromPt(mapFromGlobal(globalPoint));
    if (m_MouseMode == MOUSE_SELECT_COL && m_bColumnReorder && down.row >= 0 && down.row < m_nFixedRows &&
        at.IsValid() && at.col != down.col && at.col >= m_nFixedCols) {
        MoveColumn(down.col, at.col);
        m_LeftClickDownCell.col = at.col;  // the pressed cell went with its column
        ClearSelection();
        platform::SendWindowMessage(m_owner ? m_owner : parent(), gridmsg::ColumnMoved,
                                    static_cast<platform::WPARAM>(at.col), 0);
    }
}

void CGridCtrl::MoveColumn(int from, int to)
{
    if (from < 0 || to < 0 || from >= m_nCols || to >= m_nCols)
        return;
    // Swapping neighbours shifts the columns in between and keeps their order: moving 0 to 2 turns
    // A B C D into B C A D, where a single swap would give C B A D.
    const int step = from < to ? 1 : -1;
    for (int c = from; c != to; c += step)
        if (!SwapColumns(c, c + step))
            return;
}

bool CGridCtrl::SwapColumns(int a, int b)
{
    if (a == b || a < 0 || b < 0 || a >= m_nCols || b >= m_nCols || b < m_nFixedCols || !m_bColumnReorder)
        return false;
    if (!m_bVirtualMode) {
        for (int r = m_nTitleRow; r < m_nRows; ++r) {
            auto& row = m_rows[r];
            // m_colOrder gives the slot in the row for a column number. It stays unchanged here;
            // the cells trade slots instead, so each one needs its new column number set below.
            const int pa = m_colOrder[a], pb = m_colOrder[b];
            if (pa >= static_cast<int>(row.size()) || pb >= static_cast<int>(row.size()))
                continue;
            std::swap(row[pa], row[pb]);
            for (int p : {pa, pb})
                if (row[p]) {
                    row[p]->SetCoords(r, p == pa ? a : b);
                    row[p]->SetState(row[p]->GetState() & ~GVIS_FOCUSED);
                }
        }
    }
    // The number column follows the column that moved.
    if (m_nNumberColumn == a || m_nNumberColumn == b) {
        const int now = m_nNumberColumn == a ? b : a;
        m_nNumberColumn = now;
        SetNumericColumn(now);
    }
    std::swap(m_colWidths[m_colOrder[a]], m_colWidths[m_colOrder[b]]);
    std::swap(m_colData[a], m_colData[b]);
    // The else matters: with a = 2, b = 3 and sort column 2, two separate tests would turn 2 into
    // 3 and back into 2.
    if (m_nSortColumn == a)
        m_nSortColumn = b;
    else if (m_nSortColumn == b)
        m_nSortColumn = a;
    if (m_idCurrentCell.col == a || m_idCurrentCell.col == b)
        m_idCurrentCell = CCellID();
    ResetScrollBars();
    update();
    return true;
}

void CGridCtrl::EndHandedRowDrag(QPoint point)
{
    if (!m_pRowDragHandler)
        return;
    const QPoint g = mapToGlobal(point);
    const CCellID at = GetCellFromPt(point);
    const bool onDataRow = m_bRowDragMode && rect().contains(point) && at.IsValid() && at.row >= m_nFixedRows;
    // The handler is called for a drop outside the data rows too, with false as the last argument,
    // so it learns of every ending.
    m_pRowDragHandler->EndDrag(g.x(), g.y(), onDataRow);
}
