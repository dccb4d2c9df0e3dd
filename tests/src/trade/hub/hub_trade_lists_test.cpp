/*
 * Takes a hub through a login and the list download against a dealer run by the test, then sends
 * orders and checks what comes back. Requests go out through the hub's session, the dealer's
 * answers and pushes change the trade store, and the hub passes the changes on to recording views
 * and shells. A request is registered in the store and awaited by a view before it is sent,
 * because answers are matched by request id. The lists are cached in a client store under a
 * temporary directory, which lets a second login read them from there.
 */
#include "hub_dealer_fixture.h"

#include "tests/support/shipped_text_tables.h"

#include "trade/hub/hub_list_cache.h"
#include "trade/store/interface_symbol.h"

#include "app/common/login_user.h"
#include "libs/clientstore/client_store.h"
#include "data/server_clock.h"
#include "libs/gateway/ack_commands.h"
#include "libs/protocol/command_codes.h"
#include "libs/protocol/result_codes.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// The order dialog, one-click window and panel as the hub drives them.
struct RecordingTradeViews : IHubTradeViews {
    // A kind without an entry gives 0, which stands for no awaited request.
    uint32_t AwaitedRequestId(int kind) const override
    {
        const auto it = awaited.find(kind);
        return it == awaited.end() ? 0 : it->second;
    }
    bool OrderDialogExists() const override { return dialogVisible; }
    bool IsOrderDialogVisible() const override { return dialogVisible; }
    const QMR7_DATA_ORDER* OrderDialogWaitedOrder() const override { return hasWaited ? &waited : nullptr; }
    // The copy makes OrderDialogWaitedOrder return an order from now on, which is how a test reads
    // the position number the dealer gave. A null order leaves the earlier copy in place.
    void CopyOrderToOrderDialog(const QMR7_DATA_ORDER* order) override
    {
        if (order) {
            waited = *order;
            hasWaited = true;
        }
    }
    void OnPendingOrderResult(const QMR7_DATA_ORDER*, int result, int) override { pendingResults.push_back(result); }
    void OnMarketOrderResult(const QMR7_CHICANG_INDENT* row, int result) override
    {
        marketResults.emplace_back(row ? row->idText : QString(), result);
    }
    void InsertOrderList(const QMR7_DATA_ORDER& o) override { orderRows.push_back(o.id); }
    void RemoveOrderList(const QMR7_DATA_ORDER& o) override { removedOrderRows.push_back(o.id); }
    void InsertChiCangList(const QMR7_CHICANG_INDENT& row) override { positionRows.push_back(row.idText); }
    void RemoveChiCangList(const QMR7_CHICANG_INDENT& row) override { removedPositionRows.push_back(row.idText); }
    void InsertDealList(const QMR7_DATA_DEAL& d, bool withProfit) override { dealRows.emplace_back(d.Reason, withProfit); }
    void UpdateTradeLines(int32_t, uint32_t id, int kind, int action) override { lines.emplace_back(id, kind, action); }
    void ShowWorkspace() override { ++workspaceShown; }
    void RefreshProductNames() override { ++namesRefreshed; }
    // The hook is empty unless a test sets it. The account switch test uses it to see when the
    // first prices arrive.
    void UpdateSummaryRows(int, const std::string&) override
    {
        if (onSummaryRows)
            onSummaryRows();
    }
    void OnTradeNotice(const TradeNoticeItem& item) override { notices.push_back(item); }
    void ApplyCloseMode() override
    {
        if (onCloseMode)
            onCloseMode();
    }
    // The one-click, close and stops answers share one vector, since the tests only count them.
    void OnOneClickTradeResult(const QMR7_CHICANG_INDENT*, int result) override { otherResults.push_back(result); }
    void OnCloseResult(const _st_Data2_Pos*, int result) override { otherResults.push_back(result); }
    void OnStopLossTakeProfitResult(const _st_Data2_Pos*, int result) override { otherResults.push_back(result); }
    // The sum over the windows' answers. Compared before and after a request, it shows whether a
    // window was answered, whichever one it was.
    size_t Answers() const { return pendingResults.size() + marketResults.size() + otherResults.size(); }

    bool dialogVisible = false;
    std::vector<int> otherResults;
    std::map<int, uint32_t> awaited;  // request kind -> id
    bool hasWaited = false;
    QMR7_DATA_ORDER waited;
    std::vector<int> pendingResults;
    std::vector<std::pair<QString, int>> marketResults;
    std::vector<uint32_t> orderRows, removedOrderRows;
    std::vector<QString> positionRows, removedPositionRows;
    std::vector<std::pair<int, bool>> dealRows;
    std::vector<std::tuple<uint32_t, int, int>> lines;
    int workspaceShown = 0;
    int namesRefreshed = 0;
    std::vector<TradeNoticeItem> notices;
    std::function<void()> onSummaryRows;
    std::function<void()> onCloseMode;
};

class HubDownload : public HubAgainstDealer {
protected:
    ShippedTextTables texts_;  // the notices are written from them
    // The base comes first because it provides the hub used below. The client store is released
    // once the data directory points to the temporary one, so that the instance handed to the hub
    // belongs to this test.
    void SetUp() override
    {
        HubAgainstDealer::SetUp();
        ASSERT_TRUE(dataDir_.isValid());
        platform::SetDataDirForTesting(dataDir_.path());
        CClientStore::ReleaseInstance();
        GetInterfaceSymbol()->Clear();
        hub_->SetTradeViews(&views_);
        hub_->SetListCache(CClientStore::GetInstance());
    }
    void TearDown() override
    {
        // The hub was given the client store as its list cache, so the base is torn down before
        // the store is released, and the data directory is put back last.
        HubAgainstDealer::TearDown();
        CClientStore::ReleaseInstance();
        platform::SetDataDirForTesting({});
    }

    // Waits for the main window and the deals, as the lists arrive one after another and the
    // window alone does not show that the deals are in. A failed wait leaves this helper, not the
    // test.
    void LogInAndDownload()
    {
        LogIn();
        ASSERT_TRUE(WaitFor([&] { return hub_->download().mainWindowShown && hub_->download().dealsLoaded; }));
    }

    // Goes straight to the dealer and not through the hub, so a test can have orders in place
    // before the login.
    dealer::DealerEvents Submit(uint8_t type, uint8_t dir, double price = 0)
    {
        dealer::OrderRequest r;
        r.accountId = account_;
        r.type = type;
        r.dir = dir;
        r.symbol = "EURUSD";
        r.volume = 1;
        r.price = price;
        return core_->SubmitOrder(r);
    }

    QTemporaryDir dataDir_;
    RecordingTradeViews views_;
};

TEST_F(HubDownload, FillsTheStoreShowsTheWorkspaceOnceAndReadsTheListsFromTheCacheNextTime)
{
    // Both orders are placed before the login, so they can reach the store only through the
    // downloaded lists: one position with its deal, and one working order.
    Submit(dealer::kOrderMarket, dealer::kBuy);
    Submit(2, dealer::kBuy, 0.5);  // a buy limit far below the market stays working
    core_->SetTradeDelay(3);
    LogInAndDownload();
    EXPECT_EQ(views_.workspaceShown, 1);
    EXPECT_EQ(gui_.tradeWindowShown, 1);
    EXPECT_TRUE(WaitFor([&] { return GetLoginUser()->tradeDelay == 3; }));  // the order dialogs wait this long
    EXPECT_EQ(hub_->tradeDelaySeconds(), 3);
    EXPECT_EQ(view_.uiStates.back(), 2);
    EXPECT_FALSE(hub_->download().symbolsFromCache);
    // Kept to compare with the second login, which has to give the same number of products from
    // the cache.
    const size_t products = tradeData_.ProductsBySource().size();
    EXPECT_GT(products, 10u);
    EXPECT_FALSE(tradeData_.TradeTimes().empty());
    EXPECT_EQ(tradeData_.PositionCount(), 1u);
    EXPECT_EQ(tradeData_.OrderCount(), 1u);
    EXPECT_EQ(tradeData_.Deals().size(), 1u);
    EXPECT_FALSE(tradeData_.Holidays().empty());
    // The symbol download pulls the trading times too; every list is paged.
    const dealer::DealerRequestCounts& requests = core_->requests();
    // More than one request shows that the symbol list did not fit into one page.
    EXPECT_GT(requests.Of(protocol::kCmdGroupSymbolList), 1);
    EXPECT_GE(requests.Of(protocol::kCmdGroupTradeTimeList), 1);
    EXPECT_EQ(requests.Of(protocol::kCmdPositionList), 1);
    EXPECT_EQ(requests.Of(protocol::kCmdOrderList), 1);
    EXPECT_EQ(requests.Of(protocol::kCmdDealTodayList), 1);

    hub_->LogoutAndReset();
    // The symbols held in memory are dropped, so the second login has to take them from the cache.
    // The dealer's counters are reset too, and requests, being a reference to them, shows the
    // second login's requests from here on.
    GetInterfaceSymbol()->Clear();
    core_->requests().Reset();
    LogInAndDownload();
    EXPECT_TRUE(hub_->download().symbolsFromCache);
    EXPECT_TRUE(hub_->download().tradeTimesFromCache);
    EXPECT_EQ(tradeData_.ProductsBySource().size(), products);
    EXPECT_EQ(tradeData_.PositionCount(), 1u);
    EXPECT_EQ(views_.workspaceShown, 2);
    // Unchanged lists are not asked for again; the account's own lists are.
    EXPECT_EQ(requests.Of(protocol::kCmdGroupSymbolList), 0);
    EXPECT_EQ(requests.Of(protocol::kCmdGroupTradeTimeList), 0);
    EXPECT_EQ(requests.Of(protocol::kCmdPositionList), 1);
    EXPECT_EQ(requests.Of(protocol::kCmdOrderList), 1);
}

// The symbol list's end readies the market-data stores as a rebuilt
// dictionary does: the favourites' default block is there again.
TEST_F(HubDownload, TheSymbolListsEndReadiesTheMarketDataStores)
{
    GetData()->ZiXuan().RemoveAll();
    // Makes sure the block is really gone; otherwise the check after the login would prove
    // nothing.
    ASSERT_FALSE(GetData()->ZiXuan().HasBlock(CZiXuan::DefaultBlockName()));
    LogInAndDownload();
    EXPECT_TRUE(GetData()->ZiXuan().HasBlock(CZiXuan::DefaultBlockName()));
}

// A market order from the order dialog comes back as the dialog's order,
// the position (with its product found through the symbol's market code),
// its row answering the dialog, and the opening deal; its close leaves the
// totals at exactly 0.
TEST_F(HubDownload, AMarketOrderComesBackAsPositionAndDealAndItsCloseClearsTheTotals)
{
    LogInAndDownload();
    EXPECT_TRUE(views_.notices.empty());
    // Deals at the login's server time are history: fill a second later.
    ASSERT_TRUE(WaitFor([&] { return core_->Now() > tradeData_.GetFirstServerTime(); }, 3000));
    // The order dialog counts as existing and visible, as it would be when the user sends an order
    // from it.
    views_.dialogVisible = true;
    QMR7_DATA_ORDER order;
    order.type = 1;
    order.dir = 1;
    order.symbol = QStringLiteral("EURUSD");
    order.volume = 1;
    order.requestId = CTradeData::NextRequestId();
    // The request is registered and awaited before it is sent, so the answer finds both the kind
    // of request and the window waiting for it.
    tradeData_.AddRequest({order.requestId, kRequestMarketOrder});
    views_.awaited[kRequestMarketOrder] = order.requestId;
    hub_->session()->PendOrder(0, order);
    ASSERT_TRUE(WaitFor([&] { return tradeData_.PositionCount() == 1 && tradeData_.Deals().size() == 1; }));
    ASSERT_TRUE(views_.hasWaited);
    // The answer takes the request off the store's list, so a later message with this id no longer
    // finds it.
    EXPECT_EQ(tradeData_.FindRequest(order.requestId), nullptr);
    ASSERT_EQ(views_.marketResults.size(), 1u);
    // The dialog is answered with the position's row, whose id text is the position number in the
    // dialog's own order.
    EXPECT_EQ(views_.marketResults[0].first, QString::number(views_.waited.pos));
    const QMR7_CHICANG_INDENT* row = tradeData_.FindPositionRow(QString::number(views_.waited.pos));
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->product, nullptr) << "position symbol " << tradeData_.Deals()[0]->Symbol.toStdString();
    EXPECT_EQ(row->product->code, QStringLiteral("EURUSD"));
    EXPECT_GT(tradeData_.m_openMarginTotal, 0);
    // The opening deal has reason 1 and is listed without a profit.
    EXPECT_EQ(views_.dealRows, (std::vector<std::pair<int, bool>>{{1, false}}));
    // The position's own chart line, as an order's.
    const auto positionLine = [&](int action) {
        return std::find(views_.lines.begin(), views_.lines.end(),
                         std::make_tuple(static_cast<uint32_t>(views_.waited.pos), 3, action)) != views_.lines.end();
    };
    EXPECT_TRUE(positionLine(1));
    ASSERT_EQ(views_.notices.size(), 1u);
    EXPECT_EQ(views_.notices[0].kind, 1);
    // Without the quote dictionary the name is the symbol's name, the dealer's market code.
    EXPECT_TRUE(views_.notices[0].TextIn(0).startsWith(QStringLiteral("1001 #%1 市价开仓 买入 1.00手 @").arg(views_.waited.pos)))
        << views_.notices[0].TextIn(0).toStdString();
    // Index 0 gives the text in simplified and index 1 in traditional Chinese, so the same notice
    // is looked at in two languages.
    EXPECT_TRUE(views_.notices[0].TextIn(1).contains(QStringLiteral("市價開倉 買入")))
        << views_.notices[0].TextIn(1).toStdString();

    // The close is sent to the dealer directly, so the hub has no request for it and learns of it
    // through the push alone.
    dealer::OrderRequest close;
    close.accountId = account_;
    close.type = dealer::kOrderClose;
    close.positionId = views_.waited.pos;
    close.volume = 1;
    core_->SubmitOrder(close);  // the dealer pushes what changed
    ASSERT_TRUE(WaitFor([&] { return tradeData_.PositionCount() == 0; }));
    EXPECT_EQ(tradeData_.m_openMarginTotal, 0.0);
    EXPECT_EQ(tradeData_.m_openProfitTotal, 0.0);
    // The row has left the store by now, so the expected id comes from the dialog's order; row
    // serves only for the null test.
    EXPECT_EQ(views_.removedPositionRows, std::vector<QString>{row ? QString::number(views_.waited.pos) : QString()});
    EXPECT_TRUE(positionLine(0));
}

TEST_F(HubDownload, APendingOrderIsAnsweredListedAndDrawnOnceThenCancelled)
{
    LogInAndDownload();
    views_.dialogVisible = true;
    QMR7_DATA_ORDER order;
    order.type = 2;
    order.dir = 1;
    order.symbol = QStringLiteral("EURUSD");
    order.volume = 1;
    // The buy price is far below the market, so the order stays in the list and is not filled.
    order.price = 0.5;
    order.requestId = CTradeData::NextRequestId();
    tradeData_.AddRequest({order.requestId, kRequestPendingOrder});
    views_.awaited[kRequestPendingOrder] = order.requestId;
    hub_->session()->PendOrder(0, order);
    ASSERT_TRUE(WaitFor([&] { return tradeData_.OrderCount() == 1; }));
    // One answer: its sound and summary lines must not repeat.
    EXPECT_EQ(views_.pendingResults, (std::vector<int>{0}));
    ASSERT_EQ(views_.orderRows.size(), 1u);
    ASSERT_EQ(views_.lines.size(), 1u);
    EXPECT_EQ(std::get<2>(views_.lines[0]), 1);

    const uint32_t id = views_.orderRows[0];
    // The hub did not ask for this cancel, so the row and the chart line must go on the dealer's
    // push alone.
    core_->CancelOrder(account_, 0, id);  // by the system
    ASSERT_TRUE(WaitFor([&] { return tradeData_.OrderCount() == 0; }));
    EXPECT_EQ(views_.removedOrderRows, std::vector<uint32_t>{id});
    EXPECT_EQ(std::get<2>(views_.lines.back()), 0);
}

// Refused requests of every kind reach a window only when it awaits that
// very request id; visibility plays no part.
TEST_F(HubDownload, AnswersReachOnlyTheWindowAwaitingTheirRequest)
{
    LogInAndDownload();
    // An id the dealer has no order or position for. The change, close, stops and cancel requests
    // use it to be refused; the other three ask for a million lots instead.
    constexpr uint32_t kMissing = 999999;
    auto order = [](uint8_t type, double volume) {
        QMR7_DATA_ORDER o;
        o.type = type;
        o.dir = 1;
        o.symbol = QStringLiteral("EURUSD");
        o.volume = volume;
        o.price = 0.5;
        return o;
    };
    struct Row {
        const char* name;
        RequestKind kind;
        std::function<void(CVuZovSession&, uint32_t)> send;
    } const rows[] = {
        {"market", kRequestMarketOrder, [&](CVuZovSession& s, uint32_t id) { auto o = order(1, 1e6); o.requestId = id; s.PendOrder(0, o); }},
        {"one-click", kRequestOneClickOrder, [&](CVuZovSession& s, uint32_t id) { auto o = order(1, 1e6); o.requestId = id; s.PendOrder(0, o); }},
        {"pending", kRequestPendingOrder, [&](CVuZovSession& s, uint32_t id) { auto o = order(2, 1e6); o.requestId = id; s.PendOrder(0, o); }},
        {"change", kRequestModifyOrder, [&](CVuZovSession& s, uint32_t id) {
             auto o = order(2, 1);
             o.id = o.carried16 = kMissing;
             o.requestId = id;
             s.UpdateOrder(0, o);
         }},
        {"close", kRequestClosePosition, [&](CVuZovSession& s, uint32_t id) {
             auto o = order(8, 1);
             o.pos = kMissing;
             o.requestId = id;
             s.PendOrder(0, o);
         }},
        {"stops", kRequestStops, [&](CVuZovSession& s, uint32_t id) {
             _st_Data2_Pos p;
             p.posid = kMissing;
             p.symbol = QStringLiteral("EURUSD");
             p.stoploss = 0.5;
             s.UpdatePosition(p, id);
         }},
    };
    for (const Row& row : rows) {
        // Each kind is sent twice, first while its window waits for a different id and then while
        // it waits for this one. Just the second may add an answer.
        for (const bool awaited : {false, true}) {
            const std::string name = std::string(row.name) + (awaited ? ", awaited" : ", another request");
            const uint32_t id = CTradeData::NextRequestId();
            tradeData_.AddRequest({id, row.kind});
            views_.awaited.clear();
            views_.awaited[row.kind] = awaited ? id : id + 7777;
            views_.dialogVisible = false;  // a hidden window that waits still gets its answer
            // Counts are compared and not cleared, since the views keep what earlier passes
            // recorded.
            const size_t answers = views_.Answers();
            const size_t notices = views_.notices.size();
            row.send(*hub_->session(), id);
            // The notice comes whether or not a window waits, so it marks the refusal as handled.
            // Without this wait the unawaited case would pass before the answer had arrived.
            ASSERT_TRUE(WaitFor([&] { return views_.notices.size() > notices; })) << name;
            EXPECT_EQ(views_.Answers() - answers, awaited ? 1u : 0u) << name;
        }
    }
    // A chart's cancel is awaited by no window: it reaches the notices only.
    const uint32_t id = CTradeData::NextRequestId();
    tradeData_.AddRequest({id, kRequestCancelOrder});
    // Each of these request kinds waits for the cancel's own id, so an answer handed on under a
    // wrong kind would raise the count.
    for (int kind : {1, 2, 3, 4, 5, 7})
        views_.awaited[kind] = id;
    const size_t answers = views_.Answers();
    const size_t notices = views_.notices.size();
    hub_->session()->CancelOrder(kMissing, tradeData_.GetLoginRecord().value76, id, tradeData_.GetAccountGroupId());
    ASSERT_TRUE(WaitFor([&] { return views_.notices.size() > notices; }));
    EXPECT_EQ(views_.Answers(), answers);
}

// Writes down the shell calls by name in the order they come, so that a test can compare whole
// sequences. Calls not overridden here leave no trace.
struct RecordingShell : IHubShellCalls {
    void SaveLoginAccount() override { calls.push_back("SaveLoginAccount"); }
    void ReloadToolBarButtons() override { calls.push_back("ToolBar"); }
    void NotifyMainWindowTextsChanged() override { calls.push_back("Texts"); }
    void ReloadMenusAndHotKeys() override { calls.push_back("Menus"); }
    void RefreshMiniMode() override { calls.push_back("MiniMode"); }
    void ApplyTradeSettings() override { calls.push_back("TradeSettings"); }
    void RefreshAllChartViews() override { calls.push_back("Charts"); }
    int SyncTimeZoneCombo(int) override
    {
        calls.push_back("TimeZone");
        // The hub turns this combo position into the display time zone, which the account switch
        // test reads back as 8.
        return 20;  // +8
    }
    void RefreshTradeDialogsSkin() override { calls.push_back("Skins"); }
    void ClearAccountSwitched() override { calls.push_back("ClearSwitched"); }
    std::vector<std::string> calls;
};

TEST_F(HubDownload, ClosingTheTradeWindowsClearsTheAccountSwitchedMarker)
{
    RecordingShell shell;
    hub_->SetShellCalls(&shell);
    LogInAndDownload();
    // The login has recorded its own calls, so they are dropped to leave those of the logout
    // alone.
    shell.calls.clear();
    hub_->LogoutAndReset();
    EXPECT_EQ(shell.calls, std::vector<std::string>{"ClearSwitched"});
}

TEST_F(HubDownload, TheDownloadFinishesAnAccountSwitchOnlyWhenOneIsUnderWay)
{
    RecordingShell shell;
    hub_->SetShellCalls(&shell);
    LogInAndDownload();
    // A plain login reloads the tool bar for the account's environment too.
    EXPECT_EQ(shell.calls, (std::vector<std::string>{"SaveLoginAccount", "ToolBar"}));
    hub_->LogoutAndReset();

    shell.calls.clear();
    // The first prices rewrite the summary rows: the last step.
    views_.onSummaryRows = [&] {
        // The summary rows may be rewritten several times in a row, so repeats are recorded as one
        // step. A rewrite between two other steps would still show up as an extra entry.
        if (shell.calls.empty() || shell.calls.back() != "FirstPrices")
            shell.calls.push_back("FirstPrices");
    };
    // The panel's close mode follows the trade settings read again.
    views_.onCloseMode = [&] { shell.calls.push_back("CloseMode"); };
    // Set after the logout and before the next login, so that the download finds a switch under
    // way when it ends.
    hub_->SetSwitchingAccount(true);
    LogInAndDownload();
    const std::vector<std::string> steps = {"ToolBar",   "Texts",  "Menus",    "MiniMode", "TradeSettings",
                                            "CloseMode", "Charts", "TimeZone", "Skins",    "FirstPrices"};
    EXPECT_EQ(shell.calls, steps);
    // The finished switch takes the marker back, so the next login is a plain one again.
    EXPECT_FALSE(hub_->switchingAccount());
    EXPECT_EQ(GetDisplayTimeZone(), 8);
}

// After every login's symbols (downloaded or cached) the panel's names are
// written again and the quote list asks for its page, with the products in.
TEST_F(HubDownload, TheTradeSymbolsRefreshThePanelNamesAndTheQuoteListAtEveryLogin)
{
    struct QuoteListShell : IHubShellCalls {
        explicit QuoteListShell(const CTradeData& store) : store(store) {}
        // The number of products is taken at the moment of the call, so a refresh that came before
        // the symbols were stored would be recorded as 0.
        void RefreshQuoteList() override { productsAtRefresh.push_back(store.ProductsBySource().size()); }
        const CTradeData& store;
        std::vector<size_t> productsAtRefresh;
    } shell(tradeData_);
    hub_->SetShellCalls(&shell);
    // The first pass downloads the symbols and the second reads them from the cache, so both ways
    // have to end in the same calls.
    for (int login = 1; login <= 2; ++login) {
        SCOPED_TRACE(login);
        LogInAndDownload();
        EXPECT_EQ(hub_->download().symbolsFromCache, login == 2);
        EXPECT_EQ(views_.namesRefreshed, login);
        // One refresh per login: the count grows by exactly one in each pass.
        ASSERT_EQ(shell.productsAtRefresh.size(), size_t(login));
        EXPECT_GT(shell.productsAtRefresh.back(), 10u);
        hub_->LogoutAndReset();
        // Symbols left in memory could hide a cache that was not read, so they are dropped between
        // the logins.
        GetInterfaceSymbol()->Clear();
    }
    // The shell is local to this test, so the hub must let go of it before the test returns.
    hub_->SetShellCalls(nullptr);
}

TEST_F(HubDownload, AFailedPositionListRequestEndsTheLogin)
{
    core_->faults().failListCode = protocol::kCmdPositionList;
    // Plain LogIn is used because the download does not finish here, so a wait for the main window
    // would fail. The hub is expected to go back to Idle instead.
    LogIn();
    ASSERT_TRUE(WaitFor([&] { return hub_->sessionState(0) == Idle; }));
    // The failure is shown to the user as a login step with the list result code, and neither the
    // workspace nor a position appears.
    EXPECT_TRUE(view_.HasStep(0, 7, protocol::kResultListFailed));
    EXPECT_EQ(views_.workspaceShown, 0);
    EXPECT_EQ(tradeData_.PositionCount(), 0u);
}

// Cached blobs are untrusted: a bad one is never used.
TEST_F(HubDownload, ACorruptCachedListIsNotUsed)
{
    CClientStore& store = *CClientStore::GetInstance();
    // Opens the store's trade information before anything is saved or loaded through it.
    store.InitTradeInfo(QStringLiteral("ruriddemo.ini"));
    const ListCacheKey key{kCachedSymbolList, 7, 3, 99};
    QByteArray list(200, 'x');
    ASSERT_TRUE(SaveListToCache(store, key, list));
    // The good list is read back first, so the empty results below come from the bad records and
    // not from a cache that does not work.
    EXPECT_EQ(LoadListFromCache(store, key), list);
    EXPECT_TRUE(LoadListFromCache(store, {kCachedSymbolList, 7, 3, 100}).isEmpty());  // other version

    struct Case {
        const char* what;
        uint16_t compressed;
        QByteArray data;
        uint32_t crc;
    };
    const uint32_t goodCrc = 0xDEADBEEF;
    // qCompress puts four bytes of length before the zlib data, and mid(4) cuts them off to leave
    // the bare stream. The 2 MiB of one letter shrink to a small record, so the limit is met only
    // while inflating.
    const std::vector<Case> cases = {
        {"zlib garbage", 1, QByteArray("not zlib at all"), goodCrc},
        {"raw bytes with a wrong crc", 0, QByteArray("abc"), goodCrc},
        {"inflates past the limit", 1, qCompress(QByteArray(2 * 1024 * 1024, 'a')).mid(4), goodCrc},
    };
    for (const Case& c : cases) {
        // The record is filled in by hand and saved without SaveListToCache, which is how bytes
        // that do not match their header get into the store. It takes the good list's key, so the
        // load meets this record.
        tagTradeInfoDB r;
        r.listType = key.type;
        r.groupId = key.groupId;
        r.listId = key.listId;
        r.version = key.version;
        r.compressed = c.compressed;
        r.crc = c.crc;
        // A copy that can be written to, because r.data is not a const pointer. It has to live
        // until the save has read from it.
        QByteArray bytes = c.data;
        r.data = reinterpret_cast<unsigned char*>(bytes.data());
        r.size = static_cast<int32_t>(bytes.size());
        ASSERT_TRUE(store.SaveTradeInfoBlobInfo1(r)) << c.what;
        EXPECT_TRUE(LoadListFromCache(store, key).isEmpty()) << c.what;
    }
    // A buffer that passes the checks but does not decode as a list.
    CGroupSymbolListAckCmd local(0);
    // The 200 letters came back unchanged from the cache above, yet the decoder refuses them.
    // Loading a list does not replace checking the result of DecodeEx.
    EXPECT_FALSE(local.DecodeEx(reinterpret_cast<const unsigned char*>(list.constData()), 200));
}

}  // namespace
