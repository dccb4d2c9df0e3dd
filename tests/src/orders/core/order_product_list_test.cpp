// The edition filter and the place of a symbol in the order dialog's list.
#include "orders/core/order_product_list.h"

#include <gtest/gtest.h>

namespace {

// Runs two tables of cases against the product list rules: whether an edition keeps a product, and
// where a new symbol is inserted. The first rule looks at the edition, the product name and the
// market key; the second at the sequence setting, the store and the types already listed.
TEST(OrderProductList, EditionsKeepTheirProducts)
{
    struct Case {
        int edition;
        const char* name;
        // Under editions 2 and 4 the same name is kept or dropped by this key: edition 2 keeps
        // EURUSD with 0x080303 but not with 0x080302.
        uint32_t marketKey;
        bool kept;
    } const cases[] = {
        {3, "XAUUSD", 0x080302, true},         {3, "XAUUSD.Weekly", 0, true},
        {3, "EURUSD", 0x010101, false},        {3, "COPPER", 0, false},
        {5, "COPPER", 0, true},                {5, "HG.METALS", 0, true},
        {5, "XAGUSD", 0, true},                {5, "EURUSD", 0, false},
        {2, "EURUSD", 0x080302, false},        {2, "EURUSD", 0x080306, false},
        {2, "EURUSD", 0x080303, true},         {4, "EURUSD", 0x080306, false},
        {4, "EURUSD", 0x080302, true},         {0, "ANY", 0x080306, true},
        {7, "ANY", 0x080302, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EditionKeepsProduct(c.edition, QString::fromLatin1(c.name), c.marketKey), c.kept)
            << c.edition << ' ' << c.name;
}

// Entries of type 2 form a block at the end; each block keeps its order.
TEST(OrderProductList, TypeTwoSymbolsGoLastUnlessTheSequenceIsOff)
{
    struct Case {
        const char* name;
        int sequence;
        bool storeHasProducts;
        int type;
        std::vector<int> entries;
        // -1 means append. Otherwise it is the position to insert at: a type 1 symbol enters {1,
        // 1, 2, 2} at 2, just before the first type 2 entry.
        int index;
    } const cases[] = {
        {"sequence 0 appends", 0, true, 1, {1, 2}, -1},
        {"no products appends", 1, false, 1, {1, 2}, -1},
        {"unknown symbol appends", 1, true, -1, {1, 2}, -1},
        {"type 2 at the end", 1, true, 2, {1, 2, 2}, 3},
        {"other before the block", 1, true, 1, {1, 1, 2, 2}, 2},
        {"other without a block", 1, true, 0, {1, 1}, 2},
        {"other into an all-type-2 list", 1, true, 1, {2, 2}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProductInsertIndex(c.sequence, c.storeHasProducts, c.type, c.entries), c.index) << c.name;
}

}  // namespace
