// The side panel against the in-process demo dealer with the trading module
// logged in: the depth and market panels of BTCUSD show the dealer's quote,
// and a click on the sell level reaches the module's order dialog on its
// sell side.
#include "chart/intraday/tools/side_panel_fixture.h"
#include "data/price_format.h"
#include "tests/src/chart/intraday/dealer/intraday_dealer_fixture.h"

#include <cmath>

namespace {

using namespace intraday_dealer;

class SidePanelFromDealer : public IntradayDealerTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(IntradayDealerTest::SetUp());
        code_ = CodeOf(QStringLiteral("BTCUSD"));
        MakeHost(300, 700);
    }

    int32_t code_ = 0;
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
