/*
 * Checks the column tables behind the quote lists: catalogues map a column to its caption, lists
 * hold columns in display order with their widths. A list id selects one catalogue and one list,
 * and several ids can share the same pair. Init fills the tables of the shared CStockPublic object
 * and Clear empties them, so the fixture wraps each test in the two calls. FitColumns needs no
 * object: it works on the list it is given.
 */
#include "app/catalogues/stock_public.h"

#include "app/lang/lang_public.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

namespace {

class CataloguesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_stock = GetStockPublic();
        m_stock->Init();
    }
    // Widths and lists changed by a test live in the shared object and would otherwise reach the
    // next one.
    void TearDown() override { m_stock->Clear(); }
    CStockPublic* m_stock = nullptr;
};

TEST_F(CataloguesTest, SelectionByListId)
{
    // Ids under 0x80300 are told apart one by one: 0x80301 shares the tables of 0x40000, while
    // 0x80303 to 0x80305 each have their own. Ids without a kind, such as 0x50000, fall to the
    // OTHER pair.
    struct Case {
        int listId;
        CStockPublic::Catalogue catalogue;
        CStockPublic::List list;
    } cases[] = {
        {0x10005, CStockPublic::CAT_KIND1, CStockPublic::LIST_KIND1},
        {0x20001, CStockPublic::CAT_KIND2, CStockPublic::LIST_KIND2},
        {0x30001, CStockPublic::CAT_KIND3, CStockPublic::LIST_KIND3},
        {0x40000, CStockPublic::CAT_KIND4, CStockPublic::LIST_KIND4},
        {0x80301, CStockPublic::CAT_KIND4, CStockPublic::LIST_KIND4},
        {0x80303, CStockPublic::CAT_80303, CStockPublic::LIST_80303},
        {0x80304, CStockPublic::CAT_80304, CStockPublic::LIST_80304},
        {0x80305, CStockPublic::CAT_KIND8, CStockPublic::LIST_KIND8},
        {0xFF, CStockPublic::CAT_OTHER, CStockPublic::LIST_OTHER},
        {0x50000, CStockPublic::CAT_OTHER, CStockPublic::LIST_OTHER},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CStockPublic::CatalogueOf(c.listId), c.catalogue) << std::hex << c.listId;
        EXPECT_EQ(CStockPublic::ListOf(c.listId), c.list) << std::hex << c.listId;
    }
    EXPECT_EQ(m_stock->CatalogueAt(CStockPublic::CAT_FULL).size(), 38u);
    EXPECT_EQ(m_stock->CatalogueAt(CStockPublic::CAT_KIND4).size(), 16u);
    EXPECT_EQ(m_stock->CatalogueAt(CStockPublic::CAT_80304).size(), 17u);
    EXPECT_EQ(m_stock->CatalogueAt(CStockPublic::CAT_KIND1).size(), 23u);
    EXPECT_EQ(m_stock->CatalogueAt(CStockPublic::CAT_KIND3).size(), 21u);
    // A list need not show its whole catalogue: this one has 20 columns, its catalogue 21.
    EXPECT_EQ(m_stock->GetColumnList(0x30001).size(), 20u);
}

TEST_F(CataloguesTest, CaptionsAndLookUps)
{
    // The same column number can have another caption in another catalogue: column 2 is text 302
    // here and text 338 below.
    EXPECT_EQ(m_stock->GetColumnName(0x10005, 2), LoadLangString(302));
    EXPECT_EQ(m_stock->GetColumnName(0x40000, 2), LoadLangString(338));
    EXPECT_EQ(m_stock->GetColumnName(0x40000, 14), LoadLangString(313));
    for (int column : {0, 2, 8, 1536})
        EXPECT_EQ(m_stock->GetColumnName(0x80303, column), QString());
    EXPECT_EQ(m_stock->GetColumnName(0xFF, 1536), QString());
    EXPECT_EQ(m_stock->GetColumnIdByName(QStringLiteral("no such caption")), -1);

    // The highest column with the caption wins.
    const auto& full = m_stock->CatalogueAt(CStockPublic::CAT_FULL);
    // Later entries overwrite earlier ones, so each caption ends up with the last column that
    // carries it.
    std::map<QString, int> last;
    for (const auto& [column, caption] : full)
        last[caption] = column;
    for (const auto& [caption, column] : last)
        EXPECT_EQ(m_stock->GetColumnIdByName(caption), column);
}

TEST_F(CataloguesTest, ColumnWidthsGoToTheSelectedList)
{
    m_stock->SetColumnWidth(3, 99, 0x80301);
    EXPECT_EQ(m_stock->ListAt(CStockPublic::LIST_KIND4)[1], (CataloguePair{3, 99}));
    m_stock->SetColumnWidth(21, 77, 0x80305);
    EXPECT_EQ(m_stock->ListAt(CStockPublic::LIST_KIND8)[3], (CataloguePair{21, 77}));
    // Column 21 is in this list too and keeps its 45: a width goes only to the list the id
    // selects.
    EXPECT_EQ(m_stock->ListAt(CStockPublic::LIST_OTHER)[3], (CataloguePair{21, 45}));
    m_stock->SetColumnWidth(12345, 1, 0x80305);  // unknown column: nothing

    // A language reload keeps widths and order.
    m_stock->LoadColumnCatalogues();
    EXPECT_EQ(m_stock->ListAt(CStockPublic::LIST_KIND8)[3], (CataloguePair{21, 77}));
}

TEST_F(CataloguesTest, SetListColumnsReplacesTheListOfTheKind)
{
    const ColumnList list = {{8, 120}, {1, 70}, {2, 65}};
    // Replaces the order as well as the widths. It is read back through 0x40000, and the list of
    // 0x80305 must still have its defaults.
    m_stock->SetListColumns(0x80301, list);
    EXPECT_EQ(m_stock->GetColumnList(0x40000), list);  // the same kind
    EXPECT_EQ(m_stock->GetColumnList(0x80305), (ColumnList{{8, 110}, {3, 65}, {2, 65}, {21, 45}}));
}

// A list narrower than the client gets the spare width in equal parts: four times 100 in 800
// leaves 400, so 100 more each. A wider list starts again from the default widths: 0, 65 and 65 in
// 600 leave 470, and 470 / 3 = 156 gives 156, 221, 221. Division drops the remainder, so the sum
// may fall a little short, here 598.
TEST(FitColumnsTest, Table)
{
    // Two such widths add up to more than an int holds, so the sum needs a wider type. The list
    // then counts as too wide: defaults 110 and 65 leave 825, 412 each, hence 522 and 477.
    constexpr int kMax = INT32_MAX;
    const struct {
        const char* what;
        ColumnList list;
        int width;
        bool fitted;
        std::vector<int> widths;
    } cases[] = {
        {"narrower list grows evenly", {{8, 100}, {3, 100}, {2, 100}, {21, 100}}, 800, true, {200, 200, 200, 200}},
        {"wider list: defaults plus a share", {{0, 500}, {2, 65}, {3, 65}}, 600, true, {156, 221, 221}},
        {"width at most the defaults: defaults", {{8, 200}, {3, 200}, {2, 200}, {21, 200}}, 200, true,
         {110, 65, 65, 45}},
        {"no width", {{8, 100}}, 0, false, {100}},
        {"no columns", {}, 800, false, {}},
        {"as wide as the client, not above the defaults", {{8, 100}}, 100, false, {100}},
        {"stored oddities pass through", {{9999, -50}, {8, 100}, {8, 100}}, 500, true, {66, 216, 216}},
        {"huge stored widths do not overflow", {{8, kMax}, {2, kMax}}, 1000, true, {522, 477}},
    };
    for (const auto& c : cases) {
        // FitColumns changes the list in place, and on a false result the widths must be as they
        // were.
        ColumnList list = c.list;
        EXPECT_EQ(CStockPublic::FitColumns(list, c.width), c.fitted) << c.what;
        std::vector<int> widths;
        for (const CataloguePair& p : list)
            widths.push_back(p.width);
        EXPECT_EQ(widths, c.widths) << c.what;
    }
}

TEST(CataloguesClearTest, ClearForgetsTheSingleton)
{
    CStockPublic* first = GetStockPublic();
    first->Init();
    first->Clear();
    // Fetched again because the old pointer is not to be used after Clear. The tables stay empty
    // until someone calls Init.
    CStockPublic* second = GetStockPublic();
    EXPECT_TRUE(second->CatalogueAt(CStockPublic::CAT_FULL).empty());
    EXPECT_TRUE(second->ListAt(CStockPublic::LIST_KIND1).empty());
    second->Clear();
}

}  // namespace
