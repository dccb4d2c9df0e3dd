#include "trade/hub/trade_result_texts.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Texts for some ids only; 10015 is missing so code 14 falls back.
QString FakeText(int id)
{
    static const std::map<int, QString> texts = {
        {10012, "Login refused"}, {10013, "Check password"}, {10003, "Busy"}, {26006, "Two"},
        {26007, "Two detail"},   {26042, "Fourteen"},       {26043, "Fourteen detail"},
        {26186, "Hundred two"},  {26318, "Closed"},         {26319, "Closed detail"},
    };
    const auto it = texts.find(id);
    return it == texts.end() ? QString() : it->second;
}

TEST(TradeResultTexts, CodesMapToTheirTextsWithTheCodeAppended)
{
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {0, "(0)"},          {1, "Login refused(1)"},    {2, "Two(2)"},        {13, "Busy(13)"},
        {14, "Fourteen(14)"}, {101, "(101)"},             {102, "Hundred two(102)"}, {108, "Closed(108)"},
        {109, "Closed(109)"}, {-3, "(-3)"},               {110, "(110)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetTradeErrorText(c.code, FakeText), QString::fromUtf8(c.text)) << c.code;
}

TEST(TradeResultTexts, PairFallsBackForTheDetailToo)
{
    EXPECT_EQ(GetTradeErrorTextPair(1, FakeText), std::make_pair(QString("Login refused(1)"), QString("Check password(1)")));
    EXPECT_EQ(GetTradeErrorTextPair(14, FakeText), std::make_pair(QString("Fourteen(14)"), QString("Fourteen detail(14)")));
    EXPECT_EQ(GetTradeErrorTextPair(101, FakeText), std::make_pair(QString("(101)"), QString("(101)")));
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
