// The order lines of a K-line chart fed by the hub logged in to the
// in-process demo dealer: the account's position and pending order with
// their stops arrive as lines after the download, a dragged stop-loss line
// presets the stop-loss dialog, the change sent as the dialog sends it moves
// the line, and the cancel from a line's menu keeps the request checks.
#include "tests/src/trade/hub/hub_dealer_fixture.h"
#include "tests/src/trade/hub/recording_module_ui.h"

#include "chart/kline/kline_wnd.h"
#include "chart/kline/order_lines.h"
#include "shell/chart_line_flags.h"
#include "trade/hub/chart_trade_actions.h"
#include "trade/hub/hub_trade_views.h"
#include "trade/store/interface_symbol.h"
#include "ui/controls/popup_menu.h"
#include "ui/virtual/virtual_screen.h"

#include "app/lang/lang_public.h"
#include "libs/langtext/text_table.h"
#include "data/data_settings.h"
#include "platform/app_paths.h"
#include "platform/notice_codes.h"
#include "tests/support/kline_records.h"

#include <QDateTime>
#include <QTest>

#include <cmath>

namespace {

// What the shell's page layout does for its chart views, for the one chart.
struct ChartTradeViews : IHubTradeViews {
    // Drops events for products other than the charted one. The same check on lines covers the
    // time before the test attaches them and after TearDown detaches them, when hub calls simply
    // do nothing.
    void UpdateTradeLines(int32_t codeId, uint32_t id, int kind, int action) override
    {
        if (lines && codeId == code)
            lines->OnTradeEvent(id, uint16_t(kind), uint16_t(action), codeId);
    }
    void RefreshTradeLines() override
    {
        // No product filter here: the hub names no product, so the lines are rebuilt for the one
        // stored in code.
        if (lines)
            lines->Rebuild(code);
    }
    // Borrowed from the fixture's lines_. It must be set back to null before lines_ is destroyed,
    // because the hub keeps a pointer to this struct.
    CKLineOrderLines* lines = nullptr;
    int32_t code = 0;
};

class OrderLinesAgainstDealer : public HubAgainstDealer {
protected:
    void SetUp() override
    {
        // The module's files go into dataDir_ before the base SetUp runs, and a fatal failure here
        // ends SetUp before a dealer or hub is needed.
        ASSERT_NO_FATAL_FAILURE(PrepareTradingModuleFiles(dataDir_));
        ChartLineFlags& flags = GetChartLineFlags();
        flags.DealLine = flags.DealAverageLine = flags.ConsignLine = 1;
        HubAgainstDealer::SetUp();
        TradingModuleSetup setup = ModuleSetup(&ui_);
        // Copied out first because the assignment below replaces the member. The new function runs
        // the fixture's own preparation and then hands the hub the test's views, so both take
        // effect when OpenTradingModule later creates the hub.
        const auto prepare = setup.prepareHub;
        setup.prepareHub = [this, prepare](CPelmoraDlg& hub) {
            prepare(hub);
            hub.SetTradeViews(&views_);
        };
        SetTradingModuleSetup(std::move(setup));
        GetState()->m_nQuoteState.store(1);
    }
    void TearDown() override
    {
        // The hook is static and would otherwise answer menus in later tests.
        CPopupMenu::SetTrackHookForTesting({});
        // Detached before the module is destroyed, so that a hub notice during shutdown cannot
        // touch the chart's lines.
        views_.lines = nullptr;
        DestroyTradingModule();
        SetTradingModuleSetup({});
        // The host refers to the chart and the chart holds a raw pointer to the lines, so they go
        // in that order. Leaving it to the members would reverse it: lines_ is declared last and
        // would be destroyed first.
        host_.reset();
        chart_.reset();
        lines_.reset();
        GetData()->Dict().SetSymbols({});
        DestroyData();
        ChartLineFlags& flags = GetChartLineFlags();
        flags.DealLine = flags.DealAverageLine = flags.ConsignLine = 0;
        HubAgainstDealer::TearDown();
        platform::SetDataDirForTesting({});
    }

    // Places a buy of 0.1 directly in the dealer core, without passing through the terminal, and
    // returns the dealer's events; the test reads the result from the first one. A stop-loss or
    // take-profit that is not wanted is passed as 0.
    dealer::DealerEvents Submit(uint8_t type, double price, double stopLoss, double takeProfit)
    {
        dealer::OrderRequest r;
        r.accountId = account_;
        r.requestId = ++request_;
        r.type = type;
        r.dir = dealer::kBuy;
        r.symbol = symbol_;
        r.volume = 0.1;
        r.price = price;
        r.stopLoss = stopLoss;
        r.takeProfit = takeProfit;
        return core_->SubmitOrder(r);
    }

    // Five-minute bars up to now whose closes run between low and high.
    void ShowChart(double low, double high)
    {
        SymbolInfo offered;
        offered.codeId = codeId_;
        GetData()->Dict().SetSymbols({offered});
        // Integer division rounds the time down to a five-minute boundary, for example 1000 s to
        // 900 s.
        const uint32_t end = uint32_t(QDateTime::currentSecsSinceEpoch() / 300 * 300);
        std::vector<KLineItem> bars;
        // Bars run oldest first: i = 0 lies 119 * 300 s before end, i = 119 at end. Since 37 and
        // 120 share no factor, (i * 37) % 120 takes each value from 0 to 119 once, so the closes
        // reach low at i = 0 and high at i = 107. The price range therefore spans the levels the
        // test wants to see as lines.
        for (int i = 0; i < 120; ++i)
            bars.push_back(kline_records::Bar(end - uint32_t(119 - i) * 300,
                                              float(low + (high - low) * ((i * 37) % 120) / 119.0)));
        const auto block = kline_records::Block(codeId_, 1, 0, bars);
        // Stored under period 1, the same code SetPeriod gets below; with another period the chart
        // would not find these bars.
        ASSERT_TRUE(GetData()->KLineData().OnRecvKLine(codeId_, 1, block.data(), block.size()));
        host_ = std::make_unique<CVirtualScreen>();
        host_->resize(800, 500);
        for (int layer = 0; layer < 3; ++layer)
            host_->CreateLayer(layer);
        chart_ = std::make_unique<CKLineWnd>();
        lines_ = std::make_unique<CKLineOrderLines>();
        // The link goes both ways through raw pointers, and is made before the chart gets its
        // product.
        lines_->SetOwner(chart_.get());
        chart_->m_pOrderLines = lines_.get();
        host_->AddVirtualWnd(chart_.get(), nullptr, true, paint::Rect(0, 0, 800, 500));
        chart_->SetPeriod(1, 0);
        chart_->SetProduct(codeId_, 1);
        chart_->SetActive(1);
        host_->show();
        // Renders at once instead of waiting for the event loop to deliver a paint.
        host_->grab();
    }
    void Move(int x, int y) { QTest::mouseMove(host_.get(), QPoint(x, y)); }
    // Moves first, so the chart has seen the pointer at this spot before the button goes down.
    void Click(int x, int y)
    {
        Move(x, y);
        QTest::mouseClick(host_.get(), Qt::LeftButton, {}, QPoint(x, y));
    }

    QTemporaryDir dataDir_;
    RecordingModuleUi ui_;
    ChartTradeViews views_;
    QObject owner_;
    CPelmoraDlg* hub_ = nullptr;
    std::string symbol_ = "BTCUSD";  // trades every day
    uint32_t request_ = 9000;
    int32_t codeId_ = 0;
    std::unique_ptr<CVirtualScreen> host_;
    std::unique_ptr<CKLineWnd> chart_;
    std::unique_ptr<CKLineOrderLines> lines_;
};

TEST_F(OrderLinesAgainstDealer, LinesFollowTheDealerAndADroppedStopPresetsItsDialog)
{
    const dealer::Product* p = core_->products().Find(symbol_);
    ASSERT_NE(p, nullptr);
    const dealer::Quote q = core_->QuoteOf(*p);
    const int digits = p->digits;
    // With bid and ask near 100, the stop is 99, the limit 96 and its target 97. A buy limit below
    // the market stays pending, and the levels lie inside the 95 to 101 range given to ShowChart.
    const double stop = RoundPrice(digits, q.bid * 0.99);
    const double limit = RoundPrice(digits, q.ask * 0.96);
    const double target = RoundPrice(digits, q.ask * 0.97);
    ASSERT_EQ(Submit(dealer::kOrderMarket, q.ask, stop, 0).front().result, dealer::DealResult::kOk);
    ASSERT_EQ(Submit(dealer::kOrderLimit, limit, 0, target).front().result, dealer::DealResult::kOk);
    ASSERT_EQ(core_->OpenPositions(account_).size(), 1u);
    ASSERT_EQ(core_->WorkingOrders(account_).size(), 1u);

    // The chart shows the product before the login; the hub's download
    // and its dictionary notice bring the lines.
    codeId_ = CodeIdFromString(QString::fromStdString(p->market));
    ASSERT_NO_FATAL_FAILURE(ShowChart(q.bid * 0.95, q.ask * 1.01));
    // Attached after ShowChart has created the lines and before the hub opens, so that notices
    // during the download reach them.
    views_.lines = lines_.get();
    views_.code = codeId_;
    hub_ = OpenTradingModule(&owner_, view_.account, view_.password, 2, true, QStringLiteral("Demo"));
    ASSERT_TRUE(WaitFor([&] {
        const HubDownloadState& d = hub_->download();
        return hub_->sessionState(0) == LoggedIn && d.symbolsLoaded && d.positionsLoaded && d.ordersLoaded;
    }, 10000));
    CTradeData* store = GetTradeData();
    GetState()->m_nQuoteState.store(3);
    SymbolInfo offered;
    offered.codeId = codeId_;
    GetData()->Dict().SetSymbols({offered});
    GetData()->Dict().NotifyObservers(platform::notice::DictionaryRebuilt, 0);
    // Four lines are the position, its stop-loss, the pending order and its take-profit. The two
    // levels submitted as 0 add none.
    ASSERT_TRUE(WaitFor([&] { return lines_->Lines().size() == 4; })) << lines_->Lines().size() << " lines";
    ASSERT_EQ(store->PositionRowCount(), 1u);
    TradeProduct* product = store->PositionRows().begin()->second->product;
    ASSERT_NE(product, nullptr);
    RefreshModulePrices(product);
    const uint32_t positionId = store->PositionRows().begin()->second->idText.toUInt();
    const OrderLineInfo* stopLine = lines_->FindLine(positionId, kOrderLinePositionStopLoss);
    ASSERT_NE(stopLine, nullptr);
    EXPECT_DOUBLE_EQ(stopLine->price, stop);
    const uint32_t orderId = store->Orders().begin()->first;
    EXPECT_NE(lines_->FindLine(orderId, kOrderLineOrderTakeProfit), nullptr);
    EXPECT_EQ(lines_->Digits(), digits);

    // Hover, pick, move, drop: the stop-loss dialog opens preset, nothing is sent.
    host_->grab();
    const int y = lines_->PriceY(stop);
    ASSERT_TRUE(lines_->InLineBand(y));
    const int x = lines_->LabelX(*stopLine) + 60;
    Move(x, y + 1);
    // A line is moved by two clicks, not by holding the button: this one picks it up, the next one
    // drops it.
    Click(x, y + 1);
    ASSERT_TRUE(lines_->IsDragging());
    Move(x, y + 20);
    // Click moves to y + 21 before pressing, so the expected price is taken from y + 21 and not
    // from the earlier move to y + 20.
    Click(x, y + 21);
    ASSERT_EQ(ui_.stops.size(), 1u) << "texts: " << ui_.texts.size();
    const double dropped = ui_.stops[0].first.stoploss;
    EXPECT_EQ(ui_.stops[0].second, kOrderLinePositionStopLoss);
    EXPECT_DOUBLE_EQ(dropped, RoundPrice(digits, chart_->YToPriceExact(y + 21, 0)));
    // The dropped price must lie on the product's price grid: with 2 digits, 99.37 * 100 is the
    // whole number 9937.
    EXPECT_NEAR(dropped * std::pow(10, digits), std::round(dropped * std::pow(10, digits)), 1e-6);
    // The drop alone leaves the line at the old stop; it moves once the dealer has accepted the
    // change.
    EXPECT_DOUBLE_EQ(lines_->FindLine(positionId, kOrderLinePositionStopLoss)->price, stop);

    // The dialog's request; the dealer's answer moves the line.
    const int slot = lines_->FindLine(positionId, kOrderLinePositionStopLoss)->labelSlot;
    // A copy, so the stored position keeps its old stop until the answer arrives.
    _st_Data2_Pos position = *store->FindPosition(positionId);
    position.stoploss = dropped;
    const uint32_t requestId = CTradeData::NextRequestId();
    // Registered under the same id before sending, so the request is already known when the answer
    // comes.
    store->AddRequest({requestId, kRequestStops});
    hub_->session()->UpdatePosition(position, requestId);
    ASSERT_TRUE(WaitFor([&] {
        const OrderLineInfo* l = lines_->FindLine(positionId, kOrderLinePositionStopLoss);
        return l && std::fabs(l->price - dropped) < 1e-9;
    }));
    EXPECT_EQ(lines_->FindLine(positionId, kOrderLinePositionStopLoss)->labelSlot, slot);
    EXPECT_EQ(lines_->Lines().size(), 4u);

    // Cancel from the pending line's menu with a request in flight: refused before the question.
    host_->grab();
    const OrderLineInfo* pending = lines_->FindLine(orderId, kOrderLinePendingOrder);
    ASSERT_NE(pending, nullptr);
    ASSERT_FALSE(pending->labelRect.IsEmpty()) << "the pending line is outside the plot";
    // Stands in for the user's choice in the menu, so no popup has to be operated.
    CPopupMenu::SetTrackHookForTesting([](const CPopupMenu&) { return CKLineOrderLines::kMenuCloseOrCancel; });
    ui_.busy = true;
    // The click lands 4 pixels inside the icon's corner, in the label rectangle of the current
    // picture.
    const paint::Rect icon = CKLineOrderLines::IconRect(pending->labelRect);
    Move(icon.left + 4, icon.top + 4);
    Click(icon.left + 4, icon.top + 4);
    // The busy notice appears once, no confirmation is asked, and the order is still working at
    // the dealer.
    EXPECT_EQ(ui_.busyShown, 1);
    EXPECT_TRUE(ui_.questions.empty());
    EXPECT_EQ(core_->WorkingOrders(account_).size(), 1u);
}

}  // namespace
