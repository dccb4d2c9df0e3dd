#include "quote_store_fixture.h"

#include "data/price_format.h"

using namespace quote_test;

namespace {

class SubscribeManagerTest : public QuoteStoreFixture {
protected:
    CDataInterface callbacks;
    CSubscribeManager& Registry() { return callbacks.Subscriptions(); }
};

TEST_F(SubscribeManagerTest, ReferenceCountsAndChangeIds)
{
    CSubscribeManager& r = Registry();
    r.AddCodes(false, 0, {5, 5, 0, -3});
    r.RemoveCodes(false, 0, {5});
    EXPECT_EQ(r.GetLiveCodes(), (std::vector<int32_t>{5}));
    r.RemoveCodes(false, 0, {5, 5, 5});
    EXPECT_EQ(r.RefCount(5), 0);  // floor at 0
    r.AddCodes(false, 0, {5});
    EXPECT_EQ(r.GetLiveCodes(), (std::vector<int32_t>{5}));
    r.AddCodes(false, 7, {9});
    r.AddCodes(false, 7, {9});  // change 7 applies once
    EXPECT_EQ(r.RefCount(9), 1);
    r.RemoveCodes(false, 0, {7});  // a code never added is entered at 0
    EXPECT_EQ(r.GetLiveCodes(), (std::vector<int32_t>{5, 9}));
}

TEST_F(SubscribeManagerTest, PushSetCarriesTheLowestAndIsSentOnlyWhenChanged)
{
    EXPECT_EQ(callbacks.SendPushCodes(false), 0);  // nothing live: nothing sent
    EXPECT_TRUE(library.pushSets.empty());
    std::vector<int32_t> codes;
    for (int32_t c = 130; c >= 1; --c)
        codes.push_back(c * 10);
    Registry().AddCodes(false, 0, codes);
    EXPECT_EQ(callbacks.SendPushCodes(true), 7);
    ASSERT_EQ(library.pushSets.size(), 1u);
    ASSERT_EQ(library.pushSets[0].codeIds.size(), 128u);
    EXPECT_EQ(library.pushSets[0].codeIds.front(), 10u);
    EXPECT_EQ(library.pushSets[0].codeIds.back(), 1280u);
    EXPECT_EQ(Registry().LastPushed().size(), 130u);

    EXPECT_EQ(callbacks.SendPushCodes(true), 0);  // same set
    EXPECT_EQ(callbacks.SwitchSubscribedCode(10, 11, false), 7);
    EXPECT_EQ(library.pushSets.size(), 2u);
    EXPECT_EQ(callbacks.SendPushCodes(false), 7);  // forced
    EXPECT_EQ(library.pushSets.size(), 3u);

    // Nothing live any more: the library keeps the last set, so do we.
    Registry().RemoveCodes(false, 0, Registry().GetLiveCodes());
    EXPECT_EQ(callbacks.SendPushCodes(false), 0);
    EXPECT_EQ(Registry().LastPushed().size(), 130u);
}

TEST_F(SubscribeManagerTest, CrossProductBringsItsDollarQuote)
{
    const int32_t cross = 101, sterling = 202, yen = 303;
    TradeProductInfo eurgbp;
    eurgbp.symbolPresent = true;
    eurgbp.currencyKind = 3;
    eurgbp.displayName = QStringLiteral("EURGBP");
    link.products[CodeIdToString(cross)] = eurgbp;
    link.quoteIds[QStringLiteral("GBPUSD")] = sterling;
    TradeProductInfo chfjpy = eurgbp;
    chfjpy.displayName = QStringLiteral("CHFJPY");
    link.products[CodeIdToString(yen)] = chfjpy;
    link.quoteIds[QStringLiteral("USDJPY")] = 404;
    TradeProductInfo eurusd = eurgbp;
    eurusd.currencyKind = 1;
    link.products[CodeIdToString(505)] = eurusd;

    EXPECT_EQ(CSubscribeManager::GetDependentCodes(cross), (std::vector<int32_t>{sterling}));
    EXPECT_EQ(CSubscribeManager::GetDependentCodes(yen), (std::vector<int32_t>{404}));
    EXPECT_TRUE(CSubscribeManager::GetDependentCodes(505).empty());  // one side is USD
    EXPECT_TRUE(CSubscribeManager::GetDependentCodes(606).empty());  // no trade product

    Registry().AddCodes(true, 0, {cross});
    EXPECT_EQ(Registry().GetLiveCodes(), (std::vector<int32_t>{cross, sterling}));
    callbacks.UnsubscribeCode(cross, true);
    EXPECT_TRUE(Registry().GetLiveCodes().empty());
    callbacks.SubscribeCode(cross);  // a chart: no dependents
    EXPECT_EQ(Registry().GetLiveCodes(), (std::vector<int32_t>{cross}));
}

}  // namespace
