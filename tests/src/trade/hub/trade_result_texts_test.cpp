#include "trade/hub/trade_result_texts.h"

#include "libs/langtext/text_res.h"

#include <gtest/gtest.h>

namespace {

// The dealer's words for its codes in each language; a code its table lacks
// says so with the number, never an empty text or another subsystem's words
// (the login texts once answered code 19).
TEST(TradeResultTexts, CodesReadInTheChosenLanguageWithTheCode)
{
    const struct {
        int code;
        const char* texts[3];
    } cases[] = {
        {1, {"账号或密码错误(1)", "帳號或密碼錯誤(1)", "Wrong account or password(1)"}},
        {14, {"价格已变动，请重新下单(14)", "價格已變動，請重新下單(14)", "The price has changed, please order again(14)"}},
        {19, {"服务器繁忙(19)", "伺服器繁忙(19)", "The server is busy(19)"}},
        {39, {"可用保证金不足(39)", "可用保證金不足(39)", "Not enough free margin(39)"}},
        {13,
         {"交易商拒绝了请求（代码 13）", "交易商拒絕了請求（代碼 13）", "The dealer refused the request (code 13)"}},
        {-7,
         {"交易商拒绝了请求（代码 -7）", "交易商拒絕了請求（代碼 -7）", "The dealer refused the request (code -7)"}},
    };
    CTextRes* res = CTextRes::GetInstance();
    for (const auto& c : cases)
        for (int lang = 0; lang < 3; ++lang) {
            const QString expected = QString::fromUtf8(c.texts[lang]);
            EXPECT_EQ(GetTradeErrorText(c.code, lang), expected) << c.code << " in " << lang;
            res->SetLangType(lang);
            EXPECT_EQ(FormatTradeError(c.code), expected) << c.code << " in the library's " << lang;
        }
    res->SetLangType(0);
}

TEST(TradeResultTexts, PricesAreEqualStrictlyInsideTheTolerance)
{
    EXPECT_TRUE(IsPriceEqual(2, 1.2345, 1.2349));
    EXPECT_FALSE(IsPriceEqual(2, 1.230, 1.2315));
    EXPECT_TRUE(IsPriceEqual(0, 10.05, 10.0));
    EXPECT_FALSE(IsPriceEqual(0, 10.1, 10.0));
    EXPECT_TRUE(IsPriceEqual(5, 1.0000005, 1.000000));
    EXPECT_FALSE(IsPriceEqual(5, 1.00001, 1.00000));
}

}  // namespace
