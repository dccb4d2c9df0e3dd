// A real login with the market data bound to the same dealer: nothing set
// by hand, the group record decides how trade codes find their quotes.
#include "hub_dealer_fixture.h"

#include "data/market_data_interface.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "libs/marketdata/login_server_list.h"

namespace {

class HubWithMarketData : public HubAgainstDealer {
protected:
    void SetUp() override
    {
        HubAgainstDealer::SetUp();
        ASSERT_TRUE(dataDir_.isValid());
        platform::SetDataDirForTesting(dataDir_.path());
        GetState()->m_bGuestLogin = 1;
        GetState()->m_bDataEnabled = 1;
    }
    void TearDown() override
    {
        hub_.reset();
        DeleteDataInterface();
        GetState()->m_bGuestLogin = 0;
        GetState()->m_bDataEnabled = 0;
        GetState()->Clear();
        DestroyData();
        SetGroupKnown(false);
        platform::SetDataDirForTesting({});
        HubAgainstDealer::TearDown();
    }
    QTemporaryDir dataDir_;
};

TEST_F(HubWithMarketData, ALoginEndsWithTheGroupKindKnownAndFirstPrices)
{
    GetDataInterface()->Initialize(marketdata::BuildLoginServerList(
        true, {{1, QStringLiteral("127.0.0.1"), server_->ports().quote},
               {1, QStringLiteral("127.0.0.1"), server_->ports().history}}));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_TRUE(WaitFor([&] { return hub_->download().mainWindowShown; }, 20000));
    EXPECT_TRUE(IsGroupKnown());
    EXPECT_EQ(GetAccountGroupKind(), 1);  // the dealer's group "PM-DEMO01"

    const TradeProduct* eur = tradeData_.FindProductByCode(QStringLiteral("EURUSD"));
    ASSERT_NE(eur, nullptr);
    const int32_t quoteId = CodeIdFromString(QString::fromStdString(eur->source));
    // The trade store's own lookup reaches the quote store...
    QuotePrices quote;
    EXPECT_TRUE(WaitFor([&] { return GetSymbolQuote(eur->source, &quote) && quote.bid > 0; }, 20000));
    // The first price is the buy price, EURUSD's 15 points above the sell price.
    EXPECT_NEAR(quote.bid - quote.ask, 15e-5, 1e-6);
    int32_t looked = 0;
    EXPECT_TRUE(LookupQuoteCodeId(eur->source, &looked));
    EXPECT_EQ(looked, quoteId);
    // ...the product carries its first price...
    EXPECT_TRUE(WaitFor([&] { return eur->bid > 0 && eur->ask > 0; }, 20000));
    // ...and the first-price pass, as the next completed list or dictionary
    // runs it, finds each product's quote through its code.
    hub_->FirstReqTick();
    EXPECT_EQ(eur->quoteCodeId, static_cast<uint32_t>(quoteId));
}

}  // namespace
