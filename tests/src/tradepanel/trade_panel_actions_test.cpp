// The trade panel's actions with real mouse and key input on its grids:
// what each click, double click and Enter opens or sends, the
// preconditions in their order, the close mode behind the disclaimer,
// cancels and cancel-all, the row menus, the buttons and the reset.
#include "trade_panel_actions_fixture.h"

#include "app/lang/lang_public.h"
#include "platform/app_paths.h"
#include "platform/profile_ini.h"

#include <QDir>

namespace {

enum class Outcome { None, CloseDialog, QuickClose, StopsDialog, ModifyDialog, CancelQuestion };

const char* Name(Outcome o)
{
    switch (o) {
    case Outcome::None: return "nothing";
    case Outcome::CloseDialog: return "close dialog";
    case Outcome::QuickClose: return "close sent";
    case Outcome::StopsDialog: return "stops dialog";
    case Outcome::ModifyDialog: return "modify dialog";
    case Outcome::CancelQuestion: return "cancel question";
    }
    return "?";
}

class TradePanelActionsTest : public PanelActionsTest {
protected:
    void SetUp() override
    {
        PanelActionsTest::SetUp();
        AddPosition(501, "XAUUSD", 1, 1990.0);
        AddOrder(701, "XAUUSD", 1, 2, 1990.0);
    }

    // What the last gesture did, from the windows, the sender and the boxes.
    Outcome Observed()
    {
        size_t closes = 0;
        for (const auto& s : sender.sent)
            closes += s.call == RecordingTradeRequestSender::Call::PendOrder;
        if (closes > 0)
            return Outcome::QuickClose;
        if (windows->CloseDialog().isVisible())
            return Outcome::CloseDialog;
        if (windows->StopsDialog().isVisible())
            return Outcome::StopsDialog;
        if (windows->OrderDialog().isVisible())
            return Outcome::ModifyDialog;
        for (const Box& b : boxes)
            if (b.text == LoadTextRes(31015))
                return Outcome::CancelQuestion;
        return Outcome::None;
    }
    void Fresh(int closeMode)
    {
        store().Settings().closeMode = closeMode;
        MakeWindows();
        boxes.clear();
    }
};

TEST_F(TradePanelActionsTest, ClicksDoubleClicksAndEnterFollowTheTableOfBothGrids)
{
    enum Gesture { Click1, Double, Enter };
    struct Case {
        int grid;
        Gesture gesture;
        int col;
        int closeMode;
        Outcome expected;
    } const cases[] = {
        // The price column closes by the close mode.
        {P, Click1, 4, 0, Outcome::CloseDialog},
        {P, Click1, 4, 1, Outcome::QuickClose},
        {P, Click1, 4, 2, Outcome::None},
        {P, Double, 4, 2, Outcome::QuickClose},
        {P, Double, 4, 0, Outcome::CloseDialog},
        // Stop levels, and the close dialog from elsewhere whatever the mode.
        {P, Click1, 5, 0, Outcome::StopsDialog},
        {P, Click1, 6, 1, Outcome::StopsDialog},
        {P, Double, 0, 1, Outcome::CloseDialog},
        {P, Double, 9, 2, Outcome::CloseDialog},
        {P, Click1, 0, 1, Outcome::None},
        {P, Enter, 11, 1, Outcome::CloseDialog},
        {P, Enter, 3, 0, Outcome::None},
        // Pending orders: levels modify, elsewhere a double click cancels.
        {O, Click1, 4, 0, Outcome::ModifyDialog},
        {O, Click1, 5, 0, Outcome::ModifyDialog},
        {O, Click1, 6, 0, Outcome::ModifyDialog},
        {O, Click1, 0, 0, Outcome::None},
        {O, Double, 0, 0, Outcome::CancelQuestion},
        {O, Double, 8, 0, Outcome::CancelQuestion},
        {O, Enter, 9, 0, Outcome::CancelQuestion},
        {O, Enter, 2, 0, Outcome::None},
    };
    for (const Case& c : cases) {
        Fresh(c.closeMode);
        CtrlDll::CGridCtrl2* grid = c.grid == P ? PositionsGrid() : OrdersGrid();
        SCOPED_TRACE(testing::Message() << "grid " << c.grid << " gesture " << c.gesture << " column " << c.col
                                        << " mode " << c.closeMode);
        if (c.gesture == Enter)
            EnterOn(grid, 1, c.col);
        else
            Click(grid, 1, c.col, c.gesture == Double);
        const Outcome got = Observed();
        EXPECT_EQ(got, c.expected) << Name(got) << " instead of " << Name(c.expected);
        if (got == Outcome::CloseDialog) {
            // Opened on the row's position, waiting for the user.
            EXPECT_EQ(windows->CloseDialog().Position().idText, QStringLiteral("501"));
            EXPECT_EQ(windows->CloseDialog().State(), kCycleIdle);
        }
        if (got == Outcome::QuickClose) {
            ASSERT_EQ(sender.sent.size(), 1u);
            EXPECT_EQ(sender.sent[0].order.type, 8);
            EXPECT_EQ(*store().FindRequest(sender.sent[0].requestId), kRequestClosePosition);
        }
        if (got == Outcome::ModifyDialog) {
            EXPECT_TRUE(windows->OrderDialog().Ticket().modify);
        }
        if (c.grid == O)
            panel_->ShowPositionsTab();
    }
    // The cancel question came with Cancel: nothing was sent.
    EXPECT_TRUE(Cancels().empty());
}

TEST_F(TradePanelActionsTest, PreconditionsEndTheActionAtTheFirstThatFails)
{
    // The gold product of the case (made afresh for each).
    const auto symbol = [this]() -> QMR7_DATA_SYMBOL& { return *gold->symbol; };
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool quickClick;  // the click on the price, else the double click elsewhere
        int text, caption;  // the box; 0 none
        int busyShown, linkChecks;
    } const cases[] = {
        {"position gone", [] { store().RemovePositionRow(QStringLiteral("501")); }, false, 0, 0, 0, 0},
        {"close not allowed", [&] { symbol().uTradeState = 0; }, false, 33300, 31018, 0, 0},
        {"closed product", [&] { symbol().Enable = 3, symbol().uTradeState = 0; }, false, 30918, 31018, 0, 0},
        // Close only, but outside its trading time: the click names it with caption 10027.
        {"close only, click", [&] { symbol().uTradeState = 3, symbol().id = 9199; }, true, 30921, 10027, 0, 0},
        {"close only", [&] { symbol().uTradeState = 3, symbol().id = 9199; }, false, 30921, 31018, 0, 0},
        {"unknown product", [] { store().FindPositionRow(QStringLiteral("501"))->code = "NOPE"; }, false, 46150,
         31018, 0, 0},
        {"busy and not allowed", [&] { symbol().uTradeState = 0, busy = true; }, false, 33300, 31018, 0, 0},
        {"busy", [&] { busy = true; }, true, 0, 0, 1, 0},
        {"link down", [&] { linkUp = false; }, false, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store().ClearTradeLists();
        gold = AddTradable(kGold, kGoldSymbolId);
        AddPosition(501, "XAUUSD", 1, 1990.0);
        busy = false, linkUp = true, busyShown = 0, linkChecks = 0;
        Fresh(1);
        c.arrange();
        Click(PositionsGrid(), 1, c.quickClick ? 4 : 0, !c.quickClick);
        EXPECT_EQ(Observed(), Outcome::None);
        if (c.text) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, LoadTextRes(c.text));
            EXPECT_EQ(boxes[0].caption, LoadTextRes(c.caption));
            EXPECT_EQ(boxes[0].flags, 0x30u);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        EXPECT_EQ(busyShown, c.busyShown);
        EXPECT_EQ(linkChecks, c.linkChecks);
    }
}

TEST_F(TradePanelActionsTest, CloseModeCyclesBehindTheDisclaimerAndIsSaved)
{
    QDir().mkpath(data_.path() + QStringLiteral("/UserData/trader1"));
    store().Settings().tradeMode = 1;
    store().Settings().fixedLotSize = 0.3;
    QWidget* button = panel_->Button(CDlgIndent::kButtonCloseMode);
    const auto saved = [] {
        platform::ClearProfileCache();
        const QString file = platform::DataPath(QStringLiteral("UserData/trader1/TradeSetting.ini"));
        return std::make_pair(platform::ReadProfileInt(QStringLiteral("TradeSet"), QStringLiteral("CloseMode"), -1, file),
                              platform::ReadProfileInt(QStringLiteral("TradeSet"), QStringLiteral("TradeMode"), -1, file));
    };

    // Refused: the mode stays.
    EXPECT_EQ(panel_->OnCloseModeButton(), 0);
    EXPECT_EQ(disclaimer.runs, 1);
    EXPECT_EQ(store().Settings().closeMode, 0);
    // Confirmed: 0 -> 2, saved with the other keys as they were.
    disclaimer.agree = true;
    EXPECT_EQ(panel_->OnCloseModeButton(), 0);
    EXPECT_EQ(store().Settings().closeMode, 2);
    EXPECT_EQ(button->windowTitle(), LoadTextRes(64103));
    EXPECT_EQ(saved(), std::make_pair(2, 1));
    // Agreed to once: 2 -> 1 without asking.
    EXPECT_EQ(panel_->OnCloseModeButton(), 0);
    EXPECT_EQ(disclaimer.runs, 2);
    EXPECT_EQ(store().Settings().closeMode, 1);
    EXPECT_EQ(button->windowTitle(), LoadTextRes(63507));
    // From 1 straight to 0, and the handler says so.
    GetUserUsageHabit()->m_bTradeDisclaimerAgreed = false;
    EXPECT_EQ(panel_->OnCloseModeButton(), 1);
    EXPECT_EQ(disclaimer.runs, 2);
    EXPECT_EQ(store().Settings().closeMode, 0);
    EXPECT_EQ(button->windowTitle(), LoadTextRes(63505));
    EXPECT_EQ(saved(), std::make_pair(0, 1));

    // The deviation switch: the button flips it in both places, an account
    // switch turns it on again.
    platform::SendWindowMessage(panel_.get(), CDlgIndent::kMsgDeviation, 0, 0);
    EXPECT_FALSE(panel_->DeviationSwitch());
    EXPECT_FALSE(hubDeviation);
    store().Settings().closeMode = 1;
    panel_->ApplyCloseMode();
    EXPECT_TRUE(panel_->DeviationSwitch());
    EXPECT_TRUE(hubDeviation);
    EXPECT_EQ(button->windowTitle(), LoadTextRes(63507));
    EXPECT_EQ(saved().first, 1);
}

TEST_F(TradePanelActionsTest, CancelAndCancelAllSendOnlyAfterOk)
{
    // Four more orders, one of a product that cannot be traded now.
    AddOrder(705, "EURUSD", 2, 4, 1.2);
    AddOrder(702, "XAUUSD", 2, 4, 2100.0);
    AddOrder(709, "XAUUSD", 1, 2, 1900.0);
    AddOrder(703, "EURUSD", 1, 2, 1.0);
    euro->symbol->uTradeState = 0;
    CtrlDll::CGridCtrl2* grid = OrdersGrid();
    const int goldRow = grid->FindItem(TradePanelViews::kOrderIdColumn, QStringLiteral("701"));
    ASSERT_GE(goldRow, 1);

    // Cancel from the menu of the row right-clicked.
    menuChoice = CDlgIndent::kCmdCancelOrder;
    RightClick(grid, goldRow, 0);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0], (std::vector<int>{1377, 1378, 0, 1478}));
    EXPECT_EQ(BoxTexts(), std::vector<QString>{LoadTextRes(31015)});
    EXPECT_EQ(boxes[0].flags, 0x21u);
    EXPECT_EQ(othersClosed, 1);
    EXPECT_TRUE(Cancels().empty());  // answered Cancel
    answer = 1;
    RightClick(grid, goldRow, 0);
    ASSERT_EQ(Cancels().size(), 1u);
    EXPECT_EQ(Cancels()[0].orderId, 701u);
    EXPECT_EQ(Cancels()[0].accountId, kAccountId);
    EXPECT_EQ(Cancels()[0].groupId, kGroupId);
    EXPECT_EQ(*store().FindRequest(Cancels()[0].requestId), kRequestCancelOrder);

    // Cancel all: every order, ascending, consecutive ids of kind 8, the closed product's too.
    sender.sent.clear();
    boxes.clear();
    menuChoice = CDlgIndent::kCmdCancelAllOrders;
    RightClick(grid, goldRow, 0);
    EXPECT_EQ(BoxTexts(), std::vector<QString>{LoadTextRes(63000)});
    const auto all = Cancels();
    ASSERT_EQ(all.size(), 5u);
    const uint32_t ids[] = {701, 702, 703, 705, 709};
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].orderId, ids[i]);
        EXPECT_EQ(all[i].requestId, all[0].requestId + i);
        EXPECT_EQ(*store().FindRequest(all[i].requestId), kRequestCancelOrder);
    }
}

TEST_F(TradePanelActionsTest, RowMenusAreOfferedOnlyWhereTheyCanAct)
{
    AddPosition(502, "XAUUSD", 2, 2010.0);
    AddOrder(702, "XAUUSD", 2, 4, 2100.0);
    AddOrder(703, "EURUSD", 1, 2, 1.0);
    // The positions' menu; its stop-level command acts on the row right-clicked.
    menuChoice = CDlgIndent::kCmdStopLevels;
    RightClick(PositionsGrid(), 2, 0);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0], (std::vector<int>{1379, 0, 1381}));
    EXPECT_TRUE(windows->StopsDialog().isVisible());
    EXPECT_EQ(windows->StopsDialog().Levels().position.idText, PositionsGrid()->GetItemText(2, 11));

    menuChoice = 0;
    menus.clear();
    CtrlDll::CGridCtrl2* grid = OrdersGrid();
    const auto rowOf = [&](const char* id) { return grid->FindItem(TradePanelViews::kOrderIdColumn, QLatin1String(id)); };
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool menu;
        int text;  // the box instead; 0 none
    } const cases[] = {
        {"working", [] {}, true, 0},
        {"status 2", [] { store().FindOrder(702)->status = 2; }, false, 0},
        {"status 5", [] { store().FindOrder(702)->status = 5; }, false, 0},
        {"disabled product", [&] { gold->symbol->Enable = 0; }, false, 16057},
        {"not closable", [&] { gold->symbol->uTradeState = 2; }, false, 33300},
        // Another request in flight: the menu still shows; its command raises the busy dialog.
        {"busy", [&] { busy = true, menuChoice = CDlgIndent::kCmdModifyOrder; }, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store().FindOrder(702)->status = 1;
        gold->symbol->Enable = 1;
        gold->symbol->uTradeState = 1;
        menus.clear();
        boxes.clear();
        busyShown = 0;
        c.arrange();
        RightClick(grid, rowOf("702"), 2);
        EXPECT_EQ(menus.size(), c.menu ? 1u : 0u);
        EXPECT_EQ(BoxTexts(), c.text ? std::vector<QString>{LoadTextRes(c.text)} : std::vector<QString>{});
        EXPECT_EQ(busyShown, menuChoice ? 1 : 0);
        EXPECT_FALSE(windows->OrderDialog().isVisible());
    }
    // An order without a product-info record has no menu.
    menus.clear();
    RightClick(grid, rowOf("703"), 2);
    EXPECT_EQ(menus.size(), 1u);
    store().RemoveProduct(kEuroSymbolId);
    RightClick(grid, rowOf("703"), 2);
    EXPECT_EQ(menus.size(), 1u);
}

TEST_F(TradePanelActionsTest, ButtonsActOnTheFirstSelectedRow)
{
    AddPosition(502, "XAUUSD", 2, 2010.0);
    const auto send = [&](uint32_t msg) { return platform::SendWindowMessage(panel_.get(), msg, 0, 0); };
    const auto select = [](CtrlDll::CGridCtrl2* grid, int row) {
        grid->SetSelectedRange(row, 0, row, grid->GetColumnCount() - 1);
    };

    // Nothing selected: the buttons say what to select.
    send(CDlgIndent::kMsgCloseButton);
    send(CDlgIndent::kMsgModifyButton);
    send(CDlgIndent::kMsgCancelButton);
    EXPECT_EQ(BoxTexts(), (std::vector<QString>{LoadTextRes(29261), LoadTextRes(46153), LoadTextRes(46144)}));
    EXPECT_EQ(boxes[1].caption, LoadTextRes(46147));

    // Close: the selected sell position at the buy price of its side, the dialog waiting in mode 0.
    boxes.clear();
    const int sellRow = PositionsGrid()->FindItem(11, QStringLiteral("502"));
    select(PositionsGrid(), sellRow);
    send(CDlgIndent::kMsgCloseButton);
    ASSERT_TRUE(windows->CloseDialog().isVisible());
    EXPECT_EQ(windows->CloseDialog().Position().idText, QStringLiteral("502"));
    EXPECT_TRUE(boxes.empty());

    // Batch close: the selected position's product and side.
    MakeWindows();
    send(CDlgIndent::kMsgBatchCloseButton);
    EXPECT_TRUE(windows->CloseDialog().BatchPage());
    EXPECT_EQ(windows->CloseDialog().BatchProductCode(), "XAUUSD");
    EXPECT_FALSE(windows->CloseDialog().BatchBuySide());

    // Modify and cancel on the selected order; an inactive product stops both.
    CtrlDll::CGridCtrl2* orders = OrdersGrid();
    select(orders, 1);
    send(CDlgIndent::kMsgModifyButton);
    EXPECT_TRUE(windows->OrderDialog().isVisible());
    answer = 1;
    send(CDlgIndent::kMsgCancelButton);
    ASSERT_EQ(Cancels().size(), 1u);
    EXPECT_EQ(Cancels()[0].orderId, 701u);
    boxes.clear();
    gold->symbol->Enable = 0;
    send(CDlgIndent::kMsgCancelButton);
    EXPECT_EQ(BoxTexts(), std::vector<QString>{LoadTextRes(46150)});
    EXPECT_EQ(Cancels().size(), 1u);
}

TEST_F(TradePanelActionsTest, ResetEmptiesTheGridsAndTheNotice)
{
    panel_->SetLatestNotice(QStringLiteral("  notice"), QStringLiteral("2026-01-02 03:04:05"));
    panel_->ResetPanel();
    for (int id : {P, O})
        EXPECT_EQ(Grid(id).GetRowCount(), 1) << id;
    EXPECT_TRUE(panel_->LatestNotice().isEmpty());
    EXPECT_TRUE(panel_->LatestNoticeTime().isEmpty());
    // The rows come back with the next login's lists.
    AddPosition(501, "XAUUSD", 1, 1990.0);
    EXPECT_EQ(views_->PositionRow(QStringLiteral("501")), 1);
}

}  // namespace
