// The grid's selection and focus cell.
#include "ui/grid/grid_ctrl.h"

#include <algorithm>

// Keeps the focus cell and the set of selected cells, and repaints whatever changes in either. The
// select-all, row, column and cell selections end in SetSelectedRange, which bounds the range,
// clears cells outside it, puts back those in m_PrevSelectedCellMap and then marks the range.
// Drags stretch from the anchor m_SelectionStartCell to the cell under the mouse. Clearing takes
// the same path with -1 bounds, so the previous map must be emptied first or its cells would come
// back.
CCellID CGridCtrl::SetFocusCell(int row, int col)
{
    const CCellID prev = m_idCurrentCell;
    if (prev == CCellID(row, col))
        return prev;
    // -1 means no focus and passes through; with one fixed row, row 0 becomes 1.
    if (row != -1)
        row = std::max(row, m_nFixedRows);
    if (col != -1)
        col = std::max(col, m_nFixedCols);
    m_idCurrentCell = CCellID(row, col);
    // Only the axis that moved is repainted: from (3,2) to (5,2) the fixed cells of rows 3 and 5
    // are redrawn, the header of column 2 is not.
    auto redrawFixed = [this](const CCellID& cell, bool colChanged, bool rowChanged) {
        if (!m_bTrackFocusCell)
            return;
        if (colChanged)
            for (int r = m_nTitleRow; r < m_nFixedRows; ++r)
                InvalidateCellRect(r, cell.col);
        if (rowChanged)
            for (int c = 0; c < m_nFixedCols; ++c)
                InvalidateCellRect(cell.row, c);
    };
    // The old cell is cleared before the new one is set, so when the raised target is the previous
    // cell its focus bit still ends up set.
    if (prev.IsValid()) {
        if (CGridCellBase* cell = m_bVirtualMode ? nullptr : GetCell(prev.row, prev.col))
            cell->SetState(cell->GetState() & ~GVIS_FOCUSED);
        InvalidateCellRect(prev.row, prev.col);
        redrawFixed(prev, prev.col != col, prev.row != row);
    }
    if (m_idCurrentCell.IsValid()) {
        if (CGridCellBase* cell = m_bVirtualMode ? nullptr : GetCell(row, col))
            cell->SetState(cell->GetState() | GVIS_FOCUSED);
        InvalidateCellRect(row, col);
        redrawFixed(m_idCurrentCell, prev.col != col, prev.row != row);
    }
    return prev;
}

// With select true the range replaces the selection; with false its cells are taken out and the
// others stay. False comes back only when selection is disabled, not for an empty range.
bool CGridCtrl::SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol, bool, bool select)
{
    if (!m_bEnableSelection)
        return false;
    const int colMin = m_bFixedColumnSelection ? 0 : m_nFixedCols;
    // -1 stays: it selects nothing.
    auto raise = [](int v, int least) { return v >= 0 && v < least ? least : v; };
    minRow = raise(minRow, m_nFixedRows);
    // With one fixed row and ten rows in all, a request for rows 0 to 20 becomes 1 to 9.
    maxRow = std::min(raise(maxRow, m_nFixedRows), m_nRows - 1);
    minCol = raise(minCol, colMin);
    maxCol = std::min(raise(maxCol, colMin), m_nCols - 1);
    const CGridRange range(minRow, minCol, maxRow, maxCol);
    // Reads the state first so that the other bits, such as the focus, survive.
    auto setSelected = [this](int r, int c, bool on) {
        const uint32_t state = GetItemState(r, c);
        SetItemState(r, c, on ? (state | GVIS_SELECTED) : (state & ~GVIS_SELECTED));
        InvalidateCellRect(r, c);
    };
    if (select) {
        // The loop walks a copy, so it holds even if SetItemState changes m_selected.
        const auto old = m_selected;
        for (const auto& [r, c] : old)
            if (!range.InRange(r, c))
                setSelected(r, c, false);
        // The map can hold positions beyond the present size, hence the bounds test.
        if (!(m_bListMode && m_bSingleRowSelection))
            for (const auto& [r, c] : m_PrevSelectedCellMap)
                if (r < m_nRows && c < m_nCols && !IsCellSelected(r, c))
                    setSelected(r, c, true);
    }
    if (!range.IsValid())
        return true;
    // Cells already in the wanted state are left alone, so a repeated call on the same range
    // repaints nothing here.
    for (int r = minRow; r <= maxRow; ++r)
        for (int c = minCol; c <= maxCol; ++c)
            if (IsCellSelected(r, c) != select)
                setSelected(r, c, select);
    return true;
}

// Starts after the fixed columns even when m_bFixedColumnSelection lets row selections begin at
// column 0.
void CGridCtrl::SelectAllCells()
{
    if (!m_bEnableSelection)
        return;
    SetSelectedRange(m_nFixedRows, m_nFixedCols, m_nRows - 1, m_nCols - 1);
}

// Spans from the anchor in either direction: anchor row 5 and cell row 3 give rows 3 to 5.
// Single-row list mode ignores the anchor.
void CGridCtrl::SelectRows(CCellID cell)
{
    if (!m_bEnableSelection || !cell.IsValid())
        return;
    const int colMin = m_bFixedColumnSelection ? 0 : m_nFixedCols;
    if (m_bListMode && m_bSingleRowSelection)
        SetSelectedRange(cell.row, colMin, cell.row, m_nCols - 1);
    else
        SetSelectedRange(std::min(m_SelectionStartCell.row, cell.row), colMin,
                         std::max(m_SelectionStartCell.row, cell.row), m_nCols - 1);
}

// Without an anchor the rectangle shrinks to the cell itself.
void CGridCtrl::SelectCells(CCellID cell)
{
    if (!m_bEnableSelection || !cell.IsValid())
        return;
    const CCellID start = m_SelectionStartCell.IsValid() ? m_SelectionStartCell : cell;
    SetSelectedRange(std::min(start.row, cell.row), std::min(start.col, cell.col), std::max(start.row, cell.row),
                     std::max(start.col, cell.col));
}

void CGridCtrl::OnSelecting(CCellID cell)
{
    if (!m_bEnableSelection)
        return;
    switch (m_MouseMode) {
    case MOUSE_SELECT_ALL: SelectAllCells(); break;
    case MOUSE_SELECT_COL:
        if (cell.IsValid()) {
            // Takes full columns of data rows between the anchor's column and this one, whichever
            // is further left.
            const int start = m_SelectionStartCell.IsValid() ? m_SelectionStartCell.col : cell.col;
            SetSelectedRange(m_nFixedRows, std::min(start, cell.col), m_nRows - 1, std::max(start, cell.col));
        }
        break;
    case MOUSE_SELECT_ROW: SelectRows(cell); break;
    case MOUSE_SELECT_CELLS: SelectCells(cell); break;
    default: break;
    }
}

void CGridCtrl::ResetSelectedRange()
{
    m_PrevSelectedCellMap.clear();
    SetSelectedRange(-1, -1, -1, -1);
    SetFocusCell(-1, -1);
}

// Gives the bounding box, which may take in unselected cells: (2,1) and (5,3) give rows 2 to 5 and
// columns 1 to 3.
CGridRange CGridCtrl::GetSelectedCellRange() const
{
    if (m_selected.empty())
        return CGridRange();
    // Starts inside out, so the first cell replaces all four bounds.
    CGridRange range(m_nRows, m_nCols, -1, -1);
    for (const auto& [r, c] : m_selected) {
        range.minRow = std::min(range.minRow, r);
        range.maxRow = std::max(range.maxRow, r);
        range.minCol = std::min(range.minCol, c);
        range.maxCol = std::max(range.maxCol, c);
    }
    return range;
}

bool CGridCtrl::SelectRow(int row)
{
    if (m_nRows <= m_nFixedRows || row < m_nFixedRows)
        return false;
    // A row past the end falls back to the first data row instead of failing.
    if (row >= m_nRows)
        row = m_nFixedRows;
    m_SelectionStartCell = CCellID(row, 0);
    const int colMin = m_bFixedColumnSelection ? 0 : m_nFixedCols;
    m_PrevSelectedCellMap.clear();
    SetSelectedRange(row, colMin, row, m_nCols - 1);
    // SetFocusCell raises column 0 to the first column that is not fixed.
    SetFocusCell(row, 0);
    return true;
}
