/*
 * Lets the user pick and order the columns of each quote-list tab, working on copies that reach
 * the column store only through a separate save. SetColumns or, failing that, Prepare builds one
 * Tab per page, and ShowTab loads the current one into the two lists. Each button edit takes rows
 * out with Collect, puts them back with InsertBlock and ends in CopyBack, so the Tab is current
 * before another is shown. RunModal keeps the Tabs of an accepted run for SaveColumns; a cancelled
 * run writes nothing.
 */
#include "dialogs/settings/column_chooser_dlg.h"

#include "app/catalogues/stock_public.h"
#include "app/gui/morante_app.h"
#include "app/lang/lang_public.h"
#include "dialogs/indicator/plain_dialog_buttons.h"
#include "dialogs/settings/settings_window_rules.h"
#include "platform/paint/fonts.h"
#include "trade/store/trade_data.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>

#include <algorithm>

namespace {

constexpr int kColumnTextCaption = 4000, kColumnTextNameLabel = 4005;
constexpr int kColumnTextAdd = 4035, kColumnTextRemove = 4036, kColumnTextUp = 4037, kColumnTextDown = 4038;
constexpr int kColumnTextOk = 4649, kColumnTextCancel = 2062;
constexpr int kColumnTextCodeCaption = 300, kColumnTextNameCaption = 308;
// Ours (text library): the list labels and the volume column's refusal.
constexpr int kColumnTextChosenLabel = 64110, kColumnTextAvailableLabel = 64111, kColumnTextVolumeFixed = 64112;

// The column id travels with its row under this role, so the lists can be turned back into columns
// without looking up captions.
constexpr int kColumnIdRole = Qt::UserRole;
constexpr int kColumnNameId = 5;
// Widths for columns that had no recorded width in the tab's list when it is saved.
constexpr int kColumnNameWidth = 140, kColumnOtherWidth = 80;
const QString kColumnLabelColon = QStringLiteral("\uFF1A");

// Splits the columns of one key in two: chosen follows the stored list and its order, available
// takes the rest of the key's column map in map order.
CEditColumn::Tab MakeColumnTab(const PageTabInfo& info)
{
    CStockPublic* columns = GetStockPublic();
    CEditColumn::Tab tab;
    tab.info = info;
    const ColumnMap& full = columns->CatalogueAt(CStockPublic::CAT_FULL);
    for (const CataloguePair& p : columns->GetColumnList(info.key)) {
        QString caption = columns->GetColumnName(info.key, p.column);
        // A catalogue without the id (0x80303's is empty): the caption the
        // quote list's header shows.
        if (caption.isEmpty())
            if (const auto it = full.find(p.column); it != full.end())
                caption = it->second;
        tab.chosen.push_back({p.column, caption});
    }
    for (const auto& [id, caption] : columns->GetColumnMap(info.key)) {
        // A column without a caption would be a blank row, so it is not offered.
        if (caption.isEmpty())
            continue;
        // The init capture copies id because a structured binding cannot be captured by name
        // before C++20.
        const bool chosen = std::any_of(tab.chosen.begin(), tab.chosen.end(),
                                        [id = id](const CEditColumn::Column& c) { return c.id == id; });
        if (!chosen)
            tab.available.push_back({id, caption});
    }
    // Snapshot for the save, which skips a tab whose chosen columns still equal it.
    tab.stored = tab.chosen;
    return tab;
}

// Row numbers come out ascending; Collect and the move handlers rely on front() being the topmost
// selected row.
std::vector<int> SelectedColumnRows(const QListWidget* list)
{
    std::vector<int> rows;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            rows.push_back(i);
    return rows;
}

}  // namespace

CEditColumn::CEditColumn(QWidget* parent, int tabIndex) : QDialog(parent), m_nCurrent(tabIndex)
{
    setObjectName(QStringLiteral("columnChooser"));
    setModal(true);
    setFont(paint::MakeFont(QStringLiteral("宋体"), 13));
    setWindowTitle(LoadLangString(kColumnTextCaption));

    m_pTabBar = new QTabBar(this);
    m_pTabBar->setObjectName(QStringLiteral("tabs"));
    m_pTabBar->setGeometry(10, 10, 440, 26);
    m_pTabBar->setUsesScrollButtons(true);
    m_pTabBar->setExpanding(false);

    auto label = [this](const QString& text, const QRect& rect) {
        auto* l = new QLabel(text + kColumnLabelColon, this);
        l->setGeometry(rect);
        // Without this the white Window colour set below would not be painted.
        l->setAutoFillBackground(true);
        QPalette palette = l->palette();
        palette.setColor(QPalette::Window, Qt::white);
        palette.setColor(QPalette::WindowText, Qt::black);
        l->setPalette(palette);
        // Shrinks the white box to its text, but never beyond the given width.
        l->resize(std::min(l->sizeHint().width(), rect.width()), rect.height());
        return l;
    };
    label(LoadLangString(kColumnTextNameLabel), QRect(20, 50, 70, 22));
    m_pName = new QLineEdit(this);
    m_pName->setObjectName(QStringLiteral("name"));
    m_pName->setGeometry(92, 48, 150, 24);

    auto makeList = [this](const char* name, const QRect& rect) {
        auto* list = new QListWidget(this);
        list->setObjectName(QLatin1String(name));
        list->setGeometry(rect);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // Clicks reach the viewport, keys the list.
        list->viewport()->installEventFilter(this);
        list->installEventFilter(this);
        return list;
    };
    label(LoadTextRes(kColumnTextChosenLabel), QRect(20, 82, 160, 20));
    m_pChosen = makeList("chosen", QRect(20, 104, 160, 238));
    label(LoadTextRes(kColumnTextAvailableLabel), QRect(280, 82, 160, 20));
    m_pAvailable = makeList("available", QRect(280, 104, 160, 238));

    auto button = [this](const QString& text, int top, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(190, top, 80, 26);
        // Inside a QDialog push buttons are auto-default, which would let Enter press one of them.
        b->setAutoDefault(false);
        return b;
    };
    m_pAdd = button(LoadLangString(kColumnTextAdd) + QStringLiteral("<-"), 130, "add");
    m_pRemove = button(LoadLangString(kColumnTextRemove) + QStringLiteral("->"), 166, "remove");
    m_pUp = button(LoadLangString(kColumnTextUp), 222, "up");
    m_pDown = button(LoadLangString(kColumnTextDown), 258, "down");

    const PlainDialogButtons buttons =
        MakePlainDialogButtons(this, LoadLangString(kColumnTextOk), LoadLangString(kColumnTextCancel));
    m_pOk = buttons.ok;
    m_pCancel = buttons.cancel;
    m_pOk->setAutoDefault(false);
    m_pOk->setDefault(false);
    m_pOk->setGeometry(262, 354, 88, 26);
    m_pCancel->setGeometry(362, 354, 88, 26);

    connect(m_pOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pAdd, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(m_pRemove, &QPushButton::clicked, this, [this] { OnRemove(); });
    connect(m_pUp, &QPushButton::clicked, this, [this] { OnMoveUp(); });
    connect(m_pDown, &QPushButton::clicked, this, [this] { OnMoveDown(); });
    connect(m_pTabBar, &QTabBar::currentChanged, this, [this](int index) { OnTabChanged(index); });
    setFixedSize(460, 392);
}

// Only the order of the map keys matters: keys 0, 2 and 5 become tabs 0, 1 and 2. Call it before
// the dialog is shown, since Prepare fills the tab bar just once.
void CEditColumn::SetColumns(const std::map<int, PageTabInfo>& tabs)
{
    m_tabs.clear();
    for (const auto& [position, info] : tabs)
        m_tabs.push_back(MakeColumnTab(info));
}

// Runs on the first show. The flag keeps a later show event from adding the tabs a second time or
// dropping edits.
void CEditColumn::Prepare()
{
    if (m_bPrepared)
        return;
    m_bPrepared = true;
    if (m_tabs.empty()) {
        // The tabs the quote list last built, filled as any others.
        for (const auto& [position, tab] : GetTradeData()->GetQuoteListTabs())
            m_tabs.push_back(MakeColumnTab(PageTabInfo{tab.name, tab.data, tab.key}));
    }
    {
        // The first tab added to an empty bar becomes current and emits currentChanged; unblocked,
        // that would run ShowTab(0) and overwrite the requested m_nCurrent.
        const QSignalBlocker block(m_pTabBar);
        for (const Tab& tab : m_tabs)
            m_pTabBar->addTab(tab.info.name);
    }
    if (m_nCurrent < 0 || size_t(m_nCurrent) >= m_tabs.size())
        m_nCurrent = 0;
    {
        const QSignalBlocker block(m_pTabBar);
        m_pTabBar->setCurrentIndex(m_nCurrent);
    }
    // Called directly because the signal is blocked, and because there would be none when the
    // index is already current. Without tabs it clears both lists.
    ShowTab(m_nCurrent);
    CentreOverOwner(this);
}

void CEditColumn::showEvent(QShowEvent* event)
{
    Prepare();
    QDialog::showEvent(event);
}

void CEditColumn::FillList(QListWidget* list, const std::vector<Column>& columns)
{
    list->clear();
    for (const Column& c : columns) {
        auto* item = new QListWidgetItem(c.caption, list);
        item->setData(kColumnIdRole, c.id);
    }
}

// The reverse of FillList: row order becomes column order.
std::vector<CEditColumn::Column> CEditColumn::ListColumns(const QListWidget* list) const
{
    std::vector<Column> out;
    for (int i = 0; i < list->count(); ++i)
        out.push_back({list->item(i)->data(kColumnIdRole).toInt(), list->item(i)->text()});
    return out;
}

// An index outside the tabs, such as the -1 of an empty bar, clears the fields and leaves
// m_nCurrent as it was.
void CEditColumn::ShowTab(int index)
{
    if (index < 0 || size_t(index) >= m_tabs.size()) {
        m_pChosen->clear();
        m_pAvailable->clear();
        m_pName->clear();
    } else {
        m_nCurrent = index;
        const Tab& tab = m_tabs[size_t(index)];
        FillList(m_pChosen, tab.chosen);
        FillList(m_pAvailable, tab.available);
        m_pName->setText(tab.info.name);
    }
    OnChosenSelected();  // not the previous tab's state
}

// Nothing needs saving from the tab being left, as each edit has already ended in CopyBack.
void CEditColumn::OnTabChanged(int index)
{
    ShowTab(index);
}

void CEditColumn::CopyBack()
{
    if (m_nCurrent < 0 || size_t(m_nCurrent) >= m_tabs.size())
        return;
    Tab& tab = m_tabs[size_t(m_nCurrent)];
    tab.chosen = ListColumns(m_pChosen);
    tab.available = ListColumns(m_pAvailable);
}

// Takes the selected rows out of the list and returns them in list order. The volume check runs
// before anything is removed, so a refusal leaves the list untouched even when other columns were
// selected too. The caller must tell a refusal from an empty selection by the flag, since both
// return an empty vector.
std::vector<CEditColumn::Column> CEditColumn::Collect(QListWidget* source, bool refuseVolume, bool* refused)
{
    std::vector<int> rows = SelectedColumnRows(source);
    if (refuseVolume) {
        for (int row : rows) {
            if (source->item(row)->data(kColumnIdRole).toInt() == kVolumeColumn) {
                ShowMessageBox(LoadTextRes(kColumnTextVolumeFixed), 0, this);
                *refused = true;
                return {};
            }
        }
    }
    // The chosen list keeps at least one row: the first selected stays.
    if (source == m_pChosen && !rows.empty() && int(rows.size()) == source->count())
        rows.erase(rows.begin());
    std::vector<Column> out;
    for (int row : rows)
        out.push_back({source->item(row)->data(kColumnIdRole).toInt(), source->item(row)->text()});
    // Removes from the bottom up so that the remaining row numbers stay valid. takeItem hands over
    // ownership, hence the delete.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        delete source->takeItem(*it);
    return out;
}

// Inserts the columns as one contiguous run and leaves exactly these rows selected, so pressing a
// move button again carries on with the same block. The row is clamped because removing the block
// first may have made the list shorter than the target.
void CEditColumn::InsertBlock(QListWidget* list, int row, const std::vector<Column>& block)
{
    row = std::clamp(row, 0, list->count());
    list->clearSelection();
    for (const Column& c : block) {
        auto* item = new QListWidgetItem(c.caption);
        item->setData(kColumnIdRole, c.id);
        list->insertItem(row++, item);
        // Has to follow insertItem: an item outside a list has no selection state to set.
        item->setSelected(true);
    }
}

void CEditColumn::OnAdd()
{
    bool refused = false;
    const std::vector<Column> taken = Collect(m_pAvailable, true, &refused);
    if (refused)
        return;
    InsertBlock(m_pChosen, m_pChosen->count(), taken);
    CopyBack();
}

void CEditColumn::OnRemove()
{
    bool refused = false;
    const std::vector<Column> taken = Collect(m_pChosen, true, &refused);
    if (refused)
        return;
    InsertBlock(m_pAvailable, m_pAvailable->count(), taken);
    CopyBack();
}

// Moves the selection one row above its topmost row and closes any gaps: rows 4 and 6 end up at 3
// and 4. Row 3 can still go to 2, but row 2 stays, as it would land among the fixed rows.
void CEditColumn::OnMoveUp()
{
    const std::vector<int> rows = SelectedColumnRows(m_pChosen);
    // The first two rows never move, and nothing moves above them.
    if (rows.empty() || rows.front() <= 2)
        return;
    // Read before Collect, which removes the rows it refers to.
    const int i = rows.front();
    bool refused = false;
    InsertBlock(m_pChosen, i - 1, Collect(m_pChosen, false, &refused));
    CopyBack();
}

// Places the block one row below its old top. With rows 3 and 4 of seven selected, old row 5
// slides up to 3 and the block lands on 4 and 5. If rows 3 and 4 are the last of five, three rows
// remain, the target 4 is clamped to 3 and the order is unchanged.
void CEditColumn::OnMoveDown()
{
    const std::vector<int> rows = SelectedColumnRows(m_pChosen);
    if (rows.empty() || rows.front() + 1 == m_pChosen->count())
        return;
    const int i = rows.front();
    bool refused = false;
    InsertBlock(m_pChosen, i + 1, Collect(m_pChosen, false, &refused));
    CopyBack();
}

void CEditColumn::SetMoveButtons(bool enabled)
{
    for (QPushButton* b : {m_pAdd, m_pRemove, m_pUp, m_pDown})
        b->setEnabled(enabled);
}

// Disables all four buttons while the selection holds a fixed column. Code and name are recognised
// by caption, volume by id; an empty selection enables the buttons.
void CEditColumn::OnChosenSelected()
{
    const QString code = LoadLangString(kColumnTextCodeCaption), name = LoadLangString(kColumnTextNameCaption);
    bool fixed = false;
    for (int row : SelectedColumnRows(m_pChosen)) {
        const QListWidgetItem* item = m_pChosen->item(row);
        fixed |= item->text() == code || item->text() == name || item->data(kColumnIdRole).toInt() == kVolumeColumn;
    }
    SetMoveButtons(!fixed);
}

void CEditColumn::OnAvailableSelected()
{
    bool volume = false;
    for (int row : SelectedColumnRows(m_pChosen))
        volume |= m_pChosen->item(row)->data(kColumnIdRole).toInt() == kVolumeColumn;
    SetMoveButtons(!volume);
}

// Only observes: after the buttons are updated the event still goes on to the list. Keyboard
// selection is covered by the key release.
bool CEditColumn::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::KeyRelease) {
        if (watched == m_pChosen->viewport() || watched == m_pChosen)
            OnChosenSelected();
        else if (watched == m_pAvailable->viewport() || watched == m_pAvailable)
            OnAvailableSelected();
    }
    return QDialog::eventFilter(watched, event);
}

// Swallows Enter so that QDialog cannot use it to press a default button; other keys, Escape among
// them, keep their usual effect.
void CEditColumn::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CEditColumn::SaveColumns()
{
    SaveChosenColumns(m_tabs);
}

// Writes only the tabs whose chosen columns changed. When two changed tabs share a key, the later
// one in tab order overwrites the earlier.
void SaveChosenColumns(const std::vector<CEditColumn::Tab>& tabs)
{
    using Column = CEditColumn::Column;
    CStockPublic* columns = GetStockPublic();
    // Widths as recorded before this save: tabs may share one list.
    std::map<int, std::map<int, int>> recorded;
    for (const CEditColumn::Tab& tab : tabs) {
        if (recorded.count(tab.info.key))
            continue;
        // Reading all widths first matters for shared keys: if one tab's save drops a column that
        // a later tab keeps, the later save still finds its old width here.
        std::map<int, int>& widths = recorded[tab.info.key];
        for (const CataloguePair& p : columns->GetColumnList(tab.info.key))
            widths.emplace(p.column, p.width);
    }
    for (const CEditColumn::Tab& tab : tabs) {
        if (tab.chosen == tab.stored)
            continue;
        const std::map<int, int>& widths = recorded[tab.info.key];
        ColumnList list;
        for (const Column& c : tab.chosen) {
            const auto it = widths.find(c.id);
            // A column newly added gets 140 if its id is 5 and 80 otherwise; one that was already
            // in the list keeps its width, wherever it has moved.
            const int width =
                it != widths.end() ? it->second : (c.id == kColumnNameId ? kColumnNameWidth : kColumnOtherWidth);
            list.push_back({c.id, width});
        }
        columns->SetListColumns(tab.info.key, list);
    }
}

// Returns 1 when confirmed and 2 when cancelled or when the dialog was destroyed while running.
// Nothing is written here; the caller has to follow up with SaveColumns.
int ColumnSettingsDialog::RunModal(QWidget* parent, int tabIndex, std::map<int, PageTabInfo> tabs)
{
    // Drops the result of an earlier run, so a cancel now cannot lead to saving old choices.
    m_confirmed.reset();
    // Guarded: the owner going during exec takes the dialog with it.
    QPointer<CEditColumn> dialog = new CEditColumn(parent, tabIndex);
    dialog->SetColumns(tabs);
    const int result = dialog->exec();
    if (!dialog)
        return 2;
    // The tabs are copied out because the dialog is deleted just below.
    if (result == QDialog::Accepted)
        m_confirmed = dialog->Tabs();
    delete dialog;
    return m_confirmed ? 1 : 2;
}

// Does nothing without a confirmed run. The reset makes each confirmation good for one save, so a
// second call writes nothing.
void ColumnSettingsDialog::SaveColumns()
{
    if (m_confirmed)
        SaveChosenColumns(*m_confirmed);
    m_confirmed.reset();
}
