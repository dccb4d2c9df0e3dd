// The account summary through the hub's trade views as the terminal wires
// them (the shell's views first, the module's windows after): a price tick
// refreshes the mini window once, the skin and the session's reset reach
// the summary, and the account command fills it before showing it.
#include "shell/shell_hub_calls.h"
#include "trade/hub/hub_trade_views.h"

#include "tests/src/trade/gui/hub_module_windows_fixture.h"

namespace {

struct CountingMiniWindow : IMiniModeWindow {
    void SetShown(bool on) override { shown = on; }
    bool IsShown() const override { return shown; }
    void RefreshCustomProductList() override {}
    void NotifySwitchAccount() override {}
    void RefreshAccountInfo() override { ++refreshes; }
    int OnDataUpdate(int, intptr_t) override { return 0; }
    void ApplyMiniModeSkin() override {}
    bool shown = false;
    int refreshes = 0;
};

// Records the calls; its refresh runs the mini window's first, as the window does.
struct RecordingSummary : IAccountSummaryWindow {
    void ShowCentred() override { calls.push_back("show"); }
    void HideWindow() override {}
    void UpdateAccountInfo() override
    {
        if (IMiniModeWindow* mini = GetMiniModeWindow())
            mini->RefreshAccountInfo();
        calls.push_back("update");
    }
    void UpdateLangText() override {}
    void UpdateSkinColors() override { calls.push_back("skin"); }
    void SetTopmost(bool) override {}
    std::vector<std::string> calls;
};

class AccountSummarySeams : public HubModuleWindowsFixture {
protected:
    void Wire(IAccountSummaryWindow* summary)
    {
        TradingModuleSetup setup;
        setup.ui = &windows_;
        setup.accountSummary = summary;
        setup.makeMiniModeWindow = [this](QObject*) {
            auto window = std::make_unique<CountingMiniWindow>();
            mini_ = window.get();
            return std::unique_ptr<IMiniModeWindow>(std::move(window));
        };
        SetTradingModuleSetup(std::move(setup));
        hub_->SetTradeViews(&shellViews_);
        windows_.CreateWindows(hub_);
        ASSERT_NE(mini_, nullptr);
    }
    ShellTradeViews shellViews_;
    CountingMiniWindow* mini_ = nullptr;
    RecordingSummary summary_;
};

TEST_F(AccountSummarySeams, ATickRefreshesTheMiniWindowOnce)
{
    ASSERT_NO_FATAL_FAILURE(Wire(&summary_));
    hub_->TradeViews().UpdateAccountDialog();
    EXPECT_EQ(summary_.calls, std::vector<std::string>{"update"});
    EXPECT_EQ(mini_->refreshes, 1);
}

TEST_F(AccountSummarySeams, WithoutASummaryTheShellsViewsRefreshTheMiniWindow)
{
    ASSERT_NO_FATAL_FAILURE(Wire(nullptr));
    hub_->TradeViews().UpdateAccountDialog();
    EXPECT_EQ(mini_->refreshes, 1);
}

TEST_F(AccountSummarySeams, SkinResetAndTheAccountCommandReachTheSummary)
{
    ASSERT_NO_FATAL_FAILURE(Wire(&summary_));
    hub_->RefreshTradeDialogsSkin();
    EXPECT_EQ(summary_.calls, std::vector<std::string>{"skin"});
    summary_.calls.clear();
    hub_->ResetTradeSession();
    EXPECT_EQ(summary_.calls, std::vector<std::string>{"update"});
    summary_.calls.clear();
    windows_.ShowAccountDialog();
    EXPECT_EQ(summary_.calls, (std::vector<std::string>{"update", "show"})) << "filled before it is seen";
}

}  // namespace
