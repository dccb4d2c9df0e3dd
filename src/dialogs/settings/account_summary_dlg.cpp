/*
 * Shows one account's figures in a small grid window and keeps them current while the program
 * runs. An account notice leads to UpdateAccountInfo(), which refreshes the mini window if there
 * is one, reads the figures and hands them to ShowFigures(); that fills the value cells and runs
 * the margin check. Labels stand in even columns and values in odd ones, and the constructor, the
 * language update and the skin update all rely on that. The mark of a given warning belongs to the
 * process, not to a window. The host at the end makes the window on first need and hands it the
 * remembered topmost state.
 */
#include "dialogs/settings/account_summary_dlg.h"

#include "app/color/color_manager.h"
#include "app/lang/lang_public.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "dialogs/settings/settings_window_rules.h"
#include "platform/notice_codes.h"
#include "shell/mini_account_summary.h"
#include "trade/store/trade_data.h"
#include "ui/controls/draw_helpers.h"
#include "ui/controls/window_stays_on_top.h"
#include "ui/grid/grid_ctrl.h"

#include <QKeyEvent>

#include <cmath>

namespace {

constexpr int kAcctRowHeight = 35;
// Two label and two value columns take 2 * 100 + 2 * 150 = 500 pixels of the 520 that Layout()
// gives the grid at the default width (550 - 30).
constexpr int kAcctLabelWidth = 100, kAcctValueWidth = 150;
constexpr uint32_t kAcctCellFormat =
    paint::DT_CENTER | paint::DT_VCENTER | paint::DT_SINGLELINE | paint::DT_END_ELLIPSIS;
// The first fill, before the skin's colours: the dark entries (labels as the
// dark entry reads them, 5.3:1 where 0x777777 read 4.2:1).
constexpr COLORREF kAcctFirstValueText = 0xDDDDDD, kAcctFirstLabelText = 0x888888;
constexpr COLORREF kAcctSeparator = 0x777777;
// The colour table's account-summary entries: background, value text, label
// text, negative or warning, positive, plain value.
constexpr int kAcctClrBack = CLR_ACCOUNT_BACK, kAcctClrValue = CLR_ACCOUNT_2, kAcctClrLabel = CLR_ACCOUNT_3,
              kAcctClrNegative = CLR_ACCOUNT_4, kAcctClrPositive = CLR_ACCOUNT_5, kAcctClrNormal = CLR_ACCOUNT_6;

// Label cells: (row, column, text at creation, text after a language update).
struct AcctLabelCell {
    int row, col;
    int firstId;
    int secondId;
};
// The literals of the first set live in the text tables as these ids.
constexpr int kAcctTextCurrency = 64610, kAcctTextStopOut = 64611, kAcctTextMarginLevel = 64612;
// Row 0 has a single label, so its third and fourth cells stay blank.
constexpr AcctLabelCell kAcctLabels[] = {
    {0, 0, 16018, 16018},
    {1, 0, kAcctTextCurrency, 61578},
    {1, 2, 16021, 16021},
    {2, 0, 16024, 62203},
    {2, 2, 16027, 16036},
    {3, 0, kAcctTextStopOut, 46156},
    {3, 2, 16030, 16030},
    {4, 0, 16033, 16033},
    {4, 2, kAcctTextMarginLevel, 46159},
};
constexpr int kAcctTextTitle = 16015;
constexpr int kAcctTextFirstTitle = 64613;

const QString kAcctDash = QStringLiteral("---");

// Lent by reference to CheckMarginWarningAt(), so that the mark outlives a single check and a
// single window.
bool g_acctMarginWarned = false;

COLORREF AcctColour(int id)
{
    return GetColorManager()->GetColor(id);
}
// Loads the shared fonts if nothing has done so yet, so this window does not depend on another
// trade dialog having been opened first.
const TradeDialogResources& AcctFonts()
{
    if (!GetTradeDialogResources().loaded)
        LoadTradeDialogResources();
    return GetTradeDialogResources();
}

}  // namespace

CDlgAccount::CDlgAccount(QWidget* parent) : platform::MessageWindow<IBaseSkinDialog>(kTemplateId, parent)
{
    GetTradeData()->AddObserver(this);
    resize(kWidth, kHeight);
    grid_ = new CGridCtrl();
    grid_->Create(QRect(), this, kGridId);
    grid_->SetRowCount(kRows);
    grid_->SetColumnCount(kCols);
    grid_->SetFixedRowCount(0);
    grid_->SetFixedColumnCount(0);
    grid_->SetListMode(false);
    grid_->m_bEditable = false;
    grid_->m_crGridBkColour = AcctColour(kAcctClrBack);
    grid_->m_crGridLineColour = AcctColour(CLR_GRID_LINE);
    for (int row = 0; row < kRows; ++row)
        grid_->SetRowHeight(row, kAcctRowHeight);
    for (int col = 0; col < kCols; ++col)
        grid_->SetColumnWidth(col, col % 2 ? kAcctValueWidth : kAcctLabelWidth);
    // Key presses go to the grid while it has the focus and would miss keyPressEvent(), hence the
    // filter.
    grid_->installEventFilter(this);
    // The resize() above ran before the grid existed, and a hidden widget gets its resize event
    // only when shown, so the grid is placed here.
    Layout();
    const TradeDialogResources& fonts = AcctFonts();
    for (int row = 0; row < kRows; ++row) {
        for (int col = 0; col < kCols; ++col) {
            const bool value = col % 2 == 1;
            grid_->SetItemFormat(row, col, kAcctCellFormat);
            grid_->SetItemFgColour(row, col, value ? kAcctFirstValueText : kAcctFirstLabelText);
            grid_->SetItemFont(row, col, value ? &fonts.textLogFont : &fonts.textLogFont2);
            if (value)
                grid_->SetItemText(row, col, QStringLiteral("0"));
        }
        grid_->SetItemBkColour(row, -1, AcctColour(kAcctClrBack));
    }
    for (const AcctLabelCell& l : kAcctLabels)
        grid_->SetItemText(l.row, l.col, LoadTextRes(l.firstId));
    grid_->SetItemText(0, 3, QString());  // the account row has one value
    CentreOverOwner(this);
    setWindowTitle(LoadTextRes(kAcctTextFirstTitle));
}

CDlgAccount::~CDlgAccount() = default;

void CDlgAccount::Layout()
{
    m_rcClose = paint::Rect(width() - 20, 3, width() - 5, 18);
    // The grid is null until the constructor has made it. Its top at 25 leaves the separator,
    // which paintEvent() draws at 24, uncovered.
    if (grid_)
        grid_->setGeometry(QRect(15, 20 + 5, width() - 30, height() - 40));
}

void CDlgAccount::resizeEvent(QResizeEvent* event)
{
    IBaseSkinDialog::resizeEvent(event);
    Layout();
}

void CDlgAccount::paintEvent(QPaintEvent*)
{
    paint::Dc target(this);
    // Declared after target and so destroyed before it: the buffer must not outlive the device it
    // was given.
    CMemDCLy mem(&target, paint::Rect(0, 0, width(), height()));
    DrawFrame(mem, AcctColour(kAcctClrBack), false);
    // The separator under the caption, inside the window's margins.
    mem.SelectPen({paint::PenStyle::Solid, 1, kAcctSeparator});
    mem.MoveTo(22, 24);
    mem.LineTo(width() - 22, 24);
}

void CDlgAccount::ShowCentred()
{
    ShowCentredOverOwner(this);
}

void CDlgAccount::SetTopmost(bool on)
{
    SetStaysOnTop(this, on);
}

// Touches the title and the labels alone; the value cells keep their texts until the next
// ShowFigures().
void CDlgAccount::UpdateLangText()
{
    setWindowTitle(LoadTextRes(kAcctTextTitle));
    for (const AcctLabelCell& l : kAcctLabels)
        grid_->SetItemText(l.row, l.col, LoadTextRes(l.secondId));
    grid_->Redraw();
    update();
}

// Gives each cell the plain colour of its column. The stop-out and profit cells, whose colours
// follow the figures, get theirs from ShowFigures().
void CDlgAccount::UpdateSkinColors()
{
    const COLORREF back = AcctColour(kAcctClrBack);
    grid_->m_crGridBkColour = back;
    grid_->m_crGridLineColour = AcctColour(CLR_GRID_LINE);
    const TradeDialogResources& fonts = AcctFonts();
    for (int row = 0; row < kRows; ++row) {
        grid_->SetItemBkColour(row, -1, back);
        for (int col = 0; col < kCols; ++col) {
            const bool value = col % 2 == 1;
            grid_->SetItemFgColour(row, col, AcctColour(value ? kAcctClrValue : kAcctClrLabel));
            grid_->SetItemFont(row, col, value ? &fonts.textLogFont : &fonts.textLogFont2);
        }
    }
    grid_->Redraw();
    update();
}

bool CDlgAccount::MarginWarningGiven()
{
    return g_acctMarginWarned;
}
void CDlgAccount::ResetMarginWarningForTesting()
{
    g_acctMarginWarned = false;
}

void CDlgAccount::CheckMarginWarning(const MiniAccountFigures& f)
{
    // No stop-out level (a stop-out closed every position) or the equity
    // above it: the next fall warns again.
    CheckMarginWarningAt(f, f.stopOut, MarginLevelUnset::AtMostMillionth, g_acctMarginWarned);
}

// Works on a hidden window too, so the figures are already in place when it is shown.
void CDlgAccount::UpdateAccountInfo()
{
    if (IMiniModeWindow* mini = GetMiniModeWindow())
        mini->RefreshAccountInfo();
    ShowFigures(ReadMiniAccountFigures());
}

void CDlgAccount::ShowFigures(const MiniAccountFigures& f)
{
    const double M = f.margin, W = f.warning, S = f.stopOut, F = f.profit;
    // The equity counts the open profit: a balance of 1000 with a profit of -50 gives 950.
    const double E = f.balance + F;
    const MiniAccountSummary texts = ComputeMiniAccountSummary(f);
    // Painting is held until the last cell is set, so a half-filled grid is not drawn.
    grid_->SetRedraw(false);
    // Needs no valid figures, unlike the currency below: a missing name is replaced by the account
    // number.
    grid_->SetItemText(0, 1,
                       f.userName.isEmpty() ? QString::asprintf("%d", static_cast<int>(f.userNumber)) : f.userName);
    grid_->SetItemText(1, 1, f.valid ? f.currency : kAcctDash);
    grid_->SetItemText(1, 3, texts.values[kRowBalance]);
    grid_->SetItemText(2, 1, texts.values[kRowEquity]);
    CheckMarginWarning(f);
    grid_->SetItemText(2, 3, texts.values[kRowMargin]);
    grid_->SetItemText(3, 1, f.valid && AccountFinite(S) ? FormatPriceOrDash(false, AccountCents(S), 2) : kAcctDash);
    // The cell shows the stop-out margin, but its colour follows the warning level: with a level
    // of 500 an equity of 480 gives the negative colour, 520 the plain one. A level of 1e-6 or
    // less counts as none.
    const bool warned = f.valid && AccountFinite(W, E) && W >= E && W > 1e-6;
    grid_->SetItemFgColour(3, 1, AcctColour(warned ? kAcctClrNegative : kAcctClrNormal));
    grid_->SetItemText(3, 3, texts.values[kRowFreeMargin]);
    grid_->SetItemText(4, 1, texts.values[kRowProfit]);
    // Profits within 1e-4 of zero keep the plain colour, so a rounding residue such as 0.00005
    // does not look like a gain.
    grid_->SetItemFgColour(4, 1,
                           AcctColour(F > 1e-4    ? kAcctClrPositive
                                      : F < -1e-4 ? kAcctClrNegative
                                                  : kAcctClrNormal));
    // Both levels add a half to the hundredths of a percent, this one then
    // floors where the mini window's truncates: they differ for a negative level only.
    QString level = kAcctDash;
    // An equity of 950 on a margin of 300 makes 31666.67 hundredths of a percent, 31667 after
    // rounding, shown as 316.67%. Without a used margin there is nothing to divide by and the dash
    // stays.
    if (f.valid && AccountFinite(E, M) && M > 1e-6) {
        const double hundredths = std::floor(E / M * 100 * 100 + 0.5) / 100;
        // Finite figures can still overflow in the division and the scaling; the dash is kept
        // then.
        if (std::isfinite(hundredths))
            level = QString::asprintf("%.2f%%", hundredths);
    }
    grid_->SetItemText(4, 3, level);
    grid_->SetRedraw(true, true);
}

// The notice serves as a signal only; the figures are read afresh. Other messages are ignored.
platform::LRESULT CDlgAccount::OnWindowMessage(const platform::WindowMessage& m)
{
    if (m.message == platform::msg::Notify && static_cast<int>(m.wParam) == platform::notice::TradeAccountUpdated)
        UpdateAccountInfo();
    return 0;
}

// Handles Enter when the dialog itself has the focus, as eventFilter() does for the grid.
// Accepting the event ends it here.
void CDlgAccount::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    IBaseSkinDialog::keyPressEvent(event);
}

bool CDlgAccount::eventFilter(QObject* watched, QEvent* event)
{
    // Enter never reaches the grid or the dialog's default handling.
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return IBaseSkinDialog::eventFilter(watched, event);
}

AccountSummaryWindowHost::AccountSummaryWindowHost() = default;
AccountSummaryWindowHost::~AccountSummaryWindowHost() = default;

void AccountSummaryWindowHost::SetTopmost(bool on)
{
    topmost_ = on;
    if (window_)
        window_->SetTopmost(on);
}

// The window has no parent widget, so window_ is its sole owner and the reference holds as long as
// the host does. HideWindow() and SetTopmost() test window_ instead of calling this, so they never
// create it.
CDlgAccount& AccountSummaryWindowHost::Window()
{
    if (!window_) {
        window_ = std::make_unique<CDlgAccount>();
        if (topmost_)
            window_->SetTopmost(true);
    }
    return *window_;
}
