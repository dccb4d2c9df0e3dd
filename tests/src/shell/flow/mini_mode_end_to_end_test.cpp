// Mini mode end to end: after a login against the in-process dealer the
// mini-mode button's call swaps the workspace for the mini window, which
// shows the dealer's account, and back.
#include "../../login/flow/login_flow_fixture.h"

#include "shell/main_frame.h"
#include "shell/mini_mode_window.h"
#include "shell/shell_hub_calls.h"
#include "trade/hub/trading_module.h"
#include "trade/store/trade_data.h"

using namespace loginflow;

namespace {

class MiniModeEndToEndTest : public LoginHandOverFixture {
protected:
    void SetUp() override
    {
        LoginHandOverFixture::SetUp();
        // The module's setup as the terminal makes it: the mini window from
        // the shell's factory, the account refreshes reaching it.
        TradingModuleSetup setup = LoginModuleSetup(&m_tradeWindows);
        setup.makeMiniModeWindow = MakeMiniModeWindow;
        setup.prepareHub = [this](CPelmoraDlg& hub) {
            hub.ReadServerCount();
            hub.SetTradeViews(&m_views);
        };
        SetTradingModuleSetup(std::move(setup));
        GetAppServices().tradeHub = &m_hubService;
    }
    void TearDown() override
    {
        GetAppServices().tradeHub = nullptr;
        LoginHandOverFixture::TearDown();
    }

    ShellTradeViews m_views;
    TradingModuleService m_hubService;
};

TEST_F(MiniModeEndToEndTest, TheMiniWindowReplacesTheWorkspaceWithTheAccountsFigures)
{
    CMainFrame* frame = m_frame.Frame();
    TypeAndEnter(Account(), m_password);
    ASSERT_TRUE(AgreeToDisclaimer()) << LogText().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return frame->isVisible(); }, 60000)) << LogText().toStdString();
    ASSERT_TRUE(m_hubService.HasMiniModeWindow());
    CDlgMiniMode* mini = CDlgMiniMode::Instance();
    ASSERT_NE(mini, nullptr);
    EXPECT_FALSE(mini->isVisible());
    ASSERT_TRUE(WaitUntil([] { return GetTradeData()->GetCurrentAccount().Balance > 0; }, 20000));

    m_frame.ShowMiniMode(1);
    EXPECT_TRUE(m_hubService.IsMiniMode());
    EXPECT_FALSE(frame->isVisible());
    EXPECT_TRUE(mini->isVisible());
    EXPECT_EQ(mini->Summary().values[kRowAccount], Account() + QStringLiteral("(USD)"));
    EXPECT_EQ(mini->Summary().values[kRowBalance], QStringLiteral("10000.00"));
    EXPECT_EQ(mini->Summary().values[kRowMarginLevel], QStringLiteral("---"));  // no positions

    m_frame.ShowMiniMode(0);
    EXPECT_FALSE(m_hubService.IsMiniMode());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_FALSE(mini->isVisible());
}

}  // namespace
