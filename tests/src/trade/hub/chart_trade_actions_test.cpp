// Chart-line trade actions and the one-click order against the demo dealer,
// and the trade-panel, specification and account entries of the module.
#include "hub_dealer_fixture.h"
#include "recording_module_ui.h"

#include "trade/store/interface_symbol.h"

#include "trade/hub/chart_trade_actions.h"
#include "trade/hub/contract_terms_json.h"
#include "trade/hub/hub_small_handlers.h"
#include "trade/hub/trading_module.h"

#include "app/config/client_config.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "libs/langtext/text_res.h"
#include "libs/langtext/text_table.h"
#include "platform/profile_ini.h"

#include <optional>
#include <set>

namespace {

// Expected wordings are looked up by their text id, so a comparison holds in whatever language or
// phrasing the table has loaded.
QString Text(int id) { return CTextRes::GetInstance()->LoadStringW(id); }

// Records WM_USER+620 and its arguments.
class LayoutWindowProbe : public platform::MessageWindow<QObject> {
public:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        // Other messages are also answered with 0 but leave no entry, so the length of posts is
        // the number of layout requests alone.
        if (m.message == platform::msg::TradePanelLayout)
            posts.emplace_back(m.wParam, m.lParam);
        return 0;
    }
    std::vector<std::pair<platform::WPARAM, platform::LPARAM>> posts;
};

// Joins the dealer session of the base fixture to a trading module whose windows, one-click sender
// and specification dialog are recorders. hub_, codeId_ and product_ stay null or 0 until
// LogInWithTradableProduct fills them, so a test calls that before RefreshPrices, PlaceLimitOrder
// or OpenPosition.
class ChartTradeActionsTest : public HubAgainstDealer {
protected:
    void SetUp() override
    {
        // A fatal assertion inside a helper returns only from that helper; the wrapper makes SetUp
        // stop as well, before the module could start without its files.
        ASSERT_NO_FATAL_FAILURE(PrepareTradingModuleFiles(dataDir_));
        HubAgainstDealer::SetUp();
        // The setup holds plain pointers to members of this fixture, which is why TearDown
        // replaces it with an empty one.
        TradingModuleSetup setup = ModuleSetup(&ui_);
        setup.oneClick = &oneClick_;
        setup.specDialog = &spec_;
        SetTradingModuleSetup(std::move(setup));
        // Quote state 1 lets the chart actions through. State 4 would end them with text 60754, as
        // the guard test shows.
        GetState()->m_nQuoteState.store(1);
    }
    void TearDown() override
    {
        // The module goes first, while the recorders and the dealer it works with still exist. The
        // setup, the symbol dictionary and the data directory outlive a test, so each is reset or
        // the next test would start with the values of this one.
        DestroyTradingModule();
        SetTradingModuleSetup({});
        GetData()->Dict().SetSymbols({});
        HubAgainstDealer::TearDown();
        platform::SetDataDirForTesting({});
    }

    void LogInWithTradableProduct() { LogInModuleWithTradableProduct(&owner_, &hub_, &codeId_, &product_); }
    void RefreshPrices() { RefreshModulePrices(product_); }
    // A buy at the market through the one-click path; the dealer's new position row.
    QString OpenPosition(double lots)
    {
        // The new row is recognised as the one whose id was not there before. With 2 rows at the
        // start the wait is for 3, then the id missing from the set is returned.
        std::set<QString> before;
        for (const auto& [id, row] : GetTradeData()->PositionRows())
            before.insert(id);
        // The 0 asks for a buy and 1000 ends up in the order's range; the one-click test checks
        // both on the recorded order.
        EXPECT_TRUE(SendQuickMarketOrder(codeId_, 0, 1000, lots));
        EXPECT_TRUE(WaitFor([&] { return GetTradeData()->PositionRowCount() == before.size() + 1; }));
        for (const auto& [id, row] : GetTradeData()->PositionRows())
            if (!before.count(id))
                return id;
        // Reached when no new row came in time. EXPECT lets the helper go on, so callers that need
        // the row assert that the id is not empty.
        return {};
    }
    // A buy limit far below the market; the dealer's order id.
    uint32_t PlaceLimitOrder()
    {
        QMR7_DATA_ORDER order;
        order.dir = kDirectionBuy;
        order.type = kOrderTypeLimit;
        order.status = kOrderStatePending;
        order.symbol = product_->symbol->Name;
        order.volume = 0.1;
        // At 80 percent of the ask the limit is not reached and the order stays pending: an ask of
        // 1.1000 gives 0.8800, rounded to the digits of the product.
        order.price = RoundPrice(product_->symbol->Digits, product_->ask * 0.8);
        order.requestId = CTradeData::NextRequestId();
        hub_->session()->PendOrder(0, order);
        // The wait is for exactly one order, so the helper suits a store without any other; the
        // first entry is then the new order. A timeout yields 0.
        EXPECT_TRUE(WaitFor([&] { return GetTradeData()->OrderCount() == 1; }));
        return GetTradeData()->Orders().empty() ? 0 : GetTradeData()->Orders().begin()->first;
    }
    void Drain()
    {
        // Several rounds, so that an event posted by a handler of one round is still delivered in
        // a later one.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    QTemporaryDir dataDir_;
    RecordingModuleUi ui_;
    OneClickOrderStandIn oneClick_;
    ProductSpecDialogStandIn spec_;
    QObject owner_;
    CPelmoraDlg* hub_ = nullptr;
    int32_t codeId_ = 0;
    // Points to the live product: a change through it reaches what the module reads, so a test
    // that alters the symbol puts it back.
    TradeProduct* product_ = nullptr;
};

// With state 1 the mode chooses the text: 0 and 2 give 33300, 3 gives 30921 and 1 falls to the
// general 10027. State 3 gives 30918 for both modes tried. The pair -1/-1 has its own text 46150,
// while -1 with mode 0 gets 10027, so a state of -1 alone does not select it.
TEST(ChartTradeActionValues, CloseRefusalTextByStateAndMode)
{
    struct Case {
        int state, mode, text;
    };
    const Case cases[] = {{1, 0, 33300}, {1, 2, 33300}, {1, 3, 30921}, {3, 0, 30918},
                          {3, 3, 30918}, {1, 1, 10027}, {0, 0, 10027}, {-1, -1, 46150}, {-1, 0, 10027}};
    for (const Case& c : cases)
        EXPECT_EQ(CloseRefusalText(c.state, c.mode), c.text) << c.state << "/" << c.mode;
}

// Each call is stopped by a different guard and must leave exactly the text of that guard, which
// fixes the order of the checks: login, quote state, product, request in flight. Only the last
// call reaches the dialog.
TEST_F(ChartTradeActionsTest, GuardsEndTheActionInTheirOrder)
{
    OpenTradingModule(&owner_, {}, {}, 2, false, QStringLiteral("Demo"));
    OpenChartLineDialog(CodeIdFromString(QStringLiteral("NOSUCH")), 1, kLineOrderPrice);  // not logged in
    Drain();
    ASSERT_EQ(ui_.texts, std::vector<QString>{Text(32024)});

    LogInWithTradableProduct();
    const uint32_t orderId = PlaceLimitOrder();
    // Listed in the dictionary but no trade product, it is refused with 32030. A code found in
    // neither place gets 10027.
    SymbolInfo quoteOnly;
    quoteOnly.codeId = CodeIdFromString(QStringLiteral("QONL"));
    quoteOnly.market[0] = 3;
    SymbolInfo offered;
    offered.codeId = codeId_;
    GetData()->Dict().SetSymbols({offered, quoteOnly});

    ui_.busy = true;  // every earlier guard fails before the busy check is reached
    // Product and order are valid here, so the refusal with 60754 can come from the quote state
    // alone. State 3 below lets the calls go on to the product checks.
    GetState()->m_nQuoteState.store(4);
    ApplyChartLineDrag(codeId_, orderId, kLineOrderPrice, 1);
    GetState()->m_nQuoteState.store(3);
    ApplyChartLineDrag(quoteOnly.codeId, orderId, kLineOrderPrice, 1);
    ApplyChartLineDrag(CodeIdFromString(QStringLiteral("NOSUCH")), orderId, kLineOrderPrice, 1);
    EXPECT_EQ(ui_.busyShown, 0);
    // Nothing but the busy flag is wrong with this call, so it shows the busy dialog and adds no
    // text.
    ApplyChartLineDrag(codeId_, orderId, kLineOrderPrice, 1);
    Drain();
    // The first text is left from the call before the login; the other three follow the order of
    // the refused drags.
    EXPECT_EQ(ui_.texts, (std::vector<QString>{Text(32024), Text(60754), Text(32030), Text(10027)}));
    EXPECT_EQ(ui_.busyShown, 1);
    EXPECT_TRUE(ui_.modified.empty());

    ui_.busy = false;
    ApplyChartLineDrag(codeId_, orderId, kLineOrderPrice, 1.5);
    ASSERT_EQ(ui_.modified.size(), 1u);
    EXPECT_DOUBLE_EQ(ui_.modified[0].first.price, 1.5);
}

// The kind of line decides which dialog opens and which single field of the copy takes the dragged
// price. The stored order and row must stay as they were, since nothing has been confirmed yet.
TEST_F(ChartTradeActionsTest, LinesOpenTheirDialogsWithChangedCopies)
{
    LogInWithTradableProduct();
    const uint32_t orderId = PlaceLimitOrder();
    const QString positionId = OpenPosition(0.1);
    ASSERT_FALSE(positionId.isEmpty());
    // Taken by value through the returned pointers, so that a later change in the store would show
    // as a difference.
    const QMR7_DATA_ORDER storedOrder = *GetTradeData()->FindOrder(orderId);
    const QMR7_CHICANG_INDENT storedRow = *GetTradeData()->FindPositionRow(positionId);
    // Rows are keyed by text, while the chart names a line by number.
    const uint32_t positionNumber = positionId.toUInt();

    for (int kind : {kLineOrderPrice, kLineOrderStopLoss, kLineOrderTakeProfit})
        ApplyChartLineDrag(codeId_, orderId, kind, 7.25);
    ASSERT_EQ(ui_.modified.size(), 3u);
    EXPECT_EQ(ui_.modified[0].first.price, 7.25);
    EXPECT_EQ(ui_.modified[1].first.stoploss, 7.25);
    EXPECT_EQ(ui_.modified[2].first.takeprofit, 7.25);
    for (int i = 0; i < 3; ++i) {
        // Relies on the three order kinds being consecutive: for i = 1 the expected kind is the
        // stop-loss line, for i = 2 the take-profit line.
        EXPECT_EQ(ui_.modified[i].second, kLineOrderPrice + i);
        EXPECT_EQ(ui_.modified[i].first.id, orderId);
    }
    // Dragging the stop loss leaves the order's own price alone.
    EXPECT_EQ(ui_.modified[1].first.price, storedOrder.price);

    for (int kind : {kLinePosition, kLinePositionStopLoss, kLinePositionTakeProfit, kLinePositionPlain})
        ApplyChartLineDrag(codeId_, positionNumber, kind, 3.5);
    // All four kinds open the dialog, including the two that have no price to change.
    ASSERT_EQ(ui_.stops.size(), 4u);
    EXPECT_EQ(ui_.stops[0].first, storedRow);  // the position line changes nothing
    EXPECT_EQ(ui_.stops[1].first.stoploss, 3.5);
    EXPECT_EQ(ui_.stops[2].first.takeprofit, 3.5);
    EXPECT_EQ(ui_.stops[3].first, storedRow);
    EXPECT_EQ(ui_.stops[1].second, 1);

    // Only copies changed; a double click passes no kind.
    EXPECT_EQ(*GetTradeData()->FindOrder(orderId), storedOrder);
    EXPECT_EQ(*GetTradeData()->FindPositionRow(positionId), storedRow);
    OpenChartLineDialog(codeId_, orderId, kLineOrderStopLoss);
    OpenChartLineDialog(codeId_, positionNumber, kLinePositionTakeProfit);
    // The -1 stands for no line, although a kind was passed in, and the record equals the stored
    // one.
    EXPECT_EQ(ui_.modified.back(), std::make_pair(storedOrder, -1));
    EXPECT_EQ(ui_.stops.back(), std::make_pair(storedRow, -1));

    // The take-profit line of a position closed meanwhile does nothing.
    ApplyChartLineDrag(codeId_, positionNumber + 1000, kLinePositionTakeProfit, 3.5);
    // Ids raised by 1000 match nothing in the store. The counts below are four drags plus one
    // double click for the position, three plus one for the order.
    ApplyChartLineDrag(codeId_, orderId + 1000, kLineOrderPrice, 3.5);
    EXPECT_EQ(ui_.stops.size(), 5u);
    EXPECT_EQ(ui_.modified.size(), 4u);
    Drain();
    // A line without its order or position is ignored silently, not answered with a refusal.
    EXPECT_TRUE(ui_.texts.empty());
}

// The kind of line chooses the action: the order's price line cancels, the position line opens the
// close dialog. The steps share one order and one position, so the counts build on each other.
TEST_F(ChartTradeActionsTest, CancelAndCloseFromTheChart)
{
    LogInWithTradableProduct();
    const uint32_t orderId = PlaceLimitOrder();
    const QString positionId = OpenPosition(0.1);
    const uint32_t positionNumber = positionId.toUInt();

    // Cancel: refused while a request is in flight, before any question;
    // then asked first, and Cancel sends nothing.
    ui_.busy = true;
    CloseOrCancelFromChart(codeId_, orderId, kLineOrderPrice);
    EXPECT_EQ(ui_.busyShown, 1);
    EXPECT_TRUE(ui_.questions.empty());
    ui_.busy = false;
    ui_.busyShown = 0;
    // Draws an id to learn where the counter stands. If it returns 41, the next request must be
    // 42, so looking up lastId + 1 tells whether one was sent. The declined question may not use
    // up an id either, or the lookup after the confirmation would miss.
    const uint32_t lastId = CTradeData::NextRequestId();
    CloseOrCancelFromChart(codeId_, orderId, kLineOrderPrice);
    ASSERT_EQ(ui_.questions, std::vector<QString>{Text(31015) + '|' + Text(31018)});
    EXPECT_EQ(GetTradeData()->FindRequest(lastId + 1), nullptr);
    ui_.confirm = true;
    CloseOrCancelFromChart(codeId_, orderId, kLineOrderPrice);
    // The lookup returns a pointer to the request's kind, or null for an unknown id, so it is
    // checked before it is read.
    const int* kind = GetTradeData()->FindRequest(lastId + 1);
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(*kind, kRequestCancelOrder);
    // Both ends are checked: the order has left the client's store, and the dealer no longer has
    // it working.
    EXPECT_TRUE(WaitFor([&] { return GetTradeData()->OrderCount() == 0; }));
    EXPECT_TRUE(core_->WorkingOrders(account_).empty());

    // Close: the dialog with the row, the busy dialog while a request is out.
    CloseOrCancelFromChart(codeId_, positionNumber, kLinePosition);
    EXPECT_EQ(ui_.closes, std::vector<QString>{positionId});
    ui_.busy = true;
    CloseOrCancelFromChart(codeId_, positionNumber, kLinePosition);
    EXPECT_EQ(ui_.busyShown, 1);
    ui_.busy = false;

    // Other kinds and unknown positions do nothing.
    CloseOrCancelFromChart(codeId_, positionNumber, kLinePositionStopLoss);
    CloseOrCancelFromChart(codeId_, positionNumber + 1000, kLinePosition);
    // Still the one dialog from the first close; the busy, stop-loss and unknown-position calls
    // added none.
    EXPECT_EQ(ui_.closes.size(), 1u);

    // A product that may not be closed now: the refusal of its state and mode.
    QMR7_DATA_SYMBOL& symbol = *product_->symbol;
    // The symbol is edited in place, so the copy is needed to restore it. Enable and uTradeState
    // are the state and mode of the refusal table: 1/0 gives 33300 and 3/0 gives 30918.
    const QMR7_DATA_SYMBOL saved = symbol;
    symbol.Enable = 1;
    symbol.uTradeState = 0;
    CloseOrCancelFromChart(codeId_, positionNumber, kLinePosition);
    symbol.Enable = 3;
    CloseOrCancelFromChart(codeId_, positionNumber, kLinePosition);
    symbol = saved;
    EXPECT_EQ(ui_.warnings, (std::vector<QString>{Text(33300) + '|' + Text(31018), Text(30918) + '|' + Text(31018)}));
    EXPECT_EQ(ui_.closes.size(), 1u);
}

// Follows one-click orders from the values handed to the sender to the remembered lots and the
// limit on open positions and orders. OpenPosition already uses this path, so its order is the
// first one recorded.
TEST_F(ChartTradeActionsTest, OneClickOrderFillsRemembersLotsAndKeepsItsLimits)
{
    LogInWithTradableProduct();
    const QString positionId = OpenPosition(0.1);
    ASSERT_FALSE(positionId.isEmpty());
    ASSERT_EQ(oneClick_.sent().size(), 1u);
    const QMR7_DATA_ORDER& sent = oneClick_.sent()[0];
    EXPECT_EQ(sent.dir, kDirectionBuy);
    EXPECT_EQ(sent.type, kOrderTypeMarket);
    EXPECT_EQ(sent.symbol, product_->symbol->Name);
    EXPECT_EQ(sent.range, 1000);
    EXPECT_EQ(sent.carried137, 1);
    EXPECT_NEAR(sent.volume, 0.1, 1e-6);
    // A buy carries the bid field and the sell further down the ask field, each rounded to the
    // digits of the product.
    EXPECT_DOUBLE_EQ(sent.price, RoundPrice(product_->symbol->Digits, product_->bid));
    // The lots are remembered in a section named after the product code, as text with two
    // decimals: 0.1 is stored as 0.10.
    const QString hands = platform::ReadProfileString(product_->code, QStringLiteral("Hands"), QString(),
                                                      TradeUserFilePath(QStringLiteral("OrderInfo.ini")));
    EXPECT_EQ(hands, QStringLiteral("0.10"));
    ASSERT_EQ(core_->OpenPositions(account_).size(), 1u);

    // A sell takes the second price.
    RefreshPrices();
    EXPECT_TRUE(SendOneClickOrder(codeId_, kDirectionSell, 1000, 0.1));
    EXPECT_DOUBLE_EQ(oneClick_.sent().back().price, RoundPrice(product_->symbol->Digits, product_->ask));

    // Lots that round to nothing at four decimals are refused; 0.0001 are sent.
    EXPECT_FALSE(SendOneClickOrder(codeId_, kDirectionBuy, 1000, 0.00001));
    EXPECT_EQ(ui_.texts, std::vector<QString>{QStringLiteral("闪电下单手数不能小于等于0！")});
    EXPECT_TRUE(SendOneClickOrder(codeId_, kDirectionBuy, 1000, 0.0001));
    EXPECT_NEAR(oneClick_.sent().back().volume, 0.0001, 1e-8);
    // Taken after the small order, so the limit part must raise it by exactly one: the order at 99
    // is sent, the one at 100 is not.
    const size_t sentBefore = oneClick_.sent().size();

    // 99 open positions and orders in all: sent; 100: refused with the limit text.
    ASSERT_TRUE(WaitFor([&] { return GetTradeData()->PositionCount() == 2; }));
    _st_Data2_Pos filler;
    // Positions and orders count together. With 2 positions and no order the loop adds 97 fillers;
    // the high ids keep them apart from the dealer's rows.
    for (uint32_t id = 900001; GetTradeData()->PositionCount() + GetTradeData()->OrderCount() < 99; ++id) {
        filler.posid = id;
        GetTradeData()->AddPosition(&filler);
    }
    EXPECT_TRUE(SendOneClickOrder(codeId_, kDirectionBuy, 1000, 0.1));
    // One more filler, with an id the loop does not reach, lifts the total to the limit.
    filler.posid = 999999;
    GetTradeData()->AddPosition(&filler);
    EXPECT_FALSE(SendOneClickOrder(codeId_, kDirectionBuy, 1000, 0.1));
    EXPECT_EQ(oneClick_.sent().size(), sentBefore + 1);
    ASSERT_EQ(ui_.warnings.size(), 1u);
    // Only the beginning is compared, because a recorded warning has its caption appended after
    // the text.
    EXPECT_TRUE(ui_.warnings[0].startsWith(Text(46174).replace(QLatin1String("%d"), QStringLiteral("100"))));
    // Needed beside the check above, which would also pass for a text that has no %d and so never
    // names the limit.
    EXPECT_TRUE(ui_.warnings[0].contains(QLatin1String("100")));
}

TEST_F(ChartTradeActionsTest, OneClickRefusalsBeforeTheOrderIsMade)
{
    // The module is opened without a login, so no product is tradable yet.
    OpenTradingModule(&owner_, {}, {}, 2, false, QStringLiteral("Demo"));
    // Not a trade product: the refusal of its status; the quick path stops at the dictionary.
    EXPECT_FALSE(SendOneClickOrder(CodeIdFromString(QStringLiteral("NOSUCH")), kDirectionBuy, 10, 0.1));
    EXPECT_FALSE(SendQuickMarketOrder(CodeIdFromString(QStringLiteral("NOSUCH")), 0, 10, 0.1));
    Drain();
    // One text for two refusals: the quick path returns false without a message of its own.
    EXPECT_EQ(ui_.texts, std::vector<QString>{Text(10027)});
    EXPECT_TRUE(oneClick_.sent().empty());
}

// Runs each panel entry through a table of mode and visibility, comparing the window calls in
// order and the messages posted to the layout window.
TEST_F(ChartTradeActionsTest, TradePanelTabsFollowTheModeAndTheLayout)
{
    OpenTradingModule(&owner_, {}, {}, 2, false, QStringLiteral("Demo"));
    LayoutWindowProbe layout;
    ui_.layout = &layout;
    // The layout message carries the panel's address as its second argument, so this is the value
    // expected in each post.
    const auto panel = reinterpret_cast<platform::LPARAM>(&ui_.panel);
    using Calls = std::vector<std::string>;
    using Posts = std::vector<std::pair<platform::WPARAM, platform::LPARAM>>;
    // Both recordings are cleared before the call and the queue is drained after it, as the layout
    // request is posted and arrives only when events run.
    auto run = [&](void (*f)()) {
        ui_.calls.clear();
        layout.posts.clear();
        f();
        Drain();
    };

    // In these cases the tab is selected first, and a panel already visible gets nothing more. A
    // hidden one in mini mode is brought up and posts 1. Outside mini mode a hidden panel posts 2
    // for tab 0 and nothing for tab 1.
    struct Case {
        void (*show)();
        bool miniMode, visible;
        Calls calls;
        Posts posts;
    };
    const Case cases[] = {
        {&ShowTradePanelTab1, false, false, {"tab1"}, {}},
        {&ShowTradePanelTab1, true, true, {"tab1"}, {}},
        {&ShowTradePanelTab1, true, false, {"tab1", "centre", "show", "top"}, {{1, panel}}},
        {&ShowTradePanelTab0, false, true, {"tab0"}, {}},
        {&ShowTradePanelTab0, false, false, {"tab0"}, {{2, panel}}},
        {&ShowTradePanelTab0, true, false, {"tab0", "centre", "show", "top"}, {{1, panel}}},
        {&ShowTradePanelTab3, false, true, {"tab3"}, {}},
        {&ShowTradePanelTab3, true, false, {"tab3", "centre", "top"}, {{1, panel}}},
    };
    for (const Case& c : cases) {
        TradingModule().miniMode = c.miniMode;
        ui_.panelVisible = c.visible;
        run(c.show);
        EXPECT_EQ(ui_.calls, c.calls) << c.calls.front() << " mini " << c.miniMode << " visible " << c.visible;
        EXPECT_EQ(layout.posts, c.posts) << c.calls.front() << " mini " << c.miniMode << " visible " << c.visible;
    }
    TradingModule().miniMode = false;

    // Docking by the layout window's mode; a panel docked and shown stays docked.
    const std::tuple<int, bool, Calls, platform::WPARAM> modes[] = {
        {1, false, {"centre", "show", "top"}, 2},
        {2, true, {"centre", "show", "top"}, 2},
        {2, false, {"centre", "show", "top"}, 1},
        {3, false, {"centre", "floatsize", "top"}, 2},
        {0, false, {"centre", "top"}, 1},
    };
    for (const auto& [mode, visible, calls, how] : modes) {
        ui_.layoutMode = mode;
        ui_.panelVisible = visible;
        run(&DockTradePanel);
        EXPECT_EQ(ui_.calls, calls) << mode << " visible " << visible;
        // Exactly one post is expected per call. In layout mode 2 the visibility decides its
        // value: 2 for a shown panel, 1 for a hidden one.
        EXPECT_EQ(layout.posts, (Posts{{how, panel}})) << mode << " visible " << visible;
    }
    ui_.panelVisible = false;

    // Without the panel nothing happens.
    ui_.panelExists = false;
    for (void (*f)() : {&ShowTradePanelTab0, &ShowTradePanelTab1, &ShowTradePanelTab3, &DockTradePanel})
        run(f);
    EXPECT_TRUE(ui_.calls.empty());
    EXPECT_TRUE(layout.posts.empty());
}

TEST_F(ChartTradeActionsTest, SpecificationAndAccountDialogs)
{
    ShowAccountDialog();  // before the hub: nothing
    EXPECT_EQ(ui_.accountShown, 0);
    LogInWithTradableProduct();
    ShowAccountDialog();
    EXPECT_EQ(ui_.accountShown, 1);

    ShowProductSpecification(CodeIdFromString(QStringLiteral("NOSUCH")));
    // An unknown product must not open the dialog at all, not even an empty one.
    EXPECT_EQ(spec_.runs, 0);
    ShowProductSpecification(codeId_);
    ASSERT_EQ(spec_.runs, 1);
    EXPECT_EQ(spec_.lastCodeId, codeId_);
    // Built by the same function from the same store, so the test proves that the text reaches the
    // dialog unchanged, not that its content is right.
    const std::optional<std::string> expected = BuildProductSpecJson(*GetTradeData(), codeId_);
    ASSERT_TRUE(expected);
    EXPECT_EQ(spec_.lastJson, *expected);
}

}  // namespace
