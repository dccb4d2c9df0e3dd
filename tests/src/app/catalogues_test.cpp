#include "app/catalogues/stock_public.h"

#include "app/lang/lang_public.h"

#include <gtest/gtest.h>

#include <map>

namespace {

class CataloguesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_stock = GetStockPublic();
        m_stock->Init();
    }
    void TearDown() override { m_stock->Clear(); }
    CStockPublic* m_stock = nullptr;
};

TEST_F(CataloguesTest, SelectionByListId)
{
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
    EXPECT_EQ(m_stock->GetColumnList(0x30001).size(), 20u);
}

TEST_F(CataloguesTest, CaptionsAndLookUps)
{
    EXPECT_EQ(m_stock->GetColumnName(0x10005, 2), LoadLangString(302));
    EXPECT_EQ(m_stock->GetColumnName(0x40000, 2), LoadLangString(338));
    EXPECT_EQ(m_stock->GetColumnName(0x40000, 14), LoadLangString(313));
    for (int column : {0, 2, 8, 1536})
        EXPECT_EQ(m_stock->GetColumnName(0x80303, column), QString());
    EXPECT_EQ(m_stock->GetColumnName(0xFF, 1536), QString());
    EXPECT_EQ(m_stock->GetColumnIdByName(QStringLiteral("no such caption")), -1);

    // The highest column with the caption wins.
    const auto& full = m_stock->CatalogueAt(CStockPublic::CAT_FULL);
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
    EXPECT_EQ(m_stock->ListAt(CStockPublic::LIST_OTHER)[3], (CataloguePair{21, 45}));
    m_stock->SetColumnWidth(12345, 1, 0x80305);  // unknown column: nothing

    // A language reload keeps widths and order.
    m_stock->LoadColumnCatalogues();
    EXPECT_EQ(m_stock->ListAt(CStockPublic::LIST_KIND8)[3], (CataloguePair{21, 77}));
}

TEST(CataloguesClearTest, ClearForgetsTheSingleton)
{
    CStockPublic* first = GetStockPublic();
    first->Init();
    first->Clear();
    CStockPublic* second = GetStockPublic();
    EXPECT_TRUE(second->CatalogueAt(CStockPublic::CAT_FULL).empty());
    EXPECT_TRUE(second->ListAt(CStockPublic::LIST_KIND1).empty());
    second->Clear();
}

}  // namespace
