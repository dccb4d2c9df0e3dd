#include "data/classification_store.h"

#include "data/trade_side_link.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace {

// Trade side that allows the codes of one set.
class AllowedCodes : public ITradeSideLink {
public:
    std::set<int32_t> allowed;
    bool GetCodeTradeStatus(int32_t codeId, TradeCodeStatus& out) const override
    {
        // The query itself succeeds for every code; only the allowed flag depends on the set.
        out.allowed = allowed.count(codeId) != 0;
        return true;
    }
    QString MapCodeAlias(const QString& code) const override { return code; }
    bool GetProductOfSource(const QString&, TradeProductInfo&) const override { return false; }
    int32_t GetQuoteCodeId(const QString&) const override { return 0; }
    QString GetAccountCurrency() const override { return {}; }
    int GetQuoteDisplayDigits(int32_t) const override { return 0; }
    bool MakeContractCode(const QString&, QString&) const override { return false; }
    void OnMarketServerTime(int64_t) override {}
};

class ClassificationTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterTradeSideLink(&trade); }
    // The link is a plain pointer to a fixture member, so it is taken back before that member is
    // destroyed.
    void TearDown() override { RegisterTradeSideLink(nullptr); }

    std::vector<int32_t> List(uint32_t key) const
    {
        std::vector<int32_t> ids;
        store.GetCodeList(key, ids);
        return ids;
    }

    AllowedCodes trade;
    CFenLei store;
};

constexpr uint32_t kKey = 0x020105;

TEST_F(ClassificationTest, ListsKeepCodeTextOrderWithoutDuplicatePairs)
{
    store.SaveOneStock(kKey, "XAU", 3);
    store.SaveOneStock(kKey, "EURUSD", 1);
    store.SaveOneStock(kKey, "XAU", 3);   // the same pair again: kept once
    store.SaveOneStock(kKey, "XAU", 9);   // same text, other id: after the first
    store.SaveOneStock(kKey, "cu", 7);    // ordinal: lower case after every upper case
    store.SaveOneStock(kKey, "AUD", 2);

    EXPECT_EQ(List(kKey), (std::vector<int32_t>{2, 1, 3, 9, 7}));
    EXPECT_EQ(store.GetCount(kKey), 5);
    EXPECT_EQ(store.GetCodeAt(kKey, 0), 2);
    EXPECT_EQ(store.GetCodeAt(kKey, 4), 7);
    EXPECT_EQ(store.GetCodeAt(kKey, 5), 0);
    EXPECT_EQ(store.GetCodeAt(kKey, -1), 0);
    EXPECT_TRUE(store.HasCode(kKey, 9));
    EXPECT_FALSE(store.HasCode(kKey, 4));

    // The vector starts with an old value to show that a failed lookup also empties it.
    std::vector<int32_t> ids{42};
    EXPECT_FALSE(store.GetCodeList(0x0301, ids));
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(store.GetCount(0x0301), 0);

    store.Clear();
    EXPECT_EQ(store.GetCount(kKey), 0);
    EXPECT_FALSE(store.HasCode(kKey, 9));
}

// Masking turns 0x7F020105 into 0x020105, so both pairs land in one list whichever key is used.
// GetCodeAt takes the key as given, finds no list under the wide one and returns 0.
TEST_F(ClassificationTest, KeysAreMaskedToTwentyFourBitsExceptForGetCodeAt)
{
    const uint32_t wide = 0x7F000000u | kKey;
    store.SaveOneStock(wide, "B", 2);
    store.SaveOneStock(kKey, "A", 1);
    trade.allowed = {1, 2};

    EXPECT_EQ(List(wide), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(store.GetCount(wide), 2);
    EXPECT_EQ(store.GetTradableCount(wide), 2);
    EXPECT_TRUE(store.HasCode(wide, 2));
    EXPECT_EQ(store.GetNextTradableCode(1, wide), 2);
    EXPECT_EQ(store.GetPrevTradableCode(1, wide), 2);
    EXPECT_EQ(store.GetCodeAt(kKey, 0), 1);
    EXPECT_EQ(store.GetCodeAt(wide, 0), 0);
}

// A step walks the list in its direction, skips codes that are not allowed and wraps at the ends.
// With 2 and 4 allowed, the next after 4 passes 5 and 1 and stops at 2; the previous passes 3 and
// also stops at 2.
TEST_F(ClassificationTest, SteppingGoesRoundToTheNextAllowedCode)
{
    for (int32_t id = 1; id <= 5; ++id)
        store.SaveOneStock(kKey, QString("C%1").arg(id), id);

    struct Case {
        std::set<int32_t> allowed;
        int32_t current;
        int32_t next;
        int32_t prev;
    } cases[] = {
        {{1, 2, 3, 4, 5}, 3, 4, 2},
        {{1, 2, 3, 4, 5}, 5, 1, 4},  // past the last pair: the first
        {{1, 2, 3, 4, 5}, 1, 2, 5},  // before the first pair: the last
        {{2, 4}, 4, 2, 2},
        {{3}, 3, 3, 3},              // no other code allowed: the current one
        {{}, 2, 2, 2},
        {{1, 2}, 99, 99, 99},        // not in the list: the current one
    };
    for (const Case& c : cases) {
        trade.allowed = c.allowed;
        EXPECT_EQ(store.GetNextTradableCode(c.current, kKey), c.next) << c.current;
        EXPECT_EQ(store.GetPrevTradableCode(c.current, kKey), c.prev) << c.current;
        // The tradable count does not depend on the current code. No row allows 99, so the
        // subtraction takes off 0 and the set's size is expected.
        EXPECT_EQ(store.GetTradableCount(kKey), static_cast<int>(c.allowed.size() - c.allowed.count(99)));
    }
    // A key without a list gives the current code back in both directions.
    EXPECT_EQ(store.GetNextTradableCode(3, 0x0404), 3);
    EXPECT_EQ(store.GetPrevTradableCode(3, 0x0404), 3);
}

// The two threads share the store with no lock in the test, so the store has to guard itself. The
// allowed set is filled before the writer starts.
TEST_F(ClassificationTest, FillingOnOneThreadWhileAnotherReads)
{
    trade.allowed = {1};
    std::thread writer([this] {
        for (int32_t id = 1; id <= 2000; ++id)
            store.SaveOneStock(kKey, QString::number(id), id);
    });
    int last = 0;
    for (int i = 0; i < 2000; ++i) {
        // Pairs are only added, so the count may not fall from one read to the next. The list is
        // fetched after the count and may be longer by then, but not shorter.
        const int count = store.GetCount(kKey);
        EXPECT_GE(count, last);
        last = count;
        std::vector<int32_t> ids;
        store.GetCodeList(kKey, ids);
        EXPECT_GE(static_cast<int>(ids.size()), count);
    }
    // The join comes before the final count, so all 2000 pairs are in. A std::thread destroyed
    // while still joinable would end the program.
    writer.join();
    EXPECT_EQ(store.GetCount(kKey), 2000);
}

}  // namespace
