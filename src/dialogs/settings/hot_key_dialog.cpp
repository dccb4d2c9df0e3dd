/*
 * Copies the configuration's hot-key records into a two-column grid and keeps a pointer to each
 * record in its row, so edits stay plain cell text until OK writes them back through those
 * pointers. Button presses and grid notifications come in as window messages, and OnWindowMessage
 * routes them to OnOK, to done or to OnEndLabelEdit. The tabs are no widgets: paintEvent draws
 * them from TabRect, and TabAt tests the mouse against the same rectangles. SelectTab then swaps
 * the visibility of grid and help view. Grid and buttons must exist before a resize event arrives,
 * because resizeEvent uses them without null checks.
 */
#include "dialogs/settings/hot_key_dialog.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/config_blobs/config_blob_io.h"
#include "app/config_blobs/config_store.h"
#include "app/gui/morante_app.h"
#include "app/hotkeys/hot_key_table.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "dialogs/settings/hot_key_text.h"
#include "dialogs/settings/settings_page_view.h"
#include "dialogs/settings/settings_window_rules.h"
#include "login/explorer.h"
#include "platform/colorref_qcolor.h"
#include "platform/paint/dc.h"
#include "platform/paint/fonts.h"
#include "ui/controls/png_button.h"
#include "ui/grid/grid_ctrl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <limits>

namespace {

constexpr int kTextHotKeyCaption = 2066, kTextHotKeyListTab = 2000, kTextHotKeyHelpTab = 2001;
constexpr int kTextHotKeyNameHeader = 2018, kTextHotKeyKeyHeader = 2019;
constexpr int kTextBadKey = 4934, kTextKeyUsed = 50203;
constexpr int kTextHotKeyOk = 23711, kTextHotKeyCancel = 23714;
constexpr int kHotKeyHeaderHeight = 25, kHotKeyRowHeight = 23;
constexpr int kHotKeyTabWidth = 60;

// Asks the colour manager at each call, so paintEvent picks up the current colours, while the grid
// keeps those it was given when it was built.
COLORREF HotKeySkinColor(int id) { return GetColorManager()->GetColor(id); }

}  // namespace

CDlgHotKey::CDlgHotKey(QWidget* parent) : platform::MessageWindow<QDialog>(parent)
{
    setObjectName(QStringLiteral("hotKeys"));
    setModal(true);
    setWindowTitle(LoadLangString(kTextHotKeyCaption));
    // Without tracking, moves arrive only while a button is held and the tabs could not light up
    // under the pointer.
    setMouseTracking(true);
    m_font13 = paint::MakeFont(QStringLiteral("宋体"), 13);
    m_tabTexts[kListTab] = LoadLangString(kTextHotKeyListTab);
    m_tabTexts[kHelpTab] = LoadLangString(kTextHotKeyHelpTab);

    m_grid = new CGridCtrl;
    m_grid->Create(QRect(), this, kGridId);
    m_grid->setObjectName(QStringLiteral("hotKeyGrid"));
    SetupGrid();
    FillGrid();

    const bool white = GetUserUsageHabit()->m_nTheme == 1;
    m_ok = new CPngButtonEx(this);
    m_ok->Create(LoadLangString(kTextHotKeyOk), QRect(0, 0, 70, 20), this, kOkId, kOkMessage);
    m_ok->setObjectName(QStringLiteral("ok"));
    m_cancel = new CPngButtonEx(this);
    m_cancel->Create(LoadLangString(kTextHotKeyCancel), QRect(0, 0, 70, 20), this, kCancelId, kCancelMessage);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    ApplyPngButtonSkin(&m_font13, m_ok);
    ApplyPngButtonSkin(&m_font13, m_cancel);
    // Comes after the shared skin call, so this picture is the one left in place whatever that
    // call has set.
    m_cancel->m_image.SetImage(white ? 641 : 644, 3, 1, QStringLiteral("png"));

    setFixedSize(kWidth, kHeight);
}

CDlgHotKey::~CDlgHotKey()
{
    // The view exists only once the help tab was opened. It is stopped while the dialog is still
    // whole; the pointer itself goes afterwards with the other members.
    if (m_help)
        m_help->Stop();
}

// Must run before FillGrid: row 0 becomes the fixed header here, so data rows start at 1, which
// the loops in OnEndLabelEdit and OnOK rely on.
void CDlgHotKey::SetupGrid()
{
    CGridCtrl* grid = m_grid;
    grid->SetListMode(true);
    grid->m_bSingleRowSelection = true;
    grid->m_bEditable = true;
    grid->m_bSortOnClick = false;
    grid->m_bTitleTips = false;
    grid->m_crGridBkColour = HotKeySkinColor(CLR_GRID_BACK);
    grid->setFont(m_font13);
    grid->SetColumnCount(2);
    grid->SetRowCount(1);
    grid->SetFixedRowCount(1);
    grid->SetFixedColumnCount(0);
    grid->SetItemText(0, 0, LoadLangString(kTextHotKeyNameHeader));
    grid->SetItemText(0, 1, LoadLangString(kTextHotKeyKeyHeader));
    for (int c = 0; c < 2; ++c)
        grid->SetItemFormat(0, c, paint::DT_CENTER | paint::DT_VCENTER | paint::DT_SINGLELINE | paint::DT_END_ELLIPSIS);
    grid->SetItemBkColour(0, -1, HotKeySkinColor(CLR_GRID_HEAD_BACK));
    grid->SetItemFgColour(0, -1, HotKeySkinColor(CLR_GRID_HEAD_TEXT));
    grid->SetRowHeight(0, kHotKeyHeaderHeight);
    // The key column takes free text: the rules check it at the end of the
    // edit, so the number range lets every number ("7", "12") through to them.
    grid->SetNumericColumn(1);
    grid->m_fNumberMin = -std::numeric_limits<float>::infinity();
    grid->m_fNumberMax = std::numeric_limits<float>::infinity();
    // The two columns take 488 of the 510 pixels that ContentRect gives at a width of 540, which
    // leaves 22 at the right.
    grid->SetColumnWidth(0, 240);
    grid->SetColumnWidth(1, 248);
}

// The rows borrow the records and do not own them, so the table must not be rebuilt while the
// dialog is open, or the pointers in the item data would dangle.
void CDlgHotKey::FillGrid()
{
    std::vector<HotKeyItem*> records;
    GetHotKeyList(GetConfig()->m_hotKeys, records);
    // Drawing is off while rows are added and comes back on after the loop, also when the loop
    // stops early.
    m_grid->SetRedraw(false);
    const COLORREF back = HotKeySkinColor(CLR_GRID_ROW_BACK), text = HotKeySkinColor(CLR_GRID_TEXT),
                   selected = HotKeySkinColor(CLR_GRID_SELECT_BACK);
    for (HotKeyItem* record : records) {
        const int row = m_grid->InsertRow(HotKeyName(*record));
        // A negative index means the row was not added; the rows before it stay usable.
        if (row < 0)
            break;
        m_grid->SetItemText(row, 1, HotKeyText(*record));
        m_grid->SetItemData(row, 0, reinterpret_cast<platform::LPARAM>(record));
        m_grid->SetRowHeight(row, kHotKeyRowHeight);
        m_grid->SetItemBkColour(row, -1, back);
        m_grid->SetItemFgColour(row, -1, text);
        m_grid->SetItemSelectedBkColour(row, -1, selected);
    }
    m_grid->SetRedraw(true, true);
}

QRect CDlgHotKey::TabRect(int tab) const
{
    // The tabs touch each other: tab 0 covers x 15 to 74, tab 1 x 75 to 134, both y 10 to 34, just
    // above the content that begins at 35.
    return QRect(15 + tab * kHotKeyTabWidth, 10, kHotKeyTabWidth, 25);
}

// Both corners are inclusive. At 540 by 470 this is (15, 35) to (524, 429), with 40 pixels left
// below for the buttons.
QRect CDlgHotKey::ContentRect() const { return QRect(QPoint(15, 35), QPoint(width() - 16, height() - 41)); }

int CDlgHotKey::TabAt(const QPoint& pos) const
{
    for (int tab : {kListTab, kHelpTab})
        if (TabRect(tab).contains(pos))
            return tab;
    // The same -1 stands for "no tab" in m_nHoverTab, so the result can be stored there as it is.
    return -1;
}

QString CDlgHotKey::HelpPageName(int language)
{
    return language == 1 ? QStringLiteral("hotkeyhelppage_tr.html") : QStringLiteral("hotkeyhelppage.html");
}

void CDlgHotKey::SelectTab(int tab)
{
    // The chosen tab and unknown indexes are ignored, so choosing the help tab again does not load
    // its page again.
    if (tab == m_nTab || (tab != kListTab && tab != kHelpTab))
        return;
    if (tab == kHelpTab && !m_help) {
        // Made on first use, so opening the list never waits for a page view.
        m_help = CreateSettingsPageView(SettingsPageKind::HotKeyHelp, this);
        // No resize event follows a change of tab, so a new view gets its place here; later sizes
        // reach it through resizeEvent.
        m_help->Widget()->setGeometry(ContentRect());
        m_help->Navigate(CExplorer::PageFolder() + HelpPageName(GetLangPublic()->GetLanguage()));
    }
    m_nTab = tab;
    // The grid is only hidden, so edited key texts survive a visit to the help tab.
    m_grid->setVisible(tab == kListTab);
    if (m_help)
        m_help->Widget()->setVisible(tab == kHelpTab);
    update();
}

int CDlgHotKey::OnEndLabelEdit(int row, int col)
{
    // Only the key column of a data row may change; the header row and the function names refuse
    // an edit.
    if (col != 1 || row < 1)
        return -1;
    QString key;
    if (!NormalizeHotKeyText(m_grid->GetItemText(row, col), key)) {
        ShowMessageBox(LoadLangString(kTextBadKey), 0, this);
        return -1;
    }
    // An empty key skips the duplicate test, so several functions may be without a key.
    if (!key.isEmpty()) {
        for (int r = 1; r < m_grid->GetRowCount(); ++r) {
            // Accepted edits are stored in normalised form, so "ctrl + a" is compared as "CTRL+A".
            // The edited row is left out, or entering its own key again would count as a
            // duplicate.
            if (r != row && m_grid->GetItemText(r, 1) == key) {
                ShowMessageBox(LoadLangString(kTextKeyUsed), 0, this);
                return -1;
            }
        }
    }
    m_grid->SetItemText(row, col, key);
    return 0;
}

void CDlgHotKey::OnOK()
{
    // The loop below reads the cells, so an edit that is still open has to be ended first.
    m_grid->EndEditing();
    for (int r = 1; r < m_grid->GetRowCount(); ++r)
        if (auto* record = reinterpret_cast<HotKeyItem*>(m_grid->GetItemData(r, 0)))
            SetHotKeyText(*record, m_grid->GetItemText(r, 1));
    // Saved now rather than at logout, so a crash in between keeps the edits.
    if (IConfigStore* store = GetConfigStore())
        if (!SaveHotKeysBlob(*store, GetConfig()->m_hotKeys))
            WriteLog(1, "hot keys: the table could not be saved; it is saved again at logout");
    // Reached even when there is no store or the save fails: the records already hold the new
    // texts.
    done(kOkId);
}

platform::LRESULT CDlgHotKey::OnWindowMessage(const platform::WindowMessage& m)
{
    switch (m.message) {
    case kOkMessage:
        OnOK();
        return 0;
    case kCancelMessage:
        done(kCancelId);
        return 0;
    case gridmsg::WM_NOTIFY: {
        if (m.lParam == 0)
            return 0;
        const auto& record = *reinterpret_cast<const GridNotifyRecord*>(m.lParam);
        // The result goes back to the sender of the notification as the verdict on the edit.
        if (record.hdr.idFrom == kGridId && record.hdr.code == gridmsg::NmEndLabelEdit)
            return OnEndLabelEdit(record.iRow, record.iColumn);
        return 0;
    }
    default:
        return 0;
    }
}

void CDlgHotKey::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), platform::ToQColor(HotKeySkinColor(CLR_DIALOG_BACK)));
    const QRect strip = TabRect(kListTab).united(TabRect(kHelpTab));
    p.fillRect(strip, platform::ToQColor(HotKeySkinColor(CLR_DIALOG_FRAME)));
    p.setFont(m_font13);
    for (int tab : {kListTab, kHelpTab}) {
        const QRect r = TabRect(tab);
        // The chosen tab is tested first, so it keeps its own colour while the mouse is over it.
        if (tab == m_nTab)
            p.fillRect(r, platform::ToQColor(HotKeySkinColor(CLR_DIALOG_PANEL)));
        else if (tab == m_nHoverTab)
            p.fillRect(r, platform::ToQColor(HotKeySkinColor(CLR_SETTING_BACK)));
        p.setPen(platform::ToQColor(HotKeySkinColor(tab == m_nTab ? CLR_PAGE_TAB_TEXT_ACTIVE : CLR_DIALOG_TEXT)));
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, m_tabTexts[tab]);
    }
    p.setPen(platform::ToQColor(HotKeySkinColor(CLR_BORDER)));
    // The frame lies one pixel outside the content on each side, where the grid or the help view
    // does not cover it.
    p.drawRect(ContentRect().adjusted(-1, -1, 0, 0));
    for (int tab : {kListTab, kHelpTab}) {
        const QRect r = TabRect(tab);
        p.drawLine(r.topLeft(), r.topRight() + QPoint(1, 0));
        // The right edge is drawn one pixel past the tab, at x 75 for tab 0. That is the first
        // column of tab 1, so only the first tab needs a left edge of its own.
        p.drawLine(r.topRight() + QPoint(1, 0), r.bottomRight() + QPoint(1, 0));
        if (tab == kListTab)
            p.drawLine(r.topLeft(), r.bottomLeft());
    }
    // The chosen tab opens into the content below it.
    const QRect sel = TabRect(m_nTab);
    p.setPen(platform::ToQColor(HotKeySkinColor(CLR_DIALOG_PANEL)));
    p.drawLine(sel.left() + 1, sel.bottom() + 1, sel.right(), sel.bottom() + 1);
}

void CDlgHotKey::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const QRect content = ContentRect();
    m_grid->setGeometry(content);
    if (m_help)
        m_help->Widget()->setGeometry(content);
    const int r = width(), b = height();
    // At a width of 540, Cancel starts at 450 and OK at 370; both are 70 wide, so 10 pixels lie
    // between them.
    m_cancel->setGeometry(r - 90, b - 30, 70, 20);
    m_ok->setGeometry(r - 170, b - 30, 70, 20);
}

void CDlgHotKey::mouseMoveEvent(QMouseEvent* event)
{
    const int tab = TabAt(event->position().toPoint());
    // Repaints only when the pointer enters another tab or leaves them, and then only the tab
    // strip.
    if (tab != m_nHoverTab) {
        m_nHoverTab = tab;
        update(TabRect(kListTab).united(TabRect(kHelpTab)));
    }
    QDialog::mouseMoveEvent(event);
}

void CDlgHotKey::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const int tab = TabAt(event->position().toPoint());
        if (tab >= 0)
            SelectTab(tab);
    }
    QDialog::mouseReleaseEvent(event);
}

void CDlgHotKey::leaveEvent(QEvent* event)
{
    // No more moves arrive once the pointer has left the dialog, so a lit tab would stay lit
    // without this.
    if (m_nHoverTab >= 0) {
        m_nHoverTab = -1;
        update();
    }
    QDialog::leaveEvent(event);
}

void CDlgHotKey::keyPressEvent(QKeyEvent* event)
{
    // QDialog itself closes on Escape and presses a default button on Enter, so those keys must be
    // caught before it sees them.
    if (!SwallowCloseKey(event))
        QDialog::keyPressEvent(event);
}

void CDlgHotKey::showEvent(QShowEvent* event)
{
    CentreOverOwnerOnce(this, m_bCentred);
    QDialog::showEvent(event);
}
