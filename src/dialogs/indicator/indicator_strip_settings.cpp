/*
 * Chooses which formulas a strip shows, working on copies of the formula records until OK. The
 * constructor copies the records, and FillLists splits the mode's formulas into a shown and a not
 * shown list by their flag. Each move sets flags in the copies and refills both lists; the rows
 * hold text only, so a row leads back to its copy through the name cut from that text. OK writes
 * the current mode's flag to the records by name, and Cancel leaves them untouched. The mode,
 * fixed at construction, selects the texts, the formulas and the flag.
 */
#include "dialogs/indicator/indicator_strip_settings.h"

#include "app/color/color_manager.h"
#include "app/gui/morante_app.h"
#include "app/lang/lang_public.h"
#include "data/market_stores.h"
#include "formula/records/formular_content.h"
#include "platform/colorref_qcolor.h"
#include "platform/paint/fonts.h"

#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kStripTextTitleFavourites = 33394, kStripTextTitleOwn = 33391;
constexpr int kStripTextOk = 23711, kStripTextCancel = 23714;
constexpr int kStripTextSearch = 60790, kStripTextHideAll = 60796, kStripTextRestore = 60799;
constexpr int kStripTextSearchEmpty = 60802, kStripTextSearchUnknown = 60805;
constexpr int kStripTextSearchLabel = 60838;

// The texts that differ by mode: {favourites, own formulas}.
struct StripModeTexts {
    int showAll, showSelected, hideSelected, notShownLabel, shownLabel;
};
// Indexed by m_nMode, so the order here must follow the mode values.
constexpr StripModeTexts kStripModeTexts[2] = {{60823, 60826, 60829, 60832, 60835},
                                               {60808, 60811, 60814, 60817, 60820}};

// The form in client pixels: the search row on top, the lists not shown
// (left) and shown (right) with the moving buttons between them, OK and
// Cancel at the lower right.
constexpr int kStripWidth = 624, kStripHeight = 424;
const QRect kStripSearchLabelRect(12, 14, 96, 22);
const QRect kStripSearchEditRect(108, 14, 144, 22);
const QRect kStripSearchButtonRect(262, 12, 100, 26);
const QRect kStripNotShownLabelRect(12, 48, 240, 20);
const QRect kStripShownLabelRect(372, 48, 240, 20);
const QRect kStripNotShownListRect(12, 70, 240, 300);
const QRect kStripShownListRect(372, 70, 240, 300);
// The lists end at 252 and begin at 372, so a button 100 wide at 262 keeps 10 pixels free on both
// sides.
constexpr int kStripMiddleLeft = 262, kStripButtonWidth = 100, kStripButtonHeight = 26;
const QRect kStripOkRect(404, 386, kStripButtonWidth, kStripButtonHeight);
const QRect kStripCancelRect(512, 386, kStripButtonWidth, kStripButtonHeight);
constexpr int kStripColumnWidth = 400;

QRect StripMiddleButtonRect(int top)
{
    return QRect(kStripMiddleLeft, top, kStripButtonWidth, kStripButtonHeight);
}

// Windows' ascending list order: without case first, then with it.
bool StripRowTextLess(const QString& a, const QString& b)
{
    // "ma" and "MA" are equal in the first comparison, and the second then puts "MA" first. Two
    // rows tie only when their texts are identical, which keeps the order the same at every
    // refill.
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

}  // namespace

// Every mode other than favourites is taken as own formulas, which keeps the index into
// kStripModeTexts within its two entries.
CDlgZhibiaoSetting::CDlgZhibiaoSetting(int mode, QWidget* parent)
    : platform::MessageWindow<QDialog>(parent), m_nMode(mode == kFavouritesMode ? kFavouritesMode : kOwnFormulasMode)
{
    setObjectName(QStringLiteral("indicatorStripSettings"));
    setModal(true);
    m_font = paint::MakeFont(QStringLiteral("宋体"), 13);
    setFont(m_font);
    CColorManager* colours = GetColorManager();
    const StripModeTexts& texts = kStripModeTexts[m_nMode];

    QPalette labelPalette = palette();
    labelPalette.setColor(QPalette::WindowText, platform::ToQColor(colours->GetColor(CLR_DIALOG_TEXT)));
    auto label = [&](const QString& text, const QRect& rect, const char* name) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(rect);
        l->setFont(m_font);
        l->setPalette(labelPalette);
        return l;
    };
    m_pSearchLabel = label(LoadTextRes(kStripTextSearchLabel), kStripSearchLabelRect, "searchLabel");
    m_pNotShownLabel = label(LoadTextRes(texts.notShownLabel), kStripNotShownLabelRect, "notShownLabel");
    m_pShownLabel = label(LoadTextRes(texts.shownLabel), kStripShownLabelRect, "shownLabel");

    m_pSearch = new QLineEdit(this);
    m_pSearch->setObjectName(QStringLiteral("search"));
    m_pSearch->setGeometry(kStripSearchEditRect);

    auto list = [&](const QRect& rect, COLORREF text, const char* name) {
        auto* l = new QListWidget(this);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(rect);
        l->setFrameShape(QFrame::NoFrame);  // the dialog paints the frame
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
        l->setSelectionBehavior(QAbstractItemView::SelectRows);
        l->setUniformItemSizes(true);
        l->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        QPalette p = l->palette();
        p.setColor(QPalette::Base, platform::ToQColor(colours->GetColor(CLR_GRID_BACK)));
        p.setColor(QPalette::Text, platform::ToQColor(text));
        l->setPalette(p);
        return l;
    };
    m_pNotShown = list(kStripNotShownListRect, colours->GetColor(CLR_GRID_TEXT), "notShown");
    m_pShown = list(kStripShownListRect, kShownTextColour, "shown");
    // A double click moves one row. MoveSelected takes the first selected row rather than the
    // signal's item; a plain click has made them the same.
    connect(m_pNotShown, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem*) { MoveSelected(m_pNotShown, true, true); });
    connect(m_pShown, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem*) { MoveSelected(m_pShown, false, true); });

    auto button = [&](CPngButtonEx& b, int text, const QRect& rect, int id, uint32_t message, const char* name) {
        b.Create(LoadTextRes(text), rect, this, id, message);
        b.setObjectName(QLatin1String(name));
        ApplyPngButtonSkin(&m_font, &b);
    };
    // OK and Cancel stay outside the helper because their texts come from LoadLangString, not
    // LoadTextRes.
    m_ok.Create(LoadLangString(kStripTextOk), kStripOkRect, this, kOkId, kOkMessage);
    m_ok.setObjectName(QStringLiteral("ok"));
    ApplyPngButtonSkin(&m_font, &m_ok);
    m_cancel.Create(LoadLangString(kStripTextCancel), kStripCancelRect, this, kCancelId, kCancelMessage);
    m_cancel.setObjectName(QStringLiteral("cancel"));
    ApplyPngButtonSkin(&m_font, &m_cancel);
    button(m_searchButton, kStripTextSearch, kStripSearchButtonRect, kSearchId, kSearchMessage, "searchButton");
    button(m_showAll, texts.showAll, StripMiddleButtonRect(110), kShowAllId, kShowAllMessage, "showAll");
    button(m_showSelected, texts.showSelected, StripMiddleButtonRect(150), kShowSelectedId, kShowSelectedMessage,
           "showSelected");
    button(m_hideSelected, texts.hideSelected, StripMiddleButtonRect(190), kHideSelectedId, kHideSelectedMessage,
           "hideSelected");
    button(m_hideAll, kStripTextHideAll, StripMiddleButtonRect(230), kHideAllId, kHideAllMessage, "hideAll");
    button(m_restore, kStripTextRestore, StripMiddleButtonRect(290), kRestoreId, kRestoreMessage, "restore");
    m_restore.setVisible(m_nMode == kFavouritesMode);

    setWindowTitle(LoadTextRes(m_nMode == kFavouritesMode ? kStripTextTitleFavourites : kStripTextTitleOwn));
    setFixedSize(kStripWidth, kStripHeight);

    // Copies let the user move rows freely: the records change in OnOK and nowhere else in this
    // dialog.
    std::vector<std::unique_ptr<CFormularContent>> copies;
    GetData()->KLineData().ForEachFormular([&copies](CFormularContent& f) {
        auto copy = CFormularContent::CreateObject();
        copy->Copy(&f);
        copies.push_back(std::move(copy));
    });
    // Must come before FillLists, which reads the pointer lists built there.
    TakeCopies(std::move(copies));
    FillLists();
    if (m_pNotShown->count() > 0)
        m_pNotShown->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    m_pNotShown->setFocus();
}

CDlgZhibiaoSetting::~CDlgZhibiaoSetting() = default;

// m_all and m_own point into m_copies, and replacing m_copies frees the previous objects. New
// copies must therefore come in through here, so that both lists are rebuilt with them. A formula
// whose isSystem is 0 counts as the user's own and is in both lists.
void CDlgZhibiaoSetting::TakeCopies(std::vector<std::unique_ptr<CFormularContent>> copies)
{
    m_copies = std::move(copies);
    m_all.clear();
    m_own.clear();
    for (const auto& copy : m_copies) {
        m_all.push_back(copy.get());
        if (copy->fixed.isSystem == 0)
            m_own.push_back(copy.get());
    }
}

const std::vector<CFormularContent*>& CDlgZhibiaoSetting::ModeList() const
{
    return m_nMode == kFavouritesMode ? m_all : m_own;
}

// Reads the flag that SetFlag writes; both must test the mode in the same way, or a moved row
// would not change lists at the next FillLists.
bool CDlgZhibiaoSetting::Flag(const CFormularContent& formula) const
{
    return m_nMode == kFavouritesMode ? formula.fixed.showInKLineStrip != 0 : formula.IntradayStripFlag() != 0;
}

void CDlgZhibiaoSetting::SetFlag(CFormularContent& formula, bool on) const
{
    if (m_nMode == kFavouritesMode)
        formula.fixed.showInKLineStrip = on ? 1 : 0;
    else
        formula.SetIntradayStripFlag(on ? 1 : 0);
}

QString CDlgZhibiaoSetting::RowText(const CFormularContent& formula)
{
    // The name must come first and be followed by "(", because RowName cuts there and the searches
    // compare the beginning of the row.
    return formula.name + QLatin1Char('(') + formula.category + QLatin1Char(')') + formula.description;
}

QString CDlgZhibiaoSetting::RowName(const QString& rowText)
{
    // Cuts at the first "(", so this relies on formula names without that character. A text
    // without one is returned whole.
    const qsizetype at = rowText.indexOf(QLatin1Char('('));
    return at < 0 ? rowText : rowText.left(at);
}

QStringList CDlgZhibiaoSetting::RowTexts(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// Walks the rows by index, so the texts come in list order, whatever order they were selected in.
// MoveSelected depends on this for its first and last row.
QStringList CDlgZhibiaoSetting::SelectedRowTexts(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            texts << list->item(i)->text();
    return texts;
}

void CDlgZhibiaoSetting::FillLists()
{
    // Painting is held back until both lists are complete, so the half-filled state is not seen.
    m_pNotShown->setUpdatesEnabled(false);
    m_pShown->setUpdatesEnabled(false);
    // Clearing deletes the items and the selection with them. Callers must not keep item pointers
    // across a refill and have to select again afterwards.
    m_pNotShown->clear();
    m_pShown->clear();
    QStringList notShown;
    // Shown rows keep the order of the formula list; the not shown ones are collected first and
    // sorted below.
    for (const CFormularContent* formula : ModeList()) {
        if (Flag(*formula))
            m_pShown->addItem(RowText(*formula));
        else
            notShown << RowText(*formula);
    }
    std::stable_sort(notShown.begin(), notShown.end(), StripRowTextLess);
    m_pNotShown->addItems(notShown);
    // One column wider than the list: long rows scroll sideways.
    for (QListWidget* list : {m_pNotShown, m_pShown}) {
        // Two pixels more than the font's height, as the size hint replaces the view's own row
        // height.
        const QSize row(kStripColumnWidth, list->fontMetrics().height() + 2);
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setSizeHint(row);
    }
    m_pNotShown->setUpdatesEnabled(true);
    m_pShown->setUpdatesEnabled(true);
}

void CDlgZhibiaoSetting::SetNamedFlag(const QString& name, bool on)
{
    // Searches all copies in either mode and stops at the first match, so of several copies with
    // one name only the first changes. An unknown name changes nothing.
    for (CFormularContent* formula : m_all)
        if (formula->name == name) {
            SetFlag(*formula, on);
            return;
        }
}

void CDlgZhibiaoSetting::SelectRowsBeginningWith(QListWidget* list, const QString& name)
{
    list->clearSelection();
    QListWidgetItem* last = nullptr;
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        // A plain, case-sensitive beginning: the name "MA" also selects a row starting with
        // "MACD(".
        if (item->text().startsWith(name)) {
            item->setSelected(true);
            last = item;
        }
    }
    if (last) {
        // The Current flag neither clears nor selects, so the rows selected above stay selected
        // while the keyboard position moves to the last of them.
        list->setCurrentItem(last, QItemSelectionModel::Current);
        list->scrollToItem(last);
    }
}

void CDlgZhibiaoSetting::MoveSelected(QListWidget* from, bool on, bool firstOnly)
{
    // Texts instead of items, because FillLists below deletes the items.
    QStringList rows = SelectedRowTexts(from);
    if (rows.isEmpty())
        return;
    if (firstOnly)
        rows = rows.mid(0, 1);
    QString last;
    for (const QString& row : rows) {
        last = RowName(row);
        SetNamedFlag(last, on);
    }
    FillLists();
    // The moved rows are now in the other list. After moving A, B and C, the rows beginning with C
    // are selected there and scrolled into view.
    SelectRowsBeginningWith(from == m_pNotShown ? m_pShown : m_pNotShown, last);
}

void CDlgZhibiaoSetting::OnOK()
{
    // The first copy of each name stands for it.
    QHash<QString, const CFormularContent*> copies;
    // QHash::insert replaces an existing key, so walking backwards leaves the first copy of a
    // repeated name in place.
    for (auto it = ModeList().rbegin(); it != ModeList().rend(); ++it)
        copies.insert((*it)->name, *it);
    const bool favourites = m_nMode == kFavouritesMode;
    // Records are matched by name, not by position, since after OnRestore the copies come from a
    // different enumeration. Just the current mode's flag is carried over; the other fields of the
    // copies are dropped with the dialog.
    GetData()->KLineData().ForEachFormular([&](CFormularContent& record) {
        const auto it = copies.constFind(record.name);
        // A record without a copy in the mode's list keeps its flag, for instance a system formula
        // in own formulas mode.
        if (it == copies.constEnd())
            return;
        if (favourites)
            record.fixed.showInKLineStrip = (*it)->fixed.showInKLineStrip;
        else
            record.SetIntradayStripFlag((*it)->IntradayStripFlag());
    });
    accept();
}

void CDlgZhibiaoSetting::OnSearch()
{
    const QString text = m_pSearch->text();
    if (text.isEmpty()) {
        ShowMessageBox(LoadTextRes(kStripTextSearchEmpty), 0, this);
        return;
    }
    // The whole name must match, without regard to case, and all formulas are searched in both
    // modes. In own formulas mode a system formula is therefore found here but may have no row
    // below, and the selection then stays as it was.
    const auto found = std::find_if(m_all.begin(), m_all.end(), [&](const CFormularContent* f) {
        return f->name.compare(text, Qt::CaseInsensitive) == 0;
    });
    if (found == m_all.end()) {
        ShowMessageBox(LoadTextRes(kStripTextSearchUnknown), 0, this);
        return;
    }
    // Continues with the record's own spelling: typing "macd" finds "MACD", which the
    // case-sensitive row test below needs.
    const QString& name = (*found)->name;
    for (QListWidget* list : {m_pNotShown, m_pShown}) {
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem* item = list->item(i);
            if (!item->text().startsWith(name))
                continue;
            // Both lists are cleared so that the found row is the single one selected in the
            // dialog. The not shown list is searched first and the first hit ends the search.
            m_pNotShown->clearSelection();
            m_pShown->clearSelection();
            list->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
            list->scrollToItem(item);
            return;
        }
    }
}

void CDlgZhibiaoSetting::OnShowAll()
{
    // Counts the rows not yet shown, not the total after the move, and exactly kShowAllLimit rows
    // still pass. The test comes before any flag is set, so a refusal changes nothing.
    if (m_pNotShown->count() > kShowAllLimit) {
        ShowMessageBox(QStringLiteral("显示数量超过 30 个."), 0, this);
        return;
    }
    for (CFormularContent* formula : ModeList())
        SetFlag(*formula, true);
    FillLists();
}

void CDlgZhibiaoSetting::OnShowSelected()
{
    MoveSelected(m_pNotShown, true, false);
}

void CDlgZhibiaoSetting::OnHideSelected()
{
    MoveSelected(m_pShown, false, false);
}

void CDlgZhibiaoSetting::OnHideAll()
{
    // Limited to the mode's formulas: in own formulas mode the system ones keep their flags.
    for (CFormularContent* formula : ModeList())
        SetFlag(*formula, false);
    FillLists();
}

void CDlgZhibiaoSetting::OnRestore()
{
    // The button is hidden in the other mode; this also stops the message itself there.
    if (m_nMode != kFavouritesMode)
        return;
    std::vector<std::unique_ptr<CFormularContent>> copies;
    // Reads the list's second set of formulas instead of the records in use. Moves made so far are
    // lost with the old copies, and the records themselves still wait for OK.
    GetData()->KLineData().ForEachFormularCopy([&copies](const CFormularContent& f) {
        auto copy = CFormularContent::CreateObject();
        copy->Copy(&f);
        copies.push_back(std::move(copy));
    });
    TakeCopies(std::move(copies));
    FillLists();
}

// Answers 1 for the messages given to the buttons in the constructor and 0 for all others.
platform::LRESULT CDlgZhibiaoSetting::OnWindowMessage(const platform::WindowMessage& m)
{
    switch (m.message) {
    case kOkMessage: OnOK(); return 1;
    case kCancelMessage: reject(); return 1;
    case kSearchMessage: OnSearch(); return 1;
    case kShowAllMessage: OnShowAll(); return 1;
    case kShowSelectedMessage: OnShowSelected(); return 1;
    case kHideSelectedMessage: OnHideSelected(); return 1;
    case kHideAllMessage: OnHideAll(); return 1;
    case kRestoreMessage: OnRestore(); return 1;
    default: return 0;
    }
}

void CDlgZhibiaoSetting::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    CColorManager* colours = GetColorManager();
    painter.fillRect(rect(), platform::ToQColor(colours->GetColor(CLR_DIALOG_BACK)));
    painter.setPen(platform::ToQColor(colours->GetColor(CLR_BORDER)));
    // drawRect with a one-pixel pen draws its right and bottom lines at left + width and top +
    // height. For the list at 12, 70 sized 240 by 300 the lines fall on 11 and 252, 69 and 370,
    // just outside the list on all four sides, so the child widget does not cover them.
    for (const QListWidget* list : {m_pNotShown, m_pShown})
        painter.drawRect(list->geometry().adjusted(-1, -1, 0, 0));
}
