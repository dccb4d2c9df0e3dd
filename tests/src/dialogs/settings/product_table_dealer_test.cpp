// End to end: the demo dealer in-process, the market data bound to it and
// the trading module logged in, with the shipped sectors: the product table
// lists the dealer's currency pairs and the crude oils' contract codes, and
// the chooser answers the product picked.
#include "dialogs/settings/product_table_dlg.h"

#include "app/config/client_config.h"
#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "data/price_format.h"
#include "libs/langtext/text_res.h"
#include "libs/langtext/text_table.h"
#include "platform/app_paths.h"
#include "tests/support/dealer_trading_session.h"
#include "tests/support/in_process_dealer.h"
#include "tests/support/scripted_message_box.h"
#include "tests/support/wait_for.h"
#include "trade/store/interface_symbol.h"
#include "trade/store/trade_data.h"
#include "ui/controls/tab_bar.h"
#include "ui/grid/grid_ctrl.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Compared with both the key of a sector and SymbolInfo::MarketKey(), so a product belongs to the
// sector whose key it shares.
constexpr uint32_t kForex = 0x080301, kEnergy = 0x080304;

// Drops the trading module's messages, so none of them waits for an answer during the test.
struct QuietModuleUi : ITradeModuleUi {
    void ShowMessageBox(const QString&) override {}
};

class ProductTableAgainstDealer : public ::testing::Test {
protected:
    // Directories and language are set before the dealer starts and the session opens. The
    // singletons are dropped first, so texts, configuration and symbols left by an earlier test do
    // not carry over.
    void SetUp() override
    {
        ASSERT_TRUE(m_dealerDir.isValid() && m_dataDir.isValid());
        platform::SetDataDirForTesting(m_dataDir.path() + QLatin1Char('/'));
        platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
        ASSERT_TRUE(platform::EnsureDataLayout());
        SetLangRootDirForTesting(QStringLiteral(TRADER_SOURCE_DIR "/res/lang"));
        CTextRes::DestroyInstance();
        GetLangPublic()->SetLanguage(2);
        CTextRes::GetInstance()->SetLangType(2);
        DestroyClientConfig();
        GetInterfaceSymbol()->Clear();
        uint32_t account = 0;
        QByteArray password;
        // A fatal failure inside a helper returns only from that helper. The wrapper ends SetUp()
        // here too, before *m_server is used without a server.
        ASSERT_NO_FATAL_FAILURE(StartInProcessDealer(m_dealerDir.path(), m_core, m_server, &account, &password));
        TradingModuleSetup setup;
        setup.ui = &m_ui;
        ASSERT_NO_FATAL_FAILURE(m_session.Open(*m_server, m_dealerDir.path(), account, password, std::move(setup)));
    }
    // Goes against the order of SetUp(): the session closes while its server still runs, and the
    // server goes before the core. The empty paths take back the test directories for whatever
    // runs next.
    void TearDown() override
    {
        m_session.Close();
        m_server.reset();
        m_core.reset();
        DestroyClientConfig();
        CTextRes::DestroyInstance();
        SetLangRootDirForTesting(QString());
        platform::SetInstallDirForTesting(QString());
        platform::SetDataDirForTesting(QString());
    }

    // The index found is also the tab number Show() takes; -1 means the dialog has no such sector.
    static int SectorOf(const CDlgProduct& dialog, uint32_t key)
    {
        for (size_t i = 0; i < dialog.Sectors().size(); ++i)
            if (dialog.Sectors()[i].key == key)
                return static_cast<int>(i);
        return -1;
    }
    static void Show(CDlgProduct& dialog, int sector)
    {
        dialog.TabBar()->SetCurSel(sector);
        // The change of tab is followed by a round of events, so the rows are read only after
        // pending work has run.
        PumpEvents();
    }

    // Declared first and so destroyed last: the directories outlast the dealer and the session
    // that use them.
    QTemporaryDir m_dealerDir, m_dataDir;
    std::unique_ptr<dealer::DealerCore> m_core;
    std::unique_ptr<dealer::DealerServer> m_server;
    QuietModuleUi m_ui;
    DealerTradingSession m_session;
    ScriptedMessageBox m_messages;
};

TEST_F(ProductTableAgainstDealer, ListsTheDealersProductsAndChoosesOne)
{
    {
        CDlgProduct table(CDlgProduct::kModeTable);
        table.show();
        PumpEvents();
        const int forex = SectorOf(table, kForex), energy = SectorOf(table, kEnergy);
        // Stops here when a sector is missing, so -1 never reaches the tab bar.
        ASSERT_GE(forex, 0);
        ASSERT_GE(energy, 0);

        // The pairs under the names of their trade symbols.
        Show(table, forex);
        QStringList pairs;
        for (size_t i = 0; i < table.Rows().size(); ++i) {
            const SymbolInfo& row = table.Rows()[i];
            EXPECT_EQ(row.MarketKey(), kForex);
            pairs << row.code;
            const TradeProduct* product = GetTradeData()->FindProductBySourceText(CodeIdToString(row.codeId));
            ASSERT_TRUE(product && product->symbol) << qPrintable(row.code);
            // Grid row 0 is the header, so Rows()[i] is shown in grid row i + 1. The name expected
            // comes from the trade data, not from the dialog.
            EXPECT_EQ(table.Grid()->GetItemText(int(i) + 1, 0), GetNameAfterSlash(product->symbol->Name));
        }
        // The loop above would pass on an empty table; these three pairs prove that the dealer's
        // products arrived.
        for (const char* code : {"EURUSD", "GBPUSD", "USDJPY"})
            EXPECT_TRUE(pairs.contains(QLatin1String(code))) << code;

        // The crude oils' contracts show the contract of their month.
        Show(table, energy);
        // One of the twelve futures month letters and a single year digit after the root: CLZ5
        // matches, while a bare CL or EURUSD does not.
        const QRegularExpression contract(QStringLiteral("^(CL|B)[FGHJKMNQUVXZ][0-9]$"));
        int contracts = 0;
        for (int r = 1; r < table.Grid()->GetRowCount(); ++r)
            contracts += contract.match(table.Grid()->GetItemText(r, 0)).hasMatch() ? 1 : 0;
        EXPECT_GE(contracts, 2);
    }

    CDlgProduct chooser(CDlgProduct::kModeChange);
    chooser.show();
    PumpEvents();
    Show(chooser, SectorOf(chooser, kForex));
    int eurusd = -1;
    // Keeps the grid row, not the index, so a pair found at index 0 gives 1 and -1 still means not
    // found.
    for (size_t i = 0; i < chooser.Rows().size(); ++i)
        if (chooser.Rows()[i].code == QLatin1String("EURUSD"))
            eurusd = static_cast<int>(i) + 1;
    ASSERT_GT(eurusd, 0);
    // The focused cell stands for the user's pick, which OnConfirm() turns into Chosen().
    chooser.Grid()->SetFocusCell(eurusd, 0);
    chooser.OnConfirm();
    EXPECT_EQ(chooser.result(), QDialog::Accepted);
    ASSERT_TRUE(chooser.Chosen());
    SymbolInfo expected;
    // Looked up in the market data's dictionary, apart from the dialog, so the comparison does not
    // test the chooser against its own rows.
    ASSERT_TRUE(GetData()->Dict().FindSymbolByName(QStringLiteral("EURUSD"), expected));
    EXPECT_EQ(chooser.Chosen()->codeId, expected.codeId);
    EXPECT_EQ(chooser.Chosen()->MarketKey(), expected.MarketKey());
}

}  // namespace
