// A cell's side of in-place editing: opening the number editor over the
// cell, forwarding typing to an open one and forgetting it at the end.
#include "ui/grid/grid_cell.h"

#include "ui/grid/grid_ctrl.h"
#include "ui/grid/in_place_edit.h"
#include "ui/grid/in_place_list.h"

#include <QCoreApplication>
#include <QKeyEvent>

CGridCellBase::OpenEditor::~OpenEditor()
{
    // The editor must not report back to a grid that is taking its cells down.
    if (auto* edit = dynamic_cast<CInPlaceEdit*>(wnd.data()))
        edit->Abandon();
    else if (auto* list = dynamic_cast<CInPlaceList*>(wnd.data()))
        list->Abandon();
    else if (wnd)
        wnd->deleteLater();
}

bool CGridCellBase::Edit(int, int, const paint::Rect&, QPoint, int, uint32_t) { return false; }

bool CGridCellBase::ValidateEdit(const QString&) { return true; }

void CGridCellBase::EndEdit()
{
    if (auto* edit = dynamic_cast<CInPlaceEdit*>(m_editor.wnd.data()))
        edit->EndEdit();
}

void CGridCellBase::OnEndEdit()
{
    m_bEditing = false;
    m_editor.wnd = nullptr;  // the editor deletes itself
}

QWidget* CGridCellBase::GetEditWnd() const { return m_editor.wnd.data(); }

void CGridCellBase::OnDblClick(QWidget*, const paint::Rect&) {}

void CGridCellBase::OnRClick(QWidget*, const paint::Rect&) {}

namespace {

// Types one character into an open editor, as a key press of its own.
void SendCharTo(QWidget* editor, uint32_t ch)
{
    const QString text(QChar(static_cast<char16_t>(ch)));
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QCoreApplication::sendEvent(editor, &press);
}

}  // namespace

bool CGridCell::Edit(int row, int col, const paint::Rect& rect, QPoint, int id, uint32_t firstChar)
{
    if (m_bEditing) {
        if (m_editor.wnd)
            SendCharTo(m_editor.wnd, firstChar);
        return true;
    }
    CGridCtrl* grid = GetGrid();
    if (!grid)
        return false;
    const uint32_t format = GetFormat();
    Qt::Alignment align = Qt::AlignLeft;
    if (format & paint::DT_RIGHT)
        align = Qt::AlignRight;
    else if (format & paint::DT_CENTER)
        align = Qt::AlignHCenter;
    m_bEditing = true;
    auto* edit = new CInPlaceEdit(grid, rect.ToQRect(), id, row, col, GetText(), firstChar, HasSpin(), nullptr,
                                  GetEditFormat());
    edit->setAlignment(align | Qt::AlignVCenter);
    m_editor.wnd = edit;
    if (CNumSpinCtrl* spin = edit->Spin(); spin && HasSpin()) {
        if (const CellSpinRange* range = GetSpinRange()) {
            spin->m_MinVal = range->minimum;
            spin->m_MaxVal = range->maximum;
            if (range->step != 0.0)
                spin->m_Delta = range->step;
            spin->UpdateRange();  // the position follows the editor's text, its text stays
        }
    }
    return true;
}
