/*
 * Drives an order-entry dialog with a market page, a pending page and a modify mode. The shared
 * state is ticket_: controls, spin arrows and quotes change it through the order rule functions,
 * then SyncEdits, RefreshEditColours and update carry the result back to the window. Submitting
 * goes through submission_ to cycle_, which knows the dialog as its view and calls LayoutForState
 * when the request moves between idle, submitting and result. LayoutForState, like the page and
 * mode setters, ends in CalcLayout for positions and UpdateControls for what is shown and enabled.
 * Change ticket_ first and refresh afterwards, since the refresh methods only read it.
 */
#include "orders/gui/order_dialog.h"
#include "orders/core/order_texts.h"

#include "orders/core/order_input_rules.h"
#include "orders/core/order_inputs_file.h"
#include "orders/gui/order_window_parts.h"

#include "app/color/color_manager.h"
#include "app/common/common_helpers.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/lang/lang_public.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "platform/locale_numbers.h"
#include "platform/notice_codes.h"
#include "platform/paint/images.h"
#include "trade/hub/trade_result_texts.h"
#include "trade/hub/trading_module.h"
#include "trade/store/interface_symbol.h"
#include "trade/store/trade_data.h"
#include "ui/controls/log_font.h"

#include <QKeyEvent>
#include <QRegion>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace {

// Texts this window adds for what used to be literals.
enum : int {
    kTextLogin = 86007, kTextOpenPositionFor = 86008,
};
constexpr int kCheckBitmapKind = 19;  // the colour table's check box picture

using order_window_parts::Text;

// One index ties together kRadioIds, kRadioMessages, kRadioPendingType and radios_: 0 and 1 are
// the market sell and buy radios, 2 to 5 the pending ones. CalcLayout, UpdateSkin and
// UpdateControls use these positions directly, so a new order here has to be made in all of them.
constexpr int kRadioIds[6] = {CDlgOdd::kMarketSell, CDlgOdd::kMarketBuy, CDlgOdd::kRadioSellStop,
                              CDlgOdd::kRadioBuyStop, CDlgOdd::kRadioSellLimit, CDlgOdd::kRadioBuyLimit};
constexpr uint32_t kRadioMessages[6] = {CDlgOdd::kMsgSell, CDlgOdd::kMsgBuy, CDlgOdd::kMsgSellStop,
                                        CDlgOdd::kMsgBuyStop, CDlgOdd::kMsgSellLimit, CDlgOdd::kMsgBuyLimit};
// Pending type of each pending radio (2203..2206).
constexpr int kRadioPendingType[6] = {-1, -1, kSellStop, kBuyStop, kSellLimit, kBuyLimit};

// Spin arrows 50..57, then the inert areas, then the tabs.
struct HitRect {
    int item;
    QRect rect;
};
using order_window_parts::R;
// The order settles overlaps, because HitTest takes the first match. Items 21 and 23 share most of
// their area, so 21 wins there, and 41 covers 42, which has the same rectangle. The close box is
// not listed; the mouse handlers test it before and call it item 0.
const std::array<HitRect, 20>& HitRects()
{
    static const std::array<HitRect, 20> rects = {{
        {50, R(205, 99, 215, 109)},  {51, R(205, 110, 215, 120)}, {52, R(205, 133, 217, 143)},
        {53, R(205, 144, 217, 154)}, {54, R(206, 253, 218, 263)}, {55, R(206, 264, 218, 274)},
        {56, R(206, 287, 218, 297)}, {57, R(206, 298, 218, 308)}, {21, R(95, 99, 205, 120)},
        {22, R(95, 134, 205, 154)},  {23, R(95, 102, 205, 123)},  {24, R(95, 137, 205, 157)},
        {31, R(23, 286, 93, 310)},   {32, R(38, 320, 128, 344)},  {33, R(23, 316, 93, 340)},
        {34, R(38, 350, 128, 374)},  {41, R(353, 40, 368, 68)},   {42, R(353, 40, 368, 68)},
        {1, R(0, 0, 80, 25)},        {2, R(80, 0, 160, 25)},
    }};
    return rects;
}

// A null widget is skipped here and in Show and Enable below.
void Place(QWidget* w, int x, int y, int width, int height)
{
    if (w)
        w->setGeometry(x, y, width, height);
}

void Show(QWidget* w, bool shown)
{
    if (w)
        w->setVisible(shown);
}

void Enable(QWidget* w, bool enabled)
{
    if (w)
        w->setEnabled(enabled);
}

}  // namespace

CDlgOdd::CDlgOdd(OrderDialogServices services, QWidget* parent)
    : platform::MessageWindow<IBaseSkinDialog>(kTemplateId, parent), services_(std::move(services)),
      quotes_(services_.subscription ? *services_.subscription : noSubscription_),
      timers_([this](int id) { OnTimer(id); })
{
    // The standard caption stays: a titled dialog frame, moved by it only.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Has to come before cycle_ and submission_ are built: both are given references made from
    // these pointers, and later methods use services_.module and services_.store with no null
    // check.
    UseRunningModuleDefaults(services_.sender, services_.module, services_.store);
    cycle_ = std::make_unique<TradeRequestCycle>(OrderDialogCycleOptions(), *this, *services_.module,
                                                 *services_.sender, *services_.store, services_.timings);
    // SubmitOrder takes no arguments and works on the ticket and the cycle handed over here, so
    // cycle_ has to exist first.
    submission_ = std::make_unique<OrderSubmission>(ticket_, *cycle_, *services_.store);

    const QString face = QStringLiteral("宋体");
    struct FontSpec {
        int height, width, weight;
    } const specs[7] = {{10, 0, 700}, {13, 0, 700}, {14, 0, 700}, {12, 0, 400}, {14, 0, 400}, {14, 7, 400}, {13, 0, 400}};
    // Width is set separately because MakeLogFont takes only height and weight; index 5 asks for
    // 7, the others leave it at 0. Buttons, boxes and radios hold pointers into fonts_ through
    // m_pFont, while edits and combo boxes get a font passed to setFont. The indexes matter: 0 is
    // for quick lots, 4 for labels, buttons and edits, 5 for lists, 6 for pending radios.
    for (size_t i = 0; i < fonts_.size(); ++i) {
        LogFontRecord record = MakeLogFont(face, specs[i].height, specs[i].weight);
        record.lfWidth = specs[i].width;
        fonts_[i] = FontFromLogFont(record);
    }
    images_ = std::make_unique<OrderResultImages>();

    // The steps below write to the controls without checking for null, so the controls come first.
    CreateControls();
    setToolTip(Text(31018));
    GetConfig()->AddObserver(this);
    GetUserUsageHabit()->AddObserver(this);
    services_.store->AddObserver(this);

    // The ticket needs its page and pending type before ConfigureEdits, which takes ranges and
    // decimals from it. UpdateControls comes last because it reads the page, the captions and the
    // stop boxes together.
    ticket_.page = OrderPage::Market;
    ticket_.pendingType = PendingType::kSellLimit;
    resize(kClientWidth, kCollapsedHeight);
    ConfigureEdits();
    ReloadTexts();
    UpdateSkin();
    UpdateWindowTitle();
    UpdateControls();
}

CDlgOdd::~CDlgOdd() = default;

// Creates each control once as a child of the dialog, with its id as object name. Positions are
// left to CalcLayout and visibility to UpdateControls; clicks come back as the message given here
// and are sorted out in OnWindowMessage.
void CDlgOdd::CreateControls()
{
    auto combo = [this](int id) {
        auto* c = new CTradeComboboxEx(this);
        c->setObjectName(QString::number(id));
        c->setFont(fonts_[5]);
        c->SetDropDown(1);
        // Sorting stays off because rows have a meaning: ticket_.expiryIndex is simply the row in
        // the expiry list, in the order ReloadTexts adds the texts.
        c->SetAutoSort(0);
        c->SetReadOnly(1);
        return c;
    };
    pendingTypeList_ = combo(kPendingTypeList);
    productList_ = combo(kProductList);
    expiryList_ = combo(kExpiryList);
    expiryList_->SetSelChangeHandler([this](int index) {
        ticket_.expiryIndex = index;
    });
    pendingTypeList_->SetSelChangeHandler([this](int index) { OnPendingType(index); });
    productList_->SetSelChangeHandler([this](int) { OnProductSelChange(); });

    auto png = [this](int id, uint32_t message, const QString& caption) {
        return MakeActionButton(this, id, message, caption, &fonts_[4]);
    };
    // These captions last until LoadProduct replaces them with the product's own from
    // QuickLotLabels.
    static const char* const kDefaultLots[kQuickLotSlots] = {"0.1", "0.5", "1", "2", "10"};
    for (int i = 0; i < kQuickLotSlots; ++i) {
        // Ids and messages run on from their first value, and OnWindowMessage gets the slot back
        // by subtraction: kMsgQuickLot0 + 3 is slot 3, the button first captioned 2.
        quickLots_[size_t(i)] = png(kQuickLot0 + i, kMsgQuickLot0 + uint32_t(i), QString::fromLatin1(kDefaultLots[i]));
        quickLots_[size_t(i)]->m_pFont = &fonts_[0];
    }
    toggle_ = png(kToggleStops, kMsgToggleStops, QString());
    submit_ = png(kSubmit, kMsgSubmit, Text(23711));
    // login_ and status_ share the id kSubmit with submit_, so they get object names of their own
    // and differ by their message. Control(kSubmit) returns submit_ only.
    login_ = png(kSubmit, kMsgLogin, Text(kTextLogin));
    login_->setObjectName(QStringLiteral("login"));
    second_ = png(kSecond, kMsgSecond, Text(23714));
    status_ = png(kSubmit, kMsgStatus, TradeRequestCycle::StatusFrames()[0]);
    status_->setObjectName(QStringLiteral("status"));

    auto check = [this](int id, uint32_t message) {
        auto* c = new CMySkinCheckBox(this);
        c->Create(QString(), QRect(), this, id, message);
        c->setObjectName(QString::number(id));
        c->m_pFont = &fonts_[4];
        c->m_crDisabledText = RGB(0x80, 0x80, 0x80);
        return c;
    };
    stopLossBox_ = check(kStopLossBox, kMsgStopLossBox);
    takeProfitBox_ = check(kTakeProfitBox, kMsgTakeProfitBox);
    pointsBox_ = check(kPointsBox, kMsgPointsBox);
    pointsBox_->setEnabled(false);

    for (size_t i = 0; i < radios_.size(); ++i) {
        auto* r = new CMySkinRadioButton(this);
        r->Create(QString(), QRect(), this, kRadioIds[i], kRadioMessages[i]);
        r->setObjectName(QString::number(kRadioIds[i]));
        r->m_bLeftText = true;
        r->m_crText = r->m_crDisabledText = RGB(0xDD, 0xDD, 0xDD);
        r->m_pFont = i < 2 ? &fonts_[4] : &fonts_[6];
        const int images[4] = {463, 464, 461, 462};
        for (size_t s = 0; s < 4; ++s)
            r->m_stateImages[s] = paint::LoadPngResource(images[s]);
        radios_[i] = r;
    }

    auto edit = [this](OrderEdit id) {
        auto* e = new CTradeEdit2(this);
        e->setObjectName(QString::number(int(id)));
        e->setFont(fonts_[4]);
        ConnectEdit(e, id);
        return e;
    };
    priceEdit_ = edit(OrderEdit::BandOrPrice);
    lotsEdit_ = edit(OrderEdit::Lots);
    stopLossEdit_ = edit(OrderEdit::StopLoss);
    takeProfitEdit_ = edit(OrderEdit::TakeProfit);
    // The focus rules work on ticket_ alone; SyncEdits then brings any text they changed into the
    // edit.
    for (OrderEdit stop : {OrderEdit::StopLoss, OrderEdit::TakeProfit}) {
        Edit(stop)->SetFocusHandlers(
            [this, stop] {
                OnStopEditSetFocus(ticket_, stop);
                SyncEdits();
            },
            [this, stop] {
                OnStopEditKillFocus(ticket_, stop);
                SyncEdits();
                update();
            });
    }
    // Keys go to the focused edit and not to the dialog, so a filter is needed for eventFilter to
    // see the arrows and Enter first.
    for (CTradeEdit2* e : {priceEdit_, lotsEdit_, stopLossEdit_, takeProfitEdit_})
        e->installEventFilter(this);
}

// Typed text goes into ticket_, OnEditChanged applies the rules, and SyncEdits writes back
// whatever they changed in this or another edit.
void CDlgOdd::ConnectEdit(CTradeEdit2* edit, OrderEdit id)
{
    QObject::connect(edit, &QLineEdit::textChanged, this, [this, id](const QString& text) {
        // setText emits textChanged as well. Without this test each write from SyncEdits would
        // count as typing and run OnEditChanged again.
        if (syncing_)
            return;
        ticket_.EditText(id) = text;
        OnEditChanged(ticket_, id);
        SyncEdits();
        RefreshEditColours();
        update();
    });
}

// The ticket's texts into the edits, without echoing them back.
void CDlgOdd::SyncEdits()
{
    // The earlier value is restored, not simply false, so that a nested call does not lift the
    // guard while an outer one is still writing.
    const bool was = syncing_;
    syncing_ = true;
    for (OrderEdit id : {OrderEdit::BandOrPrice, OrderEdit::Lots, OrderEdit::StopLoss, OrderEdit::TakeProfit}) {
        CTradeEdit2* e = Edit(id);
        // Equal texts are left alone because setText moves the cursor to the end, which would
        // disturb typing in the middle of a number.
        if (e->text() != ticket_.EditText(id))
            e->setText(ticket_.EditText(id));
    }
    syncing_ = was;
}

// Ranges and decimals depend on ticket_, so this has to run again after a change of product, page,
// modify mode or stop box. The texts follow once the new ranges are set.
void CDlgOdd::ConfigureEdits()
{
    for (OrderEdit id : {OrderEdit::BandOrPrice, OrderEdit::Lots, OrderEdit::StopLoss, OrderEdit::TakeProfit}) {
        const EditFormat f = InputFormat(ticket_, id);
        Edit(id)->SetRange(f.minimum, f.maximum, f.decimals);
    }
    SyncEdits();
}

CTradeEdit2* CDlgOdd::Edit(OrderEdit edit) const
{
    switch (edit) {
    case OrderEdit::BandOrPrice: return priceEdit_;
    case OrderEdit::Lots: return lotsEdit_;
    case OrderEdit::StopLoss: return stopLossEdit_;
    case OrderEdit::TakeProfit: return takeProfitEdit_;
    }
    return nullptr;
}

// Null when the id belongs to none of the six radios; Control passes that null on.
CMySkinRadioButton* CDlgOdd::Radio(int id) const
{
    for (size_t i = 0; i < radios_.size(); ++i)
        if (kRadioIds[i] == id)
            return radios_[i];
    return nullptr;
}

// Looks a control up by its id. Quick-lot ids are checked as a range, and what is left goes to
// Radio, so an unknown id gives null.
QWidget* CDlgOdd::Control(int id) const
{
    switch (id) {
    case kPendingTypeList: return pendingTypeList_;
    case kProductList: return productList_;
    case kExpiryList: return expiryList_;
    case kToggleStops: return toggle_;
    case kStopLossBox: return stopLossBox_;
    case kTakeProfitBox: return takeProfitBox_;
    case kPointsBox: return pointsBox_;
    case kSubmit: return submit_;
    case kSecond: return second_;
    case int(OrderEdit::BandOrPrice): return priceEdit_;
    case int(OrderEdit::Lots): return lotsEdit_;
    case int(OrderEdit::StopLoss): return stopLossEdit_;
    case int(OrderEdit::TakeProfit): return takeProfitEdit_;
    default: break;
    }
    if (id >= kQuickLot0 && id < kQuickLot0 + kQuickLotSlots)
        return quickLots_[size_t(id - kQuickLot0)];
    return Radio(id);
}

const QFont& CDlgOdd::Font(FontKind kind) const
{
    switch (kind) {
    case kTabFont: return fonts_[1];
    case kTitleFont: return fonts_[2];
    case kSmallFont: return fonts_[3];
    case kLabelFont: break;
    }
    return fonts_[4];
}

// A callback in services_ wins over the process-wide login state. LanguageCode follows the same
// pattern with the module's language.
bool CDlgOdd::IsGuest() const
{
    if (services_.isGuest)
        return services_.isGuest();
    return GetState()->m_bGuestLogin.load() != 0;
}

int CDlgOdd::LanguageCode() const
{
    return services_.languageCode ? services_.languageCode() : TradingModule().languageCode;
}

COLORREF CDlgOdd::Entry(int id) const { return GetColorManager()->GetColor(id); }

// ---- product and quotes

void CDlgOdd::LoadProduct(const QMR7_DATA_SYMBOL& symbol)
{
    symbolId_ = symbol.id;
    // Fills ticket_.product, on which the rest of this method depends: the quote subscription, the
    // edit formats, the quick-lot captions and the layout.
    LoadProductRules(ticket_, symbol, *services_.store);
    // The product stays chosen in the list, found again by its symbol id; a
    // product the list does not offer leaves it without a selection.
    int row = -1;
    // The test on row ends the search at the first match. Without a match row stays -1, which
    // clears the selection.
    for (int i = 0; i < productList_->GetCount() && row < 0; ++i)
        if (productList_->GetItemData(i) == int(symbol.id))
            row = i;
    productList_->SetCurSel(row);
    // Stops entered for the previous product are dropped before the new product's formats and
    // prices come in.
    ClearStops(ticket_);
    // Follow first, then copy the quote, so that the pending default price and the Recompute below
    // already work with the new product's prices.
    quotes_.FollowProduct(ticket_.product.quoteCodeId);
    quotes_.CopyChosenQuote(ticket_);
    ConfigureEdits();
    const auto labels = QuickLotLabels(ticket_.product);
    // An empty caption marks an unused slot: UpdateControls hides a quick-lot button that has
    // none.
    for (int i = 0; i < kQuickLotSlots; ++i)
        quickLots_[size_t(i)]->setWindowTitle(labels[size_t(i)]);
    if (!ticket_.IsMarket())
        SetDefaultPendingPrice(ticket_);
    Recompute(ticket_, kRefreshBandRange | kRefreshPendingBands | kRefreshStopHints | kRefreshProfits);
    SyncEdits();
    CalcLayout();
    RefreshEditColours();
    update();
}

void CDlgOdd::OnMarketData(const ProductQuote& quote)
{
    // The hub names the quote by its symbol; the dialog keys products by
    // their code after the alias table, as LoadProductRules does.
    const std::string code =
        GetNameAfterSlash(QString::fromStdString(services_.store->MapCodeAlias(quote.product))).toStdString();
    // When this returns false, nothing on the window has to change and the repaint is skipped.
    if (quotes_.OnMarketData(ticket_, &quote, code)) {
        SyncEdits();
        RefreshEditColours();
        // Only what a quote changes: the prices and band row, the price
        // hint, the stop hints and the profit line.
        QRegion changed(93, 69, 275, 61);
        // QRect takes width and height. These areas repeat the rows set in CalcLayout: the price
        // edit is at y 102 and 21 high, and the stop edits run from 253 to 287 + 20 = 307, which
        // is 253 + 54. Move them together, or changed prices will not be repainted.
        changed += QRect(231, 102, 166, 21);
        if (expanded_) {
            changed += QRect(226, 253, 70, 54);
            changed += QRect(23, 352, width() - 23, 24);
        }
        update(changed);
    }
}

// Changes the page and nothing more. SwitchTab, used for a click on a tab, also brings back the
// remembered inputs and sets the default pending price.
void CDlgOdd::SetPage(OrderPage page)
{
    ticket_.page = page;
    ConfigureEdits();
    CalcLayout();
    UpdateControls();
}

// Modify mode forces the pending page; leaving the mode keeps whatever page is set. The order id
// is kept for the window title.
void CDlgOdd::SetModify(bool modify, uint32_t orderId)
{
    ticket_.modify = modify;
    modifyOrderId_ = orderId;
    if (modify)
        ticket_.page = OrderPage::Pending;
    ConfigureEdits();
    CalcLayout();
    UpdateWindowTitle();
    UpdateControls();
}

QString CDlgOdd::FailureText() const { return FormatTradeError(resultCode_); }

// Puts up the result page from given values. LayoutForState replaces the code and the success flag
// with the cycle's own if cycle_ itself stands at a result; otherwise the values set here hold.
// resultKind_ is not set here.
void CDlgOdd::ShowResult(int resultCode, bool success)
{
    resultCode_ = resultCode;
    successPage_ = success;
    ticket_.requestState = OrderRequestState::ResultPage;
    LayoutForState(kCycleResult);
}

// ---- visibility, layout, captions, skin

void CDlgOdd::UpdateControls()
{
    // Everything is worked out anew from the request state, the page, modify mode, expanded_ and
    // the stop boxes. Callers change those first and need not undo what an earlier state hid or
    // disabled.
    const int state = int(ticket_.requestState);
    const bool market = ticket_.IsMarket();
    const bool modify = ticket_.modify;
    const bool idle = state == kCycleIdle, submitting = state == kCycleSubmitting, result = state == kCycleResult;
    const bool sl = stopLossBox_->m_nCheck != 0, tp = takeProfitBox_->m_nCheck != 0;

    for (CPngButtonEx* b : quickLots_) {
        if (result)
            b->hide();
        else
            b->setVisible(!b->windowTitle().isEmpty());
    }
    // The list stays hidden; the four pending radios choose the type.
    Show(pendingTypeList_, false);
    Enable(pendingTypeList_, !idle || market ? false : pendingTypeList_->isEnabled());
    UpdateActionButtons();
    UpdateSubmitButtonImage();

    Show(toggle_, !result);
    Enable(toggle_, idle);
    Show(productList_, !result && !modify);
    Enable(productList_, idle);
    Show(radios_[0], (idle || submitting) && market);
    Show(radios_[1], (idle || submitting) && market);
    Enable(radios_[0], idle && market && !modify);
    Enable(radios_[1], idle && market && !modify);
    for (size_t i = 2; i < radios_.size(); ++i) {
        Show(radios_[i], !result && !market);
        Enable(radios_[i], idle || (!submitting && !result));
    }
    Show(priceEdit_, !result && !market);
    Enable(priceEdit_, idle);
    Show(lotsEdit_, !result);
    Enable(lotsEdit_, idle && !modify);
    Show(expiryList_, !result && !market);
    Enable(expiryList_, idle && !modify);
    for (CPngButtonEx* b : quickLots_)
        b->EnableButton(idle && !modify);
    Enable(stopLossBox_, idle);
    Enable(takeProfitBox_, idle);
    // A stop edit takes input only while its box is checked, and then only when no request is
    // under way or shown.
    Enable(stopLossEdit_, idle && sl);
    Enable(takeProfitEdit_, idle && tp);
    Enable(pointsBox_, idle && (sl || tp));
    Show(pointsBox_, false);
    // Has to follow the Enable calls above, because in modify mode it turns all the radios back on
    // and tells them apart by look alone.
    ApplyRadioLooks();
    if (!result) {
        Show(stopLossBox_, expanded_);
        Show(takeProfitBox_, expanded_);
        Show(stopLossEdit_, expanded_);
        Show(takeProfitEdit_, expanded_);
    } else {
        for (QWidget* w : std::initializer_list<QWidget*>{stopLossBox_, takeProfitBox_, stopLossEdit_, takeProfitEdit_}) {
            w->hide();
            w->setEnabled(false);
        }
        for (QWidget* w : std::initializer_list<QWidget*>{toggle_, productList_, radios_[0], radios_[1], priceEdit_,
                                                          lotsEdit_})
            w->setEnabled(false);
    }
    update();
}

// Modify mode: every radio shows its locked look, its window stays enabled.
void CDlgOdd::ApplyRadioLooks()
{
    // The look is 0 or 1 for unchecked or checked, plus 2 in modify mode: a checked radio of an
    // order being modified gets 1 + 2 = 3. A radio already in the right state is not repainted.
    for (CMySkinRadioButton* r : radios_) {
        const int checked = r->IsChecked() ? 1 : 0;
        const int state = checked + (ticket_.modify ? 2 : 0);
        if (r->m_nState != state) {
            r->m_nState = state;
            r->update();
        }
        if (ticket_.modify)
            r->setEnabled(true);
    }
}

// Picks the bottom buttons for the current state. Idle, a success and a failure show two buttons
// with differing captions; submitting and a time-out show only the status button. It reads
// successPage_, resultCode_ and resultKind_, so LayoutForState has to store those before this
// runs.
void CDlgOdd::UpdateActionButtons()
{
    const int state = int(ticket_.requestState);
    bool first = true, second = true, status = false, statusEnabled = false;
    if (state == kCycleIdle) {
        SetActionButtonTexts(Text(23711), Text(23714));
    } else if (state == kCycleSubmitting) {
        first = second = false;
        status = true;
        SetActionButtonTexts(Text(23711), Text(23714));
        SetStatusText(TradeRequestCycle::StatusFrames()[0]);
    } else if (successPage_) {
        if (resultKind_ == kRequestModifyOrder) {
            // The first word of the caption (its first two characters in Chinese).
            const QString view = Text(61533);
            SetActionButtonTexts(view.contains(QLatin1Char(' ')) ? view.section(QLatin1Char(' '), 0, 0) : view.left(2),
                                 Text(61539));
        }
        else
            SetActionButtonTexts(Text(61542), Text(resultKind_ == kRequestPendingOrder ? 61545 : 61533));
    } else if (resultCode_ == kResultTimeout) {
        // This is the one case where the status button can be clicked; its message then leaves the
        // result page through cycle_. While submitting it only displays text.
        first = second = false;
        status = statusEnabled = true;
        SetStatusText(Text(23711));
    } else {
        SetActionButtonTexts(Text(kTextBack), Text(61539));
    }
    // Repeated from UpdateControls because this method is also part of the cycle's view interface
    // and can be called without it.
    if (state == kCycleResult)
        for (CPngButtonEx* b : quickLots_)
            b->hide();
    // A guest session offers the login button alone.
    const bool guest = IsGuest();
    Show(submit_, first && !guest);
    Show(second_, second && !guest);
    Show(status_, status && !guest);
    Show(login_, guest);
    Enable(submit_, true);
    Enable(second_, true);
    Enable(status_, statusEnabled);
}

// The picture shows the side of the order only while idle, for example 121 for a buy and 122 for a
// sell on the dark skin. In the other states it is neutral.
void CDlgOdd::UpdateSubmitButtonImage()
{
    const bool light = GetColorManager()->m_nSkin == 1;
    int id = light ? 640 : 645;
    if (ticket_.requestState == OrderRequestState::Idle)
        id = ticket_.IsBuying() ? (light ? 119 : 121) : (light ? 120 : 122);
    // Saves loading the same picture again. UpdateSkin sets submitImage_ to 0 first so that this
    // test cannot hold back a reload.
    if (id == submitImage_)
        return;
    submitImage_ = id;
    for (CPngButtonEx* b : {submit_, login_}) {
        b->m_image.SetImage(id, 3, 1);
        b->update();
    }
}

void CDlgOdd::SetActionButtonTexts(const QString& first, const QString& second)
{
    submit_->setWindowTitle(first);
    submit_->update();
    // On a result page with kResultNoMoney, and only for an account that is not a demo, the second
    // button gets a caption of its own in place of the one passed in, and depositMode_ becomes
    // 100. Other calls set it back to 0, so requestState and resultCode_ must be current
    // beforehand.
    const bool deposit = ticket_.requestState == OrderRequestState::ResultPage && resultCode_ == kResultNoMoney &&
                         !services_.module->IsDemoAccount();
    depositMode_ = deposit ? 100 : 0;
    second_->setWindowTitle(deposit ? Text(7072) : second);
    second_->update();
}

void CDlgOdd::LayoutForState(int state)
{
    // The clamp keeps the cast inside the three states: 5 becomes 2, -1 becomes 0.
    ticket_.requestState = OrderRequestState(std::clamp(state, 0, 2));
    // cycle_ is still null while the cycle is being constructed with this dialog as its view,
    // hence the first test. The result is copied before UpdateControls, which chooses captions
    // from it.
    if (cycle_ && cycle_->state() == kCycleResult && state == kCycleResult) {
        resultCode_ = cycle_->resultCode();
        successPage_ = cycle_->success();
        resultKind_ = cycle_->resultKind();
    }
    CalcLayout();
    UpdateControls();
}

void CDlgOdd::SetStatusText(const QString& text)
{
    statusText_ = text;
    status_->setWindowTitle(text);
    status_->update();
}

// Redoes only the parts named by the flags, ranges or layout; the visible and enabled states are
// refreshed either way.
void CDlgOdd::RefreshInputs(bool quickLots, bool stopRanges)
{
    if (stopRanges)
        ConfigureEdits();
    if (quickLots)
        CalcLayout();
    UpdateControls();
}

void CDlgOdd::resizeEvent(QResizeEvent* event)
{
    IBaseSkinDialog::resizeEvent(event);
    // The close box sticks to the top right corner, 15 by 15 pixels, so it is set again at each
    // resize.
    m_rcClose = paint::Rect(width() - 20, 3, width() - 5, 18);
    // A resize can arrive before the controls exist. priceEdit_ answers for all of them, since the
    // lists, buttons, boxes and radios are created before it.
    if (priceEdit_)
        CalcLayout();
}

// Most positions are fixed; the bottom buttons hang on width and height, so they move down by
// themselves when the stop rows open.
void CDlgOdd::CalcLayout()
{
    const int w = width(), h = height();
    Place(stopLossBox_, 23, 252, 70, 24);
    Place(takeProfitBox_, 23, 286, 70, 24);
    Place(pointsBox_, 38, 320, 90, 24);
    Place(takeProfitEdit_, 96, 287, 110, 20);
    Place(stopLossEdit_, 96, 253, 110, 20);
    // Before a product is known all slots are laid out. Afterwards only quickLotCount of them get
    // a place and the rest an empty rectangle. Slots are 33 apart and 28 wide, so the fifth starts
    // at 95 + 33 * 4 = 227.
    const int presets = ticket_.product.known ? ticket_.product.quickLotCount : kQuickLotSlots;
    for (int i = 0; i < kQuickLotSlots; ++i) {
        if (i < presets)
            Place(quickLots_[size_t(i)], 95 + 33 * i, 164, 28, 12);
        else
            quickLots_[size_t(i)]->setGeometry(QRect());
    }
    Place(radios_[2], 295, 74, 52, 18);  // 2203
    Place(radios_[3], 348, 74, 52, 18);  // 2204
    Place(radios_[4], 136, 74, 52, 18);  // 2205
    Place(radios_[5], 189, 74, 52, 18);  // 2206
    if (!ticket_.IsMarket()) {
        Place(pendingTypeList_, 93, 69, 125, 28);
        pendingTypeList_->hide();
        Place(toggle_, 362, 185, 25, 22);
    } else {
        Place(expiryList_, 93, 185, 125, 28);
        Place(productList_, 93, 40, 250, 28);
        Place(radios_[0], 93, 69, 55, 24);
        Place(radios_[1], 238, 69, 55, 24);
        Place(toggle_, 362, 171, 25, 22);
    }
    Place(expiryList_, 93, 185, 125, 28);
    Place(productList_, 93, 40, 250, 28);
    // The edits end where the spin arrows in HitRects begin: 95 + 110 = 205 here, 96 + 110 = 206
    // for the stop edits. The arrows are hit areas and not widgets, so moving an edit means moving
    // its rectangles too.
    Place(priceEdit_, 95, 102, 110, 21);
    Place(lotsEdit_, 95, 137, 110, 20);
    // Two buttons, each 130 wide, leave a gap of 20 around the middle: the first ends at w / 2 -
    // 10 and the second starts at w / 2 + 10. login_ stands alone and is centred by half its
    // width, 65.
    Place(submit_, w / 2 - 140, h - 35, 130, 28);
    Place(second_, w / 2 + 10, h - 35, 130, 28);
    Place(login_, w / 2 - 65, h - 35, 130, 28);
    Place(status_, w / 2 - 60, h - 40, 130, 28);
}

void CDlgOdd::UpdateWindowTitle()
{
    if (ticket_.modify) {
        // The whole modify text: cutting it at a character count garbles
        // other wordings.
        setWindowTitle(Text(46201) + QStringLiteral(" #") + QString::number(modifyOrderId_));
        return;
    }
    const QString title = Text(46207);
    setWindowTitle(LanguageCode() == 1 ? Text(kTextOpenPositionFor) + title : title);
}

void CDlgOdd::ReloadTexts()
{
    // Comes first because notSetText, used for the stop edits below, is part of the ticket's own
    // texts.
    ticket_.ReloadTexts();
    for (size_t i = 0; i < radios_.size(); ++i) {
        radios_[i]->setWindowTitle(Text(kRadioIds[i] == kMarketBuy || kRadioIds[i] == kRadioBuyStop ||
                                                 kRadioIds[i] == kRadioBuyLimit
                                             ? 12033
                                             : 12036));
        radios_[i]->update();
    }
    stopLossBox_->setWindowTitle(Text(46162));
    takeProfitBox_->setWindowTitle(Text(46165));
    pointsBox_->setWindowTitle(Text(46168));
    login_->setWindowTitle(Text(kTextLogin));
    UpdateWindowTitle();
    // The row is read before the list is cleared and set again afterwards. With no selection the
    // ticket's index is used if it is 0 or 1, else row 0: a ticket index of 1 gives row 1, an
    // index of -1 gives row 0.
    const int selection = expiryList_->GetCurSel();
    expiryList_->clear();
    expiryList_->AddString(Text(62512));
    expiryList_->AddString(Text(62515));
    expiryList_->SetCurSel(selection < 0 ? (ticket_.expiryIndex >= 0 && ticket_.expiryIndex < 2 ? ticket_.expiryIndex : 0)
                                         : selection);
    if (pendingTypeList_->GetCount() == 0)
        for (int id : {46216, 46219, 46222, 46225})
            pendingTypeList_->AddString(Text(id));
    for (OrderEdit stop : {OrderEdit::StopLoss, OrderEdit::TakeProfit}) {
        const bool checked = StopBox(stop == OrderEdit::TakeProfit)->m_nCheck != 0;
        // An unchecked stop shows the not-set text, which has to follow the language. A checked
        // one holds a number and is left alone.
        if (!checked) {
            ticket_.EditText(stop) = ticket_.notSetText;
            Edit(stop)->setEnabled(false);
        }
    }
    SyncEdits();
    UpdateActionButtons();
    update();
}

void CDlgOdd::UpdateSkin()
{
    const bool light = GetColorManager()->m_nSkin == 1;
    const COLORREF back = Entry(CLR_ORDER_BACK), text = Entry(CLR_ORDER_TEXT);
    for (size_t i = 0; i < radios_.size(); ++i) {
        CMySkinRadioButton* r = radios_[i];
        r->m_crBack = back;
        r->m_crText = text;
        r->m_crDisabledText = RGB(255, 255, 255);
        // Only the two market radios get a highlight of their own. For the pending ones it equals
        // the background, so it does not show.
        r->m_crHighlight = i == 0 ? Entry(CLR_ORDER_8) : i == 1 ? Entry(CLR_ORDER_7) : back;
        if (i >= 2)
            r->m_crDisabledText = text;
        r->update();
    }
    // The colour table's check picture on the light skin, bitmap 635 on the dark one.
    const QImage checks = UncheckedFirstCheckImages(
        light ? paint::LoadImageFile(GetColorManager()->GetSkinBitmapPath(kCheckBitmapKind))
              : paint::LoadBitmapResource(635));
    for (CMySkinCheckBox* c : {stopLossBox_, takeProfitBox_, pointsBox_}) {
        c->m_crBack = c->m_crBackColor = back;
        c->m_crText = c->m_crTextColor = text;
        c->m_checkImages.Create(checks, 14, 14, paint::kKeyMagenta);
        c->update();
    }
    for (CPngButtonEx* b : quickLots_) {
        b->m_crBack = Entry(CLR_NOTICE_BACK);
        b->m_image.SetImage(light ? 586 : 637, 3, 1);
        b->update();
    }
    status_->m_image.SetImage(light ? 640 : 645, 3, 1);
    // Forces the picture to be loaded again even if its number comes out the same.
    submitImage_ = 0;
    UpdateSubmitButtonImage();
    second_->m_image.SetImage(light ? 641 : 644, 3, 1);
    for (CPngButtonEx* b : {submit_, login_, status_, second_}) {
        b->m_crText = light ? RGB(0, 0, 0) : RGB(255, 255, 255);
        b->m_crBack = back;
        b->update();
    }
    // OnToggleStops chooses the picture by the same rule, so a change of these ids belongs in both
    // places.
    toggleImage_ = expanded_ ? (light ? 692 : 691) : (light ? 694 : 693);
    toggle_->m_image.SetImage(toggleImage_, 3, 1);
    toggle_->m_crBack = back;
    toggle_->update();
    productList_->SetSkin(1);
    expiryList_->SetSkin(1);
    productList_->SetSkin(light ? 1 : 0);
    expiryList_->SetSkin(light ? 1 : 0);
    for (CTradeEdit2* e : {priceEdit_, lotsEdit_, stopLossEdit_, takeProfitEdit_})
        ApplyEditPalette(e);
    // Runs after ApplyEditPalette so that the red of an out-of-range value is the last colour set.
    RefreshEditColours();
    update();
}

// Opens or closes the stop rows. expanded_ flips first, since the height, the picture and
// UpdateControls all follow it. A guest's click counts as handled but changes nothing.
platform::LRESULT CDlgOdd::OnToggleStops()
{
    if (IsGuest())
        return 1;
    expanded_ = !expanded_;
    resize(kClientWidth, expanded_ ? kExpandedHeight : kCollapsedHeight);
    const bool light = GetColorManager()->m_nSkin == 1;
    toggleImage_ = expanded_ ? (light ? 692 : 691) : (light ? 694 : 693);
    toggle_->m_image.SetImage(toggleImage_, 3, 1);
    toggle_->m_crBack = Entry(CLR_ORDER_BACK);
    toggle_->update();
    UpdateControls();
    return 1;
}

// ---- out-of-range colouring

bool CDlgOdd::IsEditOutOfRange(OrderEdit edit) const
{
    // The submission's own rule, so what is drawn red is what is refused.
    return IsOrderInputOutOfRange(ticket_, *services_.store, edit);
}

// Colours the price and the two stops; the lots edit is left out.
void CDlgOdd::RefreshEditColours()
{
    for (OrderEdit id : {OrderEdit::BandOrPrice, OrderEdit::StopLoss, OrderEdit::TakeProfit})
        Edit(id)->SetTextColor(IsEditOutOfRange(id) ? RGB(255, 0, 0) : RGB(0, 0, 0));
}

// ---- notices, messages, keys

void CDlgOdd::OnDataNotice(int code, intptr_t lParam)
{
    namespace n = platform::notice;
    switch (code) {
    case n::TradeSymbolUpdated: {
        const int selected = productList_->GetItemData(productList_->GetCurSel());
        const QMR7_DATA_SYMBOL* symbol = GetInterfaceSymbol()->Find(uint32_t(lParam));
        // The chosen product's own symbol has changed, so it is loaded again, which also clears
        // its stops. A negative value means that nothing is chosen.
        if (selected >= 0 && intptr_t(selected) == lParam && symbol) {
            LoadProduct(*symbol);
            ReloadTexts();
        } else if (symbol && symbol->type == 2 && symbol->Enable == 1) {
            // Another symbol that now has type 2 and is enabled goes into the product list,
            // provided the store knows a product for its name.
            if (const TradeProduct* p = services_.store->GetProductOfSymbol(symbol->Name))
                AddTradableProduct(p->code.toStdString());
        } else {
            ReloadTexts();
        }
        break;
    }
    case n::TradeSymbolAdded:
    case n::TradeSymbolDeleted:
    case n::TradingTimeAdded:
    case n::HolidayUpdated:
    case n::HolidayAdded:
    case n::HolidayDeleted: ReloadTexts(); break;
    case n::ThemeChanged: update(); break;
    default: break;
    }
}

// Takes notices and the messages the controls were created with. It returns 1 for a control
// message it handled, and 0 for a notice or an unknown message.
platform::LRESULT CDlgOdd::OnWindowMessage(const platform::WindowMessage& m)
{
    const uint32_t id = m.message;
    if (id == platform::msg::Notify) {
        OnDataNotice(int(m.wParam), m.lParam);
        return 0;
    }
    if (id == kMsgToggleStops)
        return OnToggleStops();
    if (id == kMsgSubmit) {
        OnSubmit();
        return 1;
    }
    if (id == kMsgBuy || id == kMsgSell) {
        OnDirection(id == kMsgBuy);
        return 1;
    }
    for (size_t i = 2; i < radios_.size(); ++i)
        if (id == kRadioMessages[i]) {
            OnPendingType(kRadioPendingType[i]);
            return 1;
        }
    if (id == kMsgStopLossBox || id == kMsgTakeProfitBox) {
        OnStopBox(id == kMsgTakeProfitBox);
        return 1;
    }
    if (id >= kMsgQuickLot0 && id < kMsgQuickLot0 + kQuickLotSlots) {
        // A quick lot takes the same path as typed lots: the rules run through OnEditChanged, then
        // the edit is updated. When it is not applied nothing is redrawn.
        if (ApplyQuickLot(ticket_, int(id - kMsgQuickLot0))) {
            OnEditChanged(ticket_, OrderEdit::Lots);
            SyncEdits();
            update();
        }
        return 1;
    }
    // On the result page the second button belongs to the cycle. This test has to stand before the
    // plain one below, which just hides the window.
    if (id == kMsgSecond && ticket_.requestState == OrderRequestState::ResultPage) {
        cycle_->LeaveResultPage(CycleExit::SecondButton);
        return 1;
    }
    if (id == kMsgSecond) {
        hide();
        return 1;
    }
    if (id == kMsgLogin) {
        cycle_->LeaveResultPage(CycleExit::LoginButton);
        return 1;
    }
    if (id == kMsgStatus) {
        cycle_->LeaveResultPage(CycleExit::StatusButton);
        return 1;
    }
    return 0;
}

bool CDlgOdd::event(QEvent* e)
{
    if (AcceptShortcutOverride(e))
        return true;
    return platform::MessageWindow<IBaseSkinDialog>::event(e);
}

// Sets both radios itself because SwitchTab also calls it, without a click. OnInputChanged returns
// the parts that depend on the direction and Recompute refreshes just those.
void CDlgOdd::OnDirection(bool buy)
{
    ticket_.buy = buy;
    radios_[0]->SetCheck(!buy);
    radios_[1]->SetCheck(buy);
    Recompute(ticket_, OnInputChanged(ticket_, OrderInputEvent::Direction));
    UpdateSubmitButtonImage();
    SyncEdits();
    RefreshEditColours();
    update();
}

void CDlgOdd::OnPendingType(int type)
{
    // Relies on kBuyLimit being the lowest and kSellStop the highest type. It also rejects the -1
    // that kRadioPendingType holds for the market radios.
    if (type < PendingType::kBuyLimit || type > PendingType::kSellStop)
        return;
    ticket_.pendingType = type;
    for (size_t i = 2; i < radios_.size(); ++i)
        radios_[i]->SetCheck(kRadioPendingType[i] == type);
    // A change of type replaces the price in the edit with the default for that type. It runs
    // before Recompute so that the dependent values start from the new price.
    SetDefaultPendingPrice(ticket_);
    Recompute(ticket_, OnInputChanged(ticket_, OrderInputEvent::Direction));
    UpdateSubmitButtonImage();
    SyncEdits();
    ApplyRadioLooks();
    RefreshEditColours();
    update();
}

// Takes the box's current m_nCheck as the choice. The ranges are set again afterwards because
// ConfigureEdits reads the ticket that SetStopChecked has just changed.
void CDlgOdd::OnStopBox(bool takeProfit)
{
    CMySkinCheckBox* box = StopBox(takeProfit);
    const OrderEdit edit = takeProfit ? OrderEdit::TakeProfit : OrderEdit::StopLoss;
    SetStopChecked(ticket_, edit, box->m_nCheck != 0);
    Edit(edit)->setEnabled(box->m_nCheck != 0 && ticket_.IsIdle());
    pointsBox_->setEnabled(IsPointsBoxEnabled(ticket_));
    ConfigureEdits();
    RefreshEditColours();
    update();
}

void CDlgOdd::OnSubmit()
{
    // Refused and PutAway both bring a message, and PutAway hides the dialog once it has been
    // shown. For other outcomes nothing is done here; the cycle changes the page through
    // LayoutForState.
    const SubmitOutcome outcome = submission_->SubmitOrder();
    if (outcome.step == SubmitStep::Refused || outcome.step == SubmitStep::PutAway) {
        if (services_.showMessage)
            services_.showMessage(outcome.message);
        else
            TradeModuleUi().ShowMessageBox(outcome.message.text);
    }
    if (outcome.step == SubmitStep::PutAway)
        hide();
}

void CDlgOdd::keyPressEvent(QKeyEvent* event)
{
    // Enter does what a click on the first button does, on the result page too. While an order is
    // being submitted the key is swallowed, so it cannot submit again.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (ticket_.requestState != OrderRequestState::Submitting)
            platform::SendWindowMessage(this, kMsgSubmit);
        return;
    }
    IBaseSkinDialog::keyPressEvent(event);
}

// Up and Down step the focused edit, then the edit handles them as usual.
bool CDlgOdd::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            for (OrderEdit id : {OrderEdit::BandOrPrice, OrderEdit::Lots, OrderEdit::StopLoss, OrderEdit::TakeProfit})
                if (watched == Edit(id)) {
                    // 38 and 40 are the Windows virtual key codes for Up and Down, which
                    // OnArrowKey expects in place of Qt's.
                    OnArrowKey(ticket_, id, key->key() == Qt::Key_Up ? 38 : 40);
                    SyncEdits();
                    RefreshEditColours();
                    update();
                }
        } else if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Returning true keeps Enter from the edit, which would otherwise pass it on to the
            // dialog and have it handled twice.
            keyPressEvent(key);
            return true;
        }
    }
    return IBaseSkinDialog::eventFilter(watched, event);
}

// Ends the quote subscription and any spin still repeating. The request cycle is not touched, so
// hiding does not stop an order here.
void CDlgOdd::hideEvent(QHideEvent* event)
{
    quotes_.EndSubscription();
    held_ = false;
    timers_.Kill(kSpinTimer);
    timers_.Kill(kHandTimer);
    IBaseSkinDialog::hideEvent(event);
}

// ---- pointer

int CDlgOdd::HitTest(const QPoint& pos) const
{
    for (const HitRect& h : HitRects())
        if (h.rect.contains(pos))
            return h.item;
    return -1;
}

// 160 is the width of the two 80-pixel tabs; modify mode with language code 1 uses 105.
int CDlgOdd::TabAreaWidth() const { return ticket_.modify && LanguageCode() == 1 ? 105 : 160; }

void CDlgOdd::UpdateCursor()
{
    // The hand appears only over a tab that a click would really switch.
    const bool hand = ticket_.IsIdle() && !ticket_.modify && (m_nHotItem == 1 || m_nHotItem == 2);
    setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void CDlgOdd::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    m_bTracked = true;
    const int item = m_rcClose.Contains(pos) ? 0 : HitTest(pos);
    if (item != m_nHotItem) {
        m_nHotItem = item;
        update();
    }
    if (m_nHotItem != 52)
        timers_.Kill(kHandTimer);
    UpdateCursor();
    QDialog::mouseMoveEvent(event);
}

void CDlgOdd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QDialog::mousePressEvent(event);
    const QPoint pos = event->position().toPoint();
    m_nHotItem = m_rcClose.Contains(pos) ? 0 : HitTest(pos);
    // The first step happens at once through RepeatSpin below, and OnTimer repeats it while held_
    // is set. The timer uses the current m_nHotItem, so dragging onto another arrow steps that one
    // instead.
    held_ = true;
    timers_.Set(kSpinTimer, services_.timings.spinRepeatMs);
    if (m_nHotItem == 52) {
        qDebug("lbuttondown: hand up");
        // A timer at a third of the spin interval, at least 1 ms: an interval of 90 gives 30,
        // while 2 / 3 would be 0 and is raised to 1.
        timers_.Set(kHandTimer, std::max(1, services_.timings.spinRepeatMs / 3));
    }
    RepeatSpin(m_nHotItem);
    if (m_nHotItem == 0) {
        m_bPressed = true;
        update();
    }
    QDialog::mousePressEvent(event);
}

void CDlgOdd::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QDialog::mouseReleaseEvent(event);
    const QPoint pos = event->position().toPoint();
    m_nHotItem = m_rcClose.Contains(pos) ? 0 : HitTest(pos);
    held_ = false;
    timers_.Kill(kSpinTimer);
    // Tabs switch on release and only while idle, so a page cannot change under a request. Modify
    // mode stays on its page.
    if (ticket_.IsIdle()) {
        if ((m_nHotItem == 1 || m_nHotItem == 2) && !ticket_.modify)
            SwitchTab(m_nHotItem);
    } else if (ticket_.requestState == OrderRequestState::ResultPage && m_nHotItem == 0 && resultCode_ == kResultTimeout) {
        // After a time-out the dialog has no answer to show, so the lists are loaded afresh, and
        // the page is then left the way the second button leaves it.
        services_.module->ReloadAllLists();
        OnWindowMessage({kMsgSecond, 0, 0, nullptr});
    }
    // The window hides only if the button went down and came up on the close box. Letting go
    // elsewhere just removes the pressed look.
    if (m_bPressed) {
        m_bPressed = false;
        update();
        if (m_nHotItem == 0)
            hide();
    }
    QDialog::mouseReleaseEvent(event);
}

void CDlgOdd::leaveEvent(QEvent* event)
{
    // With item -1 a held spin pauses, because RepeatSpin ignores it, and goes on if the pointer
    // returns to an arrow with held_ still set. Clearing m_bPressed calls off a close in progress.
    m_nHotItem = -1;
    m_bTracked = false;
    m_bPressed = false;
    timers_.Kill(kHandTimer);
    update();
    QDialog::leaveEvent(event);
}

void CDlgOdd::OnTimer(int id)
{
    if (id == kSpinTimer) {
        if (held_)
            RepeatSpin(m_nHotItem);
        else
            timers_.Kill(kSpinTimer);
    } else if (id == kHandTimer && !held_) {
        timers_.Kill(kHandTimer);
    }
}

void CDlgOdd::SwitchTab(int item)
{
    // The page is laid out before the remembered inputs are applied, as they belong to the page
    // just chosen.
    const OrderPage page = item == 1 ? OrderPage::Market : OrderPage::Pending;
    ticket_.page = page;
    ConfigureEdits();
    CalcLayout();
    UpdateControls();
    // The remembered inputs of the page, the lots kept; the stop edits'
    // ranges follow the points mode those inputs bring.
    ApplyOrderInputs(ticket_, page == OrderPage::Market, false);
    ConfigureEdits();
    FillStopDefaults(ticket_, ticket_.stopLossChecked, ticket_.takeProfitChecked);
    if (page == OrderPage::Market) {
        OnDirection(ticket_.buy);
        MarketInfo info;
        // Feeds the last stored quote through OnMarketData, so the market page has prices at once
        // and does not wait for the next one. The symbol's name is filled in because OnMarketData
        // finds the product by it.
        if (ticket_.product.quoteCodeId && GetData()->MarketData().GetOneMarket(ticket_.product.quoteCodeId, info)) {
            ProductQuote quote;
            if (const QMR7_DATA_SYMBOL* symbol = GetInterfaceSymbol()->Find(symbolId_))
                quote.product = symbol->Name.toStdString();
            quote.last = info.F(quote_record::kLast);
            quote.bid = info.F(quote_record::kBuy);
            quote.ask = info.F(quote_record::kSell);
            quote.high = info.F(quote_record::kHigh);
            quote.low = info.F(quote_record::kLow);
            quote.time = info.U32(quote_record::kTime);
            OnMarketData(quote);
        }
    } else {
        SetDefaultPendingPrice(ticket_);
        // The side is kept but the type starts as a limit: a buy gives a buy limit and a sell a
        // sell limit, even if a stop type was chosen before. The stop and profit values follow
        // last, as the price has to be settled first.
        OnPendingType(ticket_.buy ? PendingType::kBuyLimit : PendingType::kSellLimit);
        UpdatePendingStopProfit(ticket_);
    }
    SyncEdits();
    RefreshEditColours();
    update();
}

// Arrows come in pairs, the even item stepping up and the odd one down. Any other item, such as an
// inert area or -1, returns without a refresh.
void CDlgOdd::RepeatSpin(int item)
{
    switch (item) {
    case 50: StepPriceEdit(true); break;
    case 51: StepPriceEdit(false); break;
    case 52: StepLots(true); break;
    case 53: StepLots(false); break;
    case 54: StepStopLoss(true); break;
    case 55: StepStopLoss(false); break;
    case 56: StepTakeProfit(true); break;
    case 57: StepTakeProfit(false); break;
    default: return;
    }
    SyncEdits();
    RefreshEditColours();
    update();
}

// The leading :: calls the free rule function, since the bare name would find this method.
// OnEditChanged is called by hand here and in the other steps, because SyncEdits blocks the
// textChanged path that typing takes.
void CDlgOdd::StepPriceEdit(bool up)
{
    ::StepPriceEdit(ticket_, up);
    OnEditChanged(ticket_, OrderEdit::BandOrPrice);
}

void CDlgOdd::StepLots(bool up)
{
    // The lots of a pending order being modified are fixed, so the arrows do nothing but keep the
    // edit disabled.
    if (ticket_.modify && !ticket_.IsMarket()) {
        lotsEdit_->setEnabled(false);
        return;
    }
    ::StepLots(ticket_, up);
    OnEditChanged(ticket_, OrderEdit::Lots);
}

void CDlgOdd::StepStopLoss(bool up)
{
    ::StepStopLoss(ticket_, up);
    OnEditChanged(ticket_, OrderEdit::StopLoss);
}

void CDlgOdd::StepTakeProfit(bool up)
{
    ::StepTakeProfit(ticket_, up);
    OnEditChanged(ticket_, OrderEdit::TakeProfit);
}

// The language strings are asked only when the text resources give an empty text.
QString OrderDialogText(int id)
{
    const QString text = LoadTextRes(id);
    return text.isEmpty() ? LoadLangString(id) : text;
}
