// The grid's clipboard: the selection as tab-separated text, cut and paste
// (only in the number column, each cell through the owner's checks) and
// select all.
#include "ui/grid/grid_ctrl.h"

#include "ui/grid/grid_paste_text.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>

// Turns the selected cells into tab-separated text and writes such text back into cells, together
// with the menu-style commands and checks built on this. Copy and paste both step over rows and
// columns of zero height or width, so a copied block fits back onto the visible cells. Cut copies
// first and then empties the cells; cut and paste both write through
// ValidateAndModifyCellContents. The cut and paste commands do nothing unless the grid is editable
// and the current cell lies in m_nNumberColumn.
QString CGridCtrl::CopyTextFromGrid()
{
    const CGridRange range = GetSelectedCellRange();
    if (!range.IsValid())
        return QString();
    // In virtual mode the owner is told the whole range before the first GetItemText, so that it
    // can get the texts ready in one go.
    if (m_bVirtualMode) {
        GridCacheHint hint{{this, m_nId, gridmsg::NmCacheHint}, range};
        platform::SendWindowMessage(m_owner ? m_owner : parent(), gridmsg::WM_NOTIFY, m_nId,
                                    reinterpret_cast<platform::LPARAM>(&hint));
    }
    QString out;
    bool firstRow = true;
    for (int r = range.minRow; r <= range.maxRow; ++r) {
        if (GetRowHeight(r) <= 0)
            continue;
        // The separator goes before every visible row but the first, so the text has no trailing
        // line break. With only (1,1) "A" and (2,2) "B" selected, the result is "A", tab, CR LF,
        // tab, "B".
        if (!firstRow)
            out += QLatin1String("\r\n");
        firstRow = false;
        bool firstCol = true;
        for (int c = range.minCol; c <= range.maxCol; ++c) {
            if (GetColumnWidth(c) <= 0)
                continue;
            if (!firstCol)
                out += u'\t';
            firstCol = false;
            if (IsCellSelected(r, c))
                out += GetItemText(r, c);  // unselected cells inside the range give empty fields
        }
    }
    return out;
}

// Returns false only when the target cell itself can't be edited; text that runs over the grid's
// edge is cut off and still counts as pasted.
bool CGridCtrl::PasteTextToGrid(CCellID target, const QString& text, bool selectPasted)
{
    if (!IsCellEditable(target.row, target.col))
        return false;
    const std::vector<QStringList> lines = SplitPastedText(text);
    // Starting both ends at the target keeps the range for SetSelectedRange valid even if no field
    // is written.
    int row = target.row, lastRow = target.row, lastCol = target.col;
    for (const QStringList& fields : lines) {
        while (row < m_nRows && GetRowHeight(row) <= 0)
            ++row;
        if (row >= m_nRows)
            break;
        int col = target.col;
        for (const QString& field : fields) {
            // A hidden column uses up no field: with column 3 hidden, two fields pasted at column
            // 2 land in 2 and 4.
            while (col < m_nCols && GetColumnWidth(col) <= 0)
                ++col;
            if (col >= m_nCols)
                break;  // fields past the last column are dropped
            ValidateAndModifyCellContents(row, col, field);
            SetItemState(row, col, GetItemState(row, col) & ~GVIS_SELECTED);
            lastCol = std::max(lastCol, col);
            ++col;
        }
        lastRow = row;
        ++row;
    }
    if (selectPasted) {
        m_PrevSelectedCellMap.clear();
        SetSelectedRange(target.row, target.col, lastRow, lastCol);
    } else {
        ClearSelection();
        ResetScrollBars();
    }
    update();
    return true;
}

void CGridCtrl::CutSelectedText()
{
    if (!m_bEditable || m_idCurrentCell.col != m_nNumberColumn || m_nNumberColumn < 0)
        return;
    // The loop runs over a copy, so it stays valid even if changing a cell alters m_selected.
    const auto selected = m_selected;
    for (const auto& [r, c] : selected)
        ValidateAndModifyCellContents(r, c, QString());
}

bool CGridCtrl::CanEditCopy() const { return !m_selected.empty(); }

bool CGridCtrl::CanEditCut() const
{
    return m_bEditable && m_nNumberColumn >= 0 && m_idCurrentCell.col == m_nNumberColumn && !m_selected.empty();
}

bool CGridCtrl::CanEditPaste() const
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return m_idCurrentCell.IsValid() && IsCellEditable(m_idCurrentCell.row, m_idCurrentCell.col) && data &&
           data->hasText();
}

void CGridCtrl::OnEditCopy()
{
    if (m_selected.empty())
        return;
    QApplication::clipboard()->setText(CopyTextFromGrid());
}

void CGridCtrl::OnEditCut()
{
    // Tested here as well as in CutSelectedText, so that a cut that can't go ahead leaves the
    // clipboard as it was.
    if (!m_bEditable || m_nNumberColumn < 0 || m_idCurrentCell.col != m_nNumberColumn)
        return;
    OnEditCopy();
    CutSelectedText();
}

void CGridCtrl::OnEditPaste()
{
    if (!m_bEditable || m_nNumberColumn < 0 || m_idCurrentCell.col != m_nNumberColumn)
        return;
    CCellID target;
    const CGridRange sel = GetSelectedCellRange();
    if (sel.IsValid())
        target = CCellID(sel.minRow, sel.minCol);
    else if (m_idCurrentCell.IsValid())
        target = m_idCurrentCell;
    else
        target = GetTopleftNonFixedCell();
    // While the target cell's line edit has the focus, the text goes in at its cursor and the
    // grid's cells are left alone.
    if (CGridCellBase* cell = GetCell(target.row, target.col); cell && cell->IsEditing()) {
        if (auto* edit = qobject_cast<QLineEdit*>(cell->GetEditWnd()); edit && edit->hasFocus()) {
            edit->paste();
            return;
        }
    }
    PasteTextToGrid(target, QApplication::clipboard()->text(), true);
}

void CGridCtrl::OnEditSelectAll()
{
    // Both notices go out even when selection is disabled.
    SendMessageToParent(m_LeftClickDownCell.row, m_LeftClickDownCell.col, gridmsg::NmItemChanging);
    if (m_bEnableSelection)
        SelectAllCells();
    SendMessageToParent(m_idCurrentCell.row, m_idCurrentCell.col, gridmsg::NmItemChanged);
}
