// A product the dealer withdraws through its admin interface while the
// terminal is logged in: the trade server's symbol deletion reaches the
// session hub, the hub tells the charts, and a chart view showing the
// product moves to another one and gives up its subscription.
#include "app/config/config.h"
#include "chart/kline/chart_view.h"
#include "data/market_data_interface.h"
#include "data/market_stores.h"
#include "platform/app_paths.h"
#include "server/dealer_server.h"
#include "server/dealing_core.h"
#include "tests/support/dealer_admin_post.h"
#include "tests/support/dealer_trading_session.h"
#include "tests/support/in_process_dealer.h"
#include "tests/support/wait_for.h"
#include "trade/store/trade_data.h"

#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

class WithdrawnProductFromDealer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dealerDir_.isValid());
        ASSERT_TRUE(dataDir_.isValid());
        platform::SetDataDirForTesting(dataDir_.path() + QLatin1Char('/'));
        platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE));
        ASSERT_TRUE(platform::EnsureDataLayout());
        // Chart state shared across the program is reset, so that earlier tests in the same
        // process do not influence this one.
        CKLineWnd::ResetProgramState();
        uint32_t account = 0;
        QByteArray password;
        // Fills in the core, the server and the account's login, which the session below needs; a
        // fatal failure in either step stops SetUp.
        ASSERT_NO_FATAL_FAILURE(StartInProcessDealer(dealerDir_.path(), core_, server_, &account, &password));
        ASSERT_NO_FATAL_FAILURE(session_.Open(*server_, dealerDir_.path(), account, password, {}));
        frame_.resize(900, 560);
        frame_.setAttribute(Qt::WA_DontShowOnScreen);
        frame_.show();
    }
    void TearDown() override
    {
        // The view goes first, while the market data it subscribes to still exists. The session
        // then closes with its server still running, and the server goes before the core.
        view_.reset();
        session_.Close();
        server_.reset();
        core_.reset();
        platform::SetInstallDirForTesting({});
        platform::SetDataDirForTesting({});
    }

    QTemporaryDir dealerDir_;
    QTemporaryDir dataDir_;
    std::unique_ptr<dealer::DealerCore> core_;
    std::unique_ptr<dealer::DealerServer> server_;
    DealerTradingSession session_;
    QWidget frame_;
    std::unique_ptr<CKLineView> view_;
};

TEST_F(WithdrawnProductFromDealer, TheChartViewLeavesTheProductAndItsSubscription)
{
    SymbolInfo silver;
    ASSERT_TRUE(GetData()->Dict().FindSymbolByName(QStringLiteral("XAGUSD"), silver));
    // Confirms the trade product exists beforehand; otherwise its absence after the withdrawal
    // would prove nothing.
    ASSERT_TRUE(FindTradeProductOfQuoteCode(silver.codeId));
    view_ = std::make_unique<CKLineView>();
    view_->m_rect = paint::Rect(0, 0, 900, 560);
    ASSERT_TRUE(view_->Create(&frame_, QRect(0, 0, 900, 560)));
    view_->SetProduct(silver.codeId, silver.MarketKey(), 1, false);
    CSubscribeManager& subs = GetDataInterface()->Subscriptions();
    // The view holds the sole subscription, so a later count of 0 shows that the view itself
    // released it.
    ASSERT_EQ(subs.RefCount(silver.codeId), 1);

    // Status 200 answers the admin request alone. The terminal learns of the withdrawal through
    // its session, so the change is awaited below for up to 20 seconds.
    ASSERT_EQ(PostDealerAdmin(server_->ports().admin, dealerDir_.path(), QStringLiteral("withdraw"),
                              {{QStringLiteral("product"), QStringLiteral("XAGUSD")}}),
              200);
    ASSERT_TRUE(WaitFor([&] { return view_->ShownCode() != silver.codeId; }, 20000));
    EXPECT_FALSE(FindTradeProductOfQuoteCode(silver.codeId));
    EXPECT_EQ(subs.RefCount(silver.codeId), 0);
    // One reference on the new product shows the subscription moved along with the view and was
    // not taken twice.
    EXPECT_EQ(subs.RefCount(view_->ShownCode()), 1);
    // The wait above would also end if the view showed code 0, so this makes sure it moved to a
    // real product.
    EXPECT_NE(view_->ShownCode(), 0);
}

}  // namespace
