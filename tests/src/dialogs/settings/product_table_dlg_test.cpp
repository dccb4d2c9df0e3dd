// The product code table and chooser over filled stores and their own
// ziver.ini: which sectors become tabs, paging by 100, the first page's
// filter, the search and the chooser's confirmation.
#include "dialogs/settings/product_table_dlg.h"

#include "app/config/client_config.h"
#include "app/config/config.h"
#include "app/gui/app_services.h"
#include "app/lang/lang_public.h"
#include "libs/langtext/text_res.h"
#include "libs/langtext/text_table.h"
#include "platform/app_paths.h"
#include "shell/tools/mini_grid_fixture.h"
#include "tests/support/scripted_message_box.h"
#include "tests/support/wait_for.h"
#include "ui/controls/png_button.h"
#include "ui/controls/tab_bar.h"
#include "ui/grid/grid_ctrl.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace mini_grid_fixture;

// SetUp lists this sector key as the only visible block, so products made without an explicit key
// land in the first tab.
constexpr uint32_t kFx = 0x080301;

// Codes carry the prefix and a three-digit number from 0, so an index in the result is also the
// number in the code: Sector("F", 150) gives F000 to F149, and products[5] is F005.
std::vector<Product> Sector(const char* prefix, int count, uint32_t key = kFx)
{
    std::vector<Product> products;
    for (int i = 0; i < count; ++i)
        products.push_back(Numbered(prefix, i, key));
    return products;
}

// Each case gets its own installation and data folder, a fresh ziver.ini and empty stores. A case
// adds products, rewrites the ini if it needs other tabs, and then calls Open(), because the
// dialog has to find both in place.
class ProductTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps GoogleTest from running the test body, so no case works on
        // folders that don't exist.
        ASSERT_TRUE(m_install.isValid() && m_data.isValid());
        platform::SetInstallDirForTesting(m_install.path() + QLatin1Char('/'));
        platform::SetDataDirForTesting(m_data.path() + QLatin1Char('/'));
        SetLangRootDirForTesting(QStringLiteral(TRADER_SOURCE_DIR "/res/lang"));
        // The text instance is dropped after the language root has moved, so the next
        // GetInstance() builds a new one instead of keeping what an earlier case loaded.
        CTextRes::DestroyInstance();
        GetLangPublic()->SetLanguage(2);
        CTextRes::GetInstance()->SetLangType(2);
        GetConfig()->m_strUserName = QStringLiteral("table");
        WriteZiver({{int(kFx), 1}});
        ResetStores();
        SetTradeServerTime(1700000000);  // a Tuesday
    }
    void TearDown() override
    {
        // The dialog goes first, while the stores, configuration and texts it was built on still
        // exist.
        m_dialog.reset();
        ReleaseStores();
        DestroyClientConfig();
        CTextRes::DestroyInstance();
        SetLangRootDirForTesting(QString());
        GetConfig()->m_strUserName.clear();
        platform::SetInstallDirForTesting(QString());
        platform::SetDataDirForTesting(QString());
    }

    // [SELECTBLOCK] entries {blockid, blockshow}; blockid text as given when not a number.
    void WriteZiver(const std::vector<std::pair<int, int>>& blocks, const QByteArray& extra = {})
    {
        // An ASSERT in a helper returns from the helper only; the caller carries on with the
        // failure recorded.
        ASSERT_TRUE(QDir(m_install.path()).mkpath(QStringLiteral("config")));
        QFile file(m_install.filePath(QStringLiteral("config/ziver.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QByteArray text = "[CONFIGVALUE]\ncompany-mode=1\n[SELECTBLOCK]\n";
        // Entries are numbered from 1. A second pair {0x080307, 0} becomes blockid2=525063,
        // blockshow2=0 and blocknamew2=tab2.
        for (size_t i = 0; i < blocks.size(); ++i) {
            const QByteArray n = QByteArray::number(int(i + 1));
            text += "blockid" + n + "=" + QByteArray::number(blocks[i].first) + "\n";
            text += "blockshow" + n + "=" + QByteArray::number(blocks[i].second) + "\n";
            text += "blocknamew" + n + "=tab" + n + "\n";
        }
        // The extra text follows the last block entry directly, so its lines belong to
        // [SELECTBLOCK] and must be complete lines.
        file.write(text + extra);
        file.close();
        // Drops the client configuration already in memory, so the next reader takes the values
        // from the file just written.
        DestroyClientConfig();
    }
    // Products in the stores; the trade side's ones trade all week.
    static void Add(const std::vector<Product>& products)
    {
        AddProductsTradingAllWeek(products);
    }
    // The new dialog replaces the one before, so a reference from an earlier Open() ends here.
    // Pumping the events delivers the opening's own tab notice before the case starts.
    CDlgProduct& Open(int mode = CDlgProduct::kModeTable)
    {
        m_dialog = std::make_unique<CDlgProduct>(mode);
        m_dialog->show();
        PumpEvents();
        return *m_dialog;
    }
    // Row 0 is the header, so the codes start at row 1; a grid without products gives an empty
    // list.
    QStringList Codes() const
    {
        QStringList codes;
        for (int r = 1; r < m_dialog->Grid()->GetRowCount(); ++r)
            codes << m_dialog->Grid()->GetItemText(r, 0);
        return codes;
    }
    bool Enabled(int id) const { return m_dialog->Button(id)->isEnabled(); }

    QTemporaryDir m_install, m_data;
    ScriptedMessageBox m_messages;
    std::unique_ptr<CDlgProduct> m_dialog;
};

TEST_F(ProductTableTest, SectorsFollowTheConfigurationUntilTheFirstZero)
{
    Add(Sector("A", 1, 0x080307));
    Add(Sector("B", 1, 0x080309));
    Add(Sector("C", 1, 0x08030A));
    std::vector<Product> untraded = Sector("D", 1, 0x080308);
    untraded[0].tradable = false;
    Add(untraded);
    // The metals sector stands without products; a hidden sector, one
    // without a tradable code and a non-numeric id, which ends the list.
    WriteZiver({{0x080302, 1}, {0x080307, 0}, {0x080308, 1}, {0x080309, 1}},
               "blockid5=abc\nblockid6=" + QByteArray::number(0x08030A) + "\n");
    // Block 1 counts without products, block 2 is hidden, block 3 has no tradable code and block 4
    // counts. Block 5 reads as zero and ends the list, so block 6 is not reached although its
    // sector has a product.
    const std::vector<ProductSector> sectors = ReadProductSectors();
    ASSERT_EQ(sectors.size(), 2u);
    EXPECT_EQ(sectors[0].key, 0x080302u);
    EXPECT_EQ(sectors[1].key, 0x080309u);
    // The number is the entry's place in the ini, not in the result: the second sector found came
    // from blockid4, and its tab takes the name from blocknamew4.
    EXPECT_EQ(sectors[1].number, 4);
    Open();
    ASSERT_EQ(m_dialog->TabBar()->Tabs().size(), 2u);
    EXPECT_EQ(m_dialog->TabBar()->Tabs()[1].text, QStringLiteral("tab4"));
    EXPECT_TRUE(Codes().isEmpty());
    m_dialog->TabBar()->SetCurSel(1);
    PumpEvents();
    EXPECT_EQ(Codes(), QStringList{QStringLiteral("B000")});
}

// The keys run from 0x080310 to 0x08031E with one product each, so the code in the grid tells
// which sector is shown; the last tab, index 14, must show S014.
TEST_F(ProductTableTest, FifteenSectorsEachWithATab)
{
    std::vector<std::pair<int, int>> blocks;
    for (int i = 0; i < 15; ++i) {
        const uint32_t key = 0x080310 + uint32_t(i);
        Add({Numbered("S", i, key)});
        blocks.push_back({int(key), 1});
    }
    WriteZiver(blocks);
    Open();
    ASSERT_EQ(m_dialog->TabBar()->Tabs().size(), 15u);
    m_dialog->TabBar()->SetCurSel(14);
    PumpEvents();
    EXPECT_EQ(m_dialog->CurrentSector(), 14);
    EXPECT_EQ(Codes(), QStringList{QStringLiteral("S014")});
}

TEST_F(ProductTableTest, PagesOfAHundredWithTheirButtons)
{
    // 100 and 200 are the exact multiples, where no empty page may follow; 250 ends with a part
    // page and 5 doesn't fill the first.
    const struct {
        int count;
        std::vector<int> pages;  // rows per page
    } cases[] = {{100, {100}}, {200, {100, 100}}, {250, {100, 100, 50}}, {5, {5}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        // Products of the previous count would add to this one, so the stores are emptied and the
        // server time is set again, as in SetUp.
        ResetStores();
        SetTradeServerTime(1700000000);
        Add(Sector("F", c.count));
        Open();
        EXPECT_FALSE(Enabled(CDlgProduct::kPrevId));
        for (size_t page = 0; page < c.pages.size(); ++page) {
            if (page > 0)
                m_dialog->OnNextPage();
            EXPECT_EQ(m_dialog->Rows().size(), size_t(c.pages[page])) << page;
            EXPECT_EQ(Enabled(CDlgProduct::kPrevId), page > 0);
            // With 250 products Next is enabled on pages 0 and 1 and disabled on page 2.
            EXPECT_EQ(Enabled(CDlgProduct::kNextId), page + 1 < c.pages.size());
        }
        // Back to the first page.
        for (size_t page = c.pages.size() - 1; page > 0; --page)
            m_dialog->OnPrevPage();
        EXPECT_EQ(m_dialog->PageStart(), 0);
        // value(0) yields an empty string for an empty list, so a blank grid fails the comparison
        // instead of stopping the run.
        EXPECT_EQ(Codes().value(0), QStringLiteral("F000"));
        EXPECT_FALSE(Enabled(CDlgProduct::kPrevId));
        EXPECT_EQ(Enabled(CDlgProduct::kNextId), c.pages.size() > 1);
    }
}

TEST_F(ProductTableTest, TheFirstPageIsFilteredTheOthersNotAndATabStartsAtItsFirstPage)
{
    std::vector<Product> products = Sector("F", 150);
    products[5].tradable = false;       // not in the trade store
    // WriteZiver sets company-mode=1, which a mask of 2 doesn't match.
    products[7].companyMask = 2;        // another company
    products[120].tradable = false;
    products[121].companyMask = 2;
    Add(products);
    Add(Sector("G", 3, 0x080309));
    WriteZiver({{int(kFx), 1}, {0x080309, 1}});
    Open();
    // The first page covers F000 to F099; without F005 and F007, 98 rows remain.
    EXPECT_EQ(m_dialog->Rows().size(), 98u);
    EXPECT_FALSE(Codes().contains(QStringLiteral("F005")) || Codes().contains(QStringLiteral("F007")));
    m_dialog->OnNextPage();
    // The second page covers F100 to F149 and keeps all 50, F120 and F121 included.
    EXPECT_EQ(m_dialog->Rows().size(), 50u);
    EXPECT_TRUE(Codes().contains(QStringLiteral("F120")) && Codes().contains(QStringLiteral("F121")));
    m_dialog->OnPrevPage();
    // Paging back doesn't filter: F005 and F007 now appear, so the same page has 100 rows instead
    // of the 98 at opening.
    EXPECT_EQ(m_dialog->Rows().size(), 100u);

    // Another tab after paging shows that sector's first page only.
    m_dialog->OnNextPage();
    m_dialog->TabBar()->SetCurSel(1);
    PumpEvents();
    // The start was 100 before the switch; kept, it would lie past the three products of the new
    // sector.
    EXPECT_EQ(m_dialog->PageStart(), 0);
    EXPECT_EQ(Codes(), (QStringList{QStringLiteral("G000"), QStringLiteral("G001"), QStringLiteral("G002")}));
    EXPECT_FALSE(Enabled(CDlgProduct::kPrevId));
    EXPECT_FALSE(Enabled(CDlgProduct::kNextId));

    // The opening's own tab notice, arriving after a page turn, keeps that page.
    m_dialog = std::make_unique<CDlgProduct>(CDlgProduct::kModeTable);
    // No events are pumped between construction and this call, so the opening's tab notice is
    // still waiting. When it arrives it must not put the start back to 0.
    m_dialog->OnNextPage();
    PumpEvents();
    EXPECT_EQ(m_dialog->PageStart(), CDlgProduct::kPageRows);
    EXPECT_EQ(m_dialog->Rows().size(), 50u);
}

TEST_F(ProductTableTest, SearchListsKnownProductsAndRefusesWideCharacters)
{
    std::vector<Product> products = Sector("F", 150);
    products[12].tradable = false;
    Add(products);
    Open();
    m_dialog->OnNextPage();
    m_dialog->SearchEdit()->setText(QStringLiteral("F01"));
    // The search starts from the second page on purpose: it covers the whole sector, not just the
    // rows shown.
    m_dialog->OnSearch();
    QStringList expected;
    for (int i = 10; i < 20; ++i)
        if (i != 12)
            expected << QStringLiteral("F0%1").arg(i);
    // Sorted, because the order of the hits is not part of the check.
    QStringList found = Codes();
    found.sort();
    EXPECT_EQ(found, expected);
    EXPECT_FALSE(Enabled(CDlgProduct::kPrevId) || Enabled(CDlgProduct::kNextId));

    // The second text holds a no-break space, which looks like a blank but lies outside ASCII.
    // Either text brings the message and leaves the nine earlier hits in the grid.
    for (const QString& text : {QStringLiteral("F中"), QStringLiteral("F\u00A0")}) {
        m_messages.texts.clear();
        m_dialog->SearchEdit()->setText(text);
        m_dialog->OnSearch();
        EXPECT_EQ(m_messages.texts, QStringList{LoadLangString(CDlgProduct::kTextBadSearch)});
        EXPECT_EQ(Codes().size(), expected.size());
    }

    m_dialog->SearchEdit()->clear();
    m_dialog->OnSearch();
    EXPECT_EQ(m_dialog->PageStart(), 0);
    // An empty search returns to the filtered first page: 100 rows less the untradable F012.
    EXPECT_EQ(m_dialog->Rows().size(), 99u);
    EXPECT_TRUE(Enabled(CDlgProduct::kNextId));
}

TEST_F(ProductTableTest, TheChooserNeedsARowAndTheTableIgnoresDoubleClicks)
{
    Add(Sector("F", 3));
    CDlgProduct& chooser = Open(CDlgProduct::kModeChange);
    EXPECT_EQ(chooser.windowTitle(), LoadLangString(4941));
    // Nothing is selected yet, so confirming only shows the message; the dialog has no result and
    // no chosen product.
    chooser.OnConfirm();
    EXPECT_EQ(m_messages.texts, QStringList{LoadLangString(CDlgProduct::kTextNoRow)});
    EXPECT_EQ(chooser.result(), 0);
    EXPECT_FALSE(chooser.Chosen());

    // A double click on the second row chooses it (the first press selects).
    CGridCtrl* grid = chooser.Grid();
    // Header height plus one row height plus 5 pixels falls inside the second product row, which
    // is F001.
    const QPoint second(20, grid->GetRowHeight(0) + grid->GetRowHeight(1) + 5);
    QTest::mouseClick(grid, Qt::LeftButton, {}, second);
    QTest::mouseDClick(grid, Qt::LeftButton, {}, second);
    PumpEvents();
    EXPECT_EQ(chooser.result(), QDialog::Accepted);
    ASSERT_TRUE(chooser.Chosen());
    EXPECT_EQ(chooser.Chosen()->codeId, Numbered("F", 1).Id());
    EXPECT_EQ(chooser.Chosen()->MarketKey(), kFx);

    // This destroys the chooser, so its reference must not be used from here on.
    CDlgProduct& table = Open(CDlgProduct::kModeTable);
    EXPECT_EQ(table.windowTitle(), LoadLangString(107));
    QTest::mouseClick(table.Grid(), Qt::LeftButton, {}, second);
    QTest::mouseDClick(table.Grid(), Qt::LeftButton, {}, second);
    PumpEvents();
    // The gesture that accepted the chooser leaves the table open with result 0, until OnConfirm
    // accepts it.
    EXPECT_TRUE(table.isVisible());
    EXPECT_EQ(table.result(), 0);
    table.OnConfirm();
    EXPECT_EQ(table.result(), QDialog::Accepted);
}

}  // namespace
