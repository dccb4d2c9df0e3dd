#pragma once
// The send-and-wait cycle of the four order windows: a prepared request is
// registered, handed to the trade session once the server's trade delay has
// passed (at once without one), the status text is animated every 300 ms,
// and the request gives up after 60 s with result -2 unless an answer came
// first. The window shows what the cycle decides through IOrderCycleView;
// the module's calls (panel tabs, reload, busy dialog, deposit link) go
// through IOrderCycleModule, so the cycle runs without a window. UI thread.
#include "orders/core/trade_request_sender.h"

#include "trade/store/trade_side_records.h"

#include "libs/protocol/trade_records.h"
#include "platform/id_timers.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>

class CTradeData;

// Periods of the order windows; tests scale them down.
struct OrderTimings {
    int animationMs = 300;
    int timeoutMs = 60000;
    int spinRepeatMs = 300;
    int tradeDelayUnitMs = 1000;  // one second of the server's trade delay
};

// What sets the windows' cycles apart.
struct TradeRequestCycleOptions {
    int animationTimerId = 204;
    int timeoutTimerId = 100;
    bool waitTradeDelay = true;     // false: sent when prepared
    bool registerWhenSent = false;  // false: the id is taken when prepared
    bool timeoutFromSend = false;   // false: the 60 s count from preparation
    bool lateAnswerCounts = true;   // an answer after the time-out replaces its page
};
TradeRequestCycleOptions OrderDialogCycleOptions();
TradeRequestCycleOptions OneClickCycleOptions();
TradeRequestCycleOptions CloseDialogCycleOptions();
TradeRequestCycleOptions StopsDialogCycleOptions();

// The request as it will be sent: an order (kinds 1-5) or a position's
// new stops (kind 7).
struct TradeRequest {
    RequestKind kind = kRequestMarketOrder;
    QMR7_DATA_ORDER order;
    _st_Data2_Pos position;
    uint32_t requestId = 0;
};

enum CycleState : int { kCycleIdle = 0, kCycleSubmitting = 1, kCycleResult = 2 };
constexpr int kResultTimeout = -2;
constexpr int kResultNoMoney = 39;

// The window side of the cycle.
class IOrderCycleView {
public:
    virtual ~IOrderCycleView() = default;
    // Submit button picture and controls laid out for the state (the action
    // buttons with them), window repainted.
    virtual void LayoutForState(int state) = 0;
    virtual void UpdateActionButtons() = 0;
    virtual void SetStatusText(const QString& text) = 0;
    virtual void Hide() = 0;
    // Back on the input page: the quick-volume buttons and the stop inputs'
    // ranges again, as asked.
    virtual void RefreshInputs(bool quickLots, bool stopRanges) { (void)quickLots, (void)stopRanges; }
    // The guest session's login button: false when there is no login window;
    // otherwise it is shown with its account list and texts emptied.
    virtual bool ShowEmptiedLoginWindow() { return false; }
};

// What leaving the result page asks of the trading module.
class IOrderCycleModule {
public:
    virtual ~IOrderCycleModule() = default;
    virtual bool IsNoRequestBusy() = 0;
    virtual void ShowBusyRequestDialog() = 0;
    virtual void ReloadAllLists() = 0;
    virtual void ShowTradePanelTab(int tab) = 0;
    virtual bool IsDemoAccount() = 0;
    virtual void OpenDepositLink() = 0;
};

// The running module: its hub, small handlers, trade panel and account pages.
class TradingModuleCycleCalls : public IOrderCycleModule {
public:
    bool IsNoRequestBusy() override;
    void ShowBusyRequestDialog() override;
    void ReloadAllLists() override;
    void ShowTradePanelTab(int tab) override;
    bool IsDemoAccount() override;
    void OpenDepositLink() override;
};

// The running module's sender, module calls and trade store in place of
// those a window was not given (tests and tools give recording ones).
void UseRunningModuleDefaults(ITradeRequestSender*& sender, IOrderCycleModule*& module, CTradeData*& store);

// Ways off the result page.
enum class CycleExit {
    FirstButton,   // and Enter
    SecondButton,
    CloseBox,      // and Esc
    StatusButton,
    LoginButton,   // the guest session's
};

class TradeRequestCycle : public QObject {
public:
    using Clock = std::chrono::steady_clock;

    TradeRequestCycle(TradeRequestCycleOptions options, IOrderCycleView& view, IOrderCycleModule& module,
                      ITradeRequestSender& sender, CTradeData& store, OrderTimings timings = {});
    ~TradeRequestCycle() override;

    // Tests: the clock of the delay and the source of the trade delay
    // (seconds; the current user's by default).
    void SetClock(std::function<Clock::time_point()> clock) { clock_ = std::move(clock); }
    void SetTradeDelaySource(std::function<int()> seconds) { tradeDelay_ = std::move(seconds); }
    // Called right after the request id has been registered (the log line).
    void SetRegisteredHook(std::function<void(const TradeRequest&)> hook) { registered_ = std::move(hook); }

    // Enters the submitting state with a prepared request; false (nothing
    // done) while one is submitting.
    bool Start(TradeRequest request);
    // An answer routed by the hub: ignored while idle, and after the time-out
    // when late answers do not count. False when ignored.
    bool OnResult(RequestKind kind, int result);
    // Timer callbacks (the IdTimers' ids and the deadline of the send).
    void OnTimer(int id);
    void OnSendDeadline();

    void LeaveResultPage(CycleExit exit);
    // Hidden and back to idle from the result page; the waited order id cleared.
    void PutAway();
    // Opening the window for a new request: idle again (refused while submitting).
    bool Reset();

    // The id of the request this window waits for: its prepared request's,
    // of that kind, while it submits or shows the request's result page (a
    // time-out page only when late answers count); 0 otherwise.
    uint32_t AwaitedRequestId(int kind) const;

    int state() const { return state_; }
    int resultCode() const { return resultCode_; }
    bool success() const { return success_; }
    // The kind of the page shown: the last result's, else the prepared one's.
    RequestKind resultKind() const { return resultKind_; }
    bool sendPending() const { return sendPending_; }
    const TradeRequest& sendCopy() const { return sendCopy_; }
    Clock::time_point startTime() const { return start_; }
    int dotCounter() const { return dots_; }
    bool IsTimerActive(int id) const { return timers_.IsActive(id); }
    bool IsSendTimerActive() const { return sendTimer_.isActive(); }
    const TradeRequestCycleOptions& options() const { return options_; }
    // The order the hub answers into (in modify mode: the order being changed).
    QMR7_DATA_ORDER& acknowledgement() { return ack_; }
    const QMR7_DATA_ORDER& acknowledgement() const { return ack_; }

    // The status text's frames, all of one length.
    static const std::array<QString, 3>& StatusFrames();

private:
    void Register();
    void SendNow();
    void ArmSendTimer(Clock::duration left);
    void ArmTimeout();
    void OnTimeout();
    void BackToInput(bool quickLots, bool stopRanges);
    void Hide(bool clearAcknowledgement);
    void OnFirstButton();
    void OnSecondButton();
    void OnCancel();
    Clock::duration TradeDelay() const;

    TradeRequestCycleOptions options_;
    IOrderCycleView& view_;
    IOrderCycleModule& module_;
    ITradeRequestSender& sender_;
    CTradeData& store_;
    OrderTimings timings_;
    std::function<Clock::time_point()> clock_;
    std::function<int()> tradeDelay_;
    std::function<void(const TradeRequest&)> registered_;
    platform::IdTimers timers_;
    QTimer sendTimer_;

    int state_ = kCycleIdle;
    int resultCode_ = 0;
    bool success_ = false;
    RequestKind resultKind_ = kRequestMarketOrder;
    bool sendPending_ = false;
    Clock::time_point start_{};
    Clock::time_point timeoutStart_{};
    int dots_ = 0;
    TradeRequest sendCopy_;
    QMR7_DATA_ORDER ack_;
};
