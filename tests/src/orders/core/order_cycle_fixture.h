/*
 * Lets a test drive a TradeRequestCycle by hand and compare what it did, step by step. The cycle
 * calls the view and the module, which append short words such as "layout2" or "tab1" to their
 * lists, so the order of the calls can be checked as well. A test moves the cycle on with Start,
 * OnResult and OnTimer. The cycle reads the fixture's time and trade delay through lambdas, so
 * changing those members takes effect without building a new cycle.
 */
#pragma once
// A request cycle on a recording view, module and sender, with a clock the
// test moves; the real timers stay armed but only fire when a test runs the
// event loop.
#include "orders/core/trade_request_cycle.h"
#include "orders/core/trade_request_sender.h"

#include "trade/store/trade_data.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

struct RecordingCycleView : IOrderCycleView {
    void LayoutForState(int state) override { calls.push_back("layout" + std::to_string(state)); }
    void UpdateActionButtons() override { calls.push_back("buttons"); }
    void SetStatusText(const QString& text) override { statusTexts.push_back(text); }
    void Hide() override { calls.push_back("hide"); }
    // The flags become part of the recorded word: (true, false) gives "refresh lots".
    void RefreshInputs(bool quickLots, bool stopRanges) override
    {
        calls.push_back(std::string("refresh") + (quickLots ? " lots" : "") + (stopRanges ? " stops" : ""));
    }
    // The call is recorded only when a login window is there; a test sees a vain attempt by the
    // absence of "login".
    bool ShowEmptiedLoginWindow() override
    {
        if (loginWindow)
            calls.push_back("login");
        return loginWindow;
    }
    bool loginWindow = false;
    std::vector<std::string> calls;
    std::vector<QString> statusTexts;
};

struct RecordingCycleModule : IOrderCycleModule {
    bool IsNoRequestBusy() override { return !busy; }
    void ShowBusyRequestDialog() override { calls.push_back("busy"); }
    void ReloadAllLists() override { calls.push_back("reload"); }
    void ShowTradePanelTab(int tab) override { calls.push_back("tab" + std::to_string(tab)); }
    bool IsDemoAccount() override { return demo; }
    void OpenDepositLink() override { calls.push_back("deposit"); }
    bool busy = false, demo = false;
    std::vector<std::string> calls;
};

class OrderCycleTest : public ::testing::Test {
protected:
    using Clock = TradeRequestCycle::Clock;
    using ms = std::chrono::milliseconds;

    // May be called again for other options or timings. The new cycle uses the same recorders, so
    // calls noted before remain in their lists.
    void Make(TradeRequestCycleOptions options, OrderTimings timings = {})
    {
        cycle = std::make_unique<TradeRequestCycle>(options, view, module, sender, store, timings);
        cycle->SetClock([this] { return now; });
        cycle->SetTradeDelaySource([this] { return delaySeconds; });
    }
    void SetUp() override { Make(OrderDialogCycleOptions()); }

    static TradeRequest Order(RequestKind kind)
    {
        TradeRequest r;
        r.kind = kind;
        r.order.symbol = QStringLiteral("XAUUSD");
        r.order.volume = 0.1;
        r.position.posid = 77;
        return r;
    }
    // Started and answered (-2 through the time-out).
    void StartAndAnswer(RequestKind kind, int result)
    {
        ASSERT_TRUE(cycle->Start(Order(kind)));
        // For a time-out the clock is moved on by a minute and the timer handler is called
        // directly, so no real time passes.
        if (result == kResultTimeout) {
            now += ms(60000);
            cycle->OnTimer(cycle->options().timeoutTimerId);
        }
        else
            ASSERT_TRUE(cycle->OnResult(kind, result));
        ASSERT_EQ(cycle->state(), kCycleResult);
        // Drops the view's calls up to the result, leaving the test those that follow. The
        // module's calls are kept.
        view.calls.clear();
    }

    Clock::time_point now = Clock::time_point(std::chrono::hours(1));
    int delaySeconds = 0;
    RecordingCycleView view;
    RecordingCycleModule module;
    RecordingTradeRequestSender sender;
    CTradeData store;
    // Declared last and so destroyed first, while the view, module, sender and store it was given
    // still exist.
    std::unique_ptr<TradeRequestCycle> cycle;
};
