// End to end against the in-process demo dealer, through the trading
// module's seams: the quote list's contract terms command shows EURUSD's
// contract size and margins from the dealer's product table, and falling
// quotes that take the equity to the dealer's stop-out margin give one
// warning sound with the stop-out figure in the warning colour.
#include "dialogs/settings/account_summary_dlg.h"
#include "dialogs/settings/contract_terms_dlg.h"
#include "dialogs/settings/tools/settings_gallery_account_pages.h"

#include "tests/src/dialogs/settings/settings_dealer_fixture.h"
#include "tests/src/trade/hub/hub_quote_push.h"

#include "app/color/color_manager.h"
#include "app/common/login_user.h"
#include "app/gui/wave_player.h"
#include "app/lang/lang_public.h"
#include "data/quote_store.h"
#include "platform/notice_codes.h"
#include "trade/gui/trade_module_windows.h"
#include "ui/grid/grid_cell.h"
#include "ui/grid/grid_ctrl.h"
#include "ui/grid/grid_skin_handlers.h"

#include <array>
#include <cmath>

namespace {

// The contract terms dialog made and filled as the module runs it, kept for
// the test instead of running modally.
struct KeptTermsDialog : IProductSpecDialog {
    void RunModal(const std::string& specJson, int32_t codeId) override
    {
        dialog = std::make_unique<CDlgSpecifications>();
        dialog->Fill(specJson, codeId);
    }
    QString Value(int labelId) const
    {
        CGridCtrl* grid = dialog->Grid();
        for (int row = 1; row < grid->GetRowCount(); ++row)
            if (grid->GetItemText(row, 0) == LoadTextRes(labelId))
                return grid->GetItemText(row, 1);
        return QStringLiteral("<none>");
    }
    std::unique_ptr<CDlgSpecifications> dialog;
};

class AccountTermsAgainstDealer : public SettingsWindowsAgainstDealer {
protected:
    void SetUp() override
    {
        RegisterGridDrawingHandlers();
        ASSERT_NO_FATAL_FAILURE(SettingsWindowsAgainstDealer::SetUp());
        TradingModuleSetup setup = WindowsSetup();
        setup.specDialog = &terms_;
        setup.accountSummary = &summary_;
        SetTradingModuleSetup(std::move(setup));
        GetState()->m_nQuoteState.store(1);
        SetWavePlayerHookForTesting([this](const QString& path) { sounds_.push_back(path); });
        GetLoginUser()->soundSwitch = 1;
        CDlgAccount::ResetMarginWarningForTesting();
    }
    void TearDown() override
    {
        SetWavePlayerHookForTesting({});
        GetState()->m_nTradeLoginState = 0;
        DestroyTradingModule();
        SetTradingModuleSetup({});
        GetData()->Dict().SetSymbols({});
        GetData()->MarketData().Clear();
        SettingsWindowsAgainstDealer::TearDown();
    }
    dealer::DealerEvents Buy()
    {
        dealer::OrderRequest r;
        r.accountId = account_;
        r.symbol = "EURUSD";
        r.type = dealer::kOrderMarket;
        r.volume = 0.1;
        return core_->SubmitOrder(r);
    }
    // Logged in, EURUSD offered by the dictionary with the dealer's prices.
    void LogInWithEurUsd() { ASSERT_NO_FATAL_FAILURE(LogInModuleWithEurUsd(&owner_, &hub_, &codeId_, &product_)); }
    QString Cell(int row, int col) { return summary_.Window().Grid()->GetItemText(row, col); }

    KeptTermsDialog terms_;
    AccountSummaryWindowHost summary_;
    CPelmoraDlg* hub_ = nullptr;
    int32_t codeId_ = 0;
    TradeProduct* product_ = nullptr;
    QStringList sounds_;
};

TEST_F(AccountTermsAgainstDealer, ContractTermsShowTheDealersContractAndMargins)
{
    ASSERT_NO_FATAL_FAILURE(LogInWithEurUsd());
    ShowProductSpecification(codeId_);
    ASSERT_NE(terms_.dialog, nullptr);
    EXPECT_EQ(terms_.Value(64409), QStringLiteral("100000.00"));
    EXPECT_EQ(terms_.Value(64412), QStringLiteral("EUR"));
    EXPECT_EQ(terms_.Value(64415), QStringLiteral("USD"));
    // No margin levels for the product: its initial and holiday margins per lot, in English.
    EXPECT_EQ(terms_.Value(64457), QStringLiteral("1000.00USD/lot"));
    EXPECT_EQ(terms_.Value(64460), QStringLiteral("2000.00USD/lot"));

    // the settings gallery's dealer pages: a picture per symbol group and the summary, rows printed.
    QTemporaryDir out;
    testing::internal::CaptureStdout();
    EXPECT_EQ(RenderDealerAccountPages(out.path()), 0);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(QFile::exists(out.filePath(QStringLiteral("account-summary.png"))));
    EXPECT_FALSE(QDir(out.path()).entryList({QStringLiteral("contract-terms-*.png")}).isEmpty());
    EXPECT_NE(printed.find((LoadTextRes(64409) + QStringLiteral(": 100000.00")).toStdString()), std::string::npos)
        << printed;
    EXPECT_NE(printed.find((LoadTextRes(16018) + QStringLiteral(": ") + view_.account).toStdString()),
              std::string::npos)
        << printed;
}

TEST_F(AccountTermsAgainstDealer, FallingEquityWarnsOnceAtTheStopOutMargin)
{
    Buy();
    dealer::DealerAccountState state;
    ASSERT_TRUE(core_->AccountState(account_, &state));
    ASSERT_GT(state.margin, 0);
    ASSERT_NO_FATAL_FAILURE(LogInWithEurUsd());
    ShowAccountDialog();
    ASSERT_TRUE(summary_.Window().isVisible());
    const CTradeData& td = *GetTradeData();
    ASSERT_TRUE(WaitFor([&] { return std::fabs(td.GetCurrentAccount().Margin - state.margin) < 0.01; }));
    const double stopOut = td.GetCurrentAccount().StopOutAmount();
    ASSERT_NEAR(stopOut, state.margin * 0.3, 0.01) << "the dealer's stop-out equity";
    // A withdrawal leaves the equity just above the stop-out margin.
    PushQuote(hub_, codeId_, product_->bid, product_->ask);
    const double target = std::round(stopOut + 40 - td.m_openProfitTotal);
    ASSERT_TRUE(core_->Deposit(account_, target - state.account.balance, "withdrawal"));
    ASSERT_TRUE(WaitFor([&] { return std::fabs(td.GetCurrentAccount().Balance - target) < 0.01; }));
    EXPECT_EQ(Cell(0, 1), view_.account);
    EXPECT_EQ(Cell(3, 1), FormatPriceOrDash(false, RoundPrice(2, stopOut), 2));
    EXPECT_TRUE(sounds_.isEmpty());

    double buy = product_->bid, sale = product_->ask;
    int ticksAfterCrossing = -1;
    for (int i = 0; i < 400 && ticksAfterCrossing < 3; ++i) {
        buy *= 0.999;
        sale *= 0.999;
        PushQuote(hub_, codeId_, buy, sale);
        const double equity = td.GetCurrentAccount().Balance + td.m_openProfitTotal;
        EXPECT_EQ(
            Cell(2, 1),
            FormatPriceOrZero(RoundPrice(2, td.m_openProfitTotal) + RoundPrice(2, td.GetCurrentAccount().Balance), 2))
            << i;
        if (ticksAfterCrossing >= 0)
            ++ticksAfterCrossing;
        else if (equity <= stopOut)
            ticksAfterCrossing = 0;
        EXPECT_EQ(sounds_.size(), ticksAfterCrossing >= 0 ? 1 : 0) << i << ": equity " << equity;
    }
    EXPECT_GE(ticksAfterCrossing, 3) << "the equity never reached the stop-out margin";
    EXPECT_EQ(GetLoginUser()->lastTradeEvent, 4);
    EXPECT_EQ(summary_.Window().Grid()->GetCell(3, 1)->GetTextClr(), GetColorManager()->GetColor(CLR_ACCOUNT_4));
}

}  // namespace
