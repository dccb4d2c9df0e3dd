/*
 * A flat, single-selection list that paints its rows itself. InsertItem appends top-level items,
 * and drawRow replaces the tree's own row painting, so item icons, item colours and delegates have
 * no effect on what is shown.
 */
#include "ui/grid/custom_list_ctrl.h"

#include <QHeaderView>
#include <QPainter>
#include <QPalette>

#include <algorithm>

CCustomListCtrl::CCustomListCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
}

int CCustomListCtrl::InsertItem(const QStringList& texts)
{
    auto* item = new QTreeWidgetItem(this, texts);
    return indexOfTopLevelItem(item);
}

void CCustomListCtrl::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int row = index.row();
    const bool selected = selectionModel() && selectionModel()->isRowSelected(row, index.parent());
    // The drop target is highlighted whether selected or not. A selected row without the focus
    // looks like an ordinary one unless m_bShowSelAlways is set.
    const bool hilite = row == m_nDropHilite || (selected && (hasFocus() || m_bShowSelAlways));
    QColor text, back;
    if (hilite) {
        text = palette().color(QPalette::HighlightedText);
        back = palette().color(QPalette::Highlight);
    } else if (row % 2) {
        text = QColor(0, 128, 255);
        back = QColor(227, 227, 227);
    } else {
        text = QColor(128, 15, 12);
        back = QColor(227, 240, 238);
    }
    // The view uses the same painter for the following rows, so pen and font must be restored.
    painter->save();
    painter->fillRect(option.rect, back);
    painter->setPen(text);
    painter->setFont(option.font);
    // At most five columns are painted; any beyond them stay blank.
    const int columns = std::min(columnCount(), 5);
    for (int c = 0; c < columns; ++c) {
        if (header()->isSectionHidden(c))
            continue;
        // The viewport position follows horizontal scrolling and moved columns, while c remains
        // the model's column.
        const int x = header()->sectionViewportPosition(c);
        // One pixel less than the column, to keep neighbouring texts apart; a column 1 wide leaves
        // 0 and is skipped.
        const QRect label(x, option.rect.top(), header()->sectionSize(c) - 1, option.rect.height());
        if (label.width() <= 0)
            continue;
        const QString s = model()->data(model()->index(row, c, index.parent())).toString();
        painter->drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, s);
    }
    painter->restore();
}
