// The mini-mode product chooser over filled stores and its own ziver.ini:
// which blocks become tabs, what the left list offers, the 20-product limit,
// and what OK and Cancel do to the favourites block.
#include "app/config/client_config.h"
#include "app/config/config.h"
#include "app/gui/app_services.h"
#include "app/lang/lang_public.h"
#include "libs/langtext/text_res.h"
#include "libs/langtext/text_table.h"
#include "platform/app_paths.h"
#include "shell/mini_product_dialog.h"
#include "shell/tools/mini_grid_fixture.h"
#include "tests/support/wait_for.h"
#include "ui/controls/tab_bar.h"
#include "ui/grid/grid_ctrl.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace mini_grid_fixture;

// Block ids as the chooser reads them from ziver.ini. 525057, 525058 and 525062 are 0x080301,
// 0x080302 and 0x080306 in hex, so the literal 0x080306 in the tab test is the same block as
// kIndices.
constexpr int32_t kFx = 525057, kMetals = 525058, kIndices = 525062;
// No test adds a product under kEmptyKey, so that block has nothing tradable in it.
constexpr uint32_t kOtherKey = 0x080307, kEmptyKey = 0x080308;

// Answers 1 at once instead of running a modal loop, so a test that triggers a message goes on,
// and keeps each text so that tests can check both the wording and the number of messages.
class RecordingBox : public IMessageBoxService {
public:
    int DoModal(const QString& text, const QString&, uint32_t, QWidget*, const QString&, const QString&) override
    {
        texts << text;
        return 1;
    }
    QStringList texts;
};

class MiniProductDialogTest : public ::testing::Test {
protected:
    // Points the global paths, language and config at this test's own data. A failed ASSERT here
    // skips the test body, but TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE(m_install.isValid() && m_data.isValid());
        platform::SetInstallDirForTesting(m_install.path() + QLatin1Char('/'));
        platform::SetDataDirForTesting(m_data.path() + QLatin1Char('/'));
        SetLangRootDirForTesting(QStringLiteral(TRADER_SOURCE_DIR "/res/lang"));
        // Dropping the text table makes the GetInstance call below build a new one, after the
        // language root has been set.
        CTextRes::DestroyInstance();
        GetLangPublic()->SetLanguage(0);
        CTextRes::GetInstance()->SetLangType(0);
        GetConfig()->m_strUserName = QStringLiteral("chooser");
        GetConfig()->m_nProductType = 1;
        WriteZiver({kFx});
        ResetStores();
        GetAppServices().messageBox = &m_box;
    }
    // The services and the config are process-wide, so what a test sets is undone here. The
    // message box pointer has to go because m_box dies with the fixture.
    void TearDown() override
    {
        GetAppServices().messageBox = nullptr;
        ReleaseStores();
        DestroyClientConfig();
        CTextRes::DestroyInstance();
        SetLangRootDirForTesting(QString());
        GetConfig()->m_strUserName.clear();
        GetConfig()->m_nProductType = 0;
        platform::SetInstallDirForTesting(QString());
    }

    // Writes blocks under keys numbered from 1: {kFx} becomes blockid1=525057 and blockname1=tab1.
    // The values go in unchecked, so tests can pass zeros, negatives and repeats. A failed ASSERT
    // leaves only this helper, not the calling test.
    void WriteZiver(const std::vector<int32_t>& blocks, int companyMode = 1)
    {
        ASSERT_TRUE(QDir(m_install.path()).mkpath(QStringLiteral("config")));
        QFile file(m_install.filePath(QStringLiteral("config/ziver.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QByteArray text = "[CONFIGVALUE]\ncompany-mode=" + QByteArray::number(companyMode) + "\n[SELECTBLOCK]\n";
        for (size_t i = 0; i < blocks.size(); ++i) {
            text += "blockid" + QByteArray::number(int(i + 1)) + "=" + QByteArray::number(blocks[i]) + "\n";
            text += "blockname" + QByteArray::number(int(i + 1)) + "=tab" + QByteArray::number(int(i + 1)) + "\n";
        }
        file.write(text);
        file.close();
        // The config object may already hold values from the old file; destroying it makes the
        // next use start from the new one.
        DestroyClientConfig();
    }
    // The lists can be checked only after the events have run, so tests open the dialog through
    // this helper instead of constructing it directly.
    std::unique_ptr<CDlgMiniProduct> Open()
    {
        auto dialog = std::make_unique<CDlgMiniProduct>(nullptr);
        PumpEvents();  // the first tab's notice fills the left list
        return dialog;
    }
    // Reads the favourites from the store, not from the dialog, so a test sees what OK really
    // wrote.
    static std::vector<int32_t> Block()
    {
        std::vector<int32_t> codes;
        GetData()->ZiXuan().GetBlockCodes(CZiXuan::DefaultBlockName(), codes);
        return codes;
    }
    static std::vector<int32_t> Ids(const std::vector<Product>& products)
    {
        std::vector<int32_t> ids;
        for (const Product& p : products)
            ids.push_back(p.Id());
        return ids;
    }
    static void Quoted(const std::vector<Product>& products)
    {
        for (const Product& p : products)
            PutQuote(p, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f});
    }

    QTemporaryDir m_install, m_data;
    RecordingBox m_box;
};

// The table covers these rules: type 1 takes FX and metals even with nothing tradable, and other
// blocks only with something tradable. Types 2 and 4 always take FX and refuse indices; metals
// pass for 4 but not for 2. Types 3 and 0 refuse even a tradable block.
TEST(ChooserBlockTest, AcceptanceByProductType)
{
    constexpr int32_t kOther = 0x080307;
    struct Case {
        int type;
        int32_t block;
        bool tradable, accepted;
    } cases[] = {
        {1, kFx, false, true},        {1, kMetals, false, true},   {1, kIndices, false, false},
        {1, kIndices, true, true},    {1, kOther, false, false},   {1, kOther, true, true},
        {2, kFx, false, true},        {2, kMetals, true, false},   {2, kIndices, true, false},
        {2, kOther, true, true},      {4, kFx, false, true},       {4, kMetals, false, true},
        {4, kIndices, true, false},   {4, kOther, true, true},     {3, kFx, true, false},
        {0, kOther, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AcceptChooserBlock(c.type, c.block, c.tradable), c.accepted) << c.type << " " << c.block;
}

TEST_F(MiniProductDialogTest, TabsFollowTheConfigurationUntilTheFirstZero)
{
    // One product each makes kOtherKey and the indices block tradable. Metals get none, yet still
    // become a tab for type 1.
    AddProducts({Numbered("O", 1, kOtherKey), Numbered("I", 1, 0x080306)});
    // The empty block and the -5 are passed over and the scan goes on; the 0 ends it, so the
    // eighth entry adds no second kOtherKey tab.
    WriteZiver({kFx, kMetals, kIndices, int32_t(kEmptyKey), -5, int32_t(kOtherKey), 0, int32_t(kOtherKey)});
    GetConfig()->m_nProductType = 2;
    EXPECT_EQ(Open()->TabBlockIds(), (std::vector<int32_t>{kFx, int32_t(kOtherKey)}));
    GetConfig()->m_nProductType = 1;
    auto dialog = Open();
    EXPECT_EQ(dialog->TabBlockIds(), (std::vector<int32_t>{kFx, kMetals, kIndices, int32_t(kOtherKey)}));
    ASSERT_EQ(dialog->TabBar()->Tabs().size(), 4u);
    // The name belongs to the slot in the ini, not to the tab's position: kOtherKey is the sixth
    // entry, so the fourth tab reads tab6.
    EXPECT_EQ(dialog->TabBar()->Tabs()[3].text, QStringLiteral("tab6"));
    // Type 7 accepts none of the blocks, and without a tab the left list stays empty too.
    GetConfig()->m_nProductType = 7;
    dialog = Open();
    EXPECT_TRUE(dialog->TabBlockIds().empty());
    EXPECT_TRUE(dialog->AllCodes().empty());

    // Twelve accepted blocks: twelve tabs (the slots grow).
    GetConfig()->m_nProductType = 1;
    // The same id twelve times also shows that repeated blocks are not merged.
    WriteZiver(std::vector<int32_t>(12, kFx));
    EXPECT_EQ(Open()->TabBar()->Tabs().size(), 12u);
}

TEST_F(MiniProductDialogTest, TheLeftListOffersTheFirstHundredTradableProductsNotChosen)
{
    std::vector<Product> products;
    for (int i = 0; i < 150; ++i)
        products.push_back(Numbered("P", i));
    products[3].tradable = false;   // no trade symbol
    products[4].companyMask = 2;    // not offered in company mode 1
    AddProducts(products);
    Quoted({products[1]});
    SetFavourites({products[1]});
    auto dialog = Open();
    std::vector<int32_t> expected;
    // The cut at 100 comes before the filters: entries 1, 3 and 4 drop out and P100 to P102 do not
    // move up to replace them, which leaves 97 codes.
    for (int i = 0; i < 100; ++i)
        if (i != 1 && i != 3 && i != 4)
            expected.push_back(products[size_t(i)].Id());
    EXPECT_EQ(dialog->AllCodes(), expected);
    EXPECT_EQ(dialog->ChosenCodes(), std::vector<int32_t>{products[1].Id()});
    // Row 0 is the header, so two rows are needed before row 1 can be read.
    ASSERT_GE(dialog->AllGrid()->GetRowCount(), 2);
    EXPECT_EQ(dialog->AllGrid()->GetItemText(1, 0), QStringLiteral("P000"));

    // A company mode of -1 offers every mask.
    WriteZiver({kFx}, -1);
    GetClientConfig()->ReloadConfigValues();
    dialog = Open();
    // Only products[4] joins, giving 98. products[3] still has no trade symbol and products[1] is
    // still chosen.
    EXPECT_EQ(dialog->AllCodes().size(), expected.size() + 1);
}

TEST_F(MiniProductDialogTest, MovingProductsAndTheTwentyProductLimit)
{
    std::vector<Product> products;
    for (int i = 0; i < 25; ++i)
        products.push_back(Numbered("Q", i));
    AddProducts(products);
    auto dialog = Open();
    ASSERT_EQ(dialog->AllCodes().size(), 25u);
    // Row 1 is the first product, since row 0 is the header. The double click takes it out of the
    // left list as it enters the right one.
    dialog->OnAllListDblClk(1);
    EXPECT_EQ(dialog->ChosenCodes(), std::vector<int32_t>{products[0].Id()});
    EXPECT_EQ(dialog->AllCodes().size(), 24u);
    EXPECT_FALSE(dialog->AddChosenProduct(products[0].Id()));  // no duplicate
    dialog->OnChosenListDblClk(1);
    EXPECT_TRUE(dialog->ChosenCodes().empty());
    EXPECT_EQ(dialog->AllCodes().size(), 25u);

    // Each add takes the focused row out of the left list, so the focus is set back to row 1 every
    // time. The loop ends only if each click really adds a product.
    while (dialog->ChosenCodes().size() < 20) {
        dialog->AllGrid()->SetFocusCell(1, 0);
        dialog->OnAddButton();
    }
    const std::vector<int32_t> all = dialog->AllCodes(), chosen = dialog->ChosenCodes();
    ASSERT_EQ(all.size(), 5u);
    // With 20 chosen and 5 left, the button and the double click are both tried. Each must show
    // the message once and move nothing.
    dialog->AllGrid()->SetFocusCell(1, 0);
    dialog->OnAddButton();
    dialog->OnAllListDblClk(2);
    EXPECT_EQ(m_box.texts, QStringList(2, QStringLiteral("自选股最多只能添加20个，数量超出")));
    EXPECT_EQ(dialog->AllCodes(), all);
    EXPECT_EQ(dialog->ChosenCodes(), chosen);
}

TEST_F(MiniProductDialogTest, OkRewritesTheBlockInOrderAndCancelWritesNothing)
{
    const std::vector<Product> products = {Numbered("R", 0), Numbered("R", 1), Numbered("R", 2), Numbered("R", 3)};
    Product blocked = Numbered("X", 0);
    blocked.tradable = false;
    AddProducts(products);
    AddProducts({blocked});
    Quoted(products);
    Quoted({blocked});
    // The order differs from the store's order, so a rewrite that sorted the codes would be
    // noticed. The blocked code sits in the middle to show that its neighbours keep their places.
    const std::vector<int32_t> start = {products[2].Id(), blocked.Id(), products[0].Id(), products[1].Id()};
    GetData()->ZiXuan().SetBlockCodes(CZiXuan::DefaultBlockName(), start);

    // Cancel after moving products leaves the block as it was.
    auto dialog = Open();
    dialog->OnChosenListDblClk(1);
    dialog->OnAllListDblClk(1);
    dialog->OnCancelButton();
    EXPECT_EQ(dialog->result(), 2);
    EXPECT_EQ(Block(), start);

    // OK with the list unchanged keeps the order; the not allowed product goes.
    dialog = Open();
    // The block holds four codes but the right list shows three, because the blocked one gets no
    // row. OK writes what the list shows, which is how that code leaves the block.
    EXPECT_EQ(dialog->ChosenCodes().size(), 3u);
    dialog->OnOkButton();
    EXPECT_EQ(dialog->result(), 1);
    EXPECT_EQ(Block(), (std::vector<int32_t>{products[2].Id(), products[0].Id(), products[1].Id()}));

    // A new product goes to the end, a removed one leaves.
    dialog = Open();
    // Looks the row up by the product code kept as item data in column 0, so the test does not
    // depend on row positions; -1 means it was not found.
    const int row = [&] {
        for (int r = 1; r < dialog->ChosenGrid()->GetRowCount(); ++r)
            if (dialog->ChosenGrid()->GetItemData(r, 0) == products[0].Id())
                return r;
        return -1;
    }();
    dialog->ChosenGrid()->SetFocusCell(row, 0);
    dialog->OnRemoveButton();
    ASSERT_EQ(dialog->AllCodes(), (std::vector<int32_t>{products[0].Id(), products[3].Id()}));
    // The removed product is back in the left list in store order, ahead of products[3], so row 2
    // is products[3]. The block goes from 2, 0, 1 to 2, 1 and then to 2, 1, 3.
    dialog->OnAllListDblClk(2);
    dialog->OnOkButton();
    EXPECT_EQ(Block(), (std::vector<int32_t>{products[2].Id(), products[1].Id(), products[3].Id()}));
}

}  // namespace
