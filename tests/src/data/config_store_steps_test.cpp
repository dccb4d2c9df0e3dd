/*
 * Runs the config load and save steps against a test store and compares the blobs they leave
 * there. The fixture hands its store to the global config accessor before the stock and data
 * singletons are initialised, and detaches it after both are cleared. Each store test opens a
 * database before it checks the version, loads or saves. The last test uses no store and resolves
 * a block's codes through the dictionary.
 */
#include "data/config_store_steps.h"

#include "app/catalogues/stock_public.h"
#include "app/config_blobs/config_steps.h"
#include "app/config_blobs/config_store.h"
#include "data/market_stores.h"
#include "tests/libs/clientstore/client_store_fixture.h"

#include <gtest/gtest.h>

namespace {

class ConfigStoreStepsTest : public ClientStoreFixture {
protected:
    void SetUp() override
    {
        ClientStoreFixture::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so without this check
        // set-up would go on.
        if (HasFatalFailure())
            return;
        SetConfigStore(m_store);  // as the composition root does
        GetStockPublic()->Init();
        GetData()->Init();
    }
    void TearDown() override
    {
        GetStockPublic()->Clear();
        DestroyData();
        SetConfigStore(nullptr);
        ClientStoreFixture::TearDown();
    }
    std::vector<Bytes> AllBlobs()
    {
        std::vector<Bytes> out;
        // The order fixes the index callers use: position 3 holds type 101.
        for (int type : {3, 4, 5, 101, 105, 106, 108, 109, 111, 113, 100}) {
            Bytes b;
            ReadUserBlob(*m_store, type, b);
            out.push_back(b);
        }
        return out;
    }
};

TEST_F(ConfigStoreStepsTest, NewAccountGetsDefaultsAndSaveLoadIsStable)
{
    ConfigStoreSteps steps;
    CConfig config;
    LoadDefaultConfigBlobs(config);  // start-up, from the shipped default store
    ASSERT_GE(config.m_defaultSchemes.size(), 2u);
    EXPECT_EQ(config.m_fonts[9].lfHeight, -14);

    ASSERT_EQ(m_store->OpenDb(QStringLiteral("newuser")), 1);
    EXPECT_EQ(LoadConfigVersion(config), 0);  // a new store is current
    steps.LoadUserSettings(config);
    EXPECT_EQ(config.m_hotKeys.size(), 42u);
    EXPECT_EQ(config.m_periodOrder.size(), 15u);
    EXPECT_TRUE(GetData()->ZiXuan().HasBlock(CZiXuan::DefaultBlockName()));

    GetData()->ZiXuan().SetBlockCodes(CZiXuan::DefaultBlockName(), {0x555255});
    GetData()->ZiXuan().SaveToStore();
    GetStockPublic()->SetColumnWidth(8, 140, 0x80305);
    steps.SaveUserSettings(config);
    EXPECT_TRUE(config.m_hotKeys.empty());
    const auto first = AllBlobs();
    // Index 3 is type 101: 42 hot keys of 124 bytes each make 5208 bytes.
    EXPECT_EQ(first[3].size(), 42u * 124);

    CConfig next;
    steps.LoadUserSettings(next);
    EXPECT_EQ(GetStockPublic()->ListAt(CStockPublic::LIST_KIND8)[0], (CataloguePair{8, 140}));
    steps.SaveUserSettings(next);
    EXPECT_EQ(AllBlobs(), first);
}

TEST_F(ConfigStoreStepsTest, OldSettingsVersionIsWipedAndRewritten)
{
    ASSERT_EQ(m_store->OpenDb(QStringLiteral("old")), 1);
    // A little-endian 8, one below the 9 expected after the rewrite, makes LoadConfigVersion
    // return 1.
    const unsigned char eight[4] = {8, 0, 0, 0};
    m_store->SavUserConfigParamBlobInfo(105, eight, 4);
    CConfig config;
    ASSERT_EQ(LoadConfigVersion(config), 1);
    m_store->CloseDb();
    m_store->DelUserDb();
    ASSERT_EQ(m_store->OpenDb(QStringLiteral("old")), 1);
    ConfigStoreSteps steps;
    steps.LoadUserSettings(config);
    steps.SaveUserSettings(config);
    EXPECT_EQ(LoadConfigVersion(config), 0);
    EXPECT_EQ(config.m_nStoredSettingsVersion, 9);
}

TEST(BlockProductsTest, BlockProductsSkipUnknownCodes)
{
    CData* data = GetData();
    SymbolInfo eur;
    eur.codeId = 1;
    eur.code = QStringLiteral("EURUSD");
    data->Dict().SetSymbols({eur});
    data->ZiXuan().AddBlock(QStringLiteral("b"));
    // Code 2 is not in the dictionary and is skipped, so {2, 1} yields one product.
    data->ZiXuan().SetBlockCodes(QStringLiteral("b"), {2, 1});
    std::vector<SymbolInfo> out;
    EXPECT_TRUE(GetBlockProducts(QStringLiteral("b"), out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].code, QStringLiteral("EURUSD"));
    // An unknown block also returns true, and the entry from the first call stays in out.
    EXPECT_TRUE(GetBlockProducts(QStringLiteral("unknown"), out));
    EXPECT_EQ(out.size(), 1u);
    DestroyData();
}

}  // namespace
