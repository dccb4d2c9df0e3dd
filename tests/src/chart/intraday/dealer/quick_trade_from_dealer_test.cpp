// End to end: the in-process dealer, the market data bound to it and the
// trading module logged in as the terminal does; the quick-trade panel of
// EURUSD on a host driven by mouse events. In one-click mode a click on buy
// opens one position of the edit's lots; in double-click mode one double
// click opens exactly one.
#include "chart/intraday/quick_trade_wnd.h"
#include "data/market_data_interface.h"
#include "data/price_format.h"
#include "libs/controls/trade_edit.h"
#include "tests/src/chart/intraday/dealer/intraday_dealer_fixture.h"
#include "trade/store/trade_data.h"

#include <algorithm>

namespace {

using namespace intraday_dealer;

class QuickTradeFromDealer : public IntradayDealerTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(IntradayDealerTest::SetUp());
        code_ = CodeOf(QStringLiteral("EURUSD"));
        GetDataInterface()->SwitchSubscribedCode(0, code_, false);  // as the view's tick list does
        MakeHost(300, 230);
        auto panel = std::make_unique<CTradeWndEx>();
        panel_ = panel.get();
        panes_.push_back(std::move(panel));
        host_->AddVirtualWnd(panel_, nullptr, true, paint::Rect(0, 0, 300, 230));
        panel_->Refresh();
        panel_->SetProduct(code_);
        ShowHost();
    }
    void TearDown() override
    {
        GetTradeData()->Settings().tradeMode = 0;
        IntradayDealerTest::TearDown();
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

    int32_t code_ = 0;
    CTradeWndEx* panel_ = nullptr;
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
    Click(host_.get(), At(panel_, QPoint(165, 123)));
    const double lots = panel_->m_pLotsEdit->Value();
    EXPECT_NEAR(lots, symbol->minVolume + symbol->volumeStep, 1e-9);

    const size_t before = GetTradeData()->PositionRowCount();
    Click(host_.get(), BuyCentre());
    ASSERT_TRUE(WaitFor([&] { return GetTradeData()->PositionRowCount() == before + 1; }, 10000))
        << "texts: " << ui_.LastText();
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
    Click(host_.get(), BuyCentre());
    Send(host_.get(), QEvent::MouseButtonDblClick, BuyCentre(), Qt::LeftButton);
    Send(host_.get(), QEvent::MouseButtonRelease, BuyCentre());
    ASSERT_TRUE(WaitFor([&] { return GetTradeData()->PositionRowCount() == before + 1; }, 10000))
        << "texts: " << ui_.LastText();
    // Nothing more arrives.
    WaitFor([] { return false; }, 500);
    EXPECT_EQ(GetTradeData()->PositionRowCount(), before + 1);
    EXPECT_EQ(oneClick_.sent().size(), 1u);
}

}  // namespace
