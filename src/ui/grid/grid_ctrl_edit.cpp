// The grid's in-place editing flow: opening an editor over a cell with the
// owner's consent, storing what it reports with the number-range check, and
// the owner's refusals.
#include "ui/grid/grid_ctrl.h"

#include "ui/grid/in_place_edit.h"

#include <QApplication>

namespace {

// Prices above about 131,072 do not fit a 32-bit float to 0.01: the range
// check computes in double with the grid's tolerance.
constexpr double kRangeTolerance = 0.0001;

// Accepts a number with blanks around it, such as " 12.5 ", but not "12abc" or an empty text.
// *value is written even on failure, so the caller must test the result before using it.
bool WholeTextNumber(const QString& text, double* value)
{
    bool ok = false;
    *value = text.trimmed().toDouble(&ok);
    return ok && !text.trimmed().isEmpty();
}

}  // namespace

bool CGridCtrl::IsCellEditable(int row, int col) const
{
    const CGridCellBase* cell = GetCell(row, col);
    return cell && cell->IsNumericEdit() && m_bEditable && !(cell->GetState() & GVIS_READONLY);
}

// Each early return leaves the grid without an editor. The visibility test comes before the owner
// is asked, so consent is not sought for a cell that cannot show an editor.
void CGridCtrl::OnEditCell(int row, int col, QPoint point, uint32_t firstChar)
{
    HideTitleTip();
    if (!IsCellEditable(row, col))
        return;
    // Scrolling comes first because the rectangle taken below depends on the scroll position.
    EnsureVisible(row, col);
    paint::Rect rect;
    if (!IsCellVisible(row, col) || !GetCellRect(row, col, rect))
        return;
    if (SendMessageToParent(row, col, gridmsg::NmBeginLabelEdit) < 0)
        return;
    // Looked up after the owner's reply and tested again, since the owner's handler runs in
    // between.
    CGridCellBase* cell = GetCell(row, col);
    if (!cell)
        return;
    // GetCellRect's right and bottom edges are treated as inclusive, so one pixel is added for the
    // editor.
    rect.right += 1;
    rect.bottom += 1;
    if (cell->Edit(row, col, rect, point, gridmsg::EditorId, firstChar))
        m_idEditingCell = CCellID(row, col);
}

void CGridCtrl::EndEditing()
{
    // Without a recorded editing cell, the focus cell is asked to end its edit instead.
    const CCellID id = m_idEditingCell.IsValid() ? m_idEditingCell : m_idCurrentCell;
    if (CGridCellBase* cell = GetCell(id.row, id.col))
        cell->EndEdit();
}

bool CGridCtrl::ValidateEdit(int row, int col, const QString& text)
{
    CGridCellBase* cell = GetCell(row, col);
    return !cell || cell->ValidateEdit(text);
}

void CGridCtrl::OnEndEditCell(int row, int col, const QString& text)
{
    const QString old = GetItemText(row, col);
    if (text != old) {
        QString chosen = text;
        double value = 0;
        // With a maximum of 100, "100.00005" passes, while "100.5" exceeds it by 0.5 and is
        // replaced by the old text. Text that is not a number skips this check and is left to
        // ValidateEdit.
        if (WholeTextNumber(text, &value) &&
            (value - static_cast<double>(m_fNumberMax) > kRangeTolerance ||
             static_cast<double>(m_fNumberMin) - value > kRangeTolerance))
            chosen = old;
        SetItemText(row, col, chosen);
        // The new text is already in the cell here, so the owner can read it while deciding. The
        // owner is not asked when validation fails, and either refusal puts the old text back.
        if (ValidateEdit(row, col, chosen) && SendMessageToParent(row, col, gridmsg::NmEndLabelEdit) >= 0) {
            SetModified(row, col);
            RedrawCell(row, col);
        } else {
            SetItemText(row, col, old);
        }
    }
    if (CGridCellBase* cell = GetCell(row, col))
        cell->OnEndEdit();
    // Cleared last, so the cell still counts as the editing one during the owner's handler and
    // OnEndEdit.
    m_idEditingCell = CCellID();
}

// Changes a cell without an editor, but with the same two questions to the owner. There is no
// range check here. True means the change was allowed to begin: it also comes back when the text
// was the same or was put back.
bool CGridCtrl::ValidateAndModifyCellContents(int row, int col, const QString& text)
{
    if (!IsCellEditable(row, col))
        return false;
    if (SendMessageToParent(row, col, gridmsg::NmBeginLabelEdit) < 0)
        return false;
    const QString old = GetItemText(row, col);
    if (text != old) {
        SetItemText(row, col, text);
        if (ValidateEdit(row, col, text) && SendMessageToParent(row, col, gridmsg::NmEndLabelEdit) >= 0) {
            SetModified(row, col);
            RedrawCell(row, col);
        } else {
            SetItemText(row, col, old);
        }
    }
    return true;
}

platform::LRESULT CGridCtrl::OnEditorNotify(const platform::WindowMessage& m)
{
    const auto* info = reinterpret_cast<const GridNotifyInfo*>(m.lParam);
    if (!info || info->hdr.idFrom != gridmsg::EditorId)
        return 0;
    const int row = info->item.row, col = info->item.col;
    if (info->hdr.code == gridmsg::NmEndLabelEdit) {
        // The text is stored before the key moves the focus, because OnKeyDown changes the current
        // cell.
        OnEndEditCell(row, col, info->item.strText);
        const auto key = static_cast<uint32_t>(info->item.lParam);
        int qtKey = 0;
        switch (key) {
        case gridkey::Tab: qtKey = Qt::Key_Tab; break;
        case gridkey::Prior: qtKey = Qt::Key_PageUp; break;
        case gridkey::Next: qtKey = Qt::Key_PageDown; break;
        case gridkey::End: qtKey = Qt::Key_End; break;
        case gridkey::Home: qtKey = Qt::Key_Home; break;
        case gridkey::Left: qtKey = Qt::Key_Left; break;
        case gridkey::Up: qtKey = Qt::Key_Up; break;
        case gridkey::Right: qtKey = Qt::Key_Right; break;
        case gridkey::Down: qtKey = Qt::Key_Down; break;
        default: break;
        }
        if (qtKey) {
            // Ctrl is dropped, so Home or End leaving an editor stays in its row instead of
            // jumping to the first or last one.
            Qt::KeyboardModifiers mods = QApplication::keyboardModifiers() & Qt::ShiftModifier;
            if (qtKey == Qt::Key_Tab && mods)
                qtKey = Qt::Key_Backtab;
            OnKeyDown(qtKey, mods);
            // Editing continues in the cell the key led to; OnEditCell does nothing if that one is
            // not editable.
            OnEditCell(m_idCurrentCell.row, m_idCurrentCell.col, QPoint(), key);
        }
        return 0;
    }
    // Commits a number while the editor stays open: OnEndEdit is not called and the editing cell
    // is kept. The reply is 1 for accepted, 0 for unchanged and -1 for refused.
    if (info->hdr.code == gridmsg::NmNumberCommit) {
        const QString old = GetItemText(row, col);
        QString text = info->item.strText;
        if (text == old)
            return 0;
        bool ok = false;
        double value = text.trimmed().toDouble(&ok);
        if (!ok)
            value = 0;  // a non-number reads as 0
        // With a minimum of 1, "abc" reads as 0, falls below 0.9999 and gives way to the old text.
        if (value > static_cast<double>(m_fNumberMax) + kRangeTolerance ||
            value < static_cast<double>(m_fNumberMin) - kRangeTolerance)
            text = old;
        SetItemText(row, col, text);
        if (ValidateEdit(row, col, text) && SendMessageToParent(row, col, gridmsg::NmNumberCommit) >= 0) {
            SetModified(row, col);
            RedrawCell(row, col);
            return 1;
        }
        SetItemText(row, col, old);
        return -1;
    }
    return 0;
}
