#pragma once
// The formula tree of the formula manager and the export dialog: the
// indicator formulas of the formula list under their category nodes or in
// one flat list (all, favourites, the user's own), favourites in blue with
// their suffix, and what the manager's buttons do to the selection: new,
// edit, delete, and the export of the checked formulas. Items point at the
// list's records, so a change of the list made elsewhere (an import, a
// delete) needs a fill. UI thread only.

#include "platform/colorref.h"

#include <QString>
#include <QTreeWidget>

#include <vector>

class CFormularContent;
class QIcon;

// A tree whose items keep their own text colour, font face and bold state,
// drawn in them while the item is not selected.
class CKlineColorTreeCtrl : public QTreeWidget {
public:
    static constexpr COLORREF kDefaultColour = 0xFFFFFFFFu;  // the control's own
    static constexpr int kColourRole = Qt::UserRole + 1;
    static constexpr int kFontFaceRole = Qt::UserRole + 2;
    static constexpr int kBoldRole = Qt::UserRole + 3;

    explicit CKlineColorTreeCtrl(QWidget* parent = nullptr);

    void SetItemColor(QTreeWidgetItem* item, COLORREF colour);
    // Empty: the control's font.
    void SetItemFontFace(QTreeWidgetItem* item, const QString& face);
    void SetItemBold(QTreeWidgetItem* item, bool bold);
    static COLORREF ItemColor(const QTreeWidgetItem* item);
};

class CKlineTreeCtl : public CKlineColorTreeCtrl {
public:
    // Views (the manager's tabs).
    enum View { kByCategory = 0, kAll = 1, kFavourites = 2, kOwn = 3 };
    static constexpr int kCategoryImage = 1, kFormulaImage = 2;
    static constexpr COLORREF kCategoryColour = 0x640014u;
    static constexpr COLORREF kFavouriteColour = 0xFF0000u;
    static constexpr COLORREF kFormulaColour = 0x000000u;
    // Favourite sub-chart formulas that always remain.
    static constexpr int kMinFavouriteSubCharts = 4;
    // Texts.
    static constexpr int kTextFavourite = 4050, kTextDefaultCategory = 4660;
    static constexpr int kTextLastFavourites = 4719, kTextBuiltIn = 4724, kTextConfirmDelete = 4725;
    static constexpr int kTextDeleteFailed = 4726;
    // Item data: the record, or 0 for a category node.
    static constexpr int kRecordRole = Qt::UserRole;

    explicit CKlineTreeCtl(QWidget* parent = nullptr);

    // Appends the formulas of a kind (0, the indicators, is the only kind
    // with a tree) in a view; `expand` opens every category node.
    void FillFormulars(int kind, bool expand, int view);
    // Empties the tree, fills every kind filled before in `view` and selects
    // the first top-level item.
    void Refill(int view);
    // For the selection: the formula of a formula leaf (else null), 0 for a
    // category node (else -1) and the kind of its root. False when nothing
    // is selected.
    bool GetSelectedInfo(int& rootKind, int& categoryFlag, CFormularContent*& formula) const;

    // Each returns whether the tree changed.
    bool NewFormula();
    bool EditFormula();
    // The selected item (with the delete confirmation) or the given one.
    bool DeleteFormula(QTreeWidgetItem* item = nullptr);
    // Exports the checked formulas of a category view with check boxes to
    // a file the user chooses; false when none is checked (true after a
    // cancelled file choice). With `setPassword` the exported copies of
    // formulas without a password carry `password`.
    bool ExportChecked(bool setPassword, const QString& password);

    // Items get check boxes (before a fill).
    void SetCheckBoxes(bool on) { m_bCheckBoxes = on; }
    // The view last filled; new and edited items take its text form.
    int CurrentView() const { return m_nView; }
    int FavouriteSubCount() const { return m_nFavouriteSubCount; }
    // The manager's favourite toggles keep the count.
    void SetFavouriteSubCount(int count) { m_nFavouriteSubCount = count; }

    static CFormularContent* Record(const QTreeWidgetItem* item);
    static bool IsFormulaLeaf(const QTreeWidgetItem* item);
    // "name description" under a category node, else "name (category)
    // description"; favourites end with "（常用）".
    static QString ItemText(const CFormularContent& formula, bool underCategory);
    static COLORREF FormulaColour(const CFormularContent& formula);
    static bool IsFavouriteSubChart(const CFormularContent& formula);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QTreeWidgetItem* SelectedItem() const;
    QTreeWidgetItem* NewFormulaItem(CFormularContent& formula, bool underCategory, const QIcon& icon);
    void SetFormulaItem(QTreeWidgetItem* item, CFormularContent& formula, bool underCategory);
    void SortUnder(QTreeWidgetItem* parent);

    std::vector<int> m_kinds;
    int m_nFavouriteSubCount = 0;
    int m_nView = kByCategory;
    bool m_bCheckBoxes = false;
};
