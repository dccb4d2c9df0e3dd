/*
 * Lets the user close one open position, or several from a batch page, and shows the outcome in
 * the same window. SetPosition copies the row and loads the product's rules, quote and limits;
 * SubmitMarketClose checks the inputs and SubmitClose hands a close order to the request cycle.
 * The cycle owns the state (input, submitting, result) and calls back through LayoutForState,
 * while OnCloseResult brings in the answer. The window keeps its own copy of result code and
 * success for its buttons and texts, so both must follow the cycle whenever it is reset.
 */
#include "orders/gui/close_dialog.h"
#include "orders/core/order_texts.h"

#include "orders/core/order_inputs_file.h"
#include "orders/gui/order_window_parts.h"

#include "app/color/color_manager.h"
#include "app/common/common_helpers.h"
#include "app/common/login_user.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/gui/wave_player.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "data/price_format.h"
#include "platform/locale_numbers.h"
#include "platform/notice_codes.h"
#include "platform/paint/images.h"
#include "trade/hub/product_trade_rule.h"
#include "trade/hub/session_hub.h"
#include "trade/hub/trading_module.h"
#include "trade/store/profit_conversion.h"
#include "trade/store/trade_data.h"
#include "ui/controls/log_font.h"
#include "ui/grid/trade_grid_setup.h"

#include "libs/controls/trade_combobox_ex.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

// Panel tabs to switch to: positions after a successful close, history when a successful result
// page is left by the second button or the footer. The sound kind goes into the login user's
// lastTradeEvent.
constexpr int kPositionsTab = 0;
constexpr int kHistoryTab = 3;
constexpr int kSoundKindClose = 1;

using order_window_parts::Text;

using order_window_parts::R;

}  // namespace

CDlgPingCang::CDlgPingCang(OrderDialogServices services, QWidget* parent)
    : platform::MessageWindow<IBaseSkinDialog>(kTemplateId, parent), services_(std::move(services)),
      quotes_(services_.subscription ? *services_.subscription : noSubscription_),
      timers_([this](int id) { OnTimer(id); })
{
    // The standard caption stays: a titled dialog frame, moved by it only.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Fills in the services that were not given. It has to run before the next statement, which
    // dereferences all three pointers; the cycle then holds them as references, so they must
    // outlive it.
    UseRunningModuleDefaults(services_.sender, services_.module, services_.store);
    cycle_ = std::make_unique<TradeRequestCycle>(CloseDialogCycleOptions(), *this, *services_.module,
                                                 *services_.sender, *services_.store, services_.timings);
    cycle_->SetRegisteredHook([](const TradeRequest& r) { WriteLogText(4, CloseOrderLogLine(r.order)); });
    // Finds the trade rule by the symbol's DipName, not by the code passed in. A missing hub,
    // product, symbol or rule entry gives null. The pointer belongs to the hub's map and is not to
    // be kept.
    ruleLookup_ = [this](const std::string& code) -> const ProductTradeRule* {
        const CPelmoraDlg* hub = Hub();
        const TradeProduct* product = services_.store->GetProductByCode(code);
        if (!hub || !product || !product->symbol)
            return nullptr;
        const auto it = hub->tradeRules().find(product->symbol->DipName.toStdString());
        return it == hub->tradeRules().end() ? nullptr : it->second.get();
    };

    const QString face = QStringLiteral("宋体");
    struct FontSpec {
        int height, weight;
    } const specs[4] = {{14, 400}, {14, 700}, {14, 400}, {12, 400}};
    // The position in specs is the index used elsewhere: 0 for the edits, 2 for the action
    // buttons, 3 for the radios. Radios store the address of their font, so fonts_ must stay in
    // place while they live.
    for (size_t i = 0; i < fonts_.size(); ++i)
        fonts_[i] = FontFromLogFont(MakeLogFont(face, specs[i].height, specs[i].weight));
    images_ = std::make_unique<OrderResultImages>();

    // Controls come before the texts, skin and layout below, which dereference them without a
    // check. The cycle must exist by now too, because the range edit's change handler asks for its
    // state.
    CreateControls();
    GetConfig()->AddObserver(this);
    GetUserUsageHabit()->AddObserver(this);
    services_.store->AddObserver(this);
    resize(kClientWidth, kClientHeight);
    ApplyTexts();
    ApplySkin();
    LayoutForState(kCycleIdle);
}

CDlgPingCang::~CDlgPingCang()
{
    GetConfig()->RemoveObserver(this);
    GetUserUsageHabit()->RemoveObserver(this);
}

void CDlgPingCang::CreateControls()
{
    auto png = [this](int id, uint32_t message, const QString& caption) {
        return MakeActionButton(this, id, message, caption, &fonts_[2]);
    };
    submit_ = png(kSubmit, kMsgSubmit, Text(23711));
    second_ = png(kSecond, kMsgSecond, Text(23714));
    status_ = png(kStatus, kMsgStatus, TradeRequestCycle::StatusFrames()[2]);

    const int radioIds[2] = {kRadioSell, kRadioBuy};
    for (size_t i = 0; i < radios_.size(); ++i) {
        radios_[i] = MakeRadio(radioIds[i], QString(), 0);
        // The direction radios only display the position's side, so they are disabled here and
        // again on every UpdateControls.
        radios_[i]->setEnabled(false);
    }

    auto edit = [this](int id) {
        auto* e = new CTradeEdit2(this);
        e->setObjectName(QString::number(id));
        e->setFont(fonts_[0]);
        e->installEventFilter(this);
        return e;
    };
    lotsEdit_ = edit(kLotsEdit);
    rangeEdit_ = edit(kRangeEdit);
    rangeEdit_->hide();
    lotsEdit_->SetRange(0, 0, 2);
    rangeEdit_->SetRange(0, rangeLimit_, 0);
    // Fires for setText from code as well as for typing, so stepping the lots with arrows or keys
    // also refreshes the profit. On the batch page the lots edit is not in use and the change is
    // ignored.
    QObject::connect(lotsEdit_, &QLineEdit::textChanged, this, [this] {
        if (!batch_) {
            RecalcProfit();
            update();
        }
    });
    QObject::connect(rangeEdit_, &QLineEdit::textChanged, this, [this] {
        if (batch_)
            CalcBatchPriceBounds();
        if (cycle_->state() == kCycleIdle)
            update();
    });
    CreateBatchControls();
}

CMySkinRadioButton* CDlgPingCang::MakeRadio(int id, const QString& caption, uint32_t message)
{
    auto* r = new CMySkinRadioButton(this);
    r->Create(caption, QRect(), this, id, message);
    r->setObjectName(QString::number(id));
    r->m_bLeftText = true;
    r->m_pFont = &fonts_[3];
    const int images[4] = {463, 464, 461, 462};
    for (size_t s = 0; s < 4; ++s)
        r->m_stateImages[s] = paint::LoadPngResource(images[s]);
    return r;
}

CPelmoraDlg* CDlgPingCang::Hub() const { return services_.hub ? services_.hub : TradingModule().hub.get(); }

// An injected function wins over the hub, and with neither of them the switch counts as on.
bool CDlgPingCang::DeviationSwitch() const
{
    if (deviationSwitch_)
        return deviationSwitch_();
    const CPelmoraDlg* hub = Hub();
    return !hub || hub->deviationSwitch();
}

int CDlgPingCang::CloseMode() const { return services_.store->Settings().closeMode; }

const QMR7_DATA_SYMBOL* CDlgPingCang::Symbol() const { return product_ ? product_->symbol : nullptr; }

const ProductTradeRule* CDlgPingCang::Rule() const
{
    return ruleLookup_ ? ruleLookup_(ticket_.product.code) : nullptr;
}

// A text that is not a number gives 0, which OnCloseResult would then report if the answer carries
// no position id either.
uint32_t CDlgPingCang::PositionId() const { return position_.idText.toUInt(); }

void CDlgPingCang::ShowMessage(const QString& text, const QString& caption)
{
    // An injected receiver takes the message first; otherwise an empty caption selects the plain
    // message box and any other the warning box.
    if (services_.showMessage)
        services_.showMessage({text, caption, 0, false});
    else if (caption.isEmpty())
        TradeModuleUi().ShowMessageBox(text);
    else
        TradeModuleUi().ShowWarningBox(text, caption);
}

// ---- opening

bool CDlgPingCang::SetPosition(const QMR7_CHICANG_INDENT* row, int, int noAutoSubmit, double price)
{
    // Refused while a close is submitting, because position_ is still needed to describe the
    // answer. A window left on its result page is accepted and put back to the input page below.
    if (!row || cycle_->state() == kCycleSubmitting)
        return false;
    CTradeData& store = *services_.store;
    // A row without a product is looked up by its code after alias mapping. If that fails too, the
    // user gets a message and the window keeps its former position.
    TradeProduct* product = row->product;
    if (!product)
        product = store.GetProductByCode(store.MapCodeAlias(row->code));
    if (!product) {
        ShowMessage(Text(kTextLoadingProducts), {});
        return false;
    }
    // The row is copied, so the caller's pointer is not needed after this call. The product stays
    // a pointer into the store's data.
    position_ = *row;
    position_.product = product;
    product_ = product;
    openingPrice_ = price;

    // Has to come before the quote and the ranges: it replaces the whole ticket_, quote included,
    // and sets the product code and rangeLimit_ that the next steps read.
    LoadSymbolRules(product);
    productName_ = store.GetProductShowName(ticket_.product.code);
    // The cached quote of the product, else one whose close price is the given price.
    const auto cached = quotes_.Current().find(ticket_.product.code);
    if (cached != quotes_.Current().end()) {
        ticket_.quote = cached->second;
    } else {
        // One side of the fresh quote gets the given price: ask for direction 1, bid for any
        // other. The remaining fields keep their defaults until OnMarketData brings a quote for
        // this product.
        ticket_.quote = ProductQuote{};
        ticket_.quote.product = ticket_.product.code;
        (position_.direction == 1 ? ticket_.quote.ask : ticket_.quote.bid) = price;
    }
    ticket_.priceChanged = false;
    // The upper bound is the position's size, so the full amount written into the edit below is
    // the most that can be closed.
    lotsEdit_->SetRange(0, position_.lots, 2);
    rangeEdit_->SetRange(0, rangeLimit_, 0);
    lotsEdit_->setText(QString::asprintf("%.2f", position_.lots));

    batch_ = false;
    ClearBatchList();
    success_ = true;
    resultCode_ = 0;
    radios_[0]->SetCheck(position_.direction == 1);
    radios_[1]->SetCheck(position_.direction != 1);
    rangeEdit_->setEnabled(true);
    // Goes ahead of LoadCaptionAndRange, which fills in the range only when the cycle is idle.
    cycle_->Reset();
    resize(kClientWidth, kClientHeight);
    LoadCaptionAndRange();
    LayoutForState(kCycleIdle);
    // Needed although the lots edit recalculates on change: setText with an unchanged text emits
    // no signal, and after a batch page batch_ was still true when the lots were written.
    RecalcProfit();
    update();

    // With a non-zero close mode the close goes out as the window opens, unless the caller asked
    // otherwise. It still passes the input checks, so a refusal leaves the window on the input
    // page while this method returns true.
    if (noAutoSubmit == 0 && CloseMode() != 0) {
        if (!DeviationSwitch())
            rangeEdit_->setText(QStringLiteral("0"));
        SubmitMarketClose();
    }
    return true;
}

void CDlgPingCang::LoadSymbolRules(const TradeProduct* product)
{
    ticket_ = OrderTicket();
    ticket_.product.code = services_.store->MapCodeAlias(position_.code);
    ticket_.accountKind = services_.store->GetCurrentAccount().Status;
    symbolId_ = 0;
    if (product && product->symbol) {
        LoadProductRules(ticket_, *product->symbol, *services_.store);
        symbolId_ = product->symbol->id;
    }
    ticket_.product.pipValue = services_.store->GetPipValue(ticket_.product.code);
    rangeLimit_ = CloseRangeLimit(product ? product->symbol : nullptr, ticket_.accountKind);
    // The product's own quote code id is followed when it is not 0, else the one loaded into the
    // ticket. For instance, 0 in the product and 57 in the ticket follows 57. Without a product, 0
    // is passed.
    quotes_.FollowProduct(product ? int32_t(product->quoteCodeId ? product->quoteCodeId : ticket_.product.quoteCodeId)
                                  : 0);
}

void CDlgPingCang::LoadCaptionAndRange()
{
    setWindowTitle(QStringLiteral("%1 #%2").arg(Text(14000), position_.idText));
    if (cycle_->state() != kCycleIdle)
        return;
    // Tells a newly opened position from the same one opened again, which InitialCloseRange takes
    // into account. The comparison must come before the two remembered values are overwritten.
    const bool newPair = position_.code != lastPairCode_ || position_.idText != lastPairId_;
    lastPairCode_ = position_.code;
    lastPairId_ = position_.idText;
    const int band = ReadOrderBand(QString::fromStdString(ticket_.product.code));
    rangeEdit_->setText(QString::number(InitialCloseRange(band, newPair, Symbol(), rangeLimit_)));
}

void CDlgPingCang::ReloadSymbolRules()
{
    if (!product_)
        return;
    // LoadSymbolRules starts from an empty ticket, so the quote and its colour flags are saved
    // here and restored afterwards. The lots are written back with two decimals: 0.5 returns as
    // "0.50".
    const double lots = lotsEdit_->Value();
    const ProductQuote quote = ticket_.quote;
    const bool changed = ticket_.priceChanged, rising = ticket_.priceRising;
    LoadSymbolRules(product_);
    ticket_.quote = quote;
    ticket_.priceChanged = changed;
    ticket_.priceRising = rising;
    rangeEdit_->SetRange(0, batch_ ? std::min(kBatchRangeMax, rangeLimit_) : rangeLimit_, 0);
    lotsEdit_->setText(QString::asprintf("%.2f", lots));
    if (batch_)
        RecomputeBatch();
    else
        RecalcProfit();
    update();
}

void CDlgPingCang::ShowDialog()
{
    // Centres the window only when it was hidden, so one already on screen stays where the user
    // moved it.
    if (!isVisible()) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    show();
    raise();
    activateWindow();
    ScrollBatchListHome();
}

void CDlgPingCang::ShowWindowScrolled(bool shown)
{
    setVisible(shown);
    if (shown) {
        raise();
        ScrollBatchListHome();
    }
}

// ---- quotes and profit

void CDlgPingCang::OnMarketData(const ProductQuote& quote)
{
    const std::string code =
        GetNameAfterSlash(QString::fromStdString(services_.store->MapCodeAlias(quote.product))).toStdString();
    // The maps always take the quote; the window's own copy only in the input state.
    const bool mine = product_ && code == ticket_.product.code && cycle_->state() == kCycleIdle && !batch_;
    // Read before quotes_.OnMarketData updates the maps. Only the copied value and flag are used
    // after that call, not the iterator.
    const auto previous = quotes_.Previous().find(code);
    const bool hadPrevious = previous != quotes_.Previous().end();
    const double before = hadPrevious ? previous->second.last : 0;
    // The call wants a ticket to work on; a throwaway one keeps ticket_ unchanged when the quote
    // is for another product or the window is not on its input page.
    OrderTicket scratch;
    quotes_.OnMarketData(scratch, &quote, code);
    // The batch page is served whatever state the cycle is in, whereas a single position takes
    // quotes on the input page alone, which freezes its price while a close is under way.
    if (batch_ && !batchCode_.empty() && code == batchCode_) {
        const double diff = quote.last - before;
        ticket_.quote = quote;
        ticket_.priceChanged = hadPrevious && (diff > 0.00001 || diff < -0.00001);
        ticket_.priceRising = diff > 0;
        RecomputeBatch();
        return;
    }
    if (!mine)
        return;
    ticket_.quote = quote;
    // Against the quote before it, as the order dialog compares.
    const double diff = quote.last - before;
    // Moves within 0.00001 count as no change. From 1.10520 to 1.10500 diff is -0.0002, so
    // priceChanged is true and priceRising false; from 1.10520 to 1.105205 priceChanged stays
    // false. The first quote of a product has nothing to compare with and is unchanged too.
    ticket_.priceChanged = hadPrevious && (diff > 0.00001 || diff < -0.00001);
    ticket_.priceRising = diff > 0;
    RecalcProfit();
    update();
}

void CDlgPingCang::RecalcProfit()
{
    if (!product_)
        return;
    profit_ = CalcProfit(position_.direction, product_, position_.openPrice, lotsEdit_->Value());
}

// ---- submitting

void CDlgPingCang::SubmitMarketClose()
{
    // Shared by the submit button, Enter and the automatic close of SetPosition, so the state
    // decides the meaning: first button on the result page, batch or single close on the input
    // page, nothing while submitting.
    const int state = cycle_->state();
    if (state == kCycleResult) {
        OnResultFirstButton();
        return;
    }
    if (state == kCycleIdle && batch_) {
        SubmitBatchClose();
        return;
    }
    if (state != kCycleIdle || !product_)
        return;
    // A refusal carries the message to show. The cycle has not been started at this point, so the
    // user stays on the input page with the inputs as typed.
    if (const auto refusal =
            CheckCloseInputs(lotsEdit_->text(), rangeEdit_->text(), rangeLimit_, Rule(), !batch_)) {
        ShowMessage(refusal->text, refusal->caption);
        return;
    }
    SubmitClose();
}

void CDlgPingCang::SubmitClose()
{
    const bool noDeviation = CloseWithoutDeviation(CloseMode(), DeviationSwitch());
    // Remembers the range per product as a whole number, fractions cut off, for
    // LoadCaptionAndRange to offer next time. Closes without deviation leave the stored value
    // alone.
    if (!noDeviation)
        WriteOrderBand(QString::fromStdString(ticket_.product.code),
                       QString::number(int(platform::LeadingDouble(rangeEdit_->text()))));
    const QMR7_DATA_SYMBOL* symbol = Symbol();
    CloseOrderFields f;
    f.positionId = PositionId();
    f.positionDirection = position_.direction;
    f.symbol = QString::fromStdString(position_.code);
    f.lots = lotsEdit_->Value();
    // Rounded to the product's digits when the symbol is known; without one the price goes out as
    // calculated.
    f.price = symbol ? RoundByText(ticket_.product.digits, ClosePrice()) : ClosePrice();
    f.deviation = CloseDeviation(symbol, ticket_.accountKind, CloseMode(), DeviationSwitch());
    const TradeLoginRecord& login = services_.store->GetLoginRecord();
    f.accountId = login.value76;
    f.userId = login.userId;
    TradeRequest request;
    request.kind = kRequestClosePosition;
    request.order = MakeCloseOrder(f);
    // Keeps the amount actually sent, as the result text and trade_ use it after the edit may have
    // changed. The previous close's position, deal and untaken trade are dropped before Start, so
    // they can't be mistaken for this one's outcome.
    lotsSent_ = f.lots;
    closedPosition_ = _st_Data2_Pos();
    closedDeal_ = QMR7_DATA_DEAL();
    tradePending_ = false;
    cycle_->Start(request);
}

// Runs for failed answers as well as successful ones, and stores the trimmed text as it stands.
void CDlgPingCang::SaveRange()
{
    if (CloseWithoutDeviation(CloseMode(), DeviationSwitch()))
        return;
    WriteOrderBand(QString::fromStdString(ticket_.product.code), rangeEdit_->text().trimmed());
}

// Call it after SubmitClose, which clears the deal, and before OnCloseResult, which copies the
// deal's price into trade_.
void CDlgPingCang::SetClosedDeal(const QMR7_DATA_DEAL& deal) { closedDeal_ = deal; }

void CDlgPingCang::OnCloseResult(const _st_Data2_Pos* position, int result)
{
    UpdateControls();
    // Takes an answer only while submitting. One that arrives after the time-out finds the result
    // state and changes neither the result nor the trade.
    if (cycle_->state() != kCycleSubmitting)
        return;
    if (position)
        closedPosition_ = *position;
    resultCode_ = result;
    success_ = result == 0;
    if (success_)
        services_.module->ShowTradePanelTab(kPositionsTab);
    SaveRange();
    CLoginUser* user = GetLoginUser();
    if (user->soundSwitch)
        PlayWaveFile(GetAppDir() + QStringLiteral("sound/deal_close.wav"));
    user->lastTradeEvent = kSoundKindClose;
    cycle_->OnResult(kRequestClosePosition, result);
    if (success_) {
        // Prepares the record TakeCloseTrade hands out. The side is that of the order sent, not of
        // the position. The position id comes from the answer, or from the window's own row when
        // the answer has none: posid 0 with idText "4815" gives 4815.
        trade_.account = services_.store->GetLoginAccount().toInt();
        trade_.position = int(closedPosition_.posid ? closedPosition_.posid : PositionId());
        trade_.side = cycle_->sendCopy().order.dir;
        trade_.lots = lotsSent_;
        trade_.productCode = QString::fromStdString(position_.code);
        trade_.price = closedDeal_.price;
        tradePending_ = true;
    }
    ClearAcknowledgement();
}

QString CDlgPingCang::SuccessDealText() const
{
    // One format, the texts and figures as arguments: none of them is a format.
    const int side = position_.direction == 2 ? 23413 : 23410;
    auto fixed = [](double v, int digits) { return QString::fromStdString(platform::FormatFixed(v, digits)); };
    // The multi-argument form replaces all markers in one pass, so a percent sign inside a
    // translated text is left alone. With 0.5 lots, price 1.2345 and 4 digits, the figures read
    // 0.50 and @1.2345.
    return QStringLiteral("%1  %2 %3 %4  @%5")
        .arg(OrderDialogText(14000), OrderDialogText(side), fixed(lotsSent_, 2), OrderDialogText(kTextLotsUnit),
             fixed(closedDeal_.price, ticket_.product.digits));
}

// Hands each trade out once: the flag is cleared with the copy, even though the method is const. A
// null target returns false and leaves the trade waiting.
bool CDlgPingCang::TakeCloseTrade(CloseDialogTrade* out) const
{
    if (!tradePending_ || !out)
        return false;
    *out = trade_;
    tradePending_ = false;
    return true;
}

void CDlgPingCang::ClearAcknowledgement()
{
    // All of it: a kept position or order number would still match the
    // hub's later answers for that position.
    cycle_->acknowledgement() = QMR7_DATA_ORDER();
}

// ---- the result page's ways out

void CDlgPingCang::OnResultFirstButton()
{
    // A success hides the window with the cycle still on its result page; the next SetPosition
    // resets it. A failure leads back to the input page, with the lots and range kept for another
    // try.
    if (success_) {
        services_.module->ShowTradePanelTab(kPositionsTab);
        hide();
        return;
    }
    if (resultCode_ == kResultTimeout)
        return;  // the status button alone leaves the time-out page
    // While another request is busy the result page stays up and the busy dialog is shown instead.
    if (!services_.module->IsNoRequestBusy()) {
        services_.module->ShowBusyRequestDialog();
        return;
    }
    // The reset has to precede the layout, which draws from the cycle's state and not from the
    // argument.
    cycle_->Reset();
    resultCode_ = 0;
    LayoutForState(kCycleIdle);
}

void CDlgPingCang::OnCancelButton()
{
    // Serves the second button and the footer link. A time-out goes through OnCancel for its
    // reload, a success opens the history tab first, and the other cases just clear the
    // acknowledgement and hide.
    const int state = cycle_->state();
    if (state == kCycleSubmitting)
        return;
    if (state == kCycleResult && Timeout()) {
        OnCancel();
        return;
    }
    if (state == kCycleResult && success_)
        services_.module->ShowTradePanelTab(kHistoryTab);
    ClearAcknowledgement();
    hide();
}

void CDlgPingCang::OnCancel()
{
    // The way out for Esc and the status button. It does nothing while submitting and, unlike
    // OnCancelButton, switches no panel tab.
    if (cycle_->state() == kCycleSubmitting)
        return;
    if (Timeout()) {
        services_.module->ReloadAllLists();
        ClearAcknowledgement();
        cycle_->Reset();  // one reload: a second exit finds the input state
        resultCode_ = 0;
    }
    hide();
}

// ---- pages

void CDlgPingCang::LayoutForState(int state)
{
    // Copies the outcome when both the argument and the cycle say result, so a call made for
    // another page can't overwrite resultCode_ and success_. Everything else is drawn from the
    // cycle's own state.
    if (state == kCycleResult && cycle_->state() == kCycleResult) {
        resultCode_ = cycle_->resultCode();
        success_ = cycle_->success();
    }
    UpdateControls();
}

void CDlgPingCang::UpdateControls()
{
    const int state = cycle_->state();
    const bool idle = state == kCycleIdle, submitting = state == kCycleSubmitting, result = state == kCycleResult;
    for (CMySkinRadioButton* r : radios_) {
        r->setVisible(!result);
        r->setEnabled(false);
    }
    lotsEdit_->setVisible(!result);
    lotsEdit_->setEnabled(idle && !batch_);
    const bool batchInput = batch_ && !result;
    for (QWidget* w : std::initializer_list<QWidget*>{productCombo_, productMirror_, sideButtons_[0],
                                                      sideButtons_[1], batchList_})
        w->setVisible(batchInput);
    productCombo_->setEnabled(idle);
    productMirror_->setEnabled(false);
    batchList_->setEnabled(idle);
    rangeEdit_->setEnabled(idle);
    // Hidden in every state, yet its text remains the place where the range is kept: StepRange
    // changes it, and the input checks and the stored range read it.
    rangeEdit_->hide();
    (void)submitting;
    UpdateActionButtons();
    Layout();
    update();
}

void CDlgPingCang::UpdateActionButtons()
{
    // Decides the buttons from state and outcome together. Input, success and failure show the two
    // action buttons with different captions; submitting shows the disabled status button as a
    // progress display; a time-out shows that button enabled, as the one button left.
    const int state = cycle_->state();
    bool first = true, second = true, status = false, statusEnabled = false;
    QString firstText = Text(23711), secondText = Text(23714);
    if (state == kCycleSubmitting) {
        first = second = false;
        status = true;
    } else if (state == kCycleResult && success_) {
        firstText = Text(61533);
        secondText = Text(61536);
    } else if (state == kCycleResult && resultCode_ == kResultTimeout) {
        first = second = false;
        status = statusEnabled = true;
        SetStatusText(Text(23711));
    } else if (state == kCycleResult) {
        firstText = Text(kTextBack);
        secondText = Text(61539);
    }
    submit_->setWindowTitle(firstText);
    second_->setWindowTitle(secondText);
    submit_->setVisible(first);
    second_->setVisible(second);
    status_->setVisible(status);
    status_->setEnabled(statusEnabled);
    submit_->update();
    second_->update();
}

void CDlgPingCang::SetStatusText(const QString& text)
{
    status_->setWindowTitle(text);
    status_->update();
}

void CDlgPingCang::resizeEvent(QResizeEvent* event)
{
    IBaseSkinDialog::resizeEvent(event);
    m_rcClose = paint::Rect(width() - 20, 3, width() - 5, 18);
    // The edit is null until CreateControls has run, and Layout would dereference the missing
    // controls.
    if (lotsEdit_)
        Layout();
}

void CDlgPingCang::Layout()
{
    const int w = width(), h = height(), centre = w / 2;
    // The two action buttons stand 20 pixels apart around the centre. In a window 300 wide, submit
    // spans x 10 to 140 and second 160 to 290, while the status button shown in their place spans
    // 90 to 220.
    status_->setGeometry(centre - 60, h - 43, 130, 28);
    submit_->setGeometry(centre - 10 - 130, h - 48, 130, 28);
    second_->setGeometry(centre + 10, h - 48, 130, 28);
    if (batch_) {
        LayoutBatch();
        return;
    }
    radios_[0]->setGeometry(R(98, 46, 148, 72));
    radios_[1]->setGeometry(R(232, 46, 282, 72));
    // The lots arrows in HitTest begin at x 177, this edit's right edge, and cover the same height
    // from 83 to 103. Move both together, and the range edit with its arrows likewise.
    lotsEdit_->setGeometry(R(97, 83, 177, 103));
    rangeEdit_->setGeometry(R(97, 113, 177, 133));
}

void CDlgPingCang::ApplyTexts()
{
    submit_->setWindowTitle(Text(23711));
    second_->setWindowTitle(Text(23714));
    radios_[0]->setWindowTitle(Text(23410));
    radios_[1]->setWindowTitle(Text(23413));
    SetBatchHeaderTexts();
    // The batch page keeps its own title. Before any position is set the id is empty and a general
    // caption stands in for the numbered one.
    if (!batch_)
        setWindowTitle(position_.idText.isEmpty() ? Text(12039)
                                                  : QStringLiteral("%1 #%2").arg(Text(14000), position_.idText));
    UpdateActionButtons();
    update();
}

void CDlgPingCang::ApplySkin()
{
    // Skin 1 selects the light pictures and black captions; every other value gets the dark set
    // with white ones.
    const bool light = GetConfig()->m_nSkin == 1;
    CColorManager* colours = GetColorManager();
    const COLORREF back = colours->GetColor(CLR_ORDER_BACK), text = colours->GetColor(CLR_ORDER_TEXT);
    // The direction radios and the batch page's side buttons alike.
    for (const auto* set : {&radios_, &sideButtons_})
        for (size_t i = 0; i < set->size(); ++i) {
            CMySkinRadioButton* r = (*set)[i];
            r->m_crBack = back;
            r->m_crText = r->m_crDisabledText = text;
            r->m_crHighlight = colours->GetColor(i == 0 ? CLR_ORDER_8 : CLR_ORDER_7);
            r->update();
        }
    submit_->m_image.SetImage(light ? 640 : 645, 3, 1);
    second_->m_image.SetImage(light ? 641 : 644, 3, 1);
    status_->m_image.SetImage(light ? 640 : 645, 3, 1);
    for (CPngButtonEx* b : {submit_, second_, status_}) {
        b->m_crText = light ? RGB(0, 0, 0) : RGB(255, 255, 255);
        b->m_crBack = back;
        b->update();
    }
    for (CTradeEdit2* e : {lotsEdit_, rangeEdit_})
        ApplyEditPalette(e);
    ApplyBatchSkin();
    update();
}

// ---- notices, messages, keys

void CDlgPingCang::OnDataNotice(int code, intptr_t lParam)
{
    // A hidden window skips notices, since SetPosition loads the rules again on opening. The test
    // for symbolId_ 0 keeps a notice without an id from matching a window without a symbol.
    if (!isVisible())
        return;
    namespace n = platform::notice;
    if (code == n::TradeSymbolUpdated && symbolId_ != 0 && uint32_t(lParam) == symbolId_)
        ReloadSymbolRules();
    else if (code == n::ThemeChanged)
        update();  // a habit notice never carries the symbol id
}

platform::LRESULT CDlgPingCang::OnWindowMessage(const platform::WindowMessage& m)
{
    switch (m.message) {
    case platform::msg::Notify: OnDataNotice(int(m.wParam), m.lParam); return 0;
    case kMsgSubmit: SubmitMarketClose(); return 1;
    case kMsgSideBuy:
    case kMsgSideSell: {
        // Aligned with the button that sent it; a click never unchecks it.
        if (!batch_ || cycle_->state() != kCycleIdle)
            return 1;
        const bool fromBuy = m.message == kMsgSideBuy;
        const bool checked = SideButton(fromBuy ? kSideBuy : kSideSell)->IsChecked();
        // A checked sender selects its own side, an unchecked one the opposite. A sell message
        // with its button unchecked gives false == false, so buy becomes true. The list is
        // refilled only on a real change of side; the batch figures are recomputed either way.
        const bool buy = fromBuy == checked;
        if (buy != batchBuy_) {
            SelectSide(buy);
            RefillBatchList();
            ScrollBatchListHome();
        }
        RecomputeBatch();
        return 1;
    }
    case gridmsg::WM_NOTIFY:
        // For the batch list lParam carries the address of a notify record, so a zero value is
        // rejected before the cast.
        if (int(m.wParam) == kBatchList && m.lParam)
            return OnGridNotify(*reinterpret_cast<const GridNotifyRecord*>(m.lParam));
        return 0;
    case kMsgSecond: OnCancelButton(); return 1;
    case kMsgStatus:
        if (cycle_->state() == kCycleResult)
            OnCancel();
        return 1;
    default: return 0;
    }
}

bool CDlgPingCang::event(QEvent* e)
{
    // An accepted shortcut override makes Qt deliver the key as a normal press instead of
    // triggering a shortcut.
    if (AcceptShortcutOverride(e))
        return true;
    return platform::MessageWindow<IBaseSkinDialog>::event(e);
}

void CDlgPingCang::keyPressEvent(QKeyEvent* event)
{
    // Enter and Esc end here and are not passed to the base class, where QDialog would press its
    // default button or reject the dialog in any state, even while submitting.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (cycle_->state() != kCycleSubmitting)
            SubmitMarketClose();
        return;
    case Qt::Key_Escape: OnCancel(); return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // The batch page's range has no visible edit: the keys step it.
        if (batch_ && cycle_->state() == kCycleIdle) {
            StepRange(event->key() == Qt::Key_Up);
            return;
        }
        IBaseSkinDialog::keyPressEvent(event);
        return;
    default: IBaseSkinDialog::keyPressEvent(event);
    }
}

bool CDlgPingCang::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool up = key->key() == Qt::Key_Up;
        // On the input page Up and Down are consumed for every watched object, even when nothing
        // is stepped, as with the lots edit on the batch page.
        if ((up || key->key() == Qt::Key_Down) && cycle_->state() == kCycleIdle) {
            if (watched == lotsEdit_ && !batch_)
                StepLots(up);
            else if (watched == rangeEdit_)
                StepRange(up);
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape) {
            // Sends Enter and Esc typed in an edit through the window's own handler; returning
            // true stops the edit from handling them a second time.
            keyPressEvent(key);
            return true;
        }
    }
    return IBaseSkinDialog::eventFilter(watched, event);
}

void CDlgPingCang::hideEvent(QHideEvent* event)
{
    // Ends the quote subscription and any held arrow, but leaves the cycle alone, so a close that
    // is submitting runs on behind the hidden window. FollowProduct is called again when a
    // position is loaded.
    quotes_.EndSubscription();
    held_ = false;
    timers_.Kill(kSpinTimer);
    IBaseSkinDialog::hideEvent(event);
}

// ---- pointer

int CDlgPingCang::HitTest(const QPoint& pos) const
{
    // Returns 0 for the close box and -1 for no hit, so the item constants must stay clear of
    // both. The close box is tested first and wins any overlap.
    if (m_rcClose.Contains(pos))
        return 0;
    const int w = width(), h = height();
    struct Area {
        int item;
        QRect rect;
    };
    if (batch_) {
        const Area batchAreas[] = {
            {kHitRangeUp, R(157, 117, 169, 126)},
            {kHitRangeDown, R(157, 126, 169, 135)},
            {kHitFooter, R(w - 60, h - 30, w - 10, h - 10)},
        };
        for (const Area& a : batchAreas)
            if (a.rect.contains(pos))
                return a.item;
        return -1;
    }
    const Area areas[] = {
        {kHitLotsUp, R(177, 83, 189, 93)},     {kHitLotsDown, R(177, 93, 189, 103)},
        {kHitRangeUp, R(177, 113, 189, 123)},  {kHitRangeDown, R(177, 123, 189, 133)},
        {kHitFooter, R(w - 60, h - 30, w - 10, h - 10)},
    };
    for (const Area& a : areas)
        if (a.rect.contains(pos))
            return a.item;
    return -1;
}

void CDlgPingCang::StepLots(bool up)
{
    // Falls back to steps of 0.1 when the product gives no positive volume step. The minimum
    // volume and the position's size are passed as the bounds.
    const double step = ticket_.product.volumeStep > 0 ? ticket_.product.volumeStep : 0.1;
    const double lots = StepCloseLots(lotsEdit_->Value(), up, step, ticket_.product.minVolume, position_.lots);
    lotsEdit_->setText(QString::asprintf("%.2f", lots));
}

void CDlgPingCang::StepRange(bool up)
{
    const int range = int(platform::LeadingDouble(rangeEdit_->text()));
    const int limit = batch_ ? std::min(kBatchRangeMax, rangeLimit_) : rangeLimit_;
    // Stops at both ends: with a limit of 5, Up from 5 gives 6 and is held at 5, and Down from 0
    // stays at 0. std::clamp requires the limit not to be below 0.
    rangeEdit_->setText(QString::number(std::clamp(range + (up ? 1 : -1), 0, limit)));
}

void CDlgPingCang::RepeatSpin(int item)
{
    // Checked at every repeat, because the state can leave the input page while an arrow is still
    // held down.
    if (cycle_->state() != kCycleIdle)
        return;
    switch (item) {
    case kHitLotsUp:
    case kHitLotsDown:
        if (!batch_)
            StepLots(item == kHitLotsUp);
        break;
    case kHitRangeUp:
    case kHitRangeDown: StepRange(item == kHitRangeUp); break;
    default: return;
    }
    update();
}

void CDlgPingCang::OnTimer(int id)
{
    if (id == kFocusTimer) {
        timers_.Kill(kFocusTimer);
        rangeEdit_->setFocus();
        return;
    }
    if (id != kSpinTimer)
        return;
    // Steps whatever is under the pointer now, as mouseMoveEvent updates m_nHotItem. Dragging off
    // an arrow pauses the stepping and returning resumes it. If the button is no longer held, the
    // timer stops itself.
    if (held_)
        RepeatSpin(m_nHotItem);
    else
        timers_.Kill(kSpinTimer);
}

void CDlgPingCang::mouseMoveEvent(QMouseEvent* event)
{
    const int item = HitTest(event->position().toPoint());
    if (item != m_nHotItem) {
        m_nHotItem = item;
        update();
    }
    setCursor(item == kHitFooter && cycle_->state() != kCycleIdle ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QDialog::mouseMoveEvent(event);
}

void CDlgPingCang::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QDialog::mousePressEvent(event);
    // Tested afresh, since a press can arrive without a move before it. The arrow then steps at
    // once, and the timer adds further steps after each repeat period.
    m_nHotItem = HitTest(event->position().toPoint());
    held_ = true;
    timers_.Set(kSpinTimer, services_.timings.spinRepeatMs);
    RepeatSpin(m_nHotItem);
    if (m_nHotItem == 0)
        m_bPressed = true;
    QDialog::mousePressEvent(event);
}

void CDlgPingCang::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QDialog::mouseReleaseEvent(event);
    const int item = HitTest(event->position().toPoint());
    held_ = false;
    timers_.Kill(kSpinTimer);
    // The close box reacts to a full click: pressed on it and released on it. The flag is cleared
    // on every left release, so an old press can't complete a later one.
    const bool pressed = m_bPressed;
    m_bPressed = false;
    if (item == 0 && pressed) {
        // Hides in every state; a submitting close keeps running and is
        // still answered by its request id.
        if (Timeout())
            OnCancel();
        else
            hide();
    } else if (item == kHitFooter && cycle_->state() == kCycleResult) {
        OnCancelButton();
    }
    QDialog::mouseReleaseEvent(event);
}

void CDlgPingCang::leaveEvent(QEvent* event)
{
    // No item is hot outside the window, so a running spin timer steps nothing, and a press on the
    // close box made before leaving no longer counts.
    m_nHotItem = -1;
    m_bPressed = false;
    update();
    QDialog::leaveEvent(event);
}
