/*
 * Drives the trade panel with real mouse and key events and records what comes out, so a test
 * compares recordings instead of answering dialogs. SetUp prepares products, account and windows.
 * A gesture helper then sends input to a grid, the panel acts through its services, and the
 * results land in sender, boxes, menus and the counters. The scripted members (answer, menuChoice,
 * busy, linkUp, disclaimer.agree) are read when the callback runs, so a test may change them
 * between two gestures without rebuilding anything.
 */
#pragma once
// The trade panel's actions over the rows fixture: gold and euro tradable
// all week, the module's order windows with a recording sender, and every
// outside answer scripted: message boxes, the disclaimer, the busy rule,
// the link, the hub's deviation switch and the row menus.
#include "trade_panel_rows_fixture.h"

#include "chart/intraday/trade_disclaimer_dialog.h"
#include "orders/core/trade_request_sender.h"
#include "orders/gui/order_windows.h"
#include "orders/gui/tools/order_dialog_driver.h"
#include "tradepanel/panel_actions.h"

#include "app/common/login_user.h"
#include "app/config/user_usage_habit.h"
#include "data/server_clock.h"
#include "ui/controls/popup_menu.h"

#include <QMouseEvent>

#include <vector>

class ScriptedDisclaimer : public ITradeDisclaimerDialog {
public:
    bool RunModal() override
    {
        ++runs;
        // The dialog itself stores the consent, so a refusal leaves the flag unset and the next
        // attempt asks again, raising runs once more.
        if (agree)
            GetUserUsageHabit()->m_bTradeDisclaimerAgreed = true;
        return agree;
    }
    bool agree = false;
    int runs = 0;
};

class PanelActionsTest : public PanelRowsTest {
protected:
    struct Box {
        QString text, caption;
        uint32_t flags;
    };

    void SetUp() override
    {
        PanelRowsTest::SetUp();
        // A fixed server time keeps results independent of the clock of the machine running the
        // tests.
        SetTradeServerTime(1'700'000'000);
        GetLoginUser()->tradeDelay = 0;
        GetUserUsageHabit()->m_bTradeDisclaimerAgreed = false;
        store().Settings() = TradeSettings{};
        gold = AddTradable(kGold, kGoldSymbolId);
        euro = AddTradable(kEuro, kEuroSymbolId);
        TradeLoginRecord login;
        // Account and group set here are what a cancel request is expected to carry, see
        // Cancels().
        login.value76 = kAccountId;
        store().SetLoginRecord(login);
        QMR7_ACCOUNT_INFO account;
        account.GroupID = kGroupId;
        store().SetCurrentAccount(account);
        MakeWindows();
        CPopupMenu::SetTrackHookForTesting([this](const CPopupMenu& menu) {
            std::vector<int> ids;
            // Entries with command 0 are kept in their place, so a test can compare the whole
            // layout, as in {1379, 0, 1381}.
            for (int i = 0; i < menu.ItemCount(); ++i)
                ids.push_back(menu.CommandAt(i));
            menus.push_back(ids);
            return menuChoice;
        });
    }

    void TearDown() override
    {
        // The hook captures this, so it must go before the fixture does.
        CPopupMenu::SetTrackHookForTesting({});
        // The panel holds a raw pointer to the windows, so it has to let go of them before they
        // are destroyed.
        panel_->SetActionServices({});
        windows.reset();
        store().Settings() = TradeSettings{};
        GetUserUsageHabit()->m_bTradeDisclaimerAgreed = false;
        PanelRowsTest::TearDown();
    }

    // A product open for trading all week with the given trade mode.
    TradeProduct* AddTradable(const Product& d, uint32_t symbolId)
    {
        TradeProduct* p = AddProduct(d);
        panel_fixture::MakeTradableAllWeek(store(), *p, symbolId);
        return p;
    }

    // The order windows made afresh (a quick close leaves the close window
    // submitting), the panel's services pointed at them and the scripts.
    void MakeWindows()
    {
        panel_->SetActionServices({});
        windows.reset();
        // Only the sent requests are cleared here; boxes, menus and the counters keep their
        // contents until the test resets them.
        sender.sent.clear();
        OrderDialogServices services;
        services.sender = &sender;
        services.store = &store();
        // Messages from the order windows are stored with flags 0, while the panel's own boxes
        // keep the flags they were called with.
        services.showMessage = [this](const OrderMessage& m) { boxes.push_back({m.text, m.caption, 0}); };
        windows = std::make_unique<OrderWindows>(nullptr, services);
        for (QWidget* w : std::initializer_list<QWidget*>{&windows->OrderDialog(), &windows->CloseDialog(),
                                                          &windows->StopsDialog(), &windows->OneClickWindow()})
            w->setAttribute(Qt::WA_DontShowOnScreen);
        PanelActionServices actions;
        actions.orders = windows.get();
        actions.store = &store();
        actions.sender = &sender;
        actions.messageBox = [this](const QString& text, const QString& caption, uint32_t flags) {
            boxes.push_back({text, caption, flags});
            return answer;
        };
        actions.disclaimer = &disclaimer;
        // The service asks the opposite question, hence the negation: busy = true makes it return
        // false.
        actions.isNoRequestBusy = [this] { return !busy; };
        actions.showBusyRequestDialog = [this] { ++busyShown; };
        actions.checkTradeLinked = [this] {
            ++linkChecks;
            return linkUp;
        };
        actions.closeOtherDialogs = [this] { ++othersClosed; };
        actions.setHubDeviation = [this](bool on) { hubDeviation = on; };
        panel_->SetActionServices(std::move(actions));
    }

    CtrlDll::CGridCtrl2* PositionsGrid() { return &Grid(P); }
    CtrlDll::CGridCtrl2* OrdersGrid()
    {
        // This leaves the orders tab in front; a test going back to the positions calls
        // ShowPositionsTab() first.
        panel_->ShowOrdersTab();
        QApplication::processEvents();
        return &Grid(O);
    }
    void Click(CtrlDll::CGridCtrl2* grid, int row, int col, bool twice = false)
    {
        order_dialog_driver::ClickCell(grid, row, col, twice);
    }
    void RightClick(CtrlDll::CGridCtrl2* grid, int row, int col)
    {
        paint::Rect r;
        // A failed assertion returns from this helper only, so the calling test runs on without
        // the click having been sent.
        ASSERT_TRUE(grid->GetCellRect(row, col, r));
        const QPointF at((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0), global = grid->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(grid, &press);
        QApplication::sendEvent(grid, &release);
        order_dialog_driver::Deliver();
    }
    // A click makes the cell current, then Enter.
    void EnterOn(CtrlDll::CGridCtrl2* grid, int row, int col)
    {
        // This is a full click, so in a column where a single click already acts, such as the
        // positions' price column 4, that action runs before Enter arrives.
        Click(grid, row, col);
        order_dialog_driver::Key(grid, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        order_dialog_driver::Deliver();
    }
    std::vector<QString> BoxTexts() const
    {
        std::vector<QString> out;
        for (const Box& b : boxes)
            out.push_back(b.text);
        return out;
    }
    std::vector<RecordingTradeRequestSender::Sent> Cancels() const
    {
        // Copies in sending order, so the result stays valid after sender.sent is cleared.
        std::vector<RecordingTradeRequestSender::Sent> out;
        for (const auto& s : sender.sent)
            if (s.call == RecordingTradeRequestSender::Call::CancelOrder)
                out.push_back(s);
        return out;
    }

    static constexpr uint32_t kGoldSymbolId = 9101, kEuroSymbolId = 9102, kAccountId = 43, kGroupId = 9;

    // After a test clears the store's lists it has to call AddTradable again and assign the new
    // pointer.
    TradeProduct* gold = nullptr;
    TradeProduct* euro = nullptr;
    RecordingTradeRequestSender sender;
    std::unique_ptr<OrderWindows> windows;
    ScriptedDisclaimer disclaimer;
    std::vector<Box> boxes;
    std::vector<std::vector<int>> menus;
    int menuChoice = 0;
    // With 1 instead, a confirmed question goes ahead and the request is sent.
    int answer = 2;  // Cancel
    bool busy = false, linkUp = true, hubDeviation = true;
    int busyShown = 0, linkChecks = 0, othersClosed = 0;
};
