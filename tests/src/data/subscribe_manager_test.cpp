/*
 * Tests the registry that counts how often each code is wanted, and the push requests built from
 * it. AddCodes and RemoveCodes change the counts; SendPushCodes takes the codes with a count above
 * 0, sends them to the fixture's library and remembers the set for the next comparison. The
 * fixture's link supplies the product data from which a currency cross finds its dollar quote.
 */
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
    // A code listed twice counts twice, so 5 stands at 2 and stays live after one removal; 0 and
    // -3 are not entered.
    r.AddCodes(false, 0, {5, 5, 0, -3});
    r.RemoveCodes(false, 0, {5});
    EXPECT_EQ(r.GetLiveCodes(), (std::vector<int32_t>{5}));
    r.RemoveCodes(false, 0, {5, 5, 5});
    EXPECT_EQ(r.RefCount(5), 0);  // floor at 0
    // One add is enough to make 5 live again because its count stopped at 0 instead of falling to
    // -2.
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
    // Added from 1300 down to 10. The push sorts them and carries the lowest 128, leaving out 1290
    // and 1300, while LastPushed keeps all 130.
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
    // 10 leaves and 11 enters, so the set differs although its size is still 130, and the switch
    // itself sends it.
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
    const int32_t cross = 101, sterling = 202;
    link.quoteIds[QStringLiteral("GBPUSD")] = sterling;
    link.quoteIds[QStringLiteral("USDJPY")] = 404;
    const struct {
        const char* name;
        int currencyKind;
        uint8_t typeByte;
        bool symbolPresent;
        std::vector<int32_t> dependents;
    } cases[] = {
        {"EURGBP", 3, 0, true, {sterling}},  // quoted currency first: GBPUSD
        {"CHFJPY", 3, 0, true, {404}},       // then USD first: USDJPY
        {"EURUSD", 1, 0, true, {}},          // one side is USD
        {"EURGBP", 3, 2, true, {}},          // a dated contract, not a currency pair
        {"EURGBP", 3, 0, false, {}},         // no symbol record
        {"EURGBPX", 3, 0, true, {}},         // not six letters
        {"EURAUD", 3, 0, true, {}},          // no dollar quote of AUD
    };
    int32_t code = 1000;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " kind " << c.currencyKind << " type " << int(c.typeByte));
        TradeProductInfo product;
        product.symbolPresent = c.symbolPresent;
        product.currencyKind = c.currencyKind;
        product.typeByte = c.typeByte;
        product.displayName = QString::fromLatin1(c.name);
        // A new code for each row keeps the products of earlier rows out of the lookup.
        link.products[CodeIdToString(++code)] = product;
        EXPECT_EQ(CSubscribeManager::GetDependentCodes(code), c.dependents);
    }
    EXPECT_TRUE(CSubscribeManager::GetDependentCodes(606).empty());  // no trade product

    TradeProductInfo eurgbp;
    eurgbp.symbolPresent = true;
    eurgbp.currencyKind = 3;
    eurgbp.displayName = QStringLiteral("EURGBP");
    link.products[CodeIdToString(cross)] = eurgbp;
    // The flag brings in 202 along with 101. The removal below passes it too, so both counts
    // return to 0.
    Registry().AddCodes(true, 0, {cross});
    EXPECT_EQ(Registry().GetLiveCodes(), (std::vector<int32_t>{cross, sterling}));
    callbacks.UnsubscribeCode(cross, true);
    EXPECT_TRUE(Registry().GetLiveCodes().empty());
    callbacks.SubscribeCode(cross);  // a chart: no dependents
    EXPECT_EQ(Registry().GetLiveCodes(), (std::vector<int32_t>{cross}));
}

}  // namespace
