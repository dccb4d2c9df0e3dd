#pragma once
// A report list whose rows it paints itself in alternating colours; the
// selected row is highlighted only while the list has the focus, unless it
// shows its selection always. UI thread only.

#include <QTreeWidget>

class CCustomListCtrl : public QTreeWidget {
public:
    explicit CCustomListCtrl(QWidget* parent = nullptr);

    // Adds a row of up to five texts; returns its index.
    int InsertItem(const QStringList& texts);
    bool m_bShowSelAlways = false;
    int m_nDropHilite = -1;  // a row drawn highlighted while something is dragged over it

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
