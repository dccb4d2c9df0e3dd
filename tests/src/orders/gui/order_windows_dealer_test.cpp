// The order windows joined to a hub logged in to the in-process demo
// dealer, driven by real key and mouse input: a market buy, a buy limit and
// its change, a refusal, a request that never leaves, and a position's stop-loss
// set from a dragged chart line.
#include "orders/gui/order_windows.h"
#include "orders/gui/tools/order_dialog_driver.h"
#include "orders/gui/tools/order_dialog_fixture.h"
#include "tests/src/orders/core/order_cycle_fixture.h"
#include "tests/src/trade/hub/hub_dealer_fixture.h"
#include "trade/hub/chart_trade_actions.h"

#include "app/common/login_user.h"
#include "app/gui/wave_player.h"
#include "data/price_format.h"
#include "libs/protocol/result_codes.h"
#include "libs/langtext/text_table.h"
#include "platform/app_paths.h"
#include "trade/store/interface_symbol.h"
#include "ui/controls/skin_dialog.h"

#include <QDeadlineTimer>
#include <QFile>

#include <algorithm>

namespace {

using namespace order_dialog_driver;

// The module's windows as the chart's actions reach them: the stop-loss /
// take-profit dialog of the order windows under test.
struct ForwardingModuleUi : ITradeModuleUi {
    void ShowStopsDialog(const QMR7_CHICANG_INDENT& copy, int kind) override
    {
        if (windows)
            windows->ShowStopsDialog(copy, kind);
    }
    bool AnyRequestDialogSubmitting() override { return windows && windows->AnyRequestDialogSubmitting(); }
    ::OrderWindows* windows = nullptr;
};

class OrderWindowsAgainstDealer : public HubAgainstDealer {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dataDir_.isValid());
        platform::SetDataDirForTesting(dataDir_.path() + QLatin1Char('/'));
        ASSERT_TRUE(platform::EnsureDataLayout());
        order_dialog_fixture::UseInstallationTexts(QStringLiteral(TRADER_INSTALL_TREE));
        GetInterfaceSymbol()->Clear();
        HubAgainstDealer::SetUp();
        SetTradingModuleSetup(ModuleSetup(&ui_));
        GetState()->m_nQuoteState.store(1);
        SetWavePlayerHookForTesting([this](const QString& path) { sounds_.push_back(path); });
    }
    void TearDown() override
    {
        if (windows_ && hub_)
            hub_->RemoveTradeViews(&windows_->Views());
        ui_.windows = nullptr;
        windows_.reset();
        SetWavePlayerHookForTesting({});
        DestroyTradingModule();
        SetTradingModuleSetup({});
        GetData()->Dict().SetSymbols({});
        HubAgainstDealer::TearDown();
        platform::SetDataDirForTesting({});
        platform::SetInstallDirForTesting({});
        SetLangRootDirForTesting({});
        CTextRes::DestroyInstance();
    }

    void Prepare(OrderDialogServices services = {})
    {
        ASSERT_NO_FATAL_FAILURE(LogInModuleWithTradableProduct(&owner_, &hub_, &codeId_, &product_));
        QFile marker(dataDir_.filePath(QStringLiteral("openoutput.txt")));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
        summary_ = dataDir_.filePath(QStringLiteral("output.txt"));
        hub_->SetTradeSummaryFile(TradeSummaryFile(marker.fileName(), summary_));
        services.showMessage = [this](const OrderMessage& m) { refusals_.push_back(m.text); };
        if (!services.module)
            services.module = &module_;
        windows_ = std::make_unique<OrderWindows>(hub_, services);
        hub_->AddTradeViews(&windows_->Views());
        dlg().setAttribute(Qt::WA_DontShowOnScreen);
        windows_->StopsDialog().setAttribute(Qt::WA_DontShowOnScreen);
        ui_.windows = windows_.get();
    }
    CDlgOdd& dlg() { return windows_->OrderDialog(); }

    void Open(int side, bool pending)
    {
        OrderDialogParams params;
        params.codeId = codeId_;
        params.side = side;
        params.pending = pending;
        windows_->OpenOrderDialog(params);
        ASSERT_TRUE(dlg().isVisible());
        Quote();
    }
    // The dealer's current prices, as the hub hands a quote to the order dialog.
    void Quote()
    {
        RefreshModulePrices(product_);
        ProductQuote q;
        q.product = product_->symbol->Name.toStdString();
        q.bid = q.last = product_->bid;
        q.ask = product_->ask;
        windows_->OrderDialogMarketData(q);
        ASSERT_GT(dlg().Ticket().quote.bid, 0);
    }
    // Enter, then the result page.
    void Submit()
    {
        PressEnter(dlg());
        ASSERT_TRUE(refusals_.empty()) << refusals_.front().toStdString();
        ASSERT_TRUE(WaitFor([&] { return dlg().Cycle().state() == kCycleResult; }));
    }
    QString LimitPrice(int offsetPoints)
    {
        const QMR7_DATA_SYMBOL& s = *product_->symbol;
        const double middle = (double(s.StopLevel) + double(s.MaxStopL)) / 2 + offsetPoints;
        const double point = std::pow(10.0, -s.Digits);
        return QString::number(RoundPrice(s.Digits, dlg().Ticket().quote.bid - middle * point), 'f', s.Digits);
    }

    QTemporaryDir dataDir_;
    ForwardingModuleUi ui_;
    QObject owner_;
    CPelmoraDlg* hub_ = nullptr;
    int32_t codeId_ = 0;
    TradeProduct* product_ = nullptr;
    RecordingCycleModule module_;
    QString summary_;
    std::vector<QString> sounds_, refusals_;
    std::unique_ptr<OrderWindows> windows_;
};

TEST_F(OrderWindowsAgainstDealer, MarketBuyBuyLimitChangeAndARefusalShowTheirPages)
{
    ASSERT_NO_FATAL_FAILURE(Prepare());
    ASSERT_NO_FATAL_FAILURE(Open(1, false));
    Type(dlg().Edit(OrderEdit::Lots), QStringLiteral("0.20"));
    ASSERT_NO_FATAL_FAILURE(Submit());
    ASSERT_TRUE(WaitFor([&] { return !dlg().ResultFields().number.isEmpty(); }));
    EXPECT_TRUE(dlg().SuccessPage());
    const std::vector<dealer::DealerPosition> positions = core_->OpenPositions(account_);
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_EQ(dlg().ResultFields().number, QString::number(positions[0].id));
    EXPECT_DOUBLE_EQ(dlg().ResultFields().lots, 0.2);
    ASSERT_EQ(sounds_.size(), 1u);
    EXPECT_TRUE(sounds_[0].endsWith(QStringLiteral("sound/deal_build.wav")));
    QFile summary(summary_);
    ASSERT_TRUE(summary.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromLocal8Bit(summary.readAll()).contains(QString::number(positions[0].id)));
    summary.close();

    // Back to the inputs; a buy limit on the pending page.
    Click(dlg().SubmitButton());
    ASSERT_EQ(dlg().Cycle().state(), kCycleIdle);
    ASSERT_NO_FATAL_FAILURE(Open(1, true));
    Click(dlg().Control(CDlgOdd::kRadioBuyLimit));
    Type(dlg().Edit(OrderEdit::BandOrPrice), LimitPrice(0));
    ASSERT_NO_FATAL_FAILURE(Submit());
    EXPECT_TRUE(dlg().SuccessPage());
    std::vector<dealer::DealerOrder> orders = core_->WorkingOrders(account_);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].type, dealer::kOrderLimit);
    EXPECT_EQ(dlg().ResultFields().number, QString::number(orders[0].id));
    EXPECT_EQ(dlg().ResultKind(), kRequestPendingOrder);
    ASSERT_EQ(sounds_.size(), 2u);  // one answer, one sound
    EXPECT_TRUE(sounds_[1].endsWith(QStringLiteral("sound/pending_order.wav")));

    // Its change from the panel's modify action.
    ASSERT_TRUE(WaitFor([&] { return GetTradeData()->FindOrder(orders[0].id) != nullptr; }));
    windows_->OpenModifyOrder(*GetTradeData()->FindOrder(orders[0].id), -1);
    const QString changed = LimitPrice(10);
    Type(dlg().Edit(OrderEdit::BandOrPrice), changed);
    ASSERT_NO_FATAL_FAILURE(Submit());
    EXPECT_TRUE(dlg().SuccessPage());
    EXPECT_EQ(dlg().ResultKind(), kRequestModifyOrder);
    orders = core_->WorkingOrders(account_);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_DOUBLE_EQ(orders[0].price, changed.toDouble());

    // Lots the dialog allows but the account's free margin does not: the
    // failure page with the dealer's code.
    Click(dlg().SubmitButton());
    dealer::OrderRequest big;
    big.accountId = account_;
    big.symbol = product_->symbol->Name.toStdString();
    big.volume = dlg().Ticket().product.maxVolume;
    for (size_t open = 0; open != core_->OpenPositions(account_).size() && open < 40;) {
        open = core_->OpenPositions(account_).size();
        core_->SubmitOrder(big);  // until the margin is spent
    }
    ASSERT_NO_FATAL_FAILURE(Open(1, false));
    Type(dlg().Edit(OrderEdit::Lots), QString::number(dlg().Ticket().product.maxVolume, 'f', 2));
    ASSERT_NO_FATAL_FAILURE(Submit());
    EXPECT_FALSE(dlg().SuccessPage());
    EXPECT_EQ(dlg().ResultCode(), protocol::kResultNoMoney);
    EXPECT_EQ(dlg().SubmitButton()->windowTitle(), QStringLiteral("返回"));
    EXPECT_EQ(core_->OpenPositions(account_).size(), 1u);
}

TEST_F(OrderWindowsAgainstDealer, ARequestThatNeverLeavesTimesOutAndLeavingReloadsOnce)
{
    RecordingTradeRequestSender never;
    OrderDialogServices services;
    services.sender = &never;
    services.timings.timeoutMs = 200;
    services.timings.animationMs = 20;
    ASSERT_NO_FATAL_FAILURE(Prepare(services));
    ASSERT_NO_FATAL_FAILURE(Open(2, false));
    ASSERT_NO_FATAL_FAILURE(Submit());
    EXPECT_EQ(dlg().ResultCode(), kResultTimeout);
    EXPECT_TRUE(sounds_.empty());  // no sound on a time-out
    ASSERT_TRUE(dlg().StatusButton()->isVisibleTo(&dlg()));
    Click(dlg().StatusButton());
    EXPECT_EQ(module_.calls, std::vector<std::string>{"reload"});
    EXPECT_FALSE(dlg().isVisible());
}

TEST_F(OrderWindowsAgainstDealer, ADraggedStopLineSetsThePositionsStopLossAtTheDealer)
{
    ASSERT_NO_FATAL_FAILURE(Prepare());
    dealer::OrderRequest buy;
    buy.accountId = account_;
    buy.symbol = product_->symbol->Name.toStdString();
    buy.volume = 0.1;
    core_->SubmitOrder(buy);
    ASSERT_TRUE(WaitFor([&] { return GetTradeData()->PositionCount() == 1; }));
    const uint32_t id = core_->OpenPositions(account_).at(0).id;
    ASSERT_TRUE(WaitFor([&] { return GetTradeData()->FindPositionRow(QString::number(id)) != nullptr; }));

    RefreshModulePrices(product_);
    ProductQuote q;
    q.product = product_->symbol->Name.toStdString();
    q.bid = q.last = product_->bid;
    q.ask = product_->ask;
    windows_->StopsDialogMarketData(q);
    // Halfway into the allowed band below the sell price, off the price grid.
    const QMR7_DATA_SYMBOL& s = *product_->symbol;
    const double point = std::pow(10.0, -s.Digits);
    const double dragged = q.ask - (double(s.StopLevel) + double(s.MaxStopL)) / 2 * point - 0.3 * point;
    const QString rounded = QString::number(RoundPrice(s.Digits, dragged), 'f', s.Digits);
    ApplyChartLineDrag(codeId_, id, kLinePositionStopLoss, dragged);

    CDlgSettingStopLoseWin& stops = windows_->StopsDialog();
    ASSERT_TRUE(stops.isVisible());
    EXPECT_EQ(stops.Box(true)->m_nCheck, 1);
    EXPECT_EQ(stops.Edit(true)->text(), rounded);
    PressEnter(stops);
    ASSERT_TRUE(refusals_.empty()) << refusals_.front().toStdString();
    ASSERT_TRUE(WaitFor([&] { return stops.Cycle().state() == kCycleResult; }));
    EXPECT_TRUE(stops.Cycle().success()) << stops.ResultCode();
    EXPECT_NEAR(core_->OpenPositions(account_).at(0).stopLoss, rounded.toDouble(), point / 10);
    EXPECT_NEAR(stops.ResultRecord().stoploss, rounded.toDouble(), point / 10);
    EXPECT_EQ(stops.SubmitButton()->windowTitle(), StopsDialogText(86092));
    // The position update and the simple response of one request: one sound.
    for (QDeadlineTimer settle(200); !settle.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(std::count_if(sounds_.begin(), sounds_.end(),
                            [](const QString& s) { return s.endsWith(QStringLiteral("sound/pl_set.wav")); }),
              1);
    EXPECT_NEAR(stops.ResultRecord().stoploss, rounded.toDouble(), point / 10);
}

}  // namespace
