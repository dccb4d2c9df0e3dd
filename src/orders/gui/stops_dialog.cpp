/*
 * Lets the user set the stop loss and take profit of one open position and sends both in a single
 * request. SetPosition loads the row into levels_, ShowDialog refreshes and shows the window;
 * typing, spinning, the boxes and quotes then work on levels_, from which SyncEdits fills the
 * widgets. Submitting reads the position afresh from the store and gives the request to cycle_,
 * whose state (idle, submitting, result) decides which controls are visible and enabled. Answers
 * come back through OnStopLossTakeProfitResult. A result page can stay behind a hidden window and
 * is cleared at the next opening.
 */
#include "orders/gui/stops_dialog.h"
#include "orders/core/order_texts.h"

#include "app/color/color_manager.h"
#include "app/common/common_helpers.h"
#include "app/common/login_user.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/gui/wave_player.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "platform/app_paths.h"
#include "platform/notice_codes.h"
#include "platform/paint/images.h"
#include "trade/hub/trading_module.h"
#include "trade/store/interface_symbol.h"
#include "trade/store/trade_data.h"
#include "ui/controls/log_font.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

#include <cmath>
#include <optional>

namespace {

// Texts of our own: the success title, the success page's first button
// and the message of a position that is gone.
enum : int { kTextStopsSet = 86091, kTextView = 86092, kTextPositionGone = 86093 };
constexpr int kTextCaption = 31018;
constexpr int kTextTitle = 62006;
constexpr int kCheckBitmapKind = 19;
constexpr double kMaxLevelPrice = 999999.9999;

QString Text(int id) { return StopsDialogText(id); }

// QRect counts its corner points as inside, hence the minus one: R(190, 31, 202, 41) covers x 190
// to 201 and y 31 to 40, 12 by 10 pixels.
QRect R(int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r - 1, b - 1)); }

struct SpinArea {
    int area;
    QRect rect;
};
// Must match the list below: a larger count would compile and add entries with area 0 and an empty
// rectangle.
constexpr int kSpinAreaCount = 4;
const std::array<SpinArea, kSpinAreaCount>& SpinAreas()
{
    // Fixed client coordinates that go with Relayout: the edits end at x 110 + 80 = 190, where
    // these areas begin. Between up and down one pixel row (y 41 and y 81) belongs to neither.
    static const std::array<SpinArea, kSpinAreaCount> areas = {{
        {CDlgSettingStopLoseWin::kStopLossUp, R(190, 31, 202, 41)},
        {CDlgSettingStopLoseWin::kStopLossDown, R(190, 42, 202, 52)},
        {CDlgSettingStopLoseWin::kTakeProfitUp, R(190, 71, 202, 81)},
        {CDlgSettingStopLoseWin::kTakeProfitDown, R(190, 82, 202, 92)},
    }};
    return areas;
}

void Place(QWidget* w, int x, int y, int width, int height)
{
    if (w)
        w->setGeometry(x, y, width, height);
}

}  // namespace

QString StopsDialogText(int id)
{
    // The text resource comes first; the language string is used only where the resource is empty.
    const QString text = LoadTextRes(id);
    return text.isEmpty() ? LoadLangString(id) : text;
}

CDlgSettingStopLoseWin::CDlgSettingStopLoseWin(StopsDialogServices services, QWidget* parent)
    : platform::MessageWindow<IBaseSkinDialog>(kTemplateId, parent), services_(std::move(services)),
      timers_([this](int id) { OnTimer(id); })
{
    // The standard caption stays: a titled dialog frame, moved by it only.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Has to come before the cycle is built, because module, sender and store are dereferenced
    // there and the store again below.
    UseRunningModuleDefaults(services_.sender, services_.module, services_.store);
    cycle_ = std::make_unique<TradeRequestCycle>(StopsDialogCycleOptions(), *this, *services_.module,
                                                 *services_.sender, *services_.store, services_.timings);

    const QString face = QStringLiteral("宋体");
    font14_ = FontFromLogFont(MakeLogFont(face, 14, 400));
    font12_ = FontFromLogFont(MakeLogFont(face, 12, 400));
    successIcon_ = paint::LoadPngResource(503);
    failureIcon_ = paint::LoadPngResource(501);
    timeoutIcon_ = paint::LoadPngResource(499);

    // Needs the fonts above: the edits copy font14_ as it is now, while buttons and boxes keep its
    // address and so depend on this member.
    CreateControls();
    GetConfig()->AddObserver(this);
    GetUserUsageHabit()->AddObserver(this);
    services_.store->AddObserver(this);
    resize(kClientWidth, kClientHeight);
    ApplyTexts();
    ApplySkin();
    LayoutForState(kCycleIdle);
}

CDlgSettingStopLoseWin::~CDlgSettingStopLoseWin() = default;

void CDlgSettingStopLoseWin::CreateControls()
{
    // The message number given here is the one OnWindowMessage switches on for the button.
    auto png = [this](int id, uint32_t message, const QString& caption) {
        auto* b = new CPngButtonEx(this);
        b->Create(caption, QRect(), this, id, message);
        b->setObjectName(QString::number(id));
        b->m_crText = RGB(255, 255, 255);
        b->m_pFont = &font14_;
        return b;
    };
    submit_ = png(kSubmit, kMsgSubmit, Text(23711));
    second_ = png(kSecond, kMsgSecond, Text(23714));
    status_ = png(kStatus, kMsgStatus, Text(kTextSubmitting));

    auto check = [this](int id, uint32_t message) {
        auto* c = new CMySkinCheckBox(this);
        c->Create(QString(), QRect(), this, id, message);
        c->setObjectName(QString::number(id));
        c->m_pFont = &font14_;
        c->m_crDisabledText = RGB(0x80, 0x80, 0x80);
        return c;
    };
    stopLossBox_ = check(kStopLossBox, kMsgStopLossBox);
    takeProfitBox_ = check(kTakeProfitBox, kMsgTakeProfitBox);

    // Throughout the dialog true stands for the stop loss and false for the take profit.
    for (const bool sl : {true, false}) {
        auto* e = new CTradeEdit2(this);
        e->setObjectName(QString::number(sl ? kStopLossEdit : kTakeProfitEdit));
        e->setFont(font14_);
        // No position is loaded yet, so these digits are provisional; SetPosition and ShowDialog
        // set the range again with the product's own.
        e->SetRange(0, kMaxLevelPrice, levels_.product.digits);
        e->setText(levels_.NotSetText());
        e->setEnabled(false);
        // Runs for typed and for programmatic changes alike. SyncEdits raises syncing_ because it
        // copies from levels_, and writing back halfway through would recompute with one level
        // still old.
        QObject::connect(e, &QLineEdit::textChanged, this, [this, sl](const QString& text) {
            if (syncing_)
                return;
            levels_.Input(sl).text = text;
            // The text has to be in levels_ before the hints and profits are worked out there; the
            // colours come last because they depend on the range.
            levels_.UpdateRangeHints();
            levels_.ComputeLevelProfits();
            RefreshEditColours();
            update();
        });
        e->SetFocusHandlers(
            [this, sl, e] {
                // The placeholder (or a zero) gives way to typing.
                const double v = levels_.LevelValue(sl);
                // Rounded to four decimals: 0.00004 becomes 0 and the field is cleared, 0.0001
                // stays. A text of exactly 0 is kept.
                if (std::fabs(std::round(v * 10000) / 10000) < 0.00001 && e->text() != QLatin1String("0"))
                    e->clear();
            },
            [this, e] {
                // With syncing_ down this setText passes through the handler above, so levels_
                // gets the placeholder as well.
                if (e->text().isEmpty())
                    e->setText(levels_.NotSetText());
            });
        e->installEventFilter(this);
        (sl ? stopLossEdit_ : takeProfitEdit_) = e;
    }
}

// ---- opening

bool CDlgSettingStopLoseWin::SetPosition(const QMR7_CHICANG_INDENT& row, int mode)
{
    CTradeData& store = *services_.store;
    // A row that already has its product needs no lookup; otherwise the code is searched under its
    // mapped alias. False is returned only when both fail, and the caller then does not show the
    // window.
    const bool known = row.product || store.GetProductByCode(store.MapCodeAlias(row.code));
    if (!known) {
        ShowMessage(Text(kTextLoadingProducts));
        return false;
    }
    // The new row is ignored, yet the answer is true, so that ShowDialog brings the waiting window
    // forward.
    if (cycle_->state() == kCycleSubmitting)
        return true;  // the waiting request keeps its inputs
    // Reset comes before LayoutForState: the buttons follow the cycle's state, not the argument
    // passed there.
    cycle_->Reset();
    resultRecord_ = {};
    levels_.ReloadTexts();
    // Load comes before the ranges and SyncEdits, which take the digits and texts from levels_.
    levels_.Load(row, mode, store);
    for (const bool sl : {true, false})
        Edit(sl)->SetRange(0, kMaxLevelPrice, levels_.product.digits);
    SyncEdits();
    LayoutForState(kCycleIdle);
    return true;
}

void CDlgSettingStopLoseWin::ShowDialog(int mode)
{
    if (cycle_->state() != kCycleSubmitting) {
        Relayout();
        // Clears a result page left from the last showing, such as a success page hidden by its
        // first button.
        if (cycle_->state() == kCycleResult)
            cycle_->Reset();
        UpdateTitle();
        for (const bool sl : {true, false})
            Edit(sl)->SetRange(0, kMaxLevelPrice, levels_.product.digits);
        // In the other modes the inputs stay as SetPosition loaded them, so a level brought in by
        // that mode is not overwritten with the position's own.
        if (mode == kModeNormal)
            levels_.ApplyLevelsOfCopy();
        levels_.ComputeLevelProfits();
        SyncEdits();
        LayoutForState(kCycleIdle);
    }
    // Centred only when coming up from hidden; a window already on screen stays where the user
    // moved it.
    if (!isVisible()) {
        const QWidget* owner = parentWidget() ? parentWidget()->window() : QApplication::activeWindow();
        QRect area = owner && owner != this && owner->isVisible() ? owner->geometry() : QRect();
        if (area.isEmpty() && QGuiApplication::primaryScreen())
            area = QGuiApplication::primaryScreen()->availableGeometry();
        // For an area of 1000 by 800 at the origin center() is (499, 399), so a 300 by 200 window
        // goes to (349, 299).
        if (!area.isEmpty())
            move(area.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
    activateWindow();
}

void CDlgSettingStopLoseWin::UpdateTitle()
{
    // Both values go into one arg call, so a percent sign in the title text is not taken for a
    // place marker.
    setWindowTitle(QStringLiteral("%1 #%2").arg(Text(kTextTitle), levels_.position.idText));
}

void CDlgSettingStopLoseWin::SyncEdits()
{
    // The former value is put back at the end, so a nested call does not lift the guard of an
    // outer one.
    const bool was = syncing_;
    syncing_ = true;
    for (const bool sl : {true, false}) {
        const StopsLevelInput& input = levels_.Input(sl);
        // An equal text is not set again, since setText would move the cursor to the end while the
        // user types.
        if (Edit(sl)->text() != input.text)
            Edit(sl)->setText(input.text);
        Box(sl)->m_nCheck = input.checked ? 1 : 0;
        Box(sl)->update();
    }
    syncing_ = was;
    // Needed here because the textChanged handler, which otherwise recolours, was held off.
    RefreshEditColours();
}

bool CDlgSettingStopLoseWin::IsLevelRed(bool stopLoss) const
{
    return levels_.IsLevelTextOutOfRange(stopLoss, Edit(stopLoss)->text());
}

void CDlgSettingStopLoseWin::RefreshEditColours()
{
    for (const bool sl : {true, false})
        Edit(sl)->SetTextColor(IsLevelRed(sl) ? RGB(255, 0, 0) : RGB(0, 0, 0));
}

// ---- quotes, answers, notices

void CDlgSettingStopLoseWin::OnMarketData(const ProductQuote& quote)
{
    // An own quote moves the allowed range, so the colours are checked even while hidden. A
    // conversion quote touches only the profits; a hidden window skips them, as ShowDialog
    // computes them again.
    switch (levels_.OnQuote(quote, *services_.store)) {
    case StopLevels::kQuoteOwn:
        RefreshEditColours();
        update();
        break;
    case StopLevels::kQuoteConversion:
        if (isVisible()) {
            levels_.ComputeLevelProfits();
            update();
        }
        break;
    case StopLevels::kQuoteKept:
        break;
    }
}

void CDlgSettingStopLoseWin::OnStopLossTakeProfitResult(const _st_Data2_Pos* record, int code)
{
    // In idle no request is waiting, so the answer is dropped. Otherwise a null record leaves the
    // one received earlier in place.
    if (cycle_->state() == kCycleIdle)
        return;
    if (record)
        resultRecord_ = *record;
    if (cycle_->state() == kCycleResult && cycle_->success()) {
        update();  // the other half of the same success: one page, one sound
        return;
    }
    // Reached while submitting, and also from a failure or time-out page, so a late answer still
    // gets to the cycle.
    cycle_->OnResult(kRequestStops, code);
}

void CDlgSettingStopLoseWin::OnPositionClosed(const _st_Data2_Pos& record)
{
    // Compared as text because levels_ keeps the id as a string. A match with a closed status
    // hides the window in any state, without going through reject().
    if (QString::number(record.posid) != levels_.position.idText)
        return;
    if (record.Status == kPositionStateClosed || record.Status == kPositionStateClosedByStops)
        hide();
}

platform::LRESULT CDlgSettingStopLoseWin::OnWindowMessage(const platform::WindowMessage& m)
{
    switch (m.message) {
    case platform::msg::Notify:
        // lParam carries the symbol id and wParam the notice code. Only an update of the symbol
        // itself reloads the product rules; other notices for it just repaint.
        if (isVisible() && m.lParam != 0 && uint32_t(m.lParam) == levels_.product.symbolId) {
            if (int(m.wParam) == platform::notice::TradeSymbolUpdated)
                levels_.LoadProductRules(GetInterfaceSymbol()->Find(levels_.product.symbolId), *services_.store);
            update();
        }
        return 0;
    case kMsgSubmit:
        SubmitStopLossTakeProfit();
        return 1;
    case kMsgSecond:
        // The same button cancels the input page and, on a result page, lets the cycle put the
        // page away.
        if (cycle_->state() == kCycleResult)
            cycle_->PutAway();
        else
            hide();
        return 1;
    case kMsgStopLossBox:
    case kMsgTakeProfitBox:
        OnBox(m.message == kMsgStopLossBox);
        return 1;
    case kMsgStatus:
        // While submitting the button only shows progress, so a click on it does nothing.
        if (cycle_->state() == kCycleResult)
            cycle_->LeaveResultPage(CycleExit::StatusButton);
        return 1;
    default:
        return 0;
    }
}

void CDlgSettingStopLoseWin::OnBox(bool stopLoss)
{
    if (cycle_->state() != kCycleIdle)
        return;
    // m_nCheck is read as the new state. SetChecked passes it to levels_, and SyncEdits then
    // brings any text changed there back to the edits.
    const bool checked = Box(stopLoss)->m_nCheck != 0;
    levels_.SetChecked(stopLoss, checked);
    Edit(stopLoss)->setEnabled(checked);
    SyncEdits();
    update();
}

// ---- submission and the result page

void CDlgSettingStopLoseWin::ShowMessage(const QString& text)
{
    if (services_.showMessage)
        services_.showMessage(text, Text(kTextCaption));
    else
        TradeModuleUi().ShowMessageBox(text);
}

void CDlgSettingStopLoseWin::SubmitStopLossTakeProfit()
{
    // Submit button and Enter share this path; on a result page the button is the page's first
    // button instead.
    if (cycle_->state() == kCycleResult) {
        OnFirstButton();
        return;
    }
    if (cycle_->state() == kCycleSubmitting)
        return;
    for (const bool sl : {true, false})
        levels_.Input(sl).text = Edit(sl)->text();
    CTradeData& store = *services_.store;
    _st_Data2_Pos position;
    // Read again by id, because the position may have changed or been closed since the window
    // opened. The request is built on this record, not on the copy in levels_.
    if (!store.GetPosition(levels_.position.idText, &position)) {
        ShowMessage(Text(kTextPositionGone));
        return;
    }
    const StopLevels::Submission s = levels_.PrepareSubmission(position);
    if (!s.send) {
        ShowMessage(s.message);
        return;
    }
    // Only the user id and the two levels are replaced; the other fields go out as the store holds
    // them.
    position.carried16 = store.GetLoginRecord().userId;
    position.stoploss = s.stopLoss;
    position.takeprofit = s.takeProfit;
    TradeRequest request;
    request.kind = kRequestStops;
    request.position = position;
    cycle_->Start(std::move(request));
}

void CDlgSettingStopLoseWin::OnFirstButton()
{
    if (cycle_->success()) {
        hide();  // the page stays until the next opening
        return;
    }
    if (cycle_->resultCode() == kResultTimeout)
        return;  // hidden on that page
    // A failed attempt may not return to the inputs while another window's request is running;
    // that window is brought forward instead.
    if (!services_.module->IsNoRequestBusy()) {
        services_.module->ShowBusyRequestDialog();
        return;
    }
    // levels_ is not touched, so the user finds the entered values again and can correct them.
    cycle_->Reset();
    LayoutForState(kCycleIdle);
}

void CDlgSettingStopLoseWin::ShowInputControls(bool shown)
{
    for (const bool sl : {true, false}) {
        Box(sl)->setVisible(shown);
        Edit(sl)->setVisible(shown);
    }
}

void CDlgSettingStopLoseWin::LayoutForState(int state)
{
    // The sound belongs to the call, not to the page: a second call with kCycleResult would play
    // it again. To refresh only the captions use UpdateActionButtons, as ApplyTexts does.
    if (state == kCycleResult) {
        // Every answer sounds, the time-out and a late answer after it included.
        CLoginUser* user = GetLoginUser();
        user->lastTradeEvent = 3;
        if (user->soundSwitch)
            PlayWaveFile(GetAppDir() + QStringLiteral("sound/pl_set.wav"));
    }
    // While submitting the inputs stay visible but disabled; only the result page takes their
    // place.
    ShowInputControls(state != kCycleResult);
    for (const bool sl : {true, false}) {
        Box(sl)->setEnabled(state == kCycleIdle);
        Edit(sl)->setEnabled(state == kCycleIdle && levels_.Input(sl).checked);
    }
    UpdateActionButtons();
    update();
}

void CDlgSettingStopLoseWin::UpdateActionButtons()
{
    const int state = cycle_->state();
    auto button = [](CPngButtonEx* b, bool shown, std::optional<QString> text) {
        // nullopt keeps the present caption; while submitting that is the progress text last put
        // there by SetStatusText.
        if (text)
            b->setWindowTitle(*text);
        b->setVisible(shown);
        b->setEnabled(shown);
        b->update();
    };
    if (state == kCycleIdle) {
        button(submit_, true, Text(23711));
        button(second_, true, Text(23714));
        button(status_, false, std::nullopt);
    } else if (state == kCycleSubmitting) {
        button(submit_, false, std::nullopt);
        button(second_, false, std::nullopt);
        button(status_, true, std::nullopt);
    } else if (cycle_->success()) {
        button(submit_, true, Text(kTextView));
        button(second_, true, Text(61539));
        button(status_, false, std::nullopt);
    } else if (cycle_->resultCode() == kResultTimeout) {
        button(submit_, false, std::nullopt);
        button(second_, false, std::nullopt);
        // On the time-out page the status button is the only one shown and serves to close the
        // page.
        button(status_, true, Text(23711));
    } else {
        button(submit_, true, Text(kTextBack));
        button(second_, true, Text(61539));
        button(status_, false, std::nullopt);
    }
}

void CDlgSettingStopLoseWin::SetStatusText(const QString& text)
{
    if (cycle_->state() == kCycleResult && cycle_->resultCode() == kResultTimeout)
        return;  // the button closes the time-out page now
    statusText_ = text;
    status_->setWindowTitle(text);
    status_->update();
}

// ---- texts, skin, layout

void CDlgSettingStopLoseWin::ApplyTexts()
{
    // Comes before SyncEdits, so that any text it changes in levels_ reaches the edits.
    levels_.ReloadTexts();
    SyncEdits();
    UpdateTitle();
    stopLossBox_->setWindowTitle(Text(46162));
    takeProfitBox_->setWindowTitle(Text(46165));
    UpdateActionButtons();
    update();
}

void CDlgSettingStopLoseWin::ApplySkin()
{
    const bool light = GetConfig()->m_nSkin == 1;
    CColorManager* colours = GetColorManager();
    const COLORREF back = colours->GetColor(CLR_SLTP_BACK);
    const QImage checks = UncheckedFirstCheckImages(
        light ? paint::LoadImageFile(colours->GetSkinBitmapPath(kCheckBitmapKind)) : paint::LoadBitmapResource(635));
    for (CMySkinCheckBox* c : {stopLossBox_, takeProfitBox_}) {
        c->m_crBack = c->m_crBackColor = back;
        c->m_crText = c->m_crTextColor = colours->GetColor(CLR_ORDER_TEXT);
        c->m_checkImages.Create(checks, 14, 14, paint::kKeyMagenta);
        c->update();
    }
    // Submit and status share one image and the second button has its own, each with three frames;
    // the text colour set below replaces the white from CreateControls.
    for (CPngButtonEx* b : {submit_, status_})
        b->m_image.SetImage(light ? 640 : 645, 3, 1);
    second_->m_image.SetImage(light ? 641 : 644, 3, 1);
    for (CPngButtonEx* b : {submit_, status_, second_}) {
        b->m_crText = light ? RGB(0, 0, 0) : RGB(255, 255, 255);
        b->m_crBack = back;
        b->update();
    }
    for (const bool sl : {true, false}) {
        QPalette pal = Edit(sl)->palette();
        pal.setColor(QPalette::Base, Qt::white);
        // Has to follow the line above, which sets Base for the disabled group as well.
        pal.setColor(QPalette::Disabled, QPalette::Base, QColor(212, 208, 200));
        Edit(sl)->setPalette(pal);
    }
    RefreshEditColours();
    update();
}

void CDlgSettingStopLoseWin::resizeEvent(QResizeEvent* event)
{
    IBaseSkinDialog::resizeEvent(event);
    Relayout();
}

void CDlgSettingStopLoseWin::Relayout()
{
    const int w = width(), h = height();
    m_rcClose = paint::Rect(w - 20, 3, w - 5, 18);
    Place(stopLossBox_, 30, 31, 70, 20);
    Place(stopLossEdit_, 110, 31, 80, 20);
    Place(takeProfitBox_, 30, 71, 70, 20);
    Place(takeProfitEdit_, 110, 71, 80, 20);
    // Submit ends at the middle and the second button starts 20 pixels right of it. The status
    // button is centred over both, which works because UpdateActionButtons never shows it together
    // with them.
    Place(submit_, w / 2 - 130, h - 43, 130, 28);
    Place(second_, w / 2 + 20, h - 43, 130, 28);
    Place(status_, w / 2 - 60, h - 43, 120, 28);
}

// ---- pointer, keys, closing

int CDlgSettingStopLoseWin::HitTest(const QPoint& pos) const
{
    // 0 means nothing was hit, so area codes must not be 0. The close box is tested first.
    if (m_rcClose.Contains(pos))
        return kCloseArea;
    for (const SpinArea& a : SpinAreas())
        if (a.rect.contains(pos))
            return a.area;
    return 0;
}

void CDlgSettingStopLoseWin::StepLevel(bool stopLoss, bool up)
{
    // The same condition that enables the edit, needed here because the spin areas are painted
    // regions, not widgets that can be disabled.
    if (cycle_->state() != kCycleIdle || !levels_.Input(stopLoss).checked)
        return;
    if (stopLoss)
        WriteLog(1, "bCheckPips=%d, m_fCurPrdPriceByOnePoint=%f", 0, levels_.product.pricePerPoint);
    CTradeEdit2* e = Edit(stopLoss);
    if (up)
        e->AddValue(levels_.product.priceStep);
    else
        e->MinusValue(levels_.product.priceStep);
}

void CDlgSettingStopLoseWin::RepeatSpin(int area)
{
    switch (area) {
    case kStopLossUp: StepLevel(true, true); break;
    case kStopLossDown: StepLevel(true, false); break;
    case kTakeProfitUp: StepLevel(false, true); break;
    case kTakeProfitDown: StepLevel(false, false); break;
    default: break;
    }
}

void CDlgSettingStopLoseWin::OnTimer(int id)
{
    if (id != kSpinTimer)
        return;
    // With the pointer off the spin areas RepeatSpin does nothing, but the timer runs on, so
    // moving back onto an area resumes stepping.
    if (held_)
        RepeatSpin(m_nHotItem);
    else
        timers_.Kill(kSpinTimer);
}

void CDlgSettingStopLoseWin::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QDialog::mousePressEvent(event);
    m_nHotItem = HitTest(event->position().toPoint());
    if (m_nHotItem == kCloseArea) {
        // Pressing only arms the close box; the release decides.
        m_bPressed = true;
    } else if (m_nHotItem != 0) {
        held_ = true;
        // The first step comes at once, the next ones every spinRepeatMs until the release.
        RepeatSpin(m_nHotItem);
        timers_.Set(kSpinTimer, services_.timings.spinRepeatMs);
    }
    update();
    QDialog::mousePressEvent(event);
}

void CDlgSettingStopLoseWin::mouseMoveEvent(QMouseEvent* event)
{
    const int item = HitTest(event->position().toPoint());
    if (item != m_nHotItem) {
        m_nHotItem = item;  // a held spin follows the pointer
        update();
    }
    QDialog::mouseMoveEvent(event);
}

void CDlgSettingStopLoseWin::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QDialog::mouseReleaseEvent(event);
    const int item = HitTest(event->position().toPoint());
    held_ = false;
    timers_.Kill(kSpinTimer);
    if (m_bPressed) {
        m_bPressed = false;
        // Released elsewhere, the press is void and the window stays open.
        if (item == kCloseArea) {
            // After a time-out the outcome is unknown here, so the lists are fetched again before
            // hiding.
            if (cycle_->state() == kCycleResult && cycle_->resultCode() == kResultTimeout)
                services_.module->ReloadAllLists();
            hide();  // in any state: a submitting window comes back with the next opening
        }
    }
    update();
    QDialog::mouseReleaseEvent(event);
}

void CDlgSettingStopLoseWin::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter closes any result page, even a failure; in the other states it submits, which has
        // no effect while a request is waiting.
        if (cycle_->state() == kCycleResult)
            accept();
        else
            SubmitStopLossTakeProfit();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    IBaseSkinDialog::keyPressEvent(event);
}

bool CDlgSettingStopLoseWin::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            for (const bool sl : {true, false})
                if (watched == Edit(sl))
                    StepLevel(sl, key->key() == Qt::Key_Up);
        } else if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape) {
            keyPressEvent(key);
            // Consumed, since the edit would otherwise pass the key up and keyPressEvent could run
            // twice.
            return true;
        }
    }
    return IBaseSkinDialog::eventFilter(watched, event);
}

bool CDlgSettingStopLoseWin::event(QEvent* e)
{
    // The application's hot keys stay quiet while this window has the focus.
    if (e->type() == QEvent::ShortcutOverride) {
        // Once accepted, Qt sends the key as a normal press, which the edits and keyPressEvent can
        // handle.
        e->accept();
        return true;
    }
    return platform::MessageWindow<IBaseSkinDialog>::event(e);
}

// Hides without resetting the cycle; ShowDialog clears the page at the next opening.
void CDlgSettingStopLoseWin::accept() { hide(); }

void CDlgSettingStopLoseWin::reject()
{
    if (cycle_->state() == kCycleSubmitting)
        return;  // a waiting request cannot be closed
    cycle_->LeaveResultPage(CycleExit::CloseBox);  // after a time-out the lists are reloaded
}

void CDlgSettingStopLoseWin::closeEvent(QCloseEvent* event)
{
    // Qt must not close the window itself: reject() decides, so the title bar's close button does
    // nothing while a request is waiting.
    event->ignore();
    reject();
}

void CDlgSettingStopLoseWin::hideEvent(QHideEvent* event)
{
    // A window hidden during a hold may not get the mouse release, so the spin is stopped here
    // too.
    held_ = false;
    timers_.Kill(kSpinTimer);
    IBaseSkinDialog::hideEvent(event);
}
