// End to end: the panel's rows joined to the trading module's hub logged in
// to the in-process demo dealer. The account's positions and orders become
// rows at login, a market order from the order dialog adds its row at the
// top, and a cancel at the dealer removes the pending order's row.
#include "tradepanel/tools/panel_fixture.h"
#include "tradepanel/trade_panel.h"
#include "tradepanel/trade_panel_views.h"

#include "orders/gui/order_windows.h"
#include "app/lang/lang_public.h"
#include "orders/gui/tools/order_dialog_driver.h"
#include "orders/gui/tools/order_dialog_fixture.h"
#include "tests/src/trade/hub/hub_dealer_fixture.h"
#include "tests/src/trade/hub/hub_quote_push.h"
#include "tests/src/trade/hub/recording_module_ui.h"

#include "app/common/login_user.h"
#include "app/config/config.h"
#include "app/gui/wave_player.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "platform/app_paths.h"
#include "platform/notice_codes.h"
#include "trade/store/interface_symbol.h"

#include <QTemporaryDir>

#include <array>
#include <cmath>

namespace {

class TradePanelAgainstDealer : public HubAgainstDealer {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(UseOwnDataFolder(dataDir_));
        order_dialog_fixture::UseInstallationTexts(QStringLiteral(TRADER_INSTALL_TREE));
        HubAgainstDealer::SetUp();
        panel_fixture::ShowPanel(panel_, &layout_);
        views_ = std::make_unique<TradePanelViews>(&panel_, GetTradeData());
        // The panel hears the hub from before the login on, as in the terminal.
        TradingModuleSetup setup = ModuleSetup(nullptr);
        setup.prepareHub = [prepare = setup.prepareHub, this](CPelmoraDlg& hub) {
            prepare(hub);
            hub.AddTradeViews(views_.get());
        };
        SetTradingModuleSetup(std::move(setup));
        GetState()->m_nQuoteState.store(1);
    }
    void TearDown() override
    {
        windows_.reset();
        DestroyTradingModule();
        SetTradingModuleSetup({});
        views_.reset();
        GetData()->Dict().SetSymbols({});
        // The quotes a test pushed would price the next test's positions.
        GetData()->MarketData().Clear();
        HubAgainstDealer::TearDown();
        platform::SetDataDirForTesting({});
        platform::SetInstallDirForTesting({});
        SetLangRootDirForTesting({});
        CTextRes::DestroyInstance();
    }

    dealer::DealerEvents Submit(uint8_t type, double price)
    {
        dealer::OrderRequest r;
        r.accountId = account_;
        r.symbol = "EURUSD";
        r.type = type;
        r.volume = 0.1;
        r.price = price;
        return core_->SubmitOrder(r);
    }
    double DealerBid() const { return core_->QuoteOf(*core_->products().Find("EURUSD")).bid; }

    void ShowSummary()
    {
        if (!panel_.IsSummaryShown())
            panel_.OnToggleSummary(0, 0);
        ASSERT_TRUE(panel_.IsSummaryShown());
    }
    CtrlDll::CGridCtrl2& Grid(int id) { return *panel_.Grid(id); }
    int Rows(int id) { return Grid(id).GetRowCount() - 1; }

    QTemporaryDir dataDir_;
    panel_fixture::FixedLayoutWindow layout_{2};
    CDlgIndent panel_;
    std::unique_ptr<TradePanelViews> views_;
    std::unique_ptr<OrderWindows> windows_;
    QObject owner_;
    CPelmoraDlg* hub_ = nullptr;
    int32_t codeId_ = 0;
    TradeProduct* product_ = nullptr;
};

TEST_F(TradePanelAgainstDealer, ListsFollowTheLoginAFillAndACancel)
{
    // Two positions and a buy limit at the dealer before the terminal logs in.
    Submit(dealer::kOrderMarket, 0);
    Submit(dealer::kOrderMarket, 0);
    Submit(dealer::kOrderLimit, DealerBid() * 0.98);
    const std::vector<dealer::DealerOrder> working = core_->WorkingOrders(account_);
    ASSERT_EQ(working.size(), 1u);
    ASSERT_EQ(core_->OpenPositions(account_).size(), 2u);

    ShowSummary();
    ASSERT_NO_FATAL_FAILURE(LogInModuleWithTradableProduct(&owner_, &hub_, &codeId_, &product_));
    // The lists are written once the market data's dictionary is there too.
    hub_->OnDataUpdate(platform::notice::DictionaryRebuilt, 0);
    ASSERT_TRUE(WaitFor([&] { return Rows(CDlgIndent::kGridPositions) == 2 && Rows(CDlgIndent::kGridOrders) == 1; }))
        << Rows(CDlgIndent::kGridPositions) << " positions, " << Rows(CDlgIndent::kGridOrders) << " orders";
    EXPECT_TRUE(panel_.IsSummaryShown());
    for (const dealer::DealerPosition& p : core_->OpenPositions(account_))
        EXPECT_GE(views_->PositionRow(QString::number(p.id)), 1) << p.id;
    EXPECT_EQ(Grid(CDlgIndent::kGridOrders).GetItemText(1, 9), QString::number(working[0].id));

    // A market buy from the order dialog: its position is the new top row.
    OrderDialogServices services;
    services.showMessage = [](const OrderMessage& m) { ADD_FAILURE() << m.text.toStdString(); };
    windows_ = std::make_unique<OrderWindows>(hub_, services);
    hub_->AddTradeViews(&windows_->Views());
    CDlgOdd& dlg = windows_->OrderDialog();
    dlg.setAttribute(Qt::WA_DontShowOnScreen);
    GetLoginUser()->tradeDelay = 0;
    OrderDialogParams params;
    params.codeId = codeId_;
    params.side = 1;
    windows_->OpenOrderDialog(params);
    RefreshModulePrices(product_);
    ProductQuote q;
    q.product = product_->symbol->Name.toStdString();
    q.bid = q.last = product_->bid;
    q.ask = product_->ask;
    windows_->OrderDialogMarketData(q);
    order_dialog_driver::PressEnter(dlg);
    ASSERT_TRUE(WaitFor([&] { return Rows(CDlgIndent::kGridPositions) == 3; }));
    uint32_t newest = 0;
    for (const dealer::DealerPosition& p : core_->OpenPositions(account_))
        newest = std::max(newest, p.id);
    EXPECT_EQ(Grid(CDlgIndent::kGridPositions).GetItemText(1, 11), QString::number(newest));
    hub_->RemoveTradeViews(&windows_->Views());

    // Cancelled at the dealer: its row goes.
    core_->CancelOrder(account_, 0, working[0].id);
    ASSERT_TRUE(WaitFor([&] { return Rows(CDlgIndent::kGridOrders) == 0; }));
    EXPECT_EQ(views_->OrderRow(working[0].id), -1);
}

TEST_F(TradePanelAgainstDealer, AnAccountWithoutPositionsClosesTheSummaryOnceItsListIsIn)
{
    ShowSummary();
    ASSERT_NO_FATAL_FAILURE(LogInModuleWithTradableProduct(&owner_, &hub_, &codeId_, &product_));
    hub_->OnDataUpdate(platform::notice::DictionaryRebuilt, 0);
    EXPECT_TRUE(WaitFor([&] { return !panel_.IsSummaryShown(); }));
    EXPECT_EQ(GetConfig()->m_nTradePanelExpanded, 0);
}

TEST_F(TradePanelAgainstDealer, AClosingAtTheDealerAddsADealAndAProfitRowAndTheSummariesFollow)
{
    Submit(dealer::kOrderMarket, 0);
    Submit(dealer::kOrderMarket, 0);
    ASSERT_NO_FATAL_FAILURE(LogInModuleWithTradableProduct(&owner_, &hub_, &codeId_, &product_));
    hub_->OnDataUpdate(platform::notice::DictionaryRebuilt, 0);
    // Today's two openings come with the login.
    ASSERT_TRUE(WaitFor([&] { return Rows(CDlgIndent::kGridPositions) == 2 && Rows(CDlgIndent::kGridDeals) == 2; }))
        << Rows(CDlgIndent::kGridDeals) << " deals";
    EXPECT_EQ(Rows(CDlgIndent::kGridTodayProfit), 0);

    const dealer::DealerPosition closed = core_->OpenPositions(account_).front();
    dealer::OrderRequest r;
    r.accountId = account_;
    r.type = dealer::kOrderClose;
    r.symbol = "EURUSD";
    r.volume = closed.volume;
    r.positionId = closed.id;
    core_->SubmitOrder(r);
    ASSERT_TRUE(WaitFor([&] { return Rows(CDlgIndent::kGridTodayProfit) == 1; }));
    EXPECT_EQ(Rows(CDlgIndent::kGridDeals), 3);

    const std::vector<dealer::DealerDeal> deals = core_->DealsToday(account_);
    ASSERT_FALSE(deals.empty());
    const dealer::DealerDeal& closing = deals.back();
    EXPECT_EQ(Grid(CDlgIndent::kGridTodayProfit).GetItemText(1, 8), QString::number(closing.id));
    EXPECT_EQ(Grid(CDlgIndent::kGridTodayProfit).GetItemText(1, 7), TradePanelViews::MoneyText(closing.profit));
    EXPECT_EQ(Grid(CDlgIndent::kGridTodayProfit).GetItemText(1, 9), QString::number(closed.id));
    EXPECT_EQ(Grid(CDlgIndent::kGridDeals).GetItemText(1, 0), QString::number(closing.id));

    // One deals row per product and position side; today's P/L: the product row and the totals.
    ASSERT_EQ(Rows(CDlgIndent::kGridSummaryDeals), 1);
    EXPECT_EQ(Grid(CDlgIndent::kGridSummaryDeals).GetItemText(1, 2),
              QString::number(3 * closed.volume, 'f', 2));
    ASSERT_EQ(Rows(CDlgIndent::kGridSummaryProfit), 2);
    EXPECT_EQ(Grid(CDlgIndent::kGridSummaryProfit).GetItemText(2, 5), TradePanelViews::MoneyText(closing.profit));
    // The positions summary keeps the one position left, with the totals row last.
    EXPECT_TRUE(WaitFor([&] {
        return Rows(CDlgIndent::kGridSummaryPositions) == 2 &&
               Grid(CDlgIndent::kGridSummaryPositions).GetItemText(1, 2) == QString::number(closed.volume, 'f', 2);
    })) << Rows(CDlgIndent::kGridSummaryPositions) << " summary rows, "
        << Grid(CDlgIndent::kGridSummaryPositions).GetItemText(1, 2).toStdString();
}

// The panel's actions end to end: a click on a position's price closes it
// in close mode 1, the stop-level and modify clicks open their dialogs on
// the row, the batch button closes the ticked positions of the selected
// product, and a double click cancels the pending order at the dealer.
TEST_F(TradePanelAgainstDealer, ActionsCloseCancelAndOpenTheirDialogsAtTheDealer)
{
    ASSERT_NO_FATAL_FAILURE(LogInModuleWithTradableProduct(&owner_, &hub_, &codeId_, &product_));
    hub_->OnDataUpdate(platform::notice::DictionaryRebuilt, 0);
    const std::string name = product_->symbol->Name.toStdString();
    for (int i = 0; i < 3; ++i) {
        dealer::OrderRequest buy;
        buy.accountId = account_;
        buy.symbol = name;
        buy.volume = 0.1;
        core_->SubmitOrder(buy);
    }
    dealer::OrderRequest limit;
    limit.accountId = account_;
    limit.symbol = name;
    limit.type = dealer::kOrderLimit;
    limit.volume = 0.1;
    limit.price = core_->QuoteOf(*core_->products().Find(name)).bid * 0.98;
    core_->SubmitOrder(limit);
    ASSERT_TRUE(WaitFor([&] { return Rows(CDlgIndent::kGridPositions) == 3 && Rows(CDlgIndent::kGridOrders) == 1; }))
        << Rows(CDlgIndent::kGridPositions) << " positions, " << Rows(CDlgIndent::kGridOrders) << " orders";

    OrderDialogServices services;
    services.showMessage = [](const OrderMessage& m) { ADD_FAILURE() << m.text.toStdString(); };
    windows_ = std::make_unique<OrderWindows>(hub_, services);
    hub_->AddTradeViews(&windows_->Views());
    for (QWidget* w : std::initializer_list<QWidget*>{&windows_->OrderDialog(), &windows_->CloseDialog(),
                                                      &windows_->StopsDialog()})
        w->setAttribute(Qt::WA_DontShowOnScreen);
    GetLoginUser()->tradeDelay = 0;
    std::vector<QString> asked;
    PanelActionServices actions;
    actions.orders = windows_.get();
    actions.messageBox = [&](const QString& text, const QString&, uint32_t) {
        asked.push_back(text);
        return 1;
    };
    panel_.SetActionServices(std::move(actions));
    const auto quote = [&] {
        RefreshModulePrices(product_);
        ProductQuote q;
        q.product = name;
        q.bid = q.last = product_->bid;
        q.ask = product_->ask;
        windows_->CloseDialogMarketData(q);
        windows_->StopsDialogMarketData(q);
    };
    using order_dialog_driver::ClickCell;

    // Close mode 1: one click on the price closes the top position.
    GetTradeData()->Settings().closeMode = 1;
    quote();
    const uint32_t top = Grid(CDlgIndent::kGridPositions).GetItemText(1, 11).toUInt();
    ClickCell(&Grid(CDlgIndent::kGridPositions), 1, 4);
    ASSERT_TRUE(WaitFor([&] { return Rows(CDlgIndent::kGridPositions) == 2; }));
    for (const dealer::DealerPosition& p : core_->OpenPositions(account_))
        EXPECT_NE(p.id, top);
    ASSERT_TRUE(WaitFor([&] { return windows_->CloseDialog().State() != kCycleSubmitting; }));
    windows_->CloseDialog().hide();
    GetTradeData()->Settings().closeMode = 0;

    // The stop-loss column opens the stop-level dialog on its row.
    ClickCell(&Grid(CDlgIndent::kGridPositions), 2, 5);
    ASSERT_TRUE(windows_->StopsDialog().isVisible());
    EXPECT_EQ(windows_->StopsDialog().Levels().position.idText, Grid(CDlgIndent::kGridPositions).GetItemText(2, 11));
    windows_->StopsDialog().hide();

    // The batch button on the selected position: both ticked, both closed.
    ClickCell(&Grid(CDlgIndent::kGridPositions), 1, 0);
    const std::string rowCode =
        GetTradeData()->FindPositionRow(Grid(CDlgIndent::kGridPositions).GetItemText(1, 11))->code;
    platform::SendWindowMessage(&panel_, CDlgIndent::kMsgBatchCloseButton, 0, 0);
    CDlgPingCang& close = windows_->CloseDialog();
    ASSERT_TRUE(close.isVisible());
    ASSERT_TRUE(close.BatchPage());
    EXPECT_EQ(close.BatchProductCode(), GetTradeData()->MapCodeAlias(rowCode));
    quote();
    ASSERT_EQ(close.BatchList()->GetRowCount(), 3);
    ClickCell(close.BatchList(), 1, CDlgPingCang::kColTick);
    ClickCell(close.BatchList(), 2, CDlgPingCang::kColTick);
    ASSERT_EQ(close.SelectedCount(), 2);
    order_dialog_driver::PressEnter(close);
    ASSERT_TRUE(WaitFor([&] { return Rows(CDlgIndent::kGridPositions) == 0; }));
    EXPECT_TRUE(core_->OpenPositions(account_).empty());
    close.hide();

    // The order's price column opens it in the order dialog to modify.
    panel_.ShowOrdersTab();
    QApplication::processEvents();
    const uint32_t working = core_->WorkingOrders(account_).at(0).id;
    ClickCell(&Grid(CDlgIndent::kGridOrders), 1, 4);
    ASSERT_TRUE(windows_->OrderDialog().isVisible());
    EXPECT_TRUE(windows_->OrderDialog().Ticket().modify);
    windows_->OrderDialog().hide();

    // A double click elsewhere on the row asks, then cancels it at the dealer.
    asked.clear();
    ClickCell(&Grid(CDlgIndent::kGridOrders), 1, 0, true);
    EXPECT_EQ(asked, std::vector<QString>{LoadTextRes(31015)});
    ASSERT_TRUE(WaitFor([&] { return Rows(CDlgIndent::kGridOrders) == 0; }));
    EXPECT_TRUE(core_->WorkingOrders(account_).empty());
    EXPECT_EQ(views_->OrderRow(working), -1);
    hub_->RemoveTradeViews(&windows_->Views());
    panel_.SetActionServices({});
}

TEST_F(TradePanelAgainstDealer, EquityFallingToTheWarningAmountWarnsOnceAndTheFiguresFollowTheQuotes)
{
    std::vector<QString> played;
    SetWavePlayerHookForTesting([&](const QString& path) { played.push_back(path); });
    GetLoginUser()->soundSwitch = 1;
    // A buy at the dealer before the login, then a withdrawal that leaves
    // the equity just above the warning amount (half the margin), so a
    // falling price soon reaches it.
    Submit(dealer::kOrderMarket, 0);
    dealer::DealerAccountState state;
    ASSERT_TRUE(core_->AccountState(account_, &state));
    ASSERT_GT(state.margin, 0);
    // The position's product quoted as the market-data link would.
    ASSERT_NO_FATAL_FAILURE(LogInModuleWithEurUsd(&owner_, &hub_, &codeId_, &product_));
    const CTradeData& td = *GetTradeData();
    ASSERT_TRUE(WaitFor([&] {
        return Rows(CDlgIndent::kGridPositions) == 1 && std::fabs(td.GetCurrentAccount().Margin - state.margin) < 0.01;
    }));
    const double warning = td.GetCurrentAccount().WarningAmount();
    ASSERT_GT(warning, 0);
    const double target = std::round(warning + 50 - td.m_openProfitTotal);
    ASSERT_TRUE(core_->Deposit(account_, target - state.account.balance, "withdrawal"));
    ASSERT_TRUE(WaitFor([&] { return std::fabs(td.GetCurrentAccount().Balance - target) < 0.01; }));
    const double balance = td.GetCurrentAccount().Balance;
    PushQuote(hub_, codeId_, product_->bid, product_->ask);
    EXPECT_TRUE(played.empty());

    // The price falls in steps of a tenth of a percent past the point where the
    // equity meets the warning amount; every step shows the equity of that quote.
    double buy = product_->bid, sale = product_->ask;
    int ticksAfterCrossing = -1;
    for (int i = 0; i < 400 && ticksAfterCrossing < 3; ++i) {
        buy *= 0.999;
        sale *= 0.999;
        PushQuote(hub_, codeId_, buy, sale);
        const double profit = td.m_openProfitTotal;
        EXPECT_EQ(panel_.AccountValue(2), FormatPriceOrZero(RoundPrice(2, profit) + RoundPrice(2, balance), 2)) << i;
        if (ticksAfterCrossing >= 0)
            ++ticksAfterCrossing;
        else if (balance + profit <= warning)
            ticksAfterCrossing = 0;
        EXPECT_EQ(played.size(), ticksAfterCrossing >= 0 ? 1u : 0u) << i << ": equity " << balance + profit;
    }
    EXPECT_GE(ticksAfterCrossing, 3) << "the equity never reached the warning amount: balance " << balance
                                     << ", warning " << warning << ", profit " << td.m_openProfitTotal;
    SetWavePlayerHookForTesting({});
    GetState()->m_nTradeLoginState = 0;
}

}  // namespace
