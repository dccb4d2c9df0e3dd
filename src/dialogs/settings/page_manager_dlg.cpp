/*
 * Runs one dialog in two modes over the main view's list of saved pages: save mode stores the
 * current page under a typed name, manage mode reorders, deletes and marks pages. Buttons send
 * messages that OnWindowMessage hands to the matching handler. Handlers take a copy of the view's
 * list, change it and give it back through SetLayoutList, while the list box holds only names and
 * a built-in flag. Deletions and marks take effect at once, but a new order lives in the list box
 * alone until OnConfirm stores it. Closing goes through done(), which reloads the main menu if the
 * pages changed.
 */
#include "dialogs/settings/page_manager_dlg.h"

#include "app/color/color_manager.h"
#include "app/config_blobs/config_store.h"
#include "app/gui/morante_app.h"
#include "app/lang/lang_public.h"
#include "dialogs/settings/settings_window_rules.h"
#include "platform/colorref_qcolor.h"
#include "platform/paint/fonts.h"
#include "shell/main_view.h"
#include "shell/status_bar.h"
#include "ui/controls/png_button.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

constexpr int kPmTextSaveCaption = 4181, kPmTextManageCaption = 4043, kPmTextNameLabel = 4044, kPmTextListLabel = 4045;
constexpr int kPmTextUp = 4037, kPmTextDown = 4038, kPmTextDelete = 4036, kPmTextSetDefault = 4659;
constexpr int kPmTextSave = 4649, kPmTextClose = 4046, kPmTextCancel = 2062;
// CheckPageName returns these ids as refusals and 0 for a usable name, so none of them may be 0.
constexpr int kPmTextNameHasMark = 4634, kPmTextNameBuiltIn = 4741, kPmTextNameLatest = 4635, kPmTextNameNew = 4636,
              kPmTextNameEmpty = 4742;
constexpr int kPmTextAskReplace = 4743, kPmTextStoreFailed = 4745, kPmTextTooMany = 4746;
// The two halves of one question; OnConfirm puts the selected page's name between them.
constexpr int kPmTextAskReplaceSelected = 5078, kPmTextAskReplaceSelectedEnd = 5079;
constexpr int kPmTextDeleteMarked = 4631, kPmTextDeleteBuiltIn = 4632, kPmTextDeleteLatest = 4633,
              kPmTextDeleteShown = 4738, kPmTextAskDelete = 4739, kPmTextAskDeleteEnd = 4740;
constexpr int kPmTextNoSelection = 5044;
constexpr uint32_t kPmYesNo = kMessageBoxTwoButtons;
// Only this answer counts as consent; any other result of the two-button box is taken as a no.
constexpr int kPmYes = 1;

// A row keeps its bare name and a built-in flag, not display text. The mark is added only when the
// row is drawn, so the stored name can be compared directly with saved names.
constexpr int kPmNameRole = Qt::UserRole, kPmBuiltInRole = Qt::UserRole + 1;
constexpr int kPmItemHeight = 20;

// Template places; save mode moves the confirm and default buttons.
const QRect kPmNameLabelRect(15, 15, 80, 22);
const QRect kPmEditRect(100, 15, 215, 22);
const QRect kPmListLabelRect(15, 45, 200, 20);
// With the 1-pixel border, 204 of the 206 pixels are left for rows, which is ten whole rows of 20.
const QRect kPmListRect(15, 68, 210, 206);
const QRect kPmUpRect(235, 68, 80, 26);
const QRect kPmDownRect(235, 104, 80, 26);
const QRect kPmDeleteRect(235, 140, 80, 26);
const QRect kPmDefaultRect(235, 176, 80, 26);
const QRect kPmOkRect(235, 290, 80, 26);
// Same place as the confirm button. They never overlap: save mode shifts confirm to the left, and
// manage mode hides cancel.
const QRect kPmCancelRect(235, 290, 80, 26);

QString PmText(int id) { return LoadLangString(id); }

}  // namespace

// White rows, the selected one 0xFF9933; black names, the marked page's
// name and its mark in 0xFF0000.
class CPageManage::ItemDelegate : public QStyledItemDelegate {
public:
    // The dialog is passed as parent because an item view does not take ownership of its delegate.
    explicit ItemDelegate(CPageManage* dialog) : QStyledItemDelegate(dialog), m_dialog(dialog) {}

    // Draws the whole row itself and asks the dialog for mark and text at each paint. A changed
    // mark therefore needs only a repaint, not new item data.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(option.rect, selected ? platform::ToQColor(kSelectedBack) : QColor(Qt::white));
        const int row = index.row();
        painter->setFont(m_dialog->m_font);
        painter->setPen(m_dialog->IsMarked(row) ? platform::ToQColor(kMarkText) : QColor(Qt::black));
        painter->drawText(option.rect.adjusted(3, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          m_dialog->RowText(row));
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {0, kPmItemHeight}; }

private:
    CPageManage* m_dialog;
};

CPageManage::CPageManage(CMainView* view, bool saveMode, QWidget* parent)
    : platform::MessageWindow<QDialog>(parent), m_view(view), m_bSaveMode(saveMode)
{
    setObjectName(QStringLiteral("pageManager"));
    setModal(true);
    setWindowTitle(PmText(saveMode ? kPmTextSaveCaption : kPmTextManageCaption));
    m_font = paint::MakeFont(QStringLiteral("宋体"), 13);
    m_markText = PmText(kTextMark);

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("pageName"));
    m_edit->setGeometry(kPmEditRect);
    m_edit->setFont(m_font);
    m_edit->setMaxLength(CMainView::kMaxLayoutName);
    // In manage mode the edit only displays the selected page's name; pages are not renamed there.
    m_edit->setEnabled(saveMode);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("pages"));
    m_list->setGeometry(kPmListRect);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setUniformItemSizes(true);
    m_list->setItemDelegate(new ItemDelegate(this));
    m_list->setStyleSheet(QStringLiteral("QListWidget { background: white; border: 1px solid #808080; }"));
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });

    // The id lets Button() find the control, and the message is what OnWindowMessage switches on,
    // so both must match the header's pairs.
    auto make = [&](CPngButtonEx*& button, int id, int text, uint32_t message, const QRect& rect, const char* name) {
        button = new CPngButtonEx(this);
        button->Create(PmText(text), rect, this, id, message);
        button->setObjectName(QLatin1String(name));
        ApplySettingsButtonSkin(&m_font, button);
    };
    make(m_up, kUpId, kPmTextUp, kUpMessage, kPmUpRect, "up");
    make(m_down, kDownId, kPmTextDown, kDownMessage, kPmDownRect, "down");
    make(m_delete, kDeleteId, kPmTextDelete, kDeleteMessage, kPmDeleteRect, "delete");
    make(m_default, kDefaultId, kPmTextSetDefault, kDefaultMessage, kPmDefaultRect, "setDefault");
    make(m_ok, kOkId, saveMode ? kPmTextSave : kPmTextClose, kOkMessage, kPmOkRect, "ok");
    make(m_cancel, kCancelId, kPmTextCancel, kCancelMessage, kPmCancelRect, "cancel");
    if (saveMode) {
        for (CPngButtonEx* b : {m_up, m_down, m_delete})
            b->hide();
        // Save mode lines up three buttons at the bottom. Confirm moves left by its width of 80
        // plus a gap of 10, from 235 to 145; the default button starts 130 further left, at 15,
        // and is widened from 80 to 100. Cancel stays at 235.
        QRect ok = kPmOkRect;
        ok.translate(-(ok.width() + 10), 0);
        m_ok->setGeometry(ok);
        m_default->setGeometry(ok.left() - 130, ok.top(), kPmDefaultRect.width() + 20, ok.height());
    } else {
        m_cancel->hide();
    }

    FillList();
    // A saved page that is shown starts the name; anything else an empty edit.
    const QString shown = CurrentPageName();
    if (saveMode && HasSavedPage(shown))
        m_edit->setText(shown);
    setFixedSize(kWidth, kHeight);
}

CPageManage::~CPageManage() = default;

CPngButtonEx* CPageManage::Button(int id) const
{
    switch (id) {
    case kUpId: return m_up;
    case kDownId: return m_down;
    case kDeleteId: return m_delete;
    case kDefaultId: return m_default;
    case kOkId: return m_ok;
    case kCancelId: return m_cancel;
    default: return nullptr;
    }
}

// Rebuilds the rows: the built-in page first, then the saved pages in the order of the view's
// list. Without a view only the built-in row appears.
void CPageManage::FillList()
{
    m_list->clear();
    auto add = [this](const QString& name, bool builtIn) {
        // Constructing the item with the list as parent appends it and gives the list ownership.
        auto* item = new QListWidgetItem(m_list);
        item->setData(kPmNameRole, name);
        item->setData(kPmBuiltInRole, builtIn);
    };
    add(PmText(kTextBuiltIn), true);
    if (m_view)
        for (const _LayoutInfo& entry : m_view->LayoutList())
            add(entry.name, false);
}

QString CPageManage::RowName(int row) const
{
    const QListWidgetItem* item = m_list->item(row);
    return item ? item->data(kPmNameRole).toString() : QString();
}

bool CPageManage::IsBuiltIn(int row) const
{
    const QListWidgetItem* item = m_list->item(row);
    return item && item->data(kPmBuiltInRole).toBool();
}

// At least one row is marked whenever there is a view. A saved page is marked when its entry has
// second == 1; if no entry has that, the built-in row counts as marked, although it has no entry
// of its own.
bool CPageManage::IsMarked(int row) const
{
    if (!m_list->item(row) || !m_view)
        return false;
    const auto& list = m_view->LayoutList();
    if (IsBuiltIn(row))
        return std::none_of(list.begin(), list.end(), [](const _LayoutInfo& e) { return e.second == 1; });
    const QString name = RowName(row);
    return std::any_of(list.begin(), list.end(),
                       [&name](const _LayoutInfo& e) { return e.name == name && e.second == 1; });
}

QString CPageManage::RowText(int row) const
{
    return IsMarked(row) ? RowName(row) + m_markText : RowName(row);
}

int CPageManage::SelectedRow() const
{
    // The current item can stay current after Ctrl+click has deselected it, so both conditions are
    // checked; -1 means no selection.
    const QListWidgetItem* item = m_list->currentItem();
    return item && item->isSelected() ? m_list->row(item) : -1;
}

bool CPageManage::HasSavedPage(const QString& name) const
{
    // An empty name never counts as saved, so an empty current page name leaves the edit blank in
    // the constructor.
    if (!m_view || name.isEmpty())
        return false;
    const auto& list = m_view->LayoutList();
    return std::any_of(list.begin(), list.end(), [&name](const _LayoutInfo& e) { return e.name == name; });
}

// Returns the text id of the reason a name is refused, or 0 if it may be used. The reserved names
// are compared in the current language, since they are loaded as texts.
int CPageManage::CheckPageName(const QString& name)
{
    const QString mark = PmText(kTextMark);
    // QString::contains is true for an empty argument, so without the isEmpty test an empty mark
    // text would refuse every name. A name holding the mark is refused because its row would look
    // like a marked page.
    if (!mark.isEmpty() && name.contains(mark))
        return kPmTextNameHasMark;
    if (name == PmText(kTextBuiltIn))
        return kPmTextNameBuiltIn;
    if (name == PmText(CMainView::kTextLatestPage))
        return kPmTextNameLatest;
    if (name == PmText(CMainView::kTextNewPage))
        return kPmTextNameNew;
    if (name.isEmpty())
        return kPmTextNameEmpty;
    return 0;
}

bool CPageManage::CheckName(const QString& name)
{
    if (const int refusal = CheckPageName(name)) {
        ShowMessageBox(PmText(refusal), 0, this);
        return false;
    }
    return true;
}

void CPageManage::OnSelectionChanged()
{
    // Losing the selection leaves the edit as it is, so a typed name is not wiped.
    const int row = SelectedRow();
    if (row < 0)
        return;
    m_edit->setText(RowName(row));
    // The copied name is selected and focused so that typing replaces it. The row stays selected
    // meanwhile, which is how OnConfirm knows which page the new name may replace.
    if (m_bSaveMode) {
        m_edit->selectAll();
        m_edit->setFocus();
    }
}

// The current page is stored under the new name before the old one's
// layout goes, so a refused save leaves the old page whole.
bool CPageManage::Replace(const QString& oldName, const QString& newName)
{
    // The new layout is stored with the old page's ordinal, so it keeps its place. The caller must
    // have made sure that m_view is set.
    const int order = m_view->GetLayoutOrdinal(oldName);
    int size = 0;
    if (!m_view->SaveLayout(newName, order, 0, size)) {
        ShowMessageBox(PmText(kPmTextStoreFailed), 0, this);
        return false;
    }
    // With equal names the save has just written over the old layout, and deleting by that name
    // would remove the new one.
    if (oldName != newName)
        if (IConfigStore* store = GetConfigStore())
            store->DelUserLayoutBlobInfo(DB_CONFIG_LAYOUT, oldName);
    std::vector<_LayoutInfo> list = m_view->LayoutList();
    for (_LayoutInfo& entry : list)
        if (entry.name == oldName) {
            // Only the name changes; the entry's position, order number and default mark pass to
            // the new name.
            entry.name = newName;
            break;
        }
    m_view->SetLayoutList(list);
    return true;
}

bool CPageManage::Add(const QString& name)
{
    std::vector<_LayoutInfo> list = m_view->LayoutList();
    // The limit counts saved pages only, as the built-in page is not in the view's list. It is
    // tested before anything is stored.
    if (static_cast<int>(list.size()) >= kMaxPages) {
        ShowMessageBox(PmText(kPmTextTooMany), 0, this);
        return false;
    }
    const int order = static_cast<int>(list.size());
    int size = 0;
    if (!m_view->SaveLayout(name, order, 0, size)) {
        ShowMessageBox(PmText(kPmTextStoreFailed), 0, this);
        return false;
    }
    list.push_back({name, order, 0});
    m_view->SetLayoutList(list);
    return true;
}

// Last step of every successful save. The view's current name, status text and modified flag are
// set before accept(), because accept() runs done(), which reads m_bChanged and reloads the menu.
void CPageManage::Saved(const QString& name)
{
    m_bChanged = true;
    m_view->m_strCurrentLayout = name.left(CMainView::kMaxLayoutName);
    m_view->SendStatusText(name);
    m_view->m_bPageModified = 0;
    accept();
}

void CPageManage::OnConfirm()
{
    // Replace, Add and Saved use m_view without a test and rely on this one.
    if (!m_view) {
        reject();
        return;
    }
    if (!m_bSaveMode) {
        // Every saved page takes its place in the list, numbered from 1.
        std::vector<_LayoutInfo> reordered;
        const auto& list = m_view->LayoutList();
        // If the rows are built-in, B, A, then B gets 1 and A gets 2. The built-in row uses up no
        // number, wherever it has been moved.
        int order = 1;
        for (int row = 0; row < m_list->count(); ++row) {
            if (IsBuiltIn(row))
                continue;
            const QString name = RowName(row);
            const auto it =
                std::find_if(list.begin(), list.end(), [&name](const _LayoutInfo& e) { return e.name == name; });
            if (it == list.end())
                continue;
            // The whole entry is copied before renumbering, so the default mark travels with the
            // page.
            _LayoutInfo entry = *it;
            entry.first = order++;
            reordered.push_back(entry);
        }
        m_view->SetLayoutList(reordered);
        m_bChanged = true;
        accept();
        return;
    }

    const QString name = m_edit->text();
    if (!CheckName(name))
        return;
    // An existing name is handled first, so typing it overwrites that page whichever row is
    // selected. Declining returns to the open dialog with nothing stored.
    if (HasSavedPage(name)) {
        if (ShowMessageBoxWithCaption(PmText(kPmTextAskReplace), PmText(CMainView::kTextAskSaveCaption), kPmYesNo) != kPmYes)
            return;
        if (Replace(name, name))
            Saved(name);
        return;
    }
    // A new name with a row selected can mean either thing. With A selected and B typed, yes
    // stores the current page as B in A's place, while no falls through and adds B as a further
    // page.
    if (const int row = SelectedRow(); row >= 0) {
        const QString old = RowName(row);
        // The three-argument arg() fills all places in one pass, so a page name containing
        // something like %3 is not itself substituted.
        const QString question = QStringLiteral("%1%2，%3。").arg(PmText(kPmTextAskReplaceSelected), old,
                                                                   PmText(kPmTextAskReplaceSelectedEnd));
        if (ShowMessageBoxWithCaption(question, PmText(CMainView::kTextAskSaveCaption), kPmYesNo) == kPmYes) {
            // The selected row may be the built-in page or another reserved name; the check on the
            // old name keeps those from being replaced.
            if (!CheckName(old))
                return;
            if (Replace(old, name))
                Saved(name);
            return;
        }
    }
    if (Add(name))
        Saved(name);
}

void CPageManage::Swap(int row, int other)
{
    // takeItem gives up ownership and insertItem takes it back. Taking B from A, B, C leaves A, C,
    // and inserting at 2 gives A, C, B, so the target index holds for moves in both directions.
    QListWidgetItem* item = m_list->takeItem(row);
    m_list->insertItem(other, item);
    // Selection follows the moved row, so pressing the button again moves the same page further.
    m_list->setCurrentRow(other);
}

void CPageManage::OnMoveUp()
{
    const int row = SelectedRow();
    // Covers both no selection (-1) and the top row (0).
    if (row > 0)
        Swap(row, row - 1);
}

void CPageManage::OnMoveDown()
{
    const int row = SelectedRow();
    if (row >= 0 && row + 1 < m_list->count())
        Swap(row, row + 1);
}

void CPageManage::OnDelete()
{
    const int row = SelectedRow();
    if (row < 0 || !m_view)
        return;
    const QString name = RowName(row);
    int refusal = 0;
    // The first reason that applies is shown: a built-in page that is also the default gets the
    // message about the mark. Zero after the chain means the page may be deleted.
    if (IsMarked(row))
        refusal = kPmTextDeleteMarked;
    else if (IsBuiltIn(row))
        refusal = kPmTextDeleteBuiltIn;
    else if (name == PmText(CMainView::kTextLatestPage))
        refusal = kPmTextDeleteLatest;
    else if (name == CurrentPageName())
        refusal = kPmTextDeleteShown;
    if (refusal) {
        ShowMessageBox(PmText(refusal), 0, this);
        return;
    }
    const QString question = PmText(kPmTextAskDelete) + name + PmText(kPmTextAskDeleteEnd) + QLatin1Char('?');
    if (ShowMessageBox(question, kPmYesNo, this) != kPmYes)
        return;
    if (IConfigStore* store = GetConfigStore())
        store->DelUserLayoutBlobInfo(DB_CONFIG_LAYOUT, name);
    std::vector<_LayoutInfo> list = m_view->LayoutList();
    std::erase_if(list, [&name](const _LayoutInfo& e) { return e.name == name; });
    m_view->SetLayoutList(list);
    // takeItem releases the item to the caller, so it must be deleted here. Removing the one row,
    // rather than refilling the list, keeps an order that has not been confirmed yet.
    delete m_list->takeItem(row);
    m_bChanged = true;
    m_view->UpdateFrameMenu();
}

void CPageManage::OnSetDefault()
{
    const int row = SelectedRow();
    if (row < 0) {
        ShowMessageBox(PmText(kPmTextNoSelection), 0, this);
        return;
    }
    // No saved page of that name clears every mark: the built-in page carries it.
    if (m_view)
        m_view->MarkCurrentLayout(RowName(row).trimmed());
    // Marks are worked out while painting, so a repaint moves the mark to its new row.
    m_list->viewport()->update();
}

// Accepting, rejecting and closing the window all end here, so deletions reach the menu even if
// the dialog is cancelled.
void CPageManage::done(int result)
{
    // The menu lists the saved pages.
    if (m_bChanged && m_view) {
        // Cleared before the reload, so a second call does not reload the menu again.
        m_bChanged = false;
        m_view->ReloadMainMenu();
    }
    QDialog::done(result);
}

platform::LRESULT CPageManage::OnWindowMessage(const platform::WindowMessage& m)
{
    switch (m.message) {
    case kOkMessage: OnConfirm(); break;
    case kCancelMessage: reject(); break;
    case kUpMessage: OnMoveUp(); break;
    case kDownMessage: OnMoveDown(); break;
    case kDeleteMessage: OnDelete(); break;
    case kDefaultMessage: OnSetDefault(); break;
    default: break;
    }
    return 0;
}

// The two captions are painted on the dialog itself, not held in label controls. Colours are
// fetched at each paint, so a changed scheme shows at the next repaint.
void CPageManage::paintEvent(QPaintEvent*)
{
    CColorManager* colours = GetColorManager();
    QPainter painter(this);
    painter.fillRect(rect(), platform::ToQColor(colours->GetColor(CLR_DIALOG_BACK)));
    painter.setFont(m_font);
    painter.setPen(platform::ToQColor(colours->GetColor(CLR_DIALOG_TEXT)));
    painter.drawText(kPmNameLabelRect, Qt::AlignLeft | Qt::AlignVCenter, PmText(kPmTextNameLabel));
    painter.drawText(kPmListLabelRect, Qt::AlignLeft | Qt::AlignVCenter, PmText(kPmTextListLabel));
}

void CPageManage::showEvent(QShowEvent* event)
{
    CentreOverOwnerOnce(this, m_bCentred);
    QDialog::showEvent(event);
}
