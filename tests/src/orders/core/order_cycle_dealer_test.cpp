// A market order, a buy limit and its change built from an order ticket,
// submitted through the request cycle and the hub's trade session to the
// in-process demo dealer; and the trade delay the dealer sets.
#include "order_cycle_fixture.h"
#include "tests/src/trade/hub/hub_dealer_fixture.h"
#include "tests/src/trade/hub/recording_module_ui.h"

#include "orders/core/order_submission.h"
#include "orders/core/order_ticket.h"

#include "trade/hub/hub_trade_views.h"
#include "trade/store/interface_symbol.h"

#include "app/common/login_user.h"
#include "libs/langtext/text_table.h"
#include "libs/protocol/command_codes.h"
#include "platform/app_paths.h"

#include <QElapsedTimer>

namespace {

// The hub's answers to the order dialog, handed to its cycle.
class CycleTradeViews : public IHubTradeViews {
public:
    explicit CycleTradeViews(TradeRequestCycle& cycle) : cycle_(cycle) {}
    bool OrderDialogExists() const override { return true; }
    bool IsOrderDialogVisible() const override { return true; }
    // The hub learns from here which request is awaited, and the result then comes back through
    // the two result methods below. All of them work on the same cycle.
    uint32_t AwaitedRequestId(int kind) const override { return cycle_.AwaitedRequestId(kind); }
    const QMR7_DATA_ORDER* OrderDialogWaitedOrder() const override { return &cycle_.acknowledgement(); }
    // Writes into the object that OrderDialogWaitedOrder hands out, so the hub sees the copied
    // order the next time it asks for the waited one.
    void CopyOrderToOrderDialog(const QMR7_DATA_ORDER* order) override { cycle_.acknowledgement() = *order; }
    // One callback serves new and changed pending orders; a nonzero modify is what tells the cycle
    // that the answer belongs to a change.
    void OnPendingOrderResult(const QMR7_DATA_ORDER*, int result, int modify) override
    {
        cycle_.OnResult(modify ? kRequestModifyOrder : kRequestPendingOrder, result);
    }
    void OnMarketOrderResult(const QMR7_CHICANG_INDENT*, int result) override
    {
        cycle_.OnResult(kRequestMarketOrder, result);
    }

private:
    TradeRequestCycle& cycle_;
};

// Sends through the hub and notes when.
class TimedHubSender : public HubTradeRequestSender {
public:
    // The time is taken before the order is passed on, so the noted moment can't be later than the
    // real sending. The delay test relies on that when it asks for at least one second.
    void PendOrder(const QMR7_DATA_ORDER& order) override
    {
        sentAt.push_back(TradeRequestCycle::Clock::now());
        HubTradeRequestSender::PendOrder(order);
    }
    void UpdateOrder(const QMR7_DATA_ORDER& order) override
    {
        sentAt.push_back(TradeRequestCycle::Clock::now());
        HubTradeRequestSender::UpdateOrder(order);
    }
    std::vector<TradeRequestCycle::Clock::time_point> sentAt;
};

// Joins the pieces under test: the ticket feeds the submission, the submission starts the cycle,
// the cycle sends through the hub, and the dealer's answer returns through CycleTradeViews. Tests
// call LogInAndPrepare first, since the cycle, the views and the submission don't exist before it.
class OrderCycleAgainstDealer : public HubAgainstDealer {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(UseOwnDataFolder(dataDir_));
        SetLangRootDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/res/lang"));
        CTextRes::DestroyInstance();
        HubAgainstDealer::SetUp();
        SetTradingModuleSetup(ModuleSetup(&ui_));
        GetState()->m_nQuoteState.store(1);
        // The ticket is a member and was built before the language folder was set, so its texts
        // have to be loaded again here.
        ticket_.ReloadTexts();
    }
    void TearDown() override
    {
        // The submission was built on the cycle and therefore goes first.
        submission_.reset();
        cycle_.reset();
        DestroyTradingModule();
        SetTradingModuleSetup({});
        GetData()->Dict().SetSymbols({});
        // The login user is shared by the process; a delay left over from one test would hold back
        // the orders of the next.
        GetLoginUser()->tradeDelay = 0;
        HubAgainstDealer::TearDown();
        platform::SetDataDirForTesting({});
        SetLangRootDirForTesting({});
        CTextRes::DestroyInstance();
    }

    void LogInAndPrepare()
    {
        // Fills hub_, codeId_ and product_, which the lines below dereference, so a failed login
        // has to end the method here.
        ASSERT_NO_FATAL_FAILURE(LogInModuleWithTradableProduct(&owner_, &hub_, &codeId_, &product_));
        cycle_ = std::make_unique<TradeRequestCycle>(OrderDialogCycleOptions(), view_, module_, sender_,
                                                     *GetTradeData());
        views_ = std::make_unique<CycleTradeViews>(*cycle_);
        // From here on the hub reports results to the cycle; without it SubmitAndWait would wait
        // in vain.
        hub_->SetTradeViews(views_.get());
        submission_ = std::make_unique<OrderSubmission>(ticket_, *cycle_, *GetTradeData());
        LoadProductRules(ticket_, *product_->symbol, *GetTradeData());
        ClearStops(ticket_);
        // At least 0.1 lots, or more if the product asks for it: a minimum of 0.01 gives "0.10", a
        // minimum of 0.5 gives "0.50".
        ticket_.lotsText = QString::number(std::max(product_->symbol->minVolume, 0.1), 'f', 2);
        Quote();
    }
    void Quote()
    {
        RefreshModulePrices(product_);
        ticket_.quote.bid = product_->bid;
        ticket_.quote.ask = product_->ask;
    }
    // Submitted and answered with success.
    void SubmitAndWait()
    {
        // A started submission is no answer yet. The cycle reaches kCycleResult later, when the
        // hub calls back, and a result code of 0 means success. Callers wrap this method, as its
        // ASSERTs end only the method itself.
        const SubmitOutcome out = submission_->SubmitOrder();
        ASSERT_EQ(out.step, SubmitStep::Started) << out.message.text.toStdString();
        ASSERT_TRUE(WaitFor([&] { return cycle_->state() == kCycleResult; }));
        ASSERT_EQ(cycle_->resultCode(), 0);
    }
    // A buy limit in the middle of the allowed band below the buy price.
    QString LimitPrice(int offsetPoints)
    {
        const QMR7_DATA_SYMBOL& s = *product_->symbol;
        // With a stop level of 30, a maximum of 230 and an offset of 10 this gives 140 points
        // below the bid. The middle leaves room on both sides, so a quote that moves a little
        // doesn't push the price out of the band.
        const double middle = (double(s.StopLevel) + double(s.MaxStopL)) / 2 + offsetPoints;
        return QString::number(RoundPrice(s.Digits, product_->bid - middle * ticket_.product.pointSize), 'f',
                               s.Digits);
    }

    QTemporaryDir dataDir_;
    ITradeModuleUi ui_;
    QObject owner_;
    CPelmoraDlg* hub_ = nullptr;
    int32_t codeId_ = 0;
    TradeProduct* product_ = nullptr;
    RecordingCycleView view_;
    RecordingCycleModule module_;
    TimedHubSender sender_;
    OrderTicket ticket_;
    std::unique_ptr<TradeRequestCycle> cycle_;
    std::unique_ptr<CycleTradeViews> views_;
    std::unique_ptr<OrderSubmission> submission_;
};

TEST_F(OrderCycleAgainstDealer, MarketOrderBuyLimitAndChangeReachTheDealer)
{
    ASSERT_NO_FATAL_FAILURE(LogInAndPrepare());

    ASSERT_NO_FATAL_FAILURE(SubmitAndWait());
    const uint32_t marketId = cycle_->sendCopy().requestId;
    EXPECT_EQ(cycle_->acknowledgement().requestId, marketId);  // the dealer's order answers this request
    const std::vector<dealer::DealerPosition> positions = core_->OpenPositions(account_);
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_EQ(positions[0].dir, dealer::kBuy);
    EXPECT_DOUBLE_EQ(positions[0].volume, ticket_.lotsText.toDouble());
    EXPECT_EQ(positions[0].orderId, cycle_->acknowledgement().id);

    // The cycle is still showing the first result; it has to leave that page before the next order
    // is submitted.
    cycle_->LeaveResultPage(CycleExit::FirstButton);
    ticket_.page = OrderPage::Pending;
    ticket_.pendingType = kBuyLimit;
    Quote();
    ticket_.bandOrPriceText = LimitPrice(0);
    ASSERT_NO_FATAL_FAILURE(SubmitAndWait());
    const uint32_t limitId = cycle_->sendCopy().requestId;
    // Request ids run on by one, so no further request was made between the two orders.
    EXPECT_EQ(limitId, marketId + 1);
    std::vector<dealer::DealerOrder> orders = core_->WorkingOrders(account_);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].requestId, limitId);
    EXPECT_EQ(orders[0].type, dealer::kOrderLimit);
    EXPECT_EQ(cycle_->acknowledgement().id, orders[0].id);

    // The change: the dialog's waited order is the one it changes.
    cycle_->LeaveResultPage(CycleExit::FirstButton);
    // The result and the stored order arrive separately. The next line dereferences the stored
    // order, so the test waits until the store has it.
    ASSERT_TRUE(WaitFor([&] { return GetTradeData()->FindOrder(orders[0].id) != nullptr; }));
    cycle_->acknowledgement() = *GetTradeData()->FindOrder(orders[0].id);
    ticket_.modify = true;
    Quote();
    // Ten points further from the bid than the first limit was, so that the change has a new price
    // to carry.
    const QString changed = LimitPrice(10);
    ticket_.bandOrPriceText = changed;
    ASSERT_NO_FATAL_FAILURE(SubmitAndWait());
    EXPECT_EQ(cycle_->resultKind(), kRequestModifyOrder);
    orders = core_->WorkingOrders(account_);
    ASSERT_EQ(orders.size(), 1u);
    // The dealer still has a single working order, now under the id of the change: it was altered
    // in place and not added a second time.
    EXPECT_EQ(orders[0].requestId, limitId + 1);
    EXPECT_DOUBLE_EQ(orders[0].price, changed.toDouble());
    EXPECT_EQ(sender_.sentAt.size(), 3u);
}

TEST_F(OrderCycleAgainstDealer, NothingLeavesBeforeTheDealersTradeDelay)
{
    ASSERT_NO_FATAL_FAILURE(LogInAndPrepare());
    core_->SetTradeDelay(1);
    // The delay has to travel from the dealer to the login user first. An order submitted earlier
    // would go out under the old delay.
    ASSERT_TRUE(WaitFor([] { return GetLoginUser()->tradeDelay == 1; }));

    const int before = core_->requests().Of(protocol::kCmdOrderAdd);
    const TradeRequestCycle::Clock::time_point start = TradeRequestCycle::Clock::now();
    ASSERT_EQ(submission_->SubmitOrder().step, SubmitStep::Started);
    EXPECT_TRUE(sender_.sentAt.empty());
    // The condition is never met, so this is a pause of 400 ms in which an order sent too early
    // would show up.
    WaitFor([] { return false; }, 400);
    // On a slow machine the pause can outlast the delay of one second, and the order may then have
    // left rightly. The check is skipped in that case; start was taken before the submission, so
    // the measured time is on the long side.
    if (TradeRequestCycle::Clock::now() - start < std::chrono::milliseconds(1000)) {
        EXPECT_TRUE(sender_.sentAt.empty());
        EXPECT_EQ(core_->requests().Of(protocol::kCmdOrderAdd), before);
    }
    ASSERT_TRUE(WaitFor([&] { return cycle_->state() == kCycleResult; }));
    EXPECT_EQ(cycle_->resultCode(), 0);
    ASSERT_EQ(sender_.sentAt.size(), 1u);
    EXPECT_GE(sender_.sentAt[0] - cycle_->startTime(), std::chrono::milliseconds(1000));
    // Exactly one request went out: the delay neither drops the order nor sends it twice.
    EXPECT_EQ(core_->requests().Of(protocol::kCmdOrderAdd), before + 1);
    EXPECT_EQ(core_->OpenPositions(account_).size(), 1u);
}

}  // namespace
