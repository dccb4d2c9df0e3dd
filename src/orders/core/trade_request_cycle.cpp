/*
 * Carries one trade request from a window through its delay, its sending and its answer or
 * time-out, then handles the buttons of the result page. Start moves the state from idle or result
 * to submitting; OnResult or the time-out moves it to result, and the exits go back to idle or
 * hide the window. The request is kept in sendCopy_, which also supplies the id AwaitedRequestId
 * hands out. The options decide when that id is registered, whether the trade delay applies, when
 * the time-out starts counting and whether late answers are taken.
 */
#include "orders/core/trade_request_cycle.h"

#include "trade/hub/account_web_pages.h"
#include "trade/hub/hub_small_handlers.h"
#include "trade/hub/session_hub.h"
#include "trade/hub/trading_module.h"
#include "trade/store/trade_data.h"

#include "app/common/login_user.h"
#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "orders/core/order_texts.h"

#include <algorithm>

namespace {

// The first button on the result page, by the page's mode and result.
enum class ResultClass { Success, Timeout, Failure, FailureWhileBusy };
enum class FirstAction { PanelAndPutAway, ShowBusy, Input, InputQuickLots, InputQuickLotsStops, ReloadAndPutAway };
// Order matters in the table of these rows: FailureWhileBusy stands before Failure and Timeout
// because it matches both while a request is busy. A timed-out modification thus shows the busy
// dialog first, and goes back to the inputs once nothing is busy.
struct FirstButtonRow {
    bool modify;
    ResultClass result;
    FirstAction action;
};
// In order: the first row that fits acts.
constexpr FirstButtonRow kFirstButtonRows[] = {
    {true, ResultClass::Success, FirstAction::PanelAndPutAway},
    {true, ResultClass::FailureWhileBusy, FirstAction::ShowBusy},
    {true, ResultClass::Failure, FirstAction::InputQuickLotsStops},
    {true, ResultClass::Timeout, FirstAction::Input},
    {false, ResultClass::Success, FirstAction::InputQuickLotsStops},
    {false, ResultClass::Timeout, FirstAction::ReloadAndPutAway},
    {false, ResultClass::Failure, FirstAction::InputQuickLots},
};

constexpr int kPositionsTab = 0;
constexpr int kPendingOrdersTab = 1;
constexpr int kHistoryTab = 3;

}  // namespace

TradeRequestCycleOptions OrderDialogCycleOptions() { return {}; }

// The id is taken in SendNow instead of Start, so during the trade delay the request is not yet
// registered with the store.
TradeRequestCycleOptions OneClickCycleOptions()
{
    TradeRequestCycleOptions o;
    o.registerWhenSent = true;
    return o;
}

// The time-out counts from the sending, so the trade delay does not eat into it. Once timed out,
// the result stands: OnResult refuses a later answer and AwaitedRequestId returns 0.
TradeRequestCycleOptions CloseDialogCycleOptions()
{
    TradeRequestCycleOptions o;
    o.animationTimerId = 304;
    o.timeoutTimerId = 111;
    o.timeoutFromSend = true;
    o.lateAnswerCounts = false;
    return o;
}

TradeRequestCycleOptions StopsDialogCycleOptions()
{
    TradeRequestCycleOptions o;
    o.animationTimerId = 6002;
    o.timeoutTimerId = 6001;
    o.waitTradeDelay = false;
    o.timeoutFromSend = true;
    return o;
}

// Without handlers nothing counts as busy, so the busy row of the first button's table does not
// apply.
bool TradingModuleCycleCalls::IsNoRequestBusy()
{
    HubSmallHandlers* handlers = TradingModule().smallHandlers;
    return !handlers || handlers->IsNoRequestBusy();
}

void TradingModuleCycleCalls::ShowBusyRequestDialog()
{
    if (HubSmallHandlers* handlers = TradingModule().smallHandlers)
        handlers->ShowBusyRequestDialog();
}

void TradingModuleCycleCalls::ReloadAllLists()
{
    if (CPelmoraDlg* hub = TradingModule().hub.get())
        hub->ReloadAllLists();
}

void TradingModuleCycleCalls::ShowTradePanelTab(int tab)
{
    if (tab == kPendingOrdersTab)
        ShowTradePanelTab1();
    else if (tab == kHistoryTab)
        ShowTradePanelTab3();
    else
        ShowTradePanelTab0();
}

bool TradingModuleCycleCalls::IsDemoAccount() { return GetConfig()->m_bDemo != 0; }

void TradingModuleCycleCalls::OpenDepositLink()
{
    if (AccountWebPages* pages = AccountPages())
        pages->OpenAccountMenuLink(QStringLiteral("存款"));
}

void UseRunningModuleDefaults(ITradeRequestSender*& sender, IOrderCycleModule*& module, CTradeData*& store)
{
    static HubTradeRequestSender hubSender;
    static TradingModuleCycleCalls moduleCalls;
    if (!store)
        store = GetTradeData();
    if (!module)
        module = &moduleCalls;
    if (!sender)
        sender = &hubSender;
}

TradeRequestCycle::TradeRequestCycle(TradeRequestCycleOptions options, IOrderCycleView& view,
                                     IOrderCycleModule& module, ITradeRequestSender& sender, CTradeData& store,
                                     OrderTimings timings)
    : options_(options),
      view_(view),
      module_(module),
      sender_(sender),
      store_(store),
      timings_(timings),
      clock_([] { return Clock::now(); }),
      timers_([this](int id) { OnTimer(id); })
{
    sendTimer_.setSingleShot(true);
    sendTimer_.setTimerType(Qt::PreciseTimer);
    connect(&sendTimer_, &QTimer::timeout, this, [this] { OnSendDeadline(); });
}

TradeRequestCycle::~TradeRequestCycle() = default;

const std::array<QString, 3>& TradeRequestCycle::StatusFrames()
{
    // Built again when the language's text differs.
    static QString shown;
    // Shared by the cycles and rebuilt on a language change. The three suffixes have equal length,
    // so the text keeps its character count as the dots run.
    static std::array<QString, 3> frames;
    if (const QString text = LoadTextRes(kTextSubmitting); frames[0].isEmpty() || text != shown) {
        shown = text;
        frames = {text + QStringLiteral(".  "), text + QStringLiteral(".. "), text + QStringLiteral("...")};
    }
    return frames;
}

// Read anew at each call, so a change during the wait takes effect in OnSendDeadline. Negative
// seconds count as 0; 3 seconds with a unit of 1000 ms wait 3000 ms.
TradeRequestCycle::Clock::duration TradeRequestCycle::TradeDelay() const
{
    const int seconds = tradeDelay_ ? tradeDelay_() : GetLoginUser()->tradeDelay;
    return std::chrono::milliseconds(int64_t(std::max(seconds, 0)) * timings_.tradeDelayUnitMs);
}

// Refuses a second request while one is submitting, before the copy is overwritten; from the
// result page a new one may start.
bool TradeRequestCycle::Start(TradeRequest request)
{
    if (state_ == kCycleSubmitting)
        return false;
    sendCopy_ = std::move(request);
    resultKind_ = sendCopy_.kind;
    if (!options_.registerWhenSent)
        Register();
    start_ = clock_();
    sendPending_ = true;
    state_ = kCycleSubmitting;
    // A time-out left over from an earlier request would otherwise end this one early.
    timers_.Kill(options_.timeoutTimerId);
    view_.LayoutForState(state_);
    timers_.Set(options_.animationTimerId, timings_.animationMs);
    if (!options_.timeoutFromSend)
        ArmTimeout();
    const Clock::duration delay = options_.waitTradeDelay ? TradeDelay() : Clock::duration::zero();
    if (delay <= Clock::duration::zero())
        SendNow();
    else
        ArmSendTimer(delay);
    return true;
}

// The id goes into the order as well, except for stops, whose id SendNow passes beside the
// position. The callback runs last and sees the finished copy.
void TradeRequestCycle::Register()
{
    const uint32_t id = RegisterTradeRequest(store_, sendCopy_.kind);
    sendCopy_.requestId = id;
    if (sendCopy_.kind != kRequestStops)
        sendCopy_.order.requestId = id;
    if (registered_)
        registered_(sendCopy_);
}

void TradeRequestCycle::ArmSendTimer(Clock::duration left)
{
    // Rounded up: the timer may only fire late, and an early one re-arms.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    sendTimer_.start(static_cast<int>(std::clamp<int64_t>(ms, 1, INT32_MAX)));
}

void TradeRequestCycle::OnSendDeadline()
{
    if (!sendPending_ || state_ != kCycleSubmitting)
        return;
    // Measured from start_, not from the timer: with a 3000 ms delay and a firing at 2998.4 ms,
    // 1.6 ms remain and the timer is armed again for 2 ms.
    const Clock::duration left = start_ + TradeDelay() - clock_();
    if (left > Clock::duration::zero())
        ArmSendTimer(left);
    else
        SendNow();
}

void TradeRequestCycle::SendNow()
{
    sendTimer_.stop();
    if (!sendPending_)
        return;
    // Cleared before the sender is called, so a further call cannot send the request twice.
    sendPending_ = false;
    if (options_.registerWhenSent)
        Register();
    switch (sendCopy_.kind) {
    case kRequestModifyOrder:
        sender_.UpdateOrder(sendCopy_.order);
        break;
    case kRequestStops:
        sender_.UpdatePosition(sendCopy_.position, sendCopy_.requestId);
        break;
    default:
        sender_.PendOrder(sendCopy_.order);
        break;
    }
    if (options_.timeoutFromSend)
        ArmTimeout();
}

void TradeRequestCycle::ArmTimeout()
{
    timeoutStart_ = clock_();
    timers_.Set(options_.timeoutTimerId, timings_.timeoutMs);
}

void TradeRequestCycle::OnTimer(int id)
{
    if (id == options_.animationTimerId) {
        // OnResult leaves this timer running; the first tick on the result page stops it and
        // brings the action buttons up to date.
        if (state_ == kCycleResult) {
            timers_.Kill(id);
            view_.UpdateActionButtons();
            dots_ = 0;
        }
        view_.SetStatusText(StatusFrames()[static_cast<size_t>(dots_ % 3)]);
        ++dots_;
    } else if (id == options_.timeoutTimerId) {
        // A coarse timer may fire a little early: the rest is waited out.
        const Clock::duration left = timeoutStart_ + std::chrono::milliseconds(timings_.timeoutMs) - clock_();
        if (left > Clock::duration::zero()) {
            const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
            timers_.Set(id, static_cast<int>(std::min<int64_t>(ms, INT32_MAX)));
            return;
        }
        timers_.Kill(options_.timeoutTimerId);
        timers_.Kill(options_.animationTimerId);
        // An answer may already have brought the result page, which a late tick must not turn into
        // a time-out.
        if (state_ == kCycleSubmitting)
            OnTimeout();
    }
}

void TradeRequestCycle::OnTimeout()
{
    // Nothing leaves after the time-out; the request stays registered, so a
    // late answer still finds it.
    sendTimer_.stop();
    sendPending_ = false;
    resultKind_ = sendCopy_.kind;
    resultCode_ = kResultTimeout;
    success_ = false;
    state_ = kCycleResult;
    view_.LayoutForState(state_);
}

// Returns false when the answer is not taken: in idle, or on a result page whose options refuse
// late answers. Otherwise a late answer replaces the time-out, so a result of 0 turns that page
// into a success. Ids are not compared here.
bool TradeRequestCycle::OnResult(RequestKind kind, int result)
{
    if (state_ == kCycleIdle)
        return false;
    if (state_ == kCycleResult && !options_.lateAnswerCounts)
        return false;
    timers_.Kill(options_.timeoutTimerId);
    resultKind_ = kind;
    resultCode_ = result;
    success_ = result == 0;
    state_ = kCycleResult;
    view_.LayoutForState(state_);
    return true;
}

// 0 means no answer of this kind is awaited. The id stays available on the result page, unless the
// request timed out and late answers are refused.
uint32_t TradeRequestCycle::AwaitedRequestId(int kind) const
{
    if (state_ == kCycleIdle || sendCopy_.kind != kind)
        return 0;
    if (state_ == kCycleResult && resultCode_ == kResultTimeout && !options_.lateAnswerCounts)
        return 0;
    return sendCopy_.requestId;
}

bool TradeRequestCycle::Reset()
{
    if (state_ == kCycleSubmitting)
        return false;
    state_ = kCycleIdle;
    resultCode_ = 0;
    return true;
}

void TradeRequestCycle::BackToInput(bool quickLots, bool stopRanges)
{
    state_ = kCycleIdle;
    resultCode_ = 0;
    view_.LayoutForState(state_);
    view_.RefreshInputs(quickLots, stopRanges);
}

void TradeRequestCycle::Hide(bool clearAcknowledgement)
{
    view_.Hide();
    if (clearAcknowledgement)
        ack_.id = 0;
}

void TradeRequestCycle::PutAway()
{
    if (state_ == kCycleResult) {
        state_ = kCycleIdle;
        view_.LayoutForState(state_);
    }
    Hide(true);
}

// The first and the status button act on the result page only; the second button and the close box
// check the state themselves. The login button leaves the state alone and hides the window when
// ShowEmptiedLoginWindow returns true.
void TradeRequestCycle::LeaveResultPage(CycleExit exit)
{
    switch (exit) {
    case CycleExit::FirstButton:
        if (state_ == kCycleResult)
            OnFirstButton();
        return;
    case CycleExit::SecondButton:
        OnSecondButton();
        return;
    case CycleExit::CloseBox:
        OnCancel();
        return;
    case CycleExit::StatusButton:
        if (state_ == kCycleResult)
            OnCancel();
        return;
    case CycleExit::LoginButton:
        if (view_.ShowEmptiedLoginWindow())
            view_.Hide();
        return;
    }
}

void TradeRequestCycle::OnFirstButton()
{
    const bool modify = resultKind_ == kRequestModifyOrder;
    const ResultClass result = success_                        ? ResultClass::Success
                               : resultCode_ == kResultTimeout ? ResultClass::Timeout
                                                               : ResultClass::Failure;
    // Both modes have a row for success, failure and time-out, so a row is found for every
    // outcome.
    for (const FirstButtonRow& row : kFirstButtonRows) {
        if (row.modify != modify)
            continue;
        const bool fits = row.result == ResultClass::FailureWhileBusy
                              ? result != ResultClass::Success && !module_.IsNoRequestBusy()
                              : row.result == result;
        if (!fits)
            continue;
        switch (row.action) {
        case FirstAction::ShowBusy:
            module_.ShowBusyRequestDialog();
            return;  // the page stays
        case FirstAction::PanelAndPutAway:
            module_.ShowTradePanelTab(kPendingOrdersTab);
            PutAway();
            break;
        case FirstAction::ReloadAndPutAway:
            module_.ReloadAllLists();
            PutAway();
            break;
        case FirstAction::Input:
            BackToInput(false, false);
            break;
        case FirstAction::InputQuickLots:
            BackToInput(true, false);
            break;
        case FirstAction::InputQuickLotsStops:
            BackToInput(true, true);
            break;
        }
        // PutAway leaves the code in place, so it is cleared here for the actions that end in it.
        resultCode_ = 0;
        view_.UpdateActionButtons();
        return;
    }
}

// Success opens the pending tab for pending orders and modifications, the positions tab for other
// kinds. Lack of money on a real account opens the deposit page and keeps the result; on a demo
// account the window closes as after other failures.
void TradeRequestCycle::OnSecondButton()
{
    if (state_ == kCycleSubmitting)
        return;  // hidden while submitting
    if (state_ == kCycleResult && success_) {
        const bool pending = resultKind_ == kRequestPendingOrder || resultKind_ == kRequestModifyOrder;
        module_.ShowTradePanelTab(pending ? kPendingOrdersTab : kPositionsTab);
    } else if (state_ == kCycleResult && resultCode_ == kResultNoMoney && !module_.IsDemoAccount()) {
        module_.OpenDepositLink();
        return;  // the page stays
    }
    state_ = kCycleIdle;
    view_.LayoutForState(state_);
    Hide(true);
}

// After a time-out the request's fate is unknown, so the lists are reloaded. The state stays at
// result and the acknowledgement id is kept, unlike in the second button's exit.
void TradeRequestCycle::OnCancel()
{
    if (state_ == kCycleSubmitting)
        return;  // a submitting window cannot be closed
    if (state_ == kCycleResult && resultCode_ == kResultTimeout)
        module_.ReloadAllLists();
    Hide(false);
}
