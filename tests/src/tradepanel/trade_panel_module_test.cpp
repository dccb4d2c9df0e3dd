// The panel reached through the trading module: made after the order
// windows by the setup's factory, docked by DockTradePanel through the
// shell's pane manager, told its state by notice 133, closed by the hub.
#include "trade_panel_test_environment.h"

#include "tradepanel/trade_panel_top.h"
#include "tradepanel/trade_panel_window.h"

#include "shell/pane_manager.h"
#include "trade/gui/trade_module_windows.h"
#include "trade/hub/hub_small_handlers.h"
#include "trade/hub/session_hub.h"
#include "ui/controls/skin_button.h"

namespace {

// Wires a hub, its handlers and a pane manager into the global trading module, so the panel is
// made and docked through the module's own calls and not directly by the test.
class TradePanelModuleTest : public TradePanelTest {
protected:
    void SetUp() override
    {
        TradePanelTest::SetUp();
        windows_.SetModalBoxes(false);
        TradingModuleSetup setup;
        setup.ui = &windows_;
        setup.layoutWindow = &paneLayout_;
        // Ownership goes to the caller of the factory. The fixture keeps only a plain pointer,
        // which is good until DestroyWindows, and a count that shows how often a panel was made.
        setup.makeTradePanel = [this](CPelmoraDlg& hub, IOrderWindows* orders) {
            ++made_;
            auto window = std::make_unique<TradePanelWindow>(&hub, orders);
            window_ = window.get();
            return std::unique_ptr<ITradePanelWindow>(std::move(window));
        };
        SetTradingModuleSetup(std::move(setup));
        TradingModule().owner = &owner_;
        TradingModule().hub = std::make_unique<CPelmoraDlg>(&tradeData_, &login_);
        handlers_ = std::make_unique<HubSmallHandlers>(TradingModule().hub.get());
        // The module gets a plain pointer while the fixture owns the handlers, which in turn point
        // at the module's hub.
        TradingModule().smallHandlers = handlers_.get();
        manager_.setAttribute(Qt::WA_DontShowOnScreen);
        manager_.resize(1130, 320);
    }

    void TearDown() override
    {
        // The order follows who points at whom: the windows were built on the hub and go first,
        // the module's plain pointers are cleared before their objects die, and the handlers go
        // before the hub they were given. The empty setup drops the factory, which captured this
        // fixture.
        windows_.DestroyWindows();
        TradingModule().smallHandlers = nullptr;
        TradingModule().owner = nullptr;
        handlers_.reset();
        TradingModule().hub.reset();
        SetTradingModuleSetup({});
        TradePanelTest::TearDown();
    }

    QWidget owner_;
    CTradeData tradeData_;
    TradeLoginWindow login_;
    TradeModuleWindows windows_;
    PaneManagerLayoutWindow paneLayout_;
    CPaneManager manager_;
    std::unique_ptr<HubSmallHandlers> handlers_;
    TradePanelWindow* window_ = nullptr;
    int made_ = 0;
};

TEST_F(TradePanelModuleTest, DockTradePanelDocksThePanelWhichHearsItsState)
{
    windows_.CreateWindows(TradingModule().hub.get());
    ASSERT_EQ(made_, 1);
    CDlgIndent* panel = window_->Dialog();
    ASSERT_TRUE(panel);
    EXPECT_EQ(windows_.TradePanel(), static_cast<QObject*>(panel));
    // Creating the windows makes the panel but does not show it; that is left to DockTradePanel.
    EXPECT_FALSE(windows_.TradePanelVisible());
    // The header strip is the drag handle: requests name this panel.
    EXPECT_EQ(RegisteredTradePanel(), panel);

    // Starting from closed makes sure the docked state checked below was brought about by
    // DockTradePanel.
    manager_.m_nState = CPaneManager::kClosed;
    CSkinButton* paneButton = panel->HeaderStrip()->PaneButton();
    paneButton->m_crBack = 0x123456;  // re-skinned only by the state notice
    DockTradePanel();
    // Runs the queue so that whatever docking has posted is handled before the checks.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(manager_.State(), CPaneManager::kDocked);
    EXPECT_EQ(panel->parentWidget(), &manager_);
    EXPECT_EQ(paneButton->m_crBack, 0x1A1A1Au);
    EXPECT_TRUE(panel->HeaderStrip()->isVisibleTo(panel));
    EXPECT_EQ(panel->TabRect(0).top, CDlgIndent::kDockedTop);

    ShowTradePanelTab3();
    EXPECT_EQ(panel->CurrentTab(), CDlgIndent::kTabTodayProfit);

    // The hub closes the pane through the layout window.
    windows_.CloseTradePane();
    QApplication::processEvents();
    EXPECT_EQ(manager_.State(), CPaneManager::kClosed);
    // Closing must also let go of the hosted panel, not just change the state.
    EXPECT_EQ(manager_.HostedPane(), nullptr);
}

// The panel object stays alive through the close, so the same pointer is used for the checks. The
// grid goes from two rows, header and "x", back to the header alone.
TEST_F(TradePanelModuleTest, ClosingTheTradeWindowsResetsThePanel)
{
    windows_.CreateWindows(TradingModule().hub.get());
    CDlgIndent* panel = window_->Dialog();
    ASSERT_TRUE(panel);
    panel->Grid(CDlgIndent::kGridPositions)->InsertRow(QStringLiteral("x"));
    panel->SetLatestNotice(QStringLiteral("  notice"), QStringLiteral("2026-01-02 03:04:05"));
    windows_.CloseTradeWindows();  // as the hub closes its trade windows
    EXPECT_EQ(panel->Grid(CDlgIndent::kGridPositions)->GetRowCount(), 1);
    EXPECT_TRUE(panel->LatestNotice().isEmpty());
}

}  // namespace
