/*
 * Shows the formula tree in a modal dialog and applies the user's changes to the formula list at
 * once. Button presses and tab switches arrive as window messages, which OnWindowMessage hands to
 * the handlers; a new tree selection arrives by Qt signal at OnSelectionChanged, which brings the
 * buttons and the explanation into line. The mode, fixed at construction from the title, decides
 * the tabs, the visible buttons and what OK and delete do. Handlers that change favourites or
 * import formulas finish with NotifyObservers24.
 */
#include "dialogs/indicator/formula_manager.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/gui/morante_app.h"
#include "app/lang/lang_public.h"
#include "dialogs/indicator/common_dialogs.h"
#include "dialogs/indicator/formula_import_export.h"
#include "dialogs/indicator/formula_tree.h"
#include "formula/records/formular_content.h"
#include "formula/store/formula_categories.h"
#include "formula/store/formular_store.h"
#include "platform/colorref_qcolor.h"
#include "platform/paint/fonts.h"
#include "shell/shell_dialogs.h"
#include "ui/controls/tab_bar.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>

namespace {

// The client area: tabs and tree on the left, the buttons in a column on
// the right, the explanation across the bottom (outside the shortened
// favourite modes).
constexpr int kWidth = 500, kHeight = 420;
constexpr QRect kTabRect(10, 8, 360, 24);
constexpr QRect kTreeRect(10, 34, 360, 280);
constexpr QRect kExplanationRect(10, 324, 480, 86);
// 86 + 12 = 98, so the favourite modes are 420 - 98 = 322 high: the tree, ending at 314, still
// fits and the explanation, starting at 324, falls below the window's edge.
constexpr int kFavouriteModeCut = kExplanationRect.height() + 12;
constexpr int kButtonLeft = 382, kButtonWidth = 108, kButtonHeight = 26;
constexpr int kCancelBelowOk = 50;

using Manager = CKlineIndicatorsManage;
// Indexed by Button, not by place on screen: kNew is index 4 but has the smallest top, 34. A new
// Button needs its entry at the same index here, in kButtonNames, in kButtonIds and in the texts
// of CreateControls.
constexpr std::array<int, Manager::kButtonCount> kButtonTops = {250, 288, 130, 66, 34, 98, 172, 204};
constexpr std::array<const char*, Manager::kButtonCount> kButtonNames = {"ok",  "cancel", "favourite", "edit",
                                                                         "new", "delete", "import",    "export"};

// The result serves both as the tree's view and as an offset from kTextTabFirst, so the views must
// keep the order of the tab texts.
int ViewOfMode(Manager::Mode mode)
{
    return mode == Manager::kAddFavourites      ? CKlineTreeCtl::kAll
           : mode == Manager::kRemoveFavourites ? CKlineTreeCtl::kFavourites
                                                : CKlineTreeCtl::kByCategory;
}

QRect ButtonRect(int top)
{
    return QRect(kButtonLeft, top, kButtonWidth, kButtonHeight);
}

}  // namespace

// The title is compared with the loaded language texts, so an opener must pass exactly the text of
// one of these ids. Any other title gives the full manager.
CKlineIndicatorsManage::Mode CKlineIndicatorsManage::ModeOfTitle(const QString& title)
{
    // The full manager's text first: it wins should texts coincide.
    if (title.isEmpty() || title == LoadTextRes(kTextResFullTitle))
        return kFull;
    if (title == LoadLangString(IShellDialogs::kTextAddFavouriteIndicators))
        return kAddFavourites;
    if (title == LoadLangString(IShellDialogs::kTextRemoveFavouriteIndicators))
        return kRemoveFavourites;
    return kFull;
}

// The mode and the font must be set before CreateControls, which reads both.
CKlineIndicatorsManage::CKlineIndicatorsManage(const QString& title, QWidget* parent)
    : platform::MessageWindow<QDialog>(parent), m_nMode(ModeOfTitle(title))
{
    setObjectName(QStringLiteral("formulaManager"));
    setModal(true);
    m_font = paint::MakeFont(QStringLiteral("宋体"), 13);
    setWindowTitle(title.isEmpty() ? LoadTextRes(kTextResFullTitle) : title);
    CreateControls();
}

void CKlineIndicatorsManage::CreateControls()
{
    CColorManager* colours = GetColorManager();

    m_pTabs = new CTabCtlBarEx(this);
    m_pTabs->setObjectName(QStringLiteral("views"));
    m_pTabs->setGeometry(kTabRect);
    m_pTabs->m_nFixedHeight = kTabRect.height();
    ApplyDialogTabSkin(m_pTabs, colours->GetColor(CLR_DIALOG_BACK));
    if (m_nMode == kFull) {
        // The tab index t is later passed to the tree as the view number, so the order of these
        // four tabs is fixed.
        for (int t = 0; t < 4; ++t)
            m_pTabs->AddTab(LoadLangString(kTextTabFirst + t), false);
    } else {
        m_pTabs->AddTab(LoadLangString(kTextTabFirst + ViewOfMode(m_nMode)), false);
    }
    m_pTabs->Layout();
    // Selected before the notify message is set: the opening fill is the
    // one below, not a posted second one.
    m_pTabs->SetCurSel(0);
    m_pTabs->m_nNotifyMessage = kTabMessage;

    m_pTree = new CKlineTreeCtl(this);
    m_pTree->setObjectName(QStringLiteral("tree"));
    m_pTree->setGeometry(kTreeRect);
    // Lets eventFilter see Enter before the tree handles it.
    m_pTree->installEventFilter(this);
    // Connected before the first fill and SelectFirst, so the opening selection already updates
    // the buttons and the explanation.
    connect(m_pTree, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
    connect(m_pTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (m_nMode == kFull && CKlineTreeCtl::IsFormulaLeaf(item))
            OnEdit();
    });

    m_pExplanation = new QPlainTextEdit(this);
    m_pExplanation->setObjectName(QStringLiteral("explanation"));
    m_pExplanation->setGeometry(kExplanationRect);
    m_pExplanation->setReadOnly(true);

    std::array<int, kButtonCount> texts = {kTextOk,  kTextCancel, kTextMark,   kTextEdit,
                                           kTextNew, kTextDelete, kTextImport, kTextExport};
    // Only the caption changes: the button keeps its id and message, and OnOK and OnDelete look at
    // the mode themselves.
    if (m_nMode == kAddFavourites)
        texts[kOk] = kTextAddOk;
    if (m_nMode == kRemoveFavourites)
        texts[kDelete] = kTextRemove;
    for (size_t b = 0; b < kButtonCount; ++b) {
        CPngButtonEx& button = m_buttons[b];
        // The message carries the index: kDelete, index 5, posts WM_USER + 116, and
        // OnWindowMessage subtracts kOkMessage to get 5 back.
        button.Create(LoadLangString(texts[b]), ButtonRect(kButtonTops[b]), this, kButtonIds[b],
                      kOkMessage + static_cast<uint32_t>(b));
        button.setObjectName(QLatin1String(kButtonNames[b]));
        ApplyPngButtonSkin(&m_font, &button);
    }

    m_pTree->FillFormulars(0, false, ViewOfMode(m_nMode));
    if (m_nMode == kFull) {
        // Delete and edit follow the selection.
        for (Button b : {kNew, kExport})
            m_buttons[b].EnableButton(true);
        setFixedSize(kWidth, kHeight);
    } else {
        // The favourite modes keep one action button and Cancel. OK adds and delete removes, so
        // the action keeps its usual handler.
        const Button up = m_nMode == kAddFavourites ? kOk : kDelete;
        for (Button b : {kNew, kEdit, kImport, kExport, kFavourite, kDelete, kOk})
            if (b != up)
                m_buttons[b].hide();
        // The action button takes the top slot at 34 and Cancel goes 50 below it, at 84, both
        // inside the shortened window.
        m_buttons[up].setGeometry(ButtonRect(kButtonTops[kNew]));
        m_buttons[kCancel].setGeometry(ButtonRect(kButtonTops[kNew] + kCancelBelowOk));
        setFixedSize(kWidth, kHeight - kFavouriteModeCut);
    }
    // A selection made calls OnSelectionChanged through the tree's signal.
    SelectFirst();
    // An empty tree has no row to select and so raises no signal; this call puts the buttons and
    // the explanation into their no-formula state.
    if (!m_pTree->SelectedItem())
        OnSelectionChanged();
}

void CKlineIndicatorsManage::SelectFirst()
{
    if (QTreeWidgetItem* first = m_pTree->topLevelItem(0))
        m_pTree->setCurrentItem(first);
}

void CKlineIndicatorsManage::EnableSelectionButtons(bool enable)
{
    for (Button b : {kDelete, kEdit, kFavourite})
        m_buttons[b].EnableButton(enable);
}

// Sets everything that depends on the selected row. Handlers call it directly after changes that
// may leave the selection signal silent, so it must be harmless to run twice.
void CKlineIndicatorsManage::OnSelectionChanged()
{
    if (m_bSuspendSelection)
        return;
    // Null without a selection and also on a category row, so a selected item alone does not mean
    // there is a formula.
    const CFormularContent* formula = m_pTree->SelectedFormula();
    if (!formula) {
        EnableSelectionButtons(false);
        m_pExplanation->clear();
        return;
    }
    m_buttons[kDelete].EnableButton(true);
    m_buttons[kFavourite].EnableButton(true);
    m_buttons[kEdit].EnableButton(!IsFormularSealed(*formula));
    // The caption names what the next press will do: a formula already marked offers to un-mark.
    m_buttons[kFavourite].setWindowTitle(
        LoadLangString(formula->fixed.showInKLineStrip != 0 ? kTextUnmark : kTextMark));
    m_pExplanation->setPlainText(formula->annotation);
}

// In the add mode OK marks the selected formula and leaves the dialog open, so several can be
// added in one go; Cancel or Esc closes it.
void CKlineIndicatorsManage::OnOK()
{
    if (m_nMode == kAddFavourites) {
        AddFavourite();
        return;
    }
    accept();
}

void CKlineIndicatorsManage::AddFavourite()
{
    // The item is tested before the formula to tell the two cases apart: no row selected, or a
    // category row selected, each with its own message.
    QTreeWidgetItem* item = m_pTree->SelectedItem();
    if (!item) {
        ShowMessageBox(LoadLangString(kTextNoFormula), 0, this);
        return;
    }
    const CFormularContent* formula = m_pTree->SelectedFormula();
    if (!formula) {
        ShowMessageBox(LoadLangString(kTextCategorySelected), 0, this);
        return;
    }
    if (formula->fixed.showInKLineStrip != 0) {
        ShowMessageBox(LoadLangString(kTextAlreadyFavourite), 0, this);
        return;
    }
    m_pTree->SetFavourite(item, true);
    GetConfig()->NotifyObservers24();
}

void CKlineIndicatorsManage::OnToggleFavourite()
{
    QTreeWidgetItem* item = m_pTree->SelectedItem();
    if (!item)
        return;
    const CFormularContent* formula = m_pTree->SelectedFormula();
    if (!formula) {
        ShowMessageBox(LoadLangString(kTextNoFormula), 0, this);
        return;
    }
    // The state to switch to, the opposite of the present one. It is taken before SetFavourite
    // changes the flag.
    const bool on = formula->fixed.showInKLineStrip == 0;
    // False means nothing was changed, so neither the caption nor the observers need an update.
    if (!m_pTree->SetFavourite(item, on))
        return;
    // In the favourites view the un-marked row disappears and the whole state must be read again;
    // in the other views the row stays and only the caption flips.
    if (!on && m_pTree->CurrentView() == CKlineTreeCtl::kFavourites)
        OnSelectionChanged();  // the row went
    else
        m_buttons[kFavourite].setWindowTitle(LoadLangString(on ? kTextUnmark : kTextMark));
    GetConfig()->NotifyObservers24();
}

void CKlineIndicatorsManage::UnmarkFavourite()
{
    // The remove mode shows the favourites view: the row goes.
    if (!m_pTree->SetFavourite(m_pTree->SelectedItem(), false))
        return;
    OnSelectionChanged();
    GetConfig()->NotifyObservers24();
}

void CKlineIndicatorsManage::OnEdit()
{
    if (m_pTree->EditFormula())
        OnSelectionChanged();  // the explanation may have changed
}

void CKlineIndicatorsManage::OnNew()
{
    m_pTree->NewFormula();
    // Selects the last top-level row, index count - 1; a count of 0 skips this. The selection
    // signal then updates the buttons.
    if (const int count = m_pTree->topLevelItemCount())
        m_pTree->setCurrentItem(m_pTree->topLevelItem(count - 1));
}

// The same button un-marks in the remove mode, so there the formula itself is never deleted.
void CKlineIndicatorsManage::OnDelete()
{
    if (m_nMode == kRemoveFavourites)
        UnmarkFavourite();
    else if (m_pTree->DeleteFormula())
        OnSelectionChanged();
}

void CKlineIndicatorsManage::OnImport()
{
    // Refilling the tree changes its selection, and reacting to each step would be wasted work on
    // a half-built tree. There must be no return before the flag is cleared below, or the buttons
    // would stop following the selection.
    m_bSuspendSelection = true;
    const QString path =
        PickOpenFile(this, QString(), QStringLiteral("*.xj"), GetConfig()->UserDir(), QStringLiteral("*.xj"));
    int imported = 0;
    if (!path.isEmpty())
        formula::ImportFormularFile(path, true, true, &imported);
    // Stays 0 when the file dialog is cancelled. The categories are refreshed before the refill
    // because the tree is built from them.
    if (imported > 0) {
        formula::RefreshFormularCategories();
        m_pTree->Refill(m_pTree->CurrentView());
        // The charts' formula menus learn of the new formulas.
        GetConfig()->NotifyObservers24();
    }
    m_bSuspendSelection = false;
    // Catches up with the selection changes ignored during the import.
    OnSelectionChanged();
}

void CKlineIndicatorsManage::OnExport()
{
    CExportFormular dialog(this);
    dialog.exec();
}

// In the full mode the tab index is the view number. The favourite modes have only tab 0, which
// would name the wrong view, so the mode supplies it.
void CKlineIndicatorsManage::OnTabChanged(int tab)
{
    // The favourite modes' one tab stands for their own view.
    m_pTree->Refill(m_nMode == kFull ? tab : ViewOfMode(m_nMode));
    OnSelectionChanged();
}

// Returns 1 for a message handled here and 0 for one that is not.
platform::LRESULT CKlineIndicatorsManage::OnWindowMessage(const platform::WindowMessage& m)
{
    if (m.message == kTabMessage) {
        OnTabChanged(static_cast<int>(m.wParam));
        return 1;
    }
    // Checked before the cast: with eight buttons the accepted messages run from WM_USER + 111 to
    // WM_USER + 118.
    if (m.message < kOkMessage || m.message >= kOkMessage + kButtonCount)
        return 0;
    switch (static_cast<Button>(m.message - kOkMessage)) {
    case kOk: OnOK(); break;
    case kCancel: reject(); break;
    case kFavourite: OnToggleFavourite(); break;
    case kEdit: OnEdit(); break;
    case kNew: OnNew(); break;
    case kDelete: OnDelete(); break;
    case kImport: OnImport(); break;
    case kExport: OnExport(); break;
    case kButtonCount: break;
    }
    return 1;
}

// Enter in the tree edits the formula in the full mode and does nothing in the others. Returning
// true in both cases keeps the key from the tree and the dialog.
bool CKlineIndicatorsManage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pTree && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (m_nMode == kFull)
                OnEdit();
            return true;
        }
    }
    return platform::MessageWindow<QDialog>::eventFilter(watched, event);
}

// Enter is taken here because QDialog would press a default button with it. Esc still reaches
// QDialog, which rejects.
void CKlineIndicatorsManage::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_F1 || key == Qt::Key_Return || key == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool CKlineIndicatorsManage::event(QEvent* event)
{
    if (event->type() == QEvent::WhatsThis)
        return true;  // no help here
    return platform::MessageWindow<QDialog>::event(event);
}

void CKlineIndicatorsManage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), platform::ToQColor(GetColorManager()->GetColor(CLR_DIALOG_BACK)));
}
