// A product the dealer withdraws through its admin interface while the
// terminal is logged in: the trade server's symbol deletion reaches the
// session hub, the hub tells the charts, and a chart view showing the
// product moves to another one and gives up its subscription.
#include "chart/intraday/intraday_pane_factory.h"
#include "chart/kline/chart_view.h"
#include "data/market_data_interface.h"
#include "tests/src/chart/intraday/dealer/intraday_dealer_fixture.h"
#include "tests/support/dealer_admin_post.h"
#include "trade/store/trade_data.h"

#include <QWidget>

namespace {

using intraday_dealer::IntradayDealerTest;

class WithdrawnProductFromDealer : public IntradayDealerTest {
protected:
    void SetUp() override
    {
        IntradayDealerTest::SetUp();
        if (HasFatalFailure())
            return;
        CKLineWnd::ResetProgramState();
        RegisterChartViewPaneFactory(&panes_);
        frame_.resize(900, 560);
        frame_.setAttribute(Qt::WA_DontShowOnScreen);
        frame_.show();
    }
    void TearDown() override
    {
        view_.reset();
        RegisterChartViewPaneFactory(nullptr);
        IntradayDealerTest::TearDown();
    }

    IntradayChartPaneFactory panes_;
    QWidget frame_;
    std::unique_ptr<CKLineView> view_;
};

TEST_F(WithdrawnProductFromDealer, TheChartViewLeavesTheProductAndItsSubscription)
{
    const int32_t silver = CodeOf(QStringLiteral("XAGUSD"));
    ASSERT_TRUE(FindTradeProductOfQuoteCode(silver));
    SymbolInfo info;
    ASSERT_TRUE(GetData()->Dict().GetSymbolInfo(silver, info));
    view_ = std::make_unique<CKLineView>();
    view_->m_rect = paint::Rect(0, 0, 900, 560);
    ASSERT_TRUE(view_->Create(&frame_, QRect(0, 0, 900, 560)));
    view_->SetProduct(silver, info.MarketKey(), 1, false);
    CSubscribeManager& subs = GetDataInterface()->Subscriptions();
    ASSERT_EQ(subs.RefCount(silver), 1);

    ASSERT_EQ(PostDealerAdmin(server_->ports().admin, dealerDir_.path(), QStringLiteral("withdraw"),
                              {{QStringLiteral("product"), QStringLiteral("XAGUSD")}}),
              200);
    ASSERT_TRUE(WaitFor([&] { return view_->ShownCode() != silver; }, 20000));
    EXPECT_FALSE(FindTradeProductOfQuoteCode(silver));
    EXPECT_EQ(subs.RefCount(silver), 0);
    EXPECT_NE(view_->ShownCode(), 0);
    EXPECT_EQ(subs.RefCount(view_->ShownCode()), 1);
}

}  // namespace
