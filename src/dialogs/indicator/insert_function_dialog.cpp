/*
 * Shows the function help table as a two-level tree with a help pane, and yields the title of the
 * picked function. The constructor localises the table, fills the tree and then connects the
 * selection signal; from there a change of the current item updates the result text, the help and
 * the OK button. Tree items carry a table index in their user role, which links a row to its help.
 * The OK button, a double click and Return all end in OnOK, the first by way of a window message.
 */
#include "dialogs/indicator/insert_function_dialog.h"

#include "app/color/color_manager.h"
#include "app/gui/morante_app.h"
#include "app/lang/lang_public.h"
#include "dialogs/indicator/function_help_table.h"
#include "platform/colorref_qcolor.h"
#include "platform/paint/fonts.h"

#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include <algorithm>
#include <vector>

namespace {

constexpr int kInsertTitle = 4076, kAllFunctions = 4933, kNoFunctionChosen = 4727;
constexpr int kInsertOk = 23711, kInsertCancel = 23714;
// Images of the shared tree list.
constexpr int kCategoryImage = 1, kFunctionImage = 3;

constexpr int kInsertClientWidth = 560, kInsertClientHeight = 380;
const QRect kInsertTreeRect(10, 10, 270, 320);
const QRect kInsertHelpRect(290, 10, 260, 320);
const QRect kInsertOkSlot(360, 342, 90, 26);
const QRect kInsertCancelSlot(460, 342, 90, 26);

// The item is made without a parent; the caller hands it to a tree or a parent item, which then
// owns it.
QTreeWidgetItem* MakeItem(const QString& text, int record, const QIcon& icon)
{
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setData(0, Qt::UserRole, record);
    item->setIcon(0, icon);
    return item;
}

}  // namespace

CDialogEDITZBGSHS::CDialogEDITZBGSHS(QWidget* parent) : platform::MessageWindow<QDialog>(parent)
{
    setObjectName(QStringLiteral("insertFunction"));
    setModal(true);
    m_font = paint::MakeFont(QStringLiteral("宋体"), 13);
    m_pTree = new QTreeWidget(this);
    m_pTree->setObjectName(QStringLiteral("functions"));
    m_pTree->setHeaderHidden(true);
    // Long titles scroll sideways rather than lose their descriptions.
    m_pTree->header()->setStretchLastSection(false);
    m_pTree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_pTree->setGeometry(kInsertTreeRect);
    m_pTree->installEventFilter(this);
    m_pHelp = new QPlainTextEdit(this);
    m_pHelp->setObjectName(QStringLiteral("help"));
    m_pHelp->setReadOnly(true);
    m_pHelp->setGeometry(kInsertHelpRect);
    setFixedSize(kInsertClientWidth, kInsertClientHeight);

    // Must come before FillTree, which puts the table's titles into the items.
    LocalizeFunctionHelp();
    FillTree();
    m_ok.Create(LoadLangString(kInsertOk), kInsertOkSlot, this, kOkId, kOkMessage);
    m_cancel.Create(LoadLangString(kInsertCancel), kInsertCancelSlot, this, kCancelId, kCancelMessage);
    m_ok.setObjectName(QStringLiteral("ok"));
    m_cancel.setObjectName(QStringLiteral("cancel"));
    for (CPngButtonEx* button : {&m_ok, &m_cancel})
        ApplyPngButtonSkin(&m_font, button);
    // Nothing is chosen yet; OnSelChanged enables OK once a function row is current.
    m_ok.EnableButton(false);
    setWindowTitle(LoadLangString(kInsertTitle));

    connect(m_pTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item, QTreeWidgetItem*) { OnSelChanged(item); });
    connect(m_pTree, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (m_ok.isEnabled())
            OnOK();
    });
}

CDialogEDITZBGSHS::~CDialogEDITZBGSHS() = default;

void CDialogEDITZBGSHS::FillTree()
{
    const FunctionHelpRecords& table = FunctionHelpTable();
    const QIcon category = CStockDoc::FormulaTreeIcon(kCategoryImage),
                function = CStockDoc::FormulaTreeIcon(kFunctionImage);

    // The all-functions root, sorted on the title without regard to case or
    // locale, so the order is the same everywhere.
    std::vector<int> functions;
    functions.reserve(table.size());
    for (int r = 0; r < kFunctionHelpRecordCount; ++r)
        if (table[r].kind != kFunctionHelpCategoryKind)
            functions.push_back(r);
    // Stable, so titles that differ only in case keep their table order.
    std::stable_sort(functions.begin(), functions.end(),
                     [&](int a, int b) { return table[a].title.compare(table[b].title, Qt::CaseInsensitive) < 0; });
    QList<QTreeWidgetItem*> roots;
    // This root and the category rows carry record 0, so choosing one shows the help of table
    // record 0.
    QTreeWidgetItem* all = MakeItem(LoadLangString(kAllFunctions), 0, category);
    for (int r : functions)
        all->addChild(MakeItem(table[r].title, r, function));
    roots << all;

    QTreeWidgetItem* current = nullptr;
    // One pass rebuilds the categories from table order: a category record opens a new root, and
    // the records after it become its children up to the next category. With category, A, B,
    // category, C the first root holds A and B, the second C. A function ahead of the first
    // category appears only under the all-functions root.
    for (int r = 0; r < kFunctionHelpRecordCount; ++r) {
        if (table[r].kind == kFunctionHelpCategoryKind) {
            current = MakeItem(table[r].title, 0, category);
            roots << current;
        } else if (current) {
            current->addChild(MakeItem(table[r].title, r, function));
        }
    }
    m_pTree->addTopLevelItems(roots);
}

void CDialogEDITZBGSHS::OnSelChanged(QTreeWidgetItem* item)
{
    if (!item)
        return;
    // Only child rows are functions; root rows are categories and leave OK disabled.
    m_ok.EnableButton(item->parent() != nullptr);
    m_strResult = item->text(0);
    const int record = item->data(0, Qt::UserRole).toInt();
    // Works on a copy, so the line-break change stays out of the shared table. The clamp keeps the
    // index inside the table.
    QString help = FunctionHelpTable()[std::clamp(record, 0, kFunctionHelpRecordCount - 1)].help;
    m_pHelp->setPlainText(help.replace(QLatin1String("\r\n"), QLatin1String("\n")));
}

void CDialogEDITZBGSHS::OnOK()
{
    // Category titles also land in m_strResult, so this check catches only an empty result; the
    // button state is what holds categories back.
    if (m_strResult.isEmpty()) {
        ShowMessageBox(LoadLangString(kNoFunctionChosen), 0, this);
        return;
    }
    accept();
}

bool CDialogEDITZBGSHS::eventFilter(QObject* watched, QEvent* event)
{
    // Return on the tree is the dialog's: OK while it may be pressed, and
    // never the tree's own.
    if (watched == m_pTree && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (m_ok.isEnabled())
                OnOK();
            return true;
        }
    }
    return platform::MessageWindow<QDialog>::eventFilter(watched, event);
}

platform::LRESULT CDialogEDITZBGSHS::OnWindowMessage(const platform::WindowMessage& m)
{
    switch (m.message) {
    case kOkMessage: OnOK(); return 1;
    case kCancelMessage: reject(); return 1;
    default: return 0;
    }
}

void CDialogEDITZBGSHS::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), platform::ToQColor(GetColorManager()->GetColor(CLR_DIALOG_BACK)));
}
