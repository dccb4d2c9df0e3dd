/*
 * Fills a tree with formula records and carries out new, edit, delete, favourite and export on its
 * items. Each formula item stores the address of its CFormularContent, a category node stores 0,
 * and Record() reading that slot back is how the other methods tell the two apart. FillFormulars
 * builds the items, and the later operations change one item in place rather than filling again.
 * They share m_nView, which decides an item's text form, and m_nFavouriteSubCount, which each fill
 * counts afresh and each change must keep in step, because MayLoseFavourite relies on it. Check
 * boxes must be switched on before the fill that is to have them.
 */
#include "dialogs/indicator/formula_tree.h"

#include "app/config/config.h"
#include "app/gui/morante_app.h"
#include "app/lang/lang_public.h"
#include "data/market_stores.h"
#include "dialogs/indicator/common_dialogs.h"
#include "dialogs/indicator/formula_editor_dialog.h"
#include "dialogs/indicator/formula_small_dialogs.h"
#include "formula/records/formular_content.h"
#include "formula/store/formula_categories.h"
#include "formula/store/formular_store.h"
#include "platform/colorref_qcolor.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// A category node's check state before its last change.
constexpr int kTreeLastCheckRole = Qt::UserRole + 4;

// Items not selected are drawn in their own colour and font.
class ColourItemDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base call fills the option from the model and has to come first, or it would
        // overwrite the font and palette set below.
        QStyledItemDelegate::initStyleOption(option, index);
        // Set ahead of the selection test, so a selected item keeps its bold weight; only the face
        // and the colour are left out for it.
        if (index.data(CKlineColorTreeCtrl::kBoldRole).toBool())
            option->font.setWeight(QFont::Bold);
        if (option->state & QStyle::State_Selected)
            return;
        const QString face = index.data(CKlineColorTreeCtrl::kFontFaceRole).toString();
        if (!face.isEmpty())
            option->font.setFamily(face);
        const QVariant colour = index.data(CKlineColorTreeCtrl::kColourRole);
        // kDefaultColour is a marker rather than a colour to paint: an item that carries it, or
        // has no colour at all, keeps the palette's text colour.
        if (colour.isValid() && colour.toUInt() != CKlineColorTreeCtrl::kDefaultColour)
            option->palette.setColor(QPalette::Text, platform::ToQColor(colour.toUInt()));
    }
};

QString DefaultFormulaCategory()
{
    // Also written into records that have no category, so the text becomes part of the formula and
    // not just of the display.
    return LoadLangString(CKlineTreeCtl::kTextDefaultCategory);
}

}  // namespace

// --- CKlineColorTreeCtrl ------------------------------------------------------

CKlineColorTreeCtrl::CKlineColorTreeCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    // Long texts scroll sideways rather than being cut.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    // The view does not take ownership of a delegate; the parent passed here is what deletes it
    // with the tree.
    setItemDelegate(new ColourItemDelegate(this));
}

void CKlineColorTreeCtrl::SetItemColor(QTreeWidgetItem* item, COLORREF colour)
{
    // A null item is ignored, here and in the two setters below. The value goes in as uint32_t and
    // is read back with toUInt().
    if (item)
        item->setData(0, kColourRole, QVariant::fromValue<uint32_t>(colour));
}

void CKlineColorTreeCtrl::SetItemFontFace(QTreeWidgetItem* item, const QString& face)
{
    if (item)
        item->setData(0, kFontFaceRole, face);
}

void CKlineColorTreeCtrl::SetItemBold(QTreeWidgetItem* item, bool bold)
{
    if (item)
        item->setData(0, kBoldRole, bold);
}

COLORREF CKlineColorTreeCtrl::ItemColor(const QTreeWidgetItem* item)
{
    // A null item and an item that was never coloured both give kDefaultColour.
    const QVariant colour = item ? item->data(0, kColourRole) : QVariant();
    return colour.isValid() ? colour.toUInt() : kDefaultColour;
}

// --- CKlineTreeCtl --------------------------------------------------------------

CKlineTreeCtl::CKlineTreeCtl(QWidget* parent) : CKlineColorTreeCtrl(parent)
{
    setIconSize(QSize(16, 16));
    // A category node's box passes its new state to its formulas; a
    // formula's box leaves its node as it is.
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        // itemChanged also reports text, colour and record changes, and it fires again for each
        // child set below. Formula items leave here because they have a record, so a change passes
        // down one level and stops.
        if (!m_bCheckBoxes || column != 0 || Record(item) || item->childCount() == 0)
            return;
        const Qt::CheckState state = item->checkState(0);
        // Comparing with the remembered state singles out real check changes. If a node is checked
        // and one of its formulas is then unchecked by hand, recolouring the node does not check
        // that formula again.
        if (item->data(0, kTreeLastCheckRole).toInt() == state)
            return;
        {
            // Storing the remembered state is itself an item change; without the blocker it would
            // call this handler again from inside.
            const QSignalBlocker quiet(this);
            item->setData(0, kTreeLastCheckRole, static_cast<int>(state));
        }
        for (int i = 0; i < item->childCount(); ++i)
            item->child(i)->setCheckState(0, state);
    });
}

CFormularContent* CKlineTreeCtl::Record(const QTreeWidgetItem* item)
{
    // An item whose role was never set yields 0 and so a null pointer, the same answer as for a
    // category node or a null item.
    return item ? reinterpret_cast<CFormularContent*>(item->data(0, kRecordRole).value<quintptr>()) : nullptr;
}

bool CKlineTreeCtl::IsFormulaLeaf(const QTreeWidgetItem* item)
{
    // Record() is null for a null item, so childCount() is not reached then and callers may pass a
    // missing selection straight in.
    return Record(item) && item->childCount() == 0;
}

bool CKlineTreeCtl::IsFavouriteSubChart(const CFormularContent& formula)
{
    return formula.fixed.showInKLineStrip != 0 && formula.fixed.drawOnMainChart == 0;
}

// With name "MA", category "Trend" and description "average", the result is "MA average" under a
// node and "MA (Trend) average" in a flat list. The category is needed there because no parent
// node shows it.
QString CKlineTreeCtl::ItemText(const CFormularContent& formula, bool underCategory)
{
    QString text = underCategory ? formula.name + QLatin1Char(' ') + formula.description
                                 : formula.name + QStringLiteral(" (") + formula.category + QStringLiteral(") ") +
                                       formula.description;
    if (formula.fixed.showInKLineStrip != 0)
        text += QStringLiteral("（") + LoadLangString(kTextFavourite) + QStringLiteral("）");
    return text;
}

COLORREF CKlineTreeCtl::FormulaColour(const CFormularContent& formula)
{
    return formula.fixed.showInKLineStrip != 0 ? kFavouriteColour : kFormulaColour;
}

// The item comes back without a parent, so the caller must add it to a node or to the tree. It
// keeps the address of `formula`, which therefore has to outlive it.
QTreeWidgetItem* CKlineTreeCtl::NewFormulaItem(CFormularContent& formula, bool underCategory, const QIcon& icon)
{
    auto* item = new QTreeWidgetItem;
    item->setIcon(0, icon);
    if (m_bCheckBoxes) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
    SetFormulaItem(item, formula, underCategory);
    return item;
}

// Renews the text, colour and record address together, and leaves the icon and check state alone.
// Run it after any change to a record's name, description, category or favourite flag, since the
// item holds copies of what these produce.
void CKlineTreeCtl::SetFormulaItem(QTreeWidgetItem* item, CFormularContent& formula, bool underCategory)
{
    item->setText(0, ItemText(formula, underCategory));
    SetItemColor(item, FormulaColour(formula));
    item->setData(0, kRecordRole, QVariant::fromValue(reinterpret_cast<quintptr>(&formula)));
}

void CKlineTreeCtl::SortUnder(QTreeWidgetItem* parent)
{
    // Direct children only, by item text in code-unit order.
    (parent ? parent : invisibleRootItem())->sortChildren(0, Qt::AscendingOrder);
}

// Adds to whatever the tree already holds; Refill is the caller that clears first. Records with
// the same name get a single item, so the rest of a group of duplicates appears nowhere in the
// tree.
void CKlineTreeCtl::FillFormulars(int kind, bool expand, int view)
{
    if (kind != 0)
        return;  // only the indicators have a tree
    // Starts again from zero because the loops below count the whole formula list, not just what
    // this call adds.
    m_nFavouriteSubCount = 0;
    m_nView = view;
    if (std::find(m_kinds.begin(), m_kinds.end(), kind) == m_kinds.end())
        m_kinds.push_back(kind);

    std::vector<CFormularContent*> formulas;
    GetData()->KLineData().ForEachFormular([&formulas](CFormularContent& f) { formulas.push_back(&f); });
    // By name in code-unit order; of equal names the first in the list.
    std::stable_sort(formulas.begin(), formulas.end(),
                     [](const CFormularContent* a, const CFormularContent* b) { return a->name < b->name; });
    // unique() drops only neighbours, hence the sort before it. A list B, A(1), A(2) sorts to
    // A(1), A(2), B and ends as A(1), B.
    formulas.erase(std::unique(formulas.begin(), formulas.end(),
                               [](const CFormularContent* a, const CFormularContent* b) { return a->name == b->name; }),
                   formulas.end());

    // The category view falls back to the last category, index size() - 1, so it needs at least
    // one to exist before the list is read below.
    if (formula::FormularCategories(0).isEmpty())
        formula::AddFormularCategory(DefaultFormulaCategory(), 0);
    const QIcon formulaIcon = CStockDoc::FormulaTreeIcon(kFormulaImage);

    if (view == kByCategory) {
        const QStringList categories = formula::FormularCategories(0);
        const QIcon nodeIcon = CStockDoc::FormulaTreeIcon(kCategoryImage);
        std::vector<QTreeWidgetItem*> nodes;
        // Runs parallel to `nodes`: the same index stands for the same category in `categories`,
        // `nodes` and `children`.
        std::vector<QList<QTreeWidgetItem*>> children(static_cast<size_t>(categories.size()));
        for (const QString& name : categories) {
            auto* node = new QTreeWidgetItem(QStringList{name});
            node->setIcon(0, nodeIcon);
            node->setData(0, kRecordRole, QVariant::fromValue<quintptr>(0));
            node->setData(0, kColourRole, QVariant::fromValue<uint32_t>(kCategoryColour));
            if (m_bCheckBoxes) {
                node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
                node->setCheckState(0, Qt::Unchecked);
                // The remembered state starts equal to the box, so the first click on the node
                // counts as a change.
                node->setData(0, kTreeLastCheckRole, static_cast<int>(Qt::Unchecked));
            }
            nodes.push_back(node);
        }
        for (CFormularContent* f : formulas) {
            // This changes the stored record itself, not only the place where the item is shown.
            if (f->category.isEmpty())
                f->category = DefaultFormulaCategory();
            qsizetype at = categories.indexOf(f->category);
            // A category name that is not in the list goes under the last node: with three
            // categories, index 2. The record keeps its own category text.
            if (at < 0)
                at = categories.size() - 1;
            children[static_cast<size_t>(at)].append(NewFormulaItem(*f, true, formulaIcon));
            m_nFavouriteSubCount += IsFavouriteSubChart(*f) ? 1 : 0;
        }
        for (size_t i = 0; i < nodes.size(); ++i)
            nodes[i]->addChildren(children[i]);
        addTopLevelItems(QList<QTreeWidgetItem*>(nodes.begin(), nodes.end()));
        // Expanding has to wait until the nodes are in the tree, as an item without a view has
        // nowhere to keep that state.
        if (expand) {
            for (QTreeWidgetItem* node : nodes)
                node->setExpanded(true);
        }
        return;
    }

    QList<QTreeWidgetItem*> items;
    for (CFormularContent* f : formulas) {
        // Counted before the view filter, so formulas this view hides are included and the count
        // is the same in every view.
        m_nFavouriteSubCount += IsFavouriteSubChart(*f) ? 1 : 0;
        const bool shown = view == kAll || (view == kFavourites && f->fixed.showInKLineStrip != 0) ||
                           (view == kOwn && f->fixed.isSystem == 0);
        if (shown)
            items.append(NewFormulaItem(*f, false, formulaIcon));
    }
    addTopLevelItems(items);
}

// clear() deletes all items, so item pointers taken before this call are no longer valid.
void CKlineTreeCtl::Refill(int view)
{
    clear();
    // FillFormulars can append to m_kinds, which would upset a loop running over the member
    // itself.
    const std::vector<int> kinds = m_kinds;
    for (int kind : kinds)
        FillFormulars(kind, false, view);
    // Set here as well because the loop does nothing while no kind has been filled, and new items
    // still need to know the view.
    m_nView = view;
    if (QTreeWidgetItem* first = topLevelItem(0))
        setCurrentItem(first);
}

QTreeWidgetItem* CKlineTreeCtl::SelectedItem() const
{
    // The current item can remain current after it has been deselected, so both are checked before
    // it counts as the selection.
    QTreeWidgetItem* item = currentItem();
    return item && item->isSelected() ? item : nullptr;
}

CFormularContent* CKlineTreeCtl::SelectedFormula() const
{
    QTreeWidgetItem* item = SelectedItem();
    return IsFormulaLeaf(item) ? Record(item) : nullptr;
}

bool CKlineTreeCtl::GetSelectedInfo(int& rootKind, int& categoryFlag, CFormularContent*& formula) const
{
    QTreeWidgetItem* item = SelectedItem();
    if (!item)
        return false;
    // The output arguments are written only from here on; when the result is false they keep the
    // caller's values. The kind comes from the first one filled, not from the item, and is 0
    // before any fill.
    formula = IsFormulaLeaf(item) ? Record(item) : nullptr;
    categoryFlag = Record(item) ? -1 : 0;
    rootKind = m_kinds.empty() ? 0 : m_kinds.front();
    return true;
}

bool CKlineTreeCtl::NewFormula()
{
    QTreeWidgetItem* selected = SelectedItem();
    QString preset;
    // The editor starts with the selected formula's category, or the selected node's own text, or
    // the default category when nothing is selected.
    if (CFormularContent* f = IsFormulaLeaf(selected) ? Record(selected) : nullptr)
        preset = f->category;
    else if (selected && !Record(selected))
        preset = selected->text(0);
    else
        preset = DefaultFormulaCategory();

    CKlineDlgEditIndecator editor(this);
    editor.m_nMode = 2;
    editor.m_nManagerView = m_nView;
    editor.m_nFavouriteSubCount = m_nFavouriteSubCount;
    editor.m_strPresetCategory = preset;
    // The record comes from the editor, so an accepted dialog without one adds nothing, and the
    // favourite count stays as it was.
    if (editor.exec() != QDialog::Accepted || !editor.Record())
        return false;
    CFormularContent& record = *editor.Record();

    // Under the selected formula's node or the selected node; else at the top.
    QTreeWidgetItem* parent = selected ? (Record(selected) ? selected->parent() : selected) : nullptr;
    // In a flat view a selected formula has no parent, so `parent` is null and the item takes the
    // longer text with the category in it.
    QTreeWidgetItem* item = NewFormulaItem(record, parent != nullptr, CStockDoc::FormulaTreeIcon(kFormulaImage));
    if (parent)
        parent->addChild(item);
    else
        addTopLevelItem(item);
    SortUnder(parent);
    m_nFavouriteSubCount = editor.m_nFavouriteSubCount;
    return true;
}

bool CKlineTreeCtl::EditFormula()
{
    QTreeWidgetItem* item = SelectedItem();
    CFormularContent* formula = IsFormulaLeaf(item) ? Record(item) : nullptr;
    // Category nodes and sealed formulas are turned away before any dialog opens.
    if (!formula || IsFormularSealed(*formula))
        return false;
    // A protected formula opens only once the password prompt has been accepted; cancelling it
    // leaves the record and the item untouched.
    if (formula->fixed.isProtected != 0) {
        CDialogGSGLMM prompt(this);
        prompt.m_strExpected = formula->password;
        if (prompt.exec() != QDialog::Accepted)
            return false;
    }
    CKlineDlgEditIndecator editor(this);
    editor.m_nMode = 2;
    editor.m_strNameAtOpening = formula->name;
    editor.m_nManagerView = m_nView;
    editor.m_nFavouriteSubCount = m_nFavouriteSubCount;
    if (editor.exec() != QDialog::Accepted || !editor.Record())
        return false;
    // From here the editor's record is used instead of `formula`, and SetFormulaItem stores its
    // address in the item again.
    CFormularContent& record = *editor.Record();
    SetFormulaItem(item, record, m_nView == kByCategory);
    // A new name can change the order under a category node; a top-level item keeps its row.
    if (QTreeWidgetItem* parent = item->parent())
        SortUnder(parent);
    m_nFavouriteSubCount = editor.m_nFavouriteSubCount;
    return true;
}

// The checks run from built-in, through the minimum of favourites, to the confirmation, so the
// user is not asked about a deletion that would be refused anyway. After true the item is gone,
// and a caller that passed it in must drop its pointer.
bool CKlineTreeCtl::DeleteFormula(QTreeWidgetItem* item)
{
    const bool selected = item == nullptr;
    if (selected)
        item = SelectedItem();
    CFormularContent* formula = IsFormulaLeaf(item) ? Record(item) : nullptr;
    if (!formula)
        return false;
    if (formula->fixed.isSystem != 0) {
        ShowMessageBox(LoadLangString(kTextBuiltIn), 0, this);
        return false;
    }
    if (!MayLoseFavourite(*formula))
        return false;
    // Has to be read now, as the record no longer exists once DeleteFormular has succeeded.
    const bool favouriteSub = IsFavouriteSubChart(*formula);
    if (selected &&
        ShowMessageBox(LoadLangString(kTextConfirmDelete), kMessageBoxTwoButtons | kMessageBoxIconQuestion, this) != 1)
        return false;
    if (!GetData()->KLineData().DeleteFormular(formula)) {
        ShowMessageBox(LoadLangString(kTextDeleteFailed), 0, this);
        return false;
    }
    // Deleting the item also takes it out of its parent or the tree. It comes after the list's
    // deletion so that a failed deletion leaves the item in place.
    delete item;  // its record went with the list
    if (favouriteSub)
        --m_nFavouriteSubCount;
    // Sent last, when the list, the tree and the count agree again.
    GetConfig()->NotifyObservers24();
    return true;
}

bool CKlineTreeCtl::MayLoseFavourite(const CFormularContent& formula)
{
    // With a count of 4 the loss is refused; with 5 it is allowed and 4 remain. Formulas drawn on
    // the main chart and those that are not favourites pass whatever the count.
    if (IsFavouriteSubChart(formula) && m_nFavouriteSubCount <= kMinFavouriteSubCharts) {
        ShowMessageBox(LoadLangString(kTextLastFavourites), 0, this);
        return false;
    }
    return true;
}

bool CKlineTreeCtl::SetFavourite(QTreeWidgetItem* item, bool on)
{
    CFormularContent* formula = IsFormulaLeaf(item) ? Record(item) : nullptr;
    // A formula already in the wanted state returns false, so repeating a call does not move the
    // count.
    if (!formula || (formula->fixed.showInKLineStrip != 0) == on)
        return false;
    if (!on && !MayLoseFavourite(*formula))
        return false;
    const bool subBefore = IsFavouriteSubChart(*formula);
    formula->fixed.showInKLineStrip = on ? 1 : 0;
    // The difference covers each case: turning on a sub-chart formula gives 1 - 0 = +1, turning it
    // off 0 - 1 = -1, and a main-chart formula 0 - 0 = 0.
    m_nFavouriteSubCount += int(IsFavouriteSubChart(*formula)) - int(subBefore);
    // A formula that is no longer a favourite has no place in the favourites view, so its item
    // goes and the caller's pointer with it. In the other views it only loses the suffix and the
    // colour.
    if (!on && m_nView == kFavourites)
        delete item;
    else
        SetFormulaItem(item, *formula, m_nView == kByCategory);
    return true;
}

// The boxes of the formulas decide, not those of the nodes, so a formula unchecked under a checked
// node is left out. In the flat views each top-level item has a record and is skipped, which makes
// the result false.
bool CKlineTreeCtl::ExportChecked(bool setPassword, const QString& password)
{
    std::vector<CFormularContent*> checked;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const QTreeWidgetItem* node = topLevelItem(i);
        if (Record(node))
            continue;  // only the formulas under category nodes
        for (int c = 0; c < node->childCount(); ++c) {
            const QTreeWidgetItem* child = node->child(c);
            if (child->checkState(0) == Qt::Checked && Record(child))
                checked.push_back(Record(child));
        }
    }
    if (checked.empty())
        return false;
    QString path = PickSaveFile(this, QString(), QStringLiteral("*.xj"), GetConfig()->UserDir());
    // A cancelled choice returns true so that false keeps its single meaning, that nothing was
    // checked.
    if (path.isEmpty())
        return true;
    // The file's own name decides; a dot in a folder's name does not count.
    if (!QFileInfo(path).fileName().contains(QLatin1Char('.')))
        path += QStringLiteral(".xj");
    formula::ExportFormularFile(path, setPassword, password, checked, {}, {});
    return true;
}

void CKlineTreeCtl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        // A right click only selects.
        if (QTreeWidgetItem* item = itemAt(event->position().toPoint()))
            setCurrentItem(item);
        // The base class does not see right presses, so they start none of its own handling, such
        // as toggling a check box.
        event->accept();
        return;
    }
    CKlineColorTreeCtrl::mousePressEvent(event);
}

void CKlineTreeCtl::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();  // no menu
}
