/*
 * Lets the user edit blocks of product codes on copies, which reach the store only on
 * confirmation. For each block m_working holds the edited entries and m_opened the codes as first
 * read; the buttons change the working list and the chosen list is refilled from it. Creating,
 * deleting and renaming a block act on the store at once, so cancelling does not undo them. The
 * store's notice then brings the copies and the block combo back in line with its names. Combo
 * rows stand for the store's block names by index, so both must keep the same order.
 */
#include "dialogs/settings/block_manager_dlg.h"

#include "app/config/client_config.h"
#include "app/gui/morante_app.h"
#include "app/lang/lang_public.h"
#include "dialogs/settings/block_name_dlg.h"
#include "dialogs/settings/settings_window_rules.h"
#include "platform/notice_codes.h"
#include "platform/paint/fonts.h"
#include "ui/grid/custom_list_ctrl.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

namespace {

constexpr int kBlockTextCaption = 50115;
constexpr int kBlockTextBlockLabel = 50110, kBlockTextChosenLabel = 50112, kBlockTextCategoryLabel = 50111;
constexpr int kBlockTextSearchLabel = 4998, kBlockTextAvailableLabel = 50113, kBlockTextTip = 50114;
constexpr int kBlockTextAdd = 4035, kBlockTextRemove = 4036, kBlockTextRemoveAll = 4996;
constexpr int kBlockTextTop = 50108, kBlockTextUp = 4037, kBlockTextDown = 4038, kBlockTextBottom = 50109;
constexpr int kBlockTextConfirm = 4649, kBlockTextCancel = 2062;
constexpr int kBlockTextCodeHeader = 50106, kBlockTextNameHeader = 50107;
constexpr int kBlockTextHeldBlock = 50027, kBlockTextFavouritesBlock = 50028;
constexpr int kBlockTextTooManyBlocks = 50031, kBlockTextDeleteQuestion = 50036, kBlockTextDeleteCaption = 50037;
constexpr int kBlockTextBlockFull = 50204, kBlockTextFillingUpHead = 33640, kBlockTextFillingUpTail = 33641;
// Ours (text library): the block buttons' captions.
constexpr int kBlockTextNewBlock = 64113, kBlockTextDeleteBlock = 64114, kBlockTextRenameBlock = 64115;

// Each row carries its product's code under this role, so it can be traced back without reading
// its texts.
constexpr int kBlockCodeRole = Qt::UserRole;
constexpr int kBlockMaxCodes = CZiXuan::kMaxUserCodes;

// The process-wide sector cache: filled per sector on first show, dropped
// whole once the dictionary changed (a rebuild, another environment).
struct BlockCategoryCache {
    // The dictionary state the lists were read from. Starting at 0 does no harm, as there are no
    // lists yet.
    uint64_t generation = 0;
    std::map<uint32_t, std::vector<int32_t>> lists;
};

BlockCategoryCache& BlockCategoryCacheOf()
{
    static BlockCategoryCache cache;
    return cache;
}

// The two built-in blocks are translated for display only. Lookups need the stored name, which is
// why GetSelectedBlockName() goes by index and not by the combo's text.
QString BlockDisplayName(const QString& stored)
{
    if (stored == CZiXuan::DefaultBlockName())
        return LoadLangString(kBlockTextFavouritesBlock);
    if (stored == CZiXuan::HeldBlockName())
        return LoadLangString(kBlockTextHeldBlock);
    return stored;
}

void SetUpBlockProductList(CCustomListCtrl* list)
{
    list->setColumnCount(2);
    list->setHeaderLabels({LoadLangString(kBlockTextCodeHeader), LoadLangString(kBlockTextNameHeader)});
    list->setColumnWidth(0, 80);
    list->setColumnWidth(1, 120);
    list->header()->setStretchLastSection(false);
    list->header()->setSectionsMovable(false);
    // Several rows can be picked at once: adding and removing take them all, the move buttons only
    // the topmost.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->m_bShowSelAlways = true;
}

void AddBlockProductRow(CCustomListCtrl* list, const SymbolInfo& info)
{
    const int row = list->InsertItem({info.code, info.name});
    list->topLevelItem(row)->setData(0, kBlockCodeRole, info.codeId);
}

int32_t BlockRowCode(const CCustomListCtrl* list, int row)
{
    return list->topLevelItem(row)->data(0, kBlockCodeRole).toInt();
}

// Goes through the rows from top to bottom, so products are added in the order they are seen and
// the first result is the topmost selected row.
std::vector<int> SelectedBlockRows(const CCustomListCtrl* list)
{
    std::vector<int> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->isSelected())
            rows.push_back(i);
    return rows;
}

// A sector of the category combo: its caption and classification key.
struct BlockCategory {
    QString name;
    uint32_t key = 0;
};

// The configured product sectors, those with blockshow<n> 0 left out.
std::vector<BlockCategory> ReadBlockCategories()
{
    std::vector<BlockCategory> out;
    CClientConfig* config = GetClientConfig();
    // The id is made unsigned before masking, so a negative one is cut to its key bits like any
    // other.
    for (const CClientConfig::SelectBlock& block : config->GetSelectBlocks())
        if (block.show)
            out.push_back({config->GetSelectBlockName(block.n), static_cast<uint32_t>(block.id) & CFenLei::kKeyMask});
    return out;
}

// The codes of a sector, kept for the process and read again once the
// dictionary changed.
const std::vector<int32_t>& CategoryCodes(uint32_t key)
{
    // The reference returned below survives the adding of other sectors, since a std::map does not
    // move its elements. A later call that finds a new generation clears the lists and ends it, so
    // callers should not keep it.
    BlockCategoryCache& cache = BlockCategoryCacheOf();
    const uint64_t generation = GetData()->Dict().Generation();
    if (cache.generation != generation) {
        cache.lists.clear();
        cache.generation = generation;
    }
    auto it = cache.lists.find(key);
    if (it == cache.lists.end()) {
        // An empty result is kept as well, so a sector without codes is not asked for again until
        // the dictionary changes.
        std::vector<int32_t> codes;
        GetData()->FenLei().GetCodeList(key, codes);
        it = cache.lists.emplace(key, std::move(codes)).first;
    }
    return it->second;
}

// Takes in the hidden entries too, so the comparison and the write in OnConfirm() keep codes that
// the dictionary does not know.
std::vector<int32_t> BlockEntryCodes(const CEditBlockStock::EntryList& list)
{
    std::vector<int32_t> codes;
    codes.reserve(list.size());
    for (const CEditBlockStock::Entry& e : list)
        codes.push_back(e.code);
    return codes;
}

// Rows of the chosen list map to the shown entries of the list in order.
std::vector<size_t> ShownBlockPositions(const CEditBlockStock::EntryList& list)
{
    // With entries shown, hidden, shown the result is 0, 2: row 1 of the chosen list is entry 2 of
    // the block.
    std::vector<size_t> at;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].shown)
            at.push_back(i);
    return at;
}

// Puts the shown entries in a new order; hidden ones keep their places.
void ReorderShownEntries(CEditBlockStock::EntryList& list, const std::vector<CEditBlockStock::Entry>& shownOrder)
{
    // Given A, (hidden), B, C and the new order C, A, B, the shown places are 0, 2 and 3, and the
    // list becomes C, (hidden), A, B.
    const std::vector<size_t> at = ShownBlockPositions(list);
    for (size_t i = 0; i < at.size() && i < shownOrder.size(); ++i)
        list[at[i]] = shownOrder[i];
}

}  // namespace

CEditBlockStock::CEditBlockStock(QWidget* parent) : platform::MessageWindow<QDialog>(parent)
{
    setObjectName(QStringLiteral("blockManager"));
    setModal(true);
    setFont(paint::MakeFont(QStringLiteral("宋体"), 13));
    setWindowTitle(LoadLangString(kBlockTextCaption));

    auto label = [this](int text, const QRect& rect, const QString& suffix = QString()) {
        auto* l = new QLabel(LoadLangString(text) + suffix, this);
        l->setGeometry(rect);
        return l;
    };
    auto button = [this](const QString& text, const QRect& rect, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(rect);
        // Push buttons in a QDialog are auto-default otherwise, and Enter could click one of them.
        b->setAutoDefault(false);
        return b;
    };

    label(kBlockTextBlockLabel, QRect(12, 14, 80, 22));
    m_pBlocks = new QComboBox(this);
    m_pBlocks->setObjectName(QStringLiteral("blocks"));
    m_pBlocks->setGeometry(94, 12, 148, 26);
    m_pNew = button(LoadTextRes(kBlockTextNewBlock), QRect(252, 12, 70, 26), "newBlock");
    m_pDelete = button(LoadTextRes(kBlockTextDeleteBlock), QRect(330, 12, 70, 26), "deleteBlock");
    m_pRename = button(LoadTextRes(kBlockTextRenameBlock), QRect(408, 12, 70, 26), "renameBlock");

    label(kBlockTextChosenLabel, QRect(12, 50, 230, 20));
    m_pChosen = new CCustomListCtrl(this);
    m_pChosen->setObjectName(QStringLiteral("chosen"));
    m_pChosen->setGeometry(12, 72, 230, 306);
    SetUpBlockProductList(m_pChosen);

    // The middle buttons span 252 to 348, ten pixels clear of the chosen list, which ends at 242,
    // and of the right-hand column, which starts at 358.
    const int middle = 252, middleWidth = 96;
    m_pAdd = button(LoadLangString(kBlockTextAdd) + QStringLiteral("<-"), QRect(middle, 100, middleWidth, 26), "add");
    m_pRemove =
        button(LoadLangString(kBlockTextRemove) + QStringLiteral("->"), QRect(middle, 134, middleWidth, 26), "remove");
    m_pRemoveAll = button(LoadLangString(kBlockTextRemoveAll) + QStringLiteral("->"),
                          QRect(middle, 168, middleWidth, 26), "removeAll");
    m_pTop = button(LoadLangString(kBlockTextTop), QRect(middle, 222, middleWidth, 26), "top");
    m_pUp = button(LoadLangString(kBlockTextUp), QRect(middle, 256, middleWidth, 26), "up");
    m_pDown = button(LoadLangString(kBlockTextDown), QRect(middle, 290, middleWidth, 26), "down");
    m_pBottom = button(LoadLangString(kBlockTextBottom), QRect(middle, 324, middleWidth, 26), "bottom");

    const int right = 358, rightWidth = 230;
    label(kBlockTextCategoryLabel, QRect(right, 50, 80, 22));
    m_pCategories = new QComboBox(this);
    m_pCategories->setObjectName(QStringLiteral("categories"));
    m_pCategories->setGeometry(right + 82, 48, rightWidth - 82, 26);
    label(kBlockTextSearchLabel, QRect(right, 84, 80, 22));
    m_pSearch = new QLineEdit(this);
    m_pSearch->setObjectName(QStringLiteral("search"));
    m_pSearch->setGeometry(right + 82, 82, rightWidth - 82, 26);
    label(kBlockTextAvailableLabel, QRect(right, 116, rightWidth, 20));
    m_pAvailable = new CCustomListCtrl(this);
    m_pAvailable->setObjectName(QStringLiteral("available"));
    m_pAvailable->setGeometry(right, 138, rightWidth, 240);
    SetUpBlockProductList(m_pAvailable);

    QLabel* tip = label(kBlockTextTip, QRect(12, 386, 576, 20));
    tip->setObjectName(QStringLiteral("tip"));
    m_pConfirm = button(LoadLangString(kBlockTextConfirm), QRect(392, 414, 90, 26), "confirm");
    m_pCancel = button(LoadLangString(kBlockTextCancel), QRect(498, 414, 90, 26), "cancel");

    // Connected before the combos are filled, so the code that fills them has to block their
    // signals.
    connect(m_pBlocks, &QComboBox::currentIndexChanged, this, [this] { OnBlockSelected(); });
    connect(m_pCategories, &QComboBox::currentIndexChanged, this, [this](int index) { OnCategorySelected(index); });
    connect(m_pSearch, &QLineEdit::textChanged, this, [this](const QString& text) { OnSearchChanged(text); });
    connect(m_pNew, &QPushButton::clicked, this, [this] { OnNewBlock(); });
    connect(m_pDelete, &QPushButton::clicked, this, [this] { OnDeleteBlock(); });
    connect(m_pRename, &QPushButton::clicked, this, [this] { OnRenameBlock(); });
    connect(m_pAdd, &QPushButton::clicked, this, [this] { OnAddProducts(); });
    connect(m_pRemove, &QPushButton::clicked, this, [this] { OnRemoveProducts(); });
    connect(m_pRemoveAll, &QPushButton::clicked, this, [this] { OnRemoveAll(); });
    connect(m_pTop, &QPushButton::clicked, this, [this] { OnMoveToTop(); });
    connect(m_pUp, &QPushButton::clicked, this, [this] { OnMoveUp(); });
    connect(m_pDown, &QPushButton::clicked, this, [this] { OnMoveDown(); });
    connect(m_pBottom, &QPushButton::clicked, this, [this] { OnMoveToBottom(); });
    connect(m_pConfirm, &QPushButton::clicked, this, [this] { OnConfirm(); });
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The working copies come before the combo: FillBlockList() ends by showing the selected block
    // from them.
    for (const QString& name : GetData()->ZiXuan().GetBlockNames())
        AddWorkingList(name);
    FillBlockList();

    {
        // An empty combo selects its first item as soon as it is added, which would run
        // OnCategorySelected() before that item's key is stored. The list is filled once, after
        // this block.
        const QSignalBlocker block(m_pCategories);
        for (const BlockCategory& c : ReadBlockCategories()) {
            m_pCategories->addItem(c.name);
            // Kept parallel to the combo: a row's index is also the index of its key.
            m_categoryKeys.push_back(c.key);
        }
        m_pCategories->setCurrentIndex(m_categoryKeys.empty() ? -1 : 0);
    }
    FillAvailableFromCategory();

    setFixedSize(600, 452);
    CentreOverOwner(this);
    // Registered last, so a notice cannot meet a half-built dialog.
    GetData()->ZiXuan().AddObserver(this);
}

// The store must not go on holding a pointer to a destroyed dialog.
CEditBlockStock::~CEditBlockStock()
{
    GetData()->ZiXuan().RemoveObserver(this);
}

CEditBlockStock::EntryList CEditBlockStock::ReadStoredBlock(const QString& block) const
{
    std::vector<int32_t> codes;
    GetData()->ZiXuan().GetBlockCodes(block, codes);
    EntryList list;
    list.reserve(codes.size());
    const CDict& dict = GetData()->Dict();
    for (int32_t code : codes) {
        // Zero codes are dropped before m_opened is taken, so they do not count as an edit: a
        // stored 5, 0, 7 is opened as 5, 7 and, left alone, is not written back.
        if (code == 0)
            continue;
        Entry e;
        e.code = code;
        // A code the dictionary does not know stays in the list without a row, and so survives
        // editing and saving.
        e.shown = dict.GetSymbolInfo(code, e.info);
        list.push_back(std::move(e));
    }
    return list;
}

void CEditBlockStock::AddWorkingList(const QString& block)
{
    EntryList list = ReadStoredBlock(block);
    // The codes are taken before the list is moved away on the next line. From here on m_opened is
    // the baseline that OnConfirm() compares with.
    m_opened[block] = BlockEntryCodes(list);
    m_working[block] = std::move(list);
}

// An empty name stands for no block: nothing is selected, or the store has fewer names than the
// combo has rows.
QString CEditBlockStock::GetSelectedBlockName() const
{
    const int index = m_pBlocks->currentIndex();
    if (index < 0)
        return QString();
    const std::vector<QString> names = GetData()->ZiXuan().GetBlockNames();
    return size_t(index) < names.size() ? names[size_t(index)] : QString();
}

// Points into m_working, so it holds only until OnWindowMessage() drops that block. Null when no
// block is selected or it has no copy.
CEditBlockStock::EntryList* CEditBlockStock::SelectedList()
{
    const QString name = GetSelectedBlockName();
    if (name.isEmpty())
        return nullptr;
    const auto it = m_working.find(name);
    return it == m_working.end() ? nullptr : &it->second;
}

void CEditBlockStock::FillBlockList()
{
    const std::vector<QString> names = GetData()->ZiXuan().GetBlockNames();
    {
        // Clearing and refilling would each report a selection change; one call after this scope
        // replaces them.
        const QSignalBlocker block(m_pBlocks);
        m_pBlocks->clear();
        for (const QString& name : names)
            m_pBlocks->addItem(BlockDisplayName(name));
        const int count = m_pBlocks->count();
        // A remembered row outside the new list falls back to the first: of three blocks, a
        // remembered 1 is selected again, while -1 or 3 gives 0. An empty combo gets no selection.
        m_pBlocks->setCurrentIndex(
            count == 0 ? -1 : (m_nRestoreSelection >= 0 && m_nRestoreSelection < count ? m_nRestoreSelection : 0));
    }
    // Called even if the index is the same as before, because the row may now stand for another
    // block.
    OnBlockSelected();
}

void CEditBlockStock::OnBlockSelected()
{
    ApplyEnablingRule();
    FillChosenList();
}

// The two built-in blocks can be neither deleted nor renamed, and for the held block the add and
// remove buttons are off as well. The move buttons are not touched here, so the order can be
// changed in those blocks too.
void CEditBlockStock::ApplyEnablingRule()
{
    const QString name = GetSelectedBlockName();
    const bool held = name == CZiXuan::HeldBlockName();
    const bool fixed = held || name == CZiXuan::DefaultBlockName();
    m_pDelete->setEnabled(!fixed);
    m_pRename->setEnabled(!fixed);
    m_pRemove->setEnabled(!held);
    m_pRemoveAll->setEnabled(!held);
    m_pAdd->setEnabled(!held);
}

// Rebuilds the rows from the working copy, so the selection is lost; a caller that wants it back
// has to select again, as MoveRow() does.
void CEditBlockStock::FillChosenList()
{
    m_pChosen->clear();
    if (const EntryList* list = SelectedList())
        for (const Entry& e : *list)
            if (e.shown)
                AddBlockProductRow(m_pChosen, e.info);
}

void CEditBlockStock::FillAvailableFromCategory()
{
    m_pAvailable->clear();
    // Without a valid sector the list stays empty.
    if (m_nCategory < 0 || size_t(m_nCategory) >= m_categoryKeys.size())
        return;
    const CDict& dict = GetData()->Dict();
    // Repainting is off while the rows go in, since a sector may hold many products.
    m_pAvailable->setUpdatesEnabled(false);
    SymbolInfo info;
    // Codes the dictionary cannot resolve get no row, so what is offered here can be looked up
    // again when it is added.
    for (int32_t code : CategoryCodes(m_categoryKeys[size_t(m_nCategory)]))
        if (code != 0 && dict.GetSymbolInfo(code, info))
            AddBlockProductRow(m_pAvailable, info);
    m_pAvailable->setUpdatesEnabled(true);
}

// Choosing a sector ends a running search: the field is emptied and the whole sector is listed.
void CEditBlockStock::OnCategorySelected(int index)
{
    m_nCategory = index;
    {
        // The search's own refill would only be replaced by this one.
        const QSignalBlocker block(m_pSearch);
        m_pSearch->clear();
    }
    FillAvailableFromCategory();
}

// A search covers the whole dictionary, whatever sector is chosen; emptying the field brings that
// sector back.
void CEditBlockStock::OnSearchChanged(const QString& text)
{
    if (text.isEmpty()) {
        FillAvailableFromCategory();
        return;
    }
    m_pAvailable->clear();
    std::multimap<int, SymbolInfo> found;
    GetData()->Dict().SearchSymbols(text, found);
    m_pAvailable->setUpdatesEnabled(false);
    // The multimap gives the hits by ascending key, and the rows keep that order.
    for (const auto& [key, info] : found)
        AddBlockProductRow(m_pAvailable, info);
    m_pAvailable->setUpdatesEnabled(true);
    // Making the first hit current also selects it, so Enter in the search field can add it
    // without a click.
    if (m_pAvailable->topLevelItemCount() > 0)
        m_pAvailable->setCurrentItem(m_pAvailable->topLevelItem(0));
}

void CEditBlockStock::OnAddProducts()
{
    EntryList* list = SelectedList();
    if (!list)
        return;
    // A block that is full from the start gets its own message and nothing is tried. Hidden
    // entries count towards the limit, so it can be reached with fewer rows on view.
    if (int(list->size()) >= kBlockMaxCodes) {
        ShowMessageBox(FormatLangText(LoadLangString(kBlockTextBlockFull), {kBlockMaxCodes}), 0, this);
        return;
    }
    const CDict& dict = GetData()->Dict();
    bool added = false;
    for (int row : SelectedBlockRows(m_pAvailable)) {
        const int32_t code = BlockRowCode(m_pAvailable, row);
        Entry e;
        if (!dict.GetSymbolInfo(code, e.info))
            continue;
        // Duplicates are passed over before the limit is tested, so picking a product that is
        // already in a full block brings no message.
        if (std::any_of(list->begin(), list->end(), [code](const Entry& x) { return x.code == code; }))
            continue;
        // With room for two more and three new products picked, the first two are added and the
        // third brings the message and ends the loop.
        if (int(list->size()) >= kBlockMaxCodes) {
            ShowMessageBox(
                FormatLangText(QStringLiteral("%s%d,%s"), {LoadLangString(kBlockTextFillingUpHead), kBlockMaxCodes,
                                                           LoadLangString(kBlockTextFillingUpTail)}),
                0, this);
            break;
        }
        e.code = code;
        e.shown = true;
        list->push_back(std::move(e));
        added = true;
    }
    // Also reached after the limit message, so the products added before it appear.
    if (added)
        FillChosenList();
}

void CEditBlockStock::OnRemoveProducts()
{
    EntryList* list = SelectedList();
    if (!list)
        return;
    bool removed = false;
    // The row numbers are collected first and the chosen list is not refilled inside the loop, so
    // they stay right while entries disappear from the working list.
    for (int row : SelectedBlockRows(m_pChosen)) {
        const int32_t code = BlockRowCode(m_pChosen, row);
        // Goes by code, not by position, since hidden entries shift the positions. Shown entries
        // with the same code go together.
        removed |= std::erase_if(*list, [code](const Entry& e) { return e.shown && e.code == code; }) > 0;
    }
    if (removed)
        FillChosenList();
}

void CEditBlockStock::OnRemoveAll()
{
    // Codes without a row are not the user's to see; they stay.
    if (EntryList* list = SelectedList()) {
        std::erase_if(*list, [](const Entry& e) { return e.shown; });
        FillChosenList();
    }
}

// The -1 for no selection fails the first test in each of the four move handlers, so they do
// nothing then.
int CEditBlockStock::FirstSelectedChosenRow() const
{
    const std::vector<int> rows = SelectedBlockRows(m_pChosen);
    return rows.empty() ? -1 : rows.front();
}

// Both rows count shown entries only, and the target is the row the product has afterwards. Moving
// row 0 of A, B, C, D to 2 takes A out, leaving B, C, D, and puts it back at 2: B, C, A, D.
void CEditBlockStock::MoveRow(int from, int to)
{
    EntryList* list = SelectedList();
    if (!list)
        return;
    std::vector<Entry> shown;
    for (size_t i : ShownBlockPositions(*list))
        shown.push_back((*list)[i]);
    // Rows out of range and a move onto itself leave the list as it is.
    if (from < 0 || to < 0 || size_t(from) >= shown.size() || size_t(to) >= shown.size() || from == to)
        return;
    Entry moved = std::move(shown[size_t(from)]);
    shown.erase(shown.begin() + from);
    shown.insert(shown.begin() + to, std::move(moved));
    ReorderShownEntries(*list, shown);
    FillChosenList();
    // Selected again after the refill, so that repeated clicks keep moving the same product.
    SelectChosenRow(to);
}

// topLevelItem() gives null for a row that does not exist, and nothing is selected then.
void CEditBlockStock::SelectChosenRow(int row)
{
    if (QTreeWidgetItem* item = m_pChosen->topLevelItem(row)) {
        m_pChosen->setCurrentItem(item);
        m_pChosen->scrollToItem(item);
    }
}

void CEditBlockStock::OnMoveUp()
{
    const int i = FirstSelectedChosenRow();
    if (i > 0)
        MoveRow(i, i - 1);
}

void CEditBlockStock::OnMoveDown()
{
    const int i = FirstSelectedChosenRow();
    // The last row has nowhere to go; of five rows, row 4 fails because 4 + 1 is not below 5.
    if (i >= 0 && i + 1 < m_pChosen->topLevelItemCount())
        MoveRow(i, i + 1);
}

void CEditBlockStock::OnMoveToTop()
{
    const int i = FirstSelectedChosenRow();
    if (i > 0)
        MoveRow(i, 0);
}

void CEditBlockStock::OnMoveToBottom()
{
    const int i = FirstSelectedChosenRow();
    // The target is the last row's present index: the row count is the same after the move.
    if (i >= 0 && i + 1 < m_pChosen->topLevelItemCount())
        MoveRow(i, m_pChosen->topLevelItemCount() - 1);
}

void CEditBlockStock::OnNewBlock()
{
    CZiXuan& store = GetData()->ZiXuan();
    // Tested before the name is asked for, so the user does not type one in vain.
    if (int(store.GetBlockNames().size()) >= CZiXuan::kMaxBlocks) {
        ShowMessageBox(LoadLangString(kBlockTextTooManyBlocks), 0, this);
        return;
    }
    CDlgEditBlockName dialog(this, CDlgEditBlockName::NewBlock);
    if (dialog.exec() != QDialog::Accepted || dialog.GetBlockName().isEmpty())
        return;
    // Set before the store is changed, because the refill that follows the change reads it. The
    // selection stays on the same row.
    m_nRestoreSelection = m_pBlocks->currentIndex();
    store.AddBlock(dialog.GetBlockName());
}

void CEditBlockStock::OnDeleteBlock()
{
    const QString name = GetSelectedBlockName();
    if (name.isEmpty())
        return;
    const QString question = FormatLangText(LoadLangString(kBlockTextDeleteQuestion), {name});
    // Any answer but 1 leaves the block alone.
    if (ShowMessageBoxWithCaption(question, LoadLangString(kBlockTextDeleteCaption), kMessageBoxOkCancel) != 1)
        return;
    // The row above the deleted one is selected next: deleting row 3 remembers 2.
    m_nRestoreSelection = m_pBlocks->currentIndex() - 1;
    GetData()->ZiXuan().DeleteBlock(name);
}

void CEditBlockStock::OnRenameBlock()
{
    const QString name = GetSelectedBlockName();
    if (name.isEmpty())
        return;
    CDlgEditBlockName dialog(this, CDlgEditBlockName::Rename, name);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString newName = dialog.GetBlockName();
    CZiXuan& store = GetData()->ZiXuan();
    // An empty, unchanged or already used name ends the rename without a message, so two blocks
    // cannot end up under one name.
    if (newName.isEmpty() || newName == name || store.HasBlock(newName))
        return;
    m_nRestoreSelection = m_pBlocks->currentIndex();
    store.RenameBlock(name, newName);
}

// Returns false and leaves the dialog open, with nothing written, if a block has no working copy.
bool CEditBlockStock::OnConfirm()
{
    CZiXuan& store = GetData()->ZiXuan();
    const std::vector<QString> names = store.GetBlockNames();
    // Every block first: a missing copy must not leave half the blocks written.
    for (const QString& name : names)
        if (!m_working.count(name))
            return false;
    for (const QString& name : names) {
        // The loop above has found every name in m_working, so this lookup does not create an
        // empty list that would then be stored.
        const std::vector<int32_t> codes = BlockEntryCodes(m_working[name]);
        // Codes and their order are compared, so a mere move is written too, while a block edited
        // and then put back is not.
        if (codes == m_opened[name])
            continue;
        store.SetBlockCodes(name, codes);
    }
    // Saved once after all the blocks, even if no list of codes has changed.
    store.SaveToStore();
    accept();
    return true;
}

platform::LRESULT CEditBlockStock::OnWindowMessage(const platform::WindowMessage& m)
{
    // Other messages, and notices other than a change of the block list, do not concern the
    // copies.
    if (m.message != platform::msg::Notify || int(m.wParam) != platform::notice::BlockListChanged)
        return 0;
    const std::vector<QString> names = GetData()->ZiXuan().GetBlockNames();
    // A copy left by a deleted or renamed block must not come back with a
    // new block of that name.
    const auto gone = [&names](const auto& entry) {
        return std::find(names.begin(), names.end(), entry.first) == names.end();
    };
    // Both maps lose the same names, so that a working list and its opened codes exist together or
    // not at all.
    std::erase_if(m_working, gone);
    std::erase_if(m_opened, gone);
    // Copies that already exist are left alone, so edits not yet confirmed in other blocks survive
    // a new or deleted block. A renamed block counts as one gone and one new.
    for (const QString& name : names)
        if (!m_working.count(name))
            AddWorkingList(name);
    FillBlockList();
    return 0;
}

void CEditBlockStock::keyPressEvent(QKeyEvent* event)
{
    // Enter is accepted here and does not reach QDialog, which could click a default button with
    // it. Other keys go on, so Escape still cancels.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (focusWidget() == m_pSearch)
            OnAddProducts();
        event->accept();
        return;
    default: QDialog::keyPressEvent(event);
    }
}
