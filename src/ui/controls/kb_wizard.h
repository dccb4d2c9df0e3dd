#pragma once
// CKBWizard: the type-ahead search inside the keyboard-entry pop-up. An
// upper-casing edit over a two-column list; every change lists the hot keys
// typed with Enter, then the formulas, then the products that match. Up and
// Down move the selection (wrapping), Enter or a double click tells the
// owner (message 1724), an emptied edit hides the owner. UI thread only.
//
// The formula and product searches and the product rules belong to later
// subsystems: they register them here. Until then only hot keys are found.

#include "platform/window_message.h"
#include "ui/controls/kb_wizard_searches.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QWidget>

#include <vector>

class CCustomListCtrl;
class QLineEdit;
class QTreeWidgetItem;

class CKBWizard : public QWidget {
public:
    static constexpr uint32_t kNotifyMsg = platform::WM_USER + 700;  // 1724 to the owner
    static constexpr int kId = 1200, kListId = 15000, kEditId = 15001;
    static constexpr int kHotKeyRow = -1, kFormulaRow = 0;  // item values; a product row holds its code id
    static constexpr int kNarrowRows = 14;  // from this many results column 1 leaves room for the bar

    CKBWizard() = default;
    ~CKBWizard() override;
    // A visible child of the owner (the keyboard-entry pop-up), told on confirmation.
    bool Create(const QRect& rect, QWidget* owner);
    void SetEditText(const QString& text);
    // The selected row's item value; 0 when none is selected.
    platform::LPARAM GetSelectedItemData() const;
    // -1 nothing selected, -1 or 0 for hot-key or formula rows, 1 for a product.
    int GetSelectionState() const;
    // Column 0 of a hot-key or formula row; empty for products and no selection.
    QString GetSelectedItemText() const;
    void SelectRow(int index);

    CCustomListCtrl* List() const { return m_pList; }
    QLineEdit* Edit() const { return m_pEdit; }
    bool m_bSearch = true;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void OnEditChanged(const QString& text);
    void Search(const QString& text);
    void Confirm();
    int SelectedRow() const;

    QWidget* m_pOwner = nullptr;
    CCustomListCtrl* m_pList = nullptr;
    QLineEdit* m_pEdit = nullptr;
    bool m_bChanged = false;
    std::vector<QIcon> m_icons;  // bitmaps 167 to 171 and 166
    QList<QTreeWidgetItem*> m_spareRows;          // items of earlier searches, filled again by the next
    std::vector<KBWizardProduct> m_foundProducts;  // the product search's answer, its room kept
};
