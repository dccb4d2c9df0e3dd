// The side panel against the in-process demo dealer with the trading module
// logged in: the depth and market panels of BTCUSD show the dealer's quote,
// and a click on the sell level reaches the module's order dialog on its
// sell side.
#include "chart/intraday/tools/side_panel_fixture.h"
#include "data/price_format.h"
#include "platform/app_paths.h"
#include "server/dealer_server.h"
#include "server/dealing_core.h"
#include "tests/support/dealer_trading_session.h"
#include "tests/support/in_process_dealer.h"
#include "tests/support/wait_for.h"
#include "trade/hub/trading_module.h"
#include "ui/virtual/virtual_screen.h"

#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct RecordingModuleUi : ITradeModuleUi {
    void ShowMessageBox(const QString& text) override { texts.push_back(text); }
    void OpenOrderDialog(const OrderDialogParams& params) override { dialogs.push_back(params); }
    std::vector<QString> texts;
    std::vector<OrderDialogParams> dialogs;
};

void Send(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButtons held)
{
    QMouseEvent e(type, p, w->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

class SidePanelFromDealer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dealerDir_.isValid());
        ASSERT_TRUE(dataDir_.isValid());
        platform::SetDataDirForTesting(dataDir_.path() + QLatin1Char('/'));
        platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE));
        ASSERT_TRUE(platform::EnsureDataLayout());
        uint32_t account = 0;
        QByteArray password;
        ASSERT_NO_FATAL_FAILURE(StartInProcessDealer(dealerDir_.path(), core_, server_, &account, &password));
        TradingModuleSetup setup;
        setup.ui = &ui_;
        ASSERT_NO_FATAL_FAILURE(session_.Open(*server_, dealerDir_.path(), account, password, std::move(setup)));
        SymbolInfo s;
        ASSERT_TRUE(GetData()->Dict().FindSymbolByName(QStringLiteral("BTCUSD"), s));
        code_ = s.codeId;
        host_ = std::make_unique<CVirtualScreen>();
        host_->resize(300, 700);
        host_->CreateLayer(0);
    }
    void TearDown() override
    {
        host_.reset();  // the panes outlive their host
        panes_.clear();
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
    RecordingModuleUi ui_;
    DealerTradingSession session_;
    int32_t code_ = 0;
    std::vector<std::unique_ptr<CVirtualWnd>> panes_;
    std::unique_ptr<CVirtualScreen> host_;
};

TEST_F(SidePanelFromDealer, ShowsTheDealersQuoteAndASellClickOpensTheOrderDialogOnTheSellSide)
{
    // The small tick list subscribes the product; its quotes follow.
    const side_panel_fixture::SidePanel side =
        side_panel_fixture::AddSidePanel(*host_, paint::Rect(0, 0, 300, 700), code_, panes_);
    ASSERT_TRUE(WaitFor(
        [&] {
            side.depth->UpdateData(code_, false);
            side.market->UpdateData(code_, false);
            return side.depth->m_quote.valid && side.market->m_quote.valid &&
                   side.depth->m_quote.F(quote_record::kBuy) > 0 && side.market->m_quote.F(quote_record::kLast) > 0;
        },
        20000))
        << "no quote of BTCUSD";

    const dealer::Product* product = core_->products().Find("BTCUSD");
    ASSERT_NE(product, nullptr);
    const dealer::Quote dealerQuote = core_->QuoteOf(*product);
    const double mid = (dealerQuote.bid + dealerQuote.ask) / 2;
    const MarketInfo& depthQuote = side.depth->m_quote;
    // The levels show the held best prices; the walk stays near the dealer's price.
    for (auto [button, price] : {std::pair{&side.depth->m_buyButtons[0], depthQuote.F(quote_record::kBuy)},
                                 std::pair{&side.depth->m_sellButtons[0], depthQuote.F(quote_record::kSell)}}) {
        EXPECT_EQ(button->m_strText, FormatPrice(price, side.depth->m_nPriceDigits, false));
        EXPECT_NEAR(price, mid, mid * 0.01);
    }
    const float last = side.market->m_quote.F(quote_record::kLast);
    EXPECT_EQ(side.market->m_fields.front().value, FormatPrice(last, side.market->m_nPriceDigits, false));
    EXPECT_NEAR(last, mid, mid * 0.01);
    EXPECT_EQ(side.depth->GetRowCount(), side.depth->GetPanelHeight() / 40 - 1);

    // Sell level 1, the last sell row above the buys.
    host_->setAttribute(Qt::WA_DontShowOnScreen);
    host_->show();
    QCoreApplication::processEvents();
    const paint::Rect sell = host_->GetVirtualWndRect(&side.depth->m_sellButtons[0]);
    const QPoint at = host_->VirtualToHost(side.depth, QPoint((sell.left + sell.right) / 2, (sell.top + sell.bottom) / 2));
    Send(host_.get(), QEvent::MouseMove, at, Qt::NoButton);
    Send(host_.get(), QEvent::MouseButtonPress, at, Qt::LeftButton);
    Send(host_.get(), QEvent::MouseButtonRelease, at, Qt::NoButton);
    ASSERT_TRUE(WaitFor([&] { return !ui_.dialogs.empty(); }, 5000))
        << "texts: " << (ui_.texts.empty() ? std::string() : ui_.texts.back().toStdString());
    ASSERT_EQ(ui_.dialogs.size(), 1u);
    EXPECT_EQ(ui_.dialogs[0].codeId, code_);
    EXPECT_EQ(ui_.dialogs[0].side, 2);  // the module's sell
}

}  // namespace
