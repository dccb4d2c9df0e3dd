/*
 * Runs a type-ahead search: each change of the edit's text refills the list from the hot keys and
 * from whatever search functions have been registered. Create must come first, since it builds the
 * edit and the list that Search fills. A row carries its kind or product id as item data, and the
 * selection getters decode that for the owner. Keys and mouse events of both children pass through
 * eventFilter, which moves the selection or sends the owner the confirmation message. List items
 * are recycled from one search to the next.
 */
#include "ui/controls/kb_wizard.h"
#include "ui/controls/kb_wizard_searches.h"

#include "app/config/config.h"
#include "app/hotkeys/hot_key_table.h"
#include "ui/controls/log_font.h"
#include "platform/paint/images.h"
#include "ui/grid/custom_list_ctrl.h"

#include <QEvent>
#include <QHeaderView>
#include <QIcon>
#include <QPixmap>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QValidator>

namespace {

struct Searches {
    KBWizardFormulaSearch formulas;
    KBWizardProductSearch products;
    KBWizardProductRules rules;
};

// A function-local static is built on first use, so registering works even during static
// initialisation.
Searches& Registered()
{
    static Searches searches;
    return searches;
}

// Letters arrive upper-case, as typed into an upper-case edit.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Rewrites the input in place and accepts everything, so the edit holds upper-case text by the
    // time textChanged reaches OnEditChanged.
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

// The characters of a hot key typed as "characters+ENTER".
QString HotKeyCharacters(const HotKeyItem& item)
{
    const QString key = HotKeyText(item);
    const qsizetype p = key.toUpper().indexOf(QLatin1String("ENTER"));
    // Also drops the "+" before the word: "12+ENTER" has p = 3 and gives "12". A text without the
    // word, or starting with it, is returned whole.
    return p > 0 ? key.left(p - 1) : key;
}

}  // namespace

void SetKBWizardFormulaSearch(KBWizardFormulaSearch search) { Registered().formulas = std::move(search); }
void SetKBWizardProductSearch(KBWizardProductSearch search) { Registered().products = std::move(search); }
void SetKBWizardProductRules(KBWizardProductRules rules) { Registered().rules = std::move(rules); }

bool CKBWizard::Create(const QRect& rect, QWidget* owner)
{
    m_pOwner = owner;
    setParent(owner);
    setProperty("ctrlId", kId);
    setGeometry(rect);
    const QFont font = FontFromLogFont(MakeLogFont(QStringLiteral("宋体"), 12, 0, 0));

    m_pList = new CCustomListCtrl(this);
    m_pList->setProperty("ctrlId", kListId);
    m_pList->setColumnCount(2);
    m_pList->setHeaderLabels({QStringLiteral("ID"), QStringLiteral("名称")});
    m_pList->setHeaderHidden(true);
    m_pList->header()->setStretchLastSection(false);
    m_pList->setRootIsDecorated(false);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setFocusPolicy(Qt::ClickFocus);
    m_pList->m_bShowSelAlways = true;
    m_pList->setFont(font);
    m_pList->setColumnWidth(0, 60);
    m_pList->setColumnWidth(1, 80);
    m_pList->setIconSize(QSize(10, 10));
    // The order matters: Search uses index 0 for hot keys, 1 for formulas and 2 for products. A
    // bitmap that fails to load still takes its place as an empty icon, so the later indexes do
    // not shift.
    for (int id : {167, 168, 169, 170, 171, 166}) {
        const QImage image = paint::LoadBitmapResource(id, paint::kKeyMagenta);
        m_icons.push_back(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
    }
    // Key presses arrive at the list itself but mouse events at its viewport, so both need the
    // filter.
    m_pList->installEventFilter(this);
    m_pList->viewport()->installEventFilter(this);

    m_pEdit = new QLineEdit(this);
    m_pEdit->setProperty("ctrlId", kEditId);
    m_pEdit->setFont(font);
    m_pEdit->setFrame(false);
    m_pEdit->setValidator(new UpperCaseValidator(m_pEdit));
    m_pEdit->installEventFilter(this);
    connect(m_pEdit, &QLineEdit::textChanged, this, [this](const QString& t) { OnEditChanged(t); });
    m_bChanged = true;
    // The geometry was set before the children existed, so they are laid out here; the handler
    // ignores its event argument, which makes null acceptable.
    resizeEvent(nullptr);
    show();
    return true;
}

void CKBWizard::SetEditText(const QString& text)
{
    if (!m_pEdit)
        return;
    // A changed text emits textChanged, so the search has already run and selected a row when the
    // focus moves to the edit.
    m_pEdit->setText(text.toUpper());
    m_pEdit->end(false);
    m_pEdit->setFocus();
}

void CKBWizard::OnEditChanged(const QString& text)
{
    m_bChanged = true;
    if (text.isEmpty()) {
        if (m_pOwner)
            m_pOwner->hide();
        // The list keeps the rows of the last search, because an empty text is not searched.
        return;
    }
    if (m_bSearch)
        Search(text);
}

// Spare items belong to no tree, so nothing else would delete them; the rows in the list are
// deleted by the list.
CKBWizard::~CKBWizard() { qDeleteAll(m_spareRows); }

void CKBWizard::Search(const QString& text)
{
    m_pList->setUpdatesEnabled(false);
    // The rows of the last search are taken out in one step and filled again:
    // a keystroke lists thousands of products, and making and deleting their
    // items cost most of it.
    QList<QTreeWidgetItem*> spare = m_pList->invisibleRootItem()->takeChildren();
    // Safe for the old rows only because they were taken out first; clear() deletes the items it
    // still finds.
    m_pList->clear();
    spare += m_spareRows;
    m_spareRows.clear();
    qsizetype reused = 0;
    QList<QTreeWidgetItem*> rows;  // added at once: one model insertion for the lot
    // Index of the first row whose column 0 equals the typed text, or -1.
    int exact = -1;
    auto add = [&](const QString& c0, const QString& c1, platform::LPARAM value, int image) {
        QTreeWidgetItem* item = reused < spare.size() ? spare[reused++] : new QTreeWidgetItem();
        // A reused item still carries the state of its former row, so selection, texts, data and
        // icon are all set again or removed.
        if (item->isSelected())
            item->setSelected(false);
        item->setText(0, c0);
        item->setText(1, c1);
        item->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(value));
        const bool icon = image < static_cast<int>(m_icons.size()) && !m_icons[image].isNull();
        if (icon)
            item->setIcon(0, m_icons[image]);
        else if (item->data(0, Qt::DecorationRole).isValid())
            item->setData(0, Qt::DecorationRole, QVariant());
        if (exact < 0 && c0 == text)
            exact = static_cast<int>(rows.size());
        rows.push_back(item);
    };

    size_t total = 0;
    std::vector<HotKeyItem*> hotKeys;
    if (CConfig* config = GetConfig())
        FindEnterHotKeys(config->m_hotKeys, hotKeys, text);
    // Hot keys are added first, then formulas, then products; this is also the order in which an
    // exact match is looked for.
    for (const HotKeyItem* key : hotKeys)
        add(HotKeyCharacters(*key), QString(), kHotKeyRow, 0);
    total += hotKeys.size();

    const Searches& searches = Registered();
    if (searches.formulas) {
        std::vector<KBWizardFormula> formulas;
        searches.formulas(text, formulas);
        for (const KBWizardFormula& f : formulas)
            add(f.name, f.description, kFormulaRow, 1);
        total += formulas.size();
    }
    if (searches.products) {
        // Kept between keystrokes with its room: thousands of matches.
        std::vector<KBWizardProduct>& products = m_foundProducts;
        products.clear();
        searches.products(text, products);
        for (const KBWizardProduct& p : products) {
            // Without registered rules every product found is listed.
            const KBWizardProductRule rule = searches.rules ? searches.rules(p) : KBWizardProductRule::NoRule;
            if (rule != KBWizardProductRule::NotAllowed)
                add(p.code, p.name, p.codeId, 2);
        }
        total += products.size();
        products.clear();
    }
    // Items not needed this time wait for a longer result: 300 old rows and 120 new ones leave 180
    // spares.
    m_spareRows = spare.mid(reused);
    m_pList->addTopLevelItems(rows);
    if (m_pList->topLevelItemCount() > 0)
        m_pList->setCurrentItem(m_pList->topLevelItem(0));
    m_pList->setColumnWidth(1, total < static_cast<size_t>(kNarrowRows) ? 102 : 86);
    m_pList->setUpdatesEnabled(true);
    // Comes after the rows are in the list and overrides the default choice of the first row.
    if (exact >= 0)
        SelectRow(exact);
}

int CKBWizard::SelectedRow() const
{
    const QList<QTreeWidgetItem*> sel = m_pList ? m_pList->selectedItems() : QList<QTreeWidgetItem*>();
    return sel.isEmpty() ? -1 : m_pList->indexOfTopLevelItem(sel.first());
}

// Any index out of range wraps: with 5 rows, 5 selects row 0 and -1 selects row 4. With nothing
// selected SelectedRow is -1, so Down asks for 0, the first row, and Up for -2, the last.
void CKBWizard::SelectRow(int index)
{
    const int count = m_pList ? m_pList->topLevelItemCount() : 0;
    if (count == 0)
        return;
    if (index >= count)
        index = 0;
    else if (index < 0)
        index = count - 1;
    m_pList->clearSelection();
    QTreeWidgetItem* item = m_pList->topLevelItem(index);
    m_pList->setCurrentItem(item);
    item->setSelected(true);
    m_pList->scrollToItem(item);
}

// 0 is also the value of a formula row; GetSelectionState tells the two cases apart.
platform::LPARAM CKBWizard::GetSelectedItemData() const
{
    const int row = SelectedRow();
    return row < 0 ? 0 : static_cast<platform::LPARAM>(m_pList->topLevelItem(row)->data(0, Qt::UserRole).toLongLong());
}

int CKBWizard::GetSelectionState() const
{
    if (SelectedRow() < 0)
        return -1;
    const platform::LPARAM value = GetSelectedItemData();
    // Relies on product code ids being neither -1 nor 0, which mark hot-key and formula rows.
    return value == kHotKeyRow || value == kFormulaRow ? static_cast<int>(value) : 1;
}

QString CKBWizard::GetSelectedItemText() const
{
    const int row = SelectedRow();
    if (row < 0 || GetSelectionState() == 1)
        return QString();
    return m_pList->topLevelItem(row)->text(0);
}

void CKBWizard::Confirm()
{
    if (m_pOwner)
        platform::SendWindowMessage(m_pOwner, kNotifyMsg, 0, 0);
}

bool CKBWizard::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && (watched == m_pEdit || watched == m_pList)) {
        switch (static_cast<QKeyEvent*>(e)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Confirm();
            return false;  // not consumed
        // Consumed, so the list does not move its own selection a second time.
        case Qt::Key_Up: SelectRow(SelectedRow() - 1); return true;
        case Qt::Key_Down: SelectRow(SelectedRow() + 1); return true;
        default: break;
        }
    }
    if (m_pList && watched == m_pList->viewport()) {
        if (e->type() == QEvent::MouseButtonPress)
            m_pList->setFocus();
        else if (e->type() == QEvent::MouseButtonDblClick) {
            // Hidden before the confirmation is sent; the selection stays readable, as hiding does
            // not touch the list.
            if (m_pOwner)
                m_pOwner->hide();
            Confirm();
        }
    }
    return QWidget::eventFilter(watched, e);
}

void CKBWizard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Shows only where the children leave it bare: a 1 pixel frame around the edit, whose lower
    // edge is row 17, just above the list at 18.
    p.fillRect(rect(), QColor(0x7F, 0x9D, 0xB9));  // 0xB99D7F
}

void CKBWizard::resizeEvent(QResizeEvent*)
{
    if (m_pEdit)
        m_pEdit->setGeometry(1, 1, width() - 2, 16);
    if (m_pList)
        m_pList->setGeometry(0, 18, width(), std::max(0, height() - 18));
}
