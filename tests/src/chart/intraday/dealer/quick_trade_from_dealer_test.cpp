// End to end: the in-process dealer, the market data bound to it and the
// trading module logged in as the terminal does; the quick-trade panel of
// EURUSD on a host driven by mouse events. In one-click mode a click on buy
// opens one position of the edit's lots; in double-click mode one double
// click opens exactly one.
#include "app/config/user_usage_habit.h"
#include "chart/intraday/quick_trade_wnd.h"
#include "data/market_data_interface.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "libs/controls/trade_edit.h"
#include "platform/app_paths.h"
#include "server/dealer_server.h"
#include "server/dealing_core.h"
#include "tests/support/dealer_trading_session.h"
#include "tests/support/in_process_dealer.h"
#include "tests/support/wait_for.h"
#include "trade/hub/chart_trade_actions.h"
#include "trade/hub/trading_module.h"
#include "trade/store/trade_data.h"
#include "ui/virtual/virtual_screen.h"

#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct RecordingModuleUi : ITradeModuleUi {
    void ShowMessageBox(const QString& text) override { texts.push_back(text); }
    void ShowWarningBox(const QString& text, const QString&) override { texts.push_back(text); }
    std::vector<QString> texts;
};

void Send(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButtons held = Qt::NoButton)
{
    QMouseEvent e(type, p, w->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

class QuickTradeFromDealer : public ::testing::Test {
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
        setup.oneClick = &oneClick_;
        ASSERT_NO_FATAL_FAILURE(session_.Open(*server_, dealerDir_.path(), account, password, std::move(setup)));
        SymbolInfo s;
        ASSERT_TRUE(GetData()->Dict().FindSymbolByName(QStringLiteral("EURUSD"), s));
        code_ = s.codeId;
        GetDataInterface()->SwitchSubscribedCode(0, code_, false);
        host_ = std::make_unique<CVirtualScreen>();
        host_->resize(300, 230);
        host_->CreateLayer(0);
        panel_ = std::make_unique<CTradeWndEx>();
        host_->AddVirtualWnd(panel_.get(), nullptr, true, paint::Rect(0, 0, 300, 230));
        panel_->Refresh();
        panel_->SetProduct(code_);
        host_->setAttribute(Qt::WA_DontShowOnScreen);
        host_->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        host_.reset();  // the panel outlives its host
        panel_.reset();
        GetTradeData()->Settings().tradeMode = 0;
        session_.Close();
        server_.reset();
        core_.reset();
        platform::SetInstallDirForTesting({});
        platform::SetDataDirForTesting({});
    }

    // Waits for the panel's quote, then gives the product the dealer's
    // prices as the quote hook keeps them for orders.
    void WaitForPrices()
    {
        ASSERT_TRUE(WaitFor(
            [&] {
                panel_->UpdateData(code_);
                return panel_->m_quote.valid && panel_->m_quote.F(quote_record::kBuy) > 0 &&
                       !panel_->m_buyButton.m_strText.isEmpty();
            },
            20000))
            << "no quote of EURUSD";
        TradeProduct* product = GetTradeData()->FindProductBySource(CodeIdToString(code_).toStdString());
        ASSERT_NE(product, nullptr);
        ASSERT_NE(product->symbol, nullptr);
        const dealer::Product* p = core_->products().Find(product->symbol->Name.toStdString());
        ASSERT_NE(p, nullptr);
        const dealer::Quote q = core_->QuoteOf(*p);
        product->bid = q.ask;  // the buy price comes first
        product->ask = q.bid;
    }
    QPoint At(CVirtualWnd* pane, QPoint local) { return host_->VirtualToHost(pane, local); }
    QPoint BuyCentre()
    {
        return At(&panel_->m_buyButton, QPoint(panel_->m_buyButton.m_nWidth / 2, panel_->m_buyButton.m_nHeight / 2));
    }
    void Press(QPoint p)
    {
        Send(host_.get(), QEvent::MouseMove, p);
        Send(host_.get(), QEvent::MouseButtonPress, p, Qt::LeftButton);
        Send(host_.get(), QEvent::MouseButtonRelease, p);
    }

    QTemporaryDir dealerDir_;
    QTemporaryDir dataDir_;
    std::unique_ptr<dealer::DealerCore> core_;
    std::unique_ptr<dealer::DealerServer> server_;
    RecordingModuleUi ui_;
    OneClickOrderStandIn oneClick_;
    DealerTradingSession session_;
    int32_t code_ = 0;
    std::unique_ptr<CTradeWndEx> panel_;
    std::unique_ptr<CVirtualScreen> host_;
};

TEST_F(QuickTradeFromDealer, OneClickBuyOpensThePositionOfTheEditsLots)
{
    GetTradeData()->Settings().tradeMode = 1;
    panel_->LoadTradeModeTexts();
    ASSERT_NO_FATAL_FAILURE(WaitForPrices());
    const QMR7_DATA_SYMBOL* symbol = panel_->TradeSymbol();
    ASSERT_NE(symbol, nullptr);
    // The edit starts at the minimum volume; the spin's up arrow adds a step.
    EXPECT_NEAR(panel_->m_pLotsEdit->Value(), std::max(symbol->minVolume, 0.01), 0.005);
    Press(At(panel_.get(), QPoint(165, 123)));
    const double lots = panel_->m_pLotsEdit->Value();
    EXPECT_NEAR(lots, symbol->minVolume + symbol->volumeStep, 1e-9);

    const size_t before = GetTradeData()->PositionRowCount();
    Press(BuyCentre());
    ASSERT_TRUE(WaitFor([&] { return GetTradeData()->PositionRowCount() == before + 1; }, 10000))
        << "texts: " << (ui_.texts.empty() ? std::string() : ui_.texts.back().toStdString());
    ASSERT_EQ(oneClick_.sent().size(), 1u);
    EXPECT_EQ(oneClick_.sent()[0].dir, 1);  // buy
    EXPECT_NEAR(oneClick_.sent()[0].volume, lots, 1e-6);
    double opened = 0;
    for (const auto& [id, row] : GetTradeData()->PositionRows())
        opened = row->lots;
    EXPECT_NEAR(opened, lots, 1e-6);
}

TEST_F(QuickTradeFromDealer, OneDoubleClickInDoubleClickModeOpensExactlyOnePosition)
{
    GetTradeData()->Settings().tradeMode = 2;
    panel_->LoadTradeModeTexts();
    ASSERT_NO_FATAL_FAILURE(WaitForPrices());
    const size_t before = GetTradeData()->PositionRowCount();
    Press(BuyCentre());
    Send(host_.get(), QEvent::MouseButtonDblClick, BuyCentre(), Qt::LeftButton);
    Send(host_.get(), QEvent::MouseButtonRelease, BuyCentre());
    ASSERT_TRUE(WaitFor([&] { return GetTradeData()->PositionRowCount() == before + 1; }, 10000))
        << "texts: " << (ui_.texts.empty() ? std::string() : ui_.texts.back().toStdString());
    // Nothing more arrives.
    WaitFor([] { return false; }, 500);
    EXPECT_EQ(GetTradeData()->PositionRowCount(), before + 1);
    EXPECT_EQ(oneClick_.sent().size(), 1u);
}

}  // namespace
