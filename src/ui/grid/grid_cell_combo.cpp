/*
 * Edits a text cell through a list widget laid over it, and paints a drop button at the cell's
 * right edge. Edit opens the list and stores it in m_editor, through which GetEditWnd and EndEdit
 * later reach it. DrawsDropButton decides for both Draw and PaintsWholeSlot, so the two always
 * agree on whether a button is there.
 */
#include "ui/grid/grid_cell_combo.h"

#include "ui/grid/grid_ctrl.h"
#include "ui/grid/in_place_list.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPolygon>
#include <QStyle>

namespace {

int ScrollBarExtent() { return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

}  // namespace

bool CGridCellCombo::Edit(int row, int col, const paint::Rect& rect, QPoint, int id, uint32_t firstChar)
{
    CGridCtrl* grid = GetGrid();
    if (!grid)
        return false;
    m_bEditing = true;
    auto* list = new CInPlaceList(grid, rect.ToQRect(), m_dwStyle == kDropDownList, id, row, col, GetTextClr(),
                                  GetBackClr(), m_Strings, GetText(), firstChar);
    m_editor.wnd = list;
    // Without an edit format the list keeps the limits it was built with.
    if (const CellEditFormat* format = GetEditFormat()) {
        list->m_dMax = format->maximum;
        list->m_dMin = format->minimum;
    }
    return true;
}

// Null for kDropDownList even while its list is open, as that style has no line to type in.
QWidget* CGridCellCombo::GetEditWnd() const
{
    auto* list = qobject_cast<QComboBox*>(m_editor.wnd.data());
    return list && m_dwStyle != kDropDownList ? list->lineEdit() : nullptr;
}

// A text of 60 by 14 with a bar extent of 16 needs 76 by 16.
QSize CGridCellCombo::GetCellExtent() const
{
    const QSize size = CGridCell::GetCellExtent();
    const int bar = ScrollBarExtent();
    return QSize(size.width() + bar, std::max(size.height(), bar));
}

void CGridCellCombo::EndEdit()
{
    if (auto* list = dynamic_cast<CInPlaceList*>(m_editor.wnd.data()))
        list->EndEdit();
}

bool CGridCellCombo::DrawsDropButton(const paint::Rect& rect) const
{
    const CGridCtrl* grid = GetGrid();
    if (!grid || !IsNumericEdit() || !grid->m_bEditable || IsReadOnly() || IsEditing())
        return false;
    const int bar = ScrollBarExtent();
    return rect.Width() > bar && rect.Height() > bar;
}

bool CGridCellCombo::PaintsWholeSlot(int row, const paint::Rect& rect) const
{
    return !DrawsDropButton(rect) && CGridCell::PaintsWholeSlot(row, rect);
}

bool CGridCellCombo::Draw(paint::Dc* dc, int row, int col, paint::Rect rect, bool erase)
{
    const int bar = ScrollBarExtent();
    if (dc && dc->IsValid() && DrawsDropButton(rect)) {
        paint::Rect button(rect.right - bar, rect.top, rect.right, rect.bottom);
        dc->FillSolidRect(button, RGB(42, 42, 43));
        if (QPainter* p = dc->painter()) {
            // With a right edge of 100 and rows 0 to 20 the arrow spans x 88 to 96 and y 8 to 12.
            const int midY = (rect.top + rect.bottom) / 2;
            const int left = rect.right - 12;
            QPolygon triangle({QPoint(left, midY - 2), QPoint(left + 8, midY - 2), QPoint(left + 4, midY + 2)});
            p->save();
            p->setRenderHint(QPainter::Antialiasing, false);
            p->setPen(QColor(155, 155, 155));
            p->setBrush(QColor(205, 205, 205));
            p->drawPolygon(triangle);
            p->restore();
        }
        rect.right -= bar;
    }
    if (!IsEditing())
        return CGridCell::Draw(dc, row, col, rect, erase);
    // Under an open list the cell shows no text.
    const QString text = GetText();
    // The text must come back after the base class has drawn, or opening the list would lose the
    // cell's value.
    SetText(QString());
    const bool drawn = CGridCell::Draw(dc, row, col, rect, erase);
    SetText(text);
    return drawn;
}
