// The request cycle: registration, the send after the trade delay, the
// animation, the time-out, late answers, and the ways off the result page.
#include "order_cycle_fixture.h"

#include "app/lang/lang_public.h"
#include "orders/core/order_texts.h"
#include "tests/support/wait_for.h"

#include <QElapsedTimer>

// Steps a trade request cycle by hand through idle, submitting and result, and checks what it
// sends, registers and shows at each step. Start moves it to submitting, OnSendDeadline lets a
// delayed order out, OnTimer draws the dots or ends the wait, OnResult brings the result page, and
// LeaveResultPage or PutAway leads off it. Handlers compare the clock with their deadlines, so
// tests move `now` before calling them; one test runs on real timers instead. The sender, view and
// module are recorders, and their call lists are cleared where only the next step's calls should
// count.
TEST_F(OrderCycleTest, WithoutDelaySentAtPreparationWithARegisteredId)
{
    ASSERT_TRUE(cycle->Start(Order(kRequestMarketOrder)));
    ASSERT_EQ(sender.sent.size(), 1u);
    const uint32_t id = sender.sent[0].order.requestId;
    EXPECT_NE(id, 0u);
    ASSERT_NE(store.FindRequest(id), nullptr);
    EXPECT_EQ(*store.FindRequest(id), kRequestMarketOrder);
    EXPECT_FALSE(cycle->sendPending());
    EXPECT_FALSE(cycle->IsSendTimerActive());
    EXPECT_EQ(cycle->state(), kCycleSubmitting);
    EXPECT_EQ(view.calls, std::vector<std::string>{"layout1"});

    // The next submission takes the next id; one submitting at a time.
    EXPECT_FALSE(cycle->Start(Order(kRequestMarketOrder)));
    // The running submission has to be answered and its result page left before another Start is
    // accepted.
    cycle->OnResult(kRequestMarketOrder, 0);
    cycle->LeaveResultPage(CycleExit::FirstButton);
    ASSERT_TRUE(cycle->Start(Order(kRequestPendingOrder)));
    ASSERT_EQ(sender.sent.size(), 2u);
    // Exactly id + 1 also shows that the refused Start above used up no id.
    EXPECT_EQ(sender.sent[1].order.requestId, id + 1);
    EXPECT_EQ(*store.FindRequest(id + 1), kRequestPendingOrder);
}

TEST_F(OrderCycleTest, TradeDelayHoldsTheSendUntilItsDeadline)
{
    delaySeconds = 3;
    const Clock::time_point start = now;
    ASSERT_TRUE(cycle->Start(Order(kRequestModifyOrder)));
    EXPECT_TRUE(sender.sent.empty());
    EXPECT_TRUE(cycle->IsSendTimerActive());
    EXPECT_TRUE(cycle->IsTimerActive(100));  // the 60 s count from the preparation

    // Animation ticks never send; a deadline that fires early re-arms.
    now = start + ms(2999);
    // At 2999 ms of a 3000 ms delay both paths are tried: neither the animation ticks nor the
    // deadline handler, 1 ms early, may let the order out.
    for (int i = 0; i < 5; ++i)
        cycle->OnTimer(204);
    cycle->OnSendDeadline();
    EXPECT_TRUE(sender.sent.empty());
    EXPECT_TRUE(cycle->IsSendTimerActive());
    EXPECT_TRUE(cycle->sendPending());

    now = start + ms(3000);
    cycle->OnSendDeadline();
    // The second call comes after the order has gone; the count of one below proves that a
    // repeated deadline doesn't send it twice.
    cycle->OnSendDeadline();
    ASSERT_EQ(sender.sent.size(), 1u);
    EXPECT_EQ(sender.sent[0].call, RecordingTradeRequestSender::Call::UpdateOrder);
    EXPECT_FALSE(cycle->IsSendTimerActive());

    // The time-out, 60 s after the preparation (an early tick waits on):
    // result -2, the request left registered for a late answer.
    now = start + ms(59999);
    // The tick is checked against the clock: 1 ms short of 60 s it changes nothing and the timer
    // keeps running.
    cycle->OnTimer(100);
    EXPECT_EQ(cycle->state(), kCycleSubmitting);
    EXPECT_TRUE(cycle->IsTimerActive(100));
    now = start + ms(60000);
    cycle->OnTimer(100);
    EXPECT_EQ(cycle->state(), kCycleResult);
    EXPECT_EQ(cycle->resultCode(), kResultTimeout);
    EXPECT_FALSE(cycle->IsTimerActive(100));
    EXPECT_FALSE(cycle->IsTimerActive(204));
    EXPECT_NE(store.FindRequest(sender.sent[0].requestId), nullptr);
}

// Runs the cycle on real timers with shortened times. The lower bounds prove that nothing happens
// too early, while the 5000 ms waits are only a ceiling, so a slow machine doesn't fail the test.
TEST_F(OrderCycleTest, RealTimersSendAfterTheDelayAndTimeOutFromPreparation)
{
    OrderTimings t;
    t.animationMs = 20;
    t.timeoutMs = 600;
    t.tradeDelayUnitMs = 100;  // a delay of 2 waits 200 ms
    Make(OrderDialogCycleOptions(), t);
    // Set after Make, because the clock belongs to the cycle that Make has just built.
    cycle->SetClock([] { return Clock::now(); });
    delaySeconds = 2;
    QElapsedTimer elapsed;
    // Started just before Start, so the measured time can't be shorter than the cycle's own wait.
    elapsed.start();
    ASSERT_TRUE(cycle->Start(Order(kRequestMarketOrder)));
    ASSERT_TRUE(WaitFor([&] { return !sender.sent.empty(); }, 5000));
    EXPECT_GE(elapsed.elapsed(), 200);
    ASSERT_TRUE(WaitFor([&] { return cycle->state() == kCycleResult; }, 5000));
    EXPECT_GE(elapsed.elapsed(), 600);
    EXPECT_EQ(cycle->resultCode(), kResultTimeout);
    EXPECT_EQ(sender.sent.size(), 1u);
    EXPECT_FALSE(view.statusTexts.empty());
}

TEST_F(OrderCycleTest, DotsCycleOneTwoThreeAndStopOnTheResultPage)
{
    ASSERT_TRUE(cycle->Start(Order(kRequestMarketOrder)));
    // Four ticks over three frames show the wrap: one, two, three dots, then one again.
    for (int i = 0; i < 4; ++i)
        cycle->OnTimer(204);
    const auto& f = TradeRequestCycle::StatusFrames();
    EXPECT_EQ(view.statusTexts, (std::vector<QString>{f[0], f[1], f[2], f[0]}));
    // The one-dot frame is as long as the three-dot frame, so the text keeps its length while the
    // dots change.
    EXPECT_EQ(f[0].size(), f[2].size());
    EXPECT_EQ(f[2], LoadTextRes(kTextSubmitting) + QStringLiteral("..."));

    cycle->OnResult(kRequestMarketOrder, 0);
    view.calls.clear();
    cycle->OnTimer(204);  // the first tick on the result page stops the animation
    EXPECT_FALSE(cycle->IsTimerActive(204));
    // Four ticks left the counter at 1, and this fifth one didn't advance it; its only view call
    // refreshes the buttons.
    EXPECT_EQ(cycle->dotCounter(), 1);
    EXPECT_EQ(view.calls, std::vector<std::string>{"buttons"});
}

TEST_F(OrderCycleTest, SubmittingIgnoresClosingAndIdleIgnoresAnswers)
{
    EXPECT_FALSE(cycle->OnResult(kRequestMarketOrder, 0));
    EXPECT_EQ(cycle->state(), kCycleIdle);
    EXPECT_TRUE(view.calls.empty());

    // With a delay the order is still unsent here, so the exits are refused even before anything
    // has gone out.
    delaySeconds = 3;
    ASSERT_TRUE(cycle->Start(Order(kRequestMarketOrder)));
    view.calls.clear();
    for (CycleExit exit : {CycleExit::CloseBox, CycleExit::FirstButton, CycleExit::SecondButton,
                           CycleExit::StatusButton})
        cycle->LeaveResultPage(exit);
    // Reset returns false while submitting and leaves the view, the module and the state as they
    // were.
    EXPECT_FALSE(cycle->Reset());
    EXPECT_TRUE(view.calls.empty());
    EXPECT_TRUE(module.calls.empty());
    EXPECT_EQ(cycle->state(), kCycleSubmitting);
}

// Each window's options: when the id is taken, when the 60 s start, whether
// the delay holds the send, whether an answer after the time-out counts.
TEST_F(OrderCycleTest, WindowOptionsAsRowsOfOneTable)
{
    struct Row {
        const char* window;
        TradeRequestCycleOptions options;
        RequestKind kind;
        // The first two flags are checked right after Start, the third by whether the sender is
        // still empty then, the last by an answer that comes after the time-out.
        bool registeredAtPreparation, timeoutAtPreparation, waitsForDelay, lateAnswerCounts;
    };
    const Row rows[] = {
        {"order dialog", OrderDialogCycleOptions(), kRequestMarketOrder, true, true, true, true},
        {"one-click", OneClickCycleOptions(), kRequestOneClickOrder, false, true, true, true},
        {"close", CloseDialogCycleOptions(), kRequestClosePosition, true, false, true, false},
        {"stop levels", StopsDialogCycleOptions(), kRequestStops, true, true, false, true},
    };
    delaySeconds = 3;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.window);
        sender.sent.clear();
        Make(row.options);
        const Clock::time_point start = now;
        // Taken right before Start, so the cycle's id must be the next number whether it is drawn
        // at preparation or only at the send.
        const uint32_t before = CTradeData::NextRequestId();
        ASSERT_TRUE(cycle->Start(Order(row.kind)));
        EXPECT_EQ(store.FindRequest(before + 1) != nullptr, row.registeredAtPreparation);
        EXPECT_EQ(cycle->IsTimerActive(row.options.timeoutTimerId), row.timeoutAtPreparation);
        EXPECT_EQ(sender.sent.empty(), row.waitsForDelay);
        now = start + ms(3000);
        // For the stop levels row the order went out in Start, so this call must not add a second
        // one.
        cycle->OnSendDeadline();
        ASSERT_EQ(sender.sent.size(), 1u);
        EXPECT_EQ(sender.sent[0].requestId, before + 1);
        // By now every row is registered, including one-click, which had no entry before the send.
        ASSERT_NE(store.FindRequest(before + 1), nullptr);
        EXPECT_EQ(*store.FindRequest(before + 1), row.kind);
        EXPECT_TRUE(cycle->IsTimerActive(row.options.timeoutTimerId));
        EXPECT_EQ(sender.sent[0].call, row.kind == kRequestStops ? RecordingTradeRequestSender::Call::UpdatePosition
                                                                 : RecordingTradeRequestSender::Call::PendOrder);

        // A row that starts its count at the send runs out later: 3000 ms of delay plus 60000
        // gives 63000 for the close window, against 60000 for the others.
        const Clock::time_point timeout = start + ms(row.timeoutAtPreparation ? 60000 : 63000);
        now = timeout - ms(1);
        cycle->OnTimer(row.options.timeoutTimerId);
        EXPECT_EQ(cycle->state(), kCycleSubmitting);
        now = timeout;
        cycle->OnTimer(row.options.timeoutTimerId);
        EXPECT_EQ(cycle->resultCode(), kResultTimeout);
        // Where late answers count, 7 replaces the time-out code; the close window refuses it and
        // keeps the time-out. Both stay on the result page.
        EXPECT_EQ(cycle->OnResult(row.kind, 7), row.lateAnswerCounts);
        EXPECT_EQ(cycle->resultCode(), row.lateAnswerCounts ? 7 : kResultTimeout);
        EXPECT_EQ(cycle->state(), kCycleResult);
    }
}

TEST_F(OrderCycleTest, ResultPageExits)
{
    struct Row {
        const char* name;
        RequestKind kind;
        int result;
        bool busy, demo;
        CycleExit exit;
        // The calls expected from the exit alone, in order; an empty list means that side must not
        // be touched.
        std::vector<std::string> module, view;
        int state;
    };
    using V = std::vector<std::string>;
    // The exit depends on kind, result and button together. A busy module holds back a failed
    // modify, yet a failed new order leaves although busy is set. A timed-out new order reloads
    // and hides, while a timed-out modify only refreshes. The close box and the status button hide
    // the window but stay in the result state.
    const Row rows[] = {
        {"modify, success", kRequestModifyOrder, 0, false, false, CycleExit::FirstButton, V{"tab1"},
         V{"layout0", "hide", "buttons"}, kCycleIdle},
        {"modify, failure while another submits", kRequestModifyOrder, 5, true, false, CycleExit::FirstButton,
         V{"busy"}, V{}, kCycleResult},
        {"modify, failure", kRequestModifyOrder, 5, false, false, CycleExit::FirstButton, V{},
         V{"layout0", "refresh lots stops", "buttons"}, kCycleIdle},
        {"modify, -2", kRequestModifyOrder, kResultTimeout, false, false, CycleExit::FirstButton, V{},
         V{"layout0", "refresh", "buttons"}, kCycleIdle},
        {"new, success", kRequestMarketOrder, 0, false, false, CycleExit::FirstButton, V{},
         V{"layout0", "refresh lots stops", "buttons"}, kCycleIdle},
        {"new, -2", kRequestPendingOrder, kResultTimeout, false, false, CycleExit::FirstButton, V{"reload"},
         V{"layout0", "hide", "buttons"}, kCycleIdle},
        {"new, failure", kRequestMarketOrder, 5, true, false, CycleExit::FirstButton, V{},
         V{"layout0", "refresh lots", "buttons"}, kCycleIdle},
        {"new, 39 on a real account", kRequestMarketOrder, kResultNoMoney, false, false, CycleExit::SecondButton,
         V{"deposit"}, V{}, kCycleResult},
        {"new, 39 on a demo account", kRequestMarketOrder, kResultNoMoney, false, true, CycleExit::SecondButton, V{},
         V{"layout0", "hide"}, kCycleIdle},
        {"market success, second", kRequestMarketOrder, 0, false, false, CycleExit::SecondButton, V{"tab0"},
         V{"layout0", "hide"}, kCycleIdle},
        {"pending success, second", kRequestPendingOrder, 0, false, false, CycleExit::SecondButton, V{"tab1"},
         V{"layout0", "hide"}, kCycleIdle},
        {"-2, close box", kRequestMarketOrder, kResultTimeout, false, false, CycleExit::CloseBox, V{"reload"},
         V{"hide"}, kCycleResult},
        {"-2, status button", kRequestPendingOrder, kResultTimeout, false, false, CycleExit::StatusButton,
         V{"reload"}, V{"hide"}, kCycleResult},
        {"failure, close box", kRequestMarketOrder, 5, false, false, CycleExit::CloseBox, V{}, V{"hide"},
         kCycleResult},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new cycle for each row, since several rows end on the result page, where Start would
        // be refused.
        Make(OrderDialogCycleOptions());
        module = {};
        module.busy = row.busy;
        module.demo = row.demo;
        // A fatal assertion inside a helper only returns from that helper; this wrapper ends the
        // test as well.
        ASSERT_NO_FATAL_FAILURE(StartAndAnswer(row.kind, row.result));
        // A marker id, to see whether the exit clears the acknowledgement.
        cycle->acknowledgement().id = 900;
        cycle->LeaveResultPage(row.exit);
        EXPECT_EQ(module.calls, row.module);
        EXPECT_EQ(view.calls, row.view);
        EXPECT_EQ(cycle->state(), row.state);
        const bool hidden = !view.calls.empty() && std::count(view.calls.begin(), view.calls.end(), "hide");
        // Hiding by a button clears the acknowledgement, hiding by the close box or status button
        // doesn't. "market success, second" ends with 0, "-2, close box" keeps 900, and "new,
        // success" also keeps 900 because it never hides.
        const bool cleared = hidden && row.exit != CycleExit::CloseBox && row.exit != CycleExit::StatusButton;
        EXPECT_EQ(cycle->acknowledgement().id, cleared ? 0u : 900u);
        if (row.state == kCycleIdle && row.exit == CycleExit::FirstButton)
            EXPECT_EQ(cycle->resultCode(), 0);
    }
}

TEST_F(OrderCycleTest, PutAwayAndTheGuestLoginButton)
{
    ASSERT_NO_FATAL_FAILURE(StartAndAnswer(kRequestMarketOrder, 0));
    cycle->LeaveResultPage(CycleExit::LoginButton);  // no login window: nothing
    EXPECT_TRUE(view.calls.empty());
    view.loginWindow = true;
    cycle->LeaveResultPage(CycleExit::LoginButton);
    EXPECT_EQ(view.calls, (std::vector<std::string>{"login", "hide"}));
    // Going to the login window hides this one but doesn't leave the result state.
    EXPECT_EQ(cycle->state(), kCycleResult);

    view.calls.clear();
    cycle->acknowledgement().id = 5;
    // PutAway needs no exit button: from the result page it restores the input layout, hides,
    // returns to idle and clears the acknowledgement.
    cycle->PutAway();
    EXPECT_EQ(view.calls, (std::vector<std::string>{"layout0", "hide"}));
    EXPECT_EQ(cycle->state(), kCycleIdle);
    EXPECT_EQ(cycle->acknowledgement().id, 0u);
}
