// The decimals every chart, tick list and panel shows for a product, with
// and without the trade side's data: the dictionary's whenever the trade
// side does not list the product.
#include "chart/intraday/intraday_product_digits.h"
#include "chart/kline/product_price_digits.h"
#include "data/price_format.h"
#include "tests/src/chart/intraday/time_sharing_fixture.h"
#include "trade/store/interface_symbol.h"
#include "trade/store/trade_data.h"

namespace time_sharing_test {
namespace {

class ProductPriceDigitsTest : public TimeSharingChartTest {
protected:
    void TearDown() override
    {
        DropTradeData();
        TimeSharingChartTest::TearDown();
    }
    static void SetDictionaryDigits(int digits)
    {
        std::vector<SymbolInfo> symbols = kline_records::Symbols(kGold, 2);
        for (SymbolInfo& s : symbols) {
            s.SetMarketKey(0x010000);
            s.digits = digits;
        }
        GetData()->Dict().SetSymbols(symbols);
    }
    // The trade side lists `code` with `digits`, as a dealer's symbol does.
    static void ListOnTradeSide(int32_t code, int digits)
    {
        QMR7_DATA_SYMBOL s;
        s.id = uint32_t(code);
        s.Source = CodeIdToString(code);
        s.Name = QStringLiteral("FX/") + s.Source;
        s.DipName = s.Source;
        s.Enable = 1;
        s.Digits = uint8_t(digits);
        s.uTradeState = 1;
        s.ContractSize = 100;
        GetInterfaceSymbol()->Add(s);
        GetTradeData()->AddProductFromSymbol(&s);
        if (TradeProduct* p = GetTradeData()->FindProductBySource(s.Source.toStdString()))
            GetTradeData()->SetProductQuoteCodeId(p, uint32_t(code));
    }
    static void DropTradeData()
    {
        GetTradeData()->ClearProducts();
        GetInterfaceSymbol()->Clear();
    }
};

TEST_F(ProductPriceDigitsTest, EveryChartShowsTheDictionaryDigitsUnlessTheTradeSideListsTheProduct)
{
    enum class Trade { None, OtherProduct, ThisProduct };
    for (const Trade trade : {Trade::None, Trade::OtherProduct, Trade::ThisProduct}) {
        for (int digits = 0; digits <= 6; ++digits) {
            SCOPED_TRACE(testing::Message() << "trade " << int(trade) << ", digits " << digits);
            SetDictionaryDigits(digits);
            DropTradeData();
            if (trade == Trade::OtherProduct)
                ListOnTradeSide(kSilver, 2);
            if (trade == Trade::ThisProduct)
                ListOnTradeSide(kGold, digits);
            EXPECT_EQ(GetProductPriceDigits(kGold), digits);  // tick lists, panels, intraday charts
            CFenShiWnd& intraday = AddActiveChart(kGold);
            EXPECT_EQ(intraday.m_nDigits, digits);
            CKLineWnd& kline = KLineChartTest::AddChart(kGold);
            EXPECT_EQ(kline.m_nDigits, digits);
            EXPECT_EQ(FormatPrice(1.0921234f, kline.m_nDigits, false).size(), digits == 0 ? 1 : digits + 2);
        }
    }
    // Known nowhere: the old 3; a broken record's digits stay printable.
    EXPECT_EQ(GetProductPriceDigits(4711), 3);
    SetDictionaryDigits(200);
    EXPECT_EQ(DictionaryPriceDigits(kGold), 8);
}

}  // namespace
}  // namespace time_sharing_test
