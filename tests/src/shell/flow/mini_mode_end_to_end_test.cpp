// Mini mode end to end: after a login against the in-process dealer the
// mini-mode button's call swaps the workspace for the mini window, which
// shows the dealer's account, and back; three dealer products in the
// favourites fill its quote grid, and a price path moves a price cell and
// its colour.
#include "../../login/flow/login_flow_fixture.h"

#include "app/color/color_manager.h"
#include "app/config/user_usage_habit.h"
#include "data/market_data_interface.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "platform/locale_numbers.h"
#include "shell/main_frame.h"
#include "shell/mini_mode_window.h"
#include "shell/shell_hub_calls.h"
#include "trade/hub/trading_module.h"
#include "trade/store/trade_data.h"
#include "trade/store/trade_side_link_impl.h"
#include "ui/grid/trade_grid_setup.h"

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
        RegisterTradeSideLink(nullptr);
        m_link.reset();
        GetAppServices().tradeHub = nullptr;
        LoginHandOverFixture::TearDown();
    }

    ShellTradeViews m_views;
    TradingModuleService m_hubService;
    std::unique_ptr<TradeSideLink> m_link;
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

namespace {

TEST_F(MiniModeEndToEndTest, FavouritesShowLivePricesThatMoveWithTheirColours)
{
    CMainFrame* frame = m_frame.Frame();
    TypeAndEnter(Account(), m_password);
    ASSERT_TRUE(AgreeToDisclaimer()) << LogText().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return frame->isVisible(); }, 60000)) << LogText().toStdString();
    CDlgMiniMode* mini = CDlgMiniMode::Instance();
    ASSERT_NE(mini, nullptr);

    // Three forex products the trade side offers and the quote store holds.
    std::vector<int32_t> codes;
    ASSERT_TRUE(WaitUntil([&] {
        codes.clear();
        std::vector<int32_t> list;
        GetData()->FenLei().GetCodeList(0x080301, list);
        for (int32_t code : list) {
            ProductTradeStatus status;
            MarketInfo quote;
            GetTradeData()->GetTradeStatus(code, &status);
            if (status.allowed && GetData()->MarketData().GetOneMarket(code, quote) && codes.size() < 3)
                codes.push_back(code);
        }
        return codes.size() == 3;
    }, 30000));
    // Pushed buy and sell prices take the trade side's spreads through the
    // link, as in the terminal.
    m_link = std::make_unique<TradeSideLink>(GetTradeData());
    RegisterTradeSideLink(m_link.get());
    m_link->Publish();
    GetData()->ZiXuan().SetBlockCodes(CZiXuan::DefaultBlockName(), codes);
    m_frame.ShowMiniMode(1);
    ASSERT_TRUE(mini->isVisible());
    CGridCtrl* grid = mini->Grid();
    ASSERT_TRUE(WaitUntil([&] { return grid->GetRowCount() == 4; }, 10000));
    std::vector<int32_t> live = GetDataInterface()->Subscriptions().GetLiveCodes();
    for (int32_t code : codes)
        EXPECT_TRUE(std::find(live.begin(), live.end(), code) != live.end()) << code;

    // A path raises the first row's product by 2 %. Once the quote notice
    // has passed, the row shows the store's sell and buy prices, and a sell
    // that moved up shows in the rise colour.
    const int32_t raised = static_cast<int32_t>(grid->GetItemData(1, 0));
    MarketInfo start;
    ASSERT_TRUE(GetData()->MarketData().GetOneMarket(raised, start));
    const float lastBefore = start.F(quote_record::kLast);
    ASSERT_TRUE(m_core->SetPricePath(CodeIdToString(raised).toStdString(),
                                     {{m_core->Now() + 6, lastBefore * 1.02}}));
    ProductTradeStatus status;
    GetTradeData()->GetTradeStatus(raised, &status);
    MarketInfo now;
    ASSERT_TRUE(WaitUntil([&] {
        if (!GetData()->MarketData().GetOneMarket(raised, now) || now.F(quote_record::kLast) <= lastBefore * 1.002f)
            return false;
        return grid->GetItemText(1, 1) == FormatPriceOrDash(false, now.F(quote_record::kSell), status.digits) &&
               grid->GetItemText(1, 2) == FormatPriceOrDash(false, now.F(quote_record::kBuy), status.digits);
    }, 30000)) << "the pushed quote never reached the row: " << grid->GetItemText(1, 1).toStdString();
    if (now.F(quote_record::kSell) > start.F(quote_record::kSell) * 1.002f) {
        const COLORREF rise = GetColorManager()->GetUpColor(GetUserUsageHabit()->m_nUpDownColorMode);
        EXPECT_EQ(grid->GetCell(1, 1)->GetBackClr(), rise);
    }

    m_frame.ShowMiniMode(0);
}

}  // namespace
